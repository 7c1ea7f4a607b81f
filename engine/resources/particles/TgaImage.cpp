// Decoder of TGA images: colour-mapped, true-colour and grey, plain or run-length encoded.

#include "resources/particles/EmbeddedImage.h"

namespace PyroParticles {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t tgaRgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | g << 8 | b << 16 | a << 24;
}

// One stored pixel or palette entry of depth bits to 0xAABBGGRR.
uint32_t colorOf(const uint8_t* p, int depth, bool grey, bool alphaBit)
{
    // A 16-bit grey pixel is a level byte followed by an alpha byte.
    if (grey) {
        const uint32_t level = p[0];
        return tgaRgba(level, level, level, depth == 16 ? p[1] : 0xFF);
    }
    switch (depth) {
    case 15:
    case 16: {
        const uint32_t word = uint32_t(p[0]) | uint32_t(p[1]) << 8;
        // Five bits become eight by repeating their top three bits below: 31 gives 248 | 7 = 255
        // and 16 gives 128 | 4 = 132, so full intensity stays full.
        auto expand = [](uint32_t five) { return (five << 3) | (five >> 2); };
        // The top bit counts as alpha only when the descriptor declares alpha bits; otherwise the
        // pixel is opaque even with that bit clear.
        const uint32_t alpha = (!alphaBit || (word & 0x8000u)) ? 0xFFu : 0u;
        return tgaRgba(expand((word >> 10) & 31), expand((word >> 5) & 31), expand(word & 31), alpha);
    }
    // Colours are stored blue first, so red is the third byte.
    case 24:
        return tgaRgba(p[2], p[1], p[0], 0xFF);
    case 32:
        return tgaRgba(p[2], p[1], p[0], p[3]);
    default:
        return kOpaque;
    }
}

// A cursor whose position must start at or below size; take keeps it there, so m_Size - m_Position
// cannot wrap. decodeTga meets this by requiring 18 bytes before it starts at 18.
class Reader {
public:
    Reader(const uint8_t* data, size_t size, size_t position) : m_Data(data), m_Size(size), m_Position(position) {}
    const uint8_t* take(size_t count)
    {
        if (count > m_Size - m_Position)
            return nullptr;
        const uint8_t* p = m_Data + m_Position;
        m_Position += count;
        return p;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position;
};

} // namespace

// Pixels are decoded in stored order into a local array and turned upright at the end, so a false
// result leaves out unchanged.
bool decodeTga(const uint8_t* data, size_t size, DecodedImage& out)
{
    if (size < 18)
        return false;
    const uint8_t idLength = data[0], mapType = data[1], imageType = data[2];
    const uint32_t mapFirst = uint32_t(data[3]) | uint32_t(data[4]) << 8;
    const uint32_t mapLength = uint32_t(data[5]) | uint32_t(data[6]) << 8;
    const int mapDepth = data[7];
    // Read as signed 16-bit values: a stored 0x8000 or more becomes negative before the size check
    // sees it.
    const int width = int16_t(uint16_t(data[12]) | uint16_t(data[13]) << 8);
    const int height = int16_t(uint16_t(data[14]) | uint16_t(data[15]) << 8);
    const int depth = data[16];
    const uint8_t descriptor = data[17];
    const bool alphaBit = (descriptor & 0x0F) != 0;
    // Types 9 to 11 are the run-length forms of 1 to 3, so 10 becomes 2, true-colour. Other types
    // fall outside 1 to 3 and are refused.
    const bool rle = imageType >= 9;
    const int baseType = rle ? imageType - 8 : imageType;
    if (baseType < 1 || baseType > 3 || !acceptableImageSize(width, height))
        return false;
    const bool mapped = baseType == 1, grey = baseType == 3;
    if (mapped && (mapType != 1 || (depth != 8 && depth != 16)))
        return false;
    if (grey && depth != 8 && depth != 16)
        return false;
    if (baseType == 2 && depth != 16 && depth != 24 && depth != 32)
        return false;

    // The id field, the palette and the pixels follow the header in that order, and each take
    // moves past one of them.
    Reader in(data, size, 18);
    if (!in.take(idLength))
        return false;
    std::vector<uint32_t> palette;
    // The palette is read even for an image that does not use it, because its bytes stand before
    // the pixels.
    if (mapType == 1) {
        if (mapDepth != 15 && mapDepth != 16 && mapDepth != 24 && mapDepth != 32)
            return false;
        // Rounded up to whole bytes: an entry of 15 bits takes 2.
        const size_t entryBytes = size_t(mapDepth + 7) / 8;
        const uint8_t* entries = in.take(entryBytes * mapLength);
        if (!entries)
            return false;
        palette.reserve(mapLength);
        for (uint32_t i = 0; i < mapLength; ++i)
            palette.push_back(colorOf(entries + i * entryBytes, mapDepth, false, alphaBit));
    }

    const size_t pixelBytes = size_t(depth + 7) / 8;
    // The test below is a coarse one, made before memory is taken for the pixels; each later read
    // is checked exactly by take.
    const size_t count = size_t(width) * size_t(height);
    // Plain images must hold all their pixels; a run-length packet gives at most 128 pixels.
    if ((!rle && count * pixelBytes > size) || (rle && count / 128 > size))
        return false;
    auto decodePixel = [&](const uint8_t* p, uint32_t& colour) {
        if (!mapped) {
            colour = colorOf(p, depth, grey, alphaBit);
            return true;
        }
        const uint32_t index = depth == 8 ? p[0] : (uint32_t(p[0]) | uint32_t(p[1]) << 8);
        // Stored indices count from mapFirst: with mapFirst 16, index 20 is palette[4]. An index
        // below mapFirst must be caught before the subtraction, which would wrap.
        if (index < mapFirst || index - mapFirst >= palette.size())
            return false;
        colour = palette[index - mapFirst];
        return true;
    };

    std::vector<uint32_t> pixels(count);
    size_t done = 0;
    while (done < count) {
        size_t run = 1;
        bool repeat = false;
        if (rle) {
            const uint8_t* header = in.take(1);
            if (!header)
                return false;
            // The low seven bits hold the length less one and the top bit marks a repeat: 0x83 is
            // one pixel drawn 4 times, 0x02 is 3 separate pixels.
            run = (*header & 0x7Fu) + 1;
            repeat = (*header & 0x80u) != 0;
            // A packet that reaches past the last pixel is cut, so done never exceeds count.
            // Packets may run across the ends of rows.
            if (run > count - done)
                run = count - done;
        }
        uint32_t colour = 0;
        for (size_t i = 0; i < run; ++i) {
            // A repeat packet stores a single pixel, which is read on the first turn and kept in
            // colour for the rest.
            if (i == 0 || !repeat) {
                const uint8_t* p = in.take(pixelBytes);
                if (!p || !decodePixel(p, colour))
                    return false;
            }
            pixels[done++] = colour;
        }
    }

    // Rows are stored bottom first unless bit 5 says otherwise; bit 4 mirrors each row.
    const bool topFirst = (descriptor & 0x20) != 0, rightFirst = (descriptor & 0x10) != 0;
    out.width = width;
    out.height = height;
    out.pixels.assign(count, 0);
    for (int y = 0; y < height; ++y) {
        // With height 4 and rows stored bottom first, target row 0 comes from stored row 3.
        const uint32_t* row = pixels.data() + size_t(topFirst ? y : height - 1 - y) * size_t(width);
        uint32_t* target = out.pixels.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x)
            target[x] = row[rightFirst ? width - 1 - x : x];
    }
    return true;
}

} // namespace PyroParticles
