// The mixer driven by hand: no device, every frame rendered by the test.

#include "AudioTestSounds.h"

#include "platform/audio/AudioMixer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <sys/resource.h>

using namespace VQ2;
using namespace AudioTest;

namespace {

constexpr int kMixRate = kAudioOutputRate;
constexpr double kMixHalf = 0.5 * 32767.0; // a full-volume 0.5 signal in the output

class AudioMixerTest : public ::testing::Test {
protected:
    // Without a device no thread pulls sound, so channels advance only when a test calls render().
    void SetUp() override { mixer.openManual(); }

    AudioSampleId load(const std::vector<uint8_t>& bytes)
    {
        const AudioSampleId id = mixer.loadSample(bytes.data(), bytes.size());
        // This check does not stop the test; a failed load still hands back kNoAudioSample.
        EXPECT_NE(id, kNoAudioSample) << audioErrorText(mixer.lastError());
        return id;
    }
    // A second of a constant 0.5, mono.
    AudioSampleId loadDc(size_t frames = kMixRate) { return load(wavBytes(constant(0.5f, frames, 1), 1, kMixRate)); }

    // Output is interleaved stereo, two 16-bit values a frame, left first. Successive calls
    // continue where the last one ended.
    std::vector<int16_t> render(size_t frames)
    {
        std::vector<int16_t> out(frames * 2);
        mixer.render(out.data(), frames);
        return out;
    }

    AudioMixer mixer;
};

// One sample layout to load. The name also becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct FormatCase {
    const char* name;
    int bits;
    bool isFloat;
    int channels;
    int rate;
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const FormatCase& format, std::ostream* out)
{
    *out << format.name;
}

