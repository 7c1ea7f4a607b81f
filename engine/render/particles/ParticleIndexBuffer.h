#pragma once

#include "render/particles/PyroGraphics.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace VQ2 {

// An index buffer of the particle layer: a plain block of 16-bit indices.
class ParticleIndexBuffer : public PyroParticles::PyroGraphics::IIndexBuffer {
public:
    explicit ParticleIndexBuffer(size_t indexCount);
    ~ParticleIndexBuffer() override;

    int releaseDeviceResources() override { return 0; }
    int restoreDeviceResources() override { return 0; }
    int lock() override { return 1; }
    int unlock() override { return 1; }
    uint16_t* getIndices() override { return m_Block.get(); }

    size_t getIndexCount() const { return m_IndexCount; }

private:
    std::unique_ptr<uint16_t[]> m_Block;
    size_t m_IndexCount;
};

} // namespace VQ2
