/*
 * Holds a counted reference on one device surface, gives out the Graphics that draws into it, and
 * asks for a missing surface again when isReady is called.
 */
#include "render/direct3d/BufferD3D.h"

#include "render/Graphics.h"
#include "render/softdevice/IDirect3DSurface9.h"

namespace VQ2 {

using namespace SoftDevice;

std::shared_ptr<BufferD3D> BufferD3D::create(Renderer* renderer, IDirect3DSurface9* surface, int w, int h)
{
    std::shared_ptr<BufferD3D> buffer(new BufferD3D(renderer, surface));
    buffer->width = w;
    buffer->height = h;
    // Weak, so that createGraphics can share ownership without the buffer keeping itself alive.
    buffer->m_Self = buffer;
    return buffer;
}

BufferD3D::BufferD3D(Renderer* renderer, IDirect3DSurface9* surface) : m_Renderer(renderer)
{
    setSurface(surface);
}

BufferD3D::~BufferD3D()
{
    releaseAndClear(m_Surface);
}

void BufferD3D::setSurface(IDirect3DSurface9* surface)
{
    // Referenced before the old one is released, so passing the surface already held cannot
    // destroy it.
    if (surface)
        surface->AddRef();
    releaseAndClear(m_Surface);
    m_Surface = surface;
}

void BufferD3D::releaseSurface()
{
    releaseAndClear(m_Surface);
}

bool BufferD3D::isReady()
{
    if (!m_Surface)
        restoreSurface();
    return m_Surface != nullptr;
}

std::shared_ptr<Graphics> BufferD3D::createGraphics()
{
    return std::make_shared<Graphics>(m_Renderer, m_Self.lock());
}

} // namespace VQ2
