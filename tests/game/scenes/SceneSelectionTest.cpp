// The main menu on a running game: what it shows for the current player, the name dialog of a
// first start, the zoom through the room's window and where it leads, and the practice level.
#include "../FrontEndFixture.h"

#include "core/WeakPtr.h"
#include "gui/Button.h"
#include "scene/ModifierRoot.h"
#include "scenes/SceneSelection.h"

using namespace VQ2;
using namespace VQ2Test;

namespace {

// The cast gives null when the node found is not a Button. showMenu uses the result at once, so
// the name must belong to a button of the menu scene.
Button* buttonNamed(GameView& view, const std::string& name)
{
    return dynamic_cast<Button*>(view.find(name));
}

// What the menu showed once it was active.
struct MenuState {
    // Stays false when the run ends before the menu was read. Tests that expect false or empty
    // fields assert it first, or the defaults below would pass for what the menu showed.
    bool shown = false;
    std::vector<std::string> dialogs;
    bool flashbackEnabled = false;
    bool hoppingVisible = false;
    bool hoppingEnabled = false;
    std::string welcome;
    std::string calls;
};

// Runs the menu for a player store holding the players given (the first current) and notes what
// it showed; with a button named, what it showed five frames after a press on that button.
MenuState showMenu(const std::vector<std::shared_ptr<FarwanderPlayer>>& players, const std::string& press = "")
{
    UserFoldersGuard freshStore;
    MenuState state;
    bool opened = false;
    // Zero means "not pressed yet". That works because the menu is opened in one call of the
    // driver and pressed in a later one, so the frame of a press is above zero.
    int pressedAt = 0;
    // Called with each frame's number; true lets the game run on, false ends it. The callback
    // passes through opening the menu, waiting for it, an optional press and the reading.
    FunctionDriver driver([&](GameView& view, int frame) {
        if (!opened) {
            if (!sceneActive(view, "SCENE_A"))
                return true;
            // The players go in before the menu is opened, so the scene already finds its current
            // player when it sets itself up. With an empty list the loop adds nobody, which is the
            // first start.
            for (const auto& player : players)
                view.application().getPlayerManager()->addPlayer(player);
            openScene(view, "SCENE_SELECTION");
            opened = true;
            return true;
        }
        // Opening a scene does not make it active at once, so frames pass here until the menu has
        // taken over.
        if (!sceneActive(view, "SCENE_SELECTION"))
            return true;
        // Without a button name pressedAt stays zero, this block and the next are both skipped,
        // and the menu is read in the first frame it is active.
        if (!press.empty() && !pressedAt) {
            EXPECT_TRUE(view.clickNode(press));
            pressedAt = frame;
        }
        // Gives the press time to take effect: pressed in frame 20, the menu is left alone up to
        // frame 24 and read in frame 25.
        if (pressedAt && frame < pressedAt + 5)
            return true;
        state.shown = true;
        state.dialogs = view.openDialogs();
        state.flashbackEnabled = buttonNamed(view, "BUTTON_FLASHBACK_STARTMODE")->isEnabled();
        // Visible and enabled are read separately, since a hidden button could still be enabled
        // and the tests want both to agree.
        state.hoppingVisible = view.describe(view.find("BUTTON_PLAYPORTALHOPPING")).visible;
        state.hoppingEnabled = buttonNamed(view, "BUTTON_PLAYPORTALHOPPING")->isEnabled();
        state.welcome = view.labelText("LABEL_PLAYERNAME");
        state.calls = notedCalls(view);
        return false;
    });
    EXPECT_EQ(runGame(driver), 0);
    // Checked apart from the exit code, so a driver that never got to return false is reported as
    // such.
    EXPECT_FALSE(driver.timedOut);
    return state;
}

} // namespace

TEST_F(FrontEndTest, AFirstStartAsksForANameWithBothSpecialButtonsOff)
{
    const MenuState menu = showMenu({});
    ASSERT_TRUE(menu.shown);
    EXPECT_EQ(menu.dialogs, std::vector<std::string>{"DIALOG_NEWPLAYER"});
    EXPECT_FALSE(menu.flashbackEnabled);
    EXPECT_FALSE(menu.hoppingVisible);
    EXPECT_FALSE(menu.hoppingEnabled);
    EXPECT_EQ(menu.welcome, "");
    // The logo and the town are dressed whoever plays.
    EXPECT_EQ(menu.calls, "rays,town");
}