class AudioSampleFormatTest : public AudioMixerTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(AudioSampleFormatTest, WavLoadsWithItsLengthRateAndLevel)
{
    const FormatCase& format = GetParam();
    // A tenth of a second in the file's own rate, for example 2205 frames at 22050 Hz.
    // sampleLength() must count in that rate, not in the output's.
    const size_t frames = static_cast<size_t>(format.rate) / 10;
    const AudioSampleId sample = load(
        wavBytes(constant(0.5f, frames, format.channels), format.channels, format.rate, format.bits, format.isFloat));
    EXPECT_EQ(mixer.sampleLength(sample), frames);
    EXPECT_EQ(mixer.sampleRate(sample), format.rate);
    // More than two channels are folded to two on loading, so the six-channel case reports 2.
    EXPECT_EQ(mixer.sampleChannels(sample), std::min(format.channels, 2));
    ASSERT_GE(mixer.play(sample), 0);
    const std::vector<int16_t> out = render(200);
    EXPECT_NEAR(mean(out, 0, 10, 200), kMixHalf, 200.0);
    // The right side is checked for the mono formats as well: a mono sample at the default pan
    // sounds at its full level on both sides.
    EXPECT_NEAR(mean(out, 1, 10, 200), kMixHalf, 200.0);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AudioSampleFormatTest,
    ::testing::Values(FormatCase{"pcm8", 8, false, 1, 22050}, FormatCase{"pcm16", 16, false, 2, 44100},
                      FormatCase{"pcm24", 24, false, 1, 48000}, FormatCase{"pcm32", 32, false, 2, 44100},
                      FormatCase{"float", 32, true, 1, 11025}, FormatCase{"sixChannels", 16, false, 6, 44100}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST_F(AudioMixerTest, OggSampleDecodesWholeAtItsRate)
{
    const std::vector<float> source = tone(440.0, 0.5f, 22050, 22050, 1);
    const AudioSampleId sample = load(oggBytes(source, 1, 22050));
    // The length is in frames at the file's rate. The same second fills kMixRate frames once it is
    // played.
    EXPECT_EQ(mixer.sampleLength(sample), 22050u);
    EXPECT_EQ(mixer.sampleRate(sample), 22050);
    EXPECT_EQ(mixer.sampleChannels(sample), 1);
    ASSERT_GE(mixer.play(sample), 0);
    const std::vector<int16_t> out = render(kMixRate);
    EXPECT_NEAR(frequency(out, 0, 0, kMixRate, kMixRate), 440.0, 3.0);
    // The RMS of a sine is its peak divided by the square root of two, here 16383.5 / 1.414, or
    // about 11585.
    EXPECT_NEAR(rms(out, 1, 0, kMixRate), kMixHalf / std::sqrt(2.0), 400.0);
}

TEST_F(AudioMixerTest, WavWhoseSizesClaimMoreThanItsBytesLoadsWhatItHolds)
{
    // Streamed recordings leave the sizes unset; damage can make them anything. The data chunk's
    // size field is at byte 40, the RIFF size at byte 4.
    const std::vector<uint8_t> good = wavBytes(constant(0.5f, 1000, 1), 1, kMixRate);
    // The first claim is the largest 32-bit value; the second still fits a signed 32-bit integer,
    // so a check for negative sizes alone would let it through.
    for (const uint32_t claim : {0xFFFFFFFFu, 0x7FFFFFF0u}) {
        std::vector<uint8_t> bytes = good;
        // WAV sizes are little-endian, so the lowest byte goes first.
        for (const size_t field : {size_t(4), size_t(40)})
            for (int i = 0; i < 4; ++i)
                bytes[field + size_t(i)] = static_cast<uint8_t>(claim >> (8 * i));
        // ru_maxrss is the highest resident size so far, in kilobytes on Linux, and does not fall
        // when memory is freed. The difference therefore shows even a short-lived large buffer
        // made during the load.
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        const AudioSampleId sample = load(bytes);
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        EXPECT_EQ(mixer.sampleLength(sample), 1000u) << claim;
        // The limit is 64 MiB, far below the 2 GiB or more that filling a buffer of the claimed
        // size would take.
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes at the peak";
    }
}

TEST_F(AudioMixerTest, BrokenDataIsRefusedWithAReason)
{
    const std::vector<uint8_t> good = wavBytes(constant(0.5f, 100, 1), 1, kMixRate);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        AudioError error;
    };
    // The data chunk's header starts at byte 36, with its size at 40, so this cut keeps the format
    // and loses the whole data chunk.
    std::vector<uint8_t> noData(good.begin(), good.begin() + 36);
    std::vector<uint8_t> badBits = good;
    badBits[34] = 12; // 12-bit samples are not a format the reader knows
    // Starts with Ogg's page mark but ends inside the page header, so a loader that goes by the
    // first four bytes alone picks the Ogg path and has to fail there.
    std::vector<uint8_t> oggHead = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    const Case cases[] = {
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, AudioError::BadFormat},
        {"header without data", noData, AudioError::BadFormat},
        {"unknown sample size", badBits, AudioError::BadFormat},
        {"ogg page without vorbis", oggHead, AudioError::BadFormat},
        {"empty", {}, AudioError::InvalidArgument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mixer.loadSample(c.bytes.data(), c.bytes.size()), kNoAudioSample);
        // Read before the stream is opened, because that call can set an error of its own.
        EXPECT_EQ(mixer.lastError(), c.error);
        EXPECT_EQ(mixer.openStreamMemory(c.bytes.data(), c.bytes.size(), false), kNoAudioStream);
    }
    EXPECT_EQ(mixer.loadSampleFile("/nonexistent/sound.wav"), kNoAudioSample);
    EXPECT_EQ(mixer.lastError(), AudioError::FileNotFound);
    EXPECT_EQ(mixer.openStream("/nonexistent/music.ogg", true), kNoAudioStream);
    EXPECT_EQ(mixer.lastError(), AudioError::FileNotFound);
}

