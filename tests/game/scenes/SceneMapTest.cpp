// The map on a running game: what it shows for the player's sleepers, the unlock of a character
// when none is playable, leaving a story under way, the level it starts and the sections it loads,
// the mode switch and the star flight, its tutorials, and a map whose data lacks nodes.
#include "../FrontEndFixture.h"

#include "gui/Button.h"
#include "render/GraphicsSettings.h"
#include "scenegame/SceneGame.h"
#include "scenes/BonusButton.h"
#include "scenes/SceneMap.h"
#include "scenes/SleeperButton.h"

#include <cmath>

using namespace VQ2;
using namespace VQ2Test;

namespace {

constexpr int kFrameMs = 40;

std::string sleeperButtons()
{
    std::string nodes;
    for (int n = 1; n <= 16; ++n)
        nodes += "<SleeperButton name=\"BTN_CHAR_" + std::to_string(n) + "\" x=\"" + std::to_string(60 * n) +
                 "\" y=\"100\" width=\"50\" height=\"50\"><Vector id=\"children\">" +
                 FrontEndData::sprite("PORTRAIT_BTN", 0, 0) + FrontEndData::sprite("BANNER_COMPLETE", 0, 0) +
                 "<Sprite name=\"CHAR_BLINK\" visible=\"false\"/></Vector></SleeperButton>";
    return nodes;
}

std::string bonusButtons()
{
    std::string nodes;
    for (int n = 1; n <= 16; ++n)
        nodes += "<BonusButton name=\"BTN_BONUS_" + std::to_string(n) + "\" x=\"" + std::to_string(60 * n) +
                 "\" y=\"200\" width=\"50\" height=\"50\"><Vector id=\"children\">" +
                 FrontEndData::sprite("BONUS_BTN", 0, 0) + "</Vector></BonusButton>";
    return nodes;
}

std::string fullMap()
{
    std::string nodes = "<Sprite name=\"BACKGROUND\" width=\"1024\" height=\"768\"><Vector id=\"children\">" +
                        sleeperButtons() + "</Vector></Sprite>" +
                        "<Sprite name=\"BACKGROUND_ALT\" width=\"1024\" height=\"768\" visible=\"false\" alpha=\"0\">"
                        "<Vector id=\"children\">" +
                        bonusButtons() + "</Vector></Sprite>";
    for (const char* name : {"BACKGROUND_CHAR", "CHAR_BANNER", "BACKGROUND_CHAR_ALT", "PLACEHOLDER"})
        nodes += FrontEndData::sprite(name, 400, 300);
    for (int n = 1; n <= 4; ++n)
        nodes += FrontEndData::sprite("NestingCloud" + std::to_string(n), 100 * n, 500) +
                 FrontEndData::sprite("Alt_NestingCloud" + std::to_string(n), 100 * n, 550);
    for (int n = 1; n <= 16; ++n)
        nodes += "<Sprite name=\"" + std::to_string(n) + "_CHAR\" visible=\"false\"/><Sprite name=\"" +
                 std::to_string(n) + "_BONUS\" visible=\"false\"/>";
    nodes += "<Sprite name=\"TUTORIAL_ARROW_SELECTIONSCREEN\" width=\"30\" height=\"40\" visible=\"false\"/>"
             "<Label name=\"BANNER_LABEL\" x=\"400\" y=\"260\"/><Label name=\"REGULAR_MODE_MESSAGE\" x=\"400\" "
             "y=\"600\"/><Label name=\"BONUS_MODE_MESSAGE\" x=\"400\" y=\"640\"/>" +
             FrontEndData::button("BUTTON_PLAY", 700, 400) + FrontEndData::button("BUTTON_CONTINUE", 700, 400) +
             FrontEndData::button("BUTTON_BONUS_PLAY", 820, 400) + FrontEndData::button("BUTTON_BONUS_MODE", 860, 700) +
             FrontEndData::button("BUTTON_STORY", 740, 700) +
             FrontEndData::button("BUTTON_BACK", 20, 700, "ButtonBack");
    return nodes;
}

// Question boxes stand in for the map's tutorial dialogs: their NO button closes them.
std::string mapDialogs()
{
    const std::string question =
        FrontEndData::button("BUTTON_YES", 100, 300) + FrontEndData::button("BUTTON_NO", 300, 300) +
        "<Label name=\"HEADER\" x=\"20\" y=\"20\"/><Label name=\"MESSAGE\" x=\"20\" y=\"60\"/>";
    std::string dialogs = FrontEndData::dialogs();
    for (const char* name : {"DIALOG_EXIT_STORYMODE", "DIALOG_TUTORIAL_SELECTION_1",
                             "DIALOG_TUTORIAL_SWITCHTOBONUSMODE", "DIALOG_DEJAVU_UNLOCK"})
        dialogs += FrontEndData::dialog("DialogYesNo", name, question);
    return dialogs;
}

std::string mapData(const std::string& mapNodes)
{
    std::string data = FrontEndData::dataFile(mapDialogs(), "<String id=\"TEXT_BONUS_UNLOCK_LEVELS\">Wake one</String>"
                                                            "<String id=\"NAME_3\">Granny</String>"
                                                            "<String id=\"DESC_3\">She knits</String>");
    const std::string plainMap = "<TestScene id=\"SCENE_MAP\"/>";
    data.replace(data.find(plainMap), plainMap.size(),
                 "<SceneMap id=\"SCENE_MAP\"><Vector id=\"components\">" + mapNodes +
                     "</Vector></SceneMap>"
                     "<AlphaTransition id=\"TRANSITION_MAP\" time=\"40\"/>"
                     "<AlphaTransition id=\"TRANSITION_SLOW\" time=\"800\"/>");
    const std::string plainGame = "<TestScene id=\"SCENE_GAME\"/>";
    data.replace(data.find(plainGame), plainGame.size(), "<SceneGame id=\"SCENE_GAME\"/>");
    return data;
}

// The sleepers start where the game's do, but the last one at a place the game does not have.
const char* const kMapScript = R"(
local places = { "Candy", "Snow", "Cottage", "Bugs", "Aquatic", "Treasure", "Junk", "Clock", "Lost", "Main",
                 "Stage", "School", "Library", "Penthouse", "Ballroom", "Nowhere" }
sleepers = {}
for i = 1, 16 do
    sleepers[i] = { name = "NAME_" .. i, internalName = "s" .. i, description = "DESC_" .. i, startLevel = places[i] }
end
function completeSleeper(b) end
function completeBonus(b) end
function hideTutorialArrow(arrow) note("hideArrow") arrow:setVisible(false) end
function animateTutorialArrow(arrow, x, y) note("animateArrow") end
function doBonusButtonBurst(map, button) note("burst") end
function stopBonusButtonBursting() note("stopBurst") end
)";

