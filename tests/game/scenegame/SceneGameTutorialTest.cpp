// The play scene's tutorial steps: the first level's tutorial with its arrow above the item
// list, the steps' dialogs made once and kept, the seen flags, tutorials switched off, and what
// the scene does when each tutorial closes.
#include "../GameTestSupport.h"

#include "dialogs/DialogTutorial.h"
#include "gui/Label.h"
#include "gui/SceneManager.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"
#include "render/Image.h"
#include "render/ImageFrame.h"
#include "render/Renderer.h"
#include "resources/BasicProperties.h"
#include "scene/AnimTree.h"
#include "scene/ModifierRoot.h"
#include "scene/ModifierRotation.h"
#include "scene/ParticleEffect.h"
#include "scenegame/SceneGame.h"
#include "scenes/FindableItem.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// The using declarations lift protected state of the play scene into public view, so the tests can
// read dialog slots and arrange the arrow, pies and items directly; no behaviour is added or
// overridden. The _Factory alias names the probe itself, so that the TutorialProbe element in
// sceneData can stand for this class rather than for a plain SceneGame.
class TutorialProbe : public SceneGame {
public:
    using SceneGame::m_clicksEnabled;
    using SceneGame::m_dejaVuDeadEndDialog;
    using SceneGame::m_dejaVuIntroDialog;
    using SceneGame::m_firstSceneEndDialog;
    using SceneGame::m_firstSceneStartDialog;
    using SceneGame::m_gameMode;
    using SceneGame::m_itemsLeft;
    using SceneGame::m_monocle2Dialog;
    using SceneGame::m_monocleOverlay;
    using SceneGame::m_pieModifiers;
    using SceneGame::m_powerupPies;
    using SceneGame::m_pressedItems;
    using SceneGame::m_secondSceneHintsDialog;
    using SceneGame::m_tutorialArrow;
    using SceneGame::m_tutorialTargetItem;
    using SceneGame::m_tutorialWormhole;
    using SceneGame::m_visitedLocations;
    using SceneGame::SceneGame;
    using _Factory = GameClassFactory<TutorialProbe>;
};

// Builds the markup of one tutorial dialog. Both labels start empty, so any text a test later
// finds in them was put there by the tutorial step. The close command is the same string the tests
// hand to handleEvent to close the box.
std::string tutorialBox(const char* id, const char* closeCommand)
{
    // The leading std::string makes each + a string concatenation, since two literals or char
    // pointers cannot be added.
    return std::string("<DialogTutorial id=\"") + id + "\" width=\"400\" height=\"300\"><Vector id=\"components\">" +
           "<Label name=\"HEADER\" x=\"10\" y=\"10\" text=\"\"/><Label name=\"MESSAGE\" x=\"10\" y=\"60\" text=\"\"/>"
           "<Button name=\"BUTTON_TUTORIAL\" command=\"" +
           closeCommand + "\" x=\"100\" y=\"200\" width=\"100\" height=\"50\"/></Vector></DialogTutorial>";
}

