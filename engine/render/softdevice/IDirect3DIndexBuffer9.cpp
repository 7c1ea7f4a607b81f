/*
 * Makes buffers of 16-bit vertex numbers; create checks the arguments and passes the new object,
 * or null when allocation fails, to finishCreate.
 */
#include "render/softdevice/IDirect3DIndexBuffer9.h"

#include <new>

namespace VQ2 {
namespace SoftDevice {

IDirect3DIndexBuffer9::IDirect3DIndexBuffer9(std::shared_ptr<ResourceRegistry> registry, UINT length, DWORD usage,
                                             D3DPOOL pool)
    : DeviceBuffer(std::move(registry), pool, usage, length)
{
}

IDirect3DIndexBuffer9::~IDirect3DIndexBuffer9() = default;

HRESULT IDirect3DIndexBuffer9::create(std::shared_ptr<ResourceRegistry> registry, UINT length, DWORD usage,
                                      D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    // One index takes two bytes, so a length of 1 holds none; an odd length such as 7 is accepted
    // and counts as 3 indices.
    if (length < 2 || format != D3DFMT_INDEX16)
        return D3DERR_INVALIDCALL;
    return finishCreate(new (std::nothrow) IDirect3DIndexBuffer9(std::move(registry), length, usage, pool), buffer);
}

} // namespace SoftDevice
} // namespace VQ2
