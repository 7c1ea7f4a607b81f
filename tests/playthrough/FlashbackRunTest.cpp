// The flashback run: a player with three finished stories starts the flashback mode from the main
// menu, finds the item of each place up to a number of places, then stops; the time runs out, the
// reverse portal takes the run back through the places, and the score screen lists the run.
#include "SeededRunSupport.h"

#include "scenegame/SceneGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace VQ2Test;

namespace FlashbackRunTest {

// Places whose item the player finds before it stops clicking.
constexpr int kFlashbackPlaces = 4;

// The place shown: the play scene's location root, the first sprite named after a location.
std::string flashbackPlace(GameView& view)
{
    for (const NodeView& node : ScriptedPlayer::visibleNodes(view))
        if (node.kind == "Sprite" && SceneGame::locationNumberOf(node.name.substr(0, node.name.find("ALT"))) > 0)
            return node.name.substr(0, node.name.find("ALT"));
    return std::string();
}

// The texts of the visible labels of the score list's row that names the player.
std::vector<std::string> scoreRowOf(GameView& view, const std::string& name)
{
    const std::vector<NodeView> nodes = ScriptedPlayer::visibleNodes(view);
    for (const NodeView& named : nodes) {
        if (named.kind != "Label" || named.text != name || !named.name.empty())
            continue;
        std::vector<std::string> row;
        for (const NodeView& node : nodes)
            if (node.kind == "Label" && node.name.empty() && std::abs(node.y - named.y) < 8.0f)
                row.push_back(node.text);
        return row;
    }
    return {};
}

class FlashbackRunTest : public SeededRunFixture {
};

TEST_F(FlashbackRunTest, ARunFindsItemsUntilThePlayerStopsThenReversesAndIsListedOnTheScoreScreen)
{
    if (kPlaythroughUnderSanitizers)
        GTEST_SKIP() << "the sanitizer pass plays the first sleeper's dream only";
    seedPlayer("flashback");
    ScriptedPlayer::Options options = seededOptions("flashback");
    auto knowledge = std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER);

    int found = 0;
    bool played = false;
    std::vector<std::string> placesBefore; // the places met while the player still clicked
    std::vector<std::string> placesAfter;  // and after it stopped
    std::vector<std::string> row;
    ScriptedPlayer player(options, [&](GameView& view, ScriptedPlayer& self) {
        const std::string scene = view.currentSceneName();
        if (scene == "SCENE_GAME") {
            played = true;
            found = std::max(found, std::atoi(view.labelText("TOTAL_ITEMS_FOUND_NUMBER").c_str()));
            std::vector<std::string>& places = found < kFlashbackPlaces ? placesBefore : placesAfter;
            const std::string place = flashbackPlace(view);
            if (!place.empty() && (places.empty() || places.back() != place))
                places.push_back(place);
        }
        if (played && scene == "SCENE_SELECTION")
            self.failRun(view, "the run went back to the main menu, not to the score screen");
        if (ScriptedPlayer::topName(view) != "SCENE_FLASHBACKHIGHSCORES")
            return false;
        row = scoreRowOf(view, "Tester");
        if (row.empty())
            return false;
        view.screenshot(options.pictureFolder + "/the-run-listed.png");
        return true;
    });
    player.addTactic(clickIn("SCENE_SELECTION", {"BUTTON_FLASHBACK_STARTMODE"}));
    player.addTactic(clickIn("DIALOG_SHAREHIGHSCORES_ONLINE", {"BUTTON_CLOSE_FLASHBACKHIGHSCORES"}));
    player.addTactic(clickIn("SCENE_FLASHBACKHIGHSCORES", {"BUTTON_LOCAL"}));
    player.addTactic(findListedItemsUpTo(knowledge, kFlashbackPlaces));
    player.addFault(flashbackFindsAddTime());
    addFrontEndTactics(player);
    play(player, VQ2_GAME_DATA_FOLDER);

    EXPECT_EQ(player.failure(), "");
    EXPECT_TRUE(player.reachedGoal());
    EXPECT_EQ(found, kFlashbackPlaces);
    ASSERT_FALSE(placesBefore.empty());
    // The portal took the run on to a new place; going back, the reverse portal shows a place of
    // the run again.
    EXPECT_GE(placesAfter.size(), 2u) << ::testing::PrintToString(placesAfter);
    bool reversed = false;
    for (size_t i = 1; i < placesAfter.size(); ++i)
        reversed = reversed || std::count(placesBefore.begin(), placesBefore.end(), placesAfter[i]) > 0 ||
                   std::count(placesAfter.begin(), placesAfter.begin() + i, placesAfter[i]) > 0;
    EXPECT_TRUE(reversed) << "places after the stop: " << ::testing::PrintToString(placesAfter);
    EXPECT_NE(std::find(row.begin(), row.end(), "1."), row.end()) << ::testing::PrintToString(row);
    EXPECT_NE(std::find(row.begin(), row.end(), std::to_string(found)), row.end()) << ::testing::PrintToString(row);
    const std::vector<std::string>& seen = player.pictured();
    auto met = [&](const std::string& place) { return std::find(seen.begin(), seen.end(), place) != seen.end(); };
    EXPECT_TRUE(met("SCENE_SELECTION"));
    EXPECT_TRUE(met("SCENE_GAME"));
    EXPECT_TRUE(met("SCENE_FLASHBACKHIGHSCORES"));
}

} // namespace FlashbackRunTest
