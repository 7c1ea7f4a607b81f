// The play scene's power-up pies (charging over their constants, draining, acceleration, pause),
// the three power-ups and how they end, and the sheep: its explosion, its star and its dialog.
#include "../GameTestSupport.h"

#include "gui/Button.h"
#include "gui/SceneManager.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "resources/BasicProperties.h"
#include "resources/PngWriter.h"
#include "scene/AnimTree.h"
#include "scene/Modifier.h"
#include "scene/ModifierGroup.h"
#include "scene/ModifierRoot.h"
#include "scene/ParticleEffect.h"
#include "scene/Sprite.h"
#include "scenegame/SceneGame.h"
#include "scenes/FindableItem.h"
#include "scenes/Parallax.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Opens SceneGame's inner state to the tests: each using-declaration makes a member public, so a
// test can put a pie, a flag or a handle straight into the state it needs and read back the
// result. It inherits the constructors and adds no behaviour, so what the tests see is SceneGame's
// own.
class PowerupProbe : public SceneGame {
public:
    using SceneGame::SceneGame;
    using SceneGame::m_activePowerup;
    using SceneGame::m_bubbleHint;
    using SceneGame::m_bubbleLast;
    using SceneGame::m_caughtSheep;
    using SceneGame::m_gameMode;
    using SceneGame::m_hintEffects;
    using SceneGame::m_itemsLeft;
    using SceneGame::m_locationRoot;
    using SceneGame::m_pieBoostTarget;
    using SceneGame::m_pieModifiers;
    using SceneGame::m_powerupButtons;
    using SceneGame::m_powerupCountdown;
    using SceneGame::m_powerupItems;
    using SceneGame::m_powerupPies;
    using SceneGame::m_powerupReady;
    using SceneGame::m_shootingStar;
    using SceneGame::m_starBlings;

    // A pie's charge is kept as its sprite's rotation in radians, from 0 when empty to kFullPie
    // when full, so reading or setting the charge means reading or setting this angle.
    float angle(int pie) { return m_powerupPies[pie]->getGraphicsSettings()->getRotation(); }
    void setAngle(int pie, float radians) { m_powerupPies[pie]->getGraphicsSettings()->setRotation(radians); }
    // Returns a reference into the sprite's settings, so a caller that keeps it across an advance
    // sees the later colour, not the one at the time of the call.
    const Color& colour(int pie) { return m_powerupPies[pie]->getGraphicsSettings()->getColor(); }
    Button* button(int pie) { return m_powerupButtons[pie].get(); }

    using _Factory = GameClassFactory<PowerupProbe>;
};

// Builds the HUD nodes as text to be nested in the probe's scene node. The button names double as
// event names: EachPowerupPointsAtItsItemsAndLastsItsTime sends BUTTON_POWERUP_1 to 3 to
// handleEvent.
std::string hud()
{
    std::string nodes;
    for (const char* name : {"FIRST_PIE", "SECOND_PIE", "THIRD_PIE", "BUBBLE_1", "BUBBLE_2", "BUBBLE_3", "BUBBLE_4",
                             "BUBBLE_5", "BUBBLE_LAST", "BUBBLE_HINT"})
        nodes += "<Sprite name=\"" + std::string(name) + "\"/>";
    for (const char* name : {"BUTTON_POWERUP_1", "BUTTON_POWERUP_2", "BUTTON_POWERUP_3"})
        nodes += "<Button name=\"" + std::string(name) + "\" width=\"20\" height=\"20\"/>";
    for (const char* name : {"LABEL_TIMER_MIN", "LABEL_TIMER_TenSec", "LABEL_TIMER_OneSec"})
        nodes += "<Label name=\"" + std::string(name) + "\" text=\"0\"/>";
    return "<Vector id=\"components\">" + nodes + "</Vector>";
}

