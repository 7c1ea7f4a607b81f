#pragma once
// Incremental decoding of WAV and Ogg Vorbis into interleaved stereo float frames, from memory or a
// file. Streams read through it a little at a time; samples are decoded whole with decodeSample.

#include "platform/audio/AudioTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_RWops;

namespace VQ2 {

class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;

    int rate() const { return m_Rate; }
    // Channels in the source (the output is always stereo).
    int sourceChannels() const { return m_SourceChannels; }
    // Frames in the whole sound, or -1 when the format does not say.
    int64_t totalFrames() const { return m_TotalFrames; }

    // Decodes up to `frames` stereo frames into `out` (2 floats each); 0 at the end or on an error.
    virtual size_t read(float* out, size_t frames) = 0;
    // Moves to a frame from the start; false when the source cannot seek there.
    virtual bool seek(uint64_t frame) = 0;

    // The format is told by the first bytes ("RIFF"/"WAVE" or "OggS"). Null on failure, with
    // `error` set when given.
    static std::unique_ptr<AudioDecoder> openMemory(std::vector<uint8_t> bytes, AudioError* error = nullptr);
    static std::unique_ptr<AudioDecoder> openFile(const std::string& path, AudioError* error = nullptr);

protected:
    int m_Rate = 0;
    int m_SourceChannels = 0;
    int64_t m_TotalFrames = -1;
};

// A sound decoded whole holds at most this many frames (about 25 minutes at 44.1 kHz, 512 MB as
// stereo floats): longer sounds are played as streams, and a file that decodes to more is damaged.
constexpr uint32_t kMaxSampleFrames = 1u << 26;

// A sound decoded whole: float frames, mono or stereo, at the file's own rate.
struct AudioSampleData {
    std::vector<float> samples; // interleaved by `channels`
    int channels = 0;
    int rate = 0;
    uint32_t frames = 0;
};

// Decodes WAV (through SDL, converted to float) or Ogg Vorbis held in memory. Null on failure,
// also when memory runs out.
std::unique_ptr<AudioSampleData> decodeSample(const void* data, size_t size, AudioError* error = nullptr);

// The file for SDL's readers, opened as every data file is (a named pipe or a device in its place
// is refused, see openFile); null when it cannot be opened.
SDL_RWops* openAudioFile(const std::string& path);

} // namespace VQ2
