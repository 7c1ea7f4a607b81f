#pragma once

#include "render/softdevice/D3DTypes.h"

#include <string>
#include <vector>

namespace VQ2 {
namespace SoftDevice {

// One display adapter as the device layer shows it: its desktop mode, every mode it offers,
// what its devices can do, and which of its queries fail (for scripted machines).
struct AdapterInfo {
    std::string description = "Software rasteriser";
    D3DDISPLAYMODE desktop;
    std::vector<D3DDISPLAYMODE> modes;
    D3DCAPS9 caps;
    bool desktopModeFails = false;
    bool capsFail = false;
    bool identifierFails = false;
    bool createDeviceFails = false;
    bool renderTargetTexturesFail = false;
};

// The machine's displays: the adapters, the one that shows the game window, the name of the
// display driver and the colour depths of the display settings of the first display.
struct DisplaySetup {
    std::vector<AdapterInfo> adapters;
    int windowAdapter = 0;
    std::string driverName;
    bool settingsFail = false;
    std::vector<DWORD> settingsBits;
};

// Where the device layer learns about displays: from the system's displays, or from a setup a
// test scripted in their place.
class SystemDisplays {
public:
    // The scripted setup when there is one; otherwise the system's displays as they are now
    // (the video system must be up). The window adapter is that of the given window.
    static DisplaySetup current(HWND window);
    static bool isScripted();
    static void script(const DisplaySetup& setup);
    static void unscript();

    // An adapter of the software device with its capabilities and no modes yet.
    static AdapterInfo softwareAdapter();
    // The handle that stands for a display.
    static HMONITOR monitorHandle(int display);
    // The surface format of a display of that colour depth.
    static D3DFORMAT formatForBits(int bitsPerPixel);
};

} // namespace SoftDevice
} // namespace VQ2
