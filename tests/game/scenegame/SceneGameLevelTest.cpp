// The play scene's level set-up: the location root from its blueprint, the items chosen by mode,
// the item list, a revisit of a story level, the portal candidates and their wormholes.
#include "../GameTestSupport.h"

#include "gui/Label.h"
#include "gui/SceneManager.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"
#include "render/Renderer.h"
#include "resources/BasicProperties.h"
#include "resources/PngWriter.h"
#include "scene/ParticleEffect.h"
#include "scene/Sprite.h"
#include "scenegame/SceneGame.h"
#include "scenes/FindableItem.h"
#include "scenes/Portal.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Opens the level state of SceneGame to the tests and adds readers that turn it into plain names,
// which compare easily and print well on failure. The tests don't construct it: the factory alias
// lets playAsTester make the class known as "LevelProbe", the scene data names an element of that
// class, and level() creates the scene from it. The set-up under test thus runs as for a scene of
// the game, from data to activation.
class LevelProbe : public SceneGame {
public:
    using SceneGame::SceneGame;
    using SceneGame::m_ambientStarted;
    using SceneGame::m_attributeMeter;
    using SceneGame::m_attributesRunning;
    using SceneGame::m_coverItems;
    using SceneGame::m_flashbackScenesAtCount;
    using SceneGame::m_itemListLabels;
    using SceneGame::m_itemsLeft;
    using SceneGame::m_itemsToFind;
    using SceneGame::m_locationRoot;
    using SceneGame::m_nextWormholeSlot;
    using SceneGame::m_portalCandidates;
    using SceneGame::m_portals;
    using SceneGame::m_powerupPies;
    using SceneGame::m_runes;
    using SceneGame::m_sleeperItems;
    using SceneGame::m_timeLimit;
    using SceneGame::m_visitedLocations;
    using SceneGame::m_wormholeEffects;

    std::vector<std::string> itemNames() const
    {
        // Keeps the order of m_itemsLeft, on which tests rely: keepsakes come first, and a revisit
        // has to give the same order again.
        std::vector<std::string> names;
        for (const SpritePtr& item : m_itemsLeft)
            names.push_back(item->getName());
        return names;
    }
    std::set<std::string> candidateTargets() const
    {
        // A set drops order and duplicates. Where it matters that a place is offered only once,
        // the size of m_portalCandidates has to be checked too.
        std::set<std::string> targets;
        for (Portal* portal : m_portalCandidates)
            targets.insert(portal->getData());
        return targets;
    }
    // The node of the name under the location, removed or not.
    GameNode* locationNode(const std::string& name) const
    {
        // Searches depth first: the node, then its children, then its siblings. The lambda calls
        // itself through the std::function it captures by reference, which works because it is
        // called only while this function runs. It takes a null first child as an empty level.
        std::function<GameNode*(GameNode*)> search = [&](GameNode* node) -> GameNode* {
            for (; node; node = node->getSibling()) {
                if (node->getName() == name)
                    return node;
                if (GameNode* found = search(node->getFirstChild()))
                    return found;
            }
            return nullptr;
        };
        // The search starts below the location root, so the root is never returned itself. Without
        // a location the answer is null, the same as for a name that isn't there.
        return m_locationRoot ? search(m_locationRoot->getFirstChild()) : nullptr;
    }

    using _Factory = GameClassFactory<LevelProbe>;
};

std::string item(const std::string& name, const std::string& kind, const std::string& extra = std::string(),
                 int x = 300, int y = 300)
{
    // Builds the element as text, with the name and text id derived from one name: "N1" has the id
    // "ITEM_N1". The extra attributes are set in unescaped just before the end of the element.
    // Items share one default place, which is enough for tests that choose items by kind and name.
    return "<FindableItem name=\"" + name + "\" findableItemType=\"" + kind + "\" nameID=\"ITEM_" + name +
           "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"40\" height=\"40\" " + extra +
           "/>";
}

std::string portal(const std::string& target, int x, int y)
{
    // The name follows the target, so the portal to "Bugs" is PORTAL_BUGS only in meaning and
    // "PORTAL_Bugs" in spelling, since the case is kept.
    return "<Portal name=\"PORTAL_" + (target.empty() ? std::string("DEAD") : target) + "\" data1=\"" + target +
           "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"160\" height=\"120\"/>";
}

