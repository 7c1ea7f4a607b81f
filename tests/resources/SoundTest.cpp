// Sounds and sound resources on the sound layer, run by hand.

#include "SoundFixtures.h"

#include "AudioTestSounds.h"

#include "core/PropertyNode.h"
#include "core/PropertyValue.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSound.h"
#include "resources/Sound.h"
#include "resources/SoundSystem.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

#include <chrono>
#include <ostream>
#include <thread>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Fixture for the sound tests. They reach the running layer through the inherited sound and mixer,
// and some tests replace sound with a manager of their own, so code that uses mixer must run while
// the fixture's own layer is still in place.
class SoundTest : public SoundFixture {
protected:
    // Makes a sound with its own factors and loads the file into it. The default pan of 1 is a
    // factor on the caller's pan, so 1 is neutral here and does not mean right. A failed load is
    // recorded as a test failure, but the sound is still returned.
    std::shared_ptr<Sound> loaded(const std::string& file, float volume = 1, float pan = 1, float pitch = 1)
    {
        auto result = std::make_shared<Sound>(volume, pan, pitch);
        EXPECT_EQ(result->load(file, 0), 0);
        return result;
    }
};

// One row of the play table: the own factors go to the constructor, the next three to play(), and
// the last three are the integers the mixer must then report for the channel.
struct PlayCase {
    const char* name;
    float ownVolume, ownPan, ownPitch;
    float volume, pan, pitch;
    int channelVolume, channelPan, frequency;
};

// GoogleTest finds this overload by argument type and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const PlayCase& c, std::ostream* out)
{
    *out << c.name;
}

class SoundPlayTest : public SoundTest, public ::testing::WithParamInterface<PlayCase> {};

// Volume is scaled to 0..255 and truncated, so 0.5 gives 127. Pan runs from 1 to 255 around 128:
// own pan 0.5 times the caller's 1 gives 128 + 63.5, kept as 191. Frequency is 44100 times both
// pitches, held between 100 and 705600, which is 16 times the rate, so a pitch of 20 ends there.
TEST_P(SoundPlayTest, ChannelTakesTheProductOfOwnAndCallersFactors)
{
    const PlayCase& c = GetParam();
    // Set for every case, though only a negative volume may pick it up: 0.2 * 255 is 51. That case
    // also has an own volume of 0.5, so 51 shows that the own volume does not scale the music
    // volume.
    sound->setMusicVolume(0.2f);
    auto played = loaded(writeWav("a.wav", 0.5), c.ownVolume, c.ownPan, c.ownPitch);
    const int channel = played->play(c.volume, c.pan, c.pitch, false);
    // The channel number indexes the mixer queries below, so a refused play, answered with -1, has
    // to end the test here.
    ASSERT_GE(channel, 0);
    EXPECT_EQ(mixer->volume(channel), c.channelVolume);
    EXPECT_EQ(mixer->pan(channel), c.channelPan);
    EXPECT_EQ(mixer->frequency(channel), c.frequency);
    EXPECT_FALSE(mixer->isPaused(channel));
}