class SceneMapTest : public FrontEndTest {
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        useMap(fullMap());
    }
    void useMap(const std::string& nodes)
    {
        data.write("properties/data.xml", mapData(nodes));
        data.write("script/FarwanderGame.lua", GameFixtureData::noteScript("script/FarwanderGame.lua") +
                                                   GameFixtureData::gameScript() + FrontEndData::script() + kMapScript);
    }

    using Step = std::function<bool(GameView& view, SceneMap& map, int ms)>;
    // Opens the map for the player that `make` gives once the game runs (in bonus mode when
    // asked), then hands every frame to the step with the time since the map became active.
    // Once the map has left, `gone` sees the next frame and the run ends.
    void runMap(const std::function<std::shared_ptr<FarwanderPlayer>()>& make, const Step& step, bool bonus = false,
                int frameLimit = 600, const std::function<void(GameView&)>& gone = nullptr)
    {
        UserFoldersGuard freshStore;
        WeakPtr<GameNode> map;
        int activeFrame = -1;
        // The profile lives in the game's player store only: it goes before the game's Lua state.
        bool added = false;
        FunctionDriver driver(
            [&](GameView& view, int frame) {
                if (!added) {
                    if (!sceneActive(view, "SCENE_A"))
                        return true;
                    view.application().getPlayerManager()->addPlayer(make());
                    added = true;
                    auto* scene = dynamic_cast<SceneMap*>(openScene(view, "SCENE_MAP"));
                    EXPECT_NE(scene, nullptr);
                    if (!scene)
                        return false;
                    scene->m_openInBonusMode = bonus;
                    map = scene;
                    return true;
                }
                SmartPtr<GameNode> live = map.lock();
                auto* scene = dynamic_cast<SceneMap*>(live.get());
                if (activeFrame < 0) {
                    if (!sceneActive(view, "SCENE_MAP"))
                        return true;
                    activeFrame = frame;
                }
                if (!scene) {
                    if (gone)
                        gone(view);
                    return false;
                }
                return step(view, *scene, (frame - activeFrame) * kFrameMs);
            },
            frameLimit);
        EXPECT_EQ(runGame(driver), 0);
        EXPECT_FALSE(driver.timedOut);
        EXPECT_GE(activeFrame, 0) << "the map became active";
    }

    // A profile as the running game makes it: one record per sleeper, the third playable.
    static std::shared_ptr<FarwanderPlayer> newPlayer() { return std::make_shared<FarwanderPlayer>(UTF8String("Ann")); }
    // A profile as the running game makes it, its sleepers in the given states (the rest at 0),
    // with the tutorial of choosing a character seen unless asked otherwise.
    static std::shared_ptr<FarwanderPlayer> playerWith(const std::vector<int>& states, bool seen = true)
    {
        auto player = newPlayer();
        for (int i = 0; i < player->m_sleepers.size(); ++i)
            player->m_sleepers[i].m_sleeperState = i < static_cast<int>(states.size()) ? states[i] : 0;
        player->m_tutorialsSeen[SceneMap::kSelectionTutorial - 1] = seen;
        return player;
    }
    static Button* button(GameView& view, const std::string& name) { return dynamic_cast<Button*>(view.find(name)); }
    static float alpha(GameView& view, const std::string& name)
    {
        GameNode* node = view.find(name);
        return node && node->getGraphicsSettings() ? node->getGraphicsSettings()->getAlpha() : -1.0f;
    }
    static FarwanderPlayer& profile(GameView& view)
    {
        return *dynamic_cast<FarwanderPlayer*>(view.application().getPlayerManager()->getCurrentPlayer().get());
    }
    static std::vector<std::string> groups(const VQVector<std::string>& list)
    {
        return std::vector<std::string>(list.begin(), list.end());
    }
};

} // namespace

