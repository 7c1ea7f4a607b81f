#include "render/PresentedFrame.h"

#include "render/BatchEntry.h"
#include "render/ImageData.h"
#include "render/VertexBuffer.h"

#include <cstring>

namespace VQ2 {

namespace {

uint64_t presentedPair(uint32_t high, uint32_t low)
{
    return uint64_t(high) << 32 | low;
}

uint64_t presentedFloats(float high, float low)
{
    uint32_t a = 0, b = 0;
    std::memcpy(&a, &high, sizeof(a));
    std::memcpy(&b, &low, sizeof(b));
    return presentedPair(a, b);
}

size_t presentedWords(size_t bytes)
{
    return (bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t);
}

} // namespace

bool PresentedFrame::record(const BatchEntry* entries, uint32_t count, uint64_t stamp, int width, int height)
{
    m_HasRecorded = false;
    m_Recorded.clear();
    int vertices = 0;
    for (uint32_t i = 0; i < count; ++i)
        vertices += entries[i].vertexCount;
    if (vertices > kMaxVertices)
        return false;
    put(stamp);
    put(presentedPair(static_cast<uint32_t>(width), static_cast<uint32_t>(height)));
    put(count);
    for (uint32_t i = 0; i < count; ++i) {
        const BatchEntry& entry = entries[i];
        const Vertex* vertexData = entry.vertexBuffer ? entry.vertexBuffer->getVertices() : nullptr;
        const uint16_t* indexData = entry.indexBuffer ? entry.indexBuffer->getIndices() : nullptr;
        if ((entry.vertexCount > 0 && !vertexData) || (entry.indexCount > 0 && !indexData))
            return false;
        put(presentedPair(static_cast<uint32_t>(entry.kind), static_cast<uint32_t>(entry.primitive)));
        put(presentedPair(static_cast<uint32_t>(entry.blendMode), entry.blending ? 1u : 0u));
        if (entry.kind == kBatchClear) {
            put(presentedFloats(entry.color.a, entry.color.r));
            put(presentedFloats(entry.color.g, entry.color.b));
        }
        // The texture by identity and by the version of its pixels.
        const ImageData* texture = entry.texture.get();
        put(texture ? texture->getSerial() : 0);
        put(texture ? texture->getContentVersion() : 0);
        put(presentedPair(static_cast<uint32_t>(entry.vertexStart), static_cast<uint32_t>(entry.vertexCount)));
        put(presentedPair(static_cast<uint32_t>(entry.indexStart), static_cast<uint32_t>(entry.indexCount)));
        // The vertices and indices as they lie, each rounded up to whole words.
        const size_t vertexBytes = sizeof(Vertex) * static_cast<size_t>(entry.vertexCount);
        const size_t indexBytes = sizeof(uint16_t) * static_cast<size_t>(entry.indexCount);
        const size_t at = m_Recorded.size();
        m_Recorded.resize(at + presentedWords(vertexBytes) + presentedWords(indexBytes), 0);
        if (vertexBytes > 0)
            std::memcpy(&m_Recorded[at], vertexData + entry.vertexStart, vertexBytes);
        if (indexBytes > 0)
            std::memcpy(&m_Recorded[at + presentedWords(vertexBytes)], indexData + entry.indexStart, indexBytes);
    }
    m_HasRecorded = true;
    return m_HasKept && m_Recorded == m_Kept;
}

void PresentedFrame::keepRecorded()
{
    if (!m_HasRecorded) {
        forget();
        return;
    }
    m_Kept.swap(m_Recorded);
    m_HasKept = true;
    m_HasRecorded = false;
}

void PresentedFrame::forget()
{
    m_HasKept = false;
    m_HasRecorded = false;
}

} // namespace VQ2
