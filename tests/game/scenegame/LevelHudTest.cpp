// The play scene's HUD, its hint sparkle and sleeper Zs, and the dialogs it opens while a level
// runs: the in-game menu, the pause dialog and the replay dialog.
#include "../GameTestSupport.h"

#include "dialogs/DialogMenu.h"
#include "dialogs/DialogReplay.h"
#include "gui/Button.h"
#include "gui/SceneManager.h"
#include "gui/Switch.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"
#include "resources/PngWriter.h"
#include "resources/ResourceManager.h"
#include "resources/SoundManager.h"
#include "scene/AnimTree.h"
#include "scene/Sprite.h"
#include "scenegame/SceneGame.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Inside the frame steps: a failed requirement ends the run.
#define REQUIRE(condition)                                                                                             \
    if (!(condition)) {                                                                                                \
        ADD_FAILURE() << #condition;                                                                                   \
        return false;                                                                                                  \
    }

// Publishes protected state of SceneGame through using-declarations, so the tests can raise
// requests, swap the mode and read the pause flag directly. No behaviour is overridden, so what
// runs is SceneGame's own code. The _Factory alias names HudProbe, which lets the HudProbe tag in
// the test data create this class instead of a plain SceneGame.
class HudProbe : public SceneGame {
public:
    using SceneGame::m_gameMode;
    using SceneGame::m_hintSparkleCountdown;
    using SceneGame::m_itemsLeft;
    using SceneGame::m_menuRequested;
    using SceneGame::m_paused;
    using SceneGame::m_pauseRequested;
    using SceneGame::SceneGame;
    using _Factory = GameClassFactory<HudProbe>;
};

// Builds one Sprite node per name, all at the same position, because the tests find them by name
// and never by place. Names go into the XML unescaped, so they must not hold quotes or markup
// characters.
std::string sprites(std::initializer_list<const char*> names)
{
    std::string nodes;
    for (const char* name : names)
        nodes += "<Sprite name=\"" + std::string(name) + "\" x=\"10\" y=\"10\"/>";
    return nodes;
}

// Like sprites(), but each button gets its own place: 20 high and 30 apart, so three names land at
// y 0, 30 and 60 and never overlap.
std::string buttons(std::initializer_list<const char*> names)
{
    std::string nodes;
    float y = 0.0f;
    for (const char* name : names) {
        nodes += "<Button name=\"" + std::string(name) + "\" x=\"10\" y=\"" + std::to_string(y) +
                 "\" width=\"20\" height=\"20\"/>";
        y += 30.0f;
    }
    return nodes;
}