// The PowerupProbe tag has to match the class name that playOnce passes to playAsTester, and the
// id SCENE_GAME_PROBE has to match the one bringUp asks for. DIALOG_SHEEP is the dialog the last
// test waits for.
std::string sceneData()
{
    return "<root><Node id=\"scenes\">"
           "<SceneFarwander id=\"SCENE_LOAD\"/><SceneFarwander id=\"SCENE_SELECTION\"/><TestScene id=\"SCENE_A\"/>"
           "<PowerupProbe id=\"SCENE_GAME_PROBE\">" +
           hud() +
           "</PowerupProbe></Node>"
           "<Node id=\"dialogs\"><Dialog id=\"DIALOG_QUIT\" width=\"300\" height=\"200\"/>"
           "<Dialog id=\"DIALOG_SHEEP\" width=\"300\" height=\"200\"/></Node>"
           "</root>";
}

// The sleepers (the first one's story starts at "Snow"), and every exploding sheep noted.
std::string scriptData()
{
    // Each explosion is stored as an "x,y" string, so a test can join the table with ';' and
    // compare both the number of explosions and their places in one go.
    return R"LUA(
sleepers = {}
for n = 1, 16 do sleepers[n] = {name = "S" .. n, internalName = "sleeper" .. n, startLevel = "Nowhere"} end
sleepers[1].startLevel = "Snow"
explosions = {}
function animateExplodingSheep(x, y) table.insert(explosions, x .. "," .. y) end
)LUA";
}

// Moves the application's animation tree by one single step of the given length. It does not call
// the scene's tick, so tests of the power-up countdown or of the buttons call tick themselves.
void advance(int ms)
{
    getApplication()->getAnimTree()->frameStep(ms);
}

// An empty handle counts as not having the name, so it can be used on a pie that may have no
// modifier at all.
bool named(const SceneGame::ModifierHandle& handle, const std::string& name)
{
    return handle && handle->getName() == name;
}

class SceneGamePowerupsTest : public ::testing::Test {
protected:
    // Both the skip and a failed assertion return from here, and gtest then leaves out the test
    // body. The display is checked first, so a skipped run neither changes the directory nor
    // writes the game data.
    void SetUp() override
    {
        if (!haveX11Display())
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
        ASSERT_TRUE(Platform::setCurrentDirectory(data.root()));
        data.writeGame("<Node name=\"resourcemanager\"/><Node name=\"playermanager\"/>", sceneData(), scriptData());
    }

    // Runs the game; once SCENE_A is active, makes the player "Tester" current, sets the power-up
    // constants and runs the body once.
    void playOnce(const std::function<void()>& body)
    {
        // The constants are numbered from 1 but the pies from 0: pie 2 fills by POWERUP_TIME_3,
        // which is 9000 ms. The start level uses the TERROR times instead, so pie 1 there takes
        // 2000 ms rather than 6000. A fill step of 0.25 is a quarter of a pie.
        playAsTester<PowerupProbe>("PowerupProbe", [&](Application& app) {
            BasicProperties& constants = *app.getBasicProperties();
            for (int k = 1; k <= 3; ++k) {
                constants.setFloat("POWERUP_TIME_" + std::to_string(k), 3000.0f * k);
                constants.setFloat("POWERUP_TERROR_TIME_" + std::to_string(k), 1000.0f * k);
                constants.setFloat("POWERUP_FILL_" + std::to_string(k), 0.25f);
            }
            // The body runs as a nested call, so a failing ASSERT inside it leaves only the lambda
            // and skips the takeDown that follows.
            body();
        });
    }

    // A probe at the location in the mode, shown and active, its pies empty and still.
    static SmartPtr<PowerupProbe> bringUp(const char* location, int mode)
    {
        SmartPtr<PowerupProbe> scene(
            dynamic_cast<PowerupProbe*>(getApplication()->getSceneManager()->createSceneByClass("SCENE_GAME_PROBE", "")));
        // The order matters: the pies are cancelled and emptied after the activation, so nothing
        // the start-up has put on them can move the angles a test sets next. The ready flags are
        // not reset here, so a test that depends on one sets it itself.
        scene->startAt(location, mode);
        scene->activate();
        scene->callOnActivate();
        scene->getModifierRoot()->setPaused(false);
        for (int pie = 0; pie < 3; ++pie) {
            cancelModifier(scene->m_pieModifiers[pie]);
            scene->setAngle(pie, 0.0f);
        }
        return scene;
    }

