/*
 * Turns declaration elements into a reference-counted object holding the parsed layout.
 */
#include "render/softdevice/IDirect3DVertexDeclaration9.h"

#include <new>

namespace VQ2 {
namespace SoftDevice {

HRESULT IDirect3DVertexDeclaration9::create(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration)
{
    if (!declaration)
        return D3DERR_INVALIDCALL;
    *declaration = nullptr;
    // Parsed on the stack first, so refused elements never cost an allocation and the caller's
    // pointer stays null.
    const VertexLayout layout = VertexLayout::fromElements(elements);
    if (!layout.isValid())
        return D3DERR_INVALIDCALL;
    *declaration = new (std::nothrow) IDirect3DVertexDeclaration9(layout);
    return *declaration ? D3D_OK : E_OUTOFMEMORY;
}

} // namespace SoftDevice
} // namespace VQ2
