/*
 * Makes vertex buffers that remember the vertex format flags they were created with. Any length
 * above zero is accepted; it is not checked against a vertex size.
 */
#include "render/softdevice/IDirect3DVertexBuffer9.h"

#include <new>

namespace VQ2 {
namespace SoftDevice {

IDirect3DVertexBuffer9::IDirect3DVertexBuffer9(std::shared_ptr<ResourceRegistry> registry, UINT length, DWORD usage,
                                               DWORD fvf, D3DPOOL pool)
    : DeviceBuffer(std::move(registry), pool, usage, length), m_FVF(fvf)
{
}

IDirect3DVertexBuffer9::~IDirect3DVertexBuffer9() = default;

HRESULT IDirect3DVertexBuffer9::create(std::shared_ptr<ResourceRegistry> registry, UINT length, DWORD usage, DWORD fvf,
                                       D3DPOOL pool, IDirect3DVertexBuffer9** buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0)
        return D3DERR_INVALIDCALL;
    // A failed allocation arrives in finishCreate as null, because the nothrow form of new does
    // not throw.
    return finishCreate(new (std::nothrow) IDirect3DVertexBuffer9(std::move(registry), length, usage, fvf, pool),
                        buffer);
}

} // namespace SoftDevice
} // namespace VQ2
