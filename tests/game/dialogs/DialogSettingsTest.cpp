// The game's settings with their defaults and the options dialog: the controls it starts from,
// the volumes heard while the sliders move, OK storing and saving everything, Cancel bringing the
// stored volumes back, the online-scores switch offered only when asked, the untimed lock, and the
// slider sound at most every half second.
#include "../../app/AppTestSupport.h"
#include "../DialogTestSupport.h"

#include "dialogs/DialogSettings.h"
#include "gui/Slider.h"
#include "gui/Switch.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderGameSettings.h"
#include "profile/FarwanderPlayer.h"
#include "resources/SoundManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// The application's settings, sound and player slots, reached through the members' names.
struct Slots : Application {
    using Application::m_GameSettings;
    using Application::m_PlayerManager;
    using Application::m_SoundManager;
};

// A settings dialog whose clock the test sets and whose sounds it notes.
class ClockedSettings : public DialogSettings {
public:
    using DialogSettings::DialogSettings;
    // The clock is static because the dialogs are made by the object factory, before a test holds
    // a pointer to one. It outlives a test, so SetUp sets it again.
    static uint64_t& clock()
    {
        static uint64_t now = 0;
        return now;
    }
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state)
    {
        return VQ2::registerLuaClassOn<DialogFarwander>(state, "ClockedSettings", "DialogFarwander");
    }

protected:
    // The dialog asks this for its time, so its sound limit follows the value a test sets and not
    // the time that passes in the scene.
    uint64_t currentTime() const override { return clock(); }
    void playDialogSound(const std::string& name) override { DialogSounds::played().push_back(name); }
};

// The tag must equal the name registered with the object factory in SetUp, and the id is what
// createDialogByName looks for. The component names are those the dialog and the tests find their
// controls by.
const char* const kSettingsData =
    "<Node id=\"dialogs\"><ClockedSettings id=\"DIALOG_SETTINGS\" width=\"537\" height=\"420\">"
    "<Vector id=\"components\">"
    "<Switch name=\"SWITCH_FULLSCREEN\" x=\"10\" y=\"10\" width=\"40\" height=\"40\"/>"
    "<Slider name=\"SLIDER_FXVOL\" x=\"10\" y=\"60\"><Button id=\"button\" width=\"20\" height=\"20\"/></Slider>"
    "<Slider name=\"SLIDER_MUSICVOL\" x=\"10\" y=\"110\"><Button id=\"button\" width=\"20\" height=\"20\"/></Slider>"
    "<Switch name=\"SWITCH_SHOWTUTORIALS\" x=\"10\" y=\"160\" width=\"40\" height=\"40\"/>"
    "<Switch name=\"SWITCH_SHARE_BEST_TIMES\" x=\"10\" y=\"210\" width=\"40\" height=\"40\"/>"
    "<Label name=\"LABEL_SHARE_BEST_TIMES\" x=\"60\" y=\"210\"/>"
    "<Switch name=\"SWITCH_PLAY_UNTIMED\" x=\"10\" y=\"260\" width=\"40\" height=\"40\"/>"
    "<Label name=\"LABEL_PLAY_UNTIMED\" x=\"60\" y=\"260\"/>"
    "<Button name=\"BUTTON_OK\" x=\"100\" y=\"340\" width=\"100\" height=\"50\"/>"
    "<Button name=\"BUTTON_CANCEL\" x=\"300\" y=\"340\" width=\"100\" height=\"50\"/>"
    "</Vector></ClockedSettings></Node>";

// Gives the application its own settings, sound manager and player, so that a test can compare
// what a dialog stores in each of them.
class DialogSettingsTest : public GameDialogFixture {
protected:
    void SetUp() override
    {
        // The base comes first because app and lua, used by the lines below, are ready only after
        // it.
        GameDialogFixture::SetUp();
        // The settings file is found through the game id, so a separate id gives these tests a
        // file of their own.
        app->setGameId("FarwanderSettingsTest");
        // Registered before the data is loaded and any dialog is made, so that the blueprint's tag
        // leads to the class with the test clock.
        app->getObjectFactory()->registerFactory("ClockedSettings", GameClassFactory<ClockedSettings>::make(lua));
        (app.get()->*&Slots::m_GameSettings).reset(new FarwanderGameSettings(lua));
        (app.get()->*&Slots::m_SoundManager).reset(new SoundManager(lua, nullptr));
        (app.get()->*&Slots::m_PlayerManager).reset(new PlayerManager("1"));
        player = std::make_shared<FarwanderPlayer>(UTF8String("Ann"));
        app->getPlayerManager()->addPlayer(player);
        // The same values as the settings' defaults, so what is heard and what is stored agree
        // when a dialog opens.
        sound()->setSoundVolume(1.0f);
        sound()->setMusicVolume(0.2f);
        loadDataXml(kSettingsData);
        ClockedSettings::clock() = 100000;
    }
    void TearDown() override
    {
        // The player's Lua peer goes before the Lua state.
        player.reset();
        (app.get()->*&Slots::m_PlayerManager).reset();
        (app.get()->*&Slots::m_SoundManager).reset();
        (app.get()->*&Slots::m_GameSettings).reset();
        // The base goes last, since the resets above still reach into app.
        GameDialogFixture::TearDown();
    }

