#include "render/opengl/IndexBufferOpenGL.h"

#include <cstddef>
#include <limits>
#include <new>

namespace VQ2 {

IndexBufferOpenGL::IndexBufferOpenGL(int count) : IndexBuffer(count)
{
    if (static_cast<long long>(capacity) * elementSize > std::numeric_limits<int>::max())
        throw std::bad_alloc();
    byteSize = capacity * elementSize;
    m_Data = new uint16_t[static_cast<size_t>(capacity)]();
}

IndexBufferOpenGL::~IndexBufferOpenGL()
{
    delete[] static_cast<uint16_t*>(m_Data);
}

bool IndexBufferOpenGL::doLock(int mode)
{
    if (mode & kLockDiscard)
        position = 0;
    return true;
}

void IndexBufferOpenGL::releaseDeviceBuffer()
{
    delete[] static_cast<uint16_t*>(m_Data);
    m_Data = nullptr;
}

} // namespace VQ2
