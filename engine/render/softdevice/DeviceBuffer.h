#pragma once

#include "render/softdevice/DeviceResource.h"

#include <cstdint>
#include <memory>

namespace VQ2 {
namespace SoftDevice {

// The bytes of a vertex or index buffer and their locks. Discarding and no-overwrite locks
// belong to dynamic buffers; locks may nest.
class DeviceBuffer : public DeviceResource {
public:
    // size 0 locks from the offset to the end.
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();

    UINT length() const { return m_Length; }
    const uint8_t* bytes() const { return m_Bytes.get(); }
    bool isLocked() const { return m_Locks > 0; }

protected:
    DeviceBuffer(std::shared_ptr<ResourceRegistry> registry, D3DPOOL pool, DWORD usage, UINT length);
    ~DeviceBuffer() override;
    // False when the bytes cannot be had.
    bool allocate() override;

private:
    UINT m_Length;
    std::unique_ptr<uint8_t[]> m_Bytes;
    int m_Locks = 0;
};

} // namespace SoftDevice
} // namespace VQ2