    // SetUp puts a FarwanderGameSettings there; with another type the cast would give null and the
    // dereference would be undefined.
    FarwanderGameSettings& settings() { return *dynamic_cast<FarwanderGameSettings*>(app->getGameSettings()); }
    SoundManager* sound() { return app->getSoundManager(); }
    // The dialog as its openers make it: created, the share switch offered or not, linked, shown,
    // and faded in.
    DialogSettings* openSettings(bool offerShare = false)
    {
        Dialog* made = scene->createDialogByName("DIALOG_SETTINGS");
        auto* dialog = dynamic_cast<DialogSettings*>(made);
        // EXPECT and a separate return are used because ASSERT_NE returns without a value and so
        // works only in void functions.
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return nullptr;
        dialog->m_showShareBestTimes = offerShare;
        scene->showDialog(dialog);
        // Input is locked while the dialog fades in, so a click sent before this time has passed
        // would reach no control.
        advance(260);
        return dialog;
    }
    template <typename T> T* control(DialogSettings* dialog, const char* name)
    {
        // Gives null both for an unknown name and for a control of another type. Most callers use
        // the result unchecked, so a wrong name ends in a null dereference.
        return dynamic_cast<T*>(dialog->findChild(name, true));
    }
    void clickNode(GameNode* node)
    {
        // Clicks the middle of the node's bounds on the screen, so the input takes the normal way
        // through the scene and a disabled or covered control is not bypassed.
        const BoxF bounds = GameNode::getScreenBounds(node, false);
        click((bounds.minX + bounds.maxX) / 2, (bounds.minY + bounds.maxY) / 2);
    }

    UserFoldersGuard folders;
    std::shared_ptr<FarwanderPlayer> player;
};

} // namespace

TEST(FarwanderGameSettings, AFreshInstallationHasFullSoundQuietMusicAndOnlineScores)
{
    // Declared before the Lua state and the settings, so it is destroyed after them.
    UserFoldersGuard folders;
    LuaState lua;
    FarwanderGameSettings fresh(&lua);
    // Nothing has been stored yet, so the values that follow are the defaults.
    fresh.load();
    EXPECT_FLOAT_EQ(fresh.getSoundVolume(), 1.0f);
    EXPECT_FLOAT_EQ(fresh.getMusicVolume(), 0.2f);
    EXPECT_TRUE(fresh.getOnlineScores());
    EXPECT_TRUE(fresh.readOnlineScores());

    // Stored values replace the defaults; a key never stored keeps its default.
    fresh.setMusicVolume(0.7f);
    fresh.setOnlineScores(false);
    ASSERT_EQ(fresh.save(), 0);
    // A second object has none of the first one's values in memory, so what it returns was read
    // from the saved file.
    FarwanderGameSettings again(&lua);
    again.load();
    EXPECT_FLOAT_EQ(again.getMusicVolume(), 0.7f);
    EXPECT_FALSE(again.getOnlineScores());
    EXPECT_FLOAT_EQ(again.getSoundVolume(), 1.0f);
}

TEST(FarwanderGameSettings, TheTwoReadingsOfTheOnlineScoresValue)
{
    struct Case {
        const char* value;
        bool luaTruth, flashback;
    };
    // getOnlineScores follows Lua's truth, where only nil and false are false, so 0 and {} count
    // as true. readOnlineScores accepts just true, 1 and 'true' among these values.
    const Case cases[] = {
        {"true", true, true},    {"false", false, false}, {"1", true, true},     {"0", true, false},
        {"'true'", true, true},  {"'yes'", true, false},  {"nil", false, false}, {"{}", true, false},
    };
    LuaState lua;
    FarwanderGameSettings settings(&lua);
    for (const Case& c : cases) {
        // The global refers to the settings' own table, so the script's assignment changes what
        // the two getters read.
        lua.getGlobals()["s"] = settings.getTable();
        lua.doString(std::string("s.onlinescores = ") + c.value);
        EXPECT_EQ(settings.getOnlineScores(), c.luaTruth) << c.value;
        EXPECT_EQ(settings.readOnlineScores(), c.flashback) << c.value;
    }
}