// Two links end to end, each a second of a 440 Hz tone; the second at its own rate, its setup
// header changed by `damage`.
std::vector<uint8_t> chainedOgg(int secondRate, const std::function<void(std::vector<uint8_t>&)>& damage = {})
{
    std::vector<uint8_t> bytes = oggBytes(tone(440.0, 0.5f, kMixRate, kMixRate, 2), 2, kMixRate, 1);
    const std::vector<uint8_t> second =
        oggBytes(tone(440.0, 0.5f, static_cast<size_t>(secondRate), secondRate, 2), 2, secondRate, 2, damage);
    // An Ogg chain is just one complete stream after another, so joining the bytes is enough.
    bytes.insert(bytes.end(), second.begin(), second.end());
    return bytes;
}

TEST_F(AudioMixerTest, ChainedLinkThatCannotBeDecodedIsRefusedBeforeDecoding)
{
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        // Passes the library's header reader, fails its decoder set-up.
        {"code lengths overfill the code tree", overfillFirstCodebook},
        // Refused by the header reader while the library opens the file.
        {"codebook sync pattern broken", breakFirstCodebookSync},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first link is intact, so checking only the start of the data would accept it and
        // fail halfway through playing. Both the sample and the stream must be refused up front.
        const std::vector<uint8_t> bytes = chainedOgg(kMixRate, c.damage);
        EXPECT_EQ(mixer.loadSample(bytes.data(), bytes.size()), kNoAudioSample);
        EXPECT_EQ(mixer.lastError(), AudioError::BadFormat);
        EXPECT_EQ(mixer.openStreamMemory(bytes.data(), bytes.size(), false), kNoAudioStream);
        EXPECT_EQ(mixer.lastError(), AudioError::BadFormat);
    }
}

TEST_F(AudioMixerTest, ChainedLinkAtAnotherRateKeepsItsPitchAndLength)
{
    const std::vector<uint8_t> bytes = chainedOgg(22050);
    const AudioSampleId sample = load(bytes);
    EXPECT_EQ(mixer.sampleRate(sample), kMixRate);
    // The whole sample takes the first link's rate: 44100 frames plus 22050 resampled to 44100
    // make 88200. Two frames are allowed for rounding at the join.
    EXPECT_NEAR(mixer.sampleLength(sample), 2.0 * kMixRate, 2.0);
    ASSERT_GE(mixer.play(sample), 0);
    const std::vector<int16_t> fromSample = render(2 * kMixRate);
    // Each window leaves out a tenth of a second at both ends of its link, frames 4410 to 39690
    // here, so that the join does not disturb the measured pitch.
    EXPECT_NEAR(frequency(fromSample, 0, kMixRate / 10, kMixRate - kMixRate / 10, kMixRate), 440.0, 3.0);
    EXPECT_NEAR(frequency(fromSample, 0, kMixRate + kMixRate / 10, 2 * kMixRate - kMixRate / 10, kMixRate), 440.0, 3.0);

    const AudioStreamId stream = mixer.openStreamMemory(bytes.data(), bytes.size(), false);
    ASSERT_NE(stream, kNoAudioStream);
    // Stream lengths and times are in milliseconds, unlike sample lengths, which are in frames.
    EXPECT_NEAR(mixer.streamLength(stream), 2000u, 1u);
    ASSERT_GE(mixer.playStream(stream), 0);
    const std::vector<int16_t> fromStream = render(2 * kMixRate);
    EXPECT_NEAR(frequency(fromStream, 0, kMixRate + kMixRate / 10, 2 * kMixRate - kMixRate / 10, kMixRate), 440.0, 3.0);
    // Positions in the second link count at the first one's rate.
    ASSERT_TRUE(mixer.setStreamTime(stream, 1500));
    // 1500 ms at 44100 Hz is frame 66150. Counting the second link at its own 22050 Hz would give
    // 44100 + 11025 = 55125.
    EXPECT_EQ(mixer.streamFramePosition(stream), static_cast<uint64_t>(kMixRate * 3 / 2));
}