// "Candy" holds 18 things, the first sleeper's two keepsakes and terror, pocket items, a cover
// and portals to five places and to no place; its alternate form the keepsakes and 12 things.
// "Snow" has a dead end.
std::string blueprints()
{
    std::string candy, alternate;
    for (int k = 1; k <= 18; ++k)
        candy += item("N" + std::to_string(k), "normal");
    // The keepsakes go into both forms of "Candy", so the same two names are expected at the start
    // of the list whether or not it is the start level.
    for (const char* keepsake : {"K1", "K2"}) {
        candy += item(keepsake, "normal", "data1=\"sleeper1\"");
        alternate += item(keepsake, "normal", "data1=\"sleeper1\"");
    }
    for (int k = 1; k <= 12; ++k)
        alternate += item("A" + std::to_string(k), "normal");
    // The two pocket items differ only in the sleeper in data1, which decides which of them stays
    // visible. The cover is 40 wide like the other items, and the wormhole test takes that 40 up
    // again.
    candy += item("T1", "terror", "data1=\"sleeper1\"") + item("POCKET_OTHER", "pocket", "data1=\"other\"") +
             item("POCKET_OWN", "pocket", "data1=\"sleeper1\"") + item("COVER", "cover", "", 800, 400);
    // The portals stand in a row from x 60 in steps of 150, which gives them different distances
    // from the centre.
    int x = 60;
    for (const char* target : {"Snow", "Cottage", "Bugs", "Aquatic", "Junk", "Nowhere"}) {
        candy += portal(target, x, 60);
        x += 150;
    }
    // An empty node that serves as the landmark for the wormhole to "Bugs": the script names it in
    // moveInFrontOf.
    candy += "<Sprite name=\"FRONT_OF_BUGS\"/>";
    // Puts the content one level deeper, into a Parallax called "LAYER" under the root sprite. A
    // place's things are therefore grandchildren of its location root, which is why the tests look
    // for them with a deep search.
    auto root = [](const std::string& id, const std::string& content) {
        return "<Sprite id=\"" + id + "\"><Vector id=\"children\"><Parallax name=\"LAYER\" data1=\"10\">"
               "<Vector id=\"children\">" + content + "</Vector></Parallax></Vector></Sprite>";
    };
    return "<Node id=\"blueprints\">" + root("Candy", candy) + root("CandyALT", alternate) +
           root("Snow", portal("Candy", 100, 100) + portal("", 400, 100)) + "</Node>";
}

std::string sceneData()
{
    std::string hud;
    // Sixteen labels cover the longest list, the one of a story level after four completed
    // sleepers. They carry the names by which listLabel finds them.
    for (int i = 1; i <= 16; ++i)
        hud += "<Label name=\"LIST_ITEMS_" + std::to_string(i) + "\" x=\"0\" y=\"0\" text=\"\"/>";
    // The meter starts hidden, so that finding it visible in bonus mode shows that the set-up
    // turned it on.
    hud += "<Label name=\"GROUPED_ITEMS\" text=\"\"/><Sprite name=\"BONUS_METER\" visible=\"false\"/>";
    for (const char* node : {"FIRST_PIE", "SECOND_PIE", "THIRD_PIE", "RUNE_1", "RUNE_2", "RUNE_3", "RUNE_4"})
        hud += "<Sprite name=\"" + std::string(node) + "\"/>";
    // The HUD nodes are children of a component of the probe's scene and not of any location, so
    // each probe gets them whatever place it starts at.
    return "<root><Node id=\"scenes\">"
           "<SceneFarwander id=\"SCENE_LOAD\"/><SceneFarwander id=\"SCENE_SELECTION\"/>"
           "<TestScene id=\"SCENE_A\"/>"
           "<LevelProbe id=\"SCENE_GAME_PROBE\"><Vector id=\"components\">"
           "<Sprite name=\"GAME_UI_BLUEPRINT\"><Vector id=\"children\">" +
           hud +
           "</Vector></Sprite></Vector></LevelProbe>"
           "</Node>"
           "<Node id=\"dialogs\"><Dialog id=\"DIALOG_QUIT\" width=\"300\" height=\"200\"/>"
           "<Dialog id=\"DIALOG_TUTORIAL\" width=\"300\" height=\"200\"/></Node>" +
           blueprints() + "</root>";
}

