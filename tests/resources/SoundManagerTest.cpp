// The sound manager on a sound layer run by hand: each game frame renders its milliseconds of
// output and then runs the manager's frame task with them.

#include "SoundFixtures.h"

#include "AudioTestSounds.h"

#include "core/Message.h"
#include "core/MessageSender.h"
#include "resources/Sound.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"

#include <cmath>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Length of one game frame. Fades and switches are noticed only when a frame runs, so the timing
// checks allow one frame of lateness.
constexpr int kFrameMs = 20;

// The two pieces of music are constant levels, 0.5 and 0.25, so the mean of the rendered output
// tells which one is heard and how loudly. Both last three seconds, longer than the fades tested
// here.
class SoundManagerTest : public SoundFixture {
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        musicA = makeStream(writeWav("a.wav", 3.0, 0.5f));
        musicB = makeStream(writeWav("b.wav", 3.0, 0.25f));
    }

    // Reads the volume the mixer really applies, on a scale from 0 to 255, as opposed to the
    // stream's own fade and volume factors.
    int channelVolume(const std::shared_ptr<SoundStream>& stream) const { return mixer->volume(stream->channel); }

    std::shared_ptr<SoundStream> musicA;
    std::shared_ptr<SoundStream> musicB;
};

// Out-of-range volumes end at the nearest bound, 1.5 at 1 and -0.2 at 0. The master is scaled to
// 255 and truncated: 0.5 * 255 = 127.5 gives 127.
TEST_F(SoundManagerTest, VolumesAreClampedAndSetTheEffectsMaster)
{
    sound->setMusicVolume(1.5f);
    sound->setSoundVolume(-0.2f);
    EXPECT_FLOAT_EQ(sound->getMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(sound->getSoundVolume(), 0.0f);
    EXPECT_EQ(mixer->effectsMasterVolume(), 0);
    sound->setSoundVolume(0.5f);
    EXPECT_EQ(mixer->effectsMasterVolume(), 127);
}

TEST_F(SoundManagerTest, MusicChannelTakesFadeOwnAndMusicVolumeButNotTheEffectsMaster)
{
    auto halfLoud = makeStream("a.wav", 0.5f);
    sound->setSoundVolume(0.0f);
    ASSERT_TRUE(sound->playMusic(nullptr, halfLoud));
    // Fade 1 times own volume 0.5 times music volume 1 times 255 is 127.5, truncated to 127. The
    // wave's level of 0.5 at half volume then gives an output of 0.25, although the effects master
    // is 0.
    EXPECT_EQ(channelVolume(halfLoud), 127);
    const std::vector<int16_t> out = render(50);
    EXPECT_NEAR(AudioTest::mean(out, 0, 100, out.size() / 2), 0.25 * 32767, 300);

    // The music volume reaches the music at its next volume update.
    sound->setMusicVolume(0.5f);
    EXPECT_EQ(channelVolume(halfLoud), 127);
    frame(kFrameMs);
    // The frame task applies the new factor: 1 * 0.5 * 0.5 * 255 = 63.75, truncated to 63.
    EXPECT_EQ(channelVolume(halfLoud), 63);
    // Asking for the stream that is already playing is accepted and reports success.
    EXPECT_TRUE(sound->playMusic(halfLoud, halfLoud));
}

TEST_F(SoundManagerTest, MinimiseAndFocusSilenceEverythingAndRestoreIt)
{
    MessageSender sender;
    sender.addListener(sound.get());
    ASSERT_TRUE(sound->playMusic(nullptr, musicA));
    frame(kFrameMs);

    struct Step {
        int32_t id;
        bool value;
        bool silent;
    };
    // Each silencing message is followed by the one that undoes it. The final MSG_RESTORED carries
    // no value and arrives when sound is already on, so it must change nothing.
    const Step steps[] = {{MSG_MINIMIZED, true, true},
                          {MSG_MINIMIZED, false, false},
                          {MSG_ACTIVATE, false, true},
                          {MSG_ACTIVATE, true, false},
                          {MSG_RESTORED, false, false}};
    for (const Step& step : steps) {
        if (step.id == MSG_RESTORED)
            sender.send(Message(MSG_RESTORED));
        else
            sender.send(boolMessage(step.id, step.value));
        // The frame must run before the measurement, because the music channel takes its volume
        // from the manager's task.
        frame(kFrameMs);
        const std::vector<int16_t> out = render(40);
        SCOPED_TRACE(std::to_string(step.id) + (step.value ? " true" : " false"));
        EXPECT_EQ(sound->isWindowMuted(), step.silent);
        EXPECT_EQ(mixer->effectsMasterVolume(), step.silent ? 0 : 255);
        EXPECT_EQ(channelVolume(musicA), step.silent ? 0 : 255);
        EXPECT_NEAR(AudioTest::mean(out, 0, 0, out.size() / 2), step.silent ? 0.0 : 0.5 * 32767, 300);
        // Silenced, not stopped.
        EXPECT_TRUE(mixer->isPlaying(musicA->channel));
    }

    // A volume change while the window is inactive does not bring the effects back.
    sender.send(boolMessage(MSG_ACTIVATE, false));
    // The new volume is remembered while the master stays at 0, and it is applied on activation:
    // 0.8 * 255 = 204.
    sound->setSoundVolume(0.8f);
    EXPECT_EQ(mixer->effectsMasterVolume(), 0);
    sender.send(boolMessage(MSG_ACTIVATE, true));
    EXPECT_EQ(mixer->effectsMasterVolume(), 204);
}

TEST_F(SoundManagerTest, CrossFadeFollowsItsTimingsToWithinOneFrame)
{
    ASSERT_TRUE(sound->playMusic(nullptr, musicA));
    frame(kFrameMs);
    // The outgoing music gets 1000 ms to fade out, while the incoming one has a delay and a
    // fade-in of 100 ms each. Counted from this call, musicB should become audible after 100 ms
    // and full at 200 ms, and musicA silent at 1000 ms.
    sound->crossFadeMusic(musicB, 1000, 1.0f, 100, 100, SoundManager::kModeLoop);
    ASSERT_TRUE(sound->isCrossFading());
    ASSERT_TRUE(musicB->isOpen());

    // -1 means not seen yet. Each variable keeps the time of the first frame in which its
    // condition held, so later frames cannot overwrite it.
    int audibleAt = -1, fullAt = -1, silentAt = -1, swappedAt = -1;
    for (int t = kFrameMs; t <= 1200; t += kFrameMs) {
        frame(kFrameMs);
        if (t == 100) {
            // The delay ran out: the incoming music starts again from its beginning, still silent.
            EXPECT_EQ(mixer->streamTime(musicB->handle), 0u);
            EXPECT_EQ(channelVolume(musicB), 0);
        }
        if (audibleAt < 0 && musicB->fadeVolume > 0.0f)
            audibleAt = t;
        if (fullAt < 0 && musicB->fadeVolume == 1.0f)
            fullAt = t;
        if (silentAt < 0 && musicA->fadeVolume == 0.0f)
            silentAt = t;
        if (swappedAt < 0 && sound->getCurrentStream() == musicB)
            swappedAt = t;
    }
    // Strictly after 100, because the frame at 100 ms only restarts the stream at volume 0. The
    // first audible frame is therefore the one at 120 ms.
    EXPECT_GT(audibleAt, 100);
    EXPECT_LE(audibleAt, 100 + kFrameMs);
    EXPECT_GE(fullAt, 200);
    EXPECT_LE(fullAt, 200 + kFrameMs);
    EXPECT_GE(silentAt, 1000);
    EXPECT_LE(silentAt, 1000 + kFrameMs);
    // The swap belongs to the same frame in which the old music reaches silence, so no frame is
    // left with a silent current stream.
    EXPECT_EQ(swappedAt, silentAt);
    EXPECT_FALSE(sound->isCrossFading());
    EXPECT_FALSE(musicA->isOpen());
    EXPECT_EQ(musicA->channel, kNoAudioChannel);
    EXPECT_EQ(channelVolume(musicB), 255);
    const std::vector<int16_t> out = render(40);
    EXPECT_NEAR(AudioTest::mean(out, 0, 0, out.size() / 2), 0.25 * 32767, 300);
}

TEST_F(SoundManagerTest, CrossFadeFromSilenceFadesTheMusicIn)
{
    sound->crossFadeMusic(musicB, 1000, 1.0f, 100, 100, SoundManager::kModeLoop);
    // Twelve frames make 240 ms, enough for the 100 ms delay and the 100 ms fade-in with two
    // frames to spare. With nothing playing, the swap does not wait for the 1000 ms fade-out.
    for (int t = 0; t < 240; t += kFrameMs)
        frame(kFrameMs);
    EXPECT_EQ(sound->getCurrentStream(), musicB);
    EXPECT_FALSE(sound->isCrossFading());
    EXPECT_EQ(channelVolume(musicB), 255);
}

TEST_F(SoundManagerTest, CrossFadeToThePlayingMusicOnlyFadesIt)
{
    ASSERT_TRUE(sound->playMusic(nullptr, musicA));
    // A different object for the same file. The manager recognises the music by its file, keeps
    // musicA in its slot and leaves the new stream unopened, so the playback does not restart.
    auto sameFile = makeStream("a.wav");
    sound->crossFadeMusic(sameFile, 1000, 0.5f, 100, 100, SoundManager::kModeLoop);
    EXPECT_FALSE(sound->isCrossFading());
    EXPECT_EQ(sound->getCurrentStream(), musicA);
    EXPECT_FALSE(sameFile->isOpen());
    for (int t = 0; t < 1000; t += kFrameMs)
        frame(kFrameMs);
    // Fifty frames of 20 ms complete the fade. The tolerances absorb rounding from the many small
    // steps.
    EXPECT_NEAR(musicA->fadeVolume, 0.5f, 1e-4);
    EXPECT_NEAR(channelVolume(musicA), 127, 1);
    EXPECT_TRUE(mixer->isPlaying(musicA->channel));
}

// Only 40 ms of the first cross-fade have passed, so musicB is still within its delay. The second
// request closes musicA and makes musicB current immediately, without another frame, which frees
// the next slot for musicC.
TEST_F(SoundManagerTest, CrossFadeDuringAnotherFinishesTheFirstAtOnce)
{
    auto musicC = makeStream(writeWav("c.wav", 1.0, 0.1f));
    ASSERT_TRUE(sound->playMusic(nullptr, musicA));
    sound->crossFadeMusic(musicB, 1000, 1.0f, 100, 100, SoundManager::kModeLoop);
    frame(kFrameMs);
    frame(kFrameMs);
    sound->crossFadeMusic(musicC, 1000, 1.0f, 100, 100, SoundManager::kModeLoop);
    EXPECT_FALSE(musicA->isOpen());
    EXPECT_EQ(sound->getCurrentStream(), musicB);
    EXPECT_EQ(sound->getNextStream(), musicC);
    EXPECT_TRUE(sound->isCrossFading());
    EXPECT_TRUE(musicC->isOpen());
}

// NaN needs its own case because comparisons with it are false, so a plain clamp could let it
// through; here it must end at 0. A target of 0 must still complete the swap, even though the
// incoming music never becomes audible.
TEST_F(SoundManagerTest, CrossFadeToATargetOutsideTheRangeEndsAtTheNearestBound)
{
    struct Case {
        float target;
        float reached;
    };
    for (const Case& c : {Case{1.5f, 1.0f}, Case{-0.5f, 0.0f}, Case{std::nanf(""), 0.0f}}) {
        SCOPED_TRACE(c.target);
        auto outgoing = makeStream("a.wav");
        auto incoming = makeStream("b.wav");
        ASSERT_TRUE(sound->playMusic(nullptr, outgoing));
        sound->crossFadeMusic(incoming, 100, c.target, 100, 0, SoundManager::kModeLoop);
        for (int t = 0; t < 200; t += kFrameMs)
            frame(kFrameMs);
        EXPECT_FALSE(sound->isCrossFading());
        EXPECT_EQ(sound->getCurrentStream(), incoming);
        EXPECT_FALSE(outgoing->isOpen());
        EXPECT_FLOAT_EQ(incoming->fadeVolume, c.reached);
    }
}

// The failed stream stays current without being open, so the frame task must cope with a closed
// stream in the slot.
TEST_F(SoundManagerTest, MusicThatCannotOpenReportsFalseAndStaysInItsSlot)
{
    auto missing = makeStream("missing.ogg");
    EXPECT_FALSE(sound->playMusic(nullptr, missing));
    EXPECT_EQ(sound->getCurrentStream(), missing);
    EXPECT_FALSE(missing->isOpen());
    frame(kFrameMs);
}

TEST_F(SoundManagerTest, ExtraStreamPlaysOnceBesideTheMusic)
{
    ASSERT_TRUE(sound->playMusic(nullptr, musicA));
    // The playing music is not started a second time as the extra stream: the call succeeds but
    // leaves the extra slot empty.
    EXPECT_TRUE(sound->playExtraStream(musicA));
    EXPECT_FALSE(sound->getExtraStream());

    auto jingle = makeStream(writeWav("jingle.wav", 0.1, 0.25f));
    ASSERT_TRUE(sound->playExtraStream(jingle));
    std::vector<int16_t> out = render(50);
    // Both streams add up: 0.5 + 0.25 = 0.75 of full scale.
    EXPECT_NEAR(AudioTest::mean(out, 0, 100, out.size() / 2), 0.75 * 32767, 400);
    sound->setMusicVolume(0.5f);
    // Unlike the music, the extra stream takes the new volume without waiting for a frame: 0.5 *
    // 255 truncates to 127.
    EXPECT_EQ(channelVolume(jingle), 127);
    // Now 150 ms have been rendered, past the jingle's 100 ms. Using render instead of frame keeps
    // the manager's task out, so closing the ended stream is left to stopExtraStream.
    render(100);
    EXPECT_TRUE(mixer->streamEnded(jingle->handle));
    EXPECT_TRUE(sound->stopExtraStream());
    EXPECT_FALSE(jingle->isOpen());
    EXPECT_EQ(sound->getExtraStream(), jingle);
    // The slot still holds the jingle, but with the stream closed there is nothing to stop, hence
    // false.
    EXPECT_FALSE(sound->stopExtraStream());
}

TEST_F(SoundManagerTest, QueuedMusicStartsAtTheNextSyncPoint)
{
    musicA->syncPoints.push_back(kRate / 10); // 100 ms
    std::vector<BaseObject*> events;
    sound->getMusicEvent().m_Callback = [&events](BaseObject*, BaseObject* sender) { events.push_back(sender); };
    ASSERT_TRUE(sound->playMusic(nullptr, musicA));
    frame(kFrameMs);
    // The queued stream is opened in advance but not played, so it is ready when the sync point
    // arrives.
    ASSERT_TRUE(sound->queueMusic(musicB, true, SoundManager::kModeLoop));
    EXPECT_TRUE(sound->isWaitingForSync());
    EXPECT_EQ(sound->getCurrentStream(), musicA);
    EXPECT_TRUE(musicB->isOpen());
    EXPECT_FALSE(mixer->isPlaying(musicB->channel));

    int switchedAt = -1;
    // Starts at the second frame because one has already been rendered, so t equals the play
    // position of musicA. The switch is due at 100 ms and may be seen one frame later.
    for (int t = 2 * kFrameMs; t <= 200 && switchedAt < 0; t += kFrameMs) {
        frame(kFrameMs);
        if (sound->getCurrentStream() == musicB)
            switchedAt = t;
    }
    EXPECT_GE(switchedAt, 100);
    EXPECT_LE(switchedAt, 100 + kFrameMs);
    EXPECT_FALSE(sound->isWaitingForSync());
    EXPECT_FALSE(musicA->isOpen());
    EXPECT_TRUE(mixer->isPlaying(musicB->channel));
    ASSERT_EQ(events.size(), 1u);
    // The event reports the music whose sync point was reached, not the one that takes over.
    EXPECT_EQ(events[0], musicA.get());
}

// Loops are addressed as "name:section". The rain lasts only 100 ms, so it can still be playing
// after a longer render only if it loops.
class SoundLoopTest : public SoundManagerTest {
protected:
    void SetUp() override
    {
        SoundManagerTest::SetUp();
        addSound("rain", "sfx", writeWav("rain.wav", 0.1));
        addSound("bird", "sfx", writeWav("bird.wav", 0.5));
    }
};

TEST_F(SoundLoopTest, LoopSoundTwiceKeepsOneLoopThatStopLoopEnds)
{
    lua->doString("vqx.loopSound('rain:sfx')");
    const AudioChannelId first = sound->loopChannel("rain:sfx");
    ASSERT_GE(first, 0);
    lua->doString("vqx.loopSound('rain:sfx')");
    // The second call ends the first loop and starts another, so the old channel id is dead while
    // exactly one channel plays.
    EXPECT_FALSE(mixer->isPlaying(first));
    EXPECT_EQ(mixer->playingChannels(), 1);
    render(300);
    EXPECT_TRUE(mixer->isPlaying(sound->loopChannel("rain:sfx")));
    lua->doString("vqx.stopLoop('rain:sfx')");
    EXPECT_EQ(mixer->playingChannels(), 0);
    EXPECT_EQ(sound->loopChannel("rain:sfx"), kNoAudioChannel);
}

TEST_F(SoundLoopTest, StopLoopAfterStopAllLoopsLeavesOtherSoundsAlone)
{
    sound->loopSound("rain:sfx");
    lua->doString("vqx.stopAllLoops()");
    EXPECT_EQ(mixer->playingChannels(), 0);
    // The bird takes the slot the loop played on.
    std::shared_ptr<Sound> bird = app->getResourceManager()->getPayload<Sound>("bird", "sfx");
    const int birdChannel = bird->play(1, 0, 1, false);
    ASSERT_GE(birdChannel, 0);
    // The low five bits of a channel id name the slot, while the full id tells one play from
    // another. The remembered loop id is stale by now but shares the bird's slot, so stopLoop must
    // not act on the slot alone.
    EXPECT_EQ(birdChannel & 31, sound->loopChannel("rain:sfx") & 31);
    sound->stopLoop("rain:sfx");
    EXPECT_TRUE(mixer->isPlaying(birdChannel));
}

TEST_F(SoundLoopTest, UnknownOrMalformedNamesStartNothing)
{
    // In order: a sound missing from a known section, a name without a section, an unknown section
    // and an empty text.
    for (const char* text : {"snow:sfx", "rain", "rain:other", ""}) {
        sound->loopSound(text);
        EXPECT_EQ(sound->loopChannel(text), kNoAudioChannel) << text;
    }
    EXPECT_EQ(mixer->playingChannels(), 0);
    sound->stopLoop("never");
}

// The functions stay registered in the Lua state, which outlives the manager here, so calling them
// afterwards must do nothing.
TEST_F(SoundLoopTest, LuaFunctionsOutliveTheManagerHarmlessly)
{
    sound.reset();
    lua->doString("vqx.loopSound('rain:sfx') vqx.stopLoop('rain:sfx') vqx.stopAllLoops()");
    EXPECT_EQ(mixer->playingChannels(), 0);
}

} // namespace
