#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace VQ2 {

// Mask pixels: one byte per pixel (alpha mask), one bit per pixel (bit mask, most significant bit
// first, rows not padded) or one 32-bit 0xAARRGGBB colour per pixel (colour look-up table).
class MaskData {
public:
    // Allocates width x (bitsPerPixel / 8) x height zeroed bytes; 8 or 32 bits per pixel.
    MaskData(int width, int height, int bitsPerPixel);
    virtual ~MaskData();

    MaskData(const MaskData&) = delete;
    MaskData& operator=(const MaskData&) = delete;

    uint8_t* getData() { return m_Data.get(); }
    const uint8_t* getData() const { return m_Data.get(); }
    int getWidth() const { return m_Width; }
    int getHeight() const { return m_Height; }
    int getBitsPerPixel() const { return m_BitsPerPixel; }
    size_t getByteSize() const { return m_ByteSize; }

protected:
    std::unique_ptr<uint8_t[]> m_Data;
    int m_Width;
    int m_Height;
    int m_BitsPerPixel;
    size_t m_ByteSize;
};

} // namespace VQ2
