// The riddles of bonus mode: built from the location's hint table for the items of the level,
// shown hint by hint on the attribute clock, and answered until the level is complete.
#include "../GameTestSupport.h"

#include "gui/Label.h"
#include "gui/SceneManager.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"
#include "resources/BasicProperties.h"
#include "scene/AnimTree.h"
#include "scenegame/SceneGame.h"
#include "scenes/FindableItem.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Builds riddles from a Lua table and the items of a small level, then checks their matching,
// their display over time and their completion. The scene data supplies the items and the labels,
// the script the hints, and play() the item names that link the two; all of it has to be in place
// before bonusLevel() activates the scene. From then on the tests drive the clock and the answers
// directly through the inherited members that this subclass makes public.
class HintsProbe : public SceneGame {
public:
    using SceneGame::m_attributeClock;
    using SceneGame::m_attributes;
    using SceneGame::m_attributesAnswered;
    using SceneGame::m_attributesRunning;
    using SceneGame::m_itemsLeft;
    using SceneGame::SceneGame;
    using SceneGame::updateAttributeClock;

    using _Factory = GameClassFactory<HintsProbe>;
};

// "Candy" holds eight things; "Snow" one.
std::string sceneData()
{
    // The items are 30 wide and start 40 apart, from x = 40 to x = 320, so none overlaps the next.
    // Their nameID is only a key; play() sets the text behind it.
    std::string candy;
    for (int k = 1; k <= 8; ++k)
        candy += "<FindableItem name=\"N" + std::to_string(k) + "\" findableItemType=\"normal\" nameID=\"ITEM_N" +
                 std::to_string(k) + "\" x=\"" + std::to_string(40 * k) + "\" y=\"300\" width=\"30\" height=\"30\"/>";
    // The id of the blueprint is the location's name, the same string that bonusLevel() hands to
    // startAt().
    auto root = [](const std::string& id, const std::string& content) {
        return "<Sprite id=\"" + id + "\"><Vector id=\"children\">" + content + "</Vector></Sprite>";
    };
    std::string hud = "<Sprite name=\"BONUS_METER\" visible=\"false\"/><Label name=\"ITEM_NAME\" text=\"\"/>";
    // The labels start invisible, so the visibility check at the end of the clock steps shows that
    // the update switched the line on.
    for (const char* name : {"ATTRIBUTE_1", "ATTRIBUTE_2", "ATTRIBUTE_3"})
        hud += "<Label name=\"" + std::string(name) + "\" text=\"\" visible=\"false\"/>";
    return "<root><Node id=\"scenes\">"
           "<SceneFarwander id=\"SCENE_LOAD\"/><SceneFarwander id=\"SCENE_SELECTION\"/><TestScene id=\"SCENE_A\"/>"
           "<HintsProbe id=\"SCENE_GAME_PROBE\"><Vector id=\"components\"><Sprite name=\"GAME_UI_BLUEPRINT\">"
           "<Vector id=\"children\">" +
           hud +
           "</Vector></Sprite></Vector></HintsProbe>"
           "</Node><Node id=\"dialogs\"><Dialog id=\"DIALOG_QUIT\" width=\"300\" height=\"200\"/>"
           "<Dialog id=\"DIALOG_MONOCLE\"/></Node>"
           "<Node id=\"blueprints\">" +
           root("Candy", candy) +
           root("Snow", "<FindableItem name=\"S1\" findableItemType=\"normal\" nameID=\"ITEM_N1\"/>") +
           "</Node></root>";
}

