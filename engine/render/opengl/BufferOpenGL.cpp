/*
 * Builds the window target and hands out drawing contexts for it.
 */
#include "render/opengl/BufferOpenGL.h"

#include "render/Graphics.h"

namespace VQ2 {

std::shared_ptr<BufferOpenGL> BufferOpenGL::create(Renderer* renderer, int w, int h)
{
    std::shared_ptr<BufferOpenGL> buffer(new BufferOpenGL(renderer));
    buffer->width = w;
    buffer->height = h;
    // Held weakly, since a shared pointer to itself would keep it alive forever.
    buffer->m_Self = buffer;
    return buffer;
}

BufferOpenGL::~BufferOpenGL() = default;

std::shared_ptr<Graphics> BufferOpenGL::createGraphics()
{
    return std::make_shared<Graphics>(m_Renderer, m_Self.lock());
}

} // namespace VQ2
