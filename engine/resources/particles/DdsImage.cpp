// Decoder of DDS images: the top level of uncompressed RGB, luminance and alpha surfaces with any
// channel masks, and of DXT1, DXT3 and DXT5 compressed ones.

#include "resources/particles/EmbeddedImage.h"

#include <cstring>

namespace PyroParticles {

namespace {

// The 4 signature bytes and the 124-byte header; pixel data starts right after them.
constexpr size_t kHeaderEnd = 128;
constexpr uint32_t kAlphaPixels = 0x1, kAlphaOnly = 0x2, kFourCC = 0x4, kRgb = 0x40, kLuminance = 0x20000;

uint32_t read32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Each value must be at most 255, or it would spill into the next channel.
uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | g << 8 | b << 16 | a << 24;
}

// The masked channel scaled to 0..255; the fallback when the mask is empty.
uint32_t channel(uint32_t pixel, uint32_t mask, uint32_t fallback)
{
    if (mask == 0)
        return fallback;
    // Finds the lowest set bit of the mask; the loop ends because the mask is not zero here.
    int shift = 0;
    while (!((mask >> shift) & 1u))
        ++shift;
    const uint32_t top = mask >> shift;
    // Adding half of top rounds to nearest. Mask 0xF800 gives shift 11 and top 31, so a field of
    // 16 becomes (16 * 255 + 15) / 31 = 132. The product is 64 bits wide because a field of a wide
    // mask times 255 does not fit in 32.
    return static_cast<uint32_t>((uint64_t((pixel & mask) >> shift) * 255 + top / 2) / top);
}

// The four colours of a DXT colour block; threeColour allows the block's transparent mode.
void blockColours(const uint8_t* block, bool threeColour, uint32_t out[4])
{
    const uint32_t c0 = uint32_t(block[0]) | uint32_t(block[1]) << 8;
    const uint32_t c1 = uint32_t(block[2]) | uint32_t(block[3]) << 8;
    uint32_t r[4], g[4], b[4];
    auto unpack = [&](uint32_t c, int i) {
        // Red and blue have 5 bits and green has 6; each is stretched to 0..255 rounding down, so
        // a red of 31 gives 255 and 16 gives 131.
        r[i] = ((c >> 11) & 31) * 255 / 31;
        g[i] = ((c >> 5) & 63) * 255 / 63;
        b[i] = (c & 31) * 255 / 31;
    };
    unpack(c0, 0);
    unpack(c1, 1);
    out[0] = rgba(r[0], g[0], b[0], 255);
    out[1] = rgba(r[1], g[1], b[1], 255);
    // The order of the two stored colours selects the mode. With reds 255 and 0, the first branch
    // adds 170 and 85; the second adds the midpoint 127 and a fully transparent entry. Callers
    // that pass threeColour as false get the first branch whatever the order.
    if (c0 > c1 || !threeColour) {
        out[2] = rgba((2 * r[0] + r[1]) / 3, (2 * g[0] + g[1]) / 3, (2 * b[0] + b[1]) / 3, 255);
        out[3] = rgba((r[0] + 2 * r[1]) / 3, (g[0] + 2 * g[1]) / 3, (b[0] + 2 * b[1]) / 3, 255);
    } else {
        out[2] = rgba((r[0] + r[1]) / 2, (g[0] + g[1]) / 2, (b[0] + b[1]) / 2, 255);
        out[3] = 0;
    }
}

// The 16 alphas of a DXT5 alpha block.
void blockAlphas(const uint8_t* block, uint32_t out[16])
{
    const uint32_t a0 = block[0], a1 = block[1];
    uint32_t levels[8] = {a0, a1};
    // The order of the two stored alphas selects the mode here too. 255 and 0 give six steps
    // between them, starting with 6 * 255 / 7 = 218; 0 and 255 give four steps, starting with 51,
    // and the last two entries are fixed at 0 and 255.
    if (a0 > a1) {
        for (uint32_t i = 1; i < 7; ++i)
            levels[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (uint32_t i = 1; i < 5; ++i)
            levels[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        levels[6] = 0;
        levels[7] = 255;
    }
    // Sixteen 3-bit indices fill the 6 bytes exactly, lowest bits first. They are joined into one
    // value because an index can straddle bytes: pixel 5 uses bits 15 to 17.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        out[i] = levels[(bits >> (3 * i)) & 7u];
}

bool decodeBlocks(const uint8_t* data, size_t size, int width, int height, int kind, DecodedImage& out)
{
    const size_t blockBytes = kind == 1 ? 8 : 16;
    // Sides round up to whole blocks: a 5 x 3 image has 2 across and 1 down, so it needs 16 bytes
    // for kind 1 and 32 for the others.
    const size_t across = (size_t(width) + 3) / 4, down = (size_t(height) + 3) / 4;
    if (across * down * blockBytes > size)
        return false;
    out.pixels.assign(size_t(width) * size_t(height), 0);
    for (size_t by = 0; by < down; ++by) {
        for (size_t bx = 0; bx < across; ++bx) {
            const uint8_t* block = data + (by * across + bx) * blockBytes;
            uint32_t alphas[16];
            for (uint32_t& a : alphas)
                a = 255;
            if (kind == 3) {
                // Each byte holds two 4-bit alphas, the low half first; times 17 maps 15 to 255
                // and 8 to 136.
                for (int i = 0; i < 16; ++i)
                    alphas[i] = ((block[i / 2] >> (4 * (i & 1))) & 15u) * 17;
            } else if (kind == 5) {
                blockAlphas(block, alphas);
            }
            // Kinds 3 and 5 store 8 bytes of alpha ahead of the colours.
            const uint8_t* colourBlock = kind == 1 ? block : block + 8;
            uint32_t colours[4];
            blockColours(colourBlock, kind == 1, colours);
            const uint32_t indices = read32(colourBlock + 4);
            for (int i = 0; i < 16; ++i) {
                const size_t x = bx * 4 + size_t(i % 4), y = by * 4 + size_t(i / 4);
                // Blocks on the right and bottom edges may reach past the image; those pixels are
                // dropped.
                if (x >= size_t(width) || y >= size_t(height))
                    continue;
                uint32_t colour = colours[(indices >> (2 * i)) & 3u];
                // Kind 1 keeps the alpha from the colour table, since its transparent entry is
                // marked there.
                if (kind != 1)
                    colour = (colour & 0x00FFFFFFu) | alphas[i] << 24;
                out.pixels[y * size_t(width) + x] = colour;
            }
        }
    }
    return true;
}

} // namespace

bool decodeDds(const uint8_t* data, size_t size, DecodedImage& out)
{
    // The size test comes first, so that the header reads here and below stay inside the data.
    if (size < kHeaderEnd || std::memcmp(data, "DDS ", 4) != 0 || read32(data + 4) != 124)
        return false;
    const uint32_t height = read32(data + 12), width = read32(data + 16);
    if (!acceptableImageSize(width, height))
        return false;
    const uint32_t formatFlags = read32(data + 80);
    const uint8_t* pixels = data + kHeaderEnd;
    const size_t left = size - kHeaderEnd;
    // Set before the pixels are known to decode, so a failure can leave out partly filled;
    // decodeEmbeddedImage empties it then.
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);

    if (formatFlags & kFourCC) {
        const uint8_t* code = data + 84;
        if (std::memcmp(code, "DXT1", 4) == 0)
            return decodeBlocks(pixels, left, out.width, out.height, 1, out);
        if (std::memcmp(code, "DXT3", 4) == 0)
            return decodeBlocks(pixels, left, out.width, out.height, 3, out);
        if (std::memcmp(code, "DXT5", 4) == 0)
            return decodeBlocks(pixels, left, out.width, out.height, 5, out);
        return false;
    }
    if (!(formatFlags & (kRgb | kLuminance | kAlphaOnly)))
        return false;
    const uint32_t bits = read32(data + 88);
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    const size_t pixelBytes = bits / 8;
    const size_t count = size_t(width) * size_t(height);
    // Rows are read as tightly packed, so the pixel bytes needed are simply width * height *
    // pixelBytes.
    if (count * pixelBytes > left)
        return false;
    const uint32_t redMask = read32(data + 92), greenMask = read32(data + 96), blueMask = read32(data + 100);
    // Without an alpha flag the mask stays 0, and channel then returns its fallback of 255, fully
    // opaque.
    const uint32_t alphaMask = (formatFlags & (kAlphaPixels | kAlphaOnly)) ? read32(data + 104) : 0;
    out.pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t pixel = 0;
        // Joins the bytes lowest first, so the same masks work for every pixel size from 8 to 32
        // bits.
        for (size_t b = 0; b < pixelBytes; ++b)
            pixel |= uint32_t(pixels[i * pixelBytes + b]) << (8 * b);
        const uint32_t a = channel(pixel, alphaMask, 255);
        // A surface with alpha alone becomes white, with only its opacity varying.
        if (formatFlags & kAlphaOnly && !(formatFlags & (kRgb | kLuminance))) {
            out.pixels[i] = rgba(255, 255, 255, a);
        } else if (formatFlags & kLuminance) {
            // The grey level is taken through the red mask and copied to all three colours.
            const uint32_t level = channel(pixel, redMask, 0);
            out.pixels[i] = rgba(level, level, level, a);
        } else {
            out.pixels[i] =
                rgba(channel(pixel, redMask, 0), channel(pixel, greenMask, 0), channel(pixel, blueMask, 0), a);
        }
    }
    return true;
}

} // namespace PyroParticles