// The first sleeper starts at "Snow", where "Cottage" is forbidden; the wormhole of the way from
// "Candy" to "Bugs" has a place of its own, given twice (the later one counts).
std::string levelScriptData()
{
    // The entry that forbids "Bugs" is for a dreamer at "Lost", where no sleeper starts, so "Bugs"
    // stays on offer; the other entry bars "Cottage" through its second field. The portal places
    // have the keys 2 and 64, with a gap between them. stopAmbient only notes the name it was
    // given, so that a test can read it back.
    return R"LUA(
sleepers = {}
for n = 1, 16 do sleepers[n] = {internalName = "sleeper" .. n, startLevel = "Nowhere"} end
sleepers[1].startLevel = "Snow"
forbiddenEnvironments = { { dreamer = "Lost", forbidden1 = "Bugs" }, { dreamer = "Snow", forbidden2 = "Cottage" } }
PortalCoverSpecs = {
    [2] = { location = "CandyToBugs", x = 1, y = 1, width = 10, height = 10, moveInFrontOf = "LAYER" },
    [64] = { location = "CandyToBugs", x = 400, y = 200, width = 222, height = 111, moveInFrontOf = "FRONT_OF_BUGS" },
}
ambientStopped = ""
function stopAmbient(name) ambientStopped = name end
)LUA";
}

// Runs tests against a complete small game written by the three builders above. In contrast to the
// click tests, a scene here goes through its real activation, so what is checked is what startAt,
// activate and callOnActivate leave behind.
class SceneGameLevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveX11Display())
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
        ASSERT_TRUE(Platform::setCurrentDirectory(data.root()));
        data.writeGame("<Node name=\"playermanager\"/>", sceneData(), levelScriptData());
    }

    // Runs the game; once SCENE_A is active, with a fresh player "Tester" at stage 1, runs the body.
    void play(const std::function<void()>& body)
    {
        playAsTester<LevelProbe>("LevelProbe", [&](Application& app) {
            // Only the N items get a text. Keepsakes, the terror and the A items have none of
            // their own, which is why a test that looks an item up by its shown name first checks
            // its id.
            for (int k = 1; k <= 18; ++k)
                app.getBasicProperties()->setString("ITEM_N" + std::to_string(k), "Thing " + std::to_string(k));
            body();
        });
    }

    // Valid only inside a play body, where the player "Tester" is current.
    static FarwanderPlayer& player() { return *SceneGame::profile(); }
    // Runs in the game's own Lua state, so a changed table counts for the levels built after it.
    // Tests that build several levels set the start level again before each.
    static void lua(const std::string& code) { getApplication()->getLuaState()->doString(code); }

    // A probe at the location in the mode, initialised, shown and active: as in the game, the
    // activation has found the pies, built the item list and gathered the location's portals.
    static SmartPtr<LevelProbe> level(const std::string& location, int mode)
    {
        SceneManager& scenes = *getApplication()->getSceneManager();
        // Gives an empty pointer when the scene can't be created or isn't a LevelProbe; callers
        // assert on it before they use the scene.
        SmartPtr<LevelProbe> scene(dynamic_cast<LevelProbe*>(scenes.createSceneByClass("SCENE_GAME_PROBE", "")));
        if (!scene)
            return scene;
        // Place and mode have to be set before the activation, because the activation builds the
        // location and the item list from them.
        scene->startAt(location, mode);
        scene->activate();
        scene->callOnActivate();
        return scene;
    }
    static Label* listLabel(SceneGame& scene, int n)
    {
        // The labels lie below the HUD node and not directly under the scene, hence the deep
        // search. The result is null for a number without a label, and callers use it unchecked,
        // so n has to stay within 1 to 16.
        return dynamic_cast<Label*>(scene.findChild("LIST_ITEMS_" + std::to_string(n), true));
    }
    static void setCompletedSleepers(int count)
    {
        // Writes all sleepers, not just the first ones, so the count of an earlier row can't
        // linger: with 4, entries 0 to 3 get state 5 and the others go back to 1.
        for (int i = 0; i < player().m_sleepers.size(); ++i)
            player().m_sleepers[i].m_sleeperState = i < count ? 5 : 1;
    }

    UserFoldersGuard folders;
    CurrentDirGuard guard;
    EnvironmentGuard environment;
    GameFixtureData data;
};

} // namespace