TEST_F(SceneMapTest, ANewPlayersMapSelectsTheThirdCharacterAndPlaysItsFirstLevel)
{
    int phase = 0;
    runMap(&SceneMapTest::newPlayer, [&](GameView& view, SceneMap& map, int ms) {
        if (ms == 0) {
            EXPECT_EQ(map.m_characterButtons.size(), 16);
            EXPECT_EQ(profile(view).m_sleepers[2].m_sleeperState, 2);
            EXPECT_EQ(map.m_selectedCharacter.get(), view.find("BTN_CHAR_3"));
            EXPECT_TRUE(view.describe(view.find("3_CHAR")).visible);
            EXPECT_EQ(view.labelText("BANNER_LABEL"), "Granny");
            EXPECT_EQ(view.labelText("REGULAR_MODE_MESSAGE"), "She knits");
            EXPECT_EQ(view.labelText("BONUS_MODE_MESSAGE"), "Wake one");
            EXPECT_TRUE(button(view, "BUTTON_PLAY")->isEnabled());
            EXPECT_TRUE(view.describe(view.find("BUTTON_PLAY")).visible);
            EXPECT_FALSE(view.describe(view.find("BUTTON_CONTINUE")).visible);
            EXPECT_FALSE(button(view, "BUTTON_BONUS_MODE")->isEnabled());
            EXPECT_TRUE(map.m_preloadedGroups.empty()) << "the first preload waits six seconds";
            EXPECT_FALSE(map.childrenInputActive) << "the intro";
        }
        if (ms < 3200)
            return true;
        if (phase == 0) {
            // The intro ends in the tutorial of choosing a character.
            EXPECT_EQ(view.openDialogs(), std::vector<std::string>{"DIALOG_TUTORIAL_SELECTION_1"});
            EXPECT_TRUE(profile(view).m_tutorialsSeen[SceneMap::kSelectionTutorial - 1]);
            phase = 1;
        }
        if (phase == 1) {
            // Closed by its button, the tutorial leaves the map working.
            if (!view.openDialogs().empty()) {
                if (ms % 200 == 0)
                    view.clickNode("BUTTON_NO");
                return ms < 5000;
            }
            phase = 2;
        }
        if (ms < 6100)
            return true;
        if (phase == 2) {
            // The character's first level: its start version.
            EXPECT_EQ(groups(map.m_preloadedGroups), std::vector<std::string>{"scenegame_CottageALT"});
            view.clickNode("BTN_CHAR_3");
            phase = ms;
            return true;
        }
        auto* level = dynamic_cast<SceneGame*>(view.application().getSceneManager()->getPendingScene());
        if (!level)
            return ms < phase + 400;
        EXPECT_EQ(level->getName(), "SCENE_GAME");
        EXPECT_EQ(level->getLocationNumber(), 3);
        EXPECT_EQ(level->getGameMode(), SceneMap::kModeStory);
        EXPECT_EQ(groups(map.m_levelGroups), (std::vector<std::string>{"scenegame", "scenegame_CottageALT"}));
        EXPECT_EQ(profile(view).m_curStage, 3);
        EXPECT_EQ(profile(view).m_sleepers[2].m_sleeperState, 3);
        EXPECT_TRUE(map.m_waitCursor.active);
        phase = -1;
        return false;
    });
    EXPECT_EQ(phase, -1) << "the level started";
}

