#pragma once

#include "render/particles/PyroGraphics.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace VQ2 {

// A vertex buffer of the particle layer: a plain block of memory that the device reads its
// vertices from when it draws.
class ParticleVertexBuffer : public PyroParticles::PyroGraphics::IVertexBuffer2 {
public:
    // byteSize zeroed bytes; an empty block when they cannot be had.
    explicit ParticleVertexBuffer(size_t byteSize);
    ~ParticleVertexBuffer() override;

    int releaseDeviceResources() override { return 0; }
    int restoreDeviceResources() override { return 0; }
    // Copies into the block; -1 (nothing copied) for a range outside it.
    int copy(const void* source, uint32_t byteOffset, uint32_t byteCount, bool discard) override;

    const uint8_t* getBlock() const { return m_Block.get(); }
    size_t getByteSize() const { return m_ByteSize; }

private:
    std::unique_ptr<uint8_t[]> m_Block;
    size_t m_ByteSize;
};

} // namespace VQ2