TEST_F(SceneGameLevelTest, ItemsAreChosenByMode)
{
    // Of the 12 items of the plain story row, three belong to the sleeper (K1, K2 and T1) and nine
    // more fill the list; four completed sleepers raise the total to 16. The start level takes its
    // 10 from the alternate form, which has the two keepsakes but no terror, and gets half the
    // base time.
    const struct {
        const char* what;
        int mode;
        bool startLevel;
        int completedSleepers;
        const char* root;
        int items, timeLimit;
    } cases[] = {
        // A story level entered without a clock gets a full one.
        {"story", SceneGame::kModeStory, false, 0, "Candy", 12, 240400},
        {"story, four sleepers done", SceneGame::kModeStory, false, 4, "Candy", 16, 240400},
        {"story start level", SceneGame::kModeStory, true, 0, "CandyALT", 10, 120400},
        {"bonus", SceneGame::kModeBonus, false, 0, "Candy", 20, 240400},
        {"transitions", SceneGame::kModeTransitions, false, 0, "Candy", 0, 0},
    };
    play([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // Moves the first sleeper's start to "Candy" or back to "Snow". Nothing else decides
            // whether the alternate root is used.
            lua(std::string("sleepers[1].startLevel = '") + (c.startLevel ? "Candy" : "Snow") + "'");
            setCompletedSleepers(c.completedSleepers);
            // Clears the record of "Candy", which the previous row has filled. Otherwise this
            // entry would count as a revisit and take its items from the record instead of
            // choosing them.
            player().m_locations[0] = FarwanderPlayer::LocationData();
            SmartPtr<LevelProbe> scene = level("Candy", c.mode);
            ASSERT_TRUE(scene && scene->m_locationRoot);
            EXPECT_EQ(scene->m_locationRoot->getName(), c.root);
            EXPECT_EQ(scene->m_visitedLocations.size(), 1);
            const std::vector<std::string> names = scene->itemNames();
            ASSERT_EQ(static_cast<int>(names.size()), c.items);
            EXPECT_EQ(scene->m_timeLimit, c.timeLimit);
            // The alternate form has no cover in its blueprint, hence 0 there and 1 in the rows
            // that use "Candy" itself.
            EXPECT_EQ(scene->m_coverItems.size(), c.startLevel ? 0 : 1);
            if (c.mode == SceneGame::kModeStory) {
                // The sleeper's keepsakes first; the terror goes with them, the pocket item of
                // another is hidden.
                EXPECT_EQ(scene->m_itemsToFind, c.items);
                // Compared as a set, because the sleeper's own things have to come first but not
                // in a fixed order among themselves. The size was asserted above, so the range is
                // within the list.
                std::set<std::string> firstThree(names.begin(), names.begin() + (c.startLevel ? 2 : 3));
                const std::set<std::string> sleepers =
                    c.startLevel ? std::set<std::string>({"K1", "K2"}) : std::set<std::string>({"K1", "K2", "T1"});
                EXPECT_EQ(firstThree, sleepers);
                EXPECT_TRUE(scene->m_sleeperItems.empty());
                std::vector<std::string> stored;
                for (const UTF8String& name : player().m_locations[0].m_curItemsAssigned)
                    stored.push_back(name.bytes());
                // The profile has to hold the same names in the same order as the list; a later
                // visit rebuilds the list from it.
                EXPECT_EQ(stored, names);
                // The alternate form has no pocket items, so looking them up there would give
                // null.
                if (!c.startLevel) {
                    EXPECT_FALSE(scene->findChild("POCKET_OTHER", true)->isVisible());
                    EXPECT_TRUE(scene->findChild("POCKET_OWN", true)->isVisible());
                }
            }
            if (c.mode == SceneGame::kModeBonus) {
                EXPECT_TRUE(scene->m_attributesRunning);
                ASSERT_TRUE(scene->m_attributeMeter);
                EXPECT_TRUE(scene->m_attributeMeter->isVisible());
                // A scale of 0 is an empty meter: it is shown from the start but has nothing in it
                // yet.
                EXPECT_FLOAT_EQ(scene->m_attributeMeter->getGraphicsSettings()->getScaleX(), 0.0f);
                EXPECT_FALSE(listLabel(*scene, 1)->isVisible());
            }
            scene->deactivate();
        }
    });
}