std::string sceneData()
{
    // The positions here are the source of the numbers the tests expect: the list pane's top at
    // 680 and width of 1024, the monocle button at (742, 1) sized 56 x 58, and the arrow's 40 x
    // 60. Change one and the expected arrow positions must change with it. The arrow starts
    // invisible, so seeing it visible later means a step showed it.
    const std::string hud = "<Vector id=\"components\">"
                            "<Sprite name=\"TUTORIAL_ARROW_INGAME\" x=\"0\" y=\"0\" width=\"40\" height=\"60\" "
                            "visible=\"false\"/>"
                            "<Sprite name=\"TUTORIAL_HAND_CURSOR\" x=\"5\" y=\"5\"/>"
                            "<Sprite name=\"MONOCLE_OVERLAY\" x=\"900\" y=\"700\"/>"
                            "<Sprite name=\"GAME_UI_BLUEPRINT\"><Vector id=\"children\">"
                            "<Sprite name=\"LIST_PANE\" x=\"0\" y=\"680\" width=\"1024\" height=\"88\"/>"
                            "<Sprite name=\"BUTTON_MONOCLE\" x=\"742\" y=\"1\" width=\"56\" height=\"58\"/>"
                            "<Sprite name=\"FIRST_PIE\"/><Sprite name=\"SECOND_PIE\"/><Sprite name=\"THIRD_PIE\"/>"
                            "</Vector></Sprite></Vector>";
    // The dialog ids must match the names the scene's steps ask for, and SCENE_SELECTION has to
    // exist because closing the dead end leads there. The two first-level boxes and the
    // second-level hints have close commands of their own; the others share TutorialClose.
    return "<root><Node id=\"scenes\">"
           "<SceneFarwander id=\"SCENE_LOAD\"/><SceneFarwander id=\"SCENE_SELECTION\"/>"
           "<TestScene id=\"SCENE_A\"/>"
           "<TutorialProbe id=\"SCENE_GAME_PROBE\">" +
           hud +
           "</TutorialProbe>"
           "<AlphaTransition id=\"TRANSITION_DEFAULT\" time=\"30\"/>"
           "</Node><Node id=\"dialogs\">"
           "<Dialog id=\"DIALOG_QUIT\" width=\"300\" height=\"200\"/>" +
           tutorialBox("DIALOG_TUTORIAL", "TutorialClose") + tutorialBox("DIALOG_DEJAVU_INTRO", "TutorialClose") +
           tutorialBox("DIALOG_DEJAVU_DEADEND", "TutorialClose") +
           tutorialBox("DIALOG_TUTORIAL_FIRSTSCENE_START", "TutorialClose_FirstScene_Start") +
           tutorialBox("DIALOG_TUTORIAL_FIRSTSCENE_END", "TutorialClose_FirstScene_End") +
           tutorialBox("DIALOG_TUTORIAL_SECONDSCENE_HINTS", "TutorialClose_SecondScene_Hints") +
           tutorialBox("DIALOG_MONOCLE2", "TutorialClose") + "</Node></root>";
}

// The first sleeper's story starts at "Snow"; the arrow's script functions show and hide it.
const char* const kScript = R"LUA(
DIALOG_FADE_TIME = 100
sleepers = {}
for n = 1, 16 do sleepers[n] = {name = "S" .. n, internalName = "sleeper" .. n, startLevel = "Nowhere"} end
sleepers[1].startLevel = "Snow"
calls = {}
function animateTutorialArrow(arrow) arrow:setVisible(true) table.insert(calls, "animate " .. arrow:getName()) end
function hideTutorialArrow(arrow) arrow:setVisible(false) table.insert(calls, "hide " .. arrow:getName()) end
function showTutorialArrowPointingAtStartButton(scene) table.insert(calls, "start button " .. scene:getName()) end
)LUA";

// Moves the application's animation tree on by hand, so fades and rotations finish within one game
// frame instead of being waited for. A closing dialog needs more than the script's
// DIALOG_FADE_TIME of 100, which is why the tests pass 200 after a close.
void advance(int ms)
{
    getApplication()->getAnimTree()->frameStep(ms);
}

class SceneGameTutorialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so without a display
        // no game data is written and no window is opened.
        if (!haveX11Display())
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
        ASSERT_TRUE(Platform::setCurrentDirectory(data.root()));
        data.writeGame("<Node name=\"resourcemanager\"/><Node name=\"playermanager\"/>", sceneData(), kScript);
    }

    // Runs the game; once SCENE_A is active, with the player "Tester" on the first sleeper's
    // story, hands every further frame to the step until it answers false.
    void play(const std::function<bool(GameView&, int)>& step)
    {
        // The callback prepares the application and the player before the steps run. Stage 1
        // selects the sleeper whose startLevel the script sets to "Snow", and the two texts are
        // the ones step 9 is expected to put in its box.
        playStepsAsTester<TutorialProbe>("TutorialProbe", step, [](Application& app, FarwanderPlayer& player) {
            player.m_curStage = 1;
            BasicProperties& texts = *app.getBasicProperties();
            texts.setString("TEXT_TUTORIAL_FIRSTTIMESEENPORTAL", "A portal");
            texts.setString("TEXT_TUTORIAL_9_HEADER", "Portals");
        });
    }

    // A probe at "Snow" in story mode, made as the scene manager makes scenes and initialised,
    // but not the current scene.
    static SmartPtr<TutorialProbe> makeProbe()
    {
        // A scene of another class turns into null in the cast, and so does a failed creation;
        // callers must therefore check the result before using it.
        SmartPtr<TutorialProbe> scene(
            dynamic_cast<TutorialProbe*>(scenes().createSceneByClass("SCENE_GAME_PROBE", "")));
        if (scene) {
            // The level and mode are set before initialize, so the scene is initialised already
            // knowing where it starts. Unpausing the modifier root afterwards lets the scene's own
            // animations run under advance although it never becomes the current scene.
            scene->startAt("Snow", SceneGame::kModeStory);
            scene->initialize();
            scene->getModifierRoot()->setPaused(false);
        }
        return scene;
    }

    // A listed item of the scene, 20 x 20 and solid, at (100, 100).
    static FindableItem* addItem(TutorialProbe& scene, const std::string& name)
    {
        // The smart pointer owns the item only until the scene takes it. The raw pointer returned
        // at the end stays usable because the scene's m_itemsLeft keeps a reference, so it must
        // not be used after the scene is gone.
        SmartPtr<FindableItem> item(new FindableItem());
        item->setName(name);
        item->m_kind = FindableItem::kNormal;
        item->m_nameId = "NAME_" + name;
        std::shared_ptr<Image> image = getApplication()->getRenderer()->createImage("item " + name, 20, 20, true);
        // Pixels may be written only between lock and unlock. Every pixel gets all its bits set,
        // so no point of the 20 x 20 area is transparent and a press anywhere inside it lands on
        // the item.
        if (image && image->lock()) {
            const auto& frame = image->getFirstFrame();
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x)
                    *frame->getPixel(x, y) = 0xFFFFFFFFu;
            image->unlock();
        }
        item->assignImage(image);
        item->setLocation(100.0f, 100.0f);
        GameNode::addChild(item.get(), &scene);
        scene.m_itemsLeft.push_back(SceneGame::SpritePtr(item.get()));
        return item.get();
    }
    static void press(TutorialProbe& scene, FindableItem* item)
    {
        // The item is put on the pressed list by hand, then the mouse goes down at (110, 110), the
        // centre of an item at (100, 100) sized 20 x 20. Emptying the list afterwards keeps one
        // press from carrying over into the next.
        scene.m_pressedItems.push_back(item);
        scene.onMouseDown(std::make_shared<MouseMessageData>(110.0f, 110.0f));
        scene.m_pressedItems.clear();
    }

    // Dereferences the current profile without a check, so it may be called only once play has set
    // up its player.
    static FarwanderPlayer& player() { return *SceneGame::profile(); }
    static SceneManager& scenes() { return *getApplication()->getSceneManager(); }
    // Tutorials are numbered from 1 and the flags from 0, so tutorial 4 is read at index 3.
    // Passing 0 would read before the array.
    static bool seen(int tutorial) { return player().m_tutorialsSeen[tutorial - 1]; }
    // Returns the script calls logged since the last take, joined by semicolons, and empties the
    // log. Comparing the result with a single entry thus also checks that nothing else was called
    // in between.
    static std::string takeCalls()
    {
        LuaState& lua = *getApplication()->getLuaState();
        const std::string calls = lua.doString("return table.concat(calls, ';')").toString();
        lua.doString("calls = {}");
        return calls;
    }
    // Counts by name rather than looking for the first match, so a dialog entered twice in the
    // scene's list shows up as 2.
    static int openCount(Scene& scene, const std::string& name)
    {
        int count = 0;
        for (const SmartPtr<Dialog>& dialog : scene.getDialogs())
            count += dialog->getName() == name ? 1 : 0;
        return count;
    }
    // A null dialog, a missing child or a child that is not a label all give "no label", so a
    // comparison fails with a readable message instead of crashing.
    static std::string text(GameNode* dialog, const char* name)
    {
        auto* label = dynamic_cast<Label*>(dialog ? dialog->findChild(name, true) : nullptr);
        return label ? label->getText().bytes() : "no label";
    }

    // Members are built in this order and destroyed in reverse, so both guards are in place before
    // the game data is made and outlast it.
    UserFoldersGuard folders;
    CurrentDirGuard guard;
    GameFixtureData data;
};

} // namespace