    // Ends a scene's modifiers before the next case begins. The animation tree belongs to the
    // application, so modifiers left in it would be stepped along with those of the next scene.
    static void takeDown(PowerupProbe& scene)
    {
        scene.getModifierRoot()->setRemoved(true);
        scene.deactivate();
    }

    // A location root under the scene with a layer, and items of w x h (over a picture of 8 x 8)
    // on it, listed as left.
    static void addItems(PowerupProbe& scene, int count, int w = 40, int h = 20)
    {
        // The root and its layer are made on the first call only; later calls put their items on
        // the same layer.
        if (!scene.m_locationRoot) {
            SmartPtr<Sprite> root(new Sprite());
            GameNode::addChild(root.get(), &scene);
            scene.m_locationRoot = root;
            SmartPtr<Parallax> layer(new Parallax());
            layer->setName("LAYER");
            GameNode::addChild(layer.get(), root.get());
        }
        GameNode* layer = scene.m_locationRoot->findChild("LAYER", false);
        for (int i = 0; i < count; ++i) {
            SmartPtr<FindableItem> item(new FindableItem());
            // Numbered by the length of the list, so names stay distinct over several calls as
            // long as nothing is taken off the list. The first is ITEM_0, and its picture is
            // created under the same name.
            item->setName("ITEM_" + std::to_string(scene.m_itemsLeft.size()));
            item->assignImage(getApplication()->getRenderer()->createImage(item->getName(), 8, 8, true));
            item->setSize(static_cast<float>(w), static_cast<float>(h));
            item->setLocation(100.0f + 50.0f * i, 200.0f);
            GameNode::addChild(item.get(), layer);
            scene.m_itemsLeft.push_back(SceneGame::SpritePtr(item.get()));
        }
    }

    // The index follows m_itemsLeft, which addItems fills in order of creation; an entry of
    // another type would give null.
    static FindableItem* item(PowerupProbe& scene, int index)
    {
        return dynamic_cast<FindableItem*>(scene.m_itemsLeft[index].get());
    }

    // Dereferences the current profile, so it may be used only inside a playOnce body, where the
    // player has been made current.
    static FarwanderPlayer& player() { return *SceneGame::profile(); }

    // Members are destroyed in reverse order: the game data goes first, then the directory guard,
    // then the user folders guard.
    UserFoldersGuard folders;
    CurrentDirGuard guard;
    GameFixtureData data;
};

} // namespace

TEST_F(SceneGamePowerupsTest, PiesFillOverTheirConstantsFromTheChargeTheyHave)
{
    struct Case {
        const char* what;
        const char* location;
        int pie;
        float startFraction;
        int fillMs; // the whole pie's time
    };
    // The first three cases follow POWERUP_TIME_1 to 3. The last is at the level where sleeper 1's
    // story starts, so pie 1 takes the 2000 ms of POWERUP_TERROR_TIME_2.
    const Case cases[] = {
        {"first pie, empty", "Candy", 0, 0.0f, 3000},
        {"third pie, empty", "Candy", 2, 0.0f, 9000},
        {"second pie, half charged", "Candy", 1, 0.5f, 6000},
        {"the start level's own time", "Snow", 1, 0.0f, 2000},
    };
    playOnce([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SmartPtr<PowerupProbe> scene = bringUp(c.location, SceneGame::kModeStory);
            scene->setAngle(c.pie, c.startFraction * SceneGame::kFullPie);
            scene->fillPowerupPie(c.pie, true);
            EXPECT_TRUE(named(scene->m_pieModifiers[c.pie], "pie fill"));
            EXPECT_TRUE(scene->m_powerupReady[c.pie]);
            // The part still empty takes its share of the whole time, and 1 ms more.
            const int duration = static_cast<int>((1.0f - c.startFraction) * c.fillMs) + 1;
            // Stops 2 ms short of the end and then steps onto it. For the half charged second pie
            // the duration is 0.5 * 6000 + 1 = 3001 ms, so it is checked at 2999 and at 3001.
            advance(duration - 2);
            EXPECT_LT(scene->angle(c.pie), SceneGame::kFullPie);
            advance(2);
            EXPECT_FLOAT_EQ(scene->angle(c.pie), SceneGame::kFullPie);

            // A full pie enables its button in the frame update once all three charge.
            for (int pie = 0; pie < 3; ++pie) {
                // All three are marked as charging, since only one was filled, and the buttons are
                // switched off so that an enabled one can only come from the tick.
                scene->m_powerupReady[pie] = true;
                scene->button(pie)->setEnabled(false);
            }
            scene->tick(1);
            EXPECT_TRUE(scene->button(c.pie)->isEnabled());
            // The neighbour is ready but its angle is still 0, which shows that the flag alone
            // does not enable a button. The modulo takes pie 2 back to pie 0.
            EXPECT_FALSE(scene->button((c.pie + 1) % 3)->isEnabled());
            takeDown(*scene);
        }
    });
}

