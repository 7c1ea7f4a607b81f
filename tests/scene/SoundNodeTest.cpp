// Sound nodes: retrigger rules, users and stops, the end of a play by time, screen panning, and
// the sound step of animations playing a real sound.

#include "SoundFixtures.h"

#include "AudioTestSounds.h"

#include "app/GameWindow.h"
#include "core/PropertyNode.h"
#include "core/PropertyStore.h"
#include "core/PropertyValue.h"
#include "resources/Sound.h"
#include "scene/ModifierSound.h"
#include "scene/SoundNode.h"
#include "script/ObjectFactory.h"

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Gives each test two registered sounds, one of 1 s and one of 0.5 s, and a node set to the longer
// one. Tests compare the node's own count of users with the channels that the mixer is really
// playing.
class SoundNodeTest : public SoundFixture {
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        addSound("second", "sfx", writeWav("second.wav", 1.0));
        addSound("half", "sfx", writeWav("half.wav", 0.5));
        node = SmartPtr<SoundNode>(new SoundNode(app->getResourceManager()->getPayload<Sound>("second", "sfx")));
    }

    // Nodes go before the application that made their Lua peers.
    void TearDown() override
    {
        node.reset();
        SoundFixture::TearDown();
    }

    // Plays once, without looping, and returns the mixer channel, or -1 if nothing could be
    // played.
    int play() { return node->play(1, 0, 1, false); }

    SmartPtr<SoundNode> node;
};

TEST_F(SoundNodeTest, RetriggerWaitsForTheMinimumInterval)
{
    const int first = play();
    ASSERT_GE(first, 0);
    node->tick(100);
    // Only 100 ms after the start, the play joins the sounding channel and just adds a user.
    EXPECT_EQ(play(), first);
    EXPECT_EQ(node->getUsers(), 2);
    EXPECT_EQ(mixer->playingChannels(), 1);
    // This brings the time since the first start to 250 ms, past the minimum interval, so the next
    // play opens a channel of its own while the first one sounds on.
    node->tick(150);
    const int second = play();
    EXPECT_NE(second, first);
    EXPECT_EQ(node->getUsers(), 3);
    EXPECT_EQ(mixer->playingChannels(), 2);

    // No tick separates this play from the last one, so only the forced restart can get it a new
    // channel.
    node->m_ForcedRestart = true;
    const int third = play();
    EXPECT_NE(third, second);
    EXPECT_EQ(mixer->playingChannels(), 3);
}

TEST_F(SoundNodeTest, LoopedPlayBeyondMaxUsersOnlyCounts)
{
    const int channel = node->play(1, 0, 1, true);
    node->tick(1000);
    // After 1000 ms the interval is no obstacle; the user limit is what keeps this play on the old
    // channel. Its false for looping doesn't end the loop either.
    EXPECT_EQ(node->play(1, 0, 1, false), channel);
    EXPECT_TRUE(node->isLooped());
    EXPECT_EQ(node->getUsers(), 2);
}

TEST_F(SoundNodeTest, StopsMatchThePlays)
{
    const int channel = play();
    play();
    // Each stop(false) takes away one user, and it returns true only when the last one goes and
    // the sound stops. With no users left it returns false.
    EXPECT_FALSE(node->stop(false));
    EXPECT_TRUE(mixer->isPlaying(channel));
    EXPECT_TRUE(node->stop(false));
    EXPECT_EQ(mixer->playingChannels(), 0);
    EXPECT_FALSE(node->stop(false));

    play();
    play();
    play();
    EXPECT_EQ(node->getUsers(), 3);
    // Passing true drops all three users in one call.
    EXPECT_TRUE(node->stop(true));
    EXPECT_EQ(node->getUsers(), 0);
    EXPECT_EQ(mixer->playingChannels(), 0);
}

TEST_F(SoundNodeTest, OncePlayEndsInTheFirstTickAfterItsLength)
{
    node->setSound(app->getResourceManager()->getPayload<Sound>("half", "sfx"));
    ASSERT_GE(play(), 0);
    // Ticks from 20 to 480 ms leave the play running; the one after the loop makes exactly 500 ms,
    // and reaching the length is enough to end it. No audio is rendered here, so the end comes
    // from the ticked time.
    for (int t = 20; t < 500; t += 20) {
        node->tick(20);
        ASSERT_EQ(node->getUsers(), 1) << t;
    }
    node->tick(20);
    EXPECT_EQ(node->getUsers(), 0);
    EXPECT_EQ(node->getChannel(), kNoAudioChannel);
}

