#include "platform/audio/VorbisDecoder.h"

#include <SDL.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <set>
#include <vector>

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

bool usableLayout(long rate, int channels)
{
    return channels >= 1 && rate >= kAudioMinFrequency && rate <= kAudioMaxFrequency;
}

// The Vorbis headers of one logical stream while they are being read.
struct HeaderReader {
    ogg_stream_state stream;
    vorbis_info info;
    vorbis_comment comment;
    int headers = 0;
    bool notVorbis = false;

    explicit HeaderReader(int serial)
    {
        ogg_stream_init(&stream, serial);
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~HeaderReader()
    {
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
        ogg_stream_clear(&stream);
    }
    HeaderReader(const HeaderReader&) = delete;
    HeaderReader& operator=(const HeaderReader&) = delete;

    bool whole() const { return headers == 3; }

    // Takes the page's header packets; false when they are broken or the stream is not Vorbis.
    bool take(ogg_page& page)
    {
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        while (headers < 3) {
            const int result = ogg_stream_packetout(&stream, &packet);
            if (result == 0)
                return true;
            if (result < 0)
                return false; // a gap inside the headers
            if (headers == 0 && !vorbis_synthesis_idheader(&packet)) {
                notVorbis = true;
                return false;
            }
            if (vorbis_synthesis_headerin(&info, &comment, &packet) != 0)
                return false;
            ++headers;
        }
        return usableLayout(info.rate, info.channels);
    }
};

// One link of a (chained) file: the streams whose first pages began it, and the first of them
// that is Vorbis.
struct LinkReader {
    std::set<int> serials;
    std::unique_ptr<HeaderReader> vorbis;
    bool begun = false; // a page other than a first page has come
};

// Reads the whole source once and checks that it is a sequence of links the library can open
// (each begun by first pages of distinct streams, holding pages of those streams only, and with
// the whole headers of a Vorbis stream), then rewinds it. vorbisfile's opening leaks when it
// refuses a later link of a chained file, so such files never reach it.
bool linksAreWhole(SDL_RWops* source)
{
    constexpr int kChunk = 65536;
    std::vector<LinkReader> links;
    bool broken = false;
    auto accept = [&](ogg_page& page) {
        const int serial = ogg_page_serialno(&page);
        if (ogg_page_bos(&page)) {
            if (links.empty() || links.back().begun) {
                if (!links.empty() && !(links.back().vorbis && links.back().vorbis->whole()))
                    return false; // the link before never had whole Vorbis headers
                links.emplace_back();
            }
            LinkReader& link = links.back();
            if (!link.serials.insert(serial).second)
                return false; // two first pages of one stream
            if (!link.vorbis) {
                // The library takes the first stream whose first page holds a Vorbis header.
                auto reader = std::make_unique<HeaderReader>(serial);
                const bool taken = reader->take(page);
                if (!taken && !reader->notVorbis)
                    return false;
                if (taken && reader->headers > 0)
                    link.vorbis = std::move(reader);
            }
            return true;
        }
        if (links.empty() || !links.back().serials.count(serial))
            return false; // a page of no stream that began in this link
        LinkReader& link = links.back();
        link.begun = true;
        if (link.vorbis && serial == link.vorbis->stream.serialno && !link.vorbis->whole())
            return link.vorbis->take(page);
        return true;
    };
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    for (;;) {
        char* buffer = ogg_sync_buffer(&sync, kChunk);
        const size_t got = buffer ? SDL_RWread(source, buffer, 1, kChunk) : 0;
        ogg_sync_wrote(&sync, static_cast<long>(got));
        ogg_page page;
        int result;
        while (!broken && (result = ogg_sync_pageout(&sync, &page)) != 0)
            if (result > 0) // else bytes skipped to the next page
                broken = !accept(page);
        if (got == 0 || broken)
            break;
    }
    ogg_sync_clear(&sync);
    SDL_RWseek(source, 0, RW_SEEK_SET);
    return !broken && !links.empty() && links.back().vorbis && links.back().vorbis->whole();
}

} // namespace

