/*
 * Allocates zeroed indices without throwing; on failure the block is null and the count 0.
 */
#include "render/particles/ParticleIndexBuffer.h"

#include <new>

namespace VQ2 {

ParticleIndexBuffer::ParticleIndexBuffer(size_t indexCount)
    : m_Block(new (std::nothrow) uint16_t[indexCount]()), m_IndexCount(m_Block ? indexCount : 0)
{
}

ParticleIndexBuffer::~ParticleIndexBuffer() = default;

} // namespace VQ2