TEST_F(SceneGamePowerupsTest, FillIsRefusedWhenNotAllowedOrWhileAPowerupRunsOnADrainedPie)
{
    playOnce([&] {
        SmartPtr<PowerupProbe> scene = bringUp("Candy", SceneGame::kModeStory);
        scene->m_powerupReady[0] = false;
        // Keeps the handle from before the call. Finding the same one afterwards shows that a
        // refused fill neither replaces nor clears the pie's modifier.
        const SceneGame::ModifierHandle before = scene->m_pieModifiers[0];
        scene->fillPowerupPie(0, false);
        EXPECT_FALSE(scene->m_powerupReady[0]);
        EXPECT_EQ(scene->m_pieModifiers[0], before);

        // Here the fill is allowed by its argument, but power-up 2 is running and pie 0 is not
        // ready, which together mean a drained pie that has to wait.
        scene->m_activePowerup = 2;
        scene->fillPowerupPie(0, true);
        EXPECT_FALSE(scene->m_powerupReady[0]);
        EXPECT_EQ(scene->m_pieModifiers[0], before);
        // A pie still charging goes on while another power-up runs.
        scene->m_powerupReady[1] = true;
        scene->fillPowerupPie(1, true);
        EXPECT_TRUE(named(scene->m_pieModifiers[1], "pie fill"));

        // A missing time fills the pie at once; a full pie gets no rotation.
        getApplication()->getBasicProperties()->setFloat("POWERUP_TIME_3", 0.0f);
        // With no power-up running, the ready flag no longer holds the fill back. The duration
        // comes to 1.0 * 0 + 1 = 1 ms, so a single step of 1 ms is enough to fill the pie.
        scene->m_activePowerup = 0;
        scene->fillPowerupPie(2, true);
        advance(1);
        EXPECT_FLOAT_EQ(scene->angle(2), SceneGame::kFullPie);
        scene->fillPowerupPie(2, true);
        // Filling a full pie still sets a modifier group, but one without contents, so code that
        // uses the handle finds an object there. The null check has to come first because the
        // group is dereferenced next.
        auto* group = dynamic_cast<ModifierGroup*>(scene->m_pieModifiers[2].get());
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->getContents().empty());
        takeDown(*scene);
    });
}

