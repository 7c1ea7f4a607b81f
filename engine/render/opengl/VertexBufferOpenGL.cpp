#include "render/opengl/VertexBufferOpenGL.h"

#include <cstddef>
#include <limits>
#include <new>

namespace VQ2 {

VertexBufferOpenGL::VertexBufferOpenGL(int count) : VertexBuffer(count)
{
    if (static_cast<long long>(capacity) * elementSize > std::numeric_limits<int>::max())
        throw std::bad_alloc();
    byteSize = capacity * elementSize;
    m_Data = new Vertex[static_cast<size_t>(capacity)]();
}

VertexBufferOpenGL::~VertexBufferOpenGL()
{
    delete[] static_cast<Vertex*>(m_Data);
}

bool VertexBufferOpenGL::doLock(int mode)
{
    if (mode & kLockDiscard)
        position = 0;
    return true;
}

} // namespace VQ2
