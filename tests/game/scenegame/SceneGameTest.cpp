// The play scene's object: the location table and game modes, its lifecycle in a running game,
// its string events and its calls into the game scripts.
#include "../GameTestSupport.h"

#include "app/DataManager.h"
#include "core/MessageSender.h"
#include "geometry/Rectangle_t.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "gui/SceneManager.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"
#include "render/Fans_t.h"
#include "render/Image.h"
#include "resources/PngWriter.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSection.h"
#include "scene/AnimTree.h"
#include "scene/Modifier.h"
#include "scene/ModifierRoot.h"
#include "scene/Sprite.h"
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameScript.h"
#include "scenes/SceneVignette.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// The scene with its state open to the tests.
class SceneGameProbe : public SceneGame {
public:
    using SceneGame::SceneGame;
    using SceneGame::m_badClickCount;
    using SceneGame::m_badClickLockout;
    using SceneGame::m_blackCover;
    using SceneGame::m_bubbles;
    using SceneGame::m_caughtSheep;
    using SceneGame::m_fillChar;
    using SceneGame::m_lockoutCursor;
    using SceneGame::m_menuRequested;
    using SceneGame::m_monocleInUse;
    using SceneGame::m_paused;
    using SceneGame::m_reversePortalRunning;
    using SceneGame::m_reverseJumpCount;
    using SceneGame::m_shareHighScoresDialog;
    using SceneGame::m_sleeperInternalName;
    using SceneGame::m_timerHeld;
    using SceneGame::m_waitCursor;
    using SceneGame::m_locationNumber;
    using SceneGame::m_timeLimit;
    using SceneGame::m_itemsToFind;
    using SceneGame::m_gameMode;
    using SceneGame::m_pauseRequested;
    using SceneGame::m_monocle;
    using SceneGame::m_waitForLoadingPortal;
    using SceneGame::m_levelDone;
    using SceneGame::m_flashSequencePending;
    using SceneGame::m_visitedLocations;
    using SceneGame::m_runTime;
    using SceneGame::m_runEndReason;
    using SceneGame::m_replayDialog;
    using SceneGame::m_timerMinutesLabel;
    using SceneGame::m_timerTensLabel;
    using SceneGame::m_timerOnesLabel;
    using SceneGame::m_cameraFlashActive;
    using SceneGame::m_cameraFlashTime;
    using SceneGame::m_whiteBackground;
    using SceneGame::m_flashFadeNodes;
    using SceneGame::m_attributes;
    using SceneGame::m_attributesRunning;
    using SceneGame::m_attributeClock;
    using SceneGame::m_hintSparkleCountdown;
    using SceneGame::m_powerupPies;
    using SceneGame::m_powerupButtons;
    using SceneGame::m_powerupReady;
    using SceneGame::m_pauseOnStart;

    using _Factory = GameClassFactory<SceneGameProbe>;
};

// The tests' data: the play scene's HUD nodes (only bubbles 1 and 3), the scenes it switches to,
// its dialogs, the dream-skirt blueprint, and the sections of the location "Candy".
std::string hudComponents()
{
    // The needle and the pies as the game lays them out: the needle hangs from the middle of its
    // top edge, each pie stands by its middle.
    std::string nodes = "<Sprite name=\"FILL_CHAR\" x=\"68\" y=\"158\" width=\"92\" height=\"92\" "
                        "anchorpoint=\"top\"/>";
    // Plain sprites are enough for these parts, because the tests look only at whether a part is
    // found, shown, turned or given a picture. BUBBLE_2 is left out of the list on purpose, so
    // that the binding of the bubbles meets a gap in the numbering.
    for (const char* name : {"LEVEL_NOTCH", "SLEEPER", "TUTORIAL_ARROW_INGAME", "BUBBLE_1", "BUBBLE_3", "BUBBLE_LAST",
                             "BUBBLE_HINT", "WAIT_FOR_LOADING_PORTAL", "HINT_FLASHBACK_COVER", "DREAMING_STATES",
                             "MONOCLE_OVERLAY", "TOTAL_JUMPS_MADE_TEXT", "TOTAL_JUMPS_MADE_NUMBER"})
        nodes += "<Sprite name=\"" + std::string(name) + "\" x=\"10\" y=\"10\"/>";
    // Shown by flashback levels only.
    nodes += "<Sprite name=\"MOON_COVER\" visible=\"false\"/>";
    // All three pies share one place and size: the centre is at (864, 714) and the side is 60, so
    // the quad runs from (834, 684) to (894, 744). FullPiesEnableTheirPowerupButtons computes its
    // clip rectangle from these numbers, so change them together.
    for (const char* name : {"FIRST_PIE", "SECOND_PIE", "THIRD_PIE"})
        nodes += "<Sprite name=\"" + std::string(name) +
                 "\" x=\"864\" y=\"714\" width=\"60\" height=\"60\" anchorpoint=\"center\"/>";
    // The names end in 1 to 3 in the same order as the pies above; the power-up test pairs pie k
    // with button k + 1 by that number.
    for (const char* name : {"BUTTON_POWERUP_1", "BUTTON_POWERUP_2", "BUTTON_POWERUP_3"})
        nodes += "<Button name=\"" + std::string(name) + "\" width=\"20\" height=\"20\"/>";
    // The three timer labels must be real Label nodes, since clockText casts them and answers "?"
    // for anything else.
    for (const char* name : {"LABEL_TIMER_MIN", "LABEL_TIMER_TenSec", "LABEL_TIMER_OneSec", "5_SECOND_BONUS_TEXT",
                             "ATTRIBUTE_1", "ATTRIBUTE_2", "ATTRIBUTE_3"})
        nodes += "<Label name=\"" + std::string(name) + "\" x=\"10\" y=\"10\" text=\"0\"/>";
    // The y of 100 is the resting place of the items text. Bonus mode moves it to 75, and
    // ModesShowTheirOwnHudParts tells a moved text from an unmoved one by these two values.
    nodes += "<Label name=\"TOTAL_ITEMS_FOUND_TEXT\" x=\"10\" y=\"100\" text=\"Items\"/>"
             "<Label name=\"TOTAL_ITEMS_FOUND_NUMBER\" x=\"10\" y=\"130\" text=\"0\"/>";
    // Scenes take their HUD nodes from the vector with the id "components", so the whole list is
    // wrapped once here and can be placed in more than one scene.
    return "<Vector id=\"components\">" + nodes + "</Vector>";
}

std::string sceneGameData()
{
    // The same HUD goes into two scenes. SCENE_GAME is built as the plain SceneGame and serves the
    // tests that switch scenes as the game does; SCENE_GAME_PROBE is built as the test's subclass
    // and is what makeProbe asks for. SCENE_VIGNETTE has its real class because an event test
    // casts it and reads its vignette number.
    return "<root>"
           "<Node id=\"scenes\">"
           "<SceneFarwander id=\"SCENE_LOAD\"/>"
           "<SceneFarwander id=\"SCENE_SELECTION\"><Vector id=\"components\">"
           "<Sprite name=\"MENU\" image=\"MENU_PICTURE\" section=\"sceneselection\"/></Vector></SceneFarwander>"
           "<SceneFarwander id=\"SCENE_MAP\"/>"
           "<SceneVignette id=\"SCENE_VIGNETTE\"/>"
           "<TestScene id=\"SCENE_A\"/>"
           "<SceneGame id=\"SCENE_GAME\">" +
           hudComponents() +
           "</SceneGame>"
           "<SceneGameProbe id=\"SCENE_GAME_PROBE\">" +
           hudComponents() +
           "</SceneGameProbe>"
           "<AlphaTransition id=\"TRANSITION_DEFAULT\" time=\"30\"/>"
           "<AlphaTransition id=\"TRANSITION_ALPHA\" time=\"30\"/>"
           "</Node>"
           "<Node id=\"dialogs\">"
           "<Dialog id=\"DIALOG_QUIT\" width=\"300\" height=\"200\"/>"
           "<Dialog id=\"DIALOG_PAUSE\" width=\"300\" height=\"200\"/>"
           "<Dialog id=\"DIALOG_SHAREHIGHSCORES_ONLINE\" width=\"300\" height=\"200\"/>"
           "<Dialog id=\"DIALOG_REPLAY\" width=\"300\" height=\"200\"/>"
           "<Dialog id=\"DIALOG_MENU\" width=\"300\" height=\"200\"/>"
           "</Node>"
           "<Node id=\"blueprints\"><Sprite id=\"DREAMSKIRT_BLUEPRINT\"><Vector id=\"children\">"
           "<Sprite name=\"SKIRT_TL\"/><Sprite name=\"SKIRT_TR\"/><Sprite name=\"SKIRT_BL\"/><Sprite name=\"SKIRT_BR\"/>"
           "</Vector></Sprite><Sprite id=\"CandyALT\"/></Node>"
           "</root>";
}

std::string resourcesData()
{
    // Every section holds a picture under an id of its own, while all the ids share one small
    // file, so loading and unloading can be followed by section without further images.
    std::string sections;
    // "Candy" has three sections, which the story test loads and then expects to be unloaded on
    // leaving. "Snow" has just its main one.
    for (const char* section : {"scenegame_Candy", "scenegame_CandyALT", "scenegame_CANDY_ani", "scenegame_Snow"})
        sections += "<Section name=\"" + std::string(section) + "\"><Image id=\"PICTURE_" + section +
                    "\" file=\"images/dot.png\"/></Section>";
    // This picture belongs to the menu scene. The start hook test uses it to see that a menu made
    // again also has its section loaded again.
    sections += "<Section name=\"sceneselection\"><Image id=\"MENU_PICTURE\" file=\"images/dot.png\"/></Section>";
    // The pictures are named by sleeper number: a level played as sleeper 1 must show 1_CHAR in
    // its SLEEPER sprite.
    sections += "<Section name=\"scenemap\"><Image id=\"1_CHAR\" file=\"images/dot.png\"/>"
                "<Image id=\"2_CHAR\" file=\"images/dot.png\"/></Section>";
    // The resource manager is pointed at this text through properties/resources.xml, which SetUp
    // writes before a game starts.
    return "<Resources><Vector id=\"Sections\">" + sections + "</Vector></Resources>";
}