std::string data()
{
    // One HUD string serves both SCENE_GAME and SCENE_PROBE, so a part added here reaches the
    // probe and also the plain SceneGame that a replay creates.
    const std::string hud =
        "<Vector id=\"components\"><Sprite name=\"GAME_UI_BLUEPRINT\"><Vector id=\"children\">" +
        sprites({"HINT_FLASHBACK_COVER", "PWRUP_COVER", "LIST_PANE", "HINT_DUST_HUD_PANE", "SLEEPER", "TIMER",
                 "TIMER_HINGE", "ITEM_NAME", "FIRST_PIE", "SECOND_PIE", "THIRD_PIE", "RUNE_1", "RUNE_2", "RUNE_3",
                 "RUNE_4", "DREAMING_STATES"}) +
        // Shown by bonus levels only.
        "<Sprite name=\"BONUS_CONSOLE\" visible=\"false\"/>" +
        buttons({"BUTTON_MENU", "BUTTON_POWERUP_1", "BUTTON_POWERUP_2", "BUTTON_POWERUP_3"}) +
        "<Label name=\"LABEL_TIMER_MIN\" text=\"0\"/><Label name=\"LABEL_TIMER_Colon\" text=\":\"/>"
        "<Label name=\"LABEL_TIMER_TenSec\" text=\"0\"/><Label name=\"LABEL_TIMER_OneSec\" text=\"0\"/>"
        "</Vector></Sprite></Vector>";
    const std::string yesNo = "<Vector id=\"components\">" + buttons({"BUTTON_YES", "BUTTON_NO"}) + "</Vector>";
    return "<root><Node id=\"scenes\">"
           "<SceneFarwander id=\"SCENE_LOAD\"/><SceneFarwander id=\"SCENE_SELECTION\"/>"
           "<TestScene id=\"SCENE_A\"/>"
           "<SceneGame id=\"SCENE_GAME\">" +
           hud +
           "</SceneGame>"
           "<HudProbe id=\"SCENE_PROBE\">" +
           hud +
           "</HudProbe>"
           "<AlphaTransition id=\"TRANSITION_DEFAULT\" time=\"30\"/>"
           "</Node><Node id=\"dialogs\">"
           "<Dialog id=\"DIALOG_QUIT\" width=\"300\" height=\"200\"/>"
           "<DialogMenu id=\"DIALOG_MENU\" width=\"300\" height=\"300\"><Vector id=\"components\">" +
           buttons({"BUTTON_HOWTOPLAY", "BUTTON_SETTINGS", "BUTTON_MAINMENU", "BUTTON_RESUMEGAME"}) +
           // The leave buttons of story and bonus mode stand in for the main-menu button.
           "<Button name=\"BUTTON_SAVE_EXIT\" visible=\"false\"/><Button name=\"BUTTON_EXIT_LEVEL\" "
           "visible=\"false\"/>" +
           "</Vector></DialogMenu>"
           "<DialogPause id=\"DIALOG_PAUSE\" width=\"1024\" height=\"768\"><Vector id=\"components\">" +
           buttons({"BUTTON_RESUME"}) +
           "</Vector></DialogPause>"
           "<DialogYesNo id=\"DIALOG_YESNO\" width=\"300\" height=\"200\">" +
           yesNo +
           "</DialogYesNo>"
           "<DialogYesNo id=\"DIALOG_EXIT_BONUS\" width=\"300\" height=\"200\">" +
           yesNo +
           "</DialogYesNo>"
           "<DialogYesNo id=\"DIALOG_EXIT_DEJAVU\" width=\"300\" height=\"200\">" +
           yesNo +
           "</DialogYesNo>"
           "<DialogReplay id=\"DIALOG_REPLAY\" width=\"300\" height=\"200\"><Vector id=\"components\">"
           "<Switch name=\"SWITCH_PLAY_UNTIMED\" width=\"20\" height=\"20\"/>" +
           buttons({"BUTTON_REPLAY"}) +
           "</Vector></DialogReplay>"
           "</Node></root>";
}

// The script functions only note their call in the global table calls, which takeCalls() reads
// back. The Zs function stores just its third argument, so a call with 0 appears as "zs 0".
// DIALOG_FADE_TIME is the fade the pause test allows for when it waits for silence.
const char* const kScript = R"LUA(
DIALOG_FADE_TIME = 250
sleepers = {}
for n = 1, 16 do sleepers[n] = {name = "S" .. n, internalName = "sleeper" .. n, startLevel = "Nowhere"} end
calls = {}
function gotoMapScene() table.insert(calls, "map") end
function gotoMainScene() table.insert(calls, "main") end
function animateAmbient(name) table.insert(calls, "ambient " .. name) end
function animateDreamerZs(scene, node, n) table.insert(calls, "zs " .. n) end
)LUA";

class LevelHudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a failed assertion in SetUp returns at once and GoogleTest then leaves out the
        // test body, so no test runs without its game data.
        if (!haveX11Display())
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
        ASSERT_TRUE(Platform::setCurrentDirectory(m_data.root()));
        m_data.writeGame("<Node name=\"highscoremanager\"/><Node name=\"playermanager\"/>", data(), kScript);
    }

    // Runs the game with the player "Tester"; once SCENE_A is active the step runs every frame
    // until it answers false.
    void play(const std::function<bool(GameView&, int)>& step) { playStepsAsTester<HudProbe>("HudProbe", step); }

    // Dereferences the profile without a check, so call it only from inside a play() step, while
    // the game runs with its player.
    static FarwanderPlayer& player() { return *SceneGame::profile(); }
    static SceneManager& scenes() { return *getApplication()->getSceneManager(); }
    // Answers the script calls noted since the last take, joined by semicolons, and starts a new
    // empty table. No calls give an empty string. Tests also use it with the result ignored, to
    // drop calls made during their preparation.
    static std::string takeCalls()
    {
        LuaState* lua = getApplication()->getLuaState();
        const std::string calls = lua->doString("return table.concat(calls, ';')").toString();
        lua->doString("calls = {}");
        return calls;
    }
    // Creates a probe from the SCENE_PROBE data and starts it at the location, but neither
    // activates it nor makes it current. It answers null only if the creation or the cast fails. A
    // failed startAt is recorded as a test failure, yet the probe is still returned.
    static SmartPtr<HudProbe> makeProbe(const char* location, int mode)
    {
        SmartPtr<HudProbe> probe(dynamic_cast<HudProbe*>(scenes().createSceneByClass("SCENE_PROBE", "")));
        EXPECT_TRUE(probe);
        if (probe) {
            EXPECT_TRUE(probe->startAt(location, mode));
        }
        return probe;
    }
    // Searches the whole tree below the scene. A node that does not exist counts as not visible,
    // so an expectation of false also holds for a name missing from the data.
    static bool visible(GameNode& scene, const char* name)
    {
        GameNode* node = scene.findChild(name, true);
        return node && node->isVisible();
    }
    // Makes the probe the current scene and answers true once it is active.
    static bool current(HudProbe* probe)
    {
        // Steps call this every frame, so the scene is handed over only while it is neither
        // current nor pending. Later calls just wait for the change to finish.
        if (scenes().getCurrentScene() != probe && scenes().getPendingScene() != probe)
            scenes().setPendingScene(probe);
        return scenes().getCurrentScene() == probe && probe->getState() == Scene::kActive;
    }

    // Members are destroyed in reverse order: the fixture data goes first, then the environment,
    // directory and folder guards. Keep this in mind when adding or moving one.
    UserFoldersGuard m_folders;
    CurrentDirGuard m_dir;
    EnvironmentGuard m_environment;
    GameFixtureData m_data;
};

} // namespace

// Every case builds a fresh probe and activates it by hand, outside the scene manager. No frame
// passes in between, so the HUD is seen exactly as activation leaves it.
TEST_F(LevelHudTest, HudShowsThePartsOfEachModeAndRecordsTheStoryLevel)
{
    // The first two rows differ only in the untimed choice, which hides the timer in story mode.
    // The transitions and flashback rows keep their timer although untimed is set, and the bonus
    // row shows its console instead.
    const struct {
        int mode;
        bool untimed;
        bool storyPanes, timerShown, bonusConsole;
        const char* ambient;
    } cases[] = {
        {SceneGame::kModeStory, false, true, true, false, "ambient CANDY"},
        {SceneGame::kModeStory, true, true, false, false, "ambient CANDY"},
        {SceneGame::kModeTransitions, true, true, true, false, ""},
        {SceneGame::kModeBonus, true, false, false, true, "ambient CANDY"},
        {SceneGame::kModeFlashback, true, false, true, false, ""},
    };
    play([&](GameView&, int) -> bool {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.untimed ? " untimed" : ""));
            // The profile is shared by all cases, so it is reset before each one. The -1 and the
            // empty log show afterwards whether this visit was recorded, and the hint count must
            // go from 0 to 1 in every mode.
            player().m_numHints = 0;
            player().m_playUntimed = c.untimed;
            player().m_curLocation = -1;
            player().m_locationLog.clear();
            SmartPtr<HudProbe> scene = makeProbe("Candy", c.mode);
            if (!scene)
                return false;
            // Drops whatever creating and starting the level called, so the later take holds only
            // the calls of activate().
            takeCalls();
            scene->activate();
            EXPECT_EQ(player().m_numHints, 1);
            // The flashback cover is the opposite of the story panes: it shows in bonus and
            // flashback mode, where the panes are hidden.
            EXPECT_EQ(visible(*scene, "HINT_FLASHBACK_COVER"), !c.storyPanes);
            for (const char* pane : {"PWRUP_COVER", "LIST_PANE", "HINT_DUST_HUD_PANE", "SLEEPER"})
                EXPECT_EQ(visible(*scene, pane), c.storyPanes) << pane;
            for (const char* part : {"TIMER", "LABEL_TIMER_MIN", "LABEL_TIMER_Colon", "TIMER_HINGE"})
                EXPECT_EQ(visible(*scene, part), c.timerShown) << part;
            EXPECT_EQ(visible(*scene, "BONUS_CONSOLE"), c.bonusConsole);
            EXPECT_EQ(takeCalls(), c.ambient);
            // Only a story level is recorded in the profile.
            const bool story = c.mode == SceneGame::kModeStory;
            EXPECT_EQ(player().m_curLocation, story ? 1 : -1);
            EXPECT_EQ(player().m_locationLog.size(), story ? 1 : 0);
            // The HUD starts transparent and fades in; the menu button is bound.
            GameNode* hud = scene->findChild("GAME_UI_BLUEPRINT", true);
            // REQUIRE returns false from the step, which ends the run before the null pointer
            // would be used below.
            REQUIRE(hud != nullptr);
            EXPECT_FLOAT_EQ(hud->getGraphicsSettings()->getAlpha(), 0.0f);
            // The runes start faint.
            EXPECT_FLOAT_EQ(scene->findChild("RUNE_3", true)->getGraphicsSettings()->getAlpha(), 0.25f);
            // A second opening of the same visit starts no second ambient animation.
            scene->openCurtainsAndAmbient();
            EXPECT_EQ(takeCalls(), "");
        }
        return false;
    });
}

