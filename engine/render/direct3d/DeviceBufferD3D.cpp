/*
 * Locks one device buffer as a whole and treats a missing buffer like a failed call.
 */
#include "render/direct3d/DeviceBufferD3D.h"

#include "render/softdevice/DeviceBuffer.h"

namespace VQ2 {

using namespace SoftDevice;

void* DeviceBufferD3D::lock(bool discard)
{
    void* data = nullptr;
    // After a lock without discard the caller may only append, as the device may still be reading
    // earlier elements.
    if (!m_Buffer || FAILED(m_Buffer->Lock(0, 0, &data, discard ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE)))
        return nullptr;
    return data;
}

bool DeviceBufferD3D::unlock()
{
    return m_Buffer && SUCCEEDED(m_Buffer->Unlock());
}

void DeviceBufferD3D::release()
{
    releaseAndClear(m_Buffer);
}

} // namespace VQ2