// The lambda turns each case name into the test's name suffix, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Factors, SoundPlayTest,
                         ::testing::Values(PlayCase{"plain", 1, 1, 1, 1, 0, 1, 255, 128, 44100},
                                           PlayCase{"louderThanFullIsFull", 1, 1, 1, 2, 0, 1, 255, 128, 44100},
                                           PlayCase{"ownVolumeHalves", 0.5f, 1, 1, 1, 0, 1, 127, 128, 44100},
                                           PlayCase{"negativeVolumeIsMusicVolume", 0.5f, 1, 1, -1, 0, 1, 51, 128,
                                                    44100},
                                           PlayCase{"panLeftIsOne", 1, 1, 1, 1, -1, 1, 255, 1, 44100},
                                           PlayCase{"panRight", 1, 1, 1, 1, 1, 1, 255, 255, 44100},
                                           PlayCase{"ownPanScales", 1, 0.5f, 1, 1, 1, 1, 255, 191, 44100},
                                           PlayCase{"pitchAboveLimit", 1, 1, 1, 1, 0, 20, 255, 128, 705600},
                                           PlayCase{"pitchZeroIsLowest", 1, 1, 1, 1, 0, 0, 255, 128, 100},
                                           PlayCase{"ownPitchDoubles", 1, 1, 2, 1, 0, 1, 255, 128, 88200}),
                         [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

TEST_F(SoundTest, OutputFollowsLevelPanAndRate)
{
    // A constant signal makes the mean a direct measure of gain: level 0.5 at volume 0.5 gives
    // 0.25 of full scale, about 8192, on the left. Full left pan must leave the right channel near
    // zero.
    auto dc = loaded(writeWav("dc.wav", 0.5, 0.5f));
    ASSERT_GE(dc->play(0.5f, -1.0f, 1.0f, false), 0);
    std::vector<int16_t> out = render(50);
    // The samples are interleaved stereo, so half the vector's size is the frame count. The first
    // ten frames are left out of the mean.
    EXPECT_NEAR(AudioTest::mean(out, 0, 10, out.size() / 2), 0.25 * 32767, 300);
    EXPECT_LT(std::abs(AudioTest::mean(out, 1, 10, out.size() / 2)), 300);
    // Ends the constant signal, which would otherwise be mixed into the tone measured next.
    mixer->stopAll();

    auto tone = loaded(writeWav("tone.wav", 1.0, 0.5f, kRate, 1000.0));
    // At pitch 0.5 the samples are read at half speed, so the 1000 Hz tone has to come out at 500
    // Hz.
    ASSERT_GE(tone->play(1.0f, 0.0f, 0.5f, false), 0);
    out = render(200);
    EXPECT_NEAR(AudioTest::frequency(out, 0, 0, out.size() / 2, kRate), 500.0, 10.0);
}

TEST_F(SoundTest, LoopPlaysOnAndOnceEnds)
{
    auto shortSound = loaded(writeWav("short.wav", 0.1));
    // One sound plays on two channels at once, so looping has to be a property of the channel and
    // not of the shared sample.
    const int looped = shortSound->play(1, 0, 1, true);
    const int once = shortSound->play(1, 0, 1, false);
    // Renders well past the 0.1 s of the file, so the single play has run out while the loop has
    // started over.
    render(350);
    EXPECT_TRUE(mixer->isPlaying(looped));
    EXPECT_FALSE(mixer->isPlaying(once));
}

TEST_F(SoundTest, LengthIsInMillisecondsOfTheSoundsOwnRate)
{
    // A half-rate sound lasts as long as its frames at its own rate, not at the output rate.
    EXPECT_EQ(loaded(writeWav("slow.wav", 1.0, 0.5f, 22050))->getLengthMs(), 1000u);
    EXPECT_EQ(loaded(writeWav("fast.wav", 0.25))->getLengthMs(), 250u);
    // A sound that was never loaded has no sample and answers 0.
    EXPECT_EQ(Sound().getLengthMs(), 0u);
}

TEST_F(SoundTest, ResourceLoadsItsSoundOrReportsWhy)
{
    writeWav("ok.wav", 0.2);
    // The file exists and starts like a WAV but cannot be parsed, which separates a decoding
    // failure from a missing file.
    dir.write("broken.wav", "RIFF....not a sound at all");
    auto ok = addSound("ok", "sfx", "ok.wav");
    auto missing = addSound("missing", "sfx", "missing.wav");
    auto broken = addSound("broken", "sfx", "broken.wav");
    ResourceManager* resources = app->getResourceManager();

    std::shared_ptr<Sound> found = resources->getPayload<Sound>("ok", "sfx");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->getLengthMs(), 200u);
    // The manager hands out the resource's own sound, not a second copy of it.
    EXPECT_EQ(found, ok->getSound());

    EXPECT_FALSE(resources->getPayload<Sound>("missing", "sfx"));
    // Loaded means that loading was attempted: a resource that failed counts as loaded too and
    // keeps its error, so callers must check the payload or the error as well.
    EXPECT_TRUE(missing->isLoaded());
    EXPECT_EQ(missing->errorText(), "File not found.");
    EXPECT_FALSE(resources->getPayload<Sound>("broken", "sfx"));
    EXPECT_EQ(broken->getError(), ResourceObject::kErrorUnspecified);

    EXPECT_NE(ok->describe().find(" Object: 200 ms; Volume: 1.0; "), std::string::npos) << ok->describe();
    // Unloading clears the resource's own pointer even though found still holds the sound.
    ok->unload();
    EXPECT_FALSE(ok->getSound());
}

TEST_F(SoundTest, ResourceReadsItsFactorsFromXmlAndLua)
{
    // XML values arrive as strings and have to be converted to numbers. The leading slash of the
    // file is dropped, and the panning that is not given stays at 1.
    PropertyNode node("tone", "Sound");
    node.addValue(new PropertyValue("file", std::string("/sfx/tone.wav")));
    node.addValue(new PropertyValue("volume", std::string("0.5")));
    node.addValue(new PropertyValue("pitch", std::string("2")));
    auto fromXml = std::dynamic_pointer_cast<ResourceSound>(registry()->createSharedFromNode(&node));
    ASSERT_TRUE(fromXml);
    EXPECT_EQ(fromXml->getFile(), "sfx/tone.wav");
    EXPECT_FLOAT_EQ(fromXml->getVolume(), 0.5f);
    EXPECT_FLOAT_EQ(fromXml->getPanning(), 1.0f);
    EXPECT_FLOAT_EQ(fromXml->getPitch(), 2.0f);

    // The class name is 'Sound' in the table while the object made is a ResourceSound. A volume
    // that is not a number leaves the default of 1 in place.
    auto fromLua = std::dynamic_pointer_cast<ResourceSound>(
        registry()->createSharedFromTable(eval("{class = 'Sound', file = 'a.wav', panning = -1, volume = 'loud'}")));
    ASSERT_TRUE(fromLua);
    EXPECT_FLOAT_EQ(fromLua->getPanning(), -1.0f);
    EXPECT_FLOAT_EQ(fromLua->getVolume(), 1.0f);
    EXPECT_TRUE(eval("getClass('ResourceSound') ~= nil").toBoolean());
}

