// Decoder of the merged picture of Photoshop files: greyscale or RGB, 8 or 16 bits a channel,
// raw or PackBits-compressed, with an alpha channel when the file has one.

#include "resources/particles/EmbeddedImage.h"

#include <cstring>

namespace PyroParticles {

namespace {

enum { kModeGrey = 1, kModeRgb = 3 };

// A cursor over the file's bytes. Each move is checked against left() first, so m_Position never
// passes m_Size and left() cannot wrap.
class BigEndianReader {
public:
    BigEndianReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    bool skip(size_t count)
    {
        // Compared with what is left rather than added to m_Position, since a huge count could
        // overflow the sum.
        if (count > left())
            return false;
        m_Position += count;
        return true;
    }
    bool u16(uint32_t& value)
    {
        if (left() < 2)
            return false;
        // High byte first: 0x01 0x02 gives 0x0102 = 258.
        value = uint32_t(m_Data[m_Position]) << 8 | m_Data[m_Position + 1];
        m_Position += 2;
        return true;
    }
    bool u32(uint32_t& value)
    {
        uint32_t high, low;
        // When only the low half is missing, the first two bytes are already consumed; callers
        // give up at the first failure, so nothing reads on from there.
        if (!u16(high) || !u16(low))
            return false;
        value = high << 16 | low;
        return true;
    }
    // A section given by its u32 length, passed over.
    bool skipSection()
    {
        uint32_t length;
        return u32(length) && skip(length);
    }
    const uint8_t* here() const { return m_Data + m_Position; }
    size_t left() const { return m_Size - m_Position; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};

// Unpacks one PackBits row of exactly `bytes` bytes into `out` (outSize bytes).
bool unpackRow(const uint8_t* in, size_t bytes, uint8_t* out, size_t outSize)
{
    size_t i = 0, o = 0;
    while (i < bytes && o < outSize) {
        // A control byte of 0 to 127 copies the next n + 1 bytes, -1 to -127 repeats the next byte
        // 1 - n times, and -128 does nothing. So FE AA 02 01 02 03 unpacks to AA AA AA 01 02 03.
        const int n = static_cast<int8_t>(in[i++]);
        if (n >= 0) {
            const size_t count = size_t(n) + 1;
            // Tested against both the input and the output that remain, so a packet can neither
            // read past its row nor write into the next one.
            if (count > bytes - i || count > outSize - o)
                return false;
            std::memcpy(out + o, in + i, count);
            i += count;
            o += count;
        } else if (n != -128) {
            const size_t count = size_t(1 - n);
            if (i >= bytes || count > outSize - o)
                return false;
            std::memset(out + o, in[i++], count);
            o += count;
        }
    }
    // A row that ends early fails; input left over once the row is full is ignored.
    return o == outSize;
}

} // namespace

// out is touched only after the whole file has been unpacked, so a false result leaves it
// unchanged.
bool decodePsd(const uint8_t* data, size_t size, DecodedImage& out)
{
    BigEndianReader in(data, size);
    uint32_t version, channels, height, width, depth, mode, compression;
    // The size test stands first so that memcmp has bytes to compare. The 26 bytes are signature
    // 4, version 2, unused 6, channels 2, height 4, width 4, depth 2 and mode 2.
    if (size < 26 || std::memcmp(data, "8BPS", 4) != 0 || !in.skip(4) || !in.u16(version) || version != 1 ||
        !in.skip(6) || !in.u16(channels) || !in.u32(height) || !in.u32(width) || !in.u16(depth) || !in.u16(mode))
        return false;
    if (!acceptableImageSize(width, height) || (depth != 8 && depth != 16) || (mode != kModeGrey && mode != kModeRgb))
        return false;
    const uint32_t colourChannels = mode == kModeRgb ? 3 : 1;
    if (channels < colourChannels || channels > 56)
        return false;
    // Colour mode data, image resources, layers and masks.
    if (!in.skipSection() || !in.skipSection() || !in.skipSection() || !in.u16(compression) || compression > 1)
        return false;

    // Only the first channel after the colours serves as alpha: RGB with 5 channels uses 4 of
    // them, grey with 2 uses both.
    const uint32_t used = channels > colourChannels ? colourChannels + 1 : colourChannels;
    const size_t sampleBytes = depth / 8;
    const size_t rowBytes = size_t(width) * sampleBytes;
    // Channels are stored one whole plane after another. A packed 640 x 480 picture at 8 bits has
    // planes of 307200 bytes, so with fewer than 4800 bytes left it is refused below.
    const size_t planeBytes = rowBytes * height;
    // A packed row gives at most 128 bytes for every two it takes.
    if ((compression == 0 && planeBytes * channels > in.left()) || (compression == 1 && planeBytes / 64 > in.left()))
        return false;

    std::vector<std::vector<uint8_t>> planes(used);
    if (compression == 0) {
        // The check above covered the planes of all channels, so these ranges lie inside the file.
        for (uint32_t c = 0; c < used; ++c) {
            planes[c].assign(in.here() + c * planeBytes, in.here() + (c + 1) * planeBytes);
        }
    } else {
        // The table of packed lengths has an entry for each row of every channel and stands before
        // the first row, so it is read whole, unused channels included.
        const size_t rows = size_t(channels) * height;
        std::vector<uint32_t> counts(rows);
        for (uint32_t& count : counts)
            if (!in.u16(count))
                return false;
        // Rows of unused channels are stepped over without unpacking, but they must still be
        // present.
        for (uint32_t c = 0; c < channels; ++c) {
            if (c < used)
                planes[c].resize(planeBytes);
            for (uint32_t y = 0; y < height; ++y) {
                const uint32_t count = counts[size_t(c) * height + y];
                const uint8_t* row = in.here();
                if (!in.skip(count))
                    return false;
                if (c < used && !unpackRow(row, count, planes[c].data() + size_t(y) * rowBytes, rowBytes))
                    return false;
            }
        }
    }

    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    const size_t count = size_t(width) * height;
    out.pixels.resize(count);
    // 16-bit samples are big-endian: their first byte is the high one.
    auto sample = [&](uint32_t c, size_t i) -> uint32_t { return planes[c][i * sampleBytes]; };
    for (size_t i = 0; i < count; ++i) {
        const uint32_t r = sample(0, i);
        const uint32_t g = colourChannels == 3 ? sample(1, i) : r;
        const uint32_t b = colourChannels == 3 ? sample(2, i) : r;
        // The alpha plane follows the colour planes, so its index is colourChannels: 1 for grey, 3
        // for RGB.
        const uint32_t a = used > colourChannels ? sample(colourChannels, i) : 255;
        out.pixels[i] = r | g << 8 | b << 16 | a << 24;
    }
    return true;
}

} // namespace PyroParticles