// What the game scripts see and record: the sleepers, and every call of the play scene's
// functions as "name(type,type,...)" in `calls`.
std::string scriptData()
{
    // A number is noted by its value and anything else by its type, so a position can be checked
    // as "512,384" while a scene object is just "table". Counting with select('#') keeps trailing
    // nils, which the length of a table would lose. The recorder looks up the global `calls` at
    // each call, so it goes on working after takeCalls has put a new table there.
    return R"LUA(
sleepers = {}
for n = 1, 16 do sleepers[n] = {name = "S" .. n, internalName = "sleeper" .. n, startLevel = "Nowhere"} end
calls = {}
local function note(name)
    return function(...)
        local kinds = {}
        for i = 1, select('#', ...) do
            local value = select(i, ...)
            kinds[i] = type(value) == "number" and tostring(value) or type(value)
        end
        table.insert(calls, name .. "(" .. table.concat(kinds, ",") .. ")")
    end
end
for _, name in ipairs({"startClouds", "loopMonocleInUseSound", "stopBugs",
                       "jumpShadowyFigureThroughSpecificWormhole", "shape"}) do
    _G[name] = note(name)
end
function failing() error("a script fault") end
function answer(a, b) return 42 end
)LUA";
}

// A fixture object is made afresh for each test, so the files, folders and environment settings
// are set up again each time. The tests run a whole game through play or playOnce and work on the
// scene from inside its frames.
class SceneGameTest : public ::testing::Test {
protected:
    // Both a skip and a failed ASSERT in here keep the test body from running, so a test can count
    // on the data being in place.
    void SetUp() override
    {
        // The game opens a real window, so without an X display these tests are skipped and not
        // failed.
        if (!haveX11Display())
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
        // The data names its files by relative paths such as images/dot.png, so the working
        // directory has to be the data's root before a game starts.
        ASSERT_TRUE(Platform::setCurrentDirectory(data.root()));
        // The three parts are the application's managers, the scene data and the Lua script. The
        // list of resource files names properties/resources.xml, which is written separately just
        // below.
        data.writeGame("<Node name=\"resourcemanager\"><Vector id=\"files\">"
                       "<Node file=\"properties/resources.xml\"/></Vector></Node>"
                       "<Node name=\"highscoremanager\"/><Node name=\"playermanager\"/>",
                       sceneGameData(), scriptData());
        data.write("properties/resources.xml", resourcesData());
        // Writing an empty file first yields the full path; the PNG writer then puts the real
        // picture in its place.
        const std::string png = data.write("images/dot.png", "");
        // With all four bytes at 0xFF the pixels are opaque white whatever the order of the
        // channels.
        const uint32_t pixels[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        // The last argument is the length of a row in bytes: 2 pixels of 4 bytes make 8.
        ASSERT_TRUE(writePngFile(png, 2, 2, pixels, 8));
    }

    // Runs the game; once SCENE_A is active, registers the probe's class, makes the player
    // "Tester" current and hands every further frame to the step until it answers false.
    void play(const std::function<bool(GameView&, int)>& step)
    {
        playStepsAsTester<SceneGameProbe>("SceneGameProbe", step);
    }

    // One step in the running game, where assertions may end the step early.
    void playOnce(const std::function<void(GameView&)>& body)
    {
        // An ASSERT macro returns without a value, so it compiles only in a function returning
        // void. The body is therefore a void function of its own, and the false after it ends the
        // game even when an ASSERT has cut the body short.
        play([&](GameView& view, int) {
            body(view);
            return false;
        });
    }

    // These shortcuts dereference at once, so they may be used only while the game runs and, for
    // player, once "Tester" is the current player.
    static FarwanderPlayer& player() { return *SceneGame::profile(); }
    static SceneManager& scenes() { return *getApplication()->getSceneManager(); }
    static ResourceManager& resources() { return *getApplication()->getResourceManager(); }
    static std::string luaText(const std::string& expression)
    {
        // The expression is run as a return statement. Callers wrap a boolean in tostring, so that
        // what comes back is plain text such as "true".
        return getApplication()->getLuaState()->doString("return " + expression).toString();
    }
    // The script calls noted so far, joined by ";", and forgotten.
    static std::string takeCalls()
    {
        // The text is fetched before the table is replaced. With nothing noted the result is the
        // empty string, which the tests use to state that no script function was called.
        const std::string calls = luaText("table.concat(calls, ';')");
        getApplication()->getLuaState()->doString("calls = {}");
        return calls;
    }
    // A probe made as the scene manager makes scenes, from the data's description.
    static SmartPtr<SceneGameProbe> makeProbe()
    {
        // The cast gives null when the manager made no scene or one of another class, so callers
        // that can go on check the pointer first.
        return SmartPtr<SceneGameProbe>(
            dynamic_cast<SceneGameProbe*>(scenes().createSceneByClass("SCENE_GAME_PROBE", "")));
    }
    // Initialises, shows and activates the scene outside the scene manager's switch.
    static void bringUp(SceneGame& scene)
    {
        // The two steps run in this order and at once, without waiting for a transition. The scene
        // does not become the current scene by this, and the test itself has to call deactivate
        // when it is done.
        scene.activate();
        scene.callOnActivate();
    }
    static void setCompletedSleepers(int count)
    {
        // State 5 marks a completed sleeper and 1 an uncompleted one. A count of 0 resets the
        // whole profile and 16 completes all the sleepers. The change stays in the player's
        // profile, so later cases in the same game see it until it is set again.
        for (int i = 0; i < player().m_sleepers.size(); ++i)
            player().m_sleepers[i].m_sleeperState = i < count ? 5 : 1;
    }

    // Members are destroyed in the reverse of this order: the data goes first, while the
    // environment, directory and folder guards still stand. Keep the data last when adding
    // members.
    UserFoldersGuard folders;
    CurrentDirGuard guard;
    EnvironmentGuard environment;
    GameFixtureData data;
};

} // namespace

