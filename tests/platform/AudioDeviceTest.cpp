// The sound layer through a real SDL audio device: the disk driver writes what the callback mixes
// to a file, which the tests read back. Also the silent mode when no device opens.

#include "AudioTestSounds.h"

#include "platform/Platform.h"
#include "platform/audio/AudioMixer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

using namespace VQ2;
using namespace AudioTest;

namespace {

constexpr int kRate = kAudioOutputRate;
constexpr double kHalf = 0.5 * 32767.0;

// Sets an environment variable for the life of the object.
class EnvGuard {
public:
    EnvGuard(const char* name, const std::string& value) : m_Name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_Had = true;
            m_Old = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~EnvGuard()
    {
        if (m_Had)
            setenv(m_Name, m_Old.c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    const char* m_Name;
    bool m_Had = false;
    std::string m_Old;
};

// A mixer playing into SDL's disk driver; capture() closes it and returns the written frames.
// The driver's thread writes a buffer, then waits out the time the buffer plays (or the delay
// given). On a busy machine that thread may run late or not at all for a while: what it writes
// is waited for as it arrives, never for a fixed time.
class AudioDiskTest : public ::testing::Test {
protected:
    explicit AudioDiskTest(const char* bufferDelayMs = nullptr)
        : m_File(m_Dir.path() + "/out.raw"), m_Driver("SDL_AUDIODRIVER", "disk"), m_Target("SDL_DISKAUDIOFILE", m_File)
    {
        if (bufferDelayMs)
            m_Delay.emplace("SDL_DISKAUDIODELAY", bufferDelayMs);
    }

    void SetUp() override { openMixer(); }

    void openMixer()
    {
        ASSERT_TRUE(mixer.open()) << mixer.deviceError();
        ASSERT_EQ(mixer.mode(), AudioOutputMode::Device);
    }

    AudioSampleId load(const std::vector<uint8_t>& bytes)
    {
        const AudioSampleId id = mixer.loadSample(bytes.data(), bytes.size());
        EXPECT_NE(id, kNoAudioSample);
        return id;
    }

    // Waits until the device has written `frames` frames from the first that sounds on; false
    // when it wrote nothing more for a minute.
    bool waitForSound(size_t frames)
    {
        size_t written = 0;
        for (uint64_t grew = Platform::milliseconds(); Platform::milliseconds() - grew < 60000;) {
            const std::vector<int16_t> out = readRaw(m_File);
            if (out.size() / 2 >= firstSound(out, 100) + frames)
                return true;
            if (out.size() != written) {
                written = out.size();
                grew = Platform::milliseconds();
            }
            Platform::sleepMilliseconds(5);
        }
        return false;
    }

    std::vector<int16_t> capture()
    {
        mixer.close();
        return readRaw(m_File);
    }

    // The frames written once `frames` of them sound.
    std::vector<int16_t> captureSound(size_t frames)
    {
        waitForSound(frames);
        return capture();
    }

    void checkLevelAndPan()
    {
        const AudioSampleId sample = load(wavBytes(constant(0.5f, 4410, 1), 1, kRate));
        mixer.setSampleLoop(sample, true);
        const AudioChannelId channel = mixer.play(sample, true);
        mixer.setVolume(channel, 128);
        mixer.setPan(channel, 0);
        mixer.setPaused(channel, false);
        const std::vector<int16_t> out = captureSound(4001);
        const size_t start = firstSound(out, 100);
        ASSERT_LT(start + 4000, out.size() / 2);
        EXPECT_NEAR(mean(out, 0, start, start + 4000), kHalf * 128 / 255.0, 1.0);
        EXPECT_EQ(peak(out, 1, 0, out.size() / 2), 0);
    }

    void checkRateAndMasterVolume()
    {
        const AudioSampleId sample = load(wavBytes(tone(441.0, 0.5f, kRate, kRate, 1), 1, kRate));
        mixer.setSampleLoop(sample, true);
        mixer.setEffectsMasterVolume(64);
        const AudioChannelId channel = mixer.play(sample, true);
        mixer.setFrequency(channel, kRate * 2);
        mixer.setPaused(channel, false);
        const std::vector<int16_t> out = captureSound(8821);
        const size_t start = firstSound(out, 100);
        ASSERT_LT(start + 8820, out.size() / 2);
        EXPECT_NEAR(frequency(out, 0, start, start + 8820, kRate), 882.0, 6.0);
        EXPECT_NEAR(peak(out, 0, start, start + 8820), kHalf * 64 / 255.0, 30.0);
    }

    void checkLoopedSampleAndOneShot()
    {
        const AudioSampleId looped = load(wavBytes(constant(0.5f, 500, 1), 1, kRate));
        mixer.setSampleLoop(looped, true);
        const AudioSampleId once = load(wavBytes(constant(-0.5f, 500, 1), 1, kRate));
        const AudioChannelId loopChannel = mixer.play(looped, true);
        mixer.setPan(loopChannel, 0);
        const AudioChannelId onceChannel = mixer.play(once, true);
        mixer.setPan(onceChannel, 255);
        mixer.setPaused(loopChannel, false);
        mixer.setPaused(onceChannel, false);
        // The one-shot's 500 frames are long done once the loop has sounded for 5,000.
        EXPECT_TRUE(waitForSound(5001));
        EXPECT_TRUE(mixer.isPlaying(loopChannel));
        EXPECT_FALSE(mixer.isPlaying(onceChannel));
        const std::vector<int16_t> out = capture();
        const size_t start = firstSound(out, 100);
        const size_t frames = out.size() / 2;
        ASSERT_GT(frames, start + 5000);
        // The loop fills everything after its start; the one-shot only its 500 frames.
        EXPECT_NEAR(mean(out, 0, start, frames), kHalf, 1.0);
        EXPECT_NEAR(mean(out, 1, start, start + 500), -kHalf, 1.0);
        EXPECT_EQ(peak(out, 1, start + 501, frames), 0);
    }

    VQ2Test::TempDir m_Dir;
    std::string m_File;
    EnvGuard m_Driver;
    EnvGuard m_Target;
    std::optional<EnvGuard> m_Delay;
    AudioMixer mixer;
};

// A device whose thread runs late, as on a loaded machine: it writes a buffer of 23 ms every
// 150 ms.
class AudioLateDiskTest : public AudioDiskTest {
protected:
    AudioLateDiskTest() : AudioDiskTest("150") {}
};

TEST_F(AudioDiskTest, LevelAndPanReachTheDevice)
{
    checkLevelAndPan();
}

TEST_F(AudioDiskTest, RateAndMasterVolumeReachTheDevice)
{
    checkRateAndMasterVolume();
}

TEST_F(AudioDiskTest, LoopedSampleSoundsUntilStoppedAndOneShotDoesNot)
{
    checkLoopedSampleAndOneShot();
}

// What the mixer gave the device is read once the device has it, however late that is.
TEST_F(AudioLateDiskTest, LevelPanRateAndLoopsReachADeviceThatRunsLate)
{
    const std::pair<const char*, std::function<void()>> checks[] = {
        {"level and pan", [this] { checkLevelAndPan(); }},
        {"rate and master volume", [this] { checkRateAndMasterVolume(); }},
        {"a looped sample and a one-shot", [this] { checkLoopedSampleAndOneShot(); }},
    };
    for (const auto& [what, check] : checks) {
        SCOPED_TRACE(what);
        if (!mixer.isOpen())
            openMixer();
        check();
    }
}

TEST_F(AudioDiskTest, StreamFiresItsSyncPointsInOrderOnThePollingThread)
{
    const std::vector<uint8_t> bytes = oggBytes(tone(440.0, 0.5f, kRate / 5, kRate, 2), 2, kRate);
    const AudioStreamId stream = mixer.openStreamMemory(bytes.data(), bytes.size(), true);
    ASSERT_NE(stream, kNoAudioStream);
    mixer.addSyncPoint(stream, 6000, "2");
    mixer.addSyncPoint(stream, 1000, "1");
    mixer.addSyncPoint(stream, 7000, "3");
    std::vector<std::string> names;
    const std::thread::id polling = std::this_thread::get_id();
    mixer.setSyncCallback(stream, [&](const AudioSyncEvent& event) {
        EXPECT_EQ(std::this_thread::get_id(), polling);
        names.push_back(event.name);
    });
    const AudioChannelId channel = mixer.playStream(stream);
    mixer.setVolumeAbsolute(channel, 255);
    // Three passes of the 0.2 s loop pass each point three times, at the device's pace.
    for (const uint64_t since = Platform::milliseconds();
         names.size() < 9 && Platform::milliseconds() - since < 60000;) {
        mixer.pollEvents();
        Platform::sleepMilliseconds(5);
    }
    const std::vector<int16_t> out = captureSound(4411);
    ASSERT_GE(names.size(), 9u);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], std::to_string(i % 3 + 1)) << i;
    const size_t start = firstSound(out, 100);
    ASSERT_LT(start + 4410, out.size() / 2);
    EXPECT_NEAR(frequency(out, 0, start, start + 4410, kRate), 440.0, 15.0);
}

TEST_F(AudioDiskTest, CallsFromTheMainThreadRaceSafelyWithMixingAndFeeding)
{
    const std::vector<uint8_t> effect = wavBytes(tone(600.0, 0.2f, 3000, kRate, 1), 1, kRate);
    const std::vector<uint8_t> music = oggBytes(tone(220.0, 0.2f, kRate / 4, kRate, 2), 2, kRate);
    AudioSampleId sample = load(effect);
    AudioStreamId stream = mixer.openStreamMemory(music.data(), music.size(), true);
    mixer.addSyncPoint(stream, 100);
    int syncs = 0;
    mixer.setSyncCallback(stream, [&syncs](const AudioSyncEvent&) { ++syncs; });
    std::vector<AudioChannelId> channels;
    const uint64_t until = Platform::milliseconds() + 600;
    for (unsigned step = 0; Platform::milliseconds() < until; ++step) {
        switch (step % 8) {
        case 0:
            channels.push_back(mixer.play(sample));
            break;
        case 1:
            mixer.setPan(channels[step % channels.size()], static_cast<int>(step % 256));
            mixer.setFrequency(channels[step % channels.size()], 20000 + static_cast<int>(step % 50000));
            break;
        case 2:
            mixer.playStream(stream);
            mixer.setStreamTime(stream, step % 200);
            break;
        case 3:
            mixer.stop(channels[(step * 7) % channels.size()]);
            break;
        case 4:
            if (step % 64 == 4) {
                mixer.freeSample(sample);
                sample = load(effect);
            }
            break;
        case 5:
            if (step % 128 == 5) {
                mixer.closeStream(stream);
                stream = mixer.openStreamMemory(music.data(), music.size(), step % 256 == 5);
                mixer.addSyncPoint(stream, 100);
                mixer.setSyncCallback(stream, [&syncs](const AudioSyncEvent&) { ++syncs; });
            }
            break;
        case 6:
            mixer.pollEvents();
            break;
        default:
            if (channels.size() > 1000)
                channels.erase(channels.begin(), channels.begin() + 500);
            Platform::sleepMilliseconds(0);
            break;
        }
    }
    EXPECT_LE(mixer.playingChannels(), kAudioChannelCount);
    mixer.stopAll();
    EXPECT_EQ(mixer.playingChannels(), 0);
}

TEST(AudioSilentTest, WithoutADeviceEverythingWorksAndTimeStillPasses)
{
    EnvGuard driver("SDL_AUDIODRIVER", "no-such-driver");
    AudioMixer mixer;
    EXPECT_FALSE(mixer.open());
    EXPECT_EQ(mixer.mode(), AudioOutputMode::Silent);
    EXPECT_EQ(mixer.lastError(), AudioError::NoDevice);
    EXPECT_FALSE(mixer.deviceError().empty());
    EXPECT_TRUE(mixer.isOpen());

    const std::vector<uint8_t> shortSound = wavBytes(constant(0.5f, 2205, 1), 1, kRate); // 50 ms
    const AudioChannelId channel = mixer.play(mixer.loadSample(shortSound.data(), shortSound.size()));
    ASSERT_GE(channel, 0);
    const std::vector<uint8_t> music = wavBytes(constant(0.25f, kRate, 1), 1, kRate);
    const AudioStreamId stream = mixer.openStreamMemory(music.data(), music.size(), true);
    mixer.addSyncPoint(stream, 2205);
    int syncs = 0;
    mixer.setSyncCallback(stream, [&syncs](const AudioSyncEvent&) { ++syncs; });
    mixer.playStream(stream);
    EXPECT_TRUE(mixer.isPlaying(channel));

    Platform::sleepMilliseconds(200);
    mixer.pollEvents();
    EXPECT_FALSE(mixer.isPlaying(channel));
    EXPECT_EQ(syncs, 1);
    EXPECT_GE(mixer.streamTime(stream), 190u);
    EXPECT_LT(mixer.streamTime(stream), 1000u);
}

} // namespace