// The fade is measured in frames from the first one in which the probe is active. Both alphas
// start at -1, so a run that never gets that far fails the checks at the end.
TEST_F(LevelHudTest, HudFadesInOverItsTime)
{
    SmartPtr<HudProbe> scene;
    int shownAt = -1;
    float alphaBefore = -1.0f, alphaAfter = -1.0f;
    play([&](GameView&, int frame) -> bool {
        if (!scene)
            scene = makeProbe("Candy", SceneGame::kModeStory);
        // Until the probe is active each step just asks for another frame. The limit of 500 frames
        // ends a run in which the scene never arrives or the fade never completes.
        if (!scene || !current(scene.get()))
            return frame < 500;
        GameNode* hud = scene->findChild("GAME_UI_BLUEPRINT", true);
        if (shownAt < 0)
            shownAt = frame;
        const float alpha = hud->getGraphicsSettings()->getAlpha();
        // Two frames in, the fade must have begun but still be under half, which tells a gradual
        // fade from a jump to full alpha.
        if (frame - shownAt == 2)
            alphaBefore = alpha;
        if (alpha >= 1.0f) {
            alphaAfter = alpha;
            // The pointer is declared outside play() and would otherwise keep the probe beyond the
            // end of the run, so it is released in the last step.
            scene = SmartPtr<HudProbe>();
            return false;
        }
        return frame < 500;
    });
    EXPECT_GT(alphaBefore, 0.0f);
    EXPECT_LT(alphaBefore, 0.5f);
    EXPECT_FLOAT_EQ(alphaAfter, 1.0f);
}

