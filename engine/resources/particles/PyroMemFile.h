#pragma once

#include "render/particles/IPyroFileIO.h"
#include "resources/MemoryBuffer.h"

#include <cstdint>
#include <memory>

namespace VQ2 {

// Hands a file the engine has read into memory to the particle layer's reader. Reads and seeks
// stay within the bytes: a seek before the start or past the end stops at that edge.
class PyroMemFile : public PyroParticles::IPyroFileIO {
public:
    explicit PyroMemFile(std::shared_ptr<MemoryBuffer> buffer);

    // At most the bytes left; the bytes copied.
    size_t read(void* destination, size_t count) override;
    // Nothing is written: 0.
    size_t write(const void* source, size_t count) override;
    // Origin 0 from the start, 1 from the position, 2 back from the end; the new position. Any
    // other origin answers 0 and leaves the position.
    int64_t seek(int64_t offset, int origin) override;
    int64_t tell() override { return m_Position; }

private:
    int64_t size() const;

    std::shared_ptr<MemoryBuffer> m_Buffer;
    uint32_t m_Position = 0;
};

} // namespace VQ2
