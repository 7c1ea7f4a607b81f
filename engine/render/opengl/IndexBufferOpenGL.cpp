#include "render/opengl/IndexBufferOpenGL.h"

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>

namespace VQ2 {

IndexBufferOpenGL::IndexBufferOpenGL(int count) : IndexBuffer(count)
{
    if (static_cast<long long>(capacity) * elementSize > std::numeric_limits<int>::max())
        throw std::bad_alloc();
    byteSize = capacity * elementSize;
    // Zeroed by the system page by page as the draws first reach it: a buffer sized for the
    // busiest frame takes no memory beyond what the frames so far have filled.
    m_Data = std::calloc(static_cast<size_t>(capacity), sizeof(uint16_t));
    if (!m_Data && capacity > 0)
        throw std::bad_alloc();
}

IndexBufferOpenGL::~IndexBufferOpenGL()
{
    std::free(m_Data);
}

bool IndexBufferOpenGL::doLock(int mode)
{
    if (mode & kLockDiscard)
        position = 0;
    return true;
}

void IndexBufferOpenGL::releaseDeviceBuffer()
{
    std::free(m_Data);
    m_Data = nullptr;
}

} // namespace VQ2
