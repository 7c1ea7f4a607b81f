#pragma once

namespace VQ2 {

namespace SoftDevice {
class IDirect3DVertexDeclaration9;
}

// Owns the device's declaration of the engine vertex and releases it when deleted.
class VertexDeclarationD3D {
public:
    // Takes over the reference (null when the device made none).
    explicit VertexDeclarationD3D(SoftDevice::IDirect3DVertexDeclaration9* declaration) : m_Declaration(declaration) {}
    ~VertexDeclarationD3D();

    VertexDeclarationD3D(const VertexDeclarationD3D&) = delete;
    VertexDeclarationD3D& operator=(const VertexDeclarationD3D&) = delete;

    SoftDevice::IDirect3DVertexDeclaration9* get() const { return m_Declaration; }

private:
    SoftDevice::IDirect3DVertexDeclaration9* m_Declaration;
};

} // namespace VQ2
