// Streams driven by hand: decoded ahead, looped, positioned, and their sync points reported.

#include "AudioTestSounds.h"

#include "platform/audio/AudioMixer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VQ2;
using namespace AudioTest;

namespace {

// The tests drive a mixer by hand: a generated sound is encoded to WAV or Ogg bytes, opened as a
// stream, played, and pulled out with render, so output can be compared with the source frame by
// frame. Sources are made at the output rate, which lets one source frame match one output frame
// until a test changes the frequency. Sync events reach a test through the callback that record
// installs, and that callback runs from pollEvents. It stamps each event with the running count of
// rendered frames, so rendering has to go through the fixture's render for the stamps to mean
// anything.
constexpr int kStreamRate = kAudioOutputRate;

// A saw that tells every frame of a period apart.
std::vector<float> ramp(size_t frames, size_t period)
{
    // With a period of 300 the values climb from -0.5 to about 0.497 and drop back. Neighbours
    // differ by about 109 steps in 16 bits, so a lost or doubled frame shows at its own index.
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = static_cast<float>(i % period) / static_cast<float>(period) - 0.5f;
    return out;
}

// Repeats both roundings because the scales differ: samples are written times 32767, read back
// over 32768 and output times 32767. A source of 1.0 is stored as 32767 and comes out as 32766, so
// comparing with the plain source would be off by one near full scale.
int16_t expectedOutput(float source)
{
    // 16-bit WAV in, float mix, 16-bit out.
    const double stored = std::lround(source * 32767.0) / 32768.0;
    return static_cast<int16_t>(std::lround(stored * 32767.0));
}

// GoogleTest builds a new fixture for each test, so the mixer, the frame count and the recorded
// events start afresh every time.
class AudioStreamTest : public ::testing::Test {
protected:
    void SetUp() override { mixer.openManual(); }

    AudioStreamId open(const std::vector<uint8_t>& bytes, bool loop)
    {
        // Callers pass a temporary vector that is gone once their statement ends, so these tests
        // also need the stream to play without the caller's bytes.
        const AudioStreamId id = mixer.openStreamMemory(bytes.data(), bytes.size(), loop);
        // An ASSERT cannot be used here because it returns without a value, so a failed open is
        // reported and the test runs on with the bad id.
        EXPECT_NE(id, kNoAudioStream) << audioErrorText(mixer.lastError());
        return id;
    }

    std::vector<int16_t> render(size_t frames)
    {
        // Output is interleaved stereo: frame i has its left sample at i * 2 and its right one at
        // i * 2 + 1.
        std::vector<int16_t> out(frames * 2);
        mixer.render(out.data(), frames);
        // Counted after the mixer has run, so a callback from the next poll sees the end of the
        // block that passed its point.
        rendered += frames;
        return out;
    }

    // Renders in blocks, polling after each, and notes where in the output every sync event came.
    void renderPolling(size_t frames, size_t block)
    {
        // The last block is cut to fit: 1000 frames in blocks of 256 come as 256, 256, 256 and
        // 232.
        for (size_t done = 0; done < frames; done += block) {
            render(std::min(block, frames - done));
            mixer.pollEvents();
        }
    }

    void record(AudioStreamId stream)
    {
        mixer.setSyncCallback(stream, [this](const AudioSyncEvent& event) {
            names.push_back(event.name);
            at.push_back(rendered);
            frames.push_back(event.frame);
        });
    }