TEST_F(FrontEndTest, TheMenuGreetsThePlayerAndOpensWhatTheirSleepersHaveEarned)
{
    struct Case {
        const char* what;
        std::vector<int> states;
        bool showTutorials;
        bool flashback;
        bool hopping;
        std::vector<std::string> dialogs;
    };
    // Sixteen sleepers at 4 and sixteen at 5 separate the two buttons' conditions. The table
    // expects all fours to open portal hopping but not flashback, while three sleepers at 5 or
    // above are enough for flashback without hopping.
    const std::vector<int> allFour(16, 4);
    std::vector<int> allDone(16, 5);
    const Case cases[] = {
        {"no sleeper woken", {}, true, false, false, {}},
        {"two completed", {5, 6}, true, false, false, {}},
        {"three completed", {5, 7, 5}, true, true, false, {}},
        {"all at four", allFour, true, false, true, {"DIALOG_TUTORIAL_GAME_OVER"}},
        {"all done, tutorials off", allDone, false, true, true, {}},
    };
    // Each case is a complete game run with a player and store of its own, so nothing carries over
    // from one row to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto player = makePlayer("Ann", c.states);
        player->m_showTutorials = c.showTutorials;
        const MenuState menu = showMenu({player});
        ASSERT_TRUE(menu.shown);
        EXPECT_EQ(menu.welcome, "Welcome:Ann");
        EXPECT_EQ(menu.flashbackEnabled, c.flashback);
        EXPECT_EQ(menu.hoppingVisible, c.hopping);
        EXPECT_EQ(menu.hoppingEnabled, c.hopping);
        EXPECT_EQ(menu.dialogs, c.dialogs);
        // The sparkle is expected only together with an enabled flashback button, and it is noted
        // ahead of the other two calls.
        EXPECT_EQ(menu.calls, c.flashback ? "sparkle,rays,town" : "rays,town");
    }
}

TEST_F(FrontEndTest, TheGameOverTutorialIsNotShownOnceSeen)
{
    auto player = makePlayer("Ann", std::vector<int>(16, 4));
    // Entry 12 is the flag of the game-over tutorial. The sleepers are all at 4 as in the table's
    // row that expects this dialog, so the flag is what has to keep it away.
    player->m_tutorialsSeen[12] = true;
    const MenuState menu = showMenu({player});
    EXPECT_TRUE(menu.dialogs.empty());
}

TEST_F(FrontEndTest, TheQuitButtonAsksTheQuitQuestion)
{
    // A player is given so that the name dialog of a first start does not open as well; the quit
    // dialog must be the only one.
    const MenuState menu = showMenu({makePlayer("Ann")}, "BUTTON_QUIT");
    EXPECT_EQ(menu.dialogs, std::vector<std::string>{"DIALOG_QUIT"});
}

namespace {

struct ZoomRun {
    std::string sceneAfter; // the current scene 4.5 s after the press
    // Stays -1 when no other scene was asked for during the whole 4.5 s.
    int switchAfterMs = -1; // when the next scene was asked for, after the press
    bool zoomChain = false; // "zoom room" ran
    std::string calls;
};

// Presses at a point of the menu (the play button when x is negative) and follows 4.5 s.
ZoomRun pressOnMenu(float x, float y, bool seenVignette, int curVignette = 1)
{
    UserFoldersGuard freshStore;
    ZoomRun run;
    bool opened = false;
    int pressedAt = 0;
    // Held weakly, so the test does not keep the menu alive when the game replaces it.
    WeakPtr<GameNode> menu; // the game's own scenes never outlive its run
    FunctionDriver driver(
        [&](GameView& view, int frame) {
            if (!opened) {
                if (!sceneActive(view, "SCENE_A"))
                    return true;
                auto player = makePlayer("Ann");
                player->m_seenCurVignette = seenVignette;
                player->m_curVignette = curVignette;
                view.application().getPlayerManager()->addPlayer(player);
                openScene(view, "SCENE_SELECTION");
                opened = true;
                return true;
            }
            if (!pressedAt) {
                if (!sceneActive(view, "SCENE_SELECTION"))
                    return true;
                menu.assign(view.currentScene());
                // Only the sign of x is looked at; y plays no part when the play button is
                // pressed.
                if (x < 0)
                    EXPECT_TRUE(view.clickNode("BUTTON_PLAY"));
                else
                    EXPECT_TRUE(view.click(x, y));
                pressedAt = frame;
                return true;
            }
            // One frame counts as 40 ms. The run therefore ends 113 frames after the press, at
            // 4520 ms, the first multiple of 40 not below 4500.
            const int elapsed = (frame - pressedAt) * 40;
            SceneManager* manager = view.application().getSceneManager();
            // Once the menu is gone the lock comes back empty, the cast gives null and the look at
            // the modifiers is skipped.
            const SmartPtr<GameNode> live = menu.lock();
            if (auto* scene = dynamic_cast<Scene*>(live.get()); scene && scene->getModifierRoot())
                run.zoomChain = run.zoomChain || scene->getModifierRoot()->findByName("zoom room") != nullptr;
            // Only the first sign of a switch is kept. The name is compared too, for a switch that
            // is already through when this callback next looks and so leaves no scene pending.
            if (run.switchAfterMs < 0 && (manager->getPendingScene() || view.currentSceneName() != "SCENE_SELECTION"))
                run.switchAfterMs = elapsed;
            // The run goes on after the switch was noticed, so that the next scene can become
            // current and its calls are among those noted.
            if (elapsed < 4500)
                return true;
            run.sceneAfter = view.currentSceneName();
            run.calls = notedCalls(view);
            return false;
        },
        400);
    EXPECT_EQ(runGame(driver), 0);
    EXPECT_FALSE(driver.timedOut);
    return run;
}

} // namespace

