// Clicks in the play scene: the order in which a press is tested, misses and the lock-out, portal
// covers; found items: the dispatch by kind, striking from the list and the profile, the found
// animation and its dust, the flashback time bonus and the riddles of bonus mode.
#include "../GameTestSupport.h"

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
#include "scene/ParticleEffect.h"
#include "scenegame/SceneGame.h"
#include "scenes/FindableItem.h"
#include "scenes/Portal.h"
#include "script/LuaState.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Opens members of SceneGame to the tests through using declarations, so that a test can put the
// scene into a state directly, press, and read the result. It overrides nothing and has no state
// of its own, so what the tests observe is the behaviour of SceneGame itself. Tests go through
// withScene, which starts a probe inside a running game, build items with addItem, send presses
// with press and move time with advance. A member that a new test wants to touch has to be added
// to this list first.
class ClickProbe : public SceneGame {
public:
    using SceneGame::m_attributeClock;
    using SceneGame::m_attributes;
    using SceneGame::m_attributesAnswered;
    using SceneGame::m_attributesRunning;
    using SceneGame::m_badClickCount;
    using SceneGame::m_badClickLockout;
    using SceneGame::m_cameraFlashActive;
    using SceneGame::m_cameraFlashTime;
    using SceneGame::m_clickedPortalIndex;
    using SceneGame::m_clicksEnabled;
    using SceneGame::m_flashbackItemsFound;
    using SceneGame::m_flashbackScenesAtCount;
    using SceneGame::m_gameMode;
    using SceneGame::m_hintSparkleCountdown;
    using SceneGame::m_hoverCursor;
    using SceneGame::m_itemListLabels;
    using SceneGame::m_itemsLeft;
    using SceneGame::m_itemsToFind;
    using SceneGame::m_levelDone;
    using SceneGame::m_locationNumber;
    using SceneGame::m_lockoutCursor;
    using SceneGame::m_monocle;
    using SceneGame::m_monocleInUse;
    using SceneGame::m_monocleRolloverPlayed;
    using SceneGame::m_paused;
    using SceneGame::m_portalCandidates;
    using SceneGame::m_portalClickPending;
    using SceneGame::m_pressedItems;
    using SceneGame::m_timeLimit;
    using SceneGame::m_tutorialArrow;
    using SceneGame::m_tutorialTargetItem;
    using SceneGame::m_waitCursor;
    using SceneGame::m_waitingForLocationLoad;
    using SceneGame::m_wormholeEffects;
    using SceneGame::SceneGame;
};

// Wraps a point in the shared message that onMouseDown and onMouseMove take; each call makes a new
// message.
std::shared_ptr<MouseMessageData> at(float x, float y)
{
    return std::make_shared<MouseMessageData>(x, y);
}

// Advances every animation of the game by that many milliseconds.
void advance(int ms)
{
    // The whole interval goes in as a single step, not as many frames. Tests therefore set a
    // boundary between two calls: after 100 ms have passed, 1899 and then 1 end just before and
    // exactly on an expiry at 2000 ms.
    getApplication()->getAnimTree()->frameStep(ms);
}

// Holds what one test needs around a run of the game. The checks happen in the body given to
// withScene, inside the running game, because application, renderer and player manager are reached
// through getApplication(). Table tests call withScene once per row, so a row starts with a new
// game run and a new probe and can't inherit misses, finds or pending animations from the row
// before.
class SceneGameClicksTest : public ::testing::Test {
protected:
    // A skip or a failed assertion returns from SetUp at once, and googletest then doesn't run the
    // test body, so no game is started without a display or without its files.
    void SetUp() override
    {
        if (!haveX11Display())
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
        ASSERT_TRUE(Platform::setCurrentDirectory(data.root()));
        data.write("properties/application.xml",
                   GameFixtureData::manifest("<Node name=\"resourcemanager\"/><Node name=\"playermanager\"/>"));
        // A bonus level that is completed opens the monocle's dialog.
        std::string dataFile = GameFixtureData::dataFile();
        // The 19 is the length of the opening tag searched for, which puts the new dialog directly
        // behind it as the first child of the node. The tag has to stand in the fixture's data
        // exactly as spelled here, since the result of find is used unchecked.
        dataFile.insert(dataFile.find("<Node id=\"dialogs\">") + 19, "<Dialog id=\"DIALOG_MONOCLE\"/>");
        data.write("properties/data.xml", dataFile);
        // The sleepers table is appended last, so it replaces one of the same name set further up
        // in the script. All 16 start at 'Nowhere', which keeps "Snow", where withScene starts the
        // probe, from being the start level of any of them.
        data.write("script/FarwanderGame.lua",
                   GameFixtureData::noteScript("script/FarwanderGame.lua") + GameFixtureData::gameScript() +
                       "sleepers = {}\nfor n = 1, 16 do sleepers[n] = {name = 'S' .. n, internalName = 'sleeper' .. n, "
                       "startLevel = 'Nowhere'} end\n");
    }

