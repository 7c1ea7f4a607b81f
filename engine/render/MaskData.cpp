#include "render/MaskData.h"

#include <algorithm>

namespace VQ2 {

MaskData::MaskData(int width, int height, int bitsPerPixel)
    : m_Width(std::max(width, 0)), m_Height(std::max(height, 0)), m_BitsPerPixel(bitsPerPixel)
{
    // Computed in size_t so that large masks cannot wrap the byte count.
    m_ByteSize = size_t(m_Width) * size_t(std::max(bitsPerPixel, 0) / 8) * size_t(m_Height);
    m_Data.reset(new uint8_t[m_ByteSize]());
}

MaskData::~MaskData() = default;

} // namespace VQ2
