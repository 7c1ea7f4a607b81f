#pragma once

#include "render/VertexBuffer.h"
#include "render/direct3d/DeviceBufferD3D.h"

namespace VQ2 {

class Renderer;

namespace SoftDevice {
class IDirect3DDevice9;
class IDirect3DVertexBuffer9;
} // namespace SoftDevice

// The shared vertex buffer of the Direct3D back-end: a dynamic, write-only default-pool buffer
// that the device draws from. It cannot be locked while the device is lost.
class VertexBufferD3D : public VertexBuffer {
public:
    // hardwareProcessing: the device transforms vertices itself (no software-processing usage).
    VertexBufferD3D(Renderer* renderer, SoftDevice::IDirect3DDevice9* device, int capacity, bool hardwareProcessing);
    ~VertexBufferD3D() override;

    bool doLock(int mode) override;
    bool doUnlock() override;
    void releaseDeviceBuffer() override;

    SoftDevice::IDirect3DVertexBuffer9* getDeviceBuffer() const;

private:
    Renderer* m_Renderer;
    DeviceBufferD3D m_Buffer;
};

} // namespace VQ2