TEST_F(AudioMixerTest, LengthClaimBeyondWhatTheBytesCanHoldIsNotBelieved)
{
    const size_t frames = kMixRate; // a few pages: the first one's granule position stays true
    const std::vector<uint8_t> good = oggBytes(tone(440.0, 0.5f, frames, kMixRate, 1), 1, kMixRate);
    // In Ogg Vorbis the last granule position tells the total length. The larger claim also tests
    // the arithmetic: 2^62 frames of four bytes each come to 2^64, which wraps to 0 in 64 bits.
    for (const int64_t claim : {int64_t(1) << 40, int64_t(1) << 62}) {
        SCOPED_TRACE(claim);
        const std::vector<uint8_t> bytes = withLastGranule(good, claim);
        const AudioSampleId sample = load(bytes);
        // A sample is decoded whole, so its length can come from what was really there; 4096
        // frames of slack are allowed.
        EXPECT_LE(mixer.sampleLength(sample), frames + 4096);
        mixer.freeSample(sample);
        const AudioStreamId stream = mixer.openStreamMemory(bytes.data(), bytes.size(), false);
        ASSERT_NE(stream, kNoAudioStream);
        // A stream is not decoded in advance, so with an unbelievable claim it reports 0.
        EXPECT_EQ(mixer.streamLength(stream), 0u); // not known
        mixer.closeStream(stream);
    }
}

TEST_F(AudioMixerTest, DamagedAndCutSoundsNeverCrashTheMixer)
{
    const std::vector<std::vector<uint8_t>> sources = {
        wavBytes(tone(300.0, 0.5f, 2000, kMixRate, 2), 2, kMixRate),
        oggBytes(tone(300.0, 0.5f, 8000, kMixRate, 1), 1, kMixRate),
    };
    // A fixed seed makes each run damage the same bytes, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat in short cycles, and the small remainders taken
        // below would show it; the shift drops them.
        return seed >> 8;
    };
    for (const std::vector<uint8_t>& source : sources) {
        for (int round = 0; round < 150; ++round) {
            std::vector<uint8_t> bytes = source;
            // Rounds take turns in three kinds: cut short, four bit flips within the first 64
            // bytes, and four flips anywhere.
            if (round % 3 == 0) {
                // The remainder is less than the size, so the result is shorter than the source
                // and may be empty.
                bytes.resize(next() % bytes.size()); // cut short
            } else {
                // Damage mostly the headers, where the lengths and layouts are.
                for (int i = 0; i < 4; ++i)
                    bytes[next() % std::min<size_t>(bytes.size(), round % 3 == 1 ? 64 : bytes.size())] ^=
                        static_cast<uint8_t>(1u << (next() % 8));
            }
            const AudioSampleId sample = mixer.loadSample(bytes.data(), bytes.size());
            // Damaged data may still load, and then it must also play. Either outcome is accepted
            // here.
            if (sample != kNoAudioSample)
                mixer.play(sample);
            const AudioStreamId stream = mixer.openStreamMemory(bytes.data(), bytes.size(), round % 2 == 0);
            if (stream != kNoAudioStream) {
                mixer.addSyncPoint(stream, 10);
                mixer.playStream(stream);
            }
            // Longer than the 2000 frames of the intact WAV, so its end or its loop point falls
            // within the render.
            render(3000);
            // Both calls are made even when the load was refused, so they must cope with the "no
            // sample" and "no stream" ids.
            mixer.freeSample(sample);
            mixer.closeStream(stream);
        }
    }
    // Freeing a sample or closing a stream must release its channels. A leak over the 300 rounds
    // would show here.
    EXPECT_EQ(mixer.playingChannels(), 0);
}

