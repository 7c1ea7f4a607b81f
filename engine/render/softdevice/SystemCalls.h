#pragma once
// The system calls around the device library that the back-end and the hardware check make:
// loading it and finding its creation function, the display a window is on, and the display
// settings. They answer from the system's displays, or from a scripted setup (SystemDisplays)
// and injected faults (Faults) in tests.

#include "render/softdevice/D3DTypes.h"

namespace VQ2 {
namespace SoftDevice {

// A handle for "d3d9.dll", the device library; null for any other name.
HMODULE LoadLibraryA(const char* name);
// Its "Direct3DCreate9"; null for any other name.
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
// The display that shows the window, or the nearest one.
HMONITOR MonitorFromWindow(HWND window, DWORD flags);
// The current settings (ENUM_CURRENT_SETTINGS) or the numbered ones of the first display, with
// the display driver's name; 0 when there are no such settings.
BOOL EnumDisplaySettingsA(const char* deviceName, DWORD modeNumber, DEVMODEA* mode);

// The type of the creation function that GetProcAddress gives.
using Direct3DCreate9Function = class IDirect3D9* (*)(UINT sdkVersion);

} // namespace SoftDevice
} // namespace VQ2
