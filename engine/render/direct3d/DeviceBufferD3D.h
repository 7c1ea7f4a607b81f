#pragma once

namespace VQ2 {

namespace SoftDevice {
class DeviceBuffer;
}

// The device side of the Direct3D vertex and index buffers: one device buffer, locked whole,
// discarding at the start of a frame and appending without overwriting after that.
class DeviceBufferD3D {
public:
    // Takes over the reference; null when the device could not make the buffer.
    explicit DeviceBufferD3D(SoftDevice::DeviceBuffer* buffer) : m_Buffer(buffer) {}
    ~DeviceBufferD3D() { release(); }

    DeviceBufferD3D(const DeviceBufferD3D&) = delete;
    DeviceBufferD3D& operator=(const DeviceBufferD3D&) = delete;

    // The locked memory, or null when the lock failed or there is no buffer.
    void* lock(bool discard);
    bool unlock();
    void release();
    SoftDevice::DeviceBuffer* get() const { return m_Buffer; }

private:
    SoftDevice::DeviceBuffer* m_Buffer;
};

} // namespace VQ2
