// A search at a player's pace: the twelve levels of the first-look kit (six places, each by day and
// by night), each played from its first moment by a player who finds one listed item every ten
// seconds of play (a list of twelve names takes two minutes, of ten, on a sleeper's start level
// with its two minutes' clock, a minute and forty seconds), catches a sheep
// as soon as one has faded in, and confirms whatever dialog opens. Played so, the game's other
// parts come into play before the list is done: a pie fills (its power-up's button takes clicks)
// and a sheep is caught while names are still on the list. The figures of each level are printed.
#include "FirstLookLevels.h"
#include "SeededRunSupport.h"

#include "gui/Button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace VQ2Test;

namespace PacedSearchTest {
namespace {

constexpr int kPacedFrameMs = 100;
constexpr int kFindEveryMs = 10000;
// How long after a click a player sees that it struck no name off.
constexpr int kMissSeenMs = 1500;

// What one level gave.
struct PacedFigures {
    int lastFindMs = -1;       // play time of the last name struck from the list
    int firstPieFullMs = -1;   // play time at which the first pie filled
    int piesFilled = 0;        // the power-ups earned
    int sheepCaughtMs = -1;    // play time of the sheep's catch
    int namesLeftAtSheep = -1; // names still on the list then
    bool clockRanOut = false;
};

int namesOnTheList(const std::vector<NodeView>& nodes)
{
    int names = 0;
    for (const NodeView& node : nodes)
        names += node.name.rfind("LIST_ITEMS_", 0) == 0 && node.alpha > 0.99f && !node.text.empty();
    return names;
}

class PacedSearch : public SeededRunFixture {
protected:
    void SetUp() override
    {
        SeededRunFixture::SetUp();
        if (IsSkipped())
            return;
        environment.set("VQ2_FIXED_FRAME_MS", std::to_string(kPacedFrameMs));
    }

