// The story run: the scripted player plays the whole game as a new player, from the name entry
// through every sleeper's dream and the end-game chase to the credits and back to the main menu.
#include "SeededRunSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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
        // The software renderer draws on the game's own thread: on two cores its helper threads
        // only wait for each other.
        environment.set("LP_NUM_THREADS", "0");
    }

    static ScriptedPlayer::Options storyOptions(const std::string& run)
    {
        ScriptedPlayer::Options options = runOptions(run, kStoryFrameMs, 5 * 60 * 1000);
        options.actionGapMs = 100;
        options.pictureDelayMs = 600;
        options.reportPlaces = true;
        return options;
    }

    // Everything a player who knows the game does on the way through the story.
    static void addStoryTactics(ScriptedPlayer& player, const std::shared_ptr<const GameKnowledge>& knowledge)
    {
        player.addTactic(waitWhileASceneComesIn());
        // The credits end the story: back to the main menu (before a click on the dialog's middle,
        // which goes on with other dialogs).
        player.addTactic(clickIn("DIALOG_CREDITS", {"BUTTON_MAINMENU"}));
        addFrontEndTactics(player);
        player.addTactic(returnToStoryMode());
        player.addTactic(findItemsOnTheList(knowledge));
        player.addTactic(takeAWormhole());
        player.addFault(storyLevelTimedOut());
    }

    // Plays until the credits were met and the main menu stands again after them.
    static void playToTheStorysEnd(const std::string& run, int limitMs)
    {
        auto knowledge = std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER);
        ScriptedPlayer::Options options = storyOptions(run);
        options.limitMs = limitMs;
        ScriptedPlayer player(options, [](GameView& view, ScriptedPlayer& self) {
            return met(self, "SCENE_VIGNETTE+DIALOG_CREDITS") && view.currentSceneName() == "SCENE_SELECTION" &&
                   stands(view) && view.openDialogs().empty();
        });
        addStoryTactics(player, knowledge);
        play(player, VQ2_GAME_DATA_FOLDER);
        EXPECT_EQ(player.failure(), "");
        EXPECT_TRUE(player.reachedGoal()) << "the game stopped before the story's end";
    }

    // The current scene stands: no transition into it plays.
    static bool stands(GameView& view)
    {
        return view.currentScene() && view.currentScene()->getState() == VQ2::Scene::kActive;
    }

    static bool met(const ScriptedPlayer& player, const std::string& place)
    {
        const std::vector<std::string>& seen = player.pictured();
        return std::find(seen.begin(), seen.end(), place) != seen.end();
    }
};

} // namespace

TEST_F(StoryRun, TheFirstSleepersDreamIsPlayedToItsSummaryAndBackToTheMap)
{
    auto knowledge = std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER);
    ScriptedPlayer::Options options = storyOptions("story-first-dream");
    ScriptedPlayer player(options, [](GameView& view, ScriptedPlayer& self) {
        return onTheMap(view, self) && stands(view) && met(self, "SCENE_GAME+DIALOG_SCORING");
    });
    addStoryTactics(player, knowledge);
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
    // The whole story takes a quarter of an hour of wall time: it is played on request.
    if (!std::getenv("VQ2_PLAY_WHOLE_STORY"))
        GTEST_SKIP() << "set VQ2_PLAY_WHOLE_STORY=1 to play the whole story";
    // The map's blinking sleepers keep a stalled end from looking like a soft-lock, so the time
    // limit ends such a run.
    playToTheStorysEnd("story-whole", 25 * 60 * 1000);
}

} // namespace StoryRunTest
