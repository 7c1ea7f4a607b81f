/*
 * Checks when a sound step ends and how it starts and stops its sound. Ticks return -1 while the
 * step is busy and otherwise the milliseconds left over, and the fakes record the play and stop
 * calls so that both can be compared. The sound comes from a plain source, from a scene node that
 * also becomes the step's client, or from a lookup by name and section.
 */
#include "ModifierTestSupport.h"

#include "scene/ModifierSound.h"

using namespace VQ2;
using namespace VQ2Test;

namespace {

class FakeSoundNode : public DyingNode, public iModifierSoundNode {
public:
    int play(float, float, float, bool loop) override
    {
        calls.push_back(loop ? "play loop" : "play");
        return 0;
    }
    bool stop(bool force) override
    {
        calls.push_back(force ? "stop forced" : "stop");
        return true;
    }
    int getLength() const override { return 700; }
    std::vector<std::string> calls;
};

} // namespace

using ModifierSoundTest = AnimTreeFixture;

TEST_F(ModifierSoundTest, ModesEndAsTheyShould)
{
    auto sound = std::make_shared<FakeSound>(1200);
    auto waiting = std::make_shared<ModifierSound>(sound, 2);
    EXPECT_EQ(waiting->tick(500), -1);
    EXPECT_EQ(waiting->tick(500), -1);
    // The third tick reaches 1500 ms against a length of 1200, so 300 ms are left over.
    EXPECT_EQ(waiting->tick(500), 300);
    EXPECT_TRUE(waiting->getIsDone());
    EXPECT_EQ(sound->plays, (std::vector<bool>{false}));

    auto looped = std::make_shared<ModifierSound>(sound, 1);
    // A loop in mode 1 does not hold up the sequence: the step ends at once and passes on its
    // whole 40 ms.
    EXPECT_EQ(looped->tick(40), 40);
    EXPECT_EQ(sound->plays.back(), true);

    auto untilCancelled = std::make_shared<ModifierSound>(sound, 3);
    EXPECT_EQ(untilCancelled->tick(40), -1);
    EXPECT_EQ(untilCancelled->tick(40), -1);
    EXPECT_EQ(sound->plays.size(), 3u); // played once only

    // Completed before it started: it still sounds.
    auto early = std::make_shared<ModifierSound>(sound, 0);
    early->finish();
    EXPECT_EQ(sound->plays.size(), 4u);

    // Nothing to play: ends at once, silently.
    auto silent = std::make_shared<ModifierSound>(ModifierSound::SoundPtr(), 3);
    EXPECT_EQ(silent->tick(25), 25);
    EXPECT_TRUE(silent->getIsDone());
    EXPECT_FALSE(silent->hasPlayed());
    EXPECT_NE(silent->describe().find("Sound: <NULL>"), std::string::npos);
}

TEST_F(ModifierSoundTest, SoundNodesAndTheLookup)
{
    SmartPtr<FakeSoundNode> node(new FakeSoundNode());
    auto forever = std::make_shared<ModifierSound>(ModifierSound::SoundPtr(), 3);
    forever->setSoundNode(SmartPtr<GameNode>(node.get()));
    EXPECT_EQ(forever->lockClient().get(), node.get());
    tree->add(forever);
    frame();
    forever->setRemoved(true);
    // The first stop is sent before the sound starts; removing the step forces the last one.
    EXPECT_EQ(node->calls, (std::vector<std::string>{"stop", "play loop", "stop forced"}));

    auto once = std::make_shared<ModifierSound>(ModifierSound::SoundPtr(), 1);
    once->setSoundNode(SmartPtr<GameNode>(node.get()));
    node->calls.clear();
    EXPECT_EQ(once->tick(10), 10);
    once.reset();
    EXPECT_EQ(node->calls, (std::vector<std::string>{"stop", "play loop"})); // the loop goes on

    auto sound = std::make_shared<FakeSound>(100);
    ModifierSound::setSoundLookup([sound](const std::string& name, const std::string& section) {
        return name == "click" && section == "ui" ? sound : ModifierSound::SoundPtr();
    });
    makeModifierSound("click", "ui", 0)->tick(10);
    makeModifierSound("click", "other", 0)->tick(10);
    // The lookup is shared by the whole class and holds the fake, so it is taken out again.
    ModifierSound::setSoundLookup(nullptr);
    EXPECT_EQ(sound->plays.size(), 1u);
}