TEST_F(DialogSettingsTest, TheControlsStartFromTheWindowTheSettingsAndThePlayer)
{
    // Each value differs from its default and is set before opening, so a control showing it must
    // have read it from there.
    settings().setSoundVolume(0.6f);
    settings().setMusicVolume(0.3f);
    settings().setOnlineScores(false);
    player->m_showTutorials = false;
    player->m_playUntimed = true;
    DialogSettings* dialog = openSettings(true);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(control<Switch>(dialog, "SWITCH_FULLSCREEN")->isChecked());
    EXPECT_TRUE(control<Switch>(dialog, "SWITCH_FULLSCREEN")->isEnabled()) << "a window may go full screen";
    EXPECT_FLOAT_EQ(control<Slider>(dialog, "SLIDER_FXVOL")->getValue(), 0.6f);
    EXPECT_FLOAT_EQ(control<Slider>(dialog, "SLIDER_MUSICVOL")->getValue(), 0.3f);
    EXPECT_FALSE(control<Switch>(dialog, "SWITCH_SHOWTUTORIALS")->isChecked());
    EXPECT_FALSE(control<Switch>(dialog, "SWITCH_SHARE_BEST_TIMES")->isChecked());
    EXPECT_TRUE(control<Switch>(dialog, "SWITCH_PLAY_UNTIMED")->isChecked());
}

TEST_F(DialogSettingsTest, CancelBringsBackTheVolumeHeardBeforeAndChangesNothing)
{
    DialogSettings* dialog = openSettings();
    ASSERT_NE(dialog, nullptr);
    // Moving the slider changes the sound manager at once, without a tick, while the settings keep
    // the old value until OK.
    control<Slider>(dialog, "SLIDER_FXVOL")->setValue(0.3f);
    control<Slider>(dialog, "SLIDER_MUSICVOL")->setValue(0.9f);
    // Heard at once.
    EXPECT_FLOAT_EQ(sound()->getSoundVolume(), 0.3f);
    EXPECT_FLOAT_EQ(sound()->getMusicVolume(), 0.9f);
    control<Switch>(dialog, "SWITCH_SHOWTUTORIALS")->setChecked(false);
    clickNode(dialog->findChild("BUTTON_CANCEL", true));
    EXPECT_FLOAT_EQ(sound()->getSoundVolume(), 1.0f);
    EXPECT_FLOAT_EQ(sound()->getMusicVolume(), 0.2f);
    // The stored values were never touched, which is what makes them usable for bringing the sound
    // back.
    EXPECT_FLOAT_EQ(settings().getSoundVolume(), 1.0f);
    EXPECT_FLOAT_EQ(settings().getMusicVolume(), 0.2f);
    EXPECT_TRUE(player->m_showTutorials);
    // Cancel doesn't write at all: no settings file exists for this game id.
    EXPECT_FALSE(std::filesystem::exists(UserFoldersGuard::settingsFile(app->getGameId())));
    advance(260);
    EXPECT_EQ(scene->getDialog("DIALOG_SETTINGS"), nullptr);
}