TEST_F(LevelHudTest, SparkleLandsOnAnItemLeftOrOnlyRenewsItsCountdown)
{
    play([&](GameView&, int) -> bool {
        SmartPtr<HudProbe> scene = makeProbe("Candy", SceneGame::kModeStory);
        if (!scene)
            return false;
        scene->activate();
        // No item left: only the countdown is renewed, within 39 to 44 seconds.
        for (int k = 0; k < 20; ++k) {
            // Setting the countdown to zero makes the sparkle due at once. The renewed value is
            // checked against a range, so twenty rounds sample it instead of trusting a single
            // one.
            scene->m_hintSparkleCountdown = 0;
            scene->updateHintSparkle();
            EXPECT_GE(scene->m_hintSparkleCountdown, 39000);
            EXPECT_LT(scene->m_hintSparkleCountdown, 44000);
        }
        EXPECT_EQ(scene->findChild("HINT_SPARKLE", false), nullptr);
        // One item left: every sparkle shows on it.
        SmartPtr<Sprite> item(new Sprite(200.0f, 100.0f, 40.0f, 20.0f));
        // The item must be both a child of the scene and in the list of items left. As the only
        // entry it is the only possible target, which makes the position below predictable.
        GameNode::addChild(item.get(), scene.get());
        scene->m_itemsLeft.push_back(item);
        scene->updateHintSparkle();
        auto* sparkle = dynamic_cast<Sprite*>(scene->findChild("HINT_SPARKLE", false));
        REQUIRE(sparkle != nullptr);
        // The sparkle sits at the centre of the item: 200 + 40 / 2 = 220 across and 100 + 20 / 2 =
        // 110 down.
        EXPECT_NEAR(sparkle->getX(), 220.0f, 0.5f);
        EXPECT_NEAR(sparkle->getY(), 110.0f, 0.5f);
        EXPECT_TRUE(findAnimation(SceneGame::kSparkleGroup));
        scene->m_itemsLeft.clear();
        return false;
    });
}

TEST_F(LevelHudTest, DreamerZsShowOnlyWhileItemsAreLeft)
{
    play([&](GameView&, int) -> bool {
        SmartPtr<HudProbe> scene = makeProbe("Candy", SceneGame::kModeStory);
        if (!scene)
            return false;
        takeCalls();
        // With an empty list the event must not reach the script function at all, hence the empty
        // string rather than a call with some other argument.
        scene->handleEvent("animateDreamerZs", nullptr);
        EXPECT_EQ(takeCalls(), "");
        // This item is only put in the list and never added to the scene, because a list that is
        // not empty is all the event needs.
        SmartPtr<Sprite> item(new Sprite(0.0f, 0.0f, 4.0f, 4.0f));
        scene->m_itemsLeft.push_back(item);
        scene->handleEvent("animateDreamerZs", nullptr);
        EXPECT_EQ(takeCalls(), "zs 0");
        scene->m_itemsLeft.clear();
        return false;
    });
}