// Needs no running game, as the lookups use only the scene's fixed table.
TEST(SceneGameLocations, NamesMatchExactlyInTableOrder)
{
    // Numbers start at 1, and an unknown name gives -1. The failing names differ from real ones by
    // letter case or by one trailing space, which shows that nothing is trimmed or folded.
    const struct {
        const char* name;
        int number;
    } cases[] = {{"Candy", 1}, {"Cottage", 3}, {"Main", 10}, {"Feast", 16}, {"feast", -1},
                 {"Candy ", -1}, {"", -1}, {"CANDY", -1}, {"Nowhere", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(SceneGame::locationNumberOf(c.name), c.number) << '"' << c.name << '"';
    // The way back from number to name: 16 is the last entry, and 0 and 17, just outside the range
    // at either end, give an empty name.
    EXPECT_EQ(SceneGame::locationName(16), "Feast");
    EXPECT_EQ(SceneGame::locationName(0), "");
    EXPECT_EQ(SceneGame::locationName(17), "");
}

TEST(SceneGameLocations, StartersRefuseAnUnknownLocationAndRememberThePreviousOne)
{
    // Made without a scene manager and never activated: starting a level only records the location
    // and the mode's numbers.
    SmartPtr<SceneGameProbe> scene(new SceneGameProbe());
    // The lower-case name is refused, and the refusal must leave the location number at its
    // initial 0.
    EXPECT_FALSE(scene->startAt("candy", SceneGame::kModeStory));
    EXPECT_EQ(scene->getLocationNumber(), 0);
    // Two successful starts in a row are needed to see the previous location: "Snow" is number 2
    // and has to survive as such when "Feast", number 16, takes over.
    ASSERT_TRUE(scene->startAt("Snow", SceneGame::kModeBonus));
    ASSERT_TRUE(scene->startAt("Feast", SceneGame::kModeFlashback));
    EXPECT_EQ(scene->getLocationNumber(), 16);
    EXPECT_EQ(scene->getPreviousLocationNumber(), 2);
    EXPECT_EQ(scene->getGameMode(), SceneGame::kModeFlashback);
    // Flashback asks for one item in 21000 ms and lets the timer run, unlike a story level, which
    // holds it.
    EXPECT_EQ(scene->getItemsToFind(), 1);
    EXPECT_EQ(scene->getTimeLimit(), 21000);
    EXPECT_FALSE(scene->isTimerHeld());
}

TEST_F(SceneGameTest, GameModesSetItemsTimeAndTimerFromTheProfile)
{
    // Each row gives the mode, the number of completed sleepers and the location, followed by what
    // setGameMode must make of them. The rows with 3 and 4 completed sleepers stand on either side
    // of the step from 12 to 16 items.
    const struct {
        int mode;
        int completedSleepers;
        int items, timeLimit;
        bool held;
        const char* location;
    } cases[] = {
        // The current sleeper's start level, whatever the profile holds.
        {SceneGame::kModeStory, 0, 10, 120400, true, "Clock"},
        {SceneGame::kModeStory, 9, 10, 120400, true, "Clock"},
        // A story level keeps the time it had (777) with up to three sleepers completed.
        {SceneGame::kModeStory, 0, 12, 777, true, "Candy"},
        {SceneGame::kModeStory, 3, 12, 777, true, "Candy"},
        {SceneGame::kModeStory, 4, 16, 240400, true, "Candy"},
        {SceneGame::kModeStory, 16, 16, 240400, true, "Candy"},
        {SceneGame::kModeFlashback, 0, 1, 21000, false, "Candy"},
        // Bonus sets only the time; transitions only the mode.
        {SceneGame::kModeBonus, 9, 5, 240400, true, "Candy"},
        {SceneGame::kModeTransitions, 9, 5, 777, true, "Candy"},
    };
    // All rows share one running game, because the mode reads the current player's profile and the
    // Lua sleeper table.
    play([&](GameView&, int) -> bool {
        // Sleeper 2's story starts at "Clock".
        getApplication()->getLuaState()->doString("sleepers[2].startLevel = 'Clock'");
        // Makes sleeper 2 the current one, so that "Clock" counts as a start level and "Candy" as
        // an ordinary one.
        player().m_curStage = 2;
        for (const auto& c : cases) {
            // Set before setGameMode, which counts the completed sleepers at the time it is
            // called.
            setCompletedSleepers(c.completedSleepers);
            SmartPtr<SceneGameProbe> scene(new SceneGameProbe(&scenes()));
            // The location is set directly, not through startAt, so that setGameMode is the only
            // call that can alter the items and the time.
            scene->m_locationNumber = SceneGame::locationNumberOf(c.location);
            // Neither 5 items nor 777 ms is a value that a mode sets, so finding them afterwards
            // proves that the mode left them alone. The timer of a new scene is held, which is why
            // the bonus and transition rows expect true.
            scene->m_itemsToFind = 5;
            scene->m_timeLimit = 777;
            scene->setGameMode(c.mode);
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", completed " << c.completedSleepers);
            EXPECT_EQ(scene->getGameMode(), c.mode);
            EXPECT_EQ(scene->getItemsToFind(), c.items);
            EXPECT_EQ(scene->getTimeLimit(), c.timeLimit);
            EXPECT_EQ(scene->isTimerHeld(), c.held);
        }
        return false;
    });
}

// Goes through three stages over many frames: frame 1 makes the level and asks for the switch, the
// first active frame checks the HUD and asks to leave, and the first active frame of SCENE_A
// checks what was put away.
TEST_F(SceneGameTest, StoryLevelSetsUpTheSleepersHudAndLeavingUnloadsTheLocation)
{
    // The pointer is kept outside the step so that the scene can still be examined after the
    // manager has dropped it; the other values are compared after the game has ended.
    SmartPtr<SceneGame> scene;
    std::string calls;
    bool pausedOnce = false, stillListening = true;
    play([&](GameView& view, int frame) -> bool {
        if (frame == 1) {
            // Stage 0 is taken as sleeper 1, whose record is the profile's first.
            player().m_curStage = 0;
            // Three completed levels give the needle a turn that differs from zero, checked
            // further down as 3 / 2 * -2.7 = -4.05.
            player().m_sleepers[0].m_levelsCompleted = 3;
            setCompletedSleepers(0);
            Scene* made = scenes().createSceneByClass("SCENE_GAME", "");
            scene = SmartPtr<SceneGame>(dynamic_cast<SceneGame*>(made));
            EXPECT_TRUE(scene);
            if (!scene)
                return false;
            // The level is chosen before the scene becomes pending, since activation sets up the
            // HUD for the location and mode it finds.
            EXPECT_TRUE(scene->startAt("Candy", SceneGame::kModeStory));
            // The sections are loaded first and waited for, so that the check for unloaded
            // sections at the end tests something that really was loaded.
            for (const char* section : {"scenegame_Candy", "scenegame_CandyALT", "scenegame_CANDY_ani"})
                resources().startLoading(section, true);
            resources().waitForLoading();
            // Forgets what was noted up to here, so that the next reading holds just the calls
            // made by the scene's own activation.
            takeCalls();
            // The switch takes place over later frames, so the step answers true and looks for the
            // result then.
            scenes().setPendingScene(scene.get());
            return true;
        }
        if (!pausedOnce) {
            // Keeps the game going until the switch is complete; before that the HUD may not be
            // set up.
            if (view.currentScene() != scene.get() || scene->getState() != Scene::kActive)
                return true;
            calls = takeCalls();
            // With no sleeper completed, a story level away from the start level asks for 12
            // items.
            EXPECT_EQ(scene->getItemsToFind(), 12);
            auto* fill = dynamic_cast<Sprite*>(scene->findChild("FILL_CHAR", true));
            auto* sleeper = dynamic_cast<Sprite*>(scene->findChild("SLEEPER", true));
            // The step returns bool, which rules out ASSERT, so a missing node is reported by hand
            // and the game ended before the pointers are used.
            if (!fill || !sleeper) {
                ADD_FAILURE() << "no FILL_CHAR or SLEEPER";
                return false;
            }
            EXPECT_FLOAT_EQ(fill->getRotation(), 3.0f / 2.0f * -2.7f);
            // Stage 0 counts as sleeper 1, hence the picture 1_CHAR.
            EXPECT_EQ(sleeper->getImageRef(), resources().getImage("1_CHAR", "scenemap"));
            // With all the sleepers in state 1 the notch stays at its first frame.
            EXPECT_EQ(dynamic_cast<Sprite*>(scene->findChild("LEVEL_NOTCH", true))->getFrame(), 0);
            for (const char* hidden : {"TOTAL_ITEMS_FOUND_TEXT", "TOTAL_JUMPS_MADE_NUMBER", "WAIT_FOR_LOADING_PORTAL",
                                       "DREAMING_STATES", "HINT_FLASHBACK_COVER"})
                EXPECT_FALSE(scene->findChild(hidden, true)->isVisible()) << hidden;
            EXPECT_TRUE(scene->findChild("LABEL_TIMER_MIN", true)->isVisible());
            // Losing the focus asks for one pause; regaining it asks for none.
            MessageSender& sender = *getApplication()->getMessageSender();
            // Gaining the focus comes first, as it would prove nothing after a pause had already
            // been requested.
            sender.send(boolMessage(MSG_ACTIVATE, true));
            EXPECT_FALSE(scene->isPauseRequested());
            sender.send(boolMessage(MSG_ACTIVATE, false));
            // Besides keeping the result, this flag moves the test to its last stage: from the
            // next frame on, the step waits for SCENE_A.
            pausedOnce = scene->isPauseRequested();
            EXPECT_TRUE(pausedOnce);
            // Leave for SCENE_A.
            getApplication()->getLuaState()->doString("goTo('SCENE_A', 'TRANSITION_DEFAULT')");
            return true;
        }
        // The level is put away in the course of the transition, so the checks wait until SCENE_A
        // is fully active.
        if (view.currentSceneName() != "SCENE_A" || view.currentScene()->getState() != Scene::kActive)
            return true;
        // The manager no longer knows the scene by name, although the test's own pointer keeps the
        // object alive.
        EXPECT_EQ(scenes().getScene("SCENE_GAME"), nullptr);
        for (const char* section : {"scenegame_Candy", "scenegame_CandyALT", "scenegame_CANDY_ani"})
            EXPECT_FALSE(resources().findSection(section)->isLoaded()) << section;
        // No longer a listener: a later focus loss or Ctrl+P reaches it no more.
        const auto& listeners = getApplication()->getMessageSender()->listeners();
        // The list holds pointers to the listener interface, so the scene is converted to that
        // base before the comparison.
        stillListening = std::find(listeners.begin(), listeners.end(),
                                   static_cast<iMessageListener*>(scene.get())) != listeners.end();
        // The scene's nodes go while the game and its Lua state still exist.
        scene = SmartPtr<SceneGame>();
        return false;
    });
    // Activation makes a single script call, with the scene as its one argument.
    EXPECT_EQ(calls, "startClouds(table)");
    EXPECT_FALSE(stillListening);
}

// On a sleeper's start level the scene appears in its alternate form, and the place's ordinary
// pictures have to be fetched by the scene itself.
TEST_F(SceneGameTest, TheStartLevelLoadsThePlacesOwnLookForItsReveal)
{
    playOnce([&](GameView&) {
        getApplication()->getLuaState()->doString("sleepers[1].startLevel = 'Candy'");
        player().m_curStage = 1;
        // As the map starts a sleeper's first level: only the alternate form's section is loaded.
        resources().startLoading("scenegame_CandyALT", true);
        resources().waitForLoading();
        // Made only after the alternate section is loaded, so the scene finds the same state as
        // when the map opens the level.
        SmartPtr<SceneGameProbe> scene = makeProbe();
        ASSERT_TRUE(scene && scene->startAt("Candy", SceneGame::kModeStory));
        bringUp(*scene);
        // This node is built from the blueprint "CandyALT" and shows that the alternate form was
        // put into the scene.
        EXPECT_TRUE(scene->findChild("CandyALT", true));
        // Activation merely begins to load the ordinary section; without waiting, the check below
        // would depend on the speed of the loader.
        resources().waitForLoading();
        EXPECT_TRUE(resources().findSection("scenegame_Candy")->isLoaded());
        scene->deactivate();
    });
}

TEST_F(SceneGameTest, ModesShowTheirOwnHudParts)
{
    // The untimed setting hides the timer in story and bonus modes only; flashback and transitions
    // show it even for an untimed player. The bonus rows are also the only ones that move the
    // items text.
    const struct {
        int mode;
        bool untimed;
        float itemsTextY; // 100 unmoved
        bool itemsShown, jumpsShown, flashbackCovers, timerShown;
    } cases[] = {
        {SceneGame::kModeFlashback, true, 100.0f, true, true, true, true},
        {SceneGame::kModeStory, false, 100.0f, false, false, false, true},
        {SceneGame::kModeStory, true, 100.0f, false, false, false, false},
        {SceneGame::kModeBonus, false, 75.0f, true, false, false, true},
        {SceneGame::kModeBonus, true, 75.0f, true, false, false, false},
        {SceneGame::kModeTransitions, true, 100.0f, false, false, false, true},
    };
    play([&](GameView&, int) -> bool {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.untimed ? " untimed" : ""));
            // Set before the scene is brought up, because the HUD reads the setting when it is
            // activated.
            player().m_playUntimed = c.untimed;
            SmartPtr<SceneGameProbe> scene = makeProbe();
            if (!scene) {
                ADD_FAILURE() << "no probe";
                return false;
            }
            scene->startAt("Snow", c.mode);
            bringUp(*scene);
            GameNode* itemsText = scene->findChild("TOTAL_ITEMS_FOUND_TEXT", true);
            EXPECT_FLOAT_EQ(itemsText->getY(), c.itemsTextY);
            EXPECT_EQ(itemsText->isVisible(), c.itemsShown);
            EXPECT_EQ(scene->findChild("TOTAL_JUMPS_MADE_TEXT", true)->isVisible(), c.jumpsShown);
            EXPECT_EQ(scene->findChild("MOON_COVER", true)->isVisible(), c.flashbackCovers);
            // The hint cover stands over the story's hints in bonus mode too.
            EXPECT_EQ(scene->findChild("HINT_FLASHBACK_COVER", true)->isVisible(),
                      c.flashbackCovers || c.mode == SceneGame::kModeBonus);
            // The text for the five-second bonus is hidden in flashback and shown in the other
            // modes.
            EXPECT_EQ(scene->findChild("5_SECOND_BONUS_TEXT", true)->isVisible(), !c.flashbackCovers);
            EXPECT_EQ(scene->findChild("LABEL_TIMER_OneSec", true)->isVisible(), c.timerShown);
            // Only a story level belongs to a sleeper, here the first; the other modes leave the
            // name empty.
            EXPECT_EQ(scene->m_sleeperInternalName.bytes(), c.mode == SceneGame::kModeStory ? "sleeper1" : "");
            // Bubbles 1 and 3 exist, in that order.
            EXPECT_EQ(scene->m_bubbles.size(), 2);
            // EXPECT does not stop the test, so the size is tested again before the entries are
            // read.
            if (scene->m_bubbles.size() == 2) {
                EXPECT_EQ(scene->m_bubbles[0]->getName(), "BUBBLE_1");
                EXPECT_EQ(scene->m_bubbles[1]->getName(), "BUBBLE_3");
            }
            EXPECT_FALSE(scene->m_monocle->isVisible());
            EXPECT_EQ(scene->m_monocle->getParent(), scene.get());
            // Each scene is put away before the next is made, so that at most one probe is active
            // at a time.
            scene->deactivate();
        }
        return false;
    });
}