TEST_F(SceneGameLevelTest, FlashbackCountsGrowOneLocationLaterEachTimeUpToSixteen)
{
    play([&] {
        SmartPtr<LevelProbe> scene = level("Candy", SceneGame::kModeFlashback);
        ASSERT_TRUE(scene);
        // The activation's build is the first visit.
        std::vector<int> counts{static_cast<int>(scene->m_itemsLeft.size())};
        for (int visit = 1; visit < 10; ++visit) {
            scene->buildItemList();
            counts.push_back(scene->m_itemsLeft.size());
        }
        EXPECT_EQ(counts, (std::vector<int>{1, 2, 2, 3, 3, 3, 4, 4, 4, 4}));
        // Jumps to the end of the long run at 16 without playing the visits before it. The count
        // must not grow past 16 there.
        scene->m_itemsToFind = 16;
        scene->m_flashbackScenesAtCount = 15;
        scene->buildItemList();
        EXPECT_EQ(scene->m_itemsToFind, 16);
        EXPECT_EQ(scene->m_itemsLeft.size(), 16);
        EXPECT_TRUE(scene->m_itemListLabels.empty());
        scene->deactivate();
    });
}

TEST_F(SceneGameLevelTest, ItemListStandsOnItsGridAndTheStartLevelOnItsOwn)
{
    play([&] {
        SmartPtr<LevelProbe> scene = level("Candy", SceneGame::kModeStory);
        ASSERT_TRUE(scene);
        ASSERT_EQ(scene->m_itemsLeft.size(), 12);
        // Label n stands in column (n - 1) % 4 and row (n - 1) / 4, with rows 23 apart from 677.5.
        // Label 6 is in column 1 and row 1, at (350, 700.5). Labels 13 to 16 are placed as well
        // but stay hidden, because there are only 12 items.
        const struct {
            int label;
            float x, y;
            bool shown;
        } grid[] = {{1, 173.0f, 677.5f, true},  {4, 703.0f, 677.5f, true},   {6, 350.0f, 700.5f, true},
                    {12, 703.0f, 723.5f, true}, {13, 173.0f, 746.5f, false}, {16, 703.0f, 746.5f, false}};
        for (const auto& g : grid) {
            SCOPED_TRACE(g.label);
            Label* label = listLabel(*scene, g.label);
            EXPECT_FLOAT_EQ(label->getX(), g.x);
            EXPECT_FLOAT_EQ(label->getY(), g.y);
            EXPECT_EQ(label->isVisible(), g.shown);
        }
        // Label 6 names item 6; a name is found whatever its letter case.
        auto* sixth = dynamic_cast<FindableItem*>(scene->m_itemsLeft[5].get());
        const std::string sixthName = getApplication()->getBasicProperties()->getString(sixth->m_nameId);
        EXPECT_EQ(listLabel(*scene, 6)->getText().bytes(), sixthName);
        // Only these ids were given a text by play(), so only then does the name shown point to
        // one certain item. The upper-case form has to find the same one.
        if (sixth->m_nameId.compare(0, 6, "ITEM_N") == 0) {
            EXPECT_EQ(scene->findItemByDisplayName(UTF8String(UTF8String(sixthName).toUpper())), sixth);
        }
        EXPECT_EQ(scene->findItemByDisplayName(UTF8String("no such thing")), nullptr);
        scene->hideItemListLabels();
        EXPECT_FALSE(listLabel(*scene, 1)->isVisible());
        scene->deactivate();

        // The start level: two rows of four, then two at the start of the third.
        lua("sleepers[1].startLevel = 'Candy'");
        // The story level above has stored its 12 items for "Candy". Without a cleared record the
        // start level would be entered as a revisit.
        player().m_locations[0] = FarwanderPlayer::LocationData();
        scene = level("Candy", SceneGame::kModeStory);
        ASSERT_TRUE(scene);
        ASSERT_EQ(scene->m_itemsLeft.size(), 10);
        const struct {
            int label;
            float x, y;
        } start[] = {{5, 173.0f, 700.5f}, {8, 703.0f, 700.5f}, {9, 173.0f, 723.5f}, {10, 350.0f, 723.5f}};
        for (const auto& s : start) {
            SCOPED_TRACE(s.label);
            EXPECT_FLOAT_EQ(listLabel(*scene, s.label)->getX(), s.x);
            EXPECT_FLOAT_EQ(listLabel(*scene, s.label)->getY(), s.y);
            EXPECT_TRUE(listLabel(*scene, s.label)->isVisible());
        }
        EXPECT_FALSE(listLabel(*scene, 11)->isVisible());

        // A grouped start level counts what is left: the plural name, then the singular one.
        auto* first = dynamic_cast<FindableItem*>(scene->m_itemsLeft[0].get());
        // Lends the first item two ids that have texts, "Thing 1" as the singular and "Thing 2" as
        // the plural. It is the first item because resize(1) below keeps just that one.
        first->m_nameId = "ITEM_N1";
        first->m_pluralId = "ITEM_N2";
        scene->updateGroupedItemsLabel();
        auto* grouped = dynamic_cast<Label*>(scene->findChild("GROUPED_ITEMS", true));
        EXPECT_EQ(grouped->getText().bytes(), "10 Thing 2");
        scene->m_itemsLeft.resize(1);
        scene->updateGroupedItemsLabel();
        EXPECT_EQ(grouped->getText().bytes(), "1 Thing 1");
        scene->m_itemsLeft.clear();
        scene->updateGroupedItemsLabel();
        // With nothing left the label is hidden rather than left showing a zero count.
        EXPECT_FALSE(grouped->isVisible());
        scene->deactivate();
    });
}