    // Runs the game; once SCENE_A is active, makes the player "Tester" current and runs the body
    // with a fresh probe in story mode at "Snow" that takes clicks.
    void withScene(const std::function<void(ClickProbe&)>& body)
    {
        // The callback returns true while it waits for SCENE_A and false once the body has run, so
        // the body runs one time. The scene's handlers are called directly from here; no real
        // mouse input is involved.
        FunctionDriver driver([&](GameView& view, int) {
            Scene* current = view.currentScene();
            if (!current || current->getName() != "SCENE_A" || current->getState() != Scene::kActive)
                return true;
            // The player has to exist before the scene starts and is pressed on, because finds are
            // written to the profile that player() reads through SceneGame::profile().
            auto player = std::make_shared<FarwanderPlayer>(UTF8String("Tester"));
            getApplication()->getPlayerManager()->addPlayer(player);
            SmartPtr<ClickProbe> scene(new ClickProbe(getApplication()->getSceneManager()));
            scene->startAt("Snow", SceneGame::kModeStory);
            // No activation is run on this probe, so clicks are switched on and the modifier root
            // is released by hand. With clicks off a press is ignored, as a row of the press table
            // shows, and the timed tests need the scene's modifiers to advance.
            scene->m_clicksEnabled = true;
            scene->getModifierRoot()->setPaused(false);
            body(*scene);
            // Takes the probe's modifier root out before the probe goes out of scope, so that
            // running pops, fades and miss expiries of this scene don't go on in the application's
            // animation tree.
            scene->getModifierRoot()->setRemoved(true);
            return false;
        });
        // A body that never ran would report no failure by itself; the exit code and the timeout
        // flag are what reveal a game that didn't get as far as SCENE_A.
        EXPECT_EQ(runGame(driver), 0);
        EXPECT_FALSE(driver.timedOut);
    }

    // An item of the kind under the scene, w x h over an image of that size whose pixels all have
    // the alpha given; it is listed as left to find when asked.
    static FindableItem* addItem(ClickProbe& scene, const std::string& name, int kind, bool listed,
                                 uint32_t alpha = 0xFF, int size = 20)
    {
        // The local pointer ends with this function. The scene's child list keeps the item alive
        // after that, so the raw pointer returned is good only while the item stays under the
        // scene.
        SmartPtr<FindableItem> item(new FindableItem());
        item->setName(name);
        item->m_kind = kind;
        // The text is stored under the item's own id, such as "a CUP" under "NAME_CUP". addLabel
        // reads it back through the same id, so label and item agree on the text by which a found
        // name is matched.
        item->m_nameId = "NAME_" + name;
        getApplication()->getBasicProperties()->setString(item->m_nameId, "a " + name);
        std::shared_ptr<Image> image = getApplication()->getRenderer()->createImage("item " + name, size, size, true);
        // Pixels are written only between lock and unlock. If the image is missing or can't be
        // locked, the item is still added, but its pixels don't have the alpha asked for, which
        // matters to the dust tests.
        if (image && image->lock()) {
            const auto& frame = image->getFirstFrame();
            // The alpha goes into the top byte over white: 0xBF gives 0xBFFFFFFF. The shift binds
            // before the OR, and alpha is unsigned, so 0xFF shifted by 24 doesn't run into a sign
            // bit.
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    *frame->getPixel(x, y) = alpha << 24 | 0xFFFFFFu;
            image->unlock();
        }
        item->assignImage(image);
        item->setLocation(100.0f, 100.0f);
        GameNode::addChild(item.get(), &scene);
        // An unlisted item is still a child of the scene and can be pressed. The difference is
        // only whether m_itemsLeft knows it, which decides between a find and a miss.
        if (listed)
            scene.m_itemsLeft.push_back(SceneGame::SpritePtr(item.get()));
        return item.get();
    }

    // A list label showing the item's name text.
    static Label* addLabel(ClickProbe& scene, const FindableItem& item)
    {
        // As with addItem, the scene's child list keeps the label alive. The item must come from
        // addItem, which sets the text that is looked up here.
        SmartPtr<Label> label(new Label());
        label->setText(UTF8String(getApplication()->getBasicProperties()->getString(item.m_nameId)));
        GameNode::addChild(label.get(), &scene);
        scene.m_itemListLabels.push_back(label.get());
        return label.get();
    }