TEST_F(SceneGameTutorialTest, TheFirstLevelPointsAtTheListAndItemsAnswerOnceTheTutorialCloses)
{
    // Both live outside the step because it is called once per frame and the scene made in frame 1
    // is needed in later ones.
    SmartPtr<TutorialProbe> scene;
    FindableItem* item = nullptr;
    play([&](GameView& view, int frame) -> bool {
        if (frame == 1) {
            scene = SmartPtr<TutorialProbe>(
                dynamic_cast<TutorialProbe*>(scenes().createSceneByClass("SCENE_GAME_PROBE", "")));
            if (!scene) {
                ADD_FAILURE() << "no play scene";
                return false;
            }
            EXPECT_TRUE(scene->startAt("Snow", SceneGame::kModeStory));
            // The scene is only queued here; returning true asks for more frames, and the check
            // below lets them pass until the switch has happened and the scene is active.
            scenes().setPendingScene(scene.get());
            return true;
        }
        if (view.currentScene() != scene.get() || scene->getState() != Scene::kActive)
            return true;

        // The start dialog shows on the play scene with tutorial 4, which is seen at once.
        Dialog* start = scene->getDialog("DIALOG_TUTORIAL_FIRSTSCENE_START");
        EXPECT_EQ(start, scene->m_firstSceneStartDialog.get());
        if (!start) {
            ADD_FAILURE() << "no first-level tutorial";
            return false;
        }
        EXPECT_EQ(start->getParent(), scene.get());
        EXPECT_EQ(dynamic_cast<DialogTutorial*>(start)->getNumber(), 4);
        EXPECT_TRUE(seen(4));

        // The arrow stands centred 20 above the item list, flipped, linked right after the dialog
        // (the scene's dialog order puts it beneath the dialog before the frame is drawn).
        auto* arrow = dynamic_cast<Sprite*>(scene->m_tutorialArrow);
        if (!arrow) {
            ADD_FAILURE() << "no arrow";
            return false;
        }
        EXPECT_TRUE(arrow->isVisible());
        EXPECT_TRUE(arrow->isFlipVertical());
        // The pane runs from 0 to 1024, so its centre is 512, and half the arrow's 40 less gives
        // 492. Vertically, 680 less the arrow's height of 60 and the gap of 20 gives 600.
        EXPECT_FLOAT_EQ(arrow->getX(), 512.0f - 20.0f);
        EXPECT_FLOAT_EQ(arrow->getY(), 680.0f - 60.0f - 20.0f);
        EXPECT_EQ(arrow->getSibling(), start);
        EXPECT_EQ(takeCalls(), "animate TUTORIAL_ARROW_INGAME");

        // While the arrow shows a press on an item does not count.
        scene->m_clicksEnabled = true;
        item = addItem(*scene, "CUP");
        // Clicks were enabled by hand just above, so the refusal cannot come from that flag. The
        // same item is pressed in the same way after the tutorial closes and then counts, which
        // shows the arrow's tutorial made the difference.
        press(*scene, item);
        EXPECT_FALSE(item->m_found);

        // Closing the tutorial takes the arrow away; then the item answers.
        start->handleEvent("TutorialClose_FirstScene_Start", start);
        // The hide call is checked before any time passes: the arrow goes at the close itself, not
        // when the dialog's fade ends.
        EXPECT_EQ(takeCalls(), "hide TUTORIAL_ARROW_INGAME");
        EXPECT_FALSE(arrow->isVisible());
        advance(200);
        EXPECT_EQ(scene->getDialog("DIALOG_TUTORIAL_FIRSTSCENE_START"), nullptr);
        press(*scene, item);
        EXPECT_TRUE(item->m_found);

        // The level's end shows tutorial 5 with its wormhole and hand; closing it hides the
        // wormhole (the level's completion follows).
        scene->showTutorialStep(5);
        Dialog* end = scene->getDialog("DIALOG_TUTORIAL_FIRSTSCENE_END");
        EXPECT_NE(end, nullptr);
        EXPECT_TRUE(seen(5));
        ParticleEffect* wormhole = scene->m_tutorialWormhole.get();
        if (!end || !wormhole) {
            ADD_FAILURE() << "no end tutorial or wormhole";
            return false;
        }
        EXPECT_EQ(wormhole->getName(), "PARTICLE_PORTAL_WORMHOLE_TUTORIAL");
        EXPECT_EQ(wormhole->getParent(), end);
        EXPECT_EQ(scene->findChild("TUTORIAL_HAND_CURSOR", true)->getParent(), end);
        EXPECT_FLOAT_EQ(wormhole->getX(), 190.0f);
        EXPECT_FLOAT_EQ(wormhole->getY(), 350.0f);
        EXPECT_TRUE(wormhole->isVisible());
        end->handleEvent("TutorialClose_FirstScene_End", end);
        // Checked before advance, so the wormhole must disappear at once and not with the fading
        // dialog.
        EXPECT_FALSE(wormhole->isVisible());
        advance(200);
        // Releases the test's reference while the game is still running, instead of when the
        // locals go out of scope after play has returned.
        scene = SmartPtr<TutorialProbe>();
        return false;
    });
}