// Riddles for seven of the things (one named in other letters), one for a thing not in the
// level, and an entry that is not a table; "Snow" has no table.
std::string scriptData()
{
    // The name is in capitals while the item's text is "Thing 1", so this entry finds its item
    // only if letter case is ignored. The second hint has two words to show how a space is masked.
    std::string hints = "ProgressiveHints_Candy = {\n"
                        "  { image_singular_name = 'THING 1', hint1 = 'red', hint2 = 'sweet as', hint3 = 'round' },\n";
    // The loop ends at 7, so "Thing 8" is an item without a hint entry: eight items give seven
    // riddles.
    for (int k = 2; k <= 7; ++k) {
        const std::string n = std::to_string(k);
        hints += "  { image_singular_name = 'Thing " + n + "', hint1 = 'a" + n + "', hint2 = 'b" + n + "', hint3 = 'c" +
                 n + "' },\n";
    }
    // No item is called "Nothing", and 'loose' is a string among tables, so neither may produce a
    // riddle.
    hints += "  { image_singular_name = 'Nothing', hint1 = 'x', hint2 = 'y', hint3 = 'z' },\n  'loose',\n}\n";
    return "sleepers = {}\nfor n = 1, 16 do sleepers[n] = {internalName = 'sleeper' .. n, startLevel = 'Nowhere'} "
           "end\n" +
           hints;
}

class ProgressiveHintsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveX11Display())
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
        ASSERT_TRUE(Platform::setCurrentDirectory(data.root()));
        data.write("properties/application.xml", GameFixtureData::manifest("<Node name=\"playermanager\"/>"));
        data.write("properties/data.xml", sceneData());
        // Lua runs the script from top to bottom, so scriptData() comes last and its assignments
        // are the ones that remain.
        data.write("script/FarwanderGame.lua", GameFixtureData::noteScript("script/FarwanderGame.lua") +
                                                   GameFixtureData::gameScript() + scriptData());
    }

    void play(const std::function<void()>& body)
    {
        // The driver's function is called repeatedly: true keeps the game going until SCENE_A is
        // active, false ends it after the body has run once.
        FunctionDriver driver([&](GameView& view, int) {
            Scene* scene = view.currentScene();
            if (!scene || scene->getName() != "SCENE_A" || scene->getState() != Scene::kActive)
                return true;
            Application& app = view.application();
            // The class has to be registered before bonusLevel() asks for SCENE_GAME_PROBE, whose
            // element in the scene data is named HintsProbe.
            app.getObjectFactory()->registerFactory("HintsProbe", HintsProbe::_Factory::make(app.getLuaState()));
            auto player = std::make_shared<FarwanderPlayer>(UTF8String("Tester"));
            app.getPlayerManager()->addPlayer(player);
            // Sets ITEM_N1 to "Thing 1" and so on. The riddles are matched by these texts, so they
            // have to exist before a level is created.
            for (int k = 1; k <= 8; ++k)
                app.getBasicProperties()->setString("ITEM_N" + std::to_string(k), "Thing " + std::to_string(k));
            body();
            return false;
        });
        // If SCENE_A did not become active, the body and its checks would not run at all; the
        // time-out check keeps such a run from passing.
        EXPECT_EQ(runGame(driver), 0);
        EXPECT_FALSE(driver.timedOut);
    }

    static SmartPtr<HintsProbe> bonusLevel(const std::string& location)
    {
        SceneManager& scenes = *getApplication()->getSceneManager();
        SmartPtr<HintsProbe> scene(dynamic_cast<HintsProbe*>(scenes.createSceneByClass("SCENE_GAME_PROBE", "")));
        if (!scene)
            return scene;
        scene->startAt(location, SceneGame::kModeBonus);
        scene->activate();
        scene->callOnActivate();
        return scene;
    }

    UserFoldersGuard folders;
    CurrentDirGuard guard;
    EnvironmentGuard environment;
    GameFixtureData data;
};

} // namespace