TEST_F(SceneGameTest, PauseRequestsFollowFocusAndOpenPauseDialogs)
{
    play([&](GameView&, int) -> bool {
        // A lost focus requests a pause only when the scene is not paused and no pause dialog is
        // open. Ctrl+P requests one even then, while a minimise message with the same false value
        // requests none.
        const struct {
            int id;
            bool focus;
            bool paused, pauseDialogOpen;
            bool requested;
        } cases[] = {
            {MSG_ACTIVATE, false, false, false, true},  {MSG_ACTIVATE, true, false, false, false},
            {MSG_ACTIVATE, false, true, false, false},  {MSG_ACTIVATE, false, false, true, false},
            {MSG_CTRL_P, false, true, true, true},      {MSG_MINIMIZED, false, false, false, false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "message " << c.id << " focus " << c.focus << " paused " << c.paused
                                            << " dialog " << c.pauseDialogOpen);
            // A new probe for each row, because a request stays set until a frame handles it. It
            // is not brought up: onMessage works without an active scene.
            SmartPtr<SceneGameProbe> scene = makeProbe();
            scene->m_paused = c.paused;
            if (c.pauseDialogOpen)
                scene->createDialogByName("DIALOG_PAUSE");
            // Ctrl+P is sent without a value, and the other messages carry the focus flag.
            scene->onMessage(c.id == MSG_CTRL_P ? Message(c.id) : boolMessage(c.id, c.focus));
            EXPECT_EQ(scene->m_pauseRequested, c.requested);
        }
        // Resuming clears the pause, lets the scene's animations run and shows the lock-out
        // cursor again while the lock-out lasts.
        SmartPtr<SceneGameProbe> scene = makeProbe();
        // The three things that a pause can leave behind are set by hand, so that resumeFromPause
        // is tested alone, without a dialog.
        scene->m_paused = true;
        scene->m_badClickLockout = true;
        scene->getModifierRoot()->setPaused(true);
        scene->resumeFromPause();
        EXPECT_FALSE(scene->m_paused);
        EXPECT_FALSE(scene->getModifierRoot()->isPaused());
        EXPECT_TRUE(scene->m_lockoutCursor.active);
        return false;
    });
}

