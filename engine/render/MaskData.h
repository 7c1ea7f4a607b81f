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
    // A copy of the pixels, at the same depth.
    std::unique_ptr<MaskData> clone() const;

    uint8_t* getData() { return m_Data.get(); }
    const uint8_t* getData() const { return m_Data.get(); }
    int getWidth() const { return m_Width; }
    int getHeight() const { return m_Height; }
    int getBitsPerPixel() const { return m_BitsPerPixel; }
    size_t getByteSize() const { return m_ByteSize; }

    // Whether the rectangle lies within the mask.
    bool containsRect(int x, int y, int width, int height) const;
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }
    // The raw value at a point: the bit (0 or 1), the byte or the colour; 0 outside the mask.
    uint32_t valueAt(int x, int y) const;
    // The hit test: a set bit, a byte at or above the threshold, or a colour whose alpha is; false
    // outside the mask.
    bool isSolidAt(int x, int y, uint8_t threshold) const;

    // Turns 8-bit data into one bit per pixel, set where the value is at least the threshold.
    // False (nothing changed) for data of another depth.
    bool makeBitMask(uint8_t threshold);

protected:
    std::unique_ptr<uint8_t[]> m_Data;
    int m_Width;
    int m_Height;
    int m_BitsPerPixel;
    size_t m_ByteSize;
};

} // namespace VQ2
