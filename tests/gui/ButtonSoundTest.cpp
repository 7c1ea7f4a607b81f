/*
 * Drives buttons and switches with simulated mouse input and counts the sounds they start. Each
 * test gives a control its sound ids through a Lua table, sends input through the GUI fixture, and
 * reads the number of playing channels from a mixer that is run by hand. As started sounds never
 * finish here, counts grow over a test, and the table-driven tests compare against a value taken
 * just before the input.
 */
#include "AudioTestSounds.h"
#include "GuiTestSupport.h"

#include "gui/Button.h"
#include "gui/Switch.h"
#include "platform/audio/AudioMixer.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSection.h"
#include "resources/ResourceSound.h"
#include "resources/SoundManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// The sound layer runs by hand: a sound started stays playing, so the playing channels count
// the sounds played.
class ButtonSoundTest : public GuiFixture {
public:
    // The base goes first because app and lua, used below, come from it. The sound manager needs
    // the mixer, so the mixer is opened before it.
    void SetUp() override
    {
        GuiFixture::SetUp();
        // The resource names its file without a directory, so the working directory has to be the
        // one where beep.wav is written.
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        app->createResourceManager();
        mixer = std::make_shared<AudioMixer>();
        mixer->openManual();
        sound.reset(new SoundManager(lua, mixer));
        auto section = std::make_shared<ResourceSection>();
        section->setName("sfx");
        section->setOnDemand(true);
        app->getResourceManager()->addSection(section);
        AudioTest::writeFile(dir.path() + "/beep.wav",
                             AudioTest::wavBytes(AudioTest::constant(0.0f, 22050, 1), 1, 22050));
        auto resource = std::make_shared<ResourceSound>();
        resource->setFile("beep.wav");
        section->addResource("beep", resource);
    }
    void TearDown() override
    {
        // The sound manager was built on lua and the mixer, so it is released first, and the base,
        // which owns the rest of the setup, last.
        sound.reset();
        mixer.reset();
        GuiFixture::TearDown();
    }

    TempDir dir;
    std::shared_ptr<AudioMixer> mixer;
    std::unique_ptr<SoundManager> sound;
};

} // namespace

TEST_F(ButtonSoundTest, EachEventPlaysItsSoundOnce)
{
    // Enabled: press inside, move out, move back in, release. Disabled: move in, press, release.
    const std::function<void(ButtonSoundTest&, Button&)> enabled = [](ButtonSoundTest& t, Button&) {
        t.press(110, 110);
        t.move(300, 300, MOUSE_LEFT);
        t.move(110, 110, MOUSE_LEFT);
        t.release(110, 110);
    };
    const std::function<void(ButtonSoundTest&, Button&)> disabled = [](ButtonSoundTest& t, Button& b) {
        b.setEnabled(false);
        t.move(110, 110);
        t.click(110, 110);
    };
    // The scenario is held by pointer, so the two functions above must outlive the table.
    struct Case {
        const char* key;
        const std::function<void(ButtonSoundTest&, Button&)>* scenario;
        // In the enabled scenario the pointer gets onto the button twice, by the press and by the
        // move back, yet overSound is expected once.
        int plays;
    };
    const Case cases[] = {
        {"clickSound", &enabled, 1},  {"overSound", &enabled, 1},  {"disabledSound", &enabled, 0},
        {"clickSound", &disabled, 0}, {"overSound", &disabled, 0}, {"disabledSound", &disabled, 1},
    };
    for (const Case& c : cases) {
        auto* button = new Button(100, 100, nullptr, Button::Callback(), makeOpaqueImage(4, 40, 20));
        GameNode::addChild(button, root());
        button->set(eval(std::string("{soundSection = 'sfx', ") + c.key + " = 'beep'}"));
        // Channels from earlier rows are still playing, so only the difference belongs to this
        // row.
        const int before = mixer->playingChannels();
        (*c.scenario)(*this, *button);
        EXPECT_EQ(mixer->playingChannels() - before, c.plays) << c.key;
        // The next button takes the same place, so this one must be gone before it gets any input.
        button->setRemoved(true);
        GameNode::purgeRemovedNodes(root());
    }
}

TEST_F(ButtonSoundTest, NothingPlaysWithoutItsSectionOrAfterItsIdIsCleared)
{
    auto* button = new Button(100, 100, nullptr, Button::Callback(), makeOpaqueImage(4, 40, 20));
    GameNode::addChild(button, root());
    // The id alone is not enough: without a section there is nowhere to look the sound up.
    button->set(eval("{clickSound = 'beep'}"));
    click(110, 110);
    EXPECT_EQ(mixer->playingChannels(), 0);
    button->set(eval("{soundSection = 'sfx', clickSound = ''}"));
    click(110, 110);
    EXPECT_EQ(mixer->playingChannels(), 0);
    // The nested form sets the same click id and relies on the section given by the previous
    // table.
    button->set(eval("{sounds = {click = 'beep'}}"));
    click(110, 110);
    EXPECT_EQ(mixer->playingChannels(), 1);
    // A sound id that names no resource plays nothing.
    button->setSoundId("click", "missing");
    click(110, 110);
    // Still 1 from the click before, whose channel goes on playing.
    EXPECT_EQ(mixer->playingChannels(), 1);
}

TEST_F(ButtonSoundTest, ASwitchSoundsOnAndOffAndADisabledOneOncePerPress)
{
    struct Case {
        // Lua text placed before the sound key, so it has to end with a comma unless it is empty.
        const char* setup;
        const char* key;
        int plays;
    };
    // Two clicks each; a disabled switch is pressed and released twice.
    const Case cases[] = {
        {"", "onSound", 1},
        {"", "offSound", 1},
        // The second click finds the switch of its group checked: it stays so, silently.
        {"group = 1,", "onSound", 1},
        {"group = 1,", "offSound", 0},
        {"enabled = false,", "disabledSound", 2},
        {"enabled = false,", "onSound", 0},
    };
    for (const Case& c : cases) {
        auto* item = new Switch(100, 100, nullptr, Button::Callback(), makeOpaqueImage(8, 40, 20));
        GameNode::addChild(item, root());
        item->set(eval(std::string("{soundSection = 'sfx', ") + c.setup + c.key + " = 'beep'}"));
        const int before = mixer->playingChannels();
        click(110, 110);
        // Without a group the first click switches on and the second off, so onSound and offSound
        // each play once.
        click(110, 110);
        EXPECT_EQ(mixer->playingChannels() - before, c.plays) << c.setup << c.key;
        item->setRemoved(true);
        GameNode::purgeRemovedNodes(root());
    }
}