TEST_F(SceneGameTutorialTest, StepsShowTheirDialogsMadeOnceAndRecordWhatWasSeen)
{
    play([&](GameView& view, int) -> bool {
        SmartPtr<TutorialProbe> scene = makeProbe();
        if (!scene) {
            ADD_FAILURE() << "no play scene";
            return false;
        }
        Scene& current = *view.currentScene();
        // The pies as the HUD finds them, the first one still filling.
        for (const char* name : {"FIRST_PIE", "SECOND_PIE", "THIRD_PIE"})
            scene->m_powerupPies.push_back(scene->findChild(name, true));
        // A rotation of the first pie lasting 100000 is far longer than all the time this test
        // advances, so it can stop only if a step stops it. Listing it in m_pieModifiers is what
        // lets the scene find it.
        ModifierPtr filling = addModifierGroupToScene(scene.get(), "pie fill");
        scene->m_pieModifiers.push_back(filling->add(
            makeModifierRotationTo(EasingPair(), scene->m_powerupPies[0]->getGraphicsSettings(), 1.0f, 100000, false)));
        advance(10);
        struct Kept {
            int step;
            // A pointer to member names the slot in which the scene keeps each dialog, so one loop
            // can check every kept dialog against its own field.
            SmartPtr<Dialog> TutorialProbe::*slot;
            const char* name;
        };
        // Step 18 comes last on purpose of the checks after the loop: they look at the arrow and
        // the overlay as that step leaves them.
        const Kept kept[] = {
            {1, &TutorialProbe::m_dejaVuIntroDialog, "DIALOG_DEJAVU_INTRO"},
            {2, &TutorialProbe::m_dejaVuDeadEndDialog, "DIALOG_DEJAVU_DEADEND"},
            {4, &TutorialProbe::m_firstSceneStartDialog, "DIALOG_TUTORIAL_FIRSTSCENE_START"},
            {5, &TutorialProbe::m_firstSceneEndDialog, "DIALOG_TUTORIAL_FIRSTSCENE_END"},
            {7, &TutorialProbe::m_secondSceneHintsDialog, "DIALOG_TUTORIAL_SECONDSCENE_HINTS"},
            {18, &TutorialProbe::m_monocle2Dialog, "DIALOG_MONOCLE2"},
        };
        for (const Kept& k : kept) {
            SCOPED_TRACE(k.name);
            scene->runTutorialStep(k.step);
            Dialog* first = ((*scene).*k.slot).get();
            if (!first) {
                ADD_FAILURE() << "no dialog";
                continue;
            }
            // The probe is not the current scene, so the dialog hangs under the scene on screen,
            // while openCount below finds it in the probe's own dialog list.
            EXPECT_EQ(first->getParent(), &current);
            EXPECT_EQ(dynamic_cast<DialogTutorial*>(first)->getNumber(), k.step);
            EXPECT_TRUE(seen(k.step));
            // Closed and run again: the same dialog shows again, counted as open once.
            scene->closeDialog(first);
            // No time passes between the close and this second run, so the step meets a dialog
            // whose closing fade has not run out. It has to be shown again without a second entry
            // in the list.
            scene->runTutorialStep(k.step);
            EXPECT_EQ(((*scene).*k.slot).get(), first);
            EXPECT_EQ(openCount(*scene, k.name), 1);
            EXPECT_TRUE(first->isVisible());
            scene->closeDialog(first);
        }

        // Step 18 turns the monocle's overlay in from a quarter turn and points the arrow up at the
        // monocle from just under it.
        GraphicsSettings* overlay = scene->m_monocleOverlay->getGraphicsSettings();
        auto* arrow = dynamic_cast<Sprite*>(scene->m_tutorialArrow);
        if (!arrow) {
            ADD_FAILURE() << "no arrow";
            return false;
        }
        // The button's centre is 742 + 28 = 770, less half the arrow's width gives 750. Its lower
        // edge is 1 + 58 = 59, and a gap of 4 puts the arrow at 63.
        EXPECT_FLOAT_EQ(arrow->getX(), 742.0f + 28.0f - 20.0f);
        EXPECT_FLOAT_EQ(arrow->getY(), 1.0f + 58.0f + 4.0f);
        EXPECT_FALSE(arrow->getGraphicsSettings()->isFlipVertical());
        // The order is the reverse of the first level's: here the dialog's sibling is the arrow,
        // there the arrow's sibling was the dialog.
        EXPECT_EQ(scene->m_monocle2Dialog->getSibling(), arrow);
        // A single millisecond gets the rotation going while leaving it within the 0.01 tolerance
        // of its starting quarter turn.
        advance(1);
        EXPECT_NEAR(overlay->getRotation(), static_cast<float>(M_PI / 2.0), 0.01f);
        // Step 7 fills the three pies at once and stops their filling.
        advance(100);
        // All three must stand at the same angle. The first pie's own rotation was heading for
        // 1.0, so had step 7 left it running, that pie would not hold this value.
        for (GameNode* pie : scene->m_powerupPies)
            EXPECT_FLOAT_EQ(pie->getGraphicsSettings()->getRotation(), 2.0734513f) << pie->getName();
        // Together with the 1 and 100 before it, this makes 761 since the overlay's turn began,
        // enough for it to have come to rest at exactly 0.
        advance(660);
        EXPECT_FLOAT_EQ(overlay->getRotation(), 0.0f);

        // Step 9 makes a new box each time, with the portal texts, seen before it closes.
        player().m_tutorialsSeen.fill(false);
        // The flags were cleared just above because the loop had already set several of them; what
        // is read from here on was recorded by the steps below.
        scene->runTutorialStep(9);
        Dialog* portal = scene->getDialog("DIALOG_TUTORIAL");
        EXPECT_EQ(text(portal, "MESSAGE"), "A portal");
        EXPECT_EQ(text(portal, "HEADER"), "Portals");
        EXPECT_TRUE(seen(9));
        // While it is open other steps show but are not recorded, except those that record
        // themselves.
        for (int step : {1, 14, 4})
            scene->runTutorialStep(step);
        EXPECT_FALSE(seen(1));
        EXPECT_FALSE(seen(14));
        EXPECT_TRUE(seen(4));
        // The first box was never closed, so a second run leaves two in the list, unlike the kept
        // dialogs, which stay at one.
        scene->runTutorialStep(9);
        EXPECT_EQ(openCount(*scene, "DIALOG_TUTORIAL"), 2);
        // Steps without a dialog record nothing.
        for (int step : {3, 6, 10, 17, 0, 20})
            scene->runTutorialStep(step);
        // Steps 0 and 20 are run to show that numbers outside the known steps do no harm here, but
        // their flags are not read, since seen(0) would index before the array.
        for (int step : {3, 6, 10, 17})
            EXPECT_FALSE(seen(step)) << step;
        return false;
    });
}

