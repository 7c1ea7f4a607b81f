#pragma once

#include "render/softdevice/D3DTypes.h"
#include "render/softdevice/RefCountedObject.h"
#include "render/softdevice/SystemDisplays.h"

namespace VQ2 {
namespace SoftDevice {

class IDirect3DDevice9;

// The device layer's entry object: the display adapters with their modes and capabilities as
// they were when it was made, and the devices made on them.
class IDirect3D9 : public RefCountedObject {
public:
    explicit IDirect3D9(const DisplaySetup& setup);

    UINT GetAdapterCount() const;
    HMONITOR GetAdapterMonitor(UINT adapter) const;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) const;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) const;
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) const;
    // Modes of one format only.
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) const;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) const;
    // Whether resources of that kind, usage and format can be made on the adapter.
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) const;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device);

private:
    ~IDirect3D9() override;
    const AdapterInfo* adapter(UINT index) const;

    DisplaySetup m_Setup;
};

// The device library's creation function: a new object with one reference, or null for
// another SDK version.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);

} // namespace SoftDevice
} // namespace VQ2