    // A press on the items given, topmost first, at the point.
    static void press(ClickProbe& scene, std::initializer_list<FindableItem*> items, float x = 200.0f, float y = 200.0f)
    {
        // The items hit are handed over directly instead of being worked out from the point. An
        // item of addItem lies at (100, 100) and is 20 wide by default, so the usual press at
        // (200, 200) is outside it and still counts as a press on it. The point matters for the
        // HUD strip and the portal covers.
        for (FindableItem* item : items)
            scene.m_pressedItems.push_back(item);
        EXPECT_TRUE(scene.onMouseDown(at(x, y)));
        // Each press must use up the list, also when it is ignored; otherwise the items of one
        // press would be tested again by the next.
        EXPECT_TRUE(scene.m_pressedItems.empty());
    }

    // Dereferences the current profile, so it may be used only inside a withScene body, after the
    // player was added.
    static FarwanderPlayer& player() { return *SceneGame::profile(); }

    UserFoldersGuard folders;
    CurrentDirGuard guard;
    GameFixtureData data;
};

} // namespace

TEST_F(SceneGameClicksTest, APressIsTestedInOrderAndOnlyAListedItemOrAMissAboveTheHudCounts)
{
    // One row is one press. The setUp function gets the scene with CUP and PLATE already listed
    // and may change either; onItem chooses between a press on CUP and one on nothing. The last
    // two fields are the expected miss count and whether CUP is found by this press.
    struct Case {
        const char* what;
        std::function<void(ClickProbe&, FindableItem*)> setUp;
        bool onItem;
        float y;
        int misses;
        bool found;
    };
    auto nothing = [](ClickProbe&, FindableItem*) {};
    // The rows at 659 and 660 mark the edge of the HUD strip: a miss at 659 counts, one at 660
    // doesn't. The strip swallows misses only, since a listed item pressed at 700 is still found.
    const std::vector<Case> cases = {
        {"a listed item", nothing, true, 200.0f, 0, true},
        {"a listed item on the HUD strip", nothing, true, 700.0f, 0, true},
        {"a miss above the HUD strip", nothing, false, 659.0f, 1, false},
        {"a press on the HUD strip", nothing, false, 660.0f, 0, false},
        {"paused", [](ClickProbe& s, FindableItem*) { s.m_paused = true; }, true, 200.0f, 0, false},
        {"paused, a miss", [](ClickProbe& s, FindableItem*) { s.m_paused = true; }, false, 200.0f, 0, false},
        {"clicks off", [](ClickProbe& s, FindableItem*) { s.m_clicksEnabled = false; }, false, 200.0f, 0, false},
        {"locked out", [](ClickProbe& s, FindableItem*) { s.m_badClickLockout = true; }, true, 200.0f, 0, false},
        {"already found", [](ClickProbe&, FindableItem* i) { i->m_found = true; }, true, 200.0f, 0, false},
        {"not listed", [](ClickProbe& s, FindableItem*) { s.m_itemsLeft.clear(); }, true, 200.0f, 1, false},
        {"the tutorial asks for another item",
         [](ClickProbe& s, FindableItem*) {
             s.m_tutorialTargetItem = addItem(s, "OTHER", FindableItem::kNormal, true);
         },
         true, 200.0f, 0, false},
        {"the tutorial asks for it", [](ClickProbe& s, FindableItem* i) { s.m_tutorialTargetItem = i; }, true, 200.0f,
         0, true},
        {"the tutorial arrow is shown",
         [](ClickProbe& s, FindableItem*) { s.m_tutorialArrow = addItem(s, "ARROW", FindableItem::kAmbient, false); },
         true, 200.0f, 0, false},
        {"the tutorial arrow is shown, a miss",
         [](ClickProbe& s, FindableItem*) { s.m_tutorialArrow = addItem(s, "ARROW", FindableItem::kAmbient, false); },
         false, 200.0f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        withScene([&](ClickProbe& scene) {
            FindableItem* item = addItem(scene, "CUP", FindableItem::kNormal, true);
            // A second listed item keeps a find of CUP from emptying the list, because finding the
            // last item pauses the scene.
            addItem(scene, "PLATE", FindableItem::kNormal, true);
            c.setUp(scene, item);
            const bool wasFound = item->m_found;
            // Counted after setUp, because rows change the list: "not listed" empties it and "asks
            // for another item" makes it three. The size expected later is this number less one
            // for a find.
            const int listed = scene.m_itemsLeft.size();
            if (c.onItem)
                press(scene, {item}, 200.0f, c.y);
            else
                press(scene, {}, 200.0f, c.y);
            EXPECT_EQ(scene.m_badClickCount, c.misses);
            // In the "already found" row the flag is set before the press and has to stay set,
            // although the press finds nothing. The earlier value is therefore part of the
            // expectation.
            EXPECT_EQ(item->m_found, c.found || wasFound);
            EXPECT_EQ(scene.m_itemsLeft.size(), listed - (c.found ? 1 : 0));
            // The running animation tells a new find from a flag that was merely set: a press on
            // an item already found must not start it again.
            EXPECT_EQ(static_cast<bool>(findAnimation("AnimateFoundItem")), c.found);
        });
    }
}

TEST_F(SceneGameClicksTest, KindsOtherThanTheListedOnesAreMissesByMode)
{
    // The misses column is the expected count after one press on a listed item of that kind. Kind
    // 7 in story mode and a sheep in story mode both give 0, but only the sheep is found, so the
    // two checks together tell an ignored press from a catch.
    const struct {
        int kind;
        int mode;
        int misses;
    } cases[] = {
        {FindableItem::kPocket, SceneGame::kModeStory, 1},
        {FindableItem::kCover, SceneGame::kModeStory, 1},
        {FindableItem::kAnimatingCover, SceneGame::kModeFlashback, 1},
        {FindableItem::kAmbient, SceneGame::kModeStory, 1},
        {FindableItem::kSheep, SceneGame::kModeFlashback, 1},
        {FindableItem::kSheep, SceneGame::kModeStory, 0},
        {FindableItem::kNormal, SceneGame::kModeTransitions, 1},
        {FindableItem::kTerror, SceneGame::kModeTransitions, 1},
        {7, SceneGame::kModeStory, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " mode " << c.mode);
        withScene([&](ClickProbe& scene) {
            // The probe was started in story mode, and only the mode field is changed here. The
            // press therefore meets the same scene in each row, with nothing rebuilt for the other
            // mode.
            scene.m_gameMode = c.mode;
            FindableItem* item = addItem(scene, "THING", c.kind, true);
            press(scene, {item});
            EXPECT_EQ(scene.m_badClickCount, c.misses);
            // Only a caught sheep counts as found.
            EXPECT_EQ(item->m_found, c.kind == FindableItem::kSheep && c.mode == SceneGame::kModeStory);
            // Even the caught sheep stays in the list: being marked as found and being struck from
            // m_itemsLeft are separate results.
            EXPECT_EQ(scene.m_itemsLeft.size(), 1);
        });
    }
}

TEST_F(SceneGameClicksTest, ThreeLiveMissesLockClicksOutForFourSeconds)
{
    // The times in this test add up from the first miss at 0 ms. The second and third follow at
    // 100 ms, so the first expires at 2000, the other two at 2100, and the lock-out, which starts
    // with the third, ends at 4100.
    withScene([&](ClickProbe& scene) {
        FindableItem* item = addItem(scene, "CUP", FindableItem::kNormal, true);
        addItem(scene, "PLATE", FindableItem::kNormal, true);
        press(scene, {}, 50.0f, 50.0f);
        advance(100);
        press(scene, {}, 50.0f, 50.0f);
        press(scene, {}, 50.0f, 50.0f);
        EXPECT_EQ(scene.m_badClickCount, 3);
        EXPECT_TRUE(scene.m_badClickLockout);
        EXPECT_TRUE(scene.m_lockoutCursor.active);
        // A fourth miss sounds but adds nothing; an item press is ignored.
        press(scene, {}, 50.0f, 50.0f);
        press(scene, {item});
        EXPECT_EQ(scene.m_badClickCount, 3);
        EXPECT_FALSE(item->m_found);
        // Each miss expires 2000 ms after it was made.
        advance(1899);
        EXPECT_EQ(scene.m_badClickCount, 3);
        advance(1);
        EXPECT_EQ(scene.m_badClickCount, 2);
        advance(100);
        EXPECT_EQ(scene.m_badClickCount, 0);
        // The count is back at 0 while the lock-out still holds, so the lock-out runs on its own
        // clock and isn't derived from the number of live misses.
        EXPECT_TRUE(scene.m_badClickLockout);
        // 4000 ms after the third miss the lock-out ends.
        advance(1999);
        EXPECT_TRUE(scene.m_badClickLockout);
        advance(1);
        EXPECT_FALSE(scene.m_badClickLockout);
        EXPECT_FALSE(scene.m_lockoutCursor.active);
        // The same item that was ignored during the lock-out is found now, so the ignored press
        // left no mark on it.
        press(scene, {item});
        EXPECT_TRUE(item->m_found);

        // Two misses expire before the third: no lock-out.
        press(scene, {}, 50.0f, 50.0f);
        press(scene, {}, 50.0f, 50.0f);
        advance(2000);
        press(scene, {}, 50.0f, 50.0f);
        // Only misses that are alive together count towards the three. The first two were made
        // 2000 ms ago and are gone, so this one starts again at 1.
        EXPECT_EQ(scene.m_badClickCount, 1);
        EXPECT_FALSE(scene.m_badClickLockout);
    });
}

TEST_F(SceneGameClicksTest, BonusModeNeverLocksOut)
{
    withScene([&](ClickProbe& scene) {
        scene.m_gameMode = SceneGame::kModeBonus;
        // No time passes between these presses, so all ten misses are alive at once, far beyond
        // the three that lock a story level.
        for (int miss = 0; miss < 10; ++miss)
            press(scene, {}, 50.0f, 50.0f);
        EXPECT_EQ(scene.m_badClickCount, 10);
        EXPECT_FALSE(scene.m_badClickLockout);
        EXPECT_FALSE(scene.m_lockoutCursor.active);
    });
}

TEST_F(SceneGameClicksTest, PortalCoversTakePressesInTransitionsAndAtTheEndOfAStoryLevel)
{
    // The destination belongs to the first candidate, which is not the one pressed. The "a dead
    // end first" row differs from "transitions" in nothing but that destination, and the press on
    // the second cover is then not taken.
    struct Case {
        const char* what;
        int mode;
        bool levelDone;
        const char* destination;
        bool taken;
    };
    const Case cases[] = {
        {"transitions", SceneGame::kModeTransitions, false, "Candy", true},
        {"story, items left", SceneGame::kModeStory, false, "Candy", false},
        {"story, level done", SceneGame::kModeStory, true, "Candy", true},
        {"a dead end first", SceneGame::kModeTransitions, false, "", false},
        {"flashback", SceneGame::kModeFlashback, true, "Candy", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        withScene([&](ClickProbe& scene) {
            scene.m_gameMode = c.mode;
            scene.m_levelDone = c.levelDone;
            // This portal covers 0 to 50 both ways and the press comes at (200, 200), so it is
            // missed. It stands first in the candidates so that a hit on the other cover has to
            // give index 1 and not 0.
            SmartPtr<Portal> elsewhere(new Portal());
            elsewhere->setQuadRect(0.0f, 0.0f, 50.0f, 50.0f);
            elsewhere->m_data1 = c.destination;
            // Spans 150 to 250 in both directions, so the press at (200, 200) lands in its middle.
            SmartPtr<Portal> cover(new Portal());
            cover->setQuadRect(0.0f, 0.0f, 100.0f, 100.0f);
            cover->setLocation(150.0f, 150.0f);
            cover->m_data1 = "Snow";
            GameNode::addChild(elsewhere.get(), &scene);
            GameNode::addChild(cover.get(), &scene);
            scene.m_portalCandidates.push_back(elsewhere.get());
            scene.m_portalCandidates.push_back(cover.get());
            FindableItem* item = addItem(scene, "CUP", FindableItem::kNormal, true);
            // Both input flags are set by hand, so that finding them off after a taken press
            // proves that the press switched them off.
            scene.selfInputActive = true;
            scene.childrenInputActive = true;
            press(scene, {item});
            EXPECT_EQ(scene.m_portalClickPending, c.taken);
            EXPECT_EQ(scene.m_clickedPortalIndex, c.taken ? 1 : -1);
            EXPECT_EQ(scene.m_waitingForLocationLoad, c.taken);
            EXPECT_EQ(scene.m_waitCursor.active, c.taken);
            EXPECT_EQ(scene.selfInputActive, !c.taken);
            EXPECT_EQ(scene.childrenInputActive, !c.taken);
            if (c.taken) {
                // A second cover press is not taken again, and the item was not looked at.
                EXPECT_FALSE(item->m_found);
                // Put back to -1 so that a second acceptance would show as 1 again. The pending
                // flag couldn't show it, since it is already set.
                scene.m_clickedPortalIndex = -1;
                press(scene, {});
                EXPECT_EQ(scene.m_clickedPortalIndex, -1);
            }
        });
    }
}

TEST_F(SceneGameClicksTest, AStoryFindPopsDustsFadesAndStrikesTheName)
{
    withScene([&](ClickProbe& scene) {
        scene.m_itemsToFind = 12;
        FindableItem* cup = addItem(scene, "CUP", FindableItem::kNormal, true, 0xFF, 60);
        FindableItem* plate = addItem(scene, "PLATE", FindableItem::kNormal, true);
        Label* cupLabel = addLabel(scene, *cup);
        Label* plateLabel = addLabel(scene, *plate);
        // The modifier root may already have children, so the later checks count only what was
        // added to this number: two while the item pops, and a third once the dust is sown.
        const int dustBefore = scene.getModifierRoot()->getChildren().size();
        // Both items lie under the press, CUP on top. Only the topmost one is found, and PLATE
        // isn't touched by the same press.
        press(scene, {cup, plate});
        EXPECT_TRUE(cup->m_found);
        EXPECT_FALSE(plate->m_found);
        ASSERT_EQ(scene.m_itemsLeft.size(), 1);
        EXPECT_EQ(scene.m_itemsLeft[0].get(), plate);
        EXPECT_FALSE(scene.m_paused);
        EXPECT_GE(scene.m_hintSparkleCountdown, 39000);
        EXPECT_LT(scene.m_hintSparkleCountdown, 44000);
        // Recorded in the profile, on top of everything in the scene.
        const auto& found = player().m_locations[1].m_curItemsFound;
        // Entry 1 is the record of "Snow", where withScene starts the scene. The name is stored
        // there at the press, before any of the animation has run.
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found[0].bytes(), "CUP");
        // PLATE and both labels were added after CUP, so CUP being the last child shows that the
        // find moved it to the end of the list.
        EXPECT_EQ(scene.getLastChild(), cup);

        // The pop: 500 ms eased out to 1.05, then the dust is sown over the opaque item.
        advance(499);
        EXPECT_GT(cup->getGraphicsSettings()->getScaleX(), 1.0f);
        EXPECT_EQ(scene.getModifierRoot()->getChildren().size(), dustBefore + 2);
        advance(1);
        EXPECT_FLOAT_EQ(cup->getGraphicsSettings()->getScaleX(), 1.05f);
        EXPECT_EQ(scene.getModifierRoot()->getChildren().size(), dustBefore + 3);
        // The fade: 750 ms, then the item is hidden; the label has faded to 0.5 by then.
        advance(749);
        EXPECT_TRUE(cup->isVisible());
        EXPECT_GT(cup->getGraphicsSettings()->getAlpha(), 0.0f);
        advance(1);
        // This is 1250 ms after the press: 500 for the pop and 750 for the fade. One millisecond
        // earlier the item was still visible.
        EXPECT_FALSE(cup->isVisible());
        EXPECT_FLOAT_EQ(cupLabel->getGraphicsSettings()->getAlpha(), 0.5f);
        EXPECT_FLOAT_EQ(plateLabel->getGraphicsSettings()->getAlpha(), 1.0f);

        // The last item freezes the scene until the level end takes over.
        press(scene, {plate});
        EXPECT_TRUE(scene.m_itemsLeft.empty());
        EXPECT_TRUE(scene.m_paused);
        // A second press on a found item's copy of the same name is a miss now.
        scene.m_paused = false;
        // The copy constructor carries the name over, and PLATE was marked as found by then. The
        // flag is cleared because a press on a found item is ignored without a miss, and the pause
        // was lifted above because it would swallow the press as well.
        SmartPtr<FindableItem> again(new FindableItem(*plate));
        again->m_found = false;
        GameNode::addChild(again.get(), &scene);
        press(scene, {again.get()});
        EXPECT_EQ(scene.m_badClickCount, 1);
        // CUP and PLATE are recorded once each; the missed press on the copy added no third entry.
        EXPECT_EQ(player().m_locations[1].m_curItemsFound.size(), 2);
    });
}

TEST_F(SceneGameClicksTest, FlashbackFindsAddFiveSecondsBelowNineMinutesAndHideTheName)
{
    // The limit is compared before the bonus is added and the sum isn't capped: 539999 is below
    // 540000 and becomes 544999, while 540000 gets nothing.
    const struct {
        int before, after;
    } cases[] = {{20000, 25000}, {539999, 544999}, {540000, 540000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        withScene([&](ClickProbe& scene) {
            scene.m_gameMode = SceneGame::kModeFlashback;
            scene.m_itemsToFind = 2;
            scene.m_timeLimit = c.before;
            FindableItem* cup = addItem(scene, "CUP", FindableItem::kNormal, true);
            FindableItem* plate = addItem(scene, "PLATE", FindableItem::kNormal, true);
            Label* label = addLabel(scene, *cup);
            addLabel(scene, *plate);
            press(scene, {cup});
            EXPECT_EQ(scene.m_timeLimit, c.after);
            // The name goes at the press itself, before any time has passed, unlike in story mode,
            // where the label fades to half.
            EXPECT_FALSE(label->isVisible());
            EXPECT_EQ(scene.m_flashbackItemsFound, 1);
            EXPECT_TRUE(player().m_locations[1].m_curItemsFound.empty());
            // Pop 200 ms towards 1.3, then shrink and fade; hidden after 400 ms.
            advance(100);
            // Halfway through the 200 ms pop the scale is halfway from 1 to 1.3, which is 1.15.
            EXPECT_NEAR(cup->getGraphicsSettings()->getScaleX(), 1.15f, 0.01f);
            advance(299);
            EXPECT_TRUE(cup->isVisible());
            advance(1);
            EXPECT_FALSE(cup->isVisible());
        });
    }
}

TEST_F(SceneGameClicksTest, SixAnsweredRiddlesCompleteABonusLevelAndWrongItemsAreMisses)
{
    withScene([&](ClickProbe& scene) {
        scene.m_gameMode = SceneGame::kModeBonus;
        SmartPtr<Label> itemName(new Label());
        itemName->setName("ITEM_NAME");
        GameNode::addChild(itemName.get(), &scene);
        std::vector<FindableItem*> items;
        // Eight riddles are two more than a level needs, so that the level ends because of the
        // sixth answer and not because the riddles run out.
        for (int i = 0; i < 8; ++i) {
            items.push_back(addItem(scene, "ITEM" + std::to_string(i), FindableItem::kNormal, true));
            SceneGame::AttributeRecord record;
            record.text = UTF8String("riddle " + std::to_string(i));
            record.item = items.back();
            scene.m_attributes.push_back(record);
        }
        // Before the riddles run nothing counts, not even as a miss.
        press(scene, {items[0]});
        EXPECT_EQ(scene.m_badClickCount, 0);
        EXPECT_FALSE(items[0]->m_found);

        scene.m_attributesRunning = true;
        // An item that answers a later riddle is a miss.
        press(scene, {items[1]});
        EXPECT_EQ(scene.m_badClickCount, 1);
        EXPECT_FALSE(items[1]->m_found);

        // A timed-out riddle only reshuffles.
        scene.resolveAttribute(false);
        // The timed-out riddle stays in the list. Only an answer takes one out, as the sizes 7
        // down to 2 in the loop below show.
        EXPECT_EQ(scene.m_attributes.size(), 8);
        EXPECT_EQ(scene.m_attributesAnswered, 0);
        advance(1800);
        EXPECT_TRUE(scene.m_attributesRunning);
        EXPECT_EQ(scene.m_attributesAnswered, 0);

        for (int answered = 1; answered <= 6; ++answered) {
            // Item and text are read before the press, because the answer removes its record from
            // m_attributes. After the reshuffle the first riddle needn't belong to items[0], so
            // the record is asked instead of the items.
            FindableItem* answer = scene.m_attributes[0].item;
            const std::string riddle = scene.m_attributes[0].text.bytes();
            press(scene, {answer});
            EXPECT_TRUE(answer->m_found);
            EXPECT_FALSE(scene.m_attributesRunning);
            EXPECT_EQ(itemName->getText().bytes(), riddle);
            EXPECT_EQ(scene.m_attributes.size(), 8 - answered);
            // The next riddle follows 1800 ms later.
            advance(1799);
            // The answer was given 1799 ms ago and isn't counted yet. The counter moves only when
            // the pause of 1800 ms ends, together with the start of the next riddle.
            EXPECT_EQ(scene.m_attributesAnswered, answered - 1);
            advance(1);
            EXPECT_EQ(scene.m_attributesAnswered, answered);
            // The sixth answer completes the level: no riddle runs after it.
            EXPECT_EQ(scene.m_attributesRunning, answered < 6);
            EXPECT_EQ(itemName->getText().bytes(), "");
        }
        EXPECT_TRUE(scene.m_levelDone);
        // The one miss has expired; no answer was one.
        EXPECT_EQ(scene.m_badClickCount, 0);
        EXPECT_FALSE(scene.m_badClickLockout);
    });
}

TEST_F(SceneGameClicksTest, DustComesOnlyFromOpaquePixelsOfTheItemsOwnFrame)
{
    // Alpha and size go to addItem, and the last two fields bound the number of samples sown. 0xBF
    // is 191 of 255, or about 0.749, so that row lies just under the threshold.
    const struct {
        const char* what;
        uint32_t alpha;
        int size;
        float quad; // 0: the image's own size
        int fewest, most;
    } cases[] = {
        // 60 x 60 = 3600: step 5 from 5 while 55 > y: 10 x 10 samples.
        {"opaque", 0xFF, 60, 0.0f, 100, 100},
        // Alpha 0.75 is not above it.
        {"three quarters", 0xBF, 60, 0.0f, 0, 0},
        {"clear", 0x00, 60, 0.0f, 0, 0},
        // A quad far larger than the 8 x 8 image: only the samples inside the image are read.
        {"re-quadded", 0xFF, 8, 400.0f, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        withScene([&](ClickProbe& scene) {
            FindableItem* item = addItem(scene, "CUP", FindableItem::kNormal, false, c.alpha, c.size);
            // Only the quad grows; the image keeps its 8 x 8 pixels. Samples spread over the quad
            // then fall mostly outside the image, where there is no pixel to read.
            if (c.quad > 0.0f)
                item->setQuadRect(0.0f, 0.0f, c.quad, c.quad);
            const int sown = scene.dissolveItemIntoDust(item);
            EXPECT_GE(sown, c.fewest);
            EXPECT_LE(sown, c.most);
            // Without the particle libraries the dust falls without a trace or an error.
            advance(1100);
            // The item was added as the scene's last child, so a missing sibling means that no
            // dust node was left behind it.
            EXPECT_EQ(item->getSibling(), nullptr);
        });
    }
}

TEST_F(SceneGameClicksTest, MovesOverACoverShowTheHandAndTheMonocleSoundsOnceEachWay)
{
    withScene([&](ClickProbe& scene) {
        // The cover spans 300 to 400 both ways: the points at x 350 and 360 lie on it, while those
        // at x 50 are off it.
        SmartPtr<Portal> cover(new Portal());
        cover->setQuadRect(0.0f, 0.0f, 100.0f, 100.0f);
        cover->setLocation(300.0f, 300.0f);
        GameNode::addChild(cover.get(), &scene);
        scene.m_portalCandidates.push_back(cover.get());
        // The wormhole effect has no size: the cover of its index answers for it.
        scene.m_wormholeEffects.push_back(SmartPtr<ParticleEffect>(new ParticleEffect()));
        scene.m_monocle = SceneGame::SpritePtr(new Sprite());
        scene.m_monocle->setVisible(false);

        // Without the monocle the move isn't taken even over the cover, though the hand is shown.
        // The return value is true only further down, where the monocle is in use and the pointer
        // is on the cover.
        EXPECT_FALSE(scene.onMouseMove(at(350.0f, 350.0f)));
        EXPECT_TRUE(scene.m_hoverCursor.active);
        EXPECT_FALSE(scene.m_monocle->isVisible());
        EXPECT_FALSE(scene.onMouseMove(at(50.0f, 50.0f)));
        EXPECT_FALSE(scene.m_hoverCursor.active);

        // With the monocle: it follows the pointer; onto the cover the roll-over plays once.
        scene.m_monocleInUse = true;
        EXPECT_TRUE(scene.onMouseMove(at(350.0f, 350.0f)));
        EXPECT_TRUE(scene.m_monocleRolloverPlayed);
        EXPECT_TRUE(scene.m_monocle->isVisible());
        EXPECT_FLOAT_EQ(scene.m_monocle->getX(), 350.0f);
        // A second move within the cover. The flag set by the first stays set until the pointer
        // leaves, which is what limits the sound to one for each entry.
        EXPECT_TRUE(scene.onMouseMove(at(360.0f, 350.0f)));
        EXPECT_FALSE(scene.onMouseMove(at(50.0f, 60.0f)));
        EXPECT_FALSE(scene.m_monocleRolloverPlayed);
        EXPECT_FALSE(scene.m_hoverCursor.active);
        // The monocle follows the pointer off the cover as well, although that move returned
        // false.
        EXPECT_FLOAT_EQ(scene.m_monocle->getY(), 60.0f);
    });
}

TEST_F(SceneGameClicksTest, DuringTheCameraFlashACopyGivesWayToTheItemOfItsNameBeneath)
{
    withScene([&](ClickProbe& scene) {
        scene.m_gameMode = SceneGame::kModeFlashback;
        scene.m_cameraFlashActive = true;
        scene.m_cameraFlashTime = 300;
        scene.m_itemsToFind = 2;
        scene.m_flashbackScenesAtCount = 2;
        FindableItem* cup = addItem(scene, "CUP", FindableItem::kNormal, true);
        addItem(scene, "PLATE", FindableItem::kNormal, true);
        // The copy has the name and kind of CUP but isn't in m_itemsLeft. It is pressed as the
        // topmost item, so the find has to pass through it to the listed one beneath.
        SmartPtr<FindableItem> copy(new FindableItem(*cup));
        GameNode::addChild(copy.get(), &scene);
        press(scene, {copy.get(), cup});
        EXPECT_FALSE(copy->isVisible());
        EXPECT_FALSE(copy->m_found);
        EXPECT_TRUE(cup->m_found);
        EXPECT_EQ(scene.m_itemsLeft.size(), 1);
        // The find also ends the flash time, which stood at 300 before the press.
        EXPECT_EQ(scene.m_cameraFlashTime, 0);
    });
}
