/*
 * Gives back the declaration reference that the object took over at construction.
 */
#include "render/direct3d/VertexDeclarationD3D.h"

#include "render/softdevice/IDirect3DVertexDeclaration9.h"

namespace VQ2 {

VertexDeclarationD3D::~VertexDeclarationD3D()
{
    SoftDevice::releaseAndClear(m_Declaration);
}

} // namespace VQ2
