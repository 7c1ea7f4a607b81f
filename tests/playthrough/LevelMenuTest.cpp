// The level's menu opened by its button through the window, on the game's own data, twice: at
// neither opening does the main thread load a resource at its lookup (the loader thread loaded the
// menu's pictures before) or draw a drawing state for the first time (a driver that builds a
// program for each state, as the software one does, would build it in that frame).
#include "SeededRunSupport.h"

#include "render/Renderer.h"
#include "resources/ResourceManager.h"
#include "scenegame/SceneGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VQ2Test;

namespace LevelMenuTest {
namespace {

// Game time the level plays before the menu is opened, and after each closing; how long an
// opening is watched from the press (the menu has faded in well before).
constexpr int kPlayBeforeMenuMs = 3000;
constexpr int kOpeningWatchedMs = 800;
constexpr int kOpenings = 2;

struct MainThreadWork {
    int loadsAtLookup = 0;
    int firstDrawnStates = 0;
};

MainThreadWork workSoFar(GameView& view)
{
    MainThreadWork work;
    if (VQ2::ResourceManager* resources = view.application().getResourceManager())
        work.loadsAtLookup = resources->loadsAtLookup();
    if (VQ2::Renderer* renderer = view.application().getRenderer())
        work.firstDrawnStates = renderer->drawStatesFirstDrawn;
    return work;
}

// One opening: whether the menu was seen open, and the work done so far at the press and once the
// opening was watched.
struct Opening {
    bool opened = false;
    MainThreadWork atPress, watched;
};

class LevelMenu : public SeededRunFixture {};

} // namespace

TEST_F(LevelMenu, OpeningItLoadsNothingAtItsLookupAndDrawsNoStateForTheFirstTime)
{
    seedPlayer("bonus");
    environment.set("FARWANDER_START", "level:Cottage:story");
    ScriptedPlayer::Options options = runOptions("level-menu", kPlaythroughFrameMs, 60 * 1000);
    // Every frame drawn: what an opening draws is what is counted. The menu is pictured once it
    // was watched.
    options.drawEvery = 1;
    options.pictureDelayMs = kOpeningWatchedMs + 100;
    enum class Step { Play, Open, Close } step = Step::Play;
    int since = -1;
    std::vector<Opening> openings;
    ScriptedPlayer player(options, [&](GameView& view, ScriptedPlayer&) {
        return static_cast<int>(openings.size()) == kOpenings && step == Step::Play && view.openDialogs().empty();
    });
    player.addTactic([&](GameView& view, ScriptedPlayer& self) {
        auto* scene = dynamic_cast<SceneGame*>(view.currentScene());
        if (!scene || scene->getState() != VQ2::Scene::kActive)
            return false;
        const std::vector<std::string> dialogs = view.openDialogs();
        switch (step) {
        case Step::Play:
            if (!dialogs.empty() || static_cast<int>(openings.size()) == kOpenings)
                return false;
            if (since < 0)
                since = self.nowMs();
            if (self.nowMs() - since < kPlayBeforeMenuMs || !ScriptedPlayer::clickFirst(view, {"BUTTON_MENU"}))
                return false;
            openings.push_back({false, workSoFar(view), {}});
            step = Step::Open;
            since = self.nowMs();
            return true;
        case Step::Open:
            openings.back().opened = openings.back().opened || dialogs == std::vector<std::string>{"DIALOG_MENU"};
            if (self.nowMs() - since < kOpeningWatchedMs)
                return false;
            openings.back().watched = workSoFar(view);
            step = Step::Close;
            return ScriptedPlayer::clickFirst(view, {"BUTTON_RESUMEGAME"}, "DIALOG_MENU");
        case Step::Close:
            if (!dialogs.empty())
                return ScriptedPlayer::clickFirst(view, {"BUTTON_RESUMEGAME"}, "DIALOG_MENU");
            step = Step::Play;
            since = self.nowMs();
            return false;
        }
        return false;
    });
    play(player, VQ2_GAME_DATA_FOLDER);
    EXPECT_EQ(player.failure(), "");
    EXPECT_TRUE(player.reachedGoal());
    ASSERT_EQ(static_cast<int>(openings.size()), kOpenings);
    for (size_t i = 0; i < openings.size(); ++i) {
        SCOPED_TRACE("opening " + std::to_string(i + 1));
        const Opening& opening = openings[i];
        EXPECT_TRUE(opening.opened);
        EXPECT_EQ(opening.watched.loadsAtLookup - opening.atPress.loadsAtLookup, 0)
            << "resources loaded at their lookup while the menu opened";
        EXPECT_EQ(opening.watched.firstDrawnStates - opening.atPress.firstDrawnStates, 0)
            << "drawing states drawn for the first time while the menu opened";
    }
}

} // namespace LevelMenuTest