TEST_F(AudioMixerTest, VolumeScalesTheLevel)
{
    const AudioSampleId sample = loadDc();
    for (int volume : {255, 192, 128, 64, 1, 0}) {
        SCOPED_TRACE(volume);
        const AudioChannelId channel = mixer.play(sample);
        ASSERT_TRUE(mixer.setVolume(channel, volume));
        const std::vector<int16_t> out = render(100);
        // The volume is linear: 128 gives 16383.5 * 128 / 255, about 8224.
        EXPECT_NEAR(mean(out, 0, 0, 100), kMixHalf * volume / 255.0, 1.0);
        EXPECT_NEAR(mean(out, 1, 0, 100), kMixHalf * volume / 255.0, 1.0);
        // Without this the next round's sound would be added to this one.
        mixer.stop(channel);
    }
}

TEST_F(AudioMixerTest, PanMovesTheSoundBetweenSides)
{
    const AudioSampleId sample = loadDc();
    // The expected gain of each side for a pan position. The side turned away from loses 1/127 for
    // each step from the centre at 128, while the other stays at full level.
    struct Case {
        int pan;
        double left, right;
    };
    const Case cases[] = {
        {0, 1.0, 0.0},   {1, 1.0, 0.0}, {64, 1.0, 1.0 - 64.0 / 127.0}, {128, 1.0, 1.0}, {223, 1.0 - 95.0 / 127.0, 1.0},
        {255, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pan);
        const AudioChannelId channel = mixer.play(sample);
        ASSERT_TRUE(mixer.setPan(channel, c.pan));
        EXPECT_EQ(mixer.pan(channel), c.pan);
        const std::vector<int16_t> out = render(100);
        EXPECT_NEAR(mean(out, 0, 0, 100), kMixHalf * c.left, 1.0);
        EXPECT_NEAR(mean(out, 1, 0, 100), kMixHalf * c.right, 1.0);
        mixer.stop(channel);
    }
}

TEST_F(AudioMixerTest, StereoSampleKeepsItsSidesAndPanBalancesThem)
{
    std::vector<float> frames;
    for (int i = 0; i < 1000; ++i) {
        // The sides differ in both level and sign, so swapping or blending them would show in the
        // means.
        frames.push_back(0.25f);
        frames.push_back(-0.5f);
    }
    const AudioChannelId channel = mixer.play(load(wavBytes(frames, 2, kMixRate)));
    std::vector<int16_t> out = render(100);
    EXPECT_NEAR(mean(out, 0, 0, 100), 0.25 * 32767, 2.0);
    EXPECT_NEAR(mean(out, 1, 0, 100), -0.5 * 32767, 2.0);
    mixer.setPan(channel, 255);
    out = render(100);
    EXPECT_NEAR(mean(out, 0, 0, 100), 0.0, 1.0);
    // Pan only turns the left side down. If it were moved over to the right instead, this would
    // read -0.25.
    EXPECT_NEAR(mean(out, 1, 0, 100), -0.5 * 32767, 2.0);
}

TEST_F(AudioMixerTest, FrequencyChangesThePitchByResampling)
{
    const AudioSampleId sample = load(wavBytes(tone(441.0, 0.5f, kMixRate, kMixRate, 1), 1, kMixRate));
    struct Case {
        int hz;
        double expected;
    };
    // The pitch follows the ratio to the sample's own rate: 33075 / 44100 is 0.75, and 0.75 * 441
    // gives 330.75.
    for (const Case& c : {Case{44100, 441.0}, Case{88200, 882.0}, Case{22050, 220.5}, Case{33075, 330.75}}) {
        SCOPED_TRACE(c.hz);
        const AudioChannelId channel = mixer.play(sample);
        mixer.setSampleLoop(sample, true);
        ASSERT_TRUE(mixer.setFrequency(channel, c.hz));
        const std::vector<int16_t> out = render(kMixRate / 2);
        EXPECT_NEAR(frequency(out, 0, 0, kMixRate / 2, kMixRate), c.expected, 4.0);
        // Linear interpolation keeps the level of a tone well below the output rate.
        EXPECT_NEAR(rms(out, 0, 0, kMixRate / 2), kMixHalf / std::sqrt(2.0), 150.0);
        mixer.stop(channel);
    }
}