TEST_F(SceneGameTest, EventsChangeOnlyWhatTheirNamesSay)
{
    // A case prepares the scene, sends one command and then checks both the scene's state and the
    // exact script calls. An empty `calls` is itself a claim: the event must reach no recorded
    // function.
    struct Case {
        const char* command;
        std::function<void(SceneGameProbe&)> setUp;
        std::function<void(SceneGameProbe&)> check;
        const char* calls;
    };
    auto nothing = [](SceneGameProbe&) {};
    const std::vector<Case> cases = {
        {"MENU", nothing, [](SceneGameProbe& s) { EXPECT_TRUE(s.m_menuRequested); }, ""},
        // Other letter case and unknown names change nothing.
        {"menu", nothing, [](SceneGameProbe& s) { EXPECT_FALSE(s.m_menuRequested); }, ""},
        {"MENU ", nothing, [](SceneGameProbe& s) { EXPECT_FALSE(s.m_menuRequested); }, ""},
        {"gotomapscene", nothing, [](SceneGameProbe&) { EXPECT_EQ(scenes().getPendingScene(), nullptr); }, ""},
        {"BogusClickExpiration", [](SceneGameProbe& s) { s.m_badClickCount = 2; },
         [](SceneGameProbe& s) { EXPECT_EQ(s.m_badClickCount, 1); }, ""},
        {"BogusClickExpiration", [](SceneGameProbe& s) { s.m_badClickCount = 0; },
         [](SceneGameProbe& s) { EXPECT_EQ(s.m_badClickCount, 0); }, ""},
        {"BogusClickLockoutExpiration",
         [](SceneGameProbe& s) {
             // In story mode the lock-out outlasts its timer while the count stands at 3; the next
             // case shows that it ends at 2.
             s.m_badClickCount = 3;
             s.m_badClickLockout = true;
         },
         [](SceneGameProbe& s) { EXPECT_TRUE(s.m_badClickLockout); }, ""},
        {"BogusClickLockoutExpiration",
         [](SceneGameProbe& s) {
             // The cursor is switched on as well, to show that it goes together with the lock-out.
             s.m_badClickCount = 2;
             s.m_badClickLockout = true;
             s.m_lockoutCursor.active = true;
         },
         [](SceneGameProbe& s) {
             EXPECT_FALSE(s.m_badClickLockout);
             EXPECT_FALSE(s.m_lockoutCursor.active);
         },
         ""},
        {"BogusClickLockoutExpiration",
         [](SceneGameProbe& s) {
             // In bonus mode the count plays no part: even 50 bad clicks do not prolong the
             // lock-out.
             s.setGameMode(SceneGame::kModeBonus);
             s.m_badClickCount = 50;
             s.m_badClickLockout = true;
         },
         [](SceneGameProbe& s) { EXPECT_FALSE(s.m_badClickLockout); }, ""},
        {"turnOffWaitCursor", [](SceneGameProbe& s) { s.m_waitCursor.active = true; },
         [](SceneGameProbe& s) { EXPECT_FALSE(s.m_waitCursor.active); }, ""},
        {"delayTurningOffWaitCursor", [](SceneGameProbe& s) { s.m_waitCursor.active = true; },
         [](SceneGameProbe& s) { EXPECT_FALSE(s.m_waitCursor.active); }, ""},
        {"BUTTON_MONOCLE", nothing, [](SceneGameProbe& s) { EXPECT_TRUE(s.m_monocleInUse); },
         "loopMonocleInUseSound()"},
        {"activateFlash",
         [](SceneGameProbe& s) {
             // The mode comes first, because setting flashback releases the timer; held afterwards
             // by hand, it can be released only by the event.
             s.setGameMode(SceneGame::kModeFlashback);
             s.m_timerHeld = true;
             s.m_blackCover->setVisible(true);
         },
         [](SceneGameProbe& s) {
             EXPECT_FALSE(s.m_timerHeld);
             EXPECT_FALSE(s.m_blackCover->isVisible());
         },
         ""},
        {"HideSheep", [](SceneGameProbe& s) { s.m_caughtSheep = dynamic_cast<Sprite*>(s.findChild("MOON_COVER", true)); },
         [](SceneGameProbe& s) {
             // The pointer is cleared along with the node's removal, so nothing is left referring
             // to a node that has gone.
             EXPECT_EQ(s.m_caughtSheep, nullptr);
             // Removed nodes are skipped by the search.
             EXPECT_EQ(s.findChild("MOON_COVER", true), nullptr);
         },
         ""},
        {"HideSheep", nothing, [](SceneGameProbe& s) { EXPECT_EQ(s.m_caughtSheep, nullptr); }, ""},
        {"showFlashBackModeHighScoreDialog", [](SceneGameProbe& s) { s.m_reversePortalRunning = true; },
         [](SceneGameProbe& s) { EXPECT_FALSE(s.m_reversePortalRunning); }, ""},
        {"startAnotherDragonfly", nothing, nothing, "stopBugs()"},
        {"startAnotherDragonfly", [](SceneGameProbe& s) { s.startAt("Bugs", SceneGame::kModeStory); }, nothing, ""},
        // The chase has made no effect yet: nothing starts.
        {"startShadowPortal", nothing, nothing, ""},
        // Not every sleeper is in state 4 or more: the middle of the screen.
        {"jumpshadow", nothing, nothing, "jumpShadowyFigureThroughSpecificWormhole(nil,512,384,table)"},
        {"jumpshadow",
         [](SceneGameProbe&) {
             // This brings the story to its very end, where the jump goes to (0, 0) and no longer
             // to the middle of the screen. The main loop resets these states before the next
             // case.
             for (auto& sleeper : player().m_sleepers)
                 sleeper.m_sleeperState = 4;
         },
         nothing, "jumpShadowyFigureThroughSpecificWormhole(nil,0,0,table)"},
        {"GoToMapScene", nothing,
         [](SceneGameProbe&) {
             // Stops this check before a null scene is used. The return leaves only the check, so
             // the loop still puts the probe away.
             ASSERT_TRUE(scenes().getPendingScene());
             EXPECT_EQ(scenes().getPendingScene()->getName(), "SCENE_MAP");
             EXPECT_TRUE(scenes().getTransition());
         },
         ""},
        {"BonusGoBackToMap", [](SceneGameProbe& s) { s.setGameMode(SceneGame::kModeBonus); },
         [](SceneGameProbe&) { EXPECT_EQ(scenes().getPendingScene()->getName(), "SCENE_MAP"); }, ""},
        {"GoToMainMenu", nothing,
         [](SceneGameProbe&) { EXPECT_EQ(scenes().getPendingScene()->getName(), "SCENE_SELECTION"); }, ""},
        {"BlitzGoBackToMainMenu", nothing,
         [](SceneGameProbe&) { EXPECT_EQ(scenes().getPendingScene()->getName(), "SCENE_SELECTION"); }, ""},
        {"commandStartEndGameVignettes", [](SceneGameProbe& s) { s.m_waitCursor.active = true; },
         [](SceneGameProbe& s) {
             // The vignette scene becomes pending at once, so it can be examined here without
             // running the switch.
             EXPECT_EQ(scenes().getPendingScene()->getName(), "SCENE_VIGNETTE");
             // The end of the game: the vignette scene plays the end-game vignette.
             auto* vignette = dynamic_cast<SceneVignette*>(scenes().getPendingScene());
             // The cast needs SCENE_VIGNETTE to be declared with its real class in the scene data.
             ASSERT_TRUE(vignette);
             EXPECT_EQ(vignette->getVignetteNumber(), 12);
             EXPECT_FALSE(s.m_waitCursor.active);
         },
         ""},
    };
    play([&](GameView&, int) -> bool {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.command);
            // The cases share one player, and the "jumpshadow" case changes all the sleepers, so
            // their states are reset each time.
            setCompletedSleepers(0);
            // Earlier cases leave a scene pending. Without this reset "gotomapscene" would find
            // one, and a later check could pass on an old request.
            scenes().setPendingScene(nullptr);
            SmartPtr<SceneGameProbe> scene = makeProbe();
            if (!scene) {
                ADD_FAILURE() << "no probe";
                return false;
            }
            // Story at "Candy" is the common start; a case that needs another place or mode
            // changes it in its own setUp.
            scene->startAt("Candy", SceneGame::kModeStory);
            bringUp(*scene);
            // Runs after the scene is brought up, as activation would otherwise overwrite the
            // prepared state.
            c.setUp(*scene);
            // Drops the calls made by activation and by setUp, such as startClouds, so that only
            // the event's own calls are compared.
            takeCalls();
            scene->handleEvent(c.command, nullptr);
            c.check(*scene);
            EXPECT_EQ(takeCalls(), c.calls);
            scene->deactivate();
        }
        // Clears the last request so that the game ends without starting another switch.
        scenes().setPendingScene(nullptr);
        return false;
    });
}

// The probe handles the event without having been activated, and the dialog appears in whichever
// scene is current.
TEST_F(SceneGameTest, ShareDialogIsMadeOnceAndShownEachTime)
{
    play([&](GameView& view, int) -> bool {
        SmartPtr<SceneGameProbe> scene = makeProbe();
        scene->handleEvent("ShowShareHighScores", nullptr);
        // Remembered as a plain pointer, to be compared with the one found after the second event.
        Dialog* first = scene->m_shareHighScoresDialog.get();
        if (!first) {
            ADD_FAILURE() << "no share dialog";
            return false;
        }
        // The dialog hangs in the scene on the screen, not in the probe, and so it has to be
        // closed through that scene below.
        EXPECT_EQ(first->getParent(), view.currentScene());
        // The second event must reuse the dialog: the same pointer, and still a single open
        // dialog.
        scene->handleEvent("ShowShareHighScores", nullptr);
        EXPECT_EQ(scene->m_shareHighScoresDialog.get(), first);
        EXPECT_EQ(scene->getDialogs().size(), 1);
        view.currentScene()->closeDialog(first);
        return false;
    });
}

// Checks how C++ arguments reach Lua: an object arrives as a table, a null pointer as nil, a
// double as a number and a string as a string. A nil at the end still counts as an argument.
TEST_F(SceneGameTest, ScriptCallsPushTheirArgumentShapes)
{
    play([&](GameView&, int) -> bool {
        SmartPtr<SceneGameProbe> scene = makeProbe();
        // Converted to the base type once, so that all the rows pass the scene as a LuaObject
        // pointer.
        LuaObject* object = scene.get();
        // The function is fetched once and called many times; it is one of the recorders from
        // scriptData.
        const LuaVar shape = SceneScript::global("shape");
        // Booleans go through callWithFlag, where the flag is noted as "boolean"; a 1.0 given to
        // call is noted as "1".
        const struct {
            std::function<void()> call;
            const char* noted;
        } cases[] = {
            {[&] { SceneScript::call(shape); }, "shape()"},
            {[&] { SceneScript::call(shape, object); }, "shape(table)"},
            {[&] { SceneScript::call(shape, object, nullptr); }, "shape(table,nil)"},
            {[&] { SceneScript::call(shape, object, object, object); }, "shape(table,table,table)"},
            {[&] { SceneScript::call(shape, object, object, object, nullptr); }, "shape(table,table,table,nil)"},
            // Whole numbers 1 and 0 arrive as numbers, never as booleans.
            {[&] { SceneScript::call(shape, object, object, 1.0); }, "shape(table,table,1)"},
            {[&] { SceneScript::call(shape, object, 0.0, 2.5, object); }, "shape(table,0,2.5,table)"},
            {[&] { SceneScript::call(shape, object, nullptr, 3.0, -4.0, object); }, "shape(table,nil,3,-4,table)"},
            {[&] { SceneScript::callWithFlag(shape, object, object, true); }, "shape(table,table,boolean)"},
            {[&] { SceneScript::call(shape, 7.0, 0.0); }, "shape(7,0)"},
            {[&] { SceneScript::call(shape, std::string("CANDY")); }, "shape(string)"},
        };
        // takeCalls empties the record after each row, so a row sees nothing of the one before.
        for (const auto& c : cases) {
            c.call();
            EXPECT_EQ(takeCalls(), c.noted);
        }
        // Missing and failing functions give nil and nothing else; a result is handed back.
        EXPECT_TRUE(SceneScript::callGlobal("notDefinedAnywhere", object).isNil());
        EXPECT_TRUE(SceneScript::callGlobal("failing").isNil());
        EXPECT_EQ(SceneScript::callGlobal("answer", 1.0, 2.0).toNumber(), 42.0);
        return false;
    });
}

TEST_F(SceneGameTest, ValueReadersAndTheLocationGlobal)
{
    play([&](GameView&, int) -> bool {
        LuaState& lua = *getApplication()->getLuaState();
        // The height is deliberately a string: toFloat has to turn '12.5' into 12.5, as Lua itself
        // does with numeric strings.
        const LuaVar spec = lua.doString("return {width = 30, height = '12.5', moveInFrontOf = 'PORTAL', n = 5}");
        EXPECT_FLOAT_EQ(SceneScript::toFloat(SceneScript::widthOf(spec)), 30.0f);
        EXPECT_FLOAT_EQ(SceneScript::toFloat(SceneScript::heightOf(spec)), 12.5f);
        EXPECT_TRUE(SceneScript::equalsText(SceneScript::moveInFrontOfOf(spec), "PORTAL"));
        // Only a string equals a text: the number 5 is not "5".
        EXPECT_FALSE(SceneScript::equalsText(SceneScript::field(spec, "n"), "5"));
        // As a text the number 5 does read "5"; only the comparison above insists on a real
        // string.
        EXPECT_EQ(SceneScript::toText(SceneScript::field(spec, "n")), "5");
        // Missing tables and fields read nil: false, 0 and empty.
        const LuaVar missing = SceneScript::global("NoSuchTable");
        // Reading a field of a table that does not exist must yield nil and not an error, so
        // callers may chain these readers.
        EXPECT_TRUE(SceneScript::field(missing, "width").isNil());
        // A missing field is nil, which is not the same as an empty string.
        EXPECT_FALSE(SceneScript::equalsText(SceneScript::field(spec, "nothing"), ""));
        EXPECT_EQ(SceneScript::toFloat(SceneScript::field(missing, "x")), 0.0f);

        SmartPtr<SceneGameProbe> scene = makeProbe();
        // Publishing sets the script global gLocation, and publishing null takes it away again.
        SceneScript::publishLocation(scene.get());
        EXPECT_EQ(luaText("tostring(gLocation == nil)"), "false");
        SceneScript::publishLocation(nullptr);
        EXPECT_EQ(luaText("tostring(gLocation == nil)"), "true");
        return false;
    });
}