VorbisDecoder::VorbisDecoder(SDL_RWops* source, std::vector<uint8_t> bytes)
    : m_Source(source), m_Bytes(std::move(bytes))
{
    if (!m_Source)
        return;
    try {
        if (!linksAreWhole(m_Source))
            return;
    } catch (const std::exception&) {
        return; // out of memory: not opened
    }
    const ov_callbacks callbacks{readBytes, seekBytes, nullptr, tellBytes};
    if (ov_open_callbacks(m_Source, &m_File, nullptr, 0, callbacks) != 0)
        return;
    if (!checkLinks()) {
        ov_clear(&m_File);
        return;
    }
    m_Valid = true;
    const vorbis_info* info = ov_info(&m_File, 0);
    m_SourceChannels = info->channels;
    m_Rate = static_cast<int>(info->rate);
    m_SlowestRate = m_Rate;
    for (int link = 1; link < ov_streams(&m_File); ++link)
        m_SlowestRate = std::min(m_SlowestRate, static_cast<int>(ov_info(&m_File, link)->rate));
    measure(SDL_RWsize(m_Source));
}

VorbisDecoder::~VorbisDecoder()
{
    if (m_Valid)
        ov_clear(&m_File);
    if (m_Source)
        SDL_RWclose(m_Source);
}

// Every link the library will decode is set up once on a scratch decoder first. vorbisfile
// tries again after a link fails to set up, and the second try runs on half-made codebooks (a
// codebook whose code lengths over-fill the code tree passes the header reader but not the
// set-up): residue decoding then divides by a dimension of zero.
bool VorbisDecoder::checkLinks()
{
    const long links = ov_streams(&m_File);
    if (links < 1)
        return false;
    for (int link = 0; link < links; ++link) {
        vorbis_info* info = ov_info(&m_File, link);
        if (!info || !usableLayout(info->rate, info->channels))
            return false;
        vorbis_dsp_state scratch;
        if (vorbis_synthesis_init(&scratch, info) != 0)
            return false;
        vorbis_dsp_clear(&scratch);
    }
    return true;
}

void VorbisDecoder::measure(int64_t sourceBytes)
{
    const long links = ov_streams(&m_File);
    int64_t claimed = 0;
    int64_t total = 0;
    std::vector<int64_t> frames(static_cast<size_t>(links));
    for (int link = 0; link < links; ++link) {
        const ogg_int64_t own = ov_pcm_total(&m_File, link);
        if (own < 0 || sourceBytes <= 0 || own > sourceBytes * kMaxFramesPerByte - claimed)
            return; // unknown length
        claimed += own;
        const long rate = ov_info(&m_File, link)->rate;
        frames[static_cast<size_t>(link)] =
            static_cast<int64_t>(static_cast<double>(own) * m_Rate / static_cast<double>(rate));
        total += frames[static_cast<size_t>(link)];
    }
    m_LinkFrames = std::move(frames);
    m_TotalFrames = total;
}

void VorbisDecoder::startLink(int link)
{
    m_Link = link;
    const vorbis_info* info = ov_info(&m_File, link);
    m_LinkRate = info ? static_cast<int>(info->rate) : m_Rate;
    m_Step = static_cast<double>(m_LinkRate) / m_Rate;
    m_Position = 0.0;
    m_HavePrevious = false;
}

size_t VorbisDecoder::read(float* out, size_t frames)
{
    size_t done = 0;
    while (done < frames && m_Valid && !m_Failed) {
        if (m_ConvertedAt < m_Converted.size()) {
            const size_t count = std::min(frames - done, (m_Converted.size() - m_ConvertedAt) / 2);
            std::copy_n(m_Converted.data() + m_ConvertedAt, count * 2, out + done * 2);
            m_ConvertedAt += count * 2;
            done += count;
            continue;
        }
        m_Converted.clear();
        m_ConvertedAt = 0;
        size_t written = 0;
        if (!decodeInto(out + done * 2, frames - done, written))
            break; // the end, a run of holes or an error
        done += written;
    }
    return done;
}