TEST_F(AudioMixerTest, SampleAtItsOwnRateLastsItsOwnTime)
{
    // A tenth of a second at 22050 Hz is 4410 output frames.
    const AudioChannelId channel = mixer.play(load(wavBytes(constant(0.5f, 2205, 1), 1, 22050)));
    // A new channel takes its sample's rate, not the output's.
    EXPECT_EQ(mixer.frequency(channel), 22050);
    const std::vector<int16_t> out = render(5000);
    EXPECT_NEAR(mean(out, 0, 0, 4400), kMixHalf, 1.0);
    // The sound ends near frame 4410. The two windows stop at 4400 and start again at 4412, which
    // leaves room for interpolation at the end.
    EXPECT_EQ(peak(out, 0, 4412, 5000), 0);
    EXPECT_FALSE(mixer.isPlaying(channel));
}

TEST_F(AudioMixerTest, FrequencyIsClampedToTheSupportedRange)
{
    const AudioChannelId channel = mixer.play(loadDc());
    // Values out of range are moved to the nearest limit and the getters return the moved value.
    mixer.setFrequency(channel, 1000000);
    EXPECT_EQ(mixer.frequency(channel), kAudioMaxFrequency);
    mixer.setFrequency(channel, 0);
    EXPECT_EQ(mixer.frequency(channel), kAudioMinFrequency);
    mixer.setVolume(channel, 300);
    EXPECT_EQ(mixer.volume(channel), 255);
    mixer.setPan(channel, -5);
    EXPECT_EQ(mixer.pan(channel), 0);
}

TEST_F(AudioMixerTest, LoopModeDecidesWhetherASampleRepeats)
{
    const AudioSampleId sample = load(wavBytes(constant(0.5f, 100, 1), 1, kMixRate));
    const AudioChannelId once = mixer.play(sample);
    std::vector<int16_t> out = render(1000);
    EXPECT_NEAR(mean(out, 0, 0, 100), kMixHalf, 1.0);
    // Starts one frame past the end, at 101, to leave room for an interpolated last frame.
    EXPECT_EQ(peak(out, 0, 101, 1000), 0);
    EXPECT_FALSE(mixer.isPlaying(once));

    mixer.setSampleLoop(sample, true);
    const AudioChannelId looped = mixer.play(sample);
    out = render(1000);
    // Ten passes in a row. A single silent frame at each seam would lower the mean by one percent,
    // about 164, against a tolerance of 1.
    EXPECT_NEAR(mean(out, 0, 0, 1000), kMixHalf, 1.0);
    EXPECT_TRUE(mixer.isPlaying(looped));

    // Turning the loop off lets the current pass finish.
    mixer.setLoop(looped, false);
    // The 1000 frames before were ten whole passes, so at most one more pass of 100 frames can
    // still sound, and frame 100 onwards must be silent.
    out = render(200);
    EXPECT_EQ(peak(out, 0, 100, 200), 0);
    EXPECT_FALSE(mixer.isPlaying(looped));
}