    AudioMixer mixer;
    size_t rendered = 0;
    // These three vectors grow together, one entry per event, so one index describes one event:
    // its name, the output count when it was reported, and the frame the event carries.
    std::vector<std::string> names;
    std::vector<size_t> at;
    std::vector<uint32_t> frames;
};

TEST_F(AudioStreamTest, OneShotStreamPlaysEveryFrameThenEnds)
{
    const std::vector<float> source = ramp(3000, 300);
    const AudioStreamId stream = open(wavBytes(source, 1, kStreamRate), false);
    // The length is in milliseconds, rounded down by the whole-number division.
    EXPECT_EQ(mixer.streamLength(stream), 3000u * 1000 / kStreamRate);
    const AudioChannelId channel = mixer.playStream(stream);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(mixer.streamChannel(stream), channel);
    // The extra 1000 frames show what follows the end of the sound.
    const std::vector<int16_t> out = render(4000);
    for (size_t i = 0; i < 3000; ++i)
        ASSERT_EQ(out[i * 2], expectedOutput(source[i])) << "frame " << i;
    EXPECT_EQ(peak(out, 0, 3001, 4000), 0);
    EXPECT_FALSE(mixer.isPlaying(channel));
    EXPECT_TRUE(mixer.streamEnded(stream));
    EXPECT_EQ(mixer.streamFramePosition(stream), 3000u);

    // Playing an ended stream starts it from the beginning.
    ASSERT_GE(mixer.playStream(stream), 0);
    // Frame 0 has to match the first source frame again, which it would not if playback resumed at
    // frame 3000.
    const std::vector<int16_t> again = render(10);
    EXPECT_EQ(again[0], expectedOutput(source[0]));
    EXPECT_FALSE(mixer.streamEnded(stream));
}

TEST_F(AudioStreamTest, LoopingStreamRepeatsWithoutAGap)
{
    struct Case {
        const char* name;
        size_t frames;
    };
    // Loops far shorter than the decode-ahead buffer, and longer than it.
    for (const Case& c : {Case{"short", 50}, Case{"medium", 1000}, Case{"long", 40000}}) {
        SCOPED_TRACE(c.name);
        // The period of 97 divides none of the lengths, so the saw breaks off mid-slope at the
        // seam: 1000 frames end 30 into a period. A slip at the loop point therefore changes the
        // samples.
        const std::vector<float> source = ramp(c.frames, 97);
        const AudioStreamId stream = open(wavBytes(source, 1, kStreamRate), true);
        mixer.playStream(stream);
        // Gives 10000, 10000 and 120123 frames. The short case ends exactly on its 200th pass and
        // must read 50, not 0; the long one stops 123 frames into its fourth.
        const size_t total = std::max<size_t>(c.frames * 3 + 123, 10000);
        const std::vector<int16_t> out = render(total);
        for (size_t i = 0; i < total; ++i)
            ASSERT_EQ(out[i * 2], expectedOutput(source[i % c.frames])) << "frame " << i;
        // The position counts the frames heard in this pass: a pass that just ended reads its length.
        EXPECT_EQ(mixer.streamFramePosition(stream), (total - 1) % c.frames + 1);
        // A looping stream left open would go on sounding in the next case's output.
        mixer.closeStream(stream);
    }
}

TEST_F(AudioStreamTest, OggStreamFiresItsSyncPointsInOrderEveryLoop)
{
    const AudioStreamId stream = open(oggBytes(tone(440.0, 0.4f, 22050, kStreamRate, 2), 2, kStreamRate), true);
    // Added out of order: they fire by position.
    mixer.addSyncPoint(stream, 20000, "c");
    mixer.addSyncPoint(stream, 5000, "a");
    mixer.addSyncPoint(stream, 12000, "b");
    EXPECT_EQ(mixer.syncPointCount(stream), 3);
    record(stream);
    mixer.playStream(stream);
    // Two loops of 22050 frames and 8820 more: enough to reach "a" a third time, but not "b".
    renderPolling(52920, 256);
    const std::vector<std::string> expectedNames = {"a", "b", "c", "a", "b", "c", "a"};
    const std::vector<size_t> expectedAt = {5000, 12000, 20000, 27050, 34050, 42050, 49050};
    ASSERT_EQ(names, expectedNames);
    for (size_t i = 0; i < expectedAt.size(); ++i) {
        // Reported at the poll after the block that played the point.
        EXPECT_GE(at[i], expectedAt[i]) << i;
        EXPECT_LT(at[i], expectedAt[i] + 256 + 2) << i;
    }
    EXPECT_EQ(frames[0], 5000u);
    EXPECT_EQ(mixer.droppedEvents(), 0u);
}

TEST_F(AudioStreamTest, PositionFollowsPlaybackSeeksAndRate)
{
    const std::vector<float> source = tone(441.0, 0.5f, kStreamRate, kStreamRate, 1);
    const AudioStreamId stream = open(wavBytes(source, 1, kStreamRate), true);
    // The points lie at 500 and 700 ms of a one-second loop.
    mixer.addSyncPoint(stream, kStreamRate / 2, "half");
    mixer.addSyncPoint(stream, kStreamRate * 7 / 10, "late");
    record(stream);
    const AudioChannelId channel = mixer.playStream(stream);
    render(kStreamRate / 4);
    EXPECT_NEAR(mixer.streamTime(stream), 250.0, 1.0);

    // A point behind the new position waits for the next loop; the one ahead fires.
    ASSERT_TRUE(mixer.setStreamTime(stream, 600));
    EXPECT_EQ(mixer.streamTime(stream), 600u);
    // Plays from 600 to 800 ms, which crosses "late" and stops before the loop could bring "half"
    // round.
    renderPolling(kStreamRate / 5, 256);
    EXPECT_EQ(names, std::vector<std::string>({"late"}));
    EXPECT_NEAR(mixer.streamTime(stream), 800.0, 1.0);

    // Double rate: twice the pitch, twice the pace.
    mixer.setStreamTime(stream, 0);
    mixer.setFrequency(channel, kStreamRate * 2);
    const std::vector<int16_t> out = render(kStreamRate / 4);
    // One crossing more or less in a quarter second moves the result by 4 Hz, so the tolerance
    // allows two.
    EXPECT_NEAR(frequency(out, 0, 0, kStreamRate / 4, kStreamRate), 882.0, 8.0);
    EXPECT_NEAR(mixer.streamTime(stream), 500.0, 1.0);

    // The stream lasts 1000 ms, so this position lies beyond its end and is refused.
    EXPECT_FALSE(mixer.setStreamTime(stream, 5000));
    EXPECT_EQ(mixer.lastError(), AudioError::InvalidArgument);
}

TEST_F(AudioStreamTest, StopRewindsAndPlayKeepsARunningStreamWhereItIs)
{
    const AudioStreamId stream = open(wavBytes(ramp(kStreamRate, 1000), 1, kStreamRate), true);
    const AudioChannelId channel = mixer.playStream(stream);
    render(1000);
    EXPECT_EQ(mixer.playStream(stream), channel);
    EXPECT_EQ(mixer.streamFramePosition(stream), 1000u);
    EXPECT_TRUE(mixer.stop(channel));
    EXPECT_EQ(mixer.streamChannel(stream), kNoAudioChannel);
    EXPECT_EQ(mixer.streamFramePosition(stream), 0u);
    const AudioChannelId again = mixer.playStream(stream);
    // A new playback gets a new channel id, so the id from before the stop does not name it.
    EXPECT_NE(again, channel);
    render(100);
    EXPECT_TRUE(mixer.stopStream(stream));
    EXPECT_FALSE(mixer.stopStream(stream)); // nothing was playing any more
    EXPECT_EQ(mixer.streamTime(stream), 0u);
}

TEST_F(AudioStreamTest, FileStreamPlaysLikeTheSameBytesInMemory)
{
    VQ2Test::TempDir dir;
    const std::vector<float> source = ramp(2000, 200);
    const std::string path = dir.path() + "/music.wav";
    writeFile(path, wavBytes(source, 1, kStreamRate));
    // Opened directly, since the fixture's open takes bytes in memory.
    const AudioStreamId stream = mixer.openStream(path, false);
    ASSERT_NE(stream, kNoAudioStream);
    mixer.playStream(stream);
    const std::vector<int16_t> out = render(2000);
    for (size_t i = 0; i < 2000; ++i)
        ASSERT_EQ(out[i * 2], expectedOutput(source[i])) << "frame " << i;
}

TEST_F(AudioStreamTest, PointsPassedWithoutACallbackAreNotReportedLater)
{
    const AudioStreamId stream = open(wavBytes(ramp(kStreamRate, 1000), 1, kStreamRate), true);
    mixer.addSyncPoint(stream, 100, "early");
    mixer.addSyncPoint(stream, 30000, "later");
    mixer.playStream(stream);
    renderPolling(1000, 256);
    // The callback arrives at frame 1000, after "early" at 100 has gone by and before "later" at
    // 30000.
    record(stream);
    renderPolling(30000, 256);
    EXPECT_EQ(names, std::vector<std::string>({"later"}));
    // Removing the callback drops what is still queued.
    mixer.setStreamTime(stream, 0);
    // Passes "early" with a callback set and no poll, so its event is still waiting when the
    // callback is removed.
    render(200);
    mixer.setSyncCallback(stream, nullptr);
    EXPECT_EQ(mixer.pollEvents(), 0u);
}

TEST_F(AudioStreamTest, CallbackMayCloseItsOwnStream)
{
    const AudioStreamId stream = open(wavBytes(ramp(4000, 100), 1, kStreamRate), true);
    for (uint32_t frame : {100u, 200u, 300u})
        mixer.addSyncPoint(stream, frame);
    int calls = 0;
    mixer.setSyncCallback(stream, [&](const AudioSyncEvent& event) {
        ++calls;
        EXPECT_EQ(event.stream, stream);
        EXPECT_TRUE(mixer.closeStream(event.stream));
    });
    mixer.playStream(stream);
    render(1000); // all three points pass before the poll
    // The first callback closes the stream, so the other two queued events must be discarded and
    // not counted.
    EXPECT_EQ(mixer.pollEvents(), 1u);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(mixer.playStream(stream), kNoAudioChannel);
    EXPECT_EQ(mixer.playingChannels(), 0);
}

TEST_F(AudioStreamTest, UnpolledEventsAreCountedWhenTheQueueOverflows)
{
    const AudioStreamId stream = open(wavBytes(ramp(100, 100), 1, kStreamRate), true);
    mixer.addSyncPoint(stream, 0);
    record(stream);
    mixer.playStream(stream);
    render(100 * 300); // 300 loops, one point each, nobody polling
    // Of the 300 events 256 are delivered and the remaining 44 are counted as dropped.
    EXPECT_EQ(mixer.pollEvents(), 256u);
    EXPECT_EQ(mixer.droppedEvents(), 44u);
}

} // namespace
