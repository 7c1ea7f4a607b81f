#include "platform/audio/VorbisDecoder.h"

#include <SDL.h>

#include <algorithm>

namespace VQ2 {

namespace {

size_t readBytes(void* buffer, size_t size, size_t count, void* source)
{
    return SDL_RWread(static_cast<SDL_RWops*>(source), buffer, size, count);
}

int seekBytes(void* source, ogg_int64_t offset, int whence)
{
    const int from = whence == SEEK_CUR ? RW_SEEK_CUR : whence == SEEK_END ? RW_SEEK_END : RW_SEEK_SET;
    return SDL_RWseek(static_cast<SDL_RWops*>(source), offset, from) < 0 ? -1 : 0;
}

long tellBytes(void* source)
{
    return static_cast<long>(SDL_RWtell(static_cast<SDL_RWops*>(source)));
}

} // namespace

VorbisDecoder::VorbisDecoder(SDL_RWops* source, std::vector<uint8_t> bytes)
    : m_Source(source), m_Bytes(std::move(bytes))
{
    if (!m_Source)
        return;
    const ov_callbacks callbacks{readBytes, seekBytes, nullptr, tellBytes};
    if (ov_open_callbacks(m_Source, &m_File, nullptr, 0, callbacks) != 0)
        return;
    const vorbis_info* info = ov_info(&m_File, -1);
    if (!info || info->channels < 1 || info->rate < 1) {
        ov_clear(&m_File);
        return;
    }
    m_Valid = true;
    m_Channels = info->channels;
    m_SourceChannels = info->channels;
    m_Rate = static_cast<int>(info->rate);
    const ogg_int64_t total = ov_pcm_total(&m_File, -1);
    m_TotalFrames = total >= 0 ? static_cast<int64_t>(total) : -1;
}

VorbisDecoder::~VorbisDecoder()
{
    if (m_Valid)
        ov_clear(&m_File);
    if (m_Source)
        SDL_RWclose(m_Source);
}

size_t VorbisDecoder::read(float* out, size_t frames)
{
    if (!m_Valid)
        return 0;
    size_t done = 0;
    int holes = 0;
    while (done < frames) {
        float** pcm = nullptr;
        int section = 0;
        const long want = static_cast<long>(std::min<size_t>(frames - done, 4096));
        const long got = ov_read_float(&m_File, &pcm, static_cast<int>(want), &section);
        if (got == OV_HOLE && ++holes < 16)
            continue;
        if (got <= 0)
            break;
        // A chained file may change its layout between links.
        const vorbis_info* info = ov_info(&m_File, -1);
        const int channels = info ? info->channels : m_Channels;
        for (long i = 0; i < got; ++i) {
            const float left = pcm[0][i];
            const float right = channels > 1 ? pcm[1][i] : left;
            out[(done + static_cast<size_t>(i)) * 2] = left;
            out[(done + static_cast<size_t>(i)) * 2 + 1] = right;
        }
        done += static_cast<size_t>(got);
    }
    return done;
}

bool VorbisDecoder::seek(uint64_t frame)
{
    if (!m_Valid)
        return false;
    if (frame == 0)
        return ov_raw_seek(&m_File, 0) == 0;
    return ov_pcm_seek(&m_File, static_cast<ogg_int64_t>(frame)) == 0;
}

} // namespace VQ2
