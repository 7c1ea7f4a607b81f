// The bonus run: a player with four finished stories goes from the main menu to the map, switches
// it to bonus mode, plays a bonus level by answering its riddles, and is given the monocle.
#include "SeededRunSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace VQ2Test;

namespace BonusRunTest {

class BonusRunTest : public SeededRunFixture {
};

TEST_F(BonusRunTest, ABonusLevelIsPlayedThroughItsRiddlesToTheMonocleAndBackToTheMap)
{
    if (kPlaythroughUnderSanitizers)
        GTEST_SKIP() << "the sanitizer pass plays the first sleeper's dream only";
    seedPlayer("bonus");
    ScriptedPlayer::Options options = seededOptions("bonus");
    auto knowledge = std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER);
    auto riddles = std::make_shared<const RiddleBook>(VQ2_GAME_DATA_FOLDER);
    ASSERT_GT(riddles->hintCount(), 0u);

    bool bonusMode = false;
    bool monocle = false;
    bool bonusLevel = false;
    int backOnMapAt = -1;
    ScriptedPlayer player(options, [&](GameView& view, ScriptedPlayer& self) {
        const std::string top = ScriptedPlayer::topName(view);
        // The map's bonus mode shows its own play button on the bonus background.
        if (top == "SCENE_MAP" && !bonusLevel && view.find("BUTTON_BONUS_PLAY") &&
            view.describe(view.find("BUTTON_BONUS_PLAY")).visible)
            bonusMode = true;
        if (view.currentSceneName() == "SCENE_GAME" && !view.labelText("ATTRIBUTE_1").empty())
            bonusLevel = true;
        if (top == "DIALOG_MONOCLE")
            monocle = true;
        if (top == "DIALOG_REPLAY")
            self.failRun(view, "the bonus level's time ran out");
        if (!monocle || !PlaythroughFixture::onTheMap(view, self))
            return false;
        if (backOnMapAt < 0)
            backOnMapAt = self.nowMs();
        if (self.nowMs() - backOnMapAt < 2000)
            return false;
        view.screenshot(options.pictureFolder + "/back-on-the-map.png");
        return true;
    });
    // Until the monocle is won the map is switched to bonus mode and the selected bonus level played.
    auto toTheBonusLevel = clickIn("SCENE_MAP", {"BUTTON_BONUS_PLAY", "BUTTON_BONUS_MODE"});
    player.addTactic([&](GameView& view, ScriptedPlayer& self) { return !monocle && toTheBonusLevel(view, self); });
    player.addTactic(answerRiddles(knowledge, riddles));
    addFrontEndTactics(player);
    play(player, VQ2_GAME_DATA_FOLDER);

    EXPECT_EQ(player.failure(), "");
    EXPECT_TRUE(player.reachedGoal());
    EXPECT_TRUE(bonusMode) << "the map was switched to bonus mode";
    EXPECT_TRUE(bonusLevel) << "a riddle was shown";
    EXPECT_TRUE(monocle);
    const std::vector<std::string>& seen = player.pictured();
    auto met = [&](const std::string& place) { return std::find(seen.begin(), seen.end(), place) != seen.end(); };
    EXPECT_TRUE(met("SCENE_SELECTION"));
    EXPECT_TRUE(met("SCENE_MAP"));
    EXPECT_TRUE(met("SCENE_GAME"));
    EXPECT_TRUE(met("SCENE_GAME+DIALOG_MONOCLE"));
}

} // namespace BonusRunTest