TEST_F(SceneGameLevelTest, RevisitKeepsTheItemsLessTheFoundOnesWithTheStoredClockAndPies)
{
    // The stored clock decides about the pies too. With time left, a pie at 0.1 stays at 0.1. With
    // the clock at 0, the pies at 0.1 and 0.0 are raised to 0.68423897, while 0.9 lies above that
    // and is kept.
    const struct {
        int storedTime;
        float pies[3];
        int timeLimit;
        float expectedPies[3];
    } cases[] = {
        {50000, {0.1f, 0.2f, 0.3f}, 50000, {0.1f, 0.2f, 0.3f}},
        // A clock that had run out restarts full, and empty pies are lifted.
        {0, {0.1f, 0.9f, 0.0f}, 240400, {0.68423897f, 0.9f, 0.68423897f}},
    };
    play([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.storedTime);
            player().m_locations[0] = FarwanderPlayer::LocationData();
            SmartPtr<LevelProbe> first = level("Candy", SceneGame::kModeStory);
            ASSERT_TRUE(first);
            // The choice is taken from this first visit instead of being fixed in the test, so the
            // test holds whichever items were drawn.
            const std::vector<std::string> assigned = first->itemNames();
            ASSERT_EQ(assigned.size(), 12);
            first->deactivate();

            // The record is changed between the two visits: after the first scene is deactivated
            // and before the second is built, since building the level is what reads it.
            FarwanderPlayer::LocationData& record = player().m_locations[0];
            record.m_curItemsFound.push_back(UTF8String(assigned[0]));
            record.m_curItemsFound.push_back(UTF8String(assigned[5]));
            record.m_timeRemaining = c.storedTime;
            record.m_powerupOne = c.pies[0];
            record.m_powerupTwo = c.pies[1];
            record.m_powerupThree = c.pies[2];

            SmartPtr<LevelProbe> again = level("Candy", SceneGame::kModeStory);
            ASSERT_TRUE(again);
            // Looked up with locationNode, which also returns removed nodes. The found item is
            // still in the tree and only marked as removed.
            GameNode* sixth = again->locationNode(assigned[5]);
            ASSERT_TRUE(sixth);
            std::vector<std::string> expected = assigned;
            // The later position is erased first. Erasing the front first would move the sixth
            // name to position 4 and take out the wrong one here.
            expected.erase(expected.begin() + 5);
            expected.erase(expected.begin());
            EXPECT_EQ(again->itemNames(), expected);
            EXPECT_TRUE(sixth->isRemoved());
            // Finds don't shorten the stored assignment: it keeps all 12 names, and the list is
            // those less the found ones.
            EXPECT_EQ(record.m_curItemsAssigned.size(), 12);
            EXPECT_EQ(again->m_timeLimit, c.timeLimit);
            for (int i = 0; i < 3; ++i)
                EXPECT_FLOAT_EQ(again->m_powerupPies[i]->getGraphicsSettings()->getRotation(), c.expectedPies[i]);
            again->deactivate();
        }
    });
}

