// The story run: the scripted player plays the whole game as a new player, from the name entry
// through every sleeper's dream and the end-game chase to the credits and back to the main menu.
#include "SeededRunSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace VQ2Test;

namespace StoryRunTest {
namespace {

// Game time per frame of the story runs: the most the game's frame task takes in one frame. The
// story plays the same with it as with the common step, in a sixth of the frames drawn.
constexpr int kStoryFrameMs = 100;

class StoryRun : public SeededRunFixture {
protected:
    void SetUp() override
    {
        SeededRunFixture::SetUp();
        if (IsSkipped())
            return;
        environment.set("VQ2_FIXED_FRAME_MS", std::to_string(kStoryFrameMs));
    }

    static ScriptedPlayer::Options storyOptions(const std::string& run)
    {
        ScriptedPlayer::Options options = runOptions(run, kStoryFrameMs, 5 * 60 * 1000);
        options.actionGapMs = 100;
        options.pictureDelayMs = 600;
        options.reportPlaces = true;
        return options;
    }

    // Plays until the credits were met and the main menu stands again after them.
    static void playToTheStorysEnd(const std::string& run, int limitMs)
    {
        ScriptedPlayer::Options options = storyOptions(run);
        options.limitMs = limitMs;
        ScriptedPlayer player(options, [](GameView& view, ScriptedPlayer& self) { return storyEnded(view, self); });
        addStoryTactics(player, std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER), "Tester");
        play(player, VQ2_GAME_DATA_FOLDER);
        EXPECT_EQ(player.failure(), "");
        EXPECT_TRUE(player.reachedGoal()) << "the game stopped before the story's end";
    }
};

} // namespace

TEST_F(StoryRun, TheFirstSleepersDreamIsPlayedToItsSummaryAndBackToTheMap)
{
    ScriptedPlayer::Options options = storyOptions("story-first-dream");
    ScriptedPlayer player(options, [](GameView& view, ScriptedPlayer& self) {
        return onTheMap(view, self) && sceneStands(view) && met(self, "SCENE_GAME+DIALOG_SCORING");
    });
    addStoryTactics(player, std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER), "Tester");
    play(player, VQ2_GAME_DATA_FOLDER);
    EXPECT_EQ(player.failure(), "");
    EXPECT_TRUE(player.reachedGoal()) << "the game stopped before the first dream was complete";
}

TEST_F(StoryRun, TheLastSleepersDreamLeadsThroughTheChaseAndTheCreditsBackToTheMainMenu)
{
    if (kPlaythroughUnderSanitizers)
        GTEST_SKIP() << "under the sanitizers only the first sleeper's dream is played";
    seedPlayer("completed:15");
    playToTheStorysEnd("story-end", 8 * 60 * 1000);
}

TEST_F(StoryRun, TheWholeStoryIsPlayedToTheCreditsAndBackToTheMainMenu)
{
    if (kPlaythroughUnderSanitizers)
        GTEST_SKIP() << "under the sanitizers only the first sleeper's dream is played";
    // The map's blinking sleepers keep a stalled end from looking like a soft-lock, so the time
    // limit ends such a run.
    playToTheStorysEnd("story-whole", 25 * 60 * 1000);
}

} // namespace StoryRunTest
