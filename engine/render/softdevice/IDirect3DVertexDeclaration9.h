#pragma once

#include "render/softdevice/RefCountedObject.h"
#include "render/softdevice/VertexLayout.h"

namespace VQ2 {
namespace SoftDevice {

// A vertex layout made from declaration elements, to be set on the device.
class IDirect3DVertexDeclaration9 : public RefCountedObject {
public:
    // D3DERR_INVALIDCALL for elements the device cannot read.
    static HRESULT create(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration);

    const VertexLayout& layout() const { return m_Layout; }

private:
    explicit IDirect3DVertexDeclaration9(const VertexLayout& layout) : m_Layout(layout) {}
    ~IDirect3DVertexDeclaration9() override = default;

    VertexLayout m_Layout;
};

} // namespace SoftDevice
} // namespace VQ2
