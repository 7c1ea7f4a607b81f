/*
 * Puts the engine's vertex buffer on a dynamic Direct3D buffer sized for a fixed number of
 * vertices. A lock first asks the renderer about the device, then keeps the mapped address in
 * m_Data until an unlock or a release clears it. Default-pool memory must be released before a
 * device reset, so the buffer can be given up before the object dies.
 */
#include "render/direct3d/VertexBufferD3D.h"

#include "render/Renderer.h"
#include "render/softdevice/IDirect3DDevice9.h"
#include "render/softdevice/IDirect3DVertexBuffer9.h"

#include <limits>

namespace VQ2 {

using namespace SoftDevice;

namespace {

IDirect3DVertexBuffer9* makeBuffer(IDirect3DDevice9* device, int capacity, bool hardwareProcessing)
{
    // Multiplied in 64 bits, so that a huge capacity fails the range check below instead of
    // overflowing int.
    const long long bytes = static_cast<long long>(capacity) * static_cast<long long>(sizeof(Vertex));
    if (!device || bytes <= 0 || bytes > std::numeric_limits<int>::max())
        return nullptr;
    const DWORD usage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC | (hardwareProcessing ? 0 : D3DUSAGE_SOFTWAREPROCESSING);
    IDirect3DVertexBuffer9* buffer = nullptr;
    device->CreateVertexBuffer(static_cast<UINT>(bytes), usage, 0, D3DPOOL_DEFAULT, &buffer);
    return buffer;
}

} // namespace

VertexBufferD3D::VertexBufferD3D(Renderer* renderer, IDirect3DDevice9* device, int count, bool hardwareProcessing)
    : VertexBuffer(count), m_Renderer(renderer), m_Buffer(makeBuffer(device, capacity, hardwareProcessing))
{
    // A failed creation shows as a size of 0.
    byteSize = m_Buffer.get() ? capacity * elementSize : 0;
}

VertexBufferD3D::~VertexBufferD3D()
{
    releaseDeviceBuffer();
}

IDirect3DVertexBuffer9* VertexBufferD3D::getDeviceBuffer() const
{
    return static_cast<IDirect3DVertexBuffer9*>(m_Buffer.get());
}

bool VertexBufferD3D::doLock(int mode)
{
    const bool discard = (mode & kLockDiscard) != 0;
    // Filling starts over after a discard; the rewind stays even when the lock then fails.
    if (discard)
        position = 0;
    if (m_Renderer) {
        m_Renderer->testDeviceLost();
        if (m_Renderer->isDeviceLost())
            return false;
    }
    m_Data = m_Buffer.lock(discard);
    return m_Data != nullptr;
}

bool VertexBufferD3D::doUnlock()
{
    const bool unlocked = m_Buffer.unlock();
    m_Data = nullptr;
    return unlocked;
}

void VertexBufferD3D::releaseDeviceBuffer()
{
    m_Data = nullptr;
    m_Buffer.release();
}

} // namespace VQ2
