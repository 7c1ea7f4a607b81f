/*
 * Keeps a buffer's bytes in plain memory and hands out pointers into them, counting the locks that
 * are open.
 */
#include "render/softdevice/DeviceBuffer.h"

#include <cstring>
#include <new>

namespace VQ2 {
namespace SoftDevice {

DeviceBuffer::DeviceBuffer(std::shared_ptr<ResourceRegistry> registry, D3DPOOL pool, DWORD usage, UINT length)
    : DeviceResource(std::move(registry), pool, usage, true), m_Length(length)
{
}

DeviceBuffer::~DeviceBuffer() = default;

bool DeviceBuffer::allocate()
{
    // The nothrow form gives null instead of throwing, so finishCreate can turn the failure into
    // E_OUTOFMEMORY.
    m_Bytes.reset(new (std::nothrow) uint8_t[m_Length]);
    if (!m_Bytes)
        return false;
    std::memset(m_Bytes.get(), 0, m_Length);
    return true;
}

HRESULT DeviceBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    *data = nullptr;
    // The offset is tested first, so the unsigned subtraction cannot wrap: with 100 bytes and
    // offset 60, size may reach 40.
    if (!m_Bytes || offset > m_Length || size > m_Length - offset)
        return D3DERR_INVALIDCALL;
    if ((flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) && !(m_Usage & D3DUSAGE_DYNAMIC))
        return D3DERR_INVALIDCALL;
    *data = m_Bytes.get() + offset;
    ++m_Locks;
    return D3D_OK;
}

HRESULT DeviceBuffer::Unlock()
{
    if (m_Locks == 0)
        return D3DERR_INVALIDCALL;
    --m_Locks;
    return D3D_OK;
}

} // namespace SoftDevice
} // namespace VQ2