// Works through the modes with one probe and a small state machine: phase 0 asks for the menu,
// phase 1 checks it and its question, phase 2 waits until it has gone. Each phase needs at least
// one frame, since the scene acts on the request between steps.
TEST_F(LevelHudTest, MenuOffersTheLeaveButtonOfTheModeAndAsksItsQuestion)
{
    // Each row gives the one leave button that must show, the id of the dialog that asks for
    // confirmation, and the script call its YES button must cause.
    const struct {
        int mode;
        const char* leaveButton;
        const char* question;
        const char* yesCalls;
    } cases[] = {
        {SceneGame::kModeStory, "BUTTON_SAVE_EXIT", "CTEXT_MENUMAP_STOP", "map"},
        {SceneGame::kModeBonus, "BUTTON_EXIT_LEVEL", "DIALOG_EXIT_BONUS", "map"},
        {SceneGame::kModeFlashback, "BUTTON_MAINMENU", "DIALOG_EXIT_DEJAVU", "main"},
        {SceneGame::kModeTransitions, "BUTTON_MAINMENU", "DIALOG_EXIT_DEJAVU", "main"},
    };
    SmartPtr<HudProbe> scene;
    size_t index = 0;
    int phase = 0;
    play([&](GameView&, int frame) -> bool {
        if (frame > 550) {
            ADD_FAILURE() << "stuck in case " << index << " phase " << phase;
            return false;
        }
        if (!scene)
            scene = makeProbe("Candy", SceneGame::kModeStory);
        if (!scene || !current(scene.get()))
            return true;
        const auto& c = cases[index];
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        if (phase == 0) {
            // The probe was started as a story level and only its mode is overwritten here. That
            // is enough because the mode is set before the menu is requested.
            scene->m_gameMode = c.mode;
            scene->m_menuRequested = true;
            phase = 1;
            return true;
        }
        // Looked up again in every step and never kept, because the menu disappears while phase 2
        // is waiting and a stored pointer would dangle.
        auto* menu = dynamic_cast<DialogMenu*>(scene->getDialog("DIALOG_MENU"));
        if (phase == 1) {
            if (!menu) {
                ADD_FAILURE() << "no menu";
                return false;
            }
            EXPECT_TRUE(scene->m_paused);
            // The comparison makes this check exclusive: the button of the current mode must be
            // visible and the other two hidden.
            for (const char* name : {"BUTTON_MAINMENU", "BUTTON_SAVE_EXIT", "BUTTON_EXIT_LEVEL"})
                EXPECT_EQ(visible(*menu, name), std::string(name) == c.leaveButton) << name;
            takeCalls();
            menu->confirmExit();
            Dialog* question = scene->getDialog(c.question);
            if (!question) {
                ADD_FAILURE() << "no " << c.question;
                return false;
            }
            // YES calls the leave function of the mode; the menu stays open beneath.
            auto* yes = dynamic_cast<Button*>(question->findChild("BUTTON_YES", true));
            REQUIRE(yes != nullptr);
            // The handler is fetched from the button's Lua object and called directly instead of
            // clicking. The check for a callable comes first, so a missing handler fails here and
            // is not called.
            const LuaVar onClick = yes->getLuaVar().getField("onClick");
            REQUIRE(onClick.isCallable());
            onClick.call0();
            EXPECT_EQ(takeCalls(), c.yesCalls);
            EXPECT_FALSE(menu->isRemoved());
            // The question is closed before the menu resumes, so nothing from this case is left
            // open when the next one requests its menu.
            scene->closeDialog(question);
            menu->resume();
            phase = 2;
            return true;
        }
        // Resuming unpauses the scene once the menu has faded out.
        if (menu || scene->m_paused)
            return true;
        phase = 0;
        // The index is raised only after a case has fully closed. After the fourth case it is 4,
        // the size of the table, so the check after the run proves that no case was left out.
        if (++index < std::size(cases))
            return true;
        scene = SmartPtr<HudProbe>();
        return false;
    });
    EXPECT_EQ(index, std::size(cases));
}

// Phase 0 requests the pause, phase 1 sees the dialog on its first step, phase 2 waits for silence
// and clicks, and phase 3 waits until the dialog and the pause have ended.
TEST_F(LevelHudTest, PauseSilencesAfterItsFadeAndAClickAnywhereResumes)
{
    SmartPtr<HudProbe> scene;
    int phase = 0, openedAt = 0;
    // Both flags start at the value that fails, so a run that ends before reading the sound state
    // cannot pass.
    bool mutedEarly = true, mutedLater = false;
    play([&](GameView& view, int frame) -> bool {
        if (frame > 550) {
            ADD_FAILURE() << "stuck in phase " << phase;
            return false;
        }
        if (!scene)
            scene = makeProbe("Candy", SceneGame::kModeStory);
        if (!scene || !current(scene.get()))
            return true;
        SoundManager& sound = *getApplication()->getSoundManager();
        auto* pause = dynamic_cast<DialogPause*>(scene->getDialog("DIALOG_PAUSE"));
        switch (phase) {
        case 0:
            scene->m_pauseRequested = true;
            phase = 1;
            return true;
        case 1:
            if (!pause) {
                ADD_FAILURE() << "no pause dialog";
                return false;
            }
            EXPECT_FALSE(pause->m_playShowHideSound);
            openedAt = frame;
            // Read in the first step that sees the dialog, when its fade has barely begun, so the
            // sound must still be on.
            mutedEarly = sound.isMuted();
            phase = 2;
            return true;
        case 2:
            // 250 ms of fade and 100 ms more: a generous number of frames later all is silent.
            if (frame - openedAt < 60 && !sound.isMuted())
                return true;
            mutedLater = sound.isMuted();
            // A click far from its resume button.
            view.click(900.0f, 700.0f);
            phase = 3;
            return true;
        default:
            if (pause || scene->m_paused)
                return true;
            // Checked only once the dialog is gone and the scene runs again, because resuming must
            // also bring the sound back.
            EXPECT_FALSE(sound.isMuted());
            scene = SmartPtr<HudProbe>();
            return false;
        }
    });
    EXPECT_FALSE(mutedEarly);
    EXPECT_TRUE(mutedLater);
    EXPECT_EQ(phase, 3);
}

