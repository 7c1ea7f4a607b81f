/*
 * Answers adapter queries from the display setup handed over at construction and passes device
 * creation on to IDirect3DDevice9. Each query that takes an adapter index looks it up through one
 * bounds-checked helper, whose null result becomes an error, a null handle or a zero count.
 * Failure flags in the adapter's entry make single queries fail while the others go on working.
 */
#include "render/softdevice/IDirect3D9.h"

#include "render/softdevice/Faults.h"
#include "render/softdevice/IDirect3DDevice9.h"

#include <cstdint>
#include <cstdio>
#include <new>

namespace VQ2 {
namespace SoftDevice {

IDirect3D9::IDirect3D9(const DisplaySetup& setup) : m_Setup(setup) {}

IDirect3D9::~IDirect3D9() = default;

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    // The version is tested first, so a call with a wrong one does not use up an armed failure.
    if (sdkVersion != D3D_SDK_VERSION || Faults::take(Fault::CreateObject))
        return nullptr;
    return new (std::nothrow) IDirect3D9(SystemDisplays::current(nullptr));
}

const AdapterInfo* IDirect3D9::adapter(UINT index) const
{
    return index < m_Setup.adapters.size() ? &m_Setup.adapters[index] : nullptr;
}

UINT IDirect3D9::GetAdapterCount() const
{
    return static_cast<UINT>(m_Setup.adapters.size());
}

HMONITOR IDirect3D9::GetAdapterMonitor(UINT index) const
{
    // The index is checked against the stored setup, but the handle itself is asked from
    // SystemDisplays on each call.
    return adapter(index) ? SystemDisplays::monitorHandle(static_cast<int>(index)) : nullptr;
}

HRESULT IDirect3D9::GetAdapterDisplayMode(UINT index, D3DDISPLAYMODE* mode) const
{
    const AdapterInfo* info = adapter(index);
    if (!info || !mode || info->desktopModeFails)
        return D3DERR_INVALIDCALL;
    *mode = info->desktop;
    return D3D_OK;
}

HRESULT IDirect3D9::GetDeviceCaps(UINT index, D3DDEVTYPE type, D3DCAPS9* caps) const
{
    const AdapterInfo* info = adapter(index);
    if (!info || !caps || type != D3DDEVTYPE_HAL || info->capsFail)
        return D3DERR_INVALIDCALL;
    *caps = info->caps;
    // The stored caps are copied whole, then the ordinal is set to the index the caller used.
    caps->AdapterOrdinal = index;
    return D3D_OK;
}

HRESULT IDirect3D9::GetAdapterIdentifier(UINT index, DWORD, D3DADAPTER_IDENTIFIER9* identifier) const
{
    const AdapterInfo* info = adapter(index);
    if (!info || !identifier || info->identifierFails)
        return D3DERR_INVALIDCALL;
    std::snprintf(identifier->Driver, sizeof(identifier->Driver), "%s", "softdevice");
    std::snprintf(identifier->Description, sizeof(identifier->Description), "%s", info->description.c_str());
    // Device names count from one: adapter 0 is DISPLAY1.
    std::snprintf(identifier->DeviceName, sizeof(identifier->DeviceName), "DISPLAY%u", index + 1);
    return D3D_OK;
}

UINT IDirect3D9::GetAdapterModeCount(UINT index, D3DFORMAT format) const
{
    const AdapterInfo* info = adapter(index);
    UINT count = 0;
    if (info)
        for (const D3DDISPLAYMODE& mode : info->modes)
            count += mode.Format == format ? 1 : 0;
    return count;
}

HRESULT IDirect3D9::EnumAdapterModes(UINT index, D3DFORMAT format, UINT number, D3DDISPLAYMODE* mode) const
{
    const AdapterInfo* info = adapter(index);
    if (!info || !mode)
        return D3DERR_INVALIDCALL;
    for (const D3DDISPLAYMODE& candidate : info->modes) {
        if (candidate.Format != format)
            continue;
        // The number counts matching modes only. If the list holds formats A, B, A, then number 1
        // of format A is the third entry. A number at or past GetAdapterModeCount for that format
        // runs off the end and is refused.
        if (number == 0) {
            *mode = candidate;
            return D3D_OK;
        }
        --number;
    }
    return D3DERR_INVALIDCALL;
}

HRESULT IDirect3D9::CheckDeviceFormat(UINT index, D3DDEVTYPE type, D3DFORMAT, DWORD usage, D3DRESOURCETYPE resourceType,
                                      D3DFORMAT checkFormat) const
{
    const AdapterInfo* info = adapter(index);
    if (!info || type != D3DDEVTYPE_HAL)
        return D3DERR_INVALIDCALL;
    // A format without a known pixel size is unavailable for every kind of resource; the adapter
    // format plays no part.
    if (bytesPerPixel(checkFormat) == 0)
        return D3DERR_NOTAVAILABLE;
    if ((usage & D3DUSAGE_RENDERTARGET) && resourceType == D3DRTYPE_TEXTURE && info->renderTargetTexturesFail)
        return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

HRESULT IDirect3D9::CreateDevice(UINT index, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    const AdapterInfo* info = adapter(index);
    // Cleared before the checks, so a refused call leaves the caller with null; a null device
    // pointer is left for create to refuse.
    if (device)
        *device = nullptr;
    if (!info || type != D3DDEVTYPE_HAL)
        return D3DERR_INVALIDCALL;
    return IDirect3DDevice9::create(*info, focusWindow, behaviour, parameters, device);
}

} // namespace SoftDevice
} // namespace VQ2