TEST_F(SceneGameLevelTest, StoryOffersAtMostThreeAllowedPortalsWithWormholesInFourCyclingSlots)
{
    play([&] {
        SmartPtr<LevelProbe> scene = level("Candy", SceneGame::kModeStory);
        ASSERT_TRUE(scene);
        // The scene's own four wormholes, each with its rune.
        ASSERT_EQ(scene->m_wormholeEffects.size(), 4);
        ASSERT_EQ(scene->m_runes.size(), 4);
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(scene->m_runes[k]) << k;
        // Before the level is populated all six portals count, the one to "Nowhere" included.
        ASSERT_EQ(scene->m_portals.size(), 6);
        scene->populateLevel(false);
        // The start level "Snow" is never offered, "Cottage" is forbidden to the sleeper who
        // starts there (and leaves the level's portals), and "Nowhere" is no place.
        EXPECT_EQ(scene->candidateTargets(), (std::set<std::string>{"Bugs", "Aquatic", "Junk"}));
        // Only "Cottage" is taken out of the level's portals. Those to "Snow" and "Nowhere" stay
        // in them and are merely not offered, so 5 remain while 3 are candidates.
        EXPECT_EQ(scene->m_portals.size(), 5);
        for (Portal* portal : scene->m_portals)
            EXPECT_NE(portal->getData(), "Cottage");
        // Three candidates have used slots 0 to 2. Up to this point a candidate's index is also
        // the slot of its wormhole and rune, which the checks below depend on.
        EXPECT_EQ(scene->m_nextWormholeSlot, 3);

        // The wormhole to "Bugs" takes the later of its two places, in front of its node.
        int bugs = -1;
        for (int i = 0; i < scene->m_portalCandidates.size(); ++i)
            if (scene->m_portalCandidates[i]->getData() == "Bugs")
                bugs = i;
        ASSERT_GE(bugs, 0);
        ParticleEffect* effect = scene->m_wormholeEffects[bugs].get();
        // The wormhole is moved under the parent of its landmark, directly behind it in the
        // sibling order. The landmark is a node inside the layer, so the wormhole leaves the
        // scene's own children.
        EXPECT_EQ(effect->getParent(), scene->findChild("FRONT_OF_BUGS", true)->getParent());
        EXPECT_EQ(scene->findChild("FRONT_OF_BUGS", true)->getSibling(), effect);
        EXPECT_TRUE(effect->isVisible());
        // The scale is the size given by the script over 111, plus 0.1: 222 wide gives 2.1 and 111
        // high gives 1.1. The place with key 2, which is 10 by 10, would give about 0.19.
        EXPECT_FLOAT_EQ(effect->getScaleX(), 222.0f / 111.0f + 0.1f);
        EXPECT_FLOAT_EQ(effect->getScaleY(), 111.0f / 111.0f + 0.1f);
        EXPECT_FLOAT_EQ(scene->m_runes[bugs]->getX(), 400.0f);
        EXPECT_FLOAT_EQ(scene->m_runes[bugs]->getY(), 200.0f);

        // Without a place of its own a wormhole sits on the middle of its portal, as large as the
        // portal's cover.
        int other = bugs == 0 ? 1 : 0;
        Portal* otherPortal = scene->m_portalCandidates[other];
        const BoxF otherBox = GameNode::getScreenBounds(otherPortal, false);
        EXPECT_FLOAT_EQ(scene->m_runes[other]->getX(), (otherBox.minX + otherBox.maxX) / 2.0f);
        EXPECT_FLOAT_EQ(scene->m_runes[other]->getY(), (otherBox.minY + otherBox.maxY) / 2.0f);
        EXPECT_EQ(scene->m_wormholeEffects[other]->getParent(), scene->m_locationRoot.get());
        // The 40 is the width of the cover item, not the 160 of the portal, so the scale is about
        // 0.46.
        EXPECT_FLOAT_EQ(scene->m_wormholeEffects[other]->getScaleX(), 40.0f / 111.0f + 0.1f);

        // A second population goes on from slot 3, and the fifth wormhole takes slot 0 again.
        scene->populateLevel(false);
        // Three more wormholes take slots 3, 0 and 1, so the next one is 2. From here on index and
        // slot no longer agree.
        EXPECT_EQ(scene->m_nextWormholeSlot, 2);

        // Only the closest to the centre when only the closest counts.
        scene->populateLevel(true);
        ASSERT_EQ(scene->m_portalCandidates.size(), 1);
        scene->deactivate();

        // Transitions offer every portal to a place, each once: the activation populates the
        // level. A dead end opens its tutorial and changes nothing.
        SmartPtr<LevelProbe> practice = level("Candy", SceneGame::kModeTransitions);
        ASSERT_TRUE(practice);
        EXPECT_EQ(practice->m_portals.size(), 6);
        // Five candidates and five different targets together prove that each place is offered
        // once. "Snow" and "Cottage" are among them, since the story's restrictions don't apply
        // here; only "Nowhere" drops out.
        EXPECT_EQ(practice->m_portalCandidates.size(), 5);
        EXPECT_EQ(practice->candidateTargets(),
                  (std::set<std::string>{"Snow", "Cottage", "Bugs", "Aquatic", "Junk"}));
        practice->deactivate();
        SmartPtr<LevelProbe> snow = level("Snow", SceneGame::kModeFlashback);
        ASSERT_TRUE(snow && snow->m_locationRoot);
        EXPECT_EQ(snow->m_portals.size(), 2);
        snow->populateLevel(false);
        EXPECT_NE(snow->getDialog("DIALOG_TUTORIAL"), nullptr);
        // The place also has a portal to "Candy", but with the dead end present not even that one
        // becomes a candidate.
        EXPECT_TRUE(snow->m_portalCandidates.empty());
        snow->deactivate();
    });
}