TEST_F(ProgressiveHintsTest, RiddlesAreTheLevelsItemsWithHintsMatchedInAnyLetterCase)
{
    play([&] {
        SmartPtr<HintsProbe> scene = bonusLevel("Candy");
        ASSERT_TRUE(scene);
        EXPECT_TRUE(scene->m_attributesRunning);
        // Seven riddles: the entry for a thing not in the level and the loose value are dropped.
        ASSERT_EQ(scene->m_attributes.size(), 7);
        // Keyed by the riddle's text, so the check does not depend on the order of the riddles.
        std::map<std::string, std::string> answers;
        for (const SceneGame::AttributeRecord& record : scene->m_attributes) {
            ASSERT_TRUE(record.item);
            // The three hints are indexed just below, so a record with fewer has to end the body
            // here.
            ASSERT_EQ(record.hints.size(), 3);
            answers[record.text.bytes()] = record.item->getName() + ":" + record.hints[0].bytes() + "|" +
                                           record.hints[1].bytes() + "|" + record.hints[2].bytes();
        }
        // The record keeps the spelling of the script, "THING 1", although the item it found is
        // N1. A missing riddle would give an empty string here and fail the comparison.
        EXPECT_EQ(answers["THING 1"], "N1:red|sweet as|round");
        EXPECT_EQ(answers["Thing 7"], "N7:a7|b7|c7");
        // Uses count() because operator[] would add the key it is asked about.
        EXPECT_EQ(answers.count("Nothing"), 0u);
        scene->deactivate();

        // A location without a table has no riddles.
        SmartPtr<HintsProbe> snow = bonusLevel("Snow");
        ASSERT_TRUE(snow);
        EXPECT_TRUE(snow->m_attributes.empty());
        snow->deactivate();
    });
}

TEST_F(ProgressiveHintsTest, HintsShowAtOneThreeAndNineSecondsAndSixAnswersCompleteTheLevel)
{
    play([&] {
        SmartPtr<HintsProbe> scene = bonusLevel("Candy");
        ASSERT_TRUE(scene);
        ASSERT_EQ(scene->m_attributes.size(), 7);
        // The first riddle made known, so that its hints can be read.
        for (int i = 0; i < scene->m_attributes.size(); ++i) {
            if (scene->m_attributes[i].text.bytes() == "THING 1")
                std::swap(scene->m_attributes[0], scene->m_attributes[i]);
        }
        auto* line = dynamic_cast<Label*>(scene->findChild("ATTRIBUTE_1", true));
        ASSERT_TRUE(line);
        // Until a hint is due, each of its letters shows as a dash and spaces stay, so "sweet as"
        // reads "----- --". The first hint is still masked at 1 and open at 2; the second is open
        // at 3001 and the third at 9001, while the earlier ones stay on the line.
        const struct {
            int clock;
            const char* text;
        } steps[] = {
            {1, "---,   ----- --,   -----"},
            {2, "red,   ----- --,   -----"},
            {3001, "red,   sweet as,   -----"},
            {9001, "red,   sweet as,   round"},
        };
        for (const auto& step : steps) {
            // The clock goes back to 0 before each step, so the value passed is the whole time
            // elapsed and does not add to the step before.
            scene->m_attributeClock = 0;
            scene->updateAttributeClock(step.clock);
            EXPECT_EQ(line->getText().bytes(), step.text) << step.clock;
        }
        EXPECT_TRUE(line->isVisible());

        // Each answer is the first riddle's item; the sixth completes the level.
        scene->m_attributeClock = 0;
        // There are seven riddles and only six answers, so the empty list after the loop comes
        // from completing the level and not from running out of riddles.
        for (int answered = 1; answered <= 6; ++answered) {
            // The item is fetched before the answer is resolved, because index 0 may hold another
            // riddle afterwards.
            FindableItem* answer = scene->m_attributes[0].item;
            ASSERT_TRUE(answer);
            scene->resolveAttribute(true);
            EXPECT_TRUE(answer->m_found);
            // The item counts as found at once, but the number of answers is checked only after
            // this step of 1800 ms, which also brings up the next riddle for the following round.
            getApplication()->getAnimTree()->frameStep(1800);
            EXPECT_EQ(scene->m_attributesAnswered, answered);
        }
        // The sixth answer completed the level: no riddle is left to show.
        EXPECT_TRUE(scene->m_attributes.empty());
        scene->deactivate();
    });
}
