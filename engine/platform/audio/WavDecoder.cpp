/*
 * Reads WAV sound from an SDL byte source block by block and hands it out as interleaved stereo
 * floats. The constructor walks the chunks once and, when the header is accepted, leaves the
 * source at the first sample byte. From then on read and seek share m_Position, which must match
 * the source's place in the data: read moves both on by the whole frames it got, and seek sets the
 * count only after the source has moved. When the header is refused, read gives no frames and seek
 * fails, but the source is still closed with the decoder.
 */
#include "platform/audio/WavDecoder.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace VQ2 {

namespace {

uint16_t le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Integers are divided by half their range to land in -1 to 1. Eight-bit samples are unsigned
// around 128, so 0 gives -1 and 192 gives 0.5; the wider ones are signed.
float sampleAt(const uint8_t* p, int bytes, bool isFloat)
{
    if (isFloat) {
        uint32_t bits = le32(p);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    switch (bytes) {
    case 1:
        return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 2:
        return static_cast<int16_t>(le16(p)) / 32768.0f;
    case 3: {
        // The three bytes go into the top of the word so that the sample's sign bit becomes the
        // word's: 00 00 80 turns into 0x80000000, which is -1.
        int32_t v = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) |
                                         (static_cast<uint32_t>(p[2]) << 24));
        return static_cast<float>(v / 2147483648.0);
    }
    default:
        return static_cast<float>(static_cast<int32_t>(le32(p)) / 2147483648.0);
    }
}

} // namespace

WavDecoder::WavDecoder(SDL_RWops* source, std::vector<uint8_t> bytes) : m_Source(source), m_Bytes(std::move(bytes))
{
    m_Valid = m_Source && parseHeader();
}

WavDecoder::~WavDecoder()
{
    if (m_Source)
        SDL_RWclose(m_Source);
}

// Succeeds only at a "data" chunk that comes after a "fmt " chunk; whatever follows the samples is
// not looked at.
bool WavDecoder::parseHeader()
{
    uint8_t header[12];
    if (SDL_RWread(m_Source, header, 1, sizeof header) != sizeof header)
        return false;
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return false;
    const Sint64 fileSize = SDL_RWsize(m_Source);
    bool haveFormat = false;
    uint16_t format = 0;
    int bits = 0;
    int blockAlign = 0;
    for (;;) {
        uint8_t chunk[8];
        if (SDL_RWread(m_Source, chunk, 1, sizeof chunk) != sizeof chunk)
            return false;
        const uint32_t size = le32(chunk + 4);
        const Sint64 start = SDL_RWtell(m_Source);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uint8_t fmt[40] = {};
            // At least the 16 basic bytes are needed. Bytes past the buffer are passed over by the
            // seek to the next chunk, which counts from the chunk's start.
            const size_t want = std::min<size_t>(size, sizeof fmt);
            if (size < 16 || SDL_RWread(m_Source, fmt, 1, want) != want)
                return false;
            format = le16(fmt);
            m_SourceChannels = le16(fmt + 2);
            m_Rate = static_cast<int>(le32(fmt + 4));
            blockAlign = le16(fmt + 12);
            bits = le16(fmt + 14);
            // The extensible form keeps the real format in the first two bytes of its sub-format
            // field, at offset 24.
            if (format == kFormatExtensible && want >= 26)
                format = le16(fmt + 24);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return false;
            m_DataOffset = start;
            // Streamed recordings may leave the size unset or too large: the file decides.
            uint64_t dataSize = size;
            // A claimed size of 0xFFFFFFFF with 1000 bytes left becomes 1000. When the source
            // cannot tell its size, the header's figure stands.
            if (fileSize > 0)
                dataSize = std::min<uint64_t>(dataSize, static_cast<uint64_t>(fileSize - start));
            m_Float = format == kFormatFloat;
            m_BytesPerSample = bits / 8;
            const bool pcmOk = format == kFormatPcm && bits % 8 == 0 && bits >= 8 && bits <= 32;
            const bool floatOk = m_Float && bits == 32;
            // These checks also keep the division below from meeting a zero: a passing block has
            // at least one channel of at least one byte.
            if (!(pcmOk || floatOk) || m_SourceChannels < 1 || m_SourceChannels > 32 || m_Rate < 1 ||
                m_Rate > 1000000 || blockAlign != m_SourceChannels * m_BytesPerSample)
                return false;
            m_Channels = m_SourceChannels;
            // Only whole frames count: 10 bytes of 16-bit stereo, 4 bytes a frame, make 2.
            m_TotalFrames = static_cast<int64_t>(dataSize / static_cast<uint64_t>(blockAlign));
            m_Scratch.resize(static_cast<size_t>(blockAlign) * 1024);
            return true;
        }
        // Chunks are padded to even lengths, so a chunk of 5 bytes is followed by one more before
        // the next header.
        const Sint64 next = start + size + (size & 1);
        if (fileSize > 0 && next >= fileSize)
            return false;
        if (SDL_RWseek(m_Source, next, RW_SEEK_SET) < 0)
            return false;
    }
}

size_t WavDecoder::read(float* out, size_t frames)
{
    if (!m_Valid)
        return 0;
    const size_t block = static_cast<size_t>(m_Channels * m_BytesPerSample);
    size_t done = 0;
    while (done < frames && m_Position < static_cast<uint64_t>(m_TotalFrames)) {
        size_t want = std::min(frames - done, m_Scratch.size() / block);
        want = static_cast<size_t>(std::min<uint64_t>(want, static_cast<uint64_t>(m_TotalFrames) - m_Position));
        const size_t got = SDL_RWread(m_Source, m_Scratch.data(), block, want);
        for (size_t i = 0; i < got; ++i) {
            const uint8_t* frame = m_Scratch.data() + i * block;
            const float left = sampleAt(frame, m_BytesPerSample, m_Float);
            const float right = m_Channels > 1 ? sampleAt(frame + m_BytesPerSample, m_BytesPerSample, m_Float) : left;
            out[(done + i) * 2] = left;
            out[(done + i) * 2 + 1] = right;
        }
        done += got;
        m_Position += got;
        // Lowering the total makes later reads stop here and later seeks beyond it fail.
        if (got < want) {
            // The file is shorter than its header says.
            m_TotalFrames = static_cast<int64_t>(m_Position);
            break;
        }
    }
    return done;
}

bool WavDecoder::seek(uint64_t frame)
{
    // The end itself is a valid target; the next read then returns 0.
    if (!m_Valid || frame > static_cast<uint64_t>(m_TotalFrames))
        return false;
    const Sint64 offset = m_DataOffset + static_cast<Sint64>(frame) * m_Channels * m_BytesPerSample;
    if (SDL_RWseek(m_Source, offset, RW_SEEK_SET) < 0)
        return false;
    m_Position = frame;
    return true;
}

} // namespace VQ2
