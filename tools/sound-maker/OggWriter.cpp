/*
 * Encodes float audio to an Ogg Vorbis stream in memory and writes bytes to disk only when they
 * differ from the file there. Samples pass through libvorbis as blocks, then packets, then Ogg
 * pages, and each finished page is appended to the result. The caller supplies the stream serial,
 * which makes the byte comparison useful from one run to the next.
 */
#include "OggWriter.h"

#include "TemporaryFile.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace SoundMaker {

namespace {

void append(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

std::vector<uint8_t> encodeOgg(const Audio& audio, float quality, int serial)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Nothing but info exists yet, so it is all that needs clearing before the throw.
    if (vorbis_encode_init_vbr(&info, audio.channels, kRate, quality) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("the Vorbis encoder refused its settings");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing forces the headers out even if a page is not full, because Vorbis audio must start
    // on a fresh page.
    while (ogg_stream_flush(&stream, &page))
        append(out, page);

    // Moves on everything the encoder has ready. One write may complete no block or several, and a
    // packet need not fill a page, so each stage loops until it is empty.
    const auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                    append(out, page);
            }
        }
    };

    const size_t frames = audio.frames();
    const size_t chunk = 4096;
    for (size_t at = 0; at < frames; at += chunk) {
        const size_t count = std::min(chunk, frames - at);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        // Turns interleaved samples into one array per channel: in stereo, frame 10 of the right
        // channel is sample 21.
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < audio.channels; ++c)
                buffer[c][i] = std::clamp(audio.samples[(at + i) * audio.channels + c], -1.0f, 1.0f);
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drain();
    }
    // A count of zero tells the encoder that the sound has ended; the drain after it collects the
    // last blocks.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page))
        append(out, page);

    // Cleared in reverse order of setup: the block and the dsp state refer to what was set up
    // before them, so info goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

bool writeIfChanged(const std::string& path, const std::vector<uint8_t>& bytes)
{
    namespace fs = std::filesystem;
    {
        // The inner scope closes the file before it is replaced, since Windows can refuse to
        // replace an open file. A missing file just falls through to the write.
        std::ifstream in(path, std::ios::binary);
        if (in) {
            const std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == bytes)
                return true;
        }
    }
    const fs::path target(path);
    // A bare file name has no parent, and there is then no folder to make.
    if (target.has_parent_path())
        fs::create_directories(target.parent_path());
    return ToolFiles::replaceWhole(path, ".making", bytes.data(), bytes.size());
}

} // namespace SoundMaker