TEST_F(SceneGamePowerupsTest, DrainFlashesRedHoldsThenTurnsWhiteWhileEmptying)
{
    playOnce([&] {
        SmartPtr<PowerupProbe> scene = bringUp("Candy", SceneGame::kModeStory);
        scene->setAngle(0, SceneGame::kFullPie);
        scene->m_powerupReady[0] = true;
        // The flag drops as soon as the drain starts, not when the pie is empty, so a fill
        // requested while the power-up runs is refused from this moment.
        scene->drainPowerupPie(0);
        EXPECT_FALSE(scene->m_powerupReady[0]);
        EXPECT_TRUE(named(scene->m_pieModifiers[0], "drain container"));

        advance(250);
        // Green shows how far the tint has gone, because white and red differ only in green and
        // blue. Red is reached at 500 ms, so half of the green is left at 250.
        EXPECT_NEAR(scene->colour(0).g, 0.5f, 0.02f);
        advance(250);
        EXPECT_FLOAT_EQ(scene->colour(0).g, 0.0f);
        EXPECT_FLOAT_EQ(scene->colour(0).r, 1.0f);
        advance(500);
        // Half way through the easeInOut emptying.
        EXPECT_NEAR(scene->angle(0), SceneGame::kFullPie / 2.0f, 0.01f);
        // The time is now 1499 ms and the pie is still fully red. The way back to white takes from
        // 1500 to 2000 ms, so the next check, at 1750, finds green at half again.
        advance(499);
        EXPECT_FLOAT_EQ(scene->colour(0).g, 0.0f);
        advance(251);
        EXPECT_NEAR(scene->colour(0).g, 0.5f, 0.02f);
        advance(250);
        EXPECT_FLOAT_EQ(scene->colour(0).g, 1.0f);
        EXPECT_FLOAT_EQ(scene->colour(0).b, 1.0f);
        // By 2000 ms both the colour change and the emptying are over, leaving a white pie at
        // angle 0, ready to be charged anew.
        EXPECT_FLOAT_EQ(scene->angle(0), 0.0f);
        takeDown(*scene);
    });
}

TEST_F(SceneGamePowerupsTest, AccelerationAddsItsStepThenChargesOnFromThere)
{
    playOnce([&] {
        const float full = SceneGame::kFullPie;
        SmartPtr<PowerupProbe> scene = bringUp("Candy", SceneGame::kModeStory);
        scene->setAngle(0, 0.5f * full);
        scene->accelerateMeter(0);
        EXPECT_TRUE(named(scene->m_pieModifiers[0], "accelerate container"));
        // The target is the present charge plus POWERUP_FILL_1: 0.5 + 0.25 = 0.75 of a full pie.
        EXPECT_NEAR(scene->m_pieBoostTarget[0], 0.75f * full, 1e-5f);
        advance(500);
        EXPECT_FLOAT_EQ(scene->colour(0).g, 1.0f);
        EXPECT_FLOAT_EQ(scene->colour(0).r, 0.0f);
        // A second step before the first ends keeps the target and adds to it, capped at full.
        scene->accelerateMeter(0);
        // The first of these two calls raises the target from 0.75 to 1.0; the second would make
        // it 1.25 and is cut to full. Adding to the pending target rather than to the moving angle
        // keeps steps from being lost when they overlap.
        scene->accelerateMeter(0);
        EXPECT_FLOAT_EQ(scene->m_pieBoostTarget[0], full);
        advance(2000);
        EXPECT_FLOAT_EQ(scene->angle(0), full);
        // A target of 0 means that no step is pending, so the next acceleration starts from the
        // angle instead.
        EXPECT_FLOAT_EQ(scene->m_pieBoostTarget[0], 0.0f);
        EXPECT_TRUE(named(scene->m_pieModifiers[0], "accelerate container")) << "a full pie is not charged again";

        // A step that leaves the pie short of full hands it back to the normal charge.
        scene->setAngle(1, 0.25f * full);
        scene->accelerateMeter(1);
        advance(2000);
        EXPECT_NEAR(scene->angle(1), 0.5f * full, 1e-4f);
        EXPECT_FLOAT_EQ(scene->m_pieBoostTarget[1], 0.0f);
        EXPECT_TRUE(named(scene->m_pieModifiers[1], "pie fill"));
        // The step has taken the pie from 0.25 to 0.5. The normal charge then needs the other half
        // of 6000 ms and 1 ms more, which is 3001.
        advance(3001);
        EXPECT_FLOAT_EQ(scene->angle(1), full);
        takeDown(*scene);

        // Flashback has no acceleration.
        scene = bringUp("Candy", SceneGame::kModeFlashback);
        // Goes through the call for all pies at once; in this mode it leaves both the targets and
        // the modifiers alone.
        scene->accelerateAllPies();
        for (int pie = 0; pie < 3; ++pie) {
            EXPECT_FLOAT_EQ(scene->m_pieBoostTarget[pie], 0.0f);
            EXPECT_FALSE(named(scene->m_pieModifiers[pie], "accelerate container"));
        }
        takeDown(*scene);
    });
}