TEST_F(SoundTest, SoundsOfAStoppedLayerAreDeadHandles)
{
    auto played = loaded(writeWav("a.wav", 0.5));
    ASSERT_TRUE(played->hasSample());
    // Destroys the manager while played still refers to a sample of its layer.
    sound.reset();
    EXPECT_FALSE(SoundSystem::isRunning());
    // A new layer reuses the slot numbers; the old sound must not reach the new layer's sample.
    auto fresh = std::make_shared<AudioMixer>();
    fresh->openManual();
    sound.reset(new SoundManager(lua, fresh));
    // Both temporary byte vectors live until the end of the full expression, so the pointer taken
    // from the first stays valid during the call. The second is built only for its size.
    const AudioSampleId other =
        fresh->loadSample(AudioTest::wavBytes(AudioTest::constant(0.1f, 100, 1), 1, kRate).data(),
                          AudioTest::wavBytes(AudioTest::constant(0.1f, 100, 1), 1, kRate).size());
    // The premise of the test: if the two ids differed, the checks below would pass without
    // showing that an old handle is told apart from a new one with the same number.
    ASSERT_EQ(other, played->getSample());
    EXPECT_EQ(played->play(1, 0, 1, false), -1);
    EXPECT_EQ(played->getLengthMs(), 0u);
    // Destroying the old sound must not free the sample that now has its id, so the new layer's
    // sample still has its 100 frames.
    played.reset();
    EXPECT_EQ(fresh->sampleLength(other), 100u);
}

TEST_F(SoundTest, WithoutSoundEverythingIsSilentAndResourcesStillLoad)
{
    // A null mixer gives a manager that does not run. Loading must still succeed then, with a
    // sound that has no sample, so that scripts and resources work unchanged on a machine without
    // sound.
    sound.reset(new SoundManager(lua, nullptr));
    EXPECT_FALSE(sound->isRunning());
    writeWav("ok.wav", 0.2);
    auto resource = addSound("ok", "sfx", "ok.wav");
    std::shared_ptr<Sound> found = app->getResourceManager()->getPayload<Sound>("ok", "sfx");
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->hasSample());
    EXPECT_EQ(found->play(1, 0, 1, false), -1);
    EXPECT_EQ(found->getLengthMs(), 0u);
    EXPECT_EQ(resource->getError(), ResourceObject::kErrorNone);
    // Still a missing file is told.
    addSound("gone", "sfx", "gone.wav");
    EXPECT_FALSE(app->getResourceManager()->getPayload<Sound>("gone", "sfx"));
}

TEST_F(SoundTest, WithoutAnAudioDeviceTheManagerRunsSilent)
{
    // SDL picks its audio driver from this variable, so it has to be set before the manager is
    // created.
    EnvGuard driver("SDL_AUDIODRIVER", "no-such-driver");
    sound.reset(new SoundManager(lua));
    EXPECT_FALSE(sound->isRunning());
    EXPECT_FALSE(SoundSystem::isRunning());
    // Nothing is measured here: both calls just have to return on a manager that has no device.
    sound->run(16);
    sound->loopSound("ok:sfx");
    EXPECT_TRUE(eval("type(vqx.loopSound) == 'function'").toBoolean());
}

TEST_F(SoundTest, DiskDeviceHearsAPlayedTone)
{
    const std::string output = dir.path() + "/out.raw";
    // SDL's disk driver writes the output stream as raw samples to the named file, so the whole
    // path through a real device can be measured without hearing it.
    EnvGuard driver("SDL_AUDIODRIVER", "disk");
    EnvGuard target("SDL_DISKAUDIOFILE", output);
    // The old manager goes first. With the reset below alone, the new one would be constructed
    // while the old one still existed.
    sound.reset();
    sound.reset(new SoundManager(lua));
    ASSERT_TRUE(sound->isRunning());
    auto tone = loaded(writeWav("tone.wav", 0.3, 0.5f, kRate, 440.0));
    ASSERT_GE(tone->play(1, 0, 1, false), 0);
    // The device runs in real time, so this polls until the 0.3 s tone has ended, for at most 50 *
    // 20 ms, about one second.
    for (int i = 0; i < 50 && sound->getMixer()->playingChannels() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Shuts the device down before the file is read, so that the output is complete.
    sound.reset();
    const std::vector<int16_t> frames = AudioTest::readRaw(output);
    // Skips the silence written before the tone started. The window after it is a tenth of a
    // second, 44 periods of 440 Hz, and must fit into the recorded frames.
    const size_t start = AudioTest::firstSound(frames, 1000);
    ASSERT_LT(start + kRate / 10, frames.size() / 2);
    EXPECT_NEAR(AudioTest::frequency(frames, 0, start, start + kRate / 10, kRate), 440.0, 20.0);
}

} // namespace