TEST_F(AudioMixerTest, EffectsMasterScalesOnlyChannelsWithoutAbsoluteVolume)
{
    const AudioSampleId sample = loadDc();
    const AudioChannelId effect = mixer.play(sample);
    // The two channels are panned to opposite sides so that one render measures each of them
    // alone.
    mixer.setPan(effect, 0);
    const AudioChannelId music = mixer.play(sample);
    mixer.setPan(music, 255);
    // An absolute volume leaves the channel outside the effects master, which is why the right
    // side keeps its level below.
    mixer.setVolumeAbsolute(music, 255);
    mixer.setEffectsMasterVolume(128);
    EXPECT_EQ(mixer.effectsMasterVolume(), 128);
    std::vector<int16_t> out = render(100);
    EXPECT_NEAR(mean(out, 0, 0, 100), kMixHalf * 128 / 255.0, 1.0);
    EXPECT_NEAR(mean(out, 1, 0, 100), kMixHalf, 1.0);
    mixer.setEffectsMasterVolume(0);
    out = render(100);
    EXPECT_EQ(peak(out, 0, 0, 100), 0);
    EXPECT_NEAR(mean(out, 1, 0, 100), kMixHalf, 1.0);
    // Setting the plain volume puts the channel back under the master.
    mixer.setVolume(music, 255);
    // The master is still 0, so a volume of 255 is now silent: what changed is the kind of volume,
    // not its number.
    out = render(100);
    EXPECT_EQ(peak(out, 1, 0, 100), 0);
}

TEST_F(AudioMixerTest, LoudMixIsClippedNotWrapped)
{
    const AudioSampleId sample = loadDc();
    for (int i = 0; i < 4; ++i)
        mixer.play(sample);
    const std::vector<int16_t> out = render(100);
    EXPECT_EQ(peak(out, 0, 0, 100), 32767);
    // Four sounds add up to 65534, which would wrap to -2 in 16 bits. Only a mix clipped in every
    // frame has a mean of exactly 32767.
    EXPECT_EQ(mean(out, 0, 0, 100), 32767.0);
}

TEST_F(AudioMixerTest, PausedChannelHoldsItsPlace)
{
    const AudioSampleId sample = load(wavBytes(constant(0.5f, 300, 1), 1, kMixRate));
    const AudioChannelId channel = mixer.play(sample, true);
    EXPECT_TRUE(mixer.isPaused(channel));
    // Renders 500 frames of a 300-frame sound; had the paused channel moved on, it would be over
    // by now.
    std::vector<int16_t> out = render(500);
    EXPECT_EQ(peak(out, 0, 0, 500), 0);
    // A paused channel still counts as playing and keeps its slot.
    EXPECT_TRUE(mixer.isPlaying(channel));
    mixer.setPaused(channel, false);
    out = render(500);
    EXPECT_NEAR(mean(out, 0, 0, 300), kMixHalf, 1.0);
    EXPECT_EQ(peak(out, 0, 301, 500), 0);
}

TEST_F(AudioMixerTest, StaleChannelIdNeverReachesTheChannelThatReusedItsSlot)
{
    const AudioSampleId sample = loadDc();
    const AudioChannelId first = mixer.play(sample);
    ASSERT_TRUE(mixer.stop(first));
    const AudioChannelId second = mixer.play(sample);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    // An id modulo the channel count is its slot; the rest of the id changes with each use, which
    // is how an old id is told from the new one.
    EXPECT_EQ(first % kAudioChannelCount, second % kAudioChannelCount); // the same slot
    EXPECT_FALSE(mixer.isPlaying(first));
    EXPECT_FALSE(mixer.setVolume(first, 0));
    EXPECT_EQ(mixer.lastError(), AudioError::InvalidHandle);
    EXPECT_FALSE(mixer.stop(first));
    EXPECT_TRUE(mixer.isPlaying(second));
    // Shows that the refused setVolume(first, 0) did not silence the new sound.
    EXPECT_EQ(mixer.volume(second), 255);

    // A sound that ended by itself leaves a stale id too.
    const AudioChannelId shortOne = mixer.play(load(wavBytes(constant(0.5f, 10, 1), 1, kMixRate)));
    render(50);
    EXPECT_FALSE(mixer.isPlaying(shortOne));
    EXPECT_FALSE(mixer.stop(shortOne));
    // A negative id has to be refused before the slot is worked out, since -1 modulo the count is
    // -1 in C++ and lies outside the slots.
    EXPECT_FALSE(mixer.setPan(-1, 0));
}