TEST_F(SceneGamePowerupsTest, PausedPiesHoldTheirChargeOutsideFlashback)
{
    playOnce([&] {
        SmartPtr<PowerupProbe> scene = bringUp("Candy", SceneGame::kModeStory);
        scene->fillPowerupPie(0, true);
        advance(1500);
        const float charged = scene->angle(0);
        scene->pausePowerupPies(true);
        advance(1000);
        EXPECT_FLOAT_EQ(scene->angle(0), charged);
        scene->pausePowerupPies(false);
        // The whole fill takes 3001 ms and 1500 were used before the pause, so 1501 remain. The
        // 1000 ms spent paused must not count.
        advance(1501);
        EXPECT_FLOAT_EQ(scene->angle(0), SceneGame::kFullPie);
        takeDown(*scene);

        scene = bringUp("Candy", SceneGame::kModeFlashback);
        scene->m_powerupReady[0] = true;
        scene->fillPowerupPie(0, true);
        scene->pausePowerupPies(true);
        // The pause request is ignored in flashback, so the charge goes on.
        EXPECT_FALSE(scene->m_pieModifiers[0]->isPaused());
        takeDown(*scene);
    });
}

TEST_F(SceneGamePowerupsTest, EachPowerupPointsAtItsItemsAndLastsItsTime)
{
    struct Case {
        int number;
        int durationMs;
        int items, listed;
    };
    // Power-up two flies over three items and waits for the last of them.
    const Case cases[] = {{1, 10000, 5, 1}, {2, 6000, 5, 1}, {3, 10000, 5, 5}};
    playOnce([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.number);
            SmartPtr<PowerupProbe> scene = bringUp("Candy", SceneGame::kModeStory);
            addItems(*scene, c.items);
            const int pie = c.number - 1;
            // Sets the state in which a player could press the button: the pie full and all three
            // marked ready.
            scene->setAngle(pie, SceneGame::kFullPie);
            for (int k = 0; k < 3; ++k)
                scene->m_powerupReady[k] = true;
            scene->handleEvent("BUTTON_POWERUP_" + std::to_string(c.number), nullptr);
            EXPECT_EQ(scene->m_activePowerup, c.number);
            // Listed items are those that have to be found to end the power-up early. Power-up two
            // lists one of five although it puts up three star blings, while power-up three lists
            // all five.
            EXPECT_EQ(scene->m_powerupItems.size(), c.listed);
            EXPECT_FALSE(scene->m_powerupReady[pie]);
            EXPECT_FALSE(scene->button(pie)->isEnabled());
            if (c.number == 2) {
                EXPECT_EQ(scene->m_starBlings.size(), 3);
                EXPECT_TRUE(scene->m_shootingStar);
            }
            if (c.number == 3) {
                EXPECT_EQ(scene->m_hintEffects.size(), c.items);
            }

            // The countdown runs on tick. For a power-up of 10000 ms this takes it to 9999, where
            // it must still be active, and the next tick of 1 ms ends it.
            scene->tick(c.durationMs - 1);
            EXPECT_EQ(scene->m_activePowerup, c.number);
            scene->tick(1);
            EXPECT_EQ(scene->m_activePowerup, 0);
            EXPECT_TRUE(scene->m_powerupItems.empty());
            EXPECT_TRUE(scene->m_starBlings.empty());
            EXPECT_TRUE(scene->m_hintEffects.empty());
            EXPECT_FALSE(scene->m_shootingStar);
            // The pie charges again once the power-up has gone (the bubble first folds away).
            advance(3000);
            // The drain cleared this flag and the new fill sets it again. The fill can only be
            // accepted because the active power-up is already back at 0.
            EXPECT_TRUE(scene->m_powerupReady[pie]);
            EXPECT_TRUE(named(scene->m_pieModifiers[pie], "pie fill"));
            takeDown(*scene);
        }
    });
}