TEST_F(FrontEndTest, APressOnTheWindowZoomsIntoTheNextVignetteFourSecondsLater)
{
    const ZoomRun run = pressOnMenu(600, 300, false);
    EXPECT_TRUE(run.zoomChain);
    EXPECT_EQ(run.sceneAfter, "SCENE_VIGNETTE");
    // The press arrives in the frame after it was put in; the switch comes with the scales' end.
    EXPECT_GE(run.switchAfterMs, 4000);
    // At 40 ms a frame, the two bounds allow 100 to 103 frames after the press.
    EXPECT_LE(run.switchAfterMs, 4120);
    EXPECT_EQ(run.calls, "rays,town,vignette 1");
}

TEST_F(FrontEndTest, PlayLeadsToTheProfilesVignetteOrOnceSeenToTheMap)
{
    // The negative coordinates choose the play button. With the vignette marked as seen the map
    // must come, and without the mark the scene must play the number held in the profile, here 3
    // rather than the default 1.
    EXPECT_EQ(pressOnMenu(-1, -1, true).sceneAfter, "SCENE_MAP");
    const ZoomRun vignette = pressOnMenu(-1, -1, false, 3);
    EXPECT_EQ(vignette.sceneAfter, "SCENE_VIGNETTE");
    EXPECT_EQ(vignette.calls, "rays,town,vignette 3");
}

TEST_F(FrontEndTest, APressOnOrOutsideTheWindowsEdgeDoesNothing)
{
    // Each point moves one coordinate to or past an edge and keeps the other at the value of the
    // press that does zoom, x 600 or y 300. A failure thus points to one side of the window.
    for (const auto& point : {std::make_pair(520.0f, 300.0f), std::make_pair(809.0f, 300.0f),
                              std::make_pair(600.0f, 50.0f), std::make_pair(600.0f, 528.0f)}) {
        SCOPED_TRACE(std::to_string(point.first) + "," + std::to_string(point.second));
        const ZoomRun run = pressOnMenu(point.first, point.second, false);
        EXPECT_FALSE(run.zoomChain);
        EXPECT_EQ(run.switchAfterMs, -1);
        EXPECT_EQ(run.sceneAfter, "SCENE_SELECTION");
    }
}

TEST_F(FrontEndTest, WithEverySleeperDoneThePortalHoppingButtonOpensThePracticeLevel)
{
    bool opened = false, pressed = false;
    // Starts as true, the opposite of what is expected, so the test fails if the menu was never
    // looked at after the press.
    bool menuInputAfter = true;
    WeakPtr<GameNode> menu; // the game's own scenes never outlive its run
    std::string sceneAfter;
    FunctionDriver driver([&](GameView& view, int) {
        if (!opened) {
            if (!sceneActive(view, "SCENE_A"))
                return true;
            auto player = makePlayer("Ann", std::vector<int>(16, 5));
            player->m_showTutorials = false; // no game-over tutorial in front of the menu
            view.application().getPlayerManager()->addPlayer(player);
            openScene(view, "SCENE_SELECTION");
            opened = true;
            return true;
        }
        if (!pressed) {
            if (!sceneActive(view, "SCENE_SELECTION"))
                return true;
            menu.assign(view.currentScene());
            EXPECT_TRUE(view.clickNode("BUTTON_PLAYPORTALHOPPING"));
            pressed = true;
            return true;
        }
        const SmartPtr<GameNode> live = menu.lock();
        // Read before the check for the new scene and overwritten in each frame the menu still
        // exists, so the last value seen counts. Input of the scene itself or of its children is
        // enough to make it true.
        if (auto* scene = dynamic_cast<Scene*>(live.get()))
            menuInputAfter = scene->selfInputActive || scene->childrenInputActive;
        if (!sceneActive(view, "SCENE_GAME"))
            return true;
        sceneAfter = view.currentSceneName();
        return false;
    });
    EXPECT_EQ(runGame(driver), 0);
    EXPECT_FALSE(driver.timedOut);
    // Stays empty unless the practice level became active, so this also fails when the button led
    // nowhere.
    EXPECT_EQ(sceneAfter, "SCENE_GAME");
    EXPECT_FALSE(menuInputAfter);
}
