#pragma once

#include "render/VertexBuffer.h"
#include "render/direct3d/DeviceBufferD3D.h"

namespace VQ2 {

namespace SoftDevice {
class IDirect3DDevice9;
class IDirect3DIndexBuffer9;
} // namespace SoftDevice

// The shared index buffer of the Direct3D back-end: 16-bit indices in a dynamic, write-only
// default-pool buffer.
class IndexBufferD3D : public IndexBuffer {
public:
    IndexBufferD3D(SoftDevice::IDirect3DDevice9* device, int capacity);
    ~IndexBufferD3D() override;

    bool doLock(int mode) override;
    bool doUnlock() override;
    void releaseDeviceBuffer() override;

    SoftDevice::IDirect3DIndexBuffer9* getDeviceBuffer() const;

private:
    DeviceBufferD3D m_Buffer;
};

} // namespace VQ2