bool VorbisDecoder::decodeInto(float* out, size_t frames, size_t& written)
{
    // A slower link asks for no more source frames than the request needs, so that the
    // converted frames kept over stay few.
    uint64_t want = std::min<uint64_t>(frames, 4096);
    if (m_SlowestRate < m_Rate)
        want = std::max<uint64_t>(1, want * static_cast<uint64_t>(m_SlowestRate) / static_cast<uint64_t>(m_Rate));

    float** pcm = nullptr;
    int link = 0;
    long got = 0;
    for (int holes = 0; holes < 16; ++holes) {
        got = ov_read_float(&m_File, &pcm, static_cast<int>(want), &link);
        if (got != OV_HOLE)
            break;
    }
    if (got == OV_HOLE || got == 0)
        return false;
    if (got < 0) {
        m_Failed = true;
        return false;
    }
    if (link != m_Link)
        startLink(link);
    const vorbis_info* info = ov_info(&m_File, link);
    const int channels = info ? info->channels : 1;
    const size_t count = static_cast<size_t>(got);
    float* stereo = out;
    if (m_LinkRate != m_Rate) {
        m_Scratch.resize(count * 2);
        stereo = m_Scratch.data();
    }
    for (size_t i = 0; i < count; ++i) {
        stereo[i * 2] = pcm[0][i];
        stereo[i * 2 + 1] = channels > 1 ? pcm[1][i] : pcm[0][i];
    }
    if (m_LinkRate == m_Rate) {
        written = count;
        return true;
    }

    // Linear interpolation: m_Previous stands at position 0, source frame i at i + 1.
    size_t first = 0;
    if (!m_HavePrevious) {
        m_Previous[0] = stereo[0];
        m_Previous[1] = stereo[1];
        m_HavePrevious = true;
        first = 1;
    }
    const float* source = stereo + first * 2;
    const size_t available = count - first;
    while (m_Position < static_cast<double>(available)) {
        const size_t at = static_cast<size_t>(m_Position);
        const float fraction = static_cast<float>(m_Position - static_cast<double>(at));
        const float* a = at == 0 ? m_Previous : source + (at - 1) * 2;
        const float* b = source + at * 2;
        m_Converted.push_back(a[0] + (b[0] - a[0]) * fraction);
        m_Converted.push_back(a[1] + (b[1] - a[1]) * fraction);
        m_Position += m_Step;
    }
    m_Position -= static_cast<double>(available);
    if (available > 0) {
        m_Previous[0] = source[(available - 1) * 2];
        m_Previous[1] = source[(available - 1) * 2 + 1];
    }
    return true;
}

bool VorbisDecoder::seek(uint64_t frame)
{
    if (!m_Valid || m_Failed)
        return false;
    m_Converted.clear();
    m_ConvertedAt = 0;
    m_Link = -1;
    if (frame == 0)
        return ov_raw_seek(&m_File, 0) == 0;
    // Frames count at the first link's rate; the library counts each link in its own.
    uint64_t start = 0;
    ogg_int64_t sourceStart = 0;
    for (size_t link = 0; link < m_LinkFrames.size(); ++link) {
        const uint64_t length = static_cast<uint64_t>(m_LinkFrames[link]);
        if (frame < start + length || link + 1 == m_LinkFrames.size()) {
            if (frame > start + length)
                return false;
            const long rate = ov_info(&m_File, static_cast<int>(link))->rate;
            const double into = static_cast<double>(frame - start) * static_cast<double>(rate) / m_Rate;
            const ogg_int64_t own = ov_pcm_total(&m_File, static_cast<int>(link));
            return ov_pcm_seek(&m_File, sourceStart + std::min(static_cast<ogg_int64_t>(into), own)) == 0;
        }
        start += length;
        sourceStart += ov_pcm_total(&m_File, static_cast<int>(link));
    }
    return false;
}

} // namespace VQ2
