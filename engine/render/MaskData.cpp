#include "render/MaskData.h"

#include <algorithm>
#include <cstring>

namespace VQ2 {

MaskData::MaskData(int width, int height, int bitsPerPixel)
    : m_Width(std::max(width, 0)), m_Height(std::max(height, 0)), m_BitsPerPixel(bitsPerPixel)
{
    // Computed in size_t so that large masks cannot wrap the byte count.
    m_ByteSize = size_t(m_Width) * size_t(std::max(bitsPerPixel, 0) / 8) * size_t(m_Height);
    m_Data.reset(new uint8_t[m_ByteSize]());
}

MaskData::~MaskData() = default;

std::unique_ptr<MaskData> MaskData::clone() const
{
    auto copy = std::make_unique<MaskData>(0, 0, 8);
    copy->m_Width = m_Width;
    copy->m_Height = m_Height;
    copy->m_BitsPerPixel = m_BitsPerPixel;
    copy->m_ByteSize = m_ByteSize;
    copy->m_Data.reset(new uint8_t[m_ByteSize]);
    std::memcpy(copy->m_Data.get(), m_Data.get(), m_ByteSize);
    return copy;
}

bool MaskData::containsRect(int x, int y, int width, int height) const
{
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && int64_t(x) + width <= m_Width &&
           int64_t(y) + height <= m_Height;
}

uint32_t MaskData::valueAt(int x, int y) const
{
    if (!contains(x, y))
        return 0;
    const size_t i = size_t(y) * size_t(m_Width) + size_t(x);
    switch (m_BitsPerPixel) {
    case 1:
        return (m_Data[i / 8] >> (7 - i % 8)) & 1u;
    case 8:
        return m_Data[i];
    case 32: {
        uint32_t color;
        std::memcpy(&color, m_Data.get() + 4 * i, sizeof color);
        return color;
    }
    default:
        return 0;
    }
}

bool MaskData::isSolidAt(int x, int y, uint8_t threshold) const
{
    if (!contains(x, y))
        return false;
    const uint32_t value = valueAt(x, y);
    switch (m_BitsPerPixel) {
    case 1:
        return value != 0;
    case 8:
        return value >= threshold;
    case 32:
        return (value >> 24) >= threshold;
    default:
        return false;
    }
}

bool MaskData::makeBitMask(uint8_t threshold)
{
    if (m_BitsPerPixel != 8)
        return false;
    const size_t count = size_t(m_Width) * size_t(m_Height);
    const size_t bytes = (count + 7) / 8;
    std::unique_ptr<uint8_t[]> bits(new uint8_t[bytes]());
    for (size_t i = 0; i < count; ++i) {
        if (m_Data[i] >= threshold)
            bits[i / 8] |= uint8_t(0x80u >> (i % 8));
    }
    m_Data = std::move(bits);
    m_ByteSize = bytes;
    m_BitsPerPixel = 1;
    return true;
}

} // namespace VQ2
