#include "render/opengl/VertexBufferOpenGL.h"

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>

namespace VQ2 {

VertexBufferOpenGL::VertexBufferOpenGL(int count) : VertexBuffer(count)
{
    if (static_cast<long long>(capacity) * elementSize > std::numeric_limits<int>::max())
        throw std::bad_alloc();
    byteSize = capacity * elementSize;
    // Zeroed by the system page by page as the draws first reach it: a buffer sized for the
    // busiest frame takes no memory beyond what the frames so far have filled.
    m_Data = std::calloc(static_cast<size_t>(capacity), sizeof(Vertex));
    if (!m_Data && capacity > 0)
        throw std::bad_alloc();
}

VertexBufferOpenGL::~VertexBufferOpenGL()
{
    std::free(m_Data);
}

bool VertexBufferOpenGL::doLock(int mode)
{
    if (mode & kLockDiscard)
        position = 0;
    return true;
}

} // namespace VQ2