TEST_F(SceneMapTest, APlayClickAsTheMapComesInIsNotTaken)
{
    // A level started as the map comes in would get the map's intro and tutorials on top of it
    // when the intro ends: the map takes no click before its intro, not even one that arrives in
    // the frame it becomes active.
    UserFoldersGuard freshStore;
    WeakPtr<GameNode> map;
    int clicks = 0;
    int activeFrame = -1;
    bool opened = false;
    FunctionDriver driver([&](GameView& view, int frame) {
        SceneManager* manager = view.application().getSceneManager();
        if (!opened) {
            if (!sceneActive(view, "SCENE_A"))
                return true;
            view.application().getPlayerManager()->addPlayer(playerWith({0, 0, 2}));
            manager->setTransition("TRANSITION_SLOW");
            map = openScene(view, "SCENE_MAP");
            opened = true;
            return true;
        }
        const SmartPtr<GameNode> live = map.lock();
        auto* scene = dynamic_cast<SceneMap*>(live.get());
        EXPECT_NE(scene, nullptr) << "the map is still there";
        if (!scene)
            return false;
        if (scene->getState() == Scene::kActive && activeFrame < 0)
            activeFrame = frame;
        // A click every frame while the map comes in; the last one arrives as it becomes active.
        if (activeFrame < 0) {
            clicks += view.clickNode("BUTTON_PLAY") ? 1 : 0;
            return true;
        }
        if (frame < activeFrame + 5)
            return true;
        EXPECT_EQ(dynamic_cast<SceneGame*>(manager->getPendingScene()), nullptr);
        EXPECT_EQ(profile(view).m_curStage, 0);
        EXPECT_EQ(profile(view).m_sleepers[2].m_sleeperState, 2);
        return false;
    });
    EXPECT_EQ(runGame(driver), 0);
    EXPECT_FALSE(driver.timedOut);
    EXPECT_GE(activeFrame, 0);
    EXPECT_GE(clicks, 5);
}