TEST_F(SoundNodeTest, DestroyingTheNodeStopsItsSound)
{
    // The channel number is kept in a local because the node can't be asked for it once it is
    // gone.
    const int channel = play();
    node.reset();
    EXPECT_FALSE(mixer->isPlaying(channel));
}

TEST_F(SoundNodeTest, PansWithItsParentsScreenPosition)
{
    app->makeWindow(800, 600);
    // A parent placed on the screen; the node pans by its parent's screen x, the window's left
    // edge full left, its middle the centre and its right edge full right.
    SmartPtr<GameNode> parent(new GameNode("parent"));
    SmartPtr<SoundNode> child(new SoundNode(node->getSound()));
    GameNode::addChild(child.get(), parent.get());
    child->m_ScreenPosPanning = true;
    // Looping keeps the channel sounding through all the position changes below.
    const int channel = child->play(1, 0, 1, true);
    ASSERT_GE(channel, 0);

    struct PanCase {
        float x;
        int pan;
    };
    // The position maps to a pan from -1 to 1, and that to 1 to 255 around 128. For x = 600 the
    // pan is 0.5, and 128 + 0.5 * 127 = 191.5 is cut to 191. Positions outside the window stay at
    // the nearer edge's value.
    for (const PanCase& c : {PanCase{600, 191}, PanCase{0, 1}, PanCase{400, 128}, PanCase{800, 255}, PanCase{200, 64},
                             PanCase{-400, 1}, PanCase{1200, 255}}) {
        parent->setX(c.x);
        // Moving the parent changes nothing in the mixer by itself; the tick applies the new pan.
        child->tick(16);
        EXPECT_EQ(mixer->pan(channel), c.pan) << c.x;
    }
    // Heard on the left at the left edge.
    parent->setX(0);
    child->tick(16);
    std::vector<int16_t> left = render(50);
    // Samples of the two sides are interleaved, so half the vector's size is the number of frames.
    // Channel 0 is the left side, and the first 100 frames are skipped.
    EXPECT_GT(AudioTest::mean(left, 0, 100, left.size() / 2), 1.5 * AudioTest::mean(left, 1, 100, left.size() / 2));
    // With the maximum lowered, the right edge gives 0.5 instead of 1, the same mixer value as x =
    // 600 had before.
    child->m_PanMaxValue = 0.5f;
    parent->setX(800);
    child->tick(16);
    EXPECT_FLOAT_EQ(child->getPan(), 0.5f);
    EXPECT_EQ(mixer->pan(channel), 191);
    std::vector<int16_t> out = render(50);
    EXPECT_GT(AudioTest::mean(out, 1, 100, out.size() / 2), 1.5 * AudioTest::mean(out, 0, 100, out.size() / 2));
    child.reset();
    parent.reset();
}

TEST_F(SoundNodeTest, ReadsItsKeysFromXmlAndLua)
{
    PropertyNode xml("bell", "SoundNode");
    xml.addValue(new PropertyValue("sound", std::string("half")));
    xml.addValue(new PropertyValue("section", std::string("sfx")));
    xml.addValue(new PropertyValue("maxusers", 3));
    // Values given as text are converted, and the fraction of the interval is cut off: 50.7
    // becomes 50.
    xml.addValue(new PropertyValue("minstartinterval", std::string("50.7")));
    xml.addValue(new PropertyValue("screenpospanning", std::string("true")));
    xml.addValue(new PropertyValue("panminvalue", std::string("-0.5")));
    // The registry's temporary pointer lasts until the end of the statement, by which time fromXml
    // holds its own reference.
    SmartPtr<SoundNode> fromXml(dynamic_cast<SoundNode*>(registry()->createFromNode(&xml).get()));
    ASSERT_TRUE(fromXml);
    EXPECT_EQ(fromXml->getSound(), app->getResourceManager()->getPayload<Sound>("half", "sfx"));
    EXPECT_EQ(fromXml->m_MaxUsers, 3);
    EXPECT_EQ(fromXml->m_MinStartInterval, 50u);
    EXPECT_TRUE(fromXml->m_ScreenPosPanning);
    EXPECT_FLOAT_EQ(fromXml->m_PanMinValue, -0.5f);
    EXPECT_EQ(fromXml->getSoundLength(), 500u);

    // The Lua keys are in mixed case where the XML ones are all lower case. The interval is
    // truncated here too, from 20.9 to 20.
    SmartPtr<SoundNode> fromLua(dynamic_cast<SoundNode*>(
        registry()
            ->createFromTable(eval("{class = 'SoundNode', sound = 'second', section = 'sfx', looped = true, "
                                   "forcedStop = true, minStartInterval = 20.9, volume = 0.5}"))
            .get()));
    ASSERT_TRUE(fromLua);
    EXPECT_EQ(fromLua->getSoundLength(), 1000u);
    EXPECT_TRUE(fromLua->isLooped());
    EXPECT_TRUE(fromLua->m_ForcedStop);
    EXPECT_EQ(fromLua->m_MinStartInterval, 20u);
    EXPECT_FLOAT_EQ(fromLua->getVolume(), 0.5f);
    EXPECT_TRUE(eval("getClass('SoundNode') ~= nil").toBoolean());
}