// Each case runs within a single step: it replays through one dialog, checks the pending level,
// cancels it, then leaves for the map through a second dialog.
TEST_F(LevelHudTest, ReplayKeepsTheUntimedSwitchAndRestartsTheLevel)
{
    const struct {
        const char* command;
        int mode;
        bool untimed;
    } cases[] = {
        {DialogReplay::kReplayStory, SceneGame::kModeStory, true},
        {DialogReplay::kReplayBonus, SceneGame::kModeBonus, false},
    };
    SmartPtr<HudProbe> scene;
    size_t index = 0;
    play([&](GameView&, int frame) -> bool {
        if (frame > 550) {
            ADD_FAILURE() << "stuck in case " << index;
            return false;
        }
        if (!scene)
            scene = makeProbe("Snow", SceneGame::kModeStory);
        if (!scene || !current(scene.get()))
            return true;
        const auto& c = cases[index];
        // The profile starts at the opposite of the wanted value, so both directions show. In the
        // first case it is false, the switch must open unchecked, and after checking it the replay
        // must store true.
        player().m_playUntimed = !c.untimed;
        auto* replay = dynamic_cast<DialogReplay*>(scene->createDialogByName("DIALOG_REPLAY"));
        if (!replay) {
            ADD_FAILURE() << "no replay dialog";
            return false;
        }
        scene->showDialog(replay);
        auto* untimed = dynamic_cast<Switch*>(replay->findChild("SWITCH_PLAY_UNTIMED", true));
        auto* button = dynamic_cast<Sprite*>(replay->findChild("BUTTON_REPLAY", true));
        REQUIRE(untimed != nullptr);
        REQUIRE(button != nullptr);
        EXPECT_EQ(untimed->isChecked(), !c.untimed);
        untimed->setChecked(c.untimed);
        replay->setReplayCommand(c.command);
        EXPECT_EQ(button->getCommand(), c.command);
        // The command goes straight to the dialog with the button as sender, so no click or
        // further frame is needed before the results are read.
        replay->handleEvent(c.command, button);
        EXPECT_EQ(player().m_playUntimed, c.untimed);
        // The replay must leave a new level pending, not restart the old scene in place. It comes
        // from the game's own scene data, so it is cast to SceneGame and read through public
        // getters.
        auto* next = dynamic_cast<SceneGame*>(scenes().getPendingScene());
        if (!next) {
            ADD_FAILURE() << "no new level";
            return false;
        }
        EXPECT_NE(next, scene.get());
        EXPECT_EQ(next->getGameMode(), c.mode);
        EXPECT_EQ(next->getLocationNumber(), SceneGame::locationNumberOf("Snow"));
        if (c.mode == SceneGame::kModeBonus) {
            EXPECT_EQ(next->getTimeLimit(), 240400);
        }
        // Cancels the change of level, so the probe stays current and can serve the map check and
        // the next case.
        scenes().setPendingScene(nullptr);
        scene->closeDialog(replay);
        // Going to the map stores the switch too.
        replay = dynamic_cast<DialogReplay*>(scene->createDialogByName("DIALOG_REPLAY"));
        scene->showDialog(replay);
        // Flips the switch back from what the replay just stored. In the first case the profile
        // goes from true to false, so the final check cannot pass on the earlier value.
        dynamic_cast<Switch*>(replay->findChild("SWITCH_PLAY_UNTIMED", true))->setChecked(!c.untimed);
        takeCalls();
        replay->handleEvent(DialogReplay::kGoToMap, nullptr);
        EXPECT_EQ(takeCalls(), "map");
        EXPECT_EQ(player().m_playUntimed, !c.untimed);
        scene->closeDialog(replay);
        if (++index < std::size(cases))
            return true;
        scene = SmartPtr<HudProbe>();
        return false;
    });
    EXPECT_EQ(index, std::size(cases));
}