TEST_F(SceneGamePowerupsTest, FindingThePowerupsItemsEndsItEarly)
{
    playOnce([&] {
        SmartPtr<PowerupProbe> scene = bringUp("Candy", SceneGame::kModeStory);
        addItems(*scene, 2);
        // Called directly, without the button event, so the pie's charge plays no part here.
        scene->usePowerupThree();
        scene->powerupItemFound(item(*scene, 0));
        EXPECT_EQ(scene->m_activePowerup, 3);
        scene->powerupItemFound(item(*scene, 0));
        EXPECT_EQ(scene->m_activePowerup, 3) << "an item already found is not counted twice";
        scene->powerupItemFound(item(*scene, 1));
        EXPECT_EQ(scene->m_activePowerup, 0);
        // The countdown is cleared together with the power-up, so no remaining time is carried
        // over after an early end.
        EXPECT_EQ(scene->m_powerupCountdown, 0);
        takeDown(*scene);

        // With one item left power-up two lists that item only.
        scene = bringUp("Candy", SceneGame::kModeStory);
        addItems(*scene, 1);
        scene->usePowerupTwo();
        ASSERT_EQ(scene->m_powerupItems.size(), 1);
        EXPECT_EQ(scene->m_starBlings.size(), 1);
        scene->powerupItemFound(item(*scene, 0));
        EXPECT_EQ(scene->m_activePowerup, 0);
        takeDown(*scene);
    });
}

TEST_F(SceneGamePowerupsTest, ThoughtBubbleShowsTheItemsPictureAt125UnitsAndNoneForAnItemWithoutSize)
{
    struct Case {
        const char* what;
        int w, h;
        bool picture;
        float scale;
    };
    // The scale is 125 divided by the longer side: 125 / 50 = 2.5 for the wide item and 125 / 250
    // = 0.5 for the tall one. An item without size has nothing to divide by and keeps a scale of
    // 1.
    const Case cases[] = {
        {"wide", 50, 25, true, 2.5f},
        {"tall", 10, 250, true, 0.5f},
        {"no size", 0, 0, false, 1.0f},
    };
    playOnce([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SmartPtr<PowerupProbe> scene = bringUp("Candy", SceneGame::kModeStory);
            addItems(*scene, 1, c.w, c.h);
            auto* hint = dynamic_cast<Sprite*>(scene->m_bubbleHint);
            ASSERT_NE(hint, nullptr);
            // The hint starts with another picture, so the case without size shows that the old
            // one is taken away and not merely left unset.
            hint->assignImage(getApplication()->getRenderer()->createImage("old hint", 8, 8, true));
            scene->usePowerupOne();
            EXPECT_EQ(scene->m_powerupItems.size(), 1);
            EXPECT_EQ(static_cast<bool>(hint->getImageFrame()), c.picture);
            if (c.picture) {
                EXPECT_EQ(hint->getImageRef(), item(*scene, 0)->getImageRef());
            }
            EXPECT_FLOAT_EQ(hint->getGraphicsSettings()->getScaleX(), c.scale);
            // A division by a zero height would show up here as an infinite or undefined scale.
            EXPECT_TRUE(std::isfinite(hint->getGraphicsSettings()->getScaleY()));
            // The breathing is accepted in either place, among the running animations or under the
            // scene's modifier root.
            EXPECT_TRUE(findAnimation("Breathe BUBBLE_LAST") || scene->getModifierRoot()->findByName("Breathe BUBBLE_LAST"));
            scene->endActivePowerup();
            EXPECT_FALSE(scene->getModifierRoot()->findByName("Breathe BUBBLE_LAST")) << "the breathing stops";
            takeDown(*scene);
        }
    });
}