TEST_F(SoundNodeTest, DescriptionsGiveTheNodeKeysAndTheSoundNodeClass)
{
    PropertyStore store;
    ASSERT_TRUE(store.parse("<R><GameNode id='room' name='room'><Vector id='children'>"
                            "<SoundNode name='bell' x='3' y='4' tag='7' visible='false' sound='half' section='sfx'>"
                            "<Vector id='children'><GameNode name='clapper'/></Vector></SoundNode>"
                            "</Vector></GameNode></R>"));
    SmartPtr<GameNode> fromXml = registry()->createFromNode(store.getNode("room").get());
    SmartPtr<GameNode> fromLua = registry()->createFromTable(
        eval("{class = 'GameNode', name = 'room', children = {{class = 'SoundNode', name = 'bell', x = 3, y = 4,"
             " tag = 7, visible = false, sound = 'half', section = 'sfx',"
             " children = {{class = 'GameNode', name = 'clapper'}}, init = function(self) self.rung = true end}}}"));
    // Both descriptions spell out the same tree, so one set of checks shows that the two ways of
    // loading agree.
    for (const SmartPtr<GameNode>& room : {fromXml, fromLua}) {
        ASSERT_TRUE(room);
        auto* bell = dynamic_cast<SoundNode*>(room->findChild("bell", false));
        ASSERT_TRUE(bell) << "found by its name";
        EXPECT_FLOAT_EQ(bell->getX(), 3.0f);
        EXPECT_FLOAT_EQ(bell->getY(), 4.0f);
        EXPECT_EQ(bell->getTag(), 7);
        EXPECT_FALSE(bell->isVisible());
        EXPECT_TRUE(bell->findChild("clapper", false));
        EXPECT_EQ(bell->getSoundLength(), 500u);
        // The global is overwritten in the second round, so each round tests its own node's Lua
        // peer.
        lua->getGlobals()["bell"] = bell->getLuaVar();
        EXPECT_TRUE(eval("getmetatable(bell) == getClass('SoundNode') and isInstanceOf(bell, 'GameNode')").toBoolean());
    }
    // Checked for the Lua tree alone, since the XML description carries no init function.
    EXPECT_TRUE(fromLua->findChild("bell", false)->getLuaVar().getField("rung").toBoolean()) << "init ran";
}

TEST_F(SoundNodeTest, VolumeScalesItsChannel)
{
    const int channel = play();
    // A volume above 1 is limited to 1, which is 255 in the mixer. Half of that, 127.5, is cut to
    // 127. Both changes reach the playing channel without a tick.
    node->setVolume(2.0f);
    EXPECT_FLOAT_EQ(node->getVolume(), 1.0f);
    EXPECT_EQ(mixer->volume(channel), 255);
    node->setVolume(0.5f);
    EXPECT_EQ(mixer->volume(channel), 127);
}

TEST_F(SoundNodeTest, SoundStepsPlayRealSounds)
{
    ModifierSound step("half", "sfx", 0);
    // This step plays its sound directly, without a sound node, and its channel is still in use at
    // the end of the test.
    step.tick(16);
    EXPECT_EQ(mixer->playingChannels(), 1);

    ModifierSound viaNode(ModifierSound::SoundPtr(), 3);
    viaNode.setSoundNode(SmartPtr<GameNode>(node.get()));
    viaNode.tick(16);
    EXPECT_EQ(node->getUsers(), 1);
    EXPECT_TRUE(node->isLooped());
    // Removing the step gives up its use of the node, which stops the looped sound; the one
    // channel left belongs to the first step.
    viaNode.setRemoved(true);
    EXPECT_EQ(node->getUsers(), 0);
    EXPECT_EQ(mixer->playingChannels(), 1);
}

TEST_F(SoundNodeTest, WithoutSoundNothingPlays)
{
    // The node already exists when the manager is replaced by one built on a null pointer. A play
    // that fails must not count as a user, and later stops and ticks must cope with that.
    sound.reset(new SoundManager(lua, nullptr));
    EXPECT_EQ(play(), -1);
    EXPECT_FALSE(node->stop(true));
    node->tick(16);
    EXPECT_EQ(node->getUsers(), 0);
}

} // namespace