    PacedFigures playLevel(const KitLevel& level, const std::shared_ptr<const GameKnowledge>& knowledge)
    {
        seedPlayer(level.point);
        environment.set("FARWANDER_START", "level:" + level.place + ":story");
        ScriptedPlayer::Options options =
            runOptions("paced-" + level.id, kPacedFrameMs,
                       12 * 60 * 1000);
        options.actionGapMs = 300;
        options.drawEvery = 50;
        auto figures = std::make_shared<PacedFigures>();
        auto startMs = std::make_shared<int>(-1);
        auto lastFindMs = std::make_shared<int>(-1);
        auto names = std::make_shared<int>(-1);
        auto ready = std::make_shared<std::vector<bool>>(3, false);
        // The level stands once its HUD has faded in; from then on the clock of the search runs.
        auto playing = [startMs](GameView& view) {
            if (view.currentSceneName() != "SCENE_GAME" || !view.openDialogs().empty())
                return false;
            VQ2::GameNode* hud = view.find("GAME_UI_BLUEPRINT");
            return hud && view.describe(hud).alpha > 0.99f && *startMs >= 0;
        };
        ScriptedPlayer player(options, [figures, names, startMs](GameView& view, ScriptedPlayer& self) {
            if (*startMs < 0)
                return false;
            const std::vector<std::string> open = view.openDialogs();
            figures->clockRanOut = figures->clockRanOut ||
                                   std::find(open.begin(), open.end(), "DIALOG_REPLAY") != open.end();
            return figures->clockRanOut || (*names == 0 && self.nowMs() - *startMs - figures->lastFindMs > 3000);
        });
        // Watches the list, the pies and the sheep every frame; acts on nothing.
        player.addTactic([figures, startMs, names, ready](GameView& view, ScriptedPlayer& self) {
            VQ2::GameNode* hud = view.find("GAME_UI_BLUEPRINT");
            if (view.currentSceneName() != "SCENE_GAME" || !hud || view.describe(hud).alpha < 0.99f)
                return false;
            if (*startMs < 0)
                *startMs = self.nowMs();
            const int now = self.nowMs() - *startMs;
            const int left = namesOnTheList(ScriptedPlayer::visibleNodes(view));
            if (*names >= 0 && left < *names)
                figures->lastFindMs = now;
            if (view.openDialogs().empty())
                *names = left;
            for (int pie = 0; pie < 3; ++pie) {
                auto* button = dynamic_cast<VQ2::Button*>(view.find("BUTTON_POWERUP_" + std::to_string(pie + 1)));
                const bool full = button && button->isEnabled();
                if (full && !(*ready)[static_cast<size_t>(pie)]) {
                    ++figures->piesFilled;
                    if (figures->firstPieFullMs < 0)
                        figures->firstPieFullMs = now;
                }
                (*ready)[static_cast<size_t>(pie)] = full;
            }
            return false;
        });
        player.addTactic(waitWhileASceneComesIn());
        player.addTactic(confirmDialogs());
        // The sheep, once it stands in full.
        player.addTactic([figures, startMs, names, playing](GameView& view, ScriptedPlayer& self) {
            if (!playing(view) || figures->sheepCaughtMs >= 0)
                return false;
            for (const NodeView& node : ScriptedPlayer::visibleNodes(view))
                if (node.name == "SHEEP" && node.width > 0 && node.alpha > 0.99f &&
                    view.click(node.x + node.width / 2, node.y + node.height / 2)) {
                    figures->sheepCaughtMs = self.nowMs() - *startMs;
                    figures->namesLeftAtSheep = *names;
                    return true;
                }
            return false;
        });
        // One listed item every so often. A click that struck no name off (something passing over
        // the item took it) is tried again a moment later, as a player who saw the item clicks it
        // again, not after another search.
        auto find = findItemsOnTheList(knowledge);
        auto namesAtClick = std::make_shared<int>(-1);
        player.addTactic([find, startMs, lastFindMs, names, namesAtClick, playing](GameView& view,
                                                                                    ScriptedPlayer& self) {
            if (!playing(view))
                return false;
            const int now = self.nowMs() - *startMs;
            const bool missed = *lastFindMs >= 0 && *names == *namesAtClick && now - *lastFindMs >= kMissSeenMs;
            if (now - std::max(*lastFindMs, 0) < kFindEveryMs && !missed)
                return false;
            if (!find(view, self))
                return false;
            *lastFindMs = now;
            *namesAtClick = *names;
            return true;
        });
        play(player, VQ2_GAME_DATA_FOLDER);
        EXPECT_EQ(player.failure(), "");
        EXPECT_TRUE(player.reachedGoal()) << "the level was not played to its end";
        return *figures;
    }
};

} // namespace

TEST_F(PacedSearch, PlayedAtAPlayersPaceEveryLevelFillsAPieAndLetsASheepBeCaughtWhileNamesAreLeft)
{
    if (kPlaythroughUnderSanitizers)
        GTEST_SKIP() << "the sanitizer pass plays the first sleeper's dream only";
    auto knowledge = std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER);
    int earned = 0, sheep = 0, levels = 0;
    for (const KitLevel& level : kitLevels()) {
        const std::string name = level.id + " " + level.place + (level.night ? " by night" : " by day");
        SCOPED_TRACE(name);
        const PacedFigures f = playLevel(level, knowledge);
        std::printf("%-20s list done at %4d s%s, power-ups earned %d (first at %d s), sheep caught at %d s with %d "
                    "names left\n",
                    name.c_str(), f.lastFindMs / 1000, f.clockRanOut ? " (clock ran out)" : "", f.piesFilled,
                    f.firstPieFullMs / 1000, f.sheepCaughtMs / 1000, f.namesLeftAtSheep);
        ++levels;
        earned += f.piesFilled;
        sheep += f.namesLeftAtSheep > 0;
        EXPECT_FALSE(f.clockRanOut);
        EXPECT_GE(f.piesFilled, 1) << "no pie filled before the list was done";
        EXPECT_GT(f.namesLeftAtSheep, 0) << "no sheep caught while names were left";
    }
    std::printf("%d levels: %d power-ups earned, a sheep caught with names left in %d\n", levels, earned, sheep);
}

} // namespace PacedSearchTest
