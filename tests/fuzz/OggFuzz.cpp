// Ogg Vorbis (and WAV) decoding: whole, as samples are, and a little at a time with seeks, as
// streams are. A sample holds no more than the limit of a sample.

#include "FuzzTarget.h"

#include "AudioTestSounds.h"

#include "platform/audio/AudioDecoder.h"

// Runs the same bytes through two decoders in turn: once whole into a sample whose size is
// checked, then through a stream opened on its own copy, whether or not the sample decoded. The
// stream is read to its end or a cap, then sought and read again. Generated sounds serve as seeds.
VQ2Fuzz::Seeds VQ2Fuzz::seeds()
{
    using namespace AudioTest;
    // The format changes at the join: 44100 Hz stereo, then 22050 Hz mono.
    std::vector<uint8_t> chained = oggBytes(tone(440.0, 0.5f, 4410, 44100, 2), 2, 44100, 1);
    const std::vector<uint8_t> second = oggBytes(tone(440.0, 0.5f, 2205, 22050, 1), 1, 22050, 2);
    chained.insert(chained.end(), second.begin(), second.end());
    auto asText = [](const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
    return {
        {"mono.ogg", asText(oggBytes(tone(300.0, 0.5f, 2000, 22050, 1), 1, 22050))},
        {"stereo.ogg", asText(oggBytes(tone(440.0, 0.4f, 4410, 44100, 2), 2, 44100))},
        {"chained.ogg", asText(chained)},
        {"pcm16.wav", asText(wavBytes(tone(440.0, 0.5f, 200, 22050, 2), 2, 22050, 16))},
        {"float.wav", asText(wavBytes(tone(440.0, 0.5f, 200, 11025, 1), 1, 11025, 32, true))},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (auto sample = VQ2::decodeSample(data, size)) {
        // Samples count every channel: 4410 stereo frames need 8820 values.
        VQ2Fuzz::check(sample->frames > 0 && sample->frames <= VQ2::kMaxSampleFrames &&
                           sample->samples.size() == size_t(sample->frames) * size_t(sample->channels),
                       "a sample holds its frames and no more");
    }
    auto decoder = VQ2::AudioDecoder::openMemory(std::vector<uint8_t>(data, data + size));
    if (!decoder)
        return 0;
    std::vector<float> block(4096 * 2);
    uint64_t frames = 0;
    // The cap bounds the time a long stream can take; the read comes before its test, so one
    // further block may be decoded uncounted.
    for (size_t got; (got = decoder->read(block.data(), 1024)) > 0 && frames < VQ2::kMaxSampleFrames;)
        frames += got;
    const int64_t total = decoder->totalFrames();
    if (total > 0) {
        decoder->seek(static_cast<uint64_t>(total / 2));
        decoder->read(block.data(), 4096);
        // One past the last frame, the edge of the range.
        decoder->seek(static_cast<uint64_t>(total));
        decoder->read(block.data(), 4096);
    }
    decoder->seek(0);
    decoder->read(block.data(), 4096);
    return 0;
}
