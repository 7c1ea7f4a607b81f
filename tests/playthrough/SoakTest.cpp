// The soak run: the scripted player plays flashback runs and story levels one after another for a
// bounded time, and the memory the game holds returns to its level after every level.
#include "PlaythroughSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
}

class SoakTest : public PlaythroughFixture {
protected:
    // Plays from the start request, as a player at the store tool's point, until it has played
    // for playMs of game time after the level's figures were taken (or the wall time is spent).
    void playFor(const std::string& start, const std::string& point, int playMs, double wallLimitMs,
                 const std::string& run, LevelMemoryLog& log)
    {
        environment.set("FARWANDER_START", start);
        ScriptedPlayer::Options options;
        options.pictureFolder = pictureFolder(run);
        options.frameMs = kPlaythroughFrameMs;
        options.limitMs = 60 * 60 * 1000;
        const double begin = soakWallMs();
        auto knowledge = std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER);
        bool stored = false;
        ScriptedPlayer player(options, [&](GameView& view, ScriptedPlayer& self) {
            if (!stored) {
                std::string error;
                stored = true;
                EXPECT_TRUE(becomeStoredPlayer(view, "Tester", point, error)) << error;
            }
            log.onFrame(view, self.nowMs());
            const bool played = !log.entries().empty() && self.nowMs() - log.entries().back().gameMs >= playMs;
            if (!played && soakWallMs() - begin < wallLimitMs)
                return false;
            view.screenshot(options.pictureFolder + "/end.png");
            return true;
        });
        player.addTactic(confirmDialogs());
        player.addTactic(playAgainFromFlashbackScores());
        player.addTactic(findListedItems(knowledge));
        play(player, VQ2_GAME_DATA_FOLDER);
        EXPECT_EQ(player.failure(), "");
        EXPECT_TRUE(player.reachedGoal());
    }
};

} // namespace

// Each round plays the same levels, each one started afresh as the developers' start hook
// opens it and played for a while: the first round warms the game up, and every later round
// must find memory where the one before left it.
TEST_F(SoakTest, FlashbackRunsAndStoryLevelsKeepMemoryFlat)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the soak's figures mean nothing under the sanitizers, and its time is the sanitizer pass's";
#endif
    struct SoakLevel {
        const char* start;
        const char* point;
    };
    const SoakLevel levels[] = {
        {"level:School:flashback", "end"},
        {"level:Candy:story", "story:Candy"},
        {"level:Penthouse:flashback", "end"},
    };
    constexpr int kRounds = 3;
    constexpr int kPlayMs = 3000;
    constexpr double kLevelWallMs = 60000;
    // rounds[r][l]: the figures of level l in round r.
    std::vector<std::vector<LevelMemoryLog::Entry>> rounds(kRounds);
    for (int round = 0; round < kRounds; ++round) {
        for (const SoakLevel& level : levels) {
            LevelMemoryLog log;
            playFor(level.start, level.point, kPlayMs, kLevelWallMs, "soak", log);
            ASSERT_FALSE(log.entries().empty()) << level.start << " never settled in round " << round + 1;
            rounds[round].push_back(log.entries().front());
            printEntries({log.entries().front()});
        }
    }

    long warmResident = 0;
    for (const LevelMemoryLog::Entry& entry : rounds[0])
        warmResident = std::max(warmResident, entry.figures.residentKb);
    for (int round = 1; round < kRounds; ++round) {
        for (size_t l = 0; l < rounds[round].size(); ++l) {
            const MemoryFigures& now = rounds[round][l].figures;
            const std::string where = std::string(levels[l].start) + " in round " + std::to_string(round + 1);
            // The resident size stays within 10 MB of the warmed-up game's.
            EXPECT_LE(now.residentKb, warmResident + 10 * 1024) << where;
            if (round < 2)
                continue;
            // The same level at the same moment holds what it held the round before: the same
            // nodes, modifiers, textures and loaded sections, and the Lua heap within a few
            // kilobytes.
            const MemoryFigures& before = rounds[round - 1][l].figures;
            EXPECT_EQ(now.nodes, before.nodes) << where;
            EXPECT_EQ(now.modifiers, before.modifiers) << where;
            EXPECT_EQ(now.textures, before.textures) << where;
            EXPECT_EQ(now.sections, before.sections) << where;
            EXPECT_NEAR(now.luaKb, before.luaKb, 16) << where;
        }
    }
}

} // namespace SoakTest