TEST_F(SceneMapTest, TheLevelAStartPlaysAndTheSectionsItLoads)
{
    struct Case {
        const char* what;
        std::vector<int> states;
        int curStage, curLocation;
        bool bonus;
        const char* press;
        int location, mode, timeLimit;
        std::vector<std::string> groups;
    };
    const Case cases[] = {
        {"a story under way elsewhere continues there",
         {0, 0, 3},
         3,
         5,
         false,
         "BUTTON_CONTINUE",
         5,
         SceneMap::kModeStory,
         -1,
         {"scenegame", "scenegame_Aquatic", "scenegame_AQUATIC_ani"}},
        {"a story under way on its start level plays the start version",
         {0, 0, 3},
         3,
         3,
         false,
         "BUTTON_CONTINUE",
         3,
         SceneMap::kModeStory,
         -1,
         {"scenegame", "scenegame_CottageALT"}},
        {"a bonus level",
         {0, 0, 5, 2},
         0,
         0,
         true,
         "BUTTON_BONUS_PLAY",
         3,
         SceneMap::kModeBonus,
         240400,
         {"scenegame", "scenegame_Cottage", "scenegame_COTTAGE_ani"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool started = false;
        runMap(
            [&] {
                auto player = playerWith(c.states);
                player->m_curStage = c.curStage;
                player->m_curLocation = c.curLocation;
                return player;
            },
            [&](GameView& view, SceneMap& map, int ms) {
                if (ms == 0) {
                    if (c.bonus) {
                        EXPECT_FALSE(view.describe(view.find("BACKGROUND")).visible);
                        EXPECT_TRUE(view.describe(view.find("BACKGROUND_ALT")).visible);
                        EXPECT_FLOAT_EQ(alpha(view, "BACKGROUND_ALT"), 1.0f);
                        EXPECT_EQ(map.m_selectedBonus.get(), view.find("BTN_BONUS_3"));
                    }
                    // The intro gives input back after three seconds.
                    return true;
                }
                if (ms == 3200)
                    view.clickNode(c.press);
                auto* level = dynamic_cast<SceneGame*>(view.application().getSceneManager()->getPendingScene());
                if (!level)
                    return ms < 4000;
                started = true;
                EXPECT_EQ(level->getLocationNumber(), c.location);
                EXPECT_EQ(level->getGameMode(), c.mode);
                if (c.timeLimit > 0) {
                    EXPECT_EQ(level->getTimeLimit(), c.timeLimit);
                }
                EXPECT_EQ(groups(map.m_levelGroups), c.groups);
                return false;
            },
            c.bonus);
        EXPECT_TRUE(started);
    }
}

TEST_F(SceneMapTest, AStartLevelOutsideTheLocationTableStartsNothing)
{
    GameLog log;
    bool checked = false;
    runMap(
        [] {
            std::vector<int> states(16, 0);
            states[15] = 2;
            return playerWith(states);
        },
        [&](GameView& view, SceneMap& map, int ms) {
            if (ms == 0) {
                EXPECT_EQ(map.m_selectedCharacter.get(), view.find("BTN_CHAR_16"));
            }
            if (ms == 3200)
                view.clickNode("BUTTON_PLAY");
            if (ms < 3600)
                return true;
            checked = true;
            EXPECT_EQ(view.application().getSceneManager()->getPendingScene(), nullptr);
            EXPECT_TRUE(sceneActive(view, "SCENE_MAP"));
            EXPECT_FALSE(map.m_waitCursor.active);
            EXPECT_EQ(profile(view).m_sleepers[15].m_sleeperState, 2) << "the story did not begin";
            return false;
        });
    EXPECT_TRUE(checked);
    EXPECT_NE(log.text().find("'Nowhere' is no location of the game"), std::string::npos);
}

TEST_F(SceneMapTest, WithNoneToPlayOneRandomLockedCharacterIsUnlocked)
{
    std::vector<int> before;
    int unlocked = -1;
    runMap(
        [] {
            return playerWith({5, 0, 7, 0, 0, 5});
        },
        [&](GameView& view, SceneMap& map, int ms) {
            FarwanderPlayer& player = profile(view);
            if (ms == 0) {
                for (int i = 0; i < 16; ++i)
                    if (player.m_sleepers[i].m_sleeperState == 2)
                        unlocked = unlocked < 0 ? i : 100;
                EXPECT_TRUE(unlocked >= 0 && unlocked < 16) << "exactly one unlocked";
                EXPECT_TRUE(unlocked != 0 && unlocked != 2 && unlocked != 5) << "a locked one";
                if (unlocked < 0 || unlocked >= 16)
                    return false;
                EXPECT_EQ(map.m_selectedCharacter.get(), view.find("BTN_CHAR_" + std::to_string(unlocked + 1)));
            }
            auto* button = dynamic_cast<SleeperButton*>(view.find("BTN_CHAR_" + std::to_string(unlocked + 1)));
            if (ms == 4920) {
                EXPECT_NEAR(button->getScaleX(), 1.0f, 0.001f);
            }
            if (ms == 6000) {
                EXPECT_NEAR(button->getScaleX(), 1.2f, 0.02f);
            }
            if (ms < 8520)
                return true;
            EXPECT_NEAR(button->getScaleX(), 1.0f, 0.001f);
            const Color& portrait = button->findChild("PORTRAIT_BTN", false)->getGraphicsSettings()->getColor();
            EXPECT_GT(portrait.r, 0.99f);
            EXPECT_GT(portrait.b, 0.99f);
            EXPECT_EQ(button->m_state, 2);
            EXPECT_TRUE(button->isEnabled());
            return false;
        },
        false, 400);

    // With every character done there is nothing to unlock and nothing to play; a button of no
    // sleeper is never the one unlocked.
    std::string nodes = fullMap();
    const std::string lastButton = "<SleeperButton name=\"BTN_CHAR_16\"";
    nodes.insert(nodes.find(lastButton), "<SleeperButton name=\"BTN_CHAR_17\" x=\"10\" y=\"300\" width=\"50\" "
                                         "height=\"50\"/>");
    useMap(nodes);
    bool checked = false;
    runMap([] { return playerWith(std::vector<int>(16, 5)); },
           [&](GameView& view, SceneMap& map, int) {
               checked = true;
               EXPECT_EQ(map.m_characterButtons.size(), 17);
               EXPECT_EQ(map.m_selectedCharacter.get(), nullptr);
               EXPECT_FALSE(button(view, "BUTTON_PLAY")->isEnabled());
               EXPECT_FALSE(button(view, "BTN_CHAR_17")->isEnabled());
               return false;
           });
    EXPECT_TRUE(checked);
}

TEST_F(SceneMapTest, LeavingAStoryUnderWayIsAskedAndYesStartsItAgain)
{
    int phase = 0;
    runMap(
        [] {
            auto player = playerWith({0, 0, 3, 2});
            player->m_curStage = 3;
            player->m_curLocation = 5;
            player->m_sleepers[2].m_levelsCompleted = 2;
            player->m_locationLog = VQVector<int>();
            for (int location : {3, 4, 5})
                player->m_locationLog.push_back(location);
            return player;
        },
        [&](GameView& view, SceneMap& map, int ms) {
            FarwanderPlayer& player = profile(view);
            if (phase == 0) {
                EXPECT_EQ(map.m_selectedCharacter.get(), view.find("BTN_CHAR_3"));
                EXPECT_TRUE(view.describe(view.find("BUTTON_CONTINUE")).visible);
                EXPECT_FALSE(view.describe(view.find("BUTTON_PLAY")).visible);
                if (ms < 3200)
                    return true;
                view.clickNode("BTN_CHAR_4");
                phase = 1;
                return true;
            }
            if (phase == 1) {
                if (view.openDialogs() != std::vector<std::string>{"DIALOG_EXIT_STORYMODE"})
                    return ms < 4000;
                EXPECT_EQ(map.m_selectedCharacter.get(), view.find("BTN_CHAR_3")) << "asked first";
                EXPECT_EQ(player.m_curLocation, 5);
                phase = 2;
                return true;
            }
            if (phase == 2) {
                // The box fades in before it takes input.
                if (ms % 200 == 0)
                    view.clickNode("BUTTON_YES");
                if (map.m_selectedCharacter.get() != view.find("BTN_CHAR_4"))
                    return ms < 6000;
                EXPECT_EQ(player.m_sleepers[2].m_sleeperState, 2);
                EXPECT_EQ(player.m_sleepers[2].m_levelsCompleted, 0);
                EXPECT_EQ(player.m_curLocation, 0);
                EXPECT_EQ(player.m_curStage, 0);
                EXPECT_EQ(player.m_locationLog.size(), 0);
                EXPECT_EQ(dynamic_cast<SleeperButton*>(view.find("BTN_CHAR_3"))->m_state, 2);
                EXPECT_TRUE(view.describe(view.find("4_CHAR")).visible);
                EXPECT_FALSE(view.describe(view.find("3_CHAR")).visible);
                EXPECT_TRUE(view.describe(view.find("BUTTON_PLAY")).visible);
                // The new choice's first level is preloaded at once.
                EXPECT_EQ(groups(map.m_preloadedGroups), std::vector<std::string>{"scenegame_BugsALT"});
                phase = 3;
                map.handleEvent("ButtonBack", nullptr);
            }
            return ms < 8000;
        },
        false, 400,
        [&](GameView& view) {
            // Back to the menu: the map stopped the bonus button's burst and left.
            EXPECT_NE(notedCalls(view).find("stopBurst"), std::string::npos);
            EXPECT_EQ(view.application().getSceneManager()->getScene("SCENE_MAP"), nullptr);
            phase = 4;
        });
    EXPECT_EQ(phase, 4);
}

TEST_F(SceneMapTest, TheThirdWokenSleeperOpensTheDejaVuUnlockOnceWhateverTheTutorialSwitch)
{
    bool checked = false;
    runMap(
        [] {
            auto player = playerWith({5, 5, 5, 2}, false);
            player->m_showTutorials = false;
            return player;
        },
        [&](GameView& view, SceneMap& map, int ms) {
            if (ms < 3200)
                return true;
            checked = true;
            EXPECT_EQ(view.openDialogs(), std::vector<std::string>{"DIALOG_DEJAVU_UNLOCK"});
            EXPECT_TRUE(profile(view).m_tutorialsSeen[11]);
            EXPECT_FALSE(map.isBonusModeAvailable());
            EXPECT_FALSE(button(view, "BUTTON_BONUS_MODE")->isEnabled());
            map.showTutorials();
            EXPECT_EQ(view.openDialogs(), std::vector<std::string>{"DIALOG_DEJAVU_UNLOCK"}) << "once";
            return false;
        });
    EXPECT_TRUE(checked);
}

TEST_F(SceneMapTest, BonusModeSwitchesWithACrossFadeAndTheTutorialsStarFliesBack)
{
    int phase = 0;
    runMap(
        [] {
            return playerWith({5, 5, 5, 5, 2});
        },
        [&](GameView& view, SceneMap& map, int ms) {
            if (phase == 0) {
                if (ms < 3200)
                    return true;
                // The bonus-mode tutorial opened with its arrow on the mode button.
                EXPECT_EQ(view.openDialogs(), std::vector<std::string>{"DIALOG_TUTORIAL_SWITCHTOBONUSMODE"});
                EXPECT_TRUE(profile(view).m_tutorialsSeen[9]);
                GameNode* arrow = view.find("TUTORIAL_ARROW_SELECTIONSCREEN");
                EXPECT_TRUE(arrow->isVisible());
                EXPECT_EQ(arrow->getX(), SceneMap::kBonusArrowX);
                EXPECT_EQ(arrow->getY(), SceneMap::kBonusArrowY);
                EXPECT_TRUE(arrow->getGraphicsSettings()->isFlipVertical());
                EXPECT_TRUE(map.isBonusModeAvailable());
                EXPECT_TRUE(button(view, "BUTTON_BONUS_MODE")->isEnabled());
                phase = 1;
                return true;
            }
            if (phase == 1) {
                // Closed by its button, the tutorial leaves the map working.
                if (!view.openDialogs().empty()) {
                    if (ms % 200 == 0)
                        view.clickNode("BUTTON_NO");
                    return ms < 5000;
                }
                view.clickNode("BUTTON_BONUS_MODE");
                phase = 2;
                return true;
            }
            if (phase == 2) {
                if (!map.m_bonusMode)
                    return ms < 6000;
                // The bonus level of the first woken sleeper is preloaded at once.
                EXPECT_EQ(groups(map.m_preloadedGroups),
                          (std::vector<std::string>{"scenegame_Candy", "scenegame_CANDY_ani"}));
                phase = ms;
                return true;
            }
            const int since = ms - phase;
            if (since == 1000) {
                EXPECT_NEAR(alpha(view, "BACKGROUND_ALT"), 0.5f, 0.05f);
                EXPECT_NEAR(alpha(view, "BACKGROUND"), 0.5f, 0.05f);
                EXPECT_FALSE(map.childrenInputActive);
                EXPECT_FALSE(view.describe(view.find("BONUS_MODE_MESSAGE")).visible);
            }
            if (since == 2200) {
                EXPECT_FLOAT_EQ(alpha(view, "BACKGROUND_ALT"), 1.0f);
                EXPECT_FALSE(view.find("BACKGROUND")->isVisible());
                EXPECT_TRUE(view.find("BONUS_MODE_MESSAGE")->isVisible());
                EXPECT_TRUE(map.childrenInputActive);
                // What closing the bonus-mode tutorial does: the star flies, then the mode
                // switches (here back to the story).
                SceneMap::switchToBonusMode(&map);
                EXPECT_NE(map.findChild("SUPER_STAR", false), nullptr);
            }
            if (since == 4240) {
                GameNode* star = map.findChild("SUPER_STAR", false);
                EXPECT_NE(star, nullptr);
                if (star) {
                    EXPECT_NEAR(star->getX(), SceneMap::kStarTargetX, 0.5f);
                    EXPECT_NEAR(star->getY(), SceneMap::kStarTargetY, 0.5f);
                }
                EXPECT_FALSE(map.m_bonusMode);
            }
            if (since < 7400)
                return true;
            EXPECT_EQ(map.findChild("SUPER_STAR", false), nullptr) << "the star is dropped";
            EXPECT_FLOAT_EQ(alpha(view, "BACKGROUND"), 1.0f);
            EXPECT_FALSE(view.find("BACKGROUND_ALT")->isVisible());
            EXPECT_TRUE(map.childrenInputActive);
            phase = -1;
            return false;
        },
        false, 500);
    EXPECT_EQ(phase, -1);
}

TEST_F(SceneMapTest, AMapWithoutItsOtherNodesStillShowsSelectsAndGivesInputBack)
{
    // Only the characters: no second background, buttons, labels, clouds, frame or arrow.
    useMap("<Sprite name=\"BACKGROUND\" width=\"1024\" height=\"768\"><Vector id=\"children\">" + sleeperButtons() +
           "</Vector></Sprite>");
    bool checked = false;
    runMap(
        [] {
            return playerWith({5, 5, 5, 5, 2});
        },
        [&](GameView& view, SceneMap& map, int ms) {
            if (ms == 0) {
                EXPECT_EQ(map.m_selectedCharacter.get(), view.find("BTN_CHAR_5"));
            }
            if (ms < 3200)
                return true;
            EXPECT_TRUE(map.childrenInputActive);
            for (const char* command :
                 {"BTN_CHAR_99", "BTN_BONUS_2", "BTN_BONUS_", "BUTTON_BONUS_PLAY", "BUTTON_BONUS_MODE",
                  "showSecondTutorialArrow", "ShowInitialTutorial", "startBonusButtonTwinkling"})
                map.handleEvent(command, nullptr);
            EXPECT_EQ(map.m_selectedCharacter.get(), view.find("BTN_CHAR_5"));
            EXPECT_EQ(view.application().getSceneManager()->getPendingScene(), nullptr);
            SceneMap::switchToBonusMode(&map);
            checked = true;
            return false;
        });
    EXPECT_TRUE(checked);
}
