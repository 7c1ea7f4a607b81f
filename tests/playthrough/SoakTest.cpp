// The soak run: the scripted player plays flashback runs and story levels one after another for a
// bounded number of locations, and the memory the game holds returns to its level after every level.
#include "PlaythroughSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace VQ2Test;

namespace SoakTest {
namespace {

double soakWallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void printEntries(const std::vector<LevelMemoryLog::Entry>& entries)
{
    for (const LevelMemoryLog::Entry& e : entries)
        std::printf("level %3d %-14s game %7d ms wall %8.0f ms  rss %7ld KB lua %6ld KB nodes %6ld modifiers %5ld "
                    "textures %5ld sections %zu\n",
                    e.levelNumber, e.level.c_str(), e.gameMs, e.wallMs, e.figures.residentKb, e.figures.luaKb,
                    e.figures.nodes, e.figures.modifiers, e.figures.textures, e.figures.sections.size());
    for (const LevelMemoryLog::Entry& e : entries) {
        std::printf("  sections of level %d:", e.levelNumber);
        for (const std::string& section : e.figures.sections)
            std::printf(" %s", section.c_str());
        std::printf("\n");
    }
}

class SoakTest : public PlaythroughFixture {
protected:
    // Plays from the start request, as a player at the store tool's point who finds items with the
    // finder, until it has played for playMs of game time after the level's figures were taken or
    // the log holds enoughLevels levels (or, should the game stop moving on, the wall time is spent:
    // a bound for a stuck run, not the measure of the run, so that a slow machine plays as far).
    void playFor(const std::string& start, const std::string& point, int playMs, size_t enoughLevels,
                 double wallLimitMs, const std::string& run, const ScriptedPlayer::Tactic& finder,
                 LevelMemoryLog& log)
    {
        environment.set("FARWANDER_START", start);
        ScriptedPlayer::Options options = runOptions(run, kPlaythroughFrameMs, 60 * 60 * 1000);
        // The memory of a game that draws every frame, as a player's does.
        options.drawEvery = 1;
        const double begin = soakWallMs();
        bool stored = false;
        ScriptedPlayer player(options, [&](GameView& view, ScriptedPlayer& self) {
            if (!stored) {
                std::string error;
                stored = true;
                EXPECT_TRUE(becomeStoredPlayer(view, "Tester", point, error)) << error;
            }
            log.onFrame(view, self.nowMs());
            const bool played = !log.entries().empty() && (self.nowMs() - log.entries().back().gameMs >= playMs ||
                                                           log.entries().size() >= enoughLevels);
            if (!played && soakWallMs() - begin < wallLimitMs)
                return false;
            view.screenshot(options.pictureFolder + "/end.png");
            return true;
        });
        player.addTactic(confirmDialogs());
        player.addTactic(playAgainFromFlashbackScores());
        player.addTactic(finder);
        play(player, VQ2_GAME_DATA_FOLDER);
        EXPECT_EQ(player.failure(), "");
        EXPECT_TRUE(player.reachedGoal());
    }
};

} // namespace

// A flashback run from the score screen, as a player who has seen every place: one item a
// location, and the automatic portal on to the next, through eight locations. The first three
// locations warm the game up; at every later one the resident size stays within 10 MB of where
// it stood at the third, the loaded sections are no more than there (the place left behind goes,
// animations and all), and the nodes, modifiers, textures and Lua heap stay within what one
// location holds more than another.
TEST_F(SoakTest, AFlashbackRunKeepsMemoryFlatFromLocationToLocation)
{
    if (kPlaythroughUnderSanitizers)
        GTEST_SKIP() << "the soak's figures mean nothing under the sanitizers, and its time is the sanitizer pass's";
    LevelMemoryLog log;
    // Clicks go round each item's points until one takes: a hollow thing (a crescent) is missed in
    // its middle, and a run held at one place would measure no moves.
    auto knowledge = std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER);
    playFor("scene:SCENE_FLASHBACKHIGHSCORES", "end", 1000000, 8, 15 * 60 * 1000, "soak-flashback",
            findListedItemsUpTo(knowledge, std::numeric_limits<int>::max()), log);
    printEntries(log.entries());
    const std::vector<LevelMemoryLog::Entry>& levels = log.entries();
    ASSERT_GE(levels.size(), 4u) << "the run reached too few locations to compare";
    const MemoryFigures& warm = levels[2].figures;
    for (size_t i = 3; i < levels.size(); ++i) {
        const MemoryFigures& now = levels[i].figures;
        const std::string where = levels[i].level + " (location " + std::to_string(levels[i].levelNumber) + ")";
        EXPECT_LE(now.residentKb, warm.residentKb + 10 * 1024) << where;
        EXPECT_LE(now.sections.size(), warm.sections.size()) << where;
        EXPECT_LE(now.nodes, warm.nodes + warm.nodes / 4) << where;
        EXPECT_LE(now.modifiers, warm.modifiers + warm.modifiers / 4) << where;
        EXPECT_LE(now.textures, warm.textures + warm.textures / 4) << where;
        EXPECT_LE(now.luaKb, warm.luaKb + warm.luaKb / 4) << where;
    }
}

// The same story level started afresh, once to warm the game up and twice more: at the same
// moment of the level the game holds exactly what it held the time before.
TEST_F(SoakTest, AStoryLevelStartedAgainHoldsWhatItHeldBefore)
{
    if (kPlaythroughUnderSanitizers)
        GTEST_SKIP() << "the soak's figures mean nothing under the sanitizers, and its time is the sanitizer pass's";
    std::vector<LevelMemoryLog::Entry> starts;
    for (int i = 0; i < 3; ++i) {
        LevelMemoryLog log;
        playFor("level:Candy:story", "story:Candy", 500, std::numeric_limits<size_t>::max(), 5 * 60 * 1000, "soak-story",
                findListedItems(std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER)), log);
        ASSERT_FALSE(log.entries().empty()) << "start " << i + 1 << " never settled";
        starts.push_back(log.entries().front());
    }
    printEntries(starts);
    const MemoryFigures& before = starts[1].figures;
    const MemoryFigures& now = starts[2].figures;
    EXPECT_EQ(now.nodes, before.nodes);
    EXPECT_EQ(now.modifiers, before.modifiers);
    EXPECT_EQ(now.textures, before.textures);
    EXPECT_EQ(now.sections, before.sections);
    EXPECT_NEAR(now.luaKb, before.luaKb, 16);
}

} // namespace SoakTest
