/*
 * Keeps vertices as raw bytes; after a failed allocation the size is 0, so copy refuses any
 * non-empty range.
 */
#include "render/particles/ParticleVertexBuffer.h"

#include <cstring>
#include <new>

namespace VQ2 {

ParticleVertexBuffer::ParticleVertexBuffer(size_t byteSize)
    : m_Block(new (std::nothrow) uint8_t[byteSize]()), m_ByteSize(m_Block ? byteSize : 0)
{
}

ParticleVertexBuffer::~ParticleVertexBuffer() = default;

int ParticleVertexBuffer::copy(const void* source, uint32_t byteOffset, uint32_t byteCount, bool)
{
    // Added in 64 bits, since a 32-bit sum could wrap and pass the check.
    if (uint64_t(byteOffset) + byteCount > m_ByteSize || (!source && byteCount > 0))
        return -1;
    if (byteCount > 0)
        std::memcpy(m_Block.get() + byteOffset, source, byteCount);
    return 0;
}

} // namespace VQ2
