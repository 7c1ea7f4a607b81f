#pragma once

#include "render/VertexBuffer.h"

namespace VQ2 {

// 16-bit indices in a plain memory array; the GL draw call reads it directly.
class IndexBufferOpenGL : public IndexBuffer {
public:
    explicit IndexBufferOpenGL(int capacity);
    ~IndexBufferOpenGL() override;

    bool doLock(int mode) override;
    bool doUnlock() override { return true; }
    void releaseDeviceBuffer() override;

    // The memory regardless of the lock, for the draw call after the buffers were unlocked.
    const uint16_t* memory() const { return static_cast<const uint16_t*>(m_Data); }
};

} // namespace VQ2