TEST_F(AudioMixerTest, ThirtyThirdSoundFindsNoChannel)
{
    const AudioSampleId sample = loadDc();
    for (int i = 0; i < kAudioChannelCount; ++i)
        ASSERT_GE(mixer.play(sample), 0) << i;
    EXPECT_EQ(mixer.playingChannels(), kAudioChannelCount);
    // With all slots taken a new sound is refused; no older one is cut off to make room.
    EXPECT_EQ(mixer.play(sample), kNoAudioChannel);
    EXPECT_EQ(mixer.lastError(), AudioError::NoFreeChannel);
    mixer.stopAll();
    EXPECT_EQ(mixer.playingChannels(), 0);
    EXPECT_GE(mixer.play(sample), 0);
}

TEST_F(AudioMixerTest, FreeingASampleStopsItsChannelsAndRetiresItsId)
{
    const AudioSampleId sample = loadDc();
    const AudioSampleId other = loadDc();
    const AudioChannelId channel = mixer.play(sample);
    const AudioChannelId kept = mixer.play(other);
    ASSERT_TRUE(mixer.freeSample(sample));
    EXPECT_FALSE(mixer.isPlaying(channel));
    // Only channels that play the freed sample stop.
    EXPECT_TRUE(mixer.isPlaying(kept));
    EXPECT_EQ(mixer.play(sample), kNoAudioChannel);
    EXPECT_FALSE(mixer.freeSample(sample));
    EXPECT_EQ(mixer.sampleLength(sample), 0u);
    // The freed slot is reused under a new id.
    const AudioSampleId reloaded = loadDc();
    EXPECT_NE(reloaded, sample);
    // The old id must stay dead although its slot is filled again; otherwise its holder would get
    // the new sound.
    EXPECT_EQ(mixer.sampleLength(sample), 0u);
    // Mixes once more after the free, so a channel still reading the released frames would be
    // caught by a memory checker.
    render(100);
}

TEST(AudioMixerClosedTest, CallsOnAClosedMixerFailAndSayWhy)
{
    AudioMixer mixer;
    const std::vector<uint8_t> bytes = wavBytes(constant(0.5f, 100, 1), 1, kMixRate);
    EXPECT_FALSE(mixer.isOpen());
    EXPECT_EQ(mixer.loadSample(bytes.data(), bytes.size()), kNoAudioSample);
    EXPECT_EQ(mixer.lastError(), AudioError::NotOpen);
    EXPECT_EQ(mixer.openStreamMemory(bytes.data(), bytes.size(), true), kNoAudioStream);
    EXPECT_EQ(mixer.play(1), kNoAudioChannel);
    EXPECT_EQ(mixer.pollEvents(), 0u);
    // Filled with 7 so that silence afterwards means render() wrote zeros and did not just leave
    // the buffer alone.
    std::vector<int16_t> out(200, 7);
    mixer.render(out.data(), 100);
    EXPECT_EQ(peak(out, 0, 0, 100), 0);
}

TEST(AudioMixerClosedTest, ClosingFreesEverythingAndReopensClean)
{
    AudioMixer mixer;
    mixer.openManual();
    const std::vector<uint8_t> bytes = wavBytes(constant(0.5f, 1000, 1), 1, kMixRate);
    const AudioSampleId sample = mixer.loadSample(bytes.data(), bytes.size());
    const AudioStreamId stream = mixer.openStreamMemory(bytes.data(), bytes.size(), true);
    mixer.play(sample);
    mixer.playStream(stream);
    mixer.close();
    mixer.openManual();
    // Ids handed out before close() must mean nothing to the reopened mixer, although the caller
    // still holds them.
    EXPECT_EQ(mixer.playingChannels(), 0);
    EXPECT_EQ(mixer.sampleLength(sample), 0u);
    EXPECT_EQ(mixer.playStream(stream), kNoAudioChannel);
}

} // namespace
