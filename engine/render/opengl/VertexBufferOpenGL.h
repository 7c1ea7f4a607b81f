#pragma once

#include "render/VertexBuffer.h"

namespace VQ2 {

// Vertices in a plain memory array, locked without copying. It makes no GL call, so renderers
// without a device use it as well.
class VertexBufferOpenGL : public VertexBuffer {
public:
    // Throws std::bad_alloc when the memory cannot be had or its size overflows.
    explicit VertexBufferOpenGL(int capacity);
    ~VertexBufferOpenGL() override;

    bool doLock(int mode) override;
    bool doUnlock() override { return true; }
    void releaseDeviceBuffer() override {}

    // The memory regardless of the lock, for the draw after the buffers were unlocked.
    const Vertex* memory() const { return static_cast<const Vertex*>(m_Data); }
};

} // namespace VQ2
