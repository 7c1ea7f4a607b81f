/*
 * Makes sounds for the audio tests, encodes them in memory and measures what a mixer gives back.
 * Samples start as interleaved floats from tone or constant and become a file image in wavBytes or
 * oggBytes. Damaged Ogg files come about in two ways: a function passed to oggBytes edits the
 * setup header before it is packed into pages, so the page checksums cover the edit, while
 * withLastGranule patches a finished file and redoes the checksum itself. The measuring functions
 * read 16-bit interleaved stereo and, where they take a range, count it in frames with the end
 * excluded.
 */
#include "AudioTestSounds.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace AudioTest {

namespace {

// Low byte first, as WAV wants; bits above the sixteenth are dropped, so 0x12345 is written as 45
// 23.
void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Copies exactly four characters without the terminator, so a tag must have four, which is why
// "fmt " carries its space.
void putText(std::vector<uint8_t>& out, const char* text)
{
    out.insert(out.end(), text, text + 4);
}

} // namespace

// The phase is worked out from the frame index, so no rounding error builds up, and every channel
// gets the same value. The first frame is zero.
std::vector<float> tone(double hz, float amplitude, size_t frames, int rate, int channels)
{
    std::vector<float> out(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
    return out;
}

std::vector<float> constant(float value, size_t frames, int channels)
{
    return std::vector<float>(frames * static_cast<size_t>(channels), value);
}

// The sample count covers all channels together. Float samples are written as four bytes whatever
// bits says, so isFloat has to come with 32 bits for the sizes in the header to agree.
std::vector<uint8_t> wavBytes(const std::vector<float>& samples, int channels, int rate, int bits, bool isFloat)
{
    const uint32_t bytesPerSample = static_cast<uint32_t>(bits / 8);
    const uint32_t dataSize = static_cast<uint32_t>(samples.size()) * bytesPerSample;
    std::vector<uint8_t> out;
    putText(out, "RIFF");
    // The size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
    // data chunk's header make 36.
    put32(out, 36 + dataSize);
    putText(out, "WAVE");
    putText(out, "fmt ");
    put32(out, 16);
    // Format tag 3 is IEEE float, 1 is integer PCM.
    put16(out, isFloat ? 3 : 1);
    put16(out, static_cast<uint32_t>(channels));
    put32(out, static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame: 16-bit stereo at 44100 gives 176400 and 4.
    put32(out, static_cast<uint32_t>(rate) * static_cast<uint32_t>(channels) * bytesPerSample);
    put16(out, static_cast<uint32_t>(channels) * bytesPerSample);
    put16(out, static_cast<uint32_t>(bits));
    putText(out, "data");
    put32(out, dataSize);
    for (float s : samples) {
        // Clamped so that a sample beyond full scale cannot wrap round in the integer formats.
        const double v = std::max(-1.0, std::min(1.0, static_cast<double>(s)));
        if (isFloat) {
            float f = static_cast<float>(v);
            uint32_t raw;
            std::memcpy(&raw, &f, sizeof raw);
            put32(out, raw);
        } else if (bits == 8) {
            // 8-bit WAV is unsigned with silence at 128, so -1, 0 and 1 become 1, 128 and 255.
            out.push_back(static_cast<uint8_t>(std::lround(v * 127.0) + 128));
        } else if (bits == 16) {
            put16(out, static_cast<uint32_t>(static_cast<int16_t>(std::lround(v * 32767.0))));
        } else if (bits == 24) {
            const int32_t i = static_cast<int32_t>(std::lround(v * 8388607.0));
            out.push_back(static_cast<uint8_t>(i));
            out.push_back(static_cast<uint8_t>(i >> 8));
            out.push_back(static_cast<uint8_t>(i >> 16));
        } else {
            // A long may have 32 bits on some platforms, hence llround for values this close to
            // the limit.
            put32(out, static_cast<uint32_t>(static_cast<int32_t>(std::llround(v * 2147483647.0))));
        }
    }
    return out;
}

// Streams that are to be chained into one file need different serial numbers, since the serial
// tells their pages apart.
std::vector<uint8_t> oggBytes(const std::vector<float>& samples, int channels, int rate, int serial,
                              const std::function<void(std::vector<uint8_t>& setup)>& editSetup)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.5f) != 0)
        throw std::runtime_error("vorbis encoder refused the format");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    ogg_page page;
    // The page points into memory owned by the Ogg stream, so its bytes are copied out before the
    // next call on that stream.
    auto appendPage = [&out, &page] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    // The packet belongs to the encoder, so the edit works on a copy, which may also change size.
    // The copy has to live until packetin has taken the bytes.
    std::vector<uint8_t> setup(headerCode.packet, headerCode.packet + headerCode.bytes);
    if (editSetup)
        editSetup(setup);
    headerCode.packet = setup.data();
    headerCode.bytes = static_cast<long>(setup.size());
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushing forces the headers out now, because Vorbis audio must begin on a fresh page.
    while (ogg_stream_flush(&stream, &page))
        appendPage();
    // Takes every block the encoder has ready, passes it through the bitrate stage and queues the
    // packets that result. It runs after each write, as one write may complete several blocks or
    // none.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                // Small pages, as a sound with more in it than a tone would have: the library
                // skips the first link of a chained file when that link has one audio page.
                while (ogg_stream_pageout_fill(&stream, &page, 1024))
                    appendPage();
            }
        }
    };
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    for (size_t start = 0; start < frames; start += 1024) {
        const size_t count = std::min<size_t>(1024, frames - start);
        // The encoder wants one array per channel, so the interleaved input is split while
        // copying.
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = samples[(start + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drain();
    }
    // A count of zero tells the encoder that the input has ended, so the drain after it brings out
    // the remaining blocks and the last packet is marked as the end of the stream.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    // Whatever is left is too little to fill a page and has to be forced out.
    while (ogg_stream_flush(&stream, &page))
        appendPage();
    ogg_stream_clear(&stream);
    // The block and the encoder state go before the info they were set up from.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

namespace {

// Fields of a Vorbis setup header, packed from the lowest bit of each byte up.
class SetupBits {
public:
    SetupBits(std::vector<uint8_t>& bytes, size_t startByte) : m_Bytes(bytes), m_Bit(startByte * 8) {}
    // The first bit read becomes the lowest bit of the value, so the bytes 42 43 56 read as 24
    // bits give 0x564342. Reading past the end throws through at().
    uint32_t read(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++m_Bit)
            value |= static_cast<uint32_t>((m_Bytes.at(m_Bit >> 3) >> (m_Bit & 7)) & 1u) << i;
        return value;
    }
    // Overwrites in place from the shared cursor and leaves the neighbouring bits of a byte alone,
    // so fields that are not byte-aligned can be changed.
    void write(int count, uint32_t value)
    {
        for (int i = 0; i < count; ++i, ++m_Bit) {
            const uint8_t mask = static_cast<uint8_t>(1u << (m_Bit & 7));
            m_Bytes.at(m_Bit >> 3) = static_cast<uint8_t>(((value >> i) & 1u) ? (m_Bytes[m_Bit >> 3] | mask)
                                                                              : (m_Bytes[m_Bit >> 3] & ~mask));
        }
    }

private:
    std::vector<uint8_t>& m_Bytes;
    // Counts bits from the start of the packet: the upper part picks the byte, the low three bits
    // the position in it. Starting at byte 8 means bit 64.
    size_t m_Bit;
};

// The packet type and "vorbis", then the codebook count less one: the first codebook starts here.
constexpr size_t kFirstCodebook = 8;

} // namespace

// Gives the first three used entries a code length of one bit. There are just two one-bit codes, 0
// and 1, so no valid prefix code can hold three. The reads before the loop also move the cursor,
// so their order must follow the header's layout.
void overfillFirstCodebook(std::vector<uint8_t>& setup)
{
    SetupBits bits(setup, kFirstCodebook);
    if (bits.read(24) != 0x564342)
        throw std::runtime_error("no codebook where the first one should start");
    bits.read(16); // dimensions
    const uint32_t entries = bits.read(24);
    // Ordered lengths are stored in another layout, in which the writes below would hit the wrong
    // fields.
    if (bits.read(1) != 0)
        throw std::runtime_error("the first codebook has ordered lengths");
    // In a sparse codebook each entry has a flag bit before its length, and an unused entry has
    // the flag alone.
    const bool sparse = bits.read(1) != 0;
    for (uint32_t entry = 0, made = 0; entry < entries && made < 3; ++entry) {
        if (sparse && bits.read(1) == 0)
            continue;     // an unused entry has no length
        bits.write(5, 0); // length 1
        ++made;
    }
}

// Inverts the first byte of the sync pattern, 42 to BD, and leaves the packet's size and the other
// bytes as they were. Applying it twice restores the packet.
void breakFirstCodebookSync(std::vector<uint8_t>& setup)
{
    setup.at(kFirstCodebook) ^= 0xFF;
}

// Works on its own copy and returns it. Pages are walked from the start, because only their
// headers tell where the next one begins.
std::vector<uint8_t> withLastGranule(std::vector<uint8_t> ogg, int64_t granule)
{
    size_t last = std::string::npos;
    for (size_t at = 0; at + 27 <= ogg.size();) {
        if (std::memcmp(&ogg[at], "OggS", 4) != 0)
            throw std::runtime_error("not a page");
        last = at;
        // The body length is the sum of the segment table: two segments of 255 and 10 bytes make a
        // page of 27 + 2 + 265 = 294 bytes.
        size_t body = 0;
        for (int i = 0; i < ogg[at + 26]; ++i)
            body += ogg[at + 27 + static_cast<size_t>(i)];
        at += 27 + ogg[at + 26] + body;
    }
    if (last == std::string::npos)
        throw std::runtime_error("no pages");
    // The granule position takes bytes 6 to 13 of the header, low byte first. The unsigned cast
    // lets -1 come out as eight FF bytes.
    for (int i = 0; i < 8; ++i)
        ogg[last + 6 + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint64_t>(granule) >> (8 * i));
    ogg_page page;
    page.header = &ogg[last];
    page.header_len = 27 + ogg[last + 26];
    page.body = &ogg[last] + page.header_len;
    page.body_len = static_cast<long>(ogg.size() - last) - page.header_len;
    // The checksum covers the header too, so without this a reader would reject the page for its
    // checksum and never look at the new position.
    ogg_page_checksum_set(&page);
    return ogg;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty result, and an odd last byte is dropped: 5 bytes
// make 2 samples.
std::vector<int16_t> readRaw(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<int16_t> out(bytes.size() / 2);
    if (!out.empty()) // an empty vector's data() may be null, which memcpy must not get
        std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// An empty range gives 0 instead of dividing by zero. The end must not exceed the number of
// frames, as the index is not checked.
double rms(const std::vector<int16_t>& frames, int side, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i) {
        const double v = frames[i * 2 + static_cast<size_t>(side)];
        sum += v * v;
    }
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// Positive and negative samples cancel, so a tone over whole periods comes near 0 and a constant
// offset stays visible.
double mean(const std::vector<int16_t>& frames, int side, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += frames[i * 2 + static_cast<size_t>(side)];
    return to > from ? sum / static_cast<double>(to - from) : 0.0;
}

// Widened to int first, so that -32768 has a magnitude that fits.
int peak(const std::vector<int16_t>& frames, int side, size_t from, size_t to)
{
    int best = 0;
    for (size_t i = from; i < to; ++i)
        best = std::max(best, std::abs(static_cast<int>(frames[i * 2 + static_cast<size_t>(side)])));
    return best;
}

// Counts steps from negative to zero or above, one per cycle of a plain tone: 220 of them in 11025
// frames at 44100 give 880 Hz. Silence gives 0.
double frequency(const std::vector<int16_t>& frames, int side, size_t from, size_t to, int rate)
{
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (frames[(i - 1) * 2 + static_cast<size_t>(side)] < 0 && frames[i * 2 + static_cast<size_t>(side)] >= 0)
            ++crossings;
    return to > from ? crossings * static_cast<double>(rate) / static_cast<double>(to - from) : 0.0;
}

// Either side may trigger, and a sample equal to the threshold does not count. When nothing is
// louder the result is the frame count, one past the last valid index.
size_t firstSound(const std::vector<int16_t>& frames, int threshold, size_t from)
{
    const size_t count = frames.size() / 2;
    for (size_t i = from; i < count; ++i)
        if (std::abs(static_cast<int>(frames[i * 2])) > threshold ||
            std::abs(static_cast<int>(frames[i * 2 + 1])) > threshold)
            return i;
    return count;
}

} // namespace AudioTest
