/*
 * Turns WAV and Ogg Vorbis data into float frames in two ways: through an incremental decoder, or
 * as one whole sample. Both tell the format from the first bytes with formatOf. The incremental
 * way wraps memory or a file in an SDL_RWops, reads the head, rewinds and hands the source to the
 * matching decoder; the whole way runs decodeWav or decodeVorbis and returns finished data.
 * Failures come back as null with an AudioError, and chunk sizes and frame counts claimed by the
 * data are bounded by the bytes at hand before room is made for them.
 */
#include "platform/audio/AudioDecoder.h"

#include "core/Files.h"

#include "platform/audio/VorbisDecoder.h"
#include "platform/audio/WavDecoder.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <exception>

namespace VQ2 {

namespace {

enum class Format { Unknown, Wav, Vorbis };

// Vorbis at its lowest bit rates gives a few tens of frames per byte.
constexpr int64_t kLikelyFramesPerByte = 32;

// "WAVE" stands at offset 8, behind the four-byte RIFF size, so a WAV needs 12 bytes to be
// recognised and an Ogg file 4. The length is tested before memcmp, which keeps the comparison
// inside short input: 3 bytes give Unknown unread.
Format formatOf(const uint8_t* head, size_t size)
{
    if (size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
        return Format::Wav;
    if (size >= 4 && std::memcmp(head, "OggS", 4) == 0)
        return Format::Vorbis;
    return Format::Unknown;
}

void setError(AudioError* error, AudioError value)
{
    if (error)
        *error = value;
}

std::unique_ptr<AudioDecoder> openSource(SDL_RWops* source, std::vector<uint8_t> bytes, AudioError* error)
{
    uint8_t head[12] = {};
    const size_t got = SDL_RWread(source, head, 1, sizeof head);
    // The decoder has to meet the source from its first byte, so the bytes read for the format
    // test are given back.
    SDL_RWseek(source, 0, RW_SEEK_SET);
    switch (formatOf(head, got)) {
    case Format::Wav: {
        auto decoder = std::make_unique<WavDecoder>(source, std::move(bytes));
        if (decoder->valid())
            return decoder;
        break;
    }
    case Format::Vorbis: {
        auto decoder = std::make_unique<VorbisDecoder>(source, std::move(bytes));
        if (decoder->valid())
            return decoder;
        break;
    }
    // No decoder has been given the source on this path, so it is closed here; the other two pass
    // it on and do not touch it again.
    case Format::Unknown:
        SDL_RWclose(source);
        break;
    }
    setError(error, AudioError::BadFormat);
    return nullptr;
}

uint32_t readLe32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void writeLe32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// SDL takes the sizes of a WAV's chunks at their word and allocates them before it reads; sizes
// beyond the bytes (streamed recordings may leave them unset) are cut to what the bytes hold, in a
// copy. Empty when nothing needs cutting.
std::vector<uint8_t> withChunksCutToTheBytes(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> copy;
    auto cut = [&](size_t field, uint64_t room) {
        if (readLe32(data + field) <= room)
            return;
        if (copy.empty())
            copy.assign(data, data + size);
        writeLe32(copy.data() + field, static_cast<uint32_t>(room));
    };
    // The RIFF size counts what follows its own field, hence 8 less than the whole. formatOf has
    // already seen 12 bytes, so the subtraction cannot wrap.
    cut(4, size - 8);
    // Each chunk has a 4-byte name and a 4-byte size. In 144 bytes, a data chunk at 36 has 144 -
    // 44 = 100 bytes behind its header, so a size of 0xFFFFFFFF becomes 100.
    for (size_t at = 12; at + 8 <= size;) {
        const uint64_t room = size - (at + 8);
        cut(at + 4, room);
        const uint64_t length = std::min<uint64_t>(readLe32(data + at + 4), room);
        // A chunk of odd length is followed by a pad byte: length 5 advances by 8 + 6 = 14. When
        // the pad would lie past the end, the loop condition stops the walk.
        at += 8 + static_cast<size_t>(length + (length & 1));
    }
    return copy;
}

std::unique_ptr<AudioSampleData> decodeWav(const void* data, size_t size, AudioError* error)
{
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The copy, when there is one, backs the SDL source and so must stay alive until the WAV is
    // loaded.
    const std::vector<uint8_t> cut = withChunksCutToTheBytes(static_cast<const uint8_t*>(data), size);
    if (!cut.empty())
        data = cut.data();
    SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!source || !SDL_LoadWAV_RW(source, 1, &spec, &buffer, &length)) {
        setError(error, AudioError::BadFormat);
        return nullptr;
    }
    auto sample = std::make_unique<AudioSampleData>();
    sample->channels = spec.channels >= 2 ? 2 : 1;
    sample->rate = spec.freq;
    bool ok = false;
    // Only the sample format and the channel count change here; both rates are the same, so
    // nothing is resampled. The flush brings out the tail the converter may hold back, without
    // which the sound could come out short.
    if (SDL_AudioStream* convert =
            SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_F32SYS, sample->channels, spec.freq)) {
        if (SDL_AudioStreamPut(convert, buffer, static_cast<int>(length)) == 0 && SDL_AudioStreamFlush(convert) == 0) {
            const int bytes = SDL_AudioStreamAvailable(convert);
            sample->samples.resize(static_cast<size_t>(bytes) / sizeof(float));
            const int got = SDL_AudioStreamGet(convert, sample->samples.data(), bytes);
            ok = got == bytes;
        }
        SDL_FreeAudioStream(convert);
    }
    SDL_FreeWAV(buffer);
    sample->frames = static_cast<uint32_t>(sample->samples.size() / static_cast<size_t>(sample->channels));
    if (!ok || sample->frames == 0) {
        setError(error, AudioError::BadFormat);
        return nullptr;
    }
    return sample;
}

std::unique_ptr<AudioSampleData> decodeVorbis(const void* data, size_t size, AudioError* error)
{
    SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(size));
    VorbisDecoder decoder(source, {});
    if (!decoder.valid()) {
        setError(error, AudioError::BadFormat);
        return nullptr;
    }
    auto sample = std::make_unique<AudioSampleData>();
    sample->rate = decoder.rate();
    sample->channels = decoder.sourceChannels() >= 2 ? 2 : 1;
    // The length the file claims is only a hint: room for it is taken only as far as the bytes
    // make it likely, and the frames that really come decide.
    std::vector<float> stereo;
    // A 10,000-byte file that claims a billion frames gets room for 320,000 of them, or 640,000
    // floats.
    const int64_t claimed = decoder.totalFrames();
    if (claimed > 0)
        stereo.reserve(static_cast<size_t>(std::min<int64_t>(
                           {claimed, kLikelyFramesPerByte * static_cast<int64_t>(size), kMaxSampleFrames})) *
                       2);
    float block[4096 * 2];
    for (;;) {
        const size_t got = decoder.read(block, 4096);
        if (got == 0)
            break;
        // Tested before the insert, so the vector does not grow past the limit and the count fits
        // the 32-bit frame field.
        if (stereo.size() / 2 + got > kMaxSampleFrames) {
            setError(error, AudioError::BadFormat);
            return nullptr;
        }
        stereo.insert(stereo.end(), block, block + got * 2);
    }
    sample->frames = static_cast<uint32_t>(stereo.size() / 2);
    if (sample->channels == 2) {
        sample->samples = std::move(stereo);
    } else {
        // The decoder gives stereo even for a mono source, so the left float of each pair is kept:
        // floats 0, 2, 4 and so on.
        sample->samples.resize(sample->frames);
        for (size_t i = 0; i < sample->frames; ++i)
            sample->samples[i] = stereo[i * 2];
    }
    if (sample->frames == 0) {
        setError(error, AudioError::BadFormat);
        return nullptr;
    }
    return sample;
}

} // namespace

