/*
 * Builds a picture of the machine's displays, either copied from a scripted setup or put together
 * afresh from the platform layer on each request. The scripted setup is one shared object behind a
 * mutex; while it exists, current returns it whole and asks the platform nothing. Otherwise each
 * display becomes one software adapter with the same capabilities and its own modes.
 */
#include "render/softdevice/SystemDisplays.h"

#include "platform/Display.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace VQ2 {
namespace SoftDevice {

namespace {

// The largest texture side of the software device.
constexpr DWORD kMaxTextureSide = 4096;

// Made on first use, so it is ready even for a call during static initialisation.
std::mutex& setupMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Callers hold setupMutex while they touch the pointer or what it points to.
std::unique_ptr<DisplaySetup>& scripted()
{
    static std::unique_ptr<DisplaySetup> setup;
    return setup;
}

D3DDISPLAYMODE toMode(const Platform::DisplayMode& mode)
{
    D3DDISPLAYMODE out;
    // Negative numbers from the platform become 0, as the cast to unsigned would turn -1 into a
    // huge size.
    out.Width = static_cast<UINT>(mode.width > 0 ? mode.width : 0);
    out.Height = static_cast<UINT>(mode.height > 0 ? mode.height : 0);
    out.RefreshRate = static_cast<UINT>(mode.refreshRate > 0 ? mode.refreshRate : 0);
    out.Format = SystemDisplays::formatForBits(mode.bitsPerPixel);
    return out;
}

} // namespace

AdapterInfo SystemDisplays::softwareAdapter()
{
    AdapterInfo adapter;
    adapter.caps.DeviceType = D3DDEVTYPE_HAL;
    adapter.caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    adapter.caps.PrimitiveMiscCaps = D3DPMISCCAPS_SEPARATEALPHABLEND;
    adapter.caps.TextureCaps = 0;
    adapter.caps.MaxTextureWidth = kMaxTextureSide;
    adapter.caps.MaxTextureHeight = kMaxTextureSide;
    return adapter;
}

HMONITOR SystemDisplays::monitorHandle(int display)
{
    // One is added so that display 0 gets a handle that is not null.
    return reinterpret_cast<HMONITOR>(static_cast<intptr_t>(display) + 1);
}

D3DFORMAT SystemDisplays::formatForBits(int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 32:
    case 24:
        return D3DFMT_X8R8G8B8;
    case 16:
        return D3DFMT_R5G6B5;
    case 15:
        return D3DFMT_X1R5G5B5;
    case 8:
        return D3DFMT_P8;
    default:
        return D3DFMT_UNKNOWN;
    }
}

DisplaySetup SystemDisplays::current(HWND window)
{
    {
        // The copy is made under the lock, so another thread can replace the script meanwhile. The
        // lock is gone before the platform is asked.
        std::lock_guard<std::mutex> lock(setupMutex());
        if (scripted())
            return *scripted();
    }
    // Once asked for, the video system stays up: devices present through it.
    DisplaySetup setup;
    // When the displays cannot be held the count is 0, which leaves no adapters and sets
    // settingsFail below.
    const int count = Platform::holdDisplays() ? Platform::displayCount() : 0;
    for (int display = 0; display < count; ++display) {
        AdapterInfo adapter = softwareAdapter();
        adapter.caps.AdapterOrdinal = static_cast<UINT>(display);
        Platform::DisplayMode desktop;
        if (Platform::desktopDisplayMode(display, desktop))
            adapter.desktop = toMode(desktop);
        else
            adapter.desktopModeFails = true;
        for (const Platform::DisplayMode& mode : Platform::displayModes(display))
            adapter.modes.push_back(toMode(mode));
        // Some drivers list no modes at all: the desktop mode is always one.
        if (adapter.modes.empty() && !adapter.desktopModeFails)
            adapter.modes.push_back(adapter.desktop);
        setup.adapters.push_back(adapter);
    }
    const int windowDisplay = Platform::windowDisplay(window);
    setup.windowAdapter = windowDisplay >= 0 ? windowDisplay : 0;
    const std::string driver = Platform::videoDriverName();
    // A driver that shows nothing stands for the generic frame-buffer driver.
    setup.driverName = Platform::isHeadlessVideoDriver(driver) ? "framebuf" : driver;
    setup.settingsFail = count == 0;
    if (count > 0) {
        for (const Platform::DisplayMode& mode : Platform::displayModes(0))
            setup.settingsBits.push_back(static_cast<DWORD>(mode.bitsPerPixel));
        // Mirrors the rule for modes: a first display that lists none but has a desktop mode still
        // offers one setting, of 32 bits.
        if (setup.settingsBits.empty() && !setup.adapters[0].desktopModeFails)
            setup.settingsBits.push_back(32);
    }
    return setup;
}

bool SystemDisplays::isScripted()
{
    std::lock_guard<std::mutex> lock(setupMutex());
    return scripted() != nullptr;
}

void SystemDisplays::script(const DisplaySetup& setup)
{
    std::lock_guard<std::mutex> lock(setupMutex());
    // Keeps its own copy and drops an earlier script.
    scripted() = std::make_unique<DisplaySetup>(setup);
}

void SystemDisplays::unscript()
{
    std::lock_guard<std::mutex> lock(setupMutex());
    scripted().reset();
}

} // namespace SoftDevice
} // namespace VQ2
