/*
 * Answers a few system calls from inside the program: the library handle is the address of a
 * private variable, and the creation function is the linked Direct3DCreate9. A caller loads the
 * library first and passes its handle on to find the function; either step gives null on a wrong
 * name or an injected fault. Display questions go to SystemDisplays, so a scripted setup changes
 * these answers too.
 */
#include "render/softdevice/SystemCalls.h"

#include "platform/Display.h"
#include "render/softdevice/Faults.h"
#include "render/softdevice/IDirect3D9.h"
#include "render/softdevice/SystemDisplays.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace VQ2 {
namespace SoftDevice {

namespace {

// The one library there is; its handle is only ever compared.
int g_DeviceLibrary = 0;

} // namespace

HMODULE LoadLibraryA(const char* name)
{
    // The fault is asked for last: a call with a wrong name never reaches it.
    if (!name || std::strcmp(name, "d3d9.dll") != 0 || Faults::take(Fault::LoadLibrary))
        return nullptr;
    return &g_DeviceLibrary;
}

FARPROC GetProcAddress(HMODULE module, const char* name)
{
    if (module != &g_DeviceLibrary || !name || std::strcmp(name, "Direct3DCreate9") != 0 ||
        Faults::take(Fault::CreateFunction))
        return nullptr;
    return reinterpret_cast<FARPROC>(&Direct3DCreate9);
}

BOOL FreeLibrary(HMODULE module)
{
    return module == &g_DeviceLibrary ? 1 : 0;
}

HMONITOR MonitorFromWindow(HWND window, DWORD)
{
    if (SystemDisplays::isScripted())
        return SystemDisplays::monitorHandle(SystemDisplays::current(window).windowAdapter);
    const int display = Platform::windowDisplay(window);
    // A window on no display counts as being on display 0.
    return SystemDisplays::monitorHandle(display >= 0 ? display : 0);
}

BOOL EnumDisplaySettingsA(const char*, DWORD modeNumber, DEVMODEA* mode)
{
    if (!mode)
        return 0;
    const DisplaySetup setup = SystemDisplays::current(nullptr);
    if (setup.settingsFail)
        return 0;
    std::snprintf(mode->dmDeviceName, sizeof(mode->dmDeviceName), "%s", setup.driverName.c_str());
    // The display's settings do not depend on the device library seeing an adapter.
    const D3DDISPLAYMODE desktop =
        setup.adapters.empty() ? D3DDISPLAYMODE{0, 0, 0, D3DFMT_X8R8G8B8} : setup.adapters[0].desktop;
    if (modeNumber == ENUM_CURRENT_SETTINGS) {
        mode->dmBitsPerPel = desktop.Format == D3DFMT_P8 ? 8 : desktop.Format == D3DFMT_R5G6B5 ? 16 : 32;
        mode->dmPelsWidth = desktop.Width;
        mode->dmPelsHeight = desktop.Height;
        return 1;
    }
    // Numbered settings fill in only name and depth. With depths {32, 16}, number 1 gives 16 and
    // number 2 ends the list with 0.
    if (modeNumber >= setup.settingsBits.size())
        return 0;
    mode->dmBitsPerPel = setup.settingsBits[modeNumber];
    return 1;
}

} // namespace SoftDevice
} // namespace VQ2