// Needs no game: finishing such a modifier makes its call directly.
TEST(SceneGameScriptHelpers, MemberCallModifiersCallTheLiveSceneOnly)
{
    SmartPtr<SceneGameProbe> scene(new SceneGameProbe());
    // The last argument is handed to the member function on finishing; 2 is the number of bonus
    // mode, which sets 240400 ms.
    auto call = SceneScript::makeMemberCallModifier(nullptr, scene.get(), &SceneGame::setGameMode, 2);
    call->finish();
    EXPECT_EQ(scene->getGameMode(), SceneGame::kModeBonus);
    EXPECT_EQ(scene->getTimeLimit(), 240400);

    // Made while the scene is alive and finished after it has gone. The modifier must not keep the
    // scene alive, nor call through a pointer to it once it is destroyed.
    auto late = SceneScript::makeMemberCallModifier(nullptr, scene.get(), &SceneGame::setGameMode, 0);
    // Dropping the only owning pointer destroys the scene here, before finish is called.
    scene = SmartPtr<SceneGameProbe>();
    late->finish(); // the scene is gone: nothing is called
}

TEST(SceneGameScriptHelpers, ArrayHelpers)
{
    VQVector<int*> source;
    int values[5] = {1, 2, 3, 4, 5};
    for (int& v : values)
        source.push_back(&v);
    VQVector<int*> target;
    // One old entry shows that copyList replaces the contents: the result has 5 entries, not 6.
    target.push_back(nullptr);
    SceneScript::copyList(target, source);
    ASSERT_EQ(target.size(), 5);
    EXPECT_TRUE(std::equal(target.begin(), target.end(), source.begin()));
    // Copying a list onto itself must not empty it first and lose its entries.
    SceneScript::copyList(source, source);
    EXPECT_EQ(source.size(), 5);

    VQVector<int> room;
    // Room is given in steps: asking for 0 still gives 16, and asking for 40 gives 64, not exactly
    // 40.
    SceneScript::makeRoom(room, 0);
    EXPECT_EQ(room.capacity(), 16);
    SceneScript::makeRoom(room, 40);
    EXPECT_EQ(room.capacity(), 64);

    VQVector<UTF8String> texts;
    // On an empty list this must do nothing; with two texts, the call below removes "b" and keeps
    // "a".
    SceneScript::dropLastText(texts);
    texts.push_back(UTF8String("a"));
    texts.push_back(UTF8String("b"));
    SceneScript::dropLastText(texts);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].bytes(), "a");

    VQVector<int> numbers;
    for (int i = 0; i < 20; ++i)
        numbers.push_back(i);
    // The order is random and might even come out unchanged, so the test does not look at it.
    // Sorting the result and finding 0 to 19 again shows that no entry was lost or doubled.
    SceneScript::shuffle(numbers);
    std::vector<int> sorted(numbers.begin(), numbers.end());
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(sorted[i], i);
}

TEST_F(SceneGameTest, StartHookOpensTheLevelOrSceneAsked)
{
    // A request is "level:", a location and a mode, or "scene:" and a scene's id. The mode may be
    // a word or a number, where 0 is flashback and 7 is refused. Location and mode are 0 in the
    // rows that do not open a level.
    const struct {
        const char* request;
        const char* scene;
        int location, mode;
    } cases[] = {
        {"level:Feast:bonus", "SCENE_GAME", 16, SceneGame::kModeBonus},
        {"level:Cottage:transitions", "SCENE_GAME", 3, SceneGame::kModeTransitions},
        {"level:Candy:0", "SCENE_GAME", 1, SceneGame::kModeFlashback},
        {"scene:SCENE_MAP", "SCENE_MAP", 0, 0},
        // Anything else starts the game as usual.
        {"level:feast:story", "SCENE_A", 0, 0},
        {"level:Candy:7", "SCENE_A", 0, 0},
        {"level:Candy", "SCENE_A", 0, 0},
        {"scene:NO_SUCH_SCENE", "SCENE_A", 0, 0},
        {"", "SCENE_A", 0, 0},
    };
    // The variable is read as the game starts, so each request gets a complete run of its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        environment.set("FARWANDER_START", c.request);
        std::string opened;
        int location = 0, mode = 0;
        bool loadingSceneKept = false, menuKept = false, menuPictureBack = false;
        bool toMenu = false;
        // Works in two stages: the first active scene is recorded and, if it is a level, the menu
        // is asked for; the second stage waits for that menu. Answering true keeps the game
        // running.
        FunctionDriver driver([&](GameView& view, int) {
            Scene* scene = view.currentScene();
            // There may be no scene at all in the first frames, and a scene that is still fading
            // in does not count as opened.
            if (!scene || scene->getState() != Scene::kActive)
                return true;
            if (toMenu) {
                // Back at the menu, made anew, with its picture loaded again.
                if (scene->getName() != "SCENE_SELECTION")
                    return true;
                // A search without a result gives null, which the cast passes on, so one test
                // below covers both a missing node and one of another type.
                auto* sprite = dynamic_cast<Sprite*>(scene->findChild("MENU", true));
                const std::vector<std::string> loaded = resources().getLoadedSectionNames();
                // Both are required: the sprite has its picture, and the section it comes from is
                // among the loaded ones.
                menuPictureBack = sprite && sprite->getImageRef() &&
                                  std::find(loaded.begin(), loaded.end(), "sceneselection") != loaded.end();
                return false;
            }
            opened = scene->getName();
            // Only a level goes on to the second stage; any other scene ends the run at once, with
            // location and mode still at 0.
            if (auto* game = dynamic_cast<SceneGame*>(scene)) {
                location = game->getLocationNumber();
                mode = game->getGameMode();
                SceneManager& manager = *view.application().getSceneManager();
                loadingSceneKept = manager.getScene("SCENE_LOAD") != nullptr;
                menuKept = manager.getScene("SCENE_SELECTION") != nullptr;
                // Beyond choosing the stage, this flag is the expected value at the end: the
                // menu's picture has to be back exactly when the way to the menu was taken.
                toMenu = true;
                // The event only requests the switch, so the run continues until the menu is
                // active.
                game->handleEvent("GoToMainMenu", nullptr);
                return true;
            }
            return false;
        });
        EXPECT_EQ(runGame(driver), 0);
        EXPECT_EQ(opened, c.scene);
        EXPECT_EQ(location, c.location);
        EXPECT_EQ(mode, c.mode);
        // A level opened so goes without the loading screen and the main menu made at start (never
        // shown), as one reached through the menu; the way back makes the menu again, with its
        // pictures.
        EXPECT_FALSE(loadingSceneKept);
        // In the runs that open no level both flags keep their initial false, so these two checks
        // say something only about levels.
        EXPECT_FALSE(menuKept);
        EXPECT_EQ(menuPictureBack, toMenu);
    }
}

TEST_F(SceneGameTest, StartHookOverARunningLevelPutsThatLevelAway)
{
    // A level asked for while another runs (the test tools start one level after another): the
    // level left stops at once and goes with the switch, as a transition puts a scene away, so
    // that its clock and its delayed events cannot act on the level that follows.
    environment.set("FARWANDER_START", "level:Cottage:flashback");
    // Holding the first level keeps the object alive after the switch, so its state can still be
    // read.
    SmartPtr<Scene> left;
    int framesAfter = 0;
    // All three start as true, the value that fails, so a run that ends before they are measured
    // cannot pass.
    bool leftTicks = true, leftEventsRun = true, leftInTheTree = true;
    FunctionDriver driver([&](GameView& view, int) {
        Scene* scene = view.currentScene();
        // The cast of a null scene gives null, so this also waits through the frames before the
        // first scene.
        if (!dynamic_cast<SceneGame*>(scene) || scene->getState() != Scene::kActive)
            return true;
        if (!left) {
            left = SmartPtr<Scene>(scene);
            // The environment still asks for the same level, and a second call starts it anew as a
            // different scene object.
            EXPECT_TRUE(SceneGame::startFromEnvironment());
            return true;
        }
        // Because of the short circuit, frames are counted only once another level is active. The
        // first nine return here and the tenth goes on to the checks, which gives the old level
        // time to be put away.
        if (scene == left.get() || ++framesAfter < 10)
            return true;
        // Either being suspended or being removed is enough to stop the scene's clock.
        leftTicks = !left->isSuspended() && !left->isRemoved();
        // A level without a modifier root has no delayed events left to run, so it counts as
        // stopped.
        leftEventsRun = left->getModifierRoot() && !left->getModifierRoot()->isPaused();
        leftInTheTree = left->getParent() != nullptr && !left->isRemoved();
        return false;
    });
    EXPECT_EQ(runGame(driver), 0);
    // Without a first level the flags below would mean nothing.
    ASSERT_TRUE(left);
    EXPECT_FALSE(leftTicks);
    EXPECT_FALSE(leftEventsRun);
    EXPECT_FALSE(leftInTheTree);
}

