// The screen check: the game on its generated data, gone through as a player meets it. Six runs
// explore every screen they can reach by pressing controls (ScreenExplorer.h says what is checked
// there): a level in each mode opened by the start hook, and the game's own start with a player
// at another point each (none yet, bonus mode open, the end of the story); a few keys and
// play-scene events open the screens no control opens. Every screen's picture goes to
// build/screen-check/, with a contact sheet of them all and a report: what each press changed,
// how long each run took, the scenes and dialogs not opened, and the faults found.
//
// A fault that is known and being mended elsewhere is listed in kKnownScreenFaults; any other
// fails the test, named with its screen, control and picture.
#include "ScreenExplorer.h"
#include "SeededRunSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace VQ2Test;

namespace ScreenCheckTest {
namespace {

// A finding of the check, by the place (a part of its name), the node and the check, with why
// it is let pass.
struct ScreenFinding {
    const char* place;
    const char* node;
    const char* check;
    const char* why;
};

// What the game does by design.
const ScreenFinding kScreenDesign[] = {
    {"DIALOG_PLAYERSELECT", "NAME_SLOT", "no effect", "choosing the player already chosen changes nothing"},
    {"DIALOG_CREDITS", "(Label)", "label fit", "the credits scroll in from below the screen, clipped to their window"},
};

// Faults found and not yet mended: empty this list as their mends come in.
const std::vector<ScreenFinding> kKnownScreenFaults = {};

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
    const char* start = ""; // the start hook's request, empty for the game's own start
    int maxDepth = 7;       // presses followed from the start at most
};

// The screens no control opens, by the place they are opened at: in a level the pause (Ctrl+P,
// as when the window loses the focus) and the level's menu (Escape), and the offer to share a
// flashback run's result (the play scene's own event at the run's end).
std::vector<ScreenAction> screenCheckExtras(const std::string& place)
{
    if (place == "SCENE_GAME:story" || place == "SCENE_GAME:bonus")
        return {{ScreenAction::kKey, "Ctrl+P"}, {ScreenAction::kKey, "Escape"}};
    if (place == "SCENE_GAME:flashback")
        return {{ScreenAction::kKey, "Escape"}, {ScreenAction::kEvent, "ShowShareHighScores"}};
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
        {"story", "bonus", "SCENE_GAME:story", {}, "level:Candy:story", 3},
        {"bonus-level", "bonus", "SCENE_GAME:bonus", {}, "level:Snow:bonus", 3},
        {"flashback", "bonus", "SCENE_GAME:flashback", {}, "level:Cottage:flashback", 4},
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
        options.maxDepth = run.maxDepth;
        options.onTheWay = run.onTheWay;
        options.extraActions = screenCheckExtras;
        // Removing the player and quitting end what the way back needs: they come last.
        options.lastPresses = {"CTEXT_REMOVE_PLAYER/BUTTON_YES", "DIALOG_QUIT/BUTTON_YES"};
        // A map portrait's press cannot be told from the map's own blinking, and each way back to
        // the map waits out its three-second intro; the levels its play buttons open have runs of
        // their own.
        options.skipped = {"SCENE_MAP/BTN_CHAR_*", "SCENE_MAP/BTN_BONUS_*", "SCENE_MAP/BUTTON_PLAY",
                           "SCENE_MAP/BUTTON_BONUS_PLAY"};
        environment.set("FARWANDER_START", run.start);
        ScreenExplorer explorer(options, shared);
        ASSERT_TRUE(VQ2::Platform::setCurrentDirectory(VQ2_GAME_DATA_FOLDER));
        const auto began = std::chrono::steady_clock::now();
        runGame(explorer);
        EXPECT_EQ(explorer.failure(), "");
        const auto seconds =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count() /
            1000.0;
        shared.reached.push_back(std::string("run ") + run.name + " took " + std::to_string(seconds) + " s");
    }

    EXPECT_TRUE(writeContactSheet((folder / "contact-sheet.png").string(), shared.thumbnails));
    std::ofstream report(folder / "report.txt");
    report << "Screens reached (" << shared.reached.size() << "), " << shared.presses << " presses:\n";
    for (const std::string& line : shared.reached)
        report << "  " << line << "\n";
    // The scenes and dialogs the data define that no run opened (those behind a known fault, or
    // opened only at a level's end).
    const std::regex screenName("(SCENE|DIALOG)_[A-Z0-9_]+"), definedName("id=\"((SCENE|DIALOG)_[A-Z0-9_]+)\"");
    std::set<std::string> opened;
    for (const std::string& line : shared.reached)
        for (std::sregex_iterator it(line.begin(), line.end(), screenName), end; it != end; ++it)
            opened.insert(it->str());
    report << "\nNot opened:";
    for (const char* file : {"scenes.xml", "dialogs.xml"}) {
        std::ifstream in(std::filesystem::path(VQ2_GAME_DATA_FOLDER) / "properties" / file);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator it(text.begin(), text.end(), definedName), end; it != end; ++it)
            if (!opened.count((*it)[1].str()))
                report << " " << (*it)[1].str();
    }
    report << "\n\nFaults:\n";
    for (const ScreenViolation& violation : shared.violations) {
        if (listed(violation, std::begin(kScreenDesign), std::end(kScreenDesign)))
            continue;
        const bool known =
            listed(violation, kKnownScreenFaults.data(), kKnownScreenFaults.data() + kKnownScreenFaults.size());
        const std::string line = violation.screen + " | " + violation.node + " | " + violation.check + " | " +
                                 violation.detail + " | " + violation.picture;
        report << (known ? "  known: " : "  NEW:   ") << line << "\n";
        EXPECT_TRUE(known) << line;
    }
}

} // namespace ScreenCheckTest
