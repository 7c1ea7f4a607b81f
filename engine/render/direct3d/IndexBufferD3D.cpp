/*
 * Creates a dynamic Direct3D index buffer and passes locks through to it, exposing the mapped
 * memory as m_Data while a lock lasts. When the device buffer cannot be made, the object still
 * exists but reports a byteSize of 0.
 */
#include "render/direct3d/IndexBufferD3D.h"

#include "render/softdevice/IDirect3DDevice9.h"
#include "render/softdevice/IDirect3DIndexBuffer9.h"

#include <limits>

namespace VQ2 {

using namespace SoftDevice;

namespace {

IDirect3DIndexBuffer9* makeBuffer(IDirect3DDevice9* device, int capacity)
{
    // Computed in 64 bits because doubling a large int capacity could overflow; sizes that are not
    // positive or do not fit an int are refused. A capacity of 98304 gives 196608 bytes.
    const long long bytes = static_cast<long long>(capacity) * 2;
    if (!device || bytes <= 0 || bytes > std::numeric_limits<int>::max())
        return nullptr;
    IDirect3DIndexBuffer9* buffer = nullptr;
    device->CreateIndexBuffer(static_cast<UINT>(bytes), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, D3DFMT_INDEX16,
                              D3DPOOL_DEFAULT, &buffer);
    return buffer;
}

} // namespace

IndexBufferD3D::IndexBufferD3D(IDirect3DDevice9* device, int count)
    : IndexBuffer(count), m_Buffer(makeBuffer(device, capacity))
{
    byteSize = m_Buffer.get() ? capacity * elementSize : 0;
}

IndexBufferD3D::~IndexBufferD3D()
{
    releaseDeviceBuffer();
}

IDirect3DIndexBuffer9* IndexBufferD3D::getDeviceBuffer() const
{
    return static_cast<IDirect3DIndexBuffer9*>(m_Buffer.get());
}

bool IndexBufferD3D::doLock(int mode)
{
    // A discarding lock gives up the old contents, so filling starts over at 0; otherwise position
    // keeps its value.
    const bool discard = (mode & kLockDiscard) != 0;
    if (discard)
        position = 0;
    m_Data = m_Buffer.lock(discard);
    return m_Data != nullptr;
}

bool IndexBufferD3D::doUnlock()
{
    // The pointer is kept when the unlock fails.
    if (!m_Buffer.unlock())
        return false;
    m_Data = nullptr;
    return true;
}

void IndexBufferD3D::releaseDeviceBuffer()
{
    m_Data = nullptr;
    m_Buffer.release();
}

} // namespace VQ2