TEST_F(SceneGameLevelTest, StoppingTheAmbientUnloadsItsSectionLaterOnlyOnceStarted)
{
    play([&] {
        SmartPtr<LevelProbe> scene = level("Candy", SceneGame::kModeStory);
        ASSERT_TRUE(scene);
        // The activation started the ambient; stopping it twice stops it once.
        EXPECT_TRUE(scene->m_ambientStarted);
        scene->stopAmbient();
        // The script's stopAmbient has noted the argument, so this shows both that it was called
        // and that the location name arrives in capitals.
        EXPECT_EQ(getApplication()->getLuaState()->doString("return ambientStopped").toString(), "CANDY");
        EXPECT_FALSE(scene->m_ambientStarted);
        // The note is cleared so that a second call would be seen, as it would write the name
        // again.
        lua("ambientStopped = ''");
        scene->stopAmbient();
        EXPECT_EQ(getApplication()->getLuaState()->doString("return ambientStopped").toString(), "");
        scene->deactivate();
    });
}

TEST_F(SceneGameLevelTest, SparklePointLiesOnTheItemInThePlayFieldAndUncovered)
{
    play([&] {
        SmartPtr<LevelProbe> scene = level("Candy", SceneGame::kModeStory);
        ASSERT_TRUE(scene && scene->m_locationRoot);
        // An item of 100 x 100 at (100, 600): its upper half lies under a later sibling and the
        // lower part below the play field, which ends at y 660.
        SmartPtr<Sprite> holder(new Sprite());
        GameNode::addChild(holder.get(), scene->m_locationRoot.get());
        SmartPtr<FindableItem> item(new FindableItem());
        item->assignImage(getApplication()->getRenderer()->createImage("SPARKLE_TEST", 100, 100, false));
        item->sizeToFrame();
        item->setLocation(100.0f, 600.0f);
        GameNode::addChild(item.get(), holder.get());
        // Hides y 600 to 650 of the item. With the play field ending at 660, the only part left
        // for a sparkle is the strip from 650 to 660 over the full width, x 100 to 200.
        SmartPtr<Sprite> cover(new Sprite(100.0f, 600.0f, 100.0f, 50.0f));
        GameNode::addChild(cover.get(), holder.get());
        // The point is picked anew on each call, so it is tried 20 times. Both coordinates start
        // at -1, outside the accepted range, so a call that sets nothing fails as well.
        for (int i = 0; i < 20; ++i) {
            float x = -1.0f, y = -1.0f;
            scene->pickSparklePoint(item.get(), x, y);
            EXPECT_GE(x, 100.0f);
            EXPECT_LE(x, 200.0f);
            EXPECT_GE(y, 650.0f);
            EXPECT_LE(y, 660.0f);
        }
        scene->deactivate();
    });
}
