// The screen check: the game on its generated data, gone through as a player meets it. Four runs,
// each from a player at another point (none yet, bonus mode open, the end of the story), explore
// every screen they can reach by pressing controls (ScreenExplorer.h says what is checked there),
// and a few keys and play-scene events open the screens no control opens. Every screen's picture
// goes to build/screen-check/, with a contact sheet of them all and a report of what was found.
//
// A fault that is known and being mended elsewhere is listed in kKnownScreenFaults; any other
// fails the test, named with its screen, control and picture.
#include "ScreenExplorer.h"
#include "SeededRunSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace VQ2Test;

namespace ScreenCheckTest {
namespace {

// A finding of the check that is no fault, with the reason: the place (a part of its name), the
// node and the check.
struct ScreenFinding {
    const char* place;
    const char* node;
    const char* check;
};

// What the game does by design.
const ScreenFinding kScreenDesign[] = {
    // The player already chosen: choosing it again changes nothing.
    {"DIALOG_PLAYERSELECT", "NAME_SLOT", "no effect"},
};

// Faults found and being mended elsewhere.
const ScreenFinding kKnownScreenFaults[] = {
    {"SCENE_FLASHBACKHIGHSCORES", "BUTTON_MAINMENU & BUTTON_PLAY", "overlap"},
};

bool listed(const ScreenViolation& violation, const ScreenFinding* begin, const ScreenFinding* end)
{
    return std::any_of(begin, end, [&](const ScreenFinding& finding) {
        return violation.check == finding.check && violation.node == finding.node &&
               violation.screen.find(finding.place) != std::string::npos;
    });
}

// A run: the player it begins with, the place its way begins at, the places pictured before.
struct ScreenRun {
    const char* name;
    const char* point; // the player-store tool's point; empty for a first start
    const char* beginAt;
    std::set<std::string> onTheWay;
};

// The screens no control opens, by the place they are opened at: the pause (Ctrl+P, as when the
// window loses the focus) and the level summary (F11) in a story level, the offer to share a
// flashback run's result (the play scene's own event at the run's end).
std::vector<ScreenAction> screenCheckExtras(const std::string& place)
{
    if (place == "SCENE_GAME:story")
        return {{ScreenAction::kKey, "Ctrl+P"}, {ScreenAction::kKey, "F11"}};
    if (place == "SCENE_GAME:flashback")
        return {{ScreenAction::kEvent, "ShowShareHighScores"}};
    return {};
}

class ScreenCheck : public SeededRunFixture {};

} // namespace

TEST_F(ScreenCheck, EveryScreenAndControlOfTheGeneratedDataWorksAsAPlayerMeetsIt)
{
    if (kPlaythroughUnderSanitizers)
        GTEST_SKIP() << "the sanitizer pass plays the first sleeper's dream only";
    const std::filesystem::path folder = std::filesystem::path(VQ2_BUILD_DIR) / "screen-check";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const char* home = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(home, nullptr);

    const ScreenRun runs[] = {
        {"first-start", "", "SCENE_SELECTION+DIALOG_NEWPLAYER", {"SCENE_SPLASH", "SCENE_LOAD"}},
        {"bonus", "bonus", "SCENE_SELECTION", {}},
        {"end", "end", "SCENE_SELECTION", {}},
    };
    ScreenExplorer::Shared shared;
    for (const ScreenRun& run : runs) {
        SCOPED_TRACE(run.name);
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        if (*run.point)
            seedPlayer(run.point);
        ScreenExplorer::Options options;
        options.run = run.name;
        options.pictureFolder = folder.string();
        options.frameMs = kSeededRunFrameMs;
        options.beginAt = run.beginAt;
        options.onTheWay = run.onTheWay;
        options.extraActions = screenCheckExtras;
        // Removing the player and quitting end what the way back needs: they come last.
        options.lastPresses = {"CTEXT_REMOVE_PLAYER/BUTTON_YES", "DIALOG_QUIT/BUTTON_YES"};
        ScreenExplorer explorer(options, shared);
        ASSERT_TRUE(VQ2::Platform::setCurrentDirectory(VQ2_GAME_DATA_FOLDER));
        runGame(explorer);
        EXPECT_EQ(explorer.failure(), "");
    }

    EXPECT_TRUE(writeContactSheet((folder / "contact-sheet.png").string(), shared.thumbnails));
    std::ofstream report(folder / "report.txt");
    report << "Screens reached (" << shared.reached.size() << "), " << shared.presses << " presses:\n";
    for (const std::string& line : shared.reached)
        report << "  " << line << "\n";
    report << "\nFaults:\n";
    for (const ScreenViolation& violation : shared.violations) {
        if (listed(violation, std::begin(kScreenDesign), std::end(kScreenDesign)))
            continue;
        const bool known = listed(violation, std::begin(kKnownScreenFaults), std::end(kKnownScreenFaults));
        const std::string line = violation.screen + " | " + violation.node + " | " + violation.check + " | " +
                                 violation.detail + " | " + violation.picture;
        report << (known ? "  known: " : "  NEW:   ") << line << "\n";
        EXPECT_TRUE(known) << line;
    }
}

} // namespace ScreenCheckTest
