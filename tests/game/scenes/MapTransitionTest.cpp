// The way from the map into a level: the panel slides and the town's drop, the level's growth and
// the map's fade on their clock, the wait for the loader, and the level at full size at the end.
#include "../DialogTestSupport.h"

#include "core/WeakPtr.h"
#include "gui/SceneManager.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSection.h"
#include "resources/ResourceSound.h"
#include "scene/Sprite.h"
#include "scenegame/SceneGame.h"
#include "scenes/SceneTransitionMap.h"

#include <gtest/gtest.h>

#include <string>

using namespace VQ2;
using namespace VQ2Test;

namespace {

struct Slots : Application {
    using Application::m_ResourceManager;
};

// A play scene reduced to its content root: its own hooks do nothing.
class StandInLevel : public SceneGame {
public:
    explicit StandInLevel(SceneManager* owner) : SceneGame(owner)
    {
        m_locationRoot = NodePtr(new Sprite());
        m_locationRoot->setName("LOCATION");
        GameNode::addChild(m_locationRoot.get(), this);
    }
    void onInitialize() override {}
    void onShow() override {}
    void onActivate() override {}
    void onHide() override {}
    void tick(int) override {}
};

// A map in bonus mode, as the map scene will answer it.
class BonusMapTransition : public SceneTransitionMap {
public:
    using SceneTransitionMap::SceneTransitionMap;
    static LuaVar registerLuaClass(LuaState* state)
    {
        return registerLuaClassOn<SceneTransition>(state, "BonusMapTransition", "SceneTransition");
    }

protected:
    bool leavesBonusMode(Scene*) const override { return true; }
};

std::string mapNode(const char* name, int y)
{
    return "<Sprite name=\"" + std::string(name) + "\" x=\"100\" y=\"" + std::to_string(y) +
           "\" width=\"50\" height=\"50\"/>";
}

const std::string kData = "<Node id=\"scenes\">"
                          "<MapTransition id=\"TRANSITION_MAP\"/>"
                          "<MapTransition id=\"TRANSITION_MAP_NOW\" time=\"0\"/>"
                          "<MapTransition id=\"TRANSITION_MAP_HEX\" time=\"0x100\"/>"
                          "<BonusMapTransition id=\"TRANSITION_MAP_BONUS\"/>"
                          "<NotingScene id=\"SCENE_MAP\"><Vector id=\"components\">" +
                          mapNode("PLACEHOLDER", 300) + mapNode("CHAR_LG", 500) + mapNode("LEVEL_LG", 500) +
                          mapNode("CHAR_BANNER", 510) + mapNode("CHAR_FOCUS_FRAME", 520) + mapNode("BUTTON_PLAY", 530) +
                          mapNode("BUTTON_BONUS_PLAY", 530) + mapNode("BUTTON_CONTINUE", 540) + mapNode("Town", 100) +
                          mapNode("BUTTON_BONUS_MODE", 550) + mapNode("BUTTON_STORY", 550) +
                          "</Vector></NotingScene>"
                          "</Node>";

class MapTransitionTest : public GameDialogFixture {
protected:
    void SetUp() override
    {
        GameDialogFixture::SetUp();
        app->getObjectFactory()->registerFactory("BonusMapTransition", GameClassFactory<BonusMapTransition>::make(lua));
        loadDataXml(kData);
        map = manager->createSceneByClass("SCENE_MAP", "");
        ASSERT_NE(map, nullptr);
        manager->setPendingScene(map);
        step(10);
        step(10);
        ASSERT_EQ(manager->getCurrentScene(), map);
    }

    void TearDown() override
    {
        // The level's Lua peer goes before the Lua state.
        level = SmartPtr<StandInLevel>();
        GameDialogFixture::TearDown();
    }

    // Starts the level through the transition of that name; the frames until the transition's
    // first tick are not counted.
    SceneTransitionMap* startLevel(const char* transitionName = "TRANSITION_MAP")
    {
        level = SmartPtr<StandInLevel>(new StandInLevel(manager));
        manager->registerScene(level.get(), "SCENE_GAME");
        auto* transition = dynamic_cast<SceneTransitionMap*>(manager->setTransition(transitionName));
        EXPECT_NE(transition, nullptr);
        manager->setPendingScene(level.get());
        step(0);
        EXPECT_EQ(manager->getCurrentSlot(), transition);
        return transition;
    }
    // Frames of 10 ms until the clock reads that many ms since the first effective tick.
    void runTo(int ms)
    {
        while (clock < ms) {
            step(10);
            clock += 10;
        }
    }
    float y(const char* name) { return map->findChild(name, true)->getY(); }
    float scaleOf(GameNode* node) { return node->getGraphicsSettings()->getScaleX(); }
    float levelScale() { return scaleOf(level->getLocationRoot().get()); }
    float frameScale() { return scaleOf(map->findChild("PLACEHOLDER", true)); }
    float alphaOf(GameNode* node) { return node->getGraphicsSettings()->getAlpha(); }