TEST_F(SceneGameTutorialTest, WithTutorialsOffOnlyTheDeadEndShows)
{
    play([&](GameView& view, int) -> bool {
        SmartPtr<TutorialProbe> scene = makeProbe();
        if (!scene) {
            ADD_FAILURE() << "no play scene";
            return false;
        }
        player().m_showTutorials = false;
        // Dialogs are counted over both scenes because a step may enter its dialog in either list;
        // the sum catches an unwanted one wherever it lands.
        const int before = view.currentScene()->getDialogs().size() + scene->getDialogs().size();
        // Each step goes through both entry points. Step 2 is therefore asked for twice, yet the
        // total may rise by only one, as its dialog is kept and reused.
        for (int step = 1; step <= 19; ++step) {
            scene->runTutorialStep(step);
            scene->showTutorialStep(step);
        }
        EXPECT_EQ(view.currentScene()->getDialogs().size() + scene->getDialogs().size(), before + 1);
        EXPECT_NE(scene->m_dejaVuDeadEndDialog.get(), nullptr);
        EXPECT_TRUE(scene->m_dejaVuDeadEndDialog->isVisible());
        // The flags must match exactly: step 2 is recorded even with tutorials off, and a
        // suppressed step must stay unseen.
        for (int step = 1; step <= 19; ++step)
            EXPECT_EQ(seen(step), step == 2) << step;
        return false;
    });
}