std::unique_ptr<AudioDecoder> AudioDecoder::openMemory(std::vector<uint8_t> bytes, AudioError* error)
{
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
        setError(error, AudioError::InvalidArgument);
        return nullptr;
    }
    // SDL reads straight from the vector's storage without copying it and takes the size as an
    // int, hence the INT32_MAX limit above.
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!source) {
        setError(error, AudioError::InvalidArgument);
        return nullptr;
    }
    // The vector's heap block does not move when the vector itself is moved into the decoder.
    return openSource(source, std::move(bytes), error);
}

std::unique_ptr<AudioDecoder> AudioDecoder::openFile(const std::string& path, AudioError* error)
{
    SDL_RWops* source = openAudioFile(path);
    if (!source) {
        setError(error, AudioError::FileNotFound);
        return nullptr;
    }
    return openSource(source, {}, error);
}

SDL_RWops* openAudioFile(const std::string& path)
{
    std::FILE* file = openFile(path, "rb");
    if (!file)
        return nullptr;
    // SDL_TRUE ties the file to the source, so closing the source closes both. If the wrapping
    // fails, the file is still ours to close.
    SDL_RWops* source = SDL_RWFromFP(file, SDL_TRUE);
    if (!source)
        std::fclose(file);
    return source;
}

std::unique_ptr<AudioSampleData> decodeSample(const void* data, size_t size, AudioError* error)
{
    if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) {
        setError(error, AudioError::InvalidArgument);
        return nullptr;
    }
    // The decoding builds vectors whose size depends on the data; what they throw ends here as
    // BadFormat, like an unknown format.
    try {
        switch (formatOf(static_cast<const uint8_t*>(data), size)) {
        case Format::Wav:
            return decodeWav(data, size, error);
        case Format::Vorbis:
            return decodeVorbis(data, size, error);
        case Format::Unknown:
            break;
        }
    } catch (const std::exception&) {
        // Out of memory: the sound fails to load, the game goes on.
    }
    setError(error, AudioError::BadFormat);
    return nullptr;
}

} // namespace VQ2