TEST_F(DialogSettingsTest, OkStoresSavesAndAppliesEverything)
{
    DialogSettings* dialog = openSettings(true);
    ASSERT_NE(dialog, nullptr);
    control<Slider>(dialog, "SLIDER_FXVOL")->setValue(0.4f);
    control<Slider>(dialog, "SLIDER_MUSICVOL")->setValue(0.8f);
    control<Switch>(dialog, "SWITCH_SHARE_BEST_TIMES")->setChecked(false);
    control<Switch>(dialog, "SWITCH_SHOWTUTORIALS")->setChecked(false);
    control<Switch>(dialog, "SWITCH_PLAY_UNTIMED")->setChecked(true);
    control<Switch>(dialog, "SWITCH_FULLSCREEN")->setChecked(true);
    clickNode(dialog->findChild("BUTTON_OK", true));
    // Checked right after the click, before time advances, so storing doesn't wait for the
    // fade-out.
    EXPECT_FLOAT_EQ(settings().getSoundVolume(), 0.4f);
    EXPECT_FLOAT_EQ(settings().getMusicVolume(), 0.8f);
    EXPECT_FALSE(settings().getOnlineScores());
    EXPECT_TRUE(settings().getFullscreen());
    EXPECT_FALSE(player->m_showTutorials);
    EXPECT_TRUE(player->m_playUntimed);
    EXPECT_FLOAT_EQ(sound()->getSoundVolume(), 0.4f);
    EXPECT_FLOAT_EQ(sound()->getMusicVolume(), 0.8f);
    EXPECT_TRUE(window()->isFullscreen());
    // Saved: the next start reads the same.
    FarwanderGameSettings next(lua);
    next.load();
    EXPECT_FLOAT_EQ(next.getSoundVolume(), 0.4f);
    EXPECT_FLOAT_EQ(next.getMusicVolume(), 0.8f);
    EXPECT_FALSE(next.getOnlineScores());
    advance(260);
    EXPECT_EQ(scene->getDialog("DIALOG_SETTINGS"), nullptr);
}

TEST_F(DialogSettingsTest, TheOnlineScoresSwitchIsOfferedOnlyWhenAskedAndUntimedPlayCanBeLocked)
{
    // Showing decides on the switch and its label together, so each round needs a new dialog.
    for (const bool offered : {false, true}) {
        DialogSettings* dialog = openSettings(offered);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild("SWITCH_SHARE_BEST_TIMES", true)->isVisible(), offered);
        EXPECT_EQ(dialog->findChild("LABEL_SHARE_BEST_TIMES", true)->isVisible(), offered);
        scene->closeDialog(dialog);
        // The tick lets the closed dialog go before the next one with the same id is made.
        advance(10);
    }
    // openSettings would show the dialog at once, but the lock has to be set between creating and
    // showing it.
    Dialog* made = scene->createDialogByName("DIALOG_SETTINGS");
    auto* dialog = dynamic_cast<DialogSettings*>(made);
    ASSERT_NE(dialog, nullptr);
    dialog->lockPlayUntimed();
    scene->showDialog(dialog);
    advance(260);
    auto* untimed = control<Switch>(dialog, "SWITCH_PLAY_UNTIMED");
    EXPECT_FLOAT_EQ(untimed->getAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(control<Sprite>(dialog, "LABEL_PLAY_UNTIMED")->getAlpha(), 0.5f);
    EXPECT_FALSE(untimed->isEnabled());
    // A real click is sent to the disabled switch, since setChecked would say nothing about
    // whether a player can toggle it.
    clickNode(untimed);
    EXPECT_FALSE(untimed->isChecked()) << "it cannot be toggled";
}

TEST_F(DialogSettingsTest, TheEffectSliderSoundsAtMostEveryHalfSecondWhileItsKnobIsHeld)
{
    DialogSettings* dialog = openSettings();
    ASSERT_NE(dialog, nullptr);
    // The sound depends on this button being held, so the test needs the knob itself and not the
    // slider's value.
    Button* knob = control<Slider>(dialog, "SLIDER_FXVOL")->getButton();
    ASSERT_NE(knob, nullptr);
    DialogSounds::played().clear();
    struct Step {
        uint64_t at;
        bool held, sounds;
    };
    // Near the point where a 32-bit millisecond count would wrap, and across it.
    const uint64_t wrap = 0x100000000ULL;
    // More than 500 ms must pass since the last sound: after 100010, the step at 100510 is silent
    // and 100511 sounds. Across the 32-bit limit it is the same: wrap - 100 sounds, wrap + 300 is
    // 400 ms later and silent, wrap + 401 is 501 ms later and sounds.
    const Step steps[] = {
        {100000, false, false}, {100010, true, true},   {100400, true, false},  {100510, true, false},
        {100511, true, true},   {101200, false, false}, {wrap - 100, true, true}, {wrap + 16, true, false},
        {wrap + 300, true, false}, {wrap + 401, true, true},
    };
    for (const Step& s : steps) {
        DialogSounds::played().clear();
        ClockedSettings::clock() = s.at;
        // The flag is set directly and the slider never moves, so holding the knob is enough for
        // the sound.
        knob->setFlag(Button::kPressed, s.held);
        advance(10);
        EXPECT_EQ(DialogSounds::played(), s.sounds ? std::vector<std::string>{"SOUND_SLIDER_1"}
                                                   : std::vector<std::string>{})
            << "at " << s.at;
    }
}