    Scene* map = nullptr;
    SmartPtr<StandInLevel> level;
    int clock = 0;
};

} // namespace

TEST_F(MapTransitionTest, TheMapSlidesAwayThenTheLevelGrowsInAndTakesOverAt4980)
{
    SceneTransitionMap* transition = startLevel();
    ASSERT_NE(transition, nullptr);
    step(0);
    // The first effective tick takes the map over and puts the level behind it at 0.9.
    EXPECT_EQ(map->getParent(), transition);
    EXPECT_EQ(transition->getLeavingScene().get(), map);
    EXPECT_TRUE(level->isVisible());
    EXPECT_FLOAT_EQ(levelScale(), 0.9f);

    // The panel stands whole while the town drops, until 3000 ms; then its nodes rise together
    // and are gone by 4000, as the level begins to grow in.
    runTo(3000);
    EXPECT_FLOAT_EQ(y("CHAR_LG"), 500.0f);
    EXPECT_FLOAT_EQ(y("CHAR_BANNER"), 510.0f);
    EXPECT_FLOAT_EQ(y("BUTTON_BONUS_MODE"), 550.0f);
    runTo(3500);
    for (const char* name :
         {"CHAR_LG", "CHAR_BANNER", "CHAR_FOCUS_FRAME", "BUTTON_PLAY", "BUTTON_CONTINUE", "BUTTON_BONUS_MODE"})
        EXPECT_GT(y(name), 100.0f) << name;
    runTo(4000);
    EXPECT_FLOAT_EQ(y("CHAR_LG"), 100.0f);
    EXPECT_FLOAT_EQ(y("CHAR_BANNER"), 110.0f);
    EXPECT_FLOAT_EQ(y("BUTTON_CONTINUE"), 140.0f);
    EXPECT_FLOAT_EQ(y("BUTTON_BONUS_MODE"), -50.0f) << "the lower mode button rises until it has left";
    EXPECT_FLOAT_EQ(y("LEVEL_LG"), 500.0f) << "bonus nodes stay in story mode";
    EXPECT_FLOAT_EQ(y("BUTTON_STORY"), 550.0f);
    EXPECT_FLOAT_EQ(y("BUTTON_BONUS_PLAY"), 530.0f);
    // Nothing of the zoom before 4000; the town has dropped 700 and faded out by then.
    EXPECT_FLOAT_EQ(levelScale(), 0.9f);
    EXPECT_FLOAT_EQ(frameScale(), 1.0f);
    EXPECT_FLOAT_EQ(y("Town"), 800.0f);
    EXPECT_FLOAT_EQ(alphaOf(map->findChild("Town", true)), 0.0f);

    // The scales grow from 4000; the map is whole until 4600 and fades until 4980.
    runTo(4500);
    EXPECT_GT(levelScale(), 0.9f);
    EXPECT_LT(levelScale(), 1.0f);
    EXPECT_GT(frameScale(), 1.0f);
    runTo(4600);
    EXPECT_FLOAT_EQ(alphaOf(map), 1.0f);
    runTo(4800);
    EXPECT_GT(alphaOf(map), 0.0f);
    EXPECT_LT(alphaOf(map), 1.0f);
    EXPECT_EQ(manager->getPendingScene(), nullptr);
    EXPECT_NE(map->getState(), Scene::kInitialized);

    // At 4980 the map is put away and the level is pending, at its full size.
    runTo(4980);
    EXPECT_EQ(map->getState(), Scene::kInitialized);
    EXPECT_EQ(manager->getPendingScene(), level.get());
    EXPECT_FLOAT_EQ(levelScale(), 1.0f);
    step(10);
    EXPECT_EQ(manager->getCurrentSlot(), level.get());
    EXPECT_FLOAT_EQ(levelScale(), 1.0f);
}