TEST_F(SceneGameTutorialTest, ClosedTutorialsLeadOnByNumber)
{
    play([&](GameView&, int) -> bool {
        SmartPtr<TutorialProbe> scene = makeProbe();
        if (!scene) {
            ADD_FAILURE() << "no play scene";
            return false;
        }
        // Drops whatever the script logged while the probe was being set up, so the comparisons
        // below start from an empty log.
        takeCalls();
        // Every close lets every item be clicked again.
        scene->m_tutorialTargetItem = addItem(*scene, "CUP");
        scene->tutorialClosed(6);
        EXPECT_EQ(scene->m_tutorialTargetItem, nullptr);

        scene->tutorialClosed(1);
        EXPECT_TRUE(findAnimation("startFlashSequence"));
        scene->tutorialClosed(3);
        // The log was last emptied before tutorials 6 and 1 were closed, so this exact match also
        // shows that neither of them called one of the logged script functions.
        EXPECT_EQ(takeCalls(), "start button SCENE_GAME_PROBE");
        scene->tutorialClosed(7);
        EXPECT_EQ(takeCalls(), "hide TUTORIAL_ARROW_INGAME");

        // The dead end of a story level leads to the main menu.
        scene->tutorialClosed(2);
        // The change of scene is only queued at this point, so the target is read from the pending
        // scene, not the current one.
        Scene* pending = scenes().getPendingScene();
        EXPECT_TRUE(pending && pending->getName() == "SCENE_SELECTION");
        // Withdraws the queued change so that the game does not go on to switch scenes after the
        // step ends.
        scenes().setPendingScene(nullptr);
        return false;
    });
}