namespace {

// Joins the three digit labels into text such as "2:05"; a missing label shows as "?" in its place
// and so fails the comparison without a crash.
std::string clockText(SceneGameProbe& scene)
{
    auto text = [](const SceneGame::NodePtr& node) {
        auto* label = dynamic_cast<Label*>(node.get());
        return label ? label->getText().bytes() : std::string("?");
    };
    return text(scene.m_timerMinutesLabel) + ":" + text(scene.m_timerTensLabel) + text(scene.m_timerOnesLabel);
}

} // namespace

TEST_F(SceneGameTest, TimerCountsDownOnlyWhilePlayIsOn)
{
    // `before`, `elapsed` and `after` are milliseconds of m_timeLimit, and `clock` is the text
    // expected on the labels. Where the clock stands still, `after` equals `before`.
    struct Case {
        const char* what;
        int mode;
        std::function<void(SceneGameProbe&)> setUp;
        int before, elapsed, after;
        const char* clock;
    };
    auto nothing = [](SceneGameProbe&) {};
    // The clock shows whole seconds, rounded down: 61000 - 500 = 60500 ms reads "1:00", and 125100
    // - 100 = 125000 ms reads "2:05". Flashback runs only when the timer is not held and the flash
    // sequence is over.
    const std::vector<Case> cases = {
        {"story", SceneGame::kModeStory, nothing, 125100, 100, 125000, "2:05"},
        {"bonus", SceneGame::kModeBonus, nothing, 61000, 500, 60500, "1:00"},
        {"paused", SceneGame::kModeStory, [](SceneGameProbe& s) { s.m_paused = true; }, 5000, 100, 5000, "0:05"},
        {"level done", SceneGame::kModeStory, [](SceneGameProbe& s) { s.m_levelDone = true; }, 5000, 100, 5000, "0:05"},
        {"dialog open", SceneGame::kModeBonus, [](SceneGameProbe& s) { s.createDialogByName("DIALOG_MENU"); }, 5000,
         100, 5000, "0:05"},
        {"transitions", SceneGame::kModeTransitions, nothing, 5000, 100, 5000, "0:05"},
        {"flashback held", SceneGame::kModeFlashback, [](SceneGameProbe& s) { s.m_timerHeld = true; }, 5000, 100, 5000,
         "0:05"},
        {"flashback before the flash", SceneGame::kModeFlashback,
         [](SceneGameProbe& s) { s.m_flashSequencePending = true; }, 5000, 100, 5000, "0:05"},
        {"flashback", SceneGame::kModeFlashback, [](SceneGameProbe& s) { s.m_flashSequencePending = false; }, 21000,
         1000, 20000, "0:20"},
    };
    play([&](GameView&, int) -> bool {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SmartPtr<SceneGameProbe> scene = makeProbe();
            scene->startAt("Candy", c.mode);
            bringUp(*scene);
            // Applied after activation, which sets some of the same flags itself.
            c.setUp(*scene);
            // Set last, since starting the level has already given it the mode's own time.
            scene->m_timeLimit = c.before;
            // A clock that stands still shows the time left all the same.
            for (const auto* label : {&scene->m_timerMinutesLabel, &scene->m_timerTensLabel, &scene->m_timerOnesLabel})
                dynamic_cast<Label*>(label->get())->setText(UTF8String("0"));
            // Called directly and not through tick, so that the time taken off is exactly the
            // case's own.
            scene->updateTimer(c.elapsed);
            EXPECT_EQ(scene->m_timeLimit, c.after);
            EXPECT_EQ(clockText(*scene), c.clock);
            // A running story clock is also saved with the location; "Candy" is number 1 and
            // therefore has index 0 in the profile.
            if (c.mode == SceneGame::kModeStory && c.after != c.before) {
                EXPECT_EQ(player().m_locations[0].m_timeRemaining, c.after);
            }
            // Most cases lie below ten seconds, where the digits may blink; the blinking is ended
            // here so that it does not reach into the next case.
            scene->stopTimerBlink();
            scene->deactivate();
        }
        return false;
    });
}

TEST_F(SceneGameTest, TimerBlinksFromTenSecondsAndEndsTheLevelByMode)
{
    playOnce([&](GameView& view) {
        // Each part below starts from a newly activated scene, so that no clock, flag or dialog
        // carries over from the part before.
        auto fresh = [&](int mode) {
            SmartPtr<SceneGameProbe> scene = makeProbe();
            scene->startAt("Candy", mode);
            bringUp(*scene);
            return scene;
        };
        // 10001 ms left: no blinking yet; 10000: the three digits blink.
        SmartPtr<SceneGameProbe> scene = fresh(SceneGame::kModeStory);
        // 10101 - 100 = 10001 ms is still above the limit; one more millisecond makes it 10000 and
        // starts the blinking.
        scene->m_timeLimit = 10101;
        scene->updateTimer(100);
        EXPECT_FALSE(findAnimation("Blink Timer"));
        scene->updateTimer(1);
        EXPECT_TRUE(findAnimation("Blink Timer"));
        // The group lasts while the digits blink (through the frames' purge of finished
        // animations), so later frames start no second blinking.
        const long modifiers = Modifier::liveCount();
        for (int frame = 0; frame < 10; ++frame) {
            // The same order as a frame of the game: advance the animations, remove the finished
            // ones, then update the clock.
            getApplication()->getAnimTree()->frameStep(20);
            purgeModifiers(getApplication()->getAnimTree());
            EXPECT_TRUE(findAnimation("Blink Timer")) << frame;
            scene->updateTimer(20);
        }
        // At most as many, not exactly as many, because other animations may finish in the
        // meantime.
        EXPECT_LE(Modifier::liveCount(), modifiers);
        scene->stopTimerBlink();
        EXPECT_FALSE(findAnimation("Blink Timer"));
        scene->deactivate();

        // A flashback time bonus above ten seconds ends the blinking.
        scene = fresh(SceneGame::kModeFlashback);
        // Both flags have to be off, or the flashback clock would stand still and never reach the
        // blinking.
        scene->m_timerHeld = false;
        scene->m_flashSequencePending = false;
        // 9000 - 100 = 8900 ms blinks; after the raise, 15000 - 100 = 14900 ms is above the limit
        // again and must stop it.
        scene->m_timeLimit = 9000;
        scene->updateTimer(100);
        EXPECT_TRUE(findAnimation("Blink Timer"));
        scene->m_timeLimit = 15000;
        scene->updateTimer(100);
        EXPECT_FALSE(findAnimation("Blink Timer"));
        scene->deactivate();

        // A story time-out forgets the found items and offers the replay; the clock's digits,
        // caught by the time-out in the dark half of their blink, show again.
        player().m_playUntimed = false;
        // Put into the profile's record for "Candy" before the level starts, so that the time-out
        // has something to forget.
        player().m_locations[0].m_curItemsFound.push_back(UTF8String("KEY"));
        scene = fresh(SceneGame::kModeStory);
        // 700 - 100 = 600 ms starts the blinking. The 30 steps of 20 ms then advance only the
        // animations, not the clock, until the digits are dark.
        scene->m_timeLimit = 700;
        scene->updateTimer(100);
        for (int frame = 0; frame < 30; ++frame)
            getApplication()->getAnimTree()->frameStep(20);
        for (const auto& digit : {scene->m_timerMinutesLabel, scene->m_timerTensLabel, scene->m_timerOnesLabel})
            EXPECT_LT(digit->getGraphicsSettings()->getAlpha(), 0.5f) << "the blink is in its dark half";
        // 600 - 650 would be -50; the time ends at 0 instead, and the level counts as timed out.
        scene->updateTimer(650);
        for (const auto& digit : {scene->m_timerMinutesLabel, scene->m_timerTensLabel, scene->m_timerOnesLabel})
            EXPECT_FLOAT_EQ(digit->getGraphicsSettings()->getAlpha(), 1.0f);
        EXPECT_EQ(scene->m_timeLimit, 0);
        EXPECT_TRUE(player().m_locations[0].m_curItemsFound.empty());
        ASSERT_TRUE(scene->m_replayDialog);
        // Like the share dialog, the replay dialog hangs in the current scene and is closed
        // through it.
        EXPECT_EQ(scene->m_replayDialog->getParent(), view.currentScene());
        EXPECT_EQ(clockText(*scene), "0:00");
        view.currentScene()->closeDialog(scene->m_replayDialog.get());
        scene->deactivate();

        // Untimed, the time runs on below zero, the clock stays at 0:00, and no replay is offered.
        player().m_playUntimed = true;
        scene = fresh(SceneGame::kModeStory);
        // 50 - 100 = -50 is kept as it is for an untimed player, in contrast to the timed level
        // above, which stops at 0.
        scene->m_timeLimit = 50;
        scene->updateTimer(100);
        EXPECT_EQ(scene->m_timeLimit, -50);
        EXPECT_FALSE(scene->m_replayDialog);
        EXPECT_FALSE(findAnimation("Blink Timer"));
        EXPECT_EQ(clockText(*scene), "0:00");
        scene->deactivate();
        // The profile is shared by the parts of this test, so the setting is put back before the
        // flashback part.
        player().m_playUntimed = false;

        // A lost flashback run: the clock closes in whole seconds and the last location is dropped.
        scene = fresh(SceneGame::kModeFlashback);
        scene->m_timerHeld = false;
        scene->m_flashSequencePending = false;
        // "Candy" is the place being played and "Snow" the one visited before it. The end of the
        // run drops "Candy" and leaves "Snow" as the first target of the way back.
        scene->m_visitedLocations.push_back(UTF8String("Snow"));
        scene->m_visitedLocations.push_back(UTF8String("Candy"));
        // 125899 ms must become 125 seconds: the remainder is cut off, where rounding would give
        // 126.
        scene->m_runTime = 125899;
        // 50 - 100 falls below zero, which ends the run; the time is then set to 0 and the timer
        // held, so the end cannot come twice.
        scene->m_timeLimit = 50;
        scene->updateTimer(100);
        EXPECT_EQ(scene->m_runTime, 125);
        EXPECT_EQ(scene->m_runEndReason, 1);
        EXPECT_EQ(scene->m_timeLimit, 0);
        EXPECT_TRUE(scene->m_timerHeld);
        // The reverse portal heads for "Snow", which has no portal back in the tests' data: the
        // run ends there.
        EXPECT_EQ(scene->m_reverseJumpCount, 1);
        EXPECT_TRUE(scene->m_visitedLocations.empty());
        scene->deactivate();
    });
}