// The manager keeps the finished transition as its previous scene until the next switch; the
// map it drew (and the pictures of the map's unloaded section its nodes hold) must not live on
// through the level with it.
TEST_F(MapTransitionTest, TheEndedTransitionLetsTheMapGo)
{
    SceneTransitionMap* transition = startLevel("TRANSITION_MAP_NOW");
    ASSERT_NE(transition, nullptr);
    step(0);
    const WeakPtr<Scene> left(map);
    runTo(4010);
    step(10);
    ASSERT_EQ(manager->getCurrentSlot(), level.get());
    ASSERT_EQ(manager->getPreviousScene(), transition);
    EXPECT_EQ(transition->getLeavingScene().get(), nullptr);
    map = nullptr;
    step(10);
    EXPECT_EQ(left.lock().get(), nullptr) << "the finished transition still holds the map";
}

TEST_F(MapTransitionTest, ABonusMapSlidesItsOwnPanel)
{
    ASSERT_NE(startLevel("TRANSITION_MAP_BONUS"), nullptr);
    step(0);
    runTo(4000);
    EXPECT_FLOAT_EQ(y("LEVEL_LG"), 100.0f);
    EXPECT_FLOAT_EQ(y("BUTTON_BONUS_PLAY"), 130.0f);
    EXPECT_FLOAT_EQ(y("BUTTON_STORY"), -50.0f);
    EXPECT_FLOAT_EQ(y("CHAR_LG"), 500.0f);
    EXPECT_FLOAT_EQ(y("BUTTON_BONUS_MODE"), 550.0f);
    EXPECT_FLOAT_EQ(y("BUTTON_PLAY"), 530.0f);
}

TEST_F(MapTransitionTest, TimeZeroMakesTheZoomImmediateAfterTheDelay)
{
    SceneTransitionMap* transition = startLevel("TRANSITION_MAP_NOW");
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->getTime(), 0);
    step(0);
    runTo(3990);
    EXPECT_EQ(manager->getPendingScene(), nullptr);
    EXPECT_FLOAT_EQ(levelScale(), 0.9f);
    runTo(4010);
    EXPECT_EQ(map->getState(), Scene::kInitialized);
    EXPECT_TRUE(manager->getPendingScene() == level.get() || manager->getCurrentSlot() == level.get());
    EXPECT_FLOAT_EQ(levelScale(), 1.0f);
    EXPECT_FLOAT_EQ(frameScale(), 1.3f);
}

TEST_F(MapTransitionTest, TimeComesFromTheDataOrTheScript)
{
    struct Case {
        const char* table;
        int time;
    };
    const Case cases[] = {{"{}", 1000}, {"{ time = 2500.9 }", 2500}, {"{ time = 'soon' }", 1000}};
    for (const Case& c : cases) {
        const SmartPtr<SceneTransitionMap> transition(new SceneTransitionMap(manager));
        transition->set(eval(c.table));
        EXPECT_EQ(transition->getTime(), c.time) << c.table;
    }
    auto* fromData = dynamic_cast<SceneTransitionMap*>(manager->setTransition("TRANSITION_MAP_HEX"));
    ASSERT_NE(fromData, nullptr);
    EXPECT_EQ(fromData->getTime(), 256);
}

// Without its thread the loader never reports done by itself: the transition loads what is
// queued at once and goes on, as the game's other waits on the loader do.
TEST_F(MapTransitionTest, WithoutTheLoaderThreadTheQueueIsLoadedAndTheTransitionGoesOn)
{
    auto* resources = new ResourceManager();
    (app.get()->*&Slots::m_ResourceManager).reset(resources);
    auto section = std::make_shared<ResourceSection>();
    section->setName("scenegame_Snow");
    auto sound = std::make_shared<ResourceSound>();
    sound->setFile("no-such-sound.wav");
    section->addResource("quiet", sound);
    resources->addSection(section);
    resources->stopLoader();
    ASSERT_TRUE(resources->startLoading("scenegame_Snow", true));
    ASSERT_FALSE(resources->isLoadingDone());

    SceneTransitionMap* transition = startLevel();
    ASSERT_NE(transition, nullptr);
    EXPECT_TRUE(transition->getWait());
    EXPECT_TRUE(sound->isLoaded());
    EXPECT_TRUE(transition->isStarted());
    runTo(4980);
    EXPECT_EQ(manager->getPendingScene(), level.get());
    (app.get()->*&Slots::m_ResourceManager).reset();
}