TEST_F(SceneGamePowerupsTest, CaughtSheepExplodesAndItsStarSpeedsUpThePiesOutsideFlashback)
{
    struct Case {
        const char* what;
        int mode;
        float x, y;
        bool star;
        int flightMs;
    };
    // The point (557, 402) lies 400 across and 300 down from (957, 702), hence 500 units, and the
    // star needs 1000 ms for it. Starting at (957, 702) itself it still takes 500 ms, so the pies
    // are not sped up at once.
    const Case cases[] = {
        // 3-4-5: 500 units away.
        {"story", SceneGame::kModeStory, 557.0f, 402.0f, true, 1000},
        {"next to the pies", SceneGame::kModeStory, 957.0f, 702.0f, true, 500},
        {"flashback", SceneGame::kModeFlashback, 557.0f, 402.0f, false, 1000},
    };
    playOnce([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SmartPtr<PowerupProbe> scene = bringUp("Candy", c.mode);
            // The player is shared by all the cases and a catch sets this flag, so it is reset to
            // let each case start alike.
            player().m_seenSheep = false;
            SmartPtr<FindableItem> sheep(new FindableItem());
            sheep->m_kind = FindableItem::kSheep;
            sheep->setLocation(c.x, c.y);
            GameNode::addChild(sheep.get(), scene.get());
            // The Lua state also outlives a case. With the table emptied, the joined string below
            // holds exactly this catch's explosion, such as "557,402".
            getApplication()->getLuaState()->doString("explosions = {}");

            scene->sheepShootingStar(sheep.get());
            EXPECT_TRUE(sheep->m_found);
            EXPECT_EQ(scene->m_caughtSheep, sheep.get());
            EXPECT_EQ(getApplication()->getLuaState()->doString("return table.concat(explosions, ';')").toString(),
                      std::to_string(static_cast<int>(c.x)) + "," + std::to_string(static_cast<int>(c.y)));
            EXPECT_EQ(static_cast<bool>(scene->getModifierRoot()->findByName("sheep shooting star")), c.star);

            advance(c.flightMs - 1);
            // One millisecond before the star lands nothing has been sped up; on the next one all
            // three pies change together. In flashback the same times pass without any change.
            EXPECT_FALSE(named(scene->m_pieModifiers[0], "accelerate container"));
            advance(1);
            for (int pie = 0; pie < 3; ++pie)
                EXPECT_EQ(named(scene->m_pieModifiers[pie], "accelerate container"), c.star);
            takeDown(*scene);
        }
    });
}

TEST_F(SceneGamePowerupsTest, SheepDialogOpensOncePerPlayerAndTheSheepGoes)
{
    playOnce([&] {
        SmartPtr<PowerupProbe> scene = bringUp("Candy", SceneGame::kModeStory);
        // Set once, outside the loop, so the flag left by the first catch is what keeps the dialog
        // from opening at the second.
        player().m_seenSheep = false;
        for (int catchNumber = 1; catchNumber <= 2; ++catchNumber) {
            SCOPED_TRACE(catchNumber);
            SmartPtr<FindableItem> sheep(new FindableItem());
            sheep->m_kind = FindableItem::kSheep;
            GameNode::addChild(sheep.get(), scene.get());
            scene->sheepShootingStar(sheep.get());
            // The dialog is due 400 ms after the catch, and the player's flag is set by the same
            // moment.
            advance(399);
            EXPECT_FALSE(scene->getDialog("DIALOG_SHEEP"));
            advance(1);
            EXPECT_EQ(static_cast<bool>(scene->getDialog("DIALOG_SHEEP")), catchNumber == 1);
            EXPECT_TRUE(player().m_seenSheep);
            // The dialog is closed before the second catch; if it stayed open, getDialog would
            // find it then and hide whether a new one had been opened.
            if (Dialog* dialog = scene->getDialog("DIALOG_SHEEP"))
                scene->closeDialog(dialog);
            // This is 549 ms after the catch, and the sheep goes at 550, whether or not a dialog
            // was shown. The local SmartPtr keeps the sheep alive, so it can still be asked about
            // its state after its removal.
            advance(149);
            EXPECT_TRUE(sheep->isVisible());
            advance(1);
            EXPECT_FALSE(sheep->isVisible());
            EXPECT_TRUE(sheep->isRemoved());
            EXPECT_EQ(scene->m_caughtSheep, nullptr);
        }
        takeDown(*scene);
    });
}