TEST_F(SceneGameTest, FrameOpensOnePauseDialogAndStandsStillWhilePaused)
{
    play([&](GameView&, int) -> bool {
        SmartPtr<SceneGameProbe> scene = makeProbe();
        scene->startAt("Candy", SceneGame::kModeStory);
        bringUp(*scene);
        // A full minute keeps the blinking and the time-out out of this test.
        scene->m_timeLimit = 60000;
        // The message only leaves a request; the dialog is opened by the next tick, which also
        // clears the request.
        scene->onMessage(boolMessage(MSG_ACTIVATE, false));
        scene->tick(16);
        EXPECT_TRUE(scene->m_paused);
        EXPECT_FALSE(scene->m_pauseRequested);
        EXPECT_EQ(scene->getDialogs().size(), 1);
        EXPECT_TRUE(scene->getDialog("DIALOG_PAUSE"));
        // Paused: no second dialog, the clock and the sparkle countdown stand still.
        scene->onMessage(boolMessage(MSG_ACTIVATE, false));
        // Noted just before a paused frame, so that an unchanged value shows the countdown did not
        // run.
        const int sparkle = scene->m_hintSparkleCountdown;
        scene->tick(16);
        EXPECT_EQ(scene->getDialogs().size(), 1);
        EXPECT_EQ(scene->m_hintSparkleCountdown, sparkle);
        // Closing the dialog does not resume the scene by itself, so resumeFromPause follows it
        // here as a step of its own.
        scene->closeDialog(scene->getDialog("DIALOG_PAUSE"));
        scene->resumeFromPause();

        // The menu, once; at the very end of the story a request waits.
        scene->m_menuRequested = true;
        scene->tick(16);
        EXPECT_TRUE(scene->getDialog("DIALOG_MENU"));
        scene->closeDialog(scene->getDialog("DIALOG_MENU"));
        scene->resumeFromPause();
        // All the sleepers in state 4 mark the very end of the story; the request then stays set
        // and opens nothing.
        for (auto& sleeper : player().m_sleepers)
            sleeper.m_sleeperState = 4;
        scene->m_pauseRequested = true;
        scene->tick(16);
        EXPECT_FALSE(scene->m_paused);
        EXPECT_TRUE(scene->m_pauseRequested);
        EXPECT_TRUE(scene->getDialogs().empty());
        scene->deactivate();
        return false;
    });
}

TEST_F(SceneGameTest, FrameFadesTheFlashAndRunsTheAttributeAndSparkleClocks)
{
    playOnce([&](GameView&) {
        SmartPtr<SceneGameProbe> scene = makeProbe();
        scene->startAt("Candy", SceneGame::kModeBonus);
        bringUp(*scene);
        // A frame that takes the flash from 100 to -50 ms ends it at once.
        SmartPtr<GameNode> copy(new Sprite());
        GameNode::addChild(copy.get(), scene.get());
        // The node joins the list of those that fade with the flash. The test's own pointer keeps
        // it alive, so that its removal can be checked afterwards.
        scene->m_flashFadeNodes.push_back(copy.get());
        scene->m_cameraFlashActive = true;
        scene->m_cameraFlashTime = 100;
        scene->m_whiteBackground->setVisible(true);
        // 100 - 150 = -50: the flash must end in this one frame, with its time set to 0 and not
        // left negative.
        scene->tick(150);
        EXPECT_FALSE(scene->m_cameraFlashActive);
        EXPECT_EQ(scene->m_cameraFlashTime, 0);
        EXPECT_FALSE(scene->m_whiteBackground->isVisible());
        // The background is hidden and its alpha is back at 0.9, not at the value the fade had
        // reached.
        EXPECT_FLOAT_EQ(scene->m_whiteBackground->getAlpha(), 0.9f);
        EXPECT_TRUE(copy->isRemoved());
        EXPECT_TRUE(scene->m_flashFadeNodes.empty());

        // At 2000 ms the first attribute reads plainly, the later ones as hyphens.
        scene->m_attributes.clear();
        for (const char* text : {"Sweet", "abc def", "xyz"}) {
            SceneGame::AttributeRecord record;
            record.text = UTF8String(text);
            scene->m_attributes.push_back(record);
        }
        scene->m_attributesRunning = true;
        // 1900 + 100 reaches exactly 2000 ms, which already counts for the first attribute.
        scene->m_attributeClock = 1900;
        scene->tick(100);
        auto* first = dynamic_cast<Label*>(scene->findChild("ATTRIBUTE_1", true));
        ASSERT_TRUE(first);
        // Each letter becomes a hyphen while spaces stay, so "abc def" reads "--- ---". A comma
        // and three spaces part the attributes, and the one label carries all three.
        EXPECT_EQ(first->getText().bytes(), "Sweet,   --- ---,   ---");
        // The clock is now at 3001 ms, and the second attribute becomes readable while the third
        // stays hidden.
        scene->tick(1001);
        EXPECT_EQ(first->getText().bytes(), "Sweet,   abc def,   ---");

        // The sparkle countdown starts again between 39000 and 43999 ms.
        scene->m_hintSparkleCountdown = 10;
        scene->tick(20);
        EXPECT_GE(scene->m_hintSparkleCountdown, 39000);
        EXPECT_LT(scene->m_hintSparkleCountdown, 44000);
        scene->deactivate();
    });
}

TEST_F(SceneGameTest, FullPiesEnableTheirPowerupButtons)
{
    play([&](GameView&, int) -> bool {
        SmartPtr<SceneGameProbe> scene = makeProbe();
        scene->startAt("Candy", SceneGame::kModeStory);
        bringUp(*scene);
        // The HUD binds the pies and their buttons in order.
        const char* pies[] = {"FIRST_PIE", "SECOND_PIE", "THIRD_PIE"};
        // The entries are read by index below, so a wrong count ends the test before that.
        if (scene->m_powerupPies.size() != 3 || scene->m_powerupReady.size() != 3) {
            ADD_FAILURE() << "the HUD has no three pies";
            return false;
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(scene->m_powerupPies[k], scene->findChild(pies[k], true));
            EXPECT_EQ(scene->m_powerupButtons[k].get(),
                      scene->findChild("BUTTON_POWERUP_" + std::to_string(k + 1), true));
            // Starting from disabled buttons with ready power-ups leaves the turn of the pie as
            // the only thing that decides.
            scene->m_powerupButtons[k]->setEnabled(false);
            scene->m_powerupReady[k] = true;
        }
        // Each pie shows only the upper half of its quad, where its turn brings its wedge; so does
        // the sleeper's needle beneath the point it turns about.
        const auto expectClip = [](GameNode* node, float x, float y, float w, float h) {
            // For a missing node this is an empty pointer, so the next line reports the failure
            // and leaves the helper before anything is dereferenced.
            const std::shared_ptr<Fans_t>& clip = node ? node->getClipShape() : nullptr;
            ASSERT_TRUE(clip && clip->rect) << (node ? node->getName() : "a missing node");
            EXPECT_EQ(*clip->rect, RectangleF(x, y, w, h)) << node->getName();
        };
        for (GameNode* pie : scene->m_powerupPies)
            expectClip(pie, 834.0f, 684.0f, 60.0f, 30.0f);
        // The needle hangs from the middle of its top edge at (68, 158) with a side of 92: the
        // left edge is 68 - 46 = 22, the top stays at 158, and the upper half is 46 high.
        expectClip(scene->m_fillChar.get(), 22.0f, 158.0f, 92.0f, 46.0f);
        // Exactly full counts as full.
        scene->m_powerupPies[0]->getGraphicsSettings()->setRotation(2.0734513f);
        // Slightly less than full must not count, so there is no tolerance below the limit. The
        // third pie is not turned at all.
        scene->m_powerupPies[1]->getGraphicsSettings()->setRotation(2.07f);
        scene->tick(16);
        EXPECT_TRUE(scene->m_powerupButtons[0]->isEnabled());
        EXPECT_FALSE(scene->m_powerupButtons[1]->isEnabled());
        EXPECT_FALSE(scene->m_powerupButtons[2]->isEnabled());
        // A paused scene disables them all.
        scene->m_paused = true;
        scene->tick(16);
        EXPECT_FALSE(scene->m_powerupButtons[0]->isEnabled());
        scene->deactivate();
        return false;
    });
}
