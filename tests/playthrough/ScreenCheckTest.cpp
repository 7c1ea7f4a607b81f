// The screen check: the game on its generated data, gone through as a player meets it. Nine runs,
// each a test of its own on an X server of its own so that they go side by side, explore every
// screen they can reach by pressing controls (ScreenExplorer.h says what is checked there): a
// level in each mode opened by the start hook, and the game's own start with a player at another
// point each (none yet, bonus mode open, the end of the story, a dream under way to its summary),
// and the longest list the data ask for, played to its end.
// A few keys and play-scene events open the screens no control opens, and plays of a scripted
// player lead where only playing does (a level's items found, its clock run out, a dream to its
// end). Each run names the scenes and dialogs of the data it opens and fails when one stays
// closed; together the runs name every scene and dialog the data define (ScreenCheckCoverage).
// Every screen's picture goes to build/screen-check/<run>/, with a contact sheet of them all and
// a report: what each press changed, what was opened and the faults found.
//
// A finding the game has by design is listed in kScreenDesign. A fault known and being mended on
// another branch is listed in kKnownScreenFaults until its mend comes in; any other fails the
// test, named with its screen, node, check and picture.
#include "PrivateDisplay.h"
#include "ScreenExplorer.h"
#include "SeededRunSupport.h"

#include "app/Application.h"
#include "gui/Scene.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"
#include "script/LuaState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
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
    {"SCENE_GAME", "COVER_*", "empty panel", "a portal's cover is a misty picture that hides where it leads"},
    {"DIALOG_SCORING", "LABEL_TIMER_COLON", "label cut",
     "the colon's box is its font's whole line, taller than the time's plate; its glyph stands on the plate"},
    {"DIALOG_SCORING", "SUMM_UNLOCK_OV", "drawn over",
     "the time's digits stand on its plate beside the colon; how many pixels they change there goes with the "
     "place's picture the half-clear plate lies over"},
    {"DIALOG_CREDITS", "(Label)", "drawn over", "the credits roll under the mask's frame, which hides them at its edges"},
    {"SCENE_MAP", "CHAR_BANNER", "drawn over",
     "the pane's rim is drawn over the ribbon's tails, as over the portrait and the buttons it frames"},
};

// Faults found and being mended on another branch: each entry goes once its mend is in.
const std::vector<ScreenFinding> kKnownScreenFaults = {};

// A finding's node or check "*" stands for any; a node ending in "*" for any of that beginning.
bool listed(const ScreenViolation& violation, const ScreenFinding* begin, const ScreenFinding* end)
{
    return std::any_of(begin, end, [&](const ScreenFinding& finding) {
        const auto matches = [](const char* listed, const std::string& found) {
            const std::string pattern(listed);
            return pattern == "*" || found == pattern ||
                   (pattern.back() == '*' && found.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0);
        };
        return matches(finding.check, violation.check) && matches(finding.node, violation.node) &&
               violation.screen.find(finding.place) != std::string::npos;
    });
}

// A run: the player it begins with, how the game starts, the place its way begins at, the places
// pictured before it, and the scenes and dialogs it opens.
struct ScreenRun {
    const char* name;
    const char* point; // the player-store tool's point; empty for a first start
    const char* start; // the start hook's request, empty for the game's own start
    const char* beginAt;
    std::set<std::string> onTheWay;
    int maxDepth; // presses followed from the start at most
    std::vector<std::string> opens;
    std::set<std::string> skipped = {}; // presses this run leaves to the others, as "TOP/CONTROL"
    const char* seed = "";              // the run's own random seed, empty for the tests' own
};

// The main menu's presses but the way to the map.
const std::set<std::string> kMenuButPlay = {"SCENE_SELECTION/BUTTON_FLASHBACK_STARTMODE",
                                            "SCENE_SELECTION/BUTTON_EXTRAS",
                                            "SCENE_SELECTION/BUTTON_HOWTOPLAY",
                                            "SCENE_SELECTION/BUTTON_SETTINGS",
                                            "SCENE_SELECTION/BUTTON_QUIT",
                                            "SCENE_SELECTION/BUTTON_CHANGENAME",
                                            "SCENE_SELECTION/BUTTON_HIGHSCORES",
                                            "SCENE_SELECTION/BUTTON_PLAYPORTALHOPPING"};
// The same with one of them pressed after all, and other presses left out.
std::set<std::string> menuButPlayAnd(const std::string& kept, const std::set<std::string>& more = {})
{
    std::set<std::string> presses = kMenuButPlay;
    presses.erase("SCENE_SELECTION/" + kept);
    presses.insert(more.begin(), more.end());
    return presses;
}
const std::set<std::string> kMenuButPlayAndPortalHopping = menuButPlayAnd("BUTTON_PLAYPORTALHOPPING");

const ScreenRun kScreenRuns[] = {
    {"first-start",
     "",
     "",
     "SCENE_SELECTION+DIALOG_NEWPLAYER",
     {"SCENE_SPLASH", "SCENE_LOAD"},
     7,
     {"SCENE_SPLASH", "SCENE_LOAD", "SCENE_SELECTION", "SCENE_VIGNETTE", "SCENE_MAP", "SCENE_FLASHBACKHIGHSCORES",
      "DIALOG_NEWPLAYER", "DIALOG_PLAYERSELECT", "DIALOG_YESNO", "DIALOG_QUIT", "DIALOG_EXTRAS", "DIALOG_CREDITS",
      "DIALOG_HELP", "DIALOG_SETTINGS", "DIALOG_TUTORIAL_SELECTION_1"}},
    // The first dream, from its first level: its tips, the level's menus, the clock run out.
    {"story-level",
     "story:Cottage",
     "level:Cottage:story",
     "SCENE_GAME:story",
     {},
     3,
     {"SCENE_GAME", "DIALOG_TUTORIAL_FIRSTSCENE_START", "DIALOG_TUTORIAL_FIRSTSCENE_END", "DIALOG_MENU", "DIALOG_PAUSE",
      "DIALOG_REPLAY"}},
    // The first dream played on from its first level: its first wormhole leads to the second place,
    // where the hints' tip greets the player, and a sheep peeks into one of its places. The level's
    // own presses and the tips' are the story level's.
    {"second-place",
     "story:Cottage",
     "level:Cottage:story",
     "SCENE_GAME:story+DIALOG_TUTORIAL_FIRSTSCENE_START",
     {},
     1,
     {"DIALOG_TUTORIAL_SECONDSCENE_HINTS", "DIALOG_SHEEP"},
     {"SCENE_GAME/*", "DIALOG_TUTORIAL_FIRSTSCENE_START/*", "DIALOG_TUTORIAL_SECONDSCENE_HINTS/*"},
     // Sheep peek into a level or not by its coin flip as it starts: a seed under which they do.
     "11"},
    // The map the monocle leads back to is pressed by the runs of the map.
    {"bonus-level",
     "bonus",
     "level:Snow:bonus",
     "SCENE_GAME:bonus",
     {},
     3,
     {"DIALOG_TUTORIAL", "DIALOG_EXIT_BONUS", "DIALOG_MONOCLE"},
     {"SCENE_MAP/*"}},
    {"flashback-level",
     "flashback",
     "level:Cottage:flashback",
     "SCENE_GAME:flashback",
     {},
     4,
     {"DIALOG_DEJAVU_INTRO", "DIALOG_EXIT_DEJAVU", "DIALOG_SHAREHIGHSCORES_ONLINE", "DIALOG_DEJAVU_DEADEND"}},
    // The menu's other presses, the same for every player, are the first start's.
    // The map comes back in story mode once its bonus tip was seen: the way back cannot reach the
    // bonus map's story button, which the bonus level's run presses.
    {"bonus-point",
     "bonus",
     "",
     "SCENE_SELECTION",
     {},
     7,
     {"DIALOG_TUTORIAL_SWITCHTOBONUSMODE"},
     menuButPlayAnd("", {"SCENE_MAP/BUTTON_STORY"})},
    {"the-end",
     "end",
     "",
     "SCENE_SELECTION",
     {},
     7,
     {"DIALOG_TUTORIAL_GAME_OVER", "DIALOG_TROPHY"},
     kMenuButPlayAndPortalHopping},
    // The fourth dream, under way at another sleeper's place: the map's déjà-vu tip and the
    // question when that sleeper is chosen, the monocle's tip at the first level's end, the
    // dream's summary and the bonus tip on the way back to the map.
    // The dream cannot be played again: nothing after its summary is pressed, which would need
    // the way back through it.
    {"level-summary",
     "story:Junk:3",
     "",
     "SCENE_SELECTION",
     {},
     4,
     {"DIALOG_DEJAVU_UNLOCK", "DIALOG_EXIT_STORYMODE", "DIALOG_MONOCLE2", "DIALOG_SCORING"},
     kMenuButPlay},
    // The longest list the data ask for: a story level once four dreamers are awake lists sixteen
    // names, as many as the list holds. The level's own presses are the story level's; the run
    // plays the list to its end and looks at the level's end, its words over the wormholes that
    // open.
    {"longest-list", "story:Snow:4", "level:Snow:story", "SCENE_GAME:story", {}, 1, {"SCENE_GAME"}, {"SCENE_GAME/*"}},
};

const ScreenRun& screenRun(const std::string& name)
{
    for (const ScreenRun& run : kScreenRuns)
        if (run.name == name)
            return run;
    throw std::invalid_argument("no screen check run " + name);
}

// The screens no control opens, by the run and the place they are opened at: in a level the pause
// (Ctrl+P, as when the window loses the focus) and the level's menu (Escape), the offer to share
// a flashback run's result (the play scene's own event at the run's end), and the plays.
std::vector<ScreenAction> screenCheckExtras(GameView& view, const std::string& run, const std::string& place)
{
    const auto play = [](const char* name) { return ScreenAction{ScreenAction::kPlay, name}; };
    if (place == "SCENE_GAME:story" && run == "story-level")
        return {{ScreenAction::kKey, "Ctrl+P"},
                {ScreenAction::kKey, "Escape"},
                play("the items found"),
                play("the clock run out")};
    if (place == "SCENE_GAME:story+DIALOG_TUTORIAL_FIRSTSCENE_START" && run == "second-place")
        return {play("a sheep caught")};
    if (place == "SCENE_GAME:story" && run == "longest-list")
        return {play("the longest list found")};
    if (place == "SCENE_GAME:bonus")
        return {{ScreenAction::kKey, "Ctrl+P"}, {ScreenAction::kKey, "Escape"}, play("the riddles answered")};
    if (place == "SCENE_GAME:flashback")
        // The offer to share ends the run when it closes: it comes last.
        return {{ScreenAction::kKey, "Escape"},
                play("the run to its dead end"),
                {ScreenAction::kEvent, "ShowShareHighScores"}};
    if (place == "SCENE_VIGNETTE")
        return {play("the vignette read")};
    if (place == "SCENE_SELECTION" && run == "the-end")
        return {play("a trophy won")};
    // While the dream is under way, the sleeper whose place it has reached is chosen in its stead
    // (its portrait, pressed as any, is left out of the map's presses for its blinking), and the
    // dream is played on.
    if (place == "SCENE_MAP" && run == "level-summary") {
        VQ2::PlayerManager* players = view.application().getPlayerManager();
        auto* player = players ? dynamic_cast<FarwanderPlayer*>(players->getCurrentPlayer().get()) : nullptr;
        if (player && player->findActiveSleeper() >= 0 &&
            player->m_sleepers[size_t(player->findActiveSleeper())].m_sleeperState == 3)
            return {{ScreenAction::kControl, "BTN_CHAR_7"}, play("the dream")};
    }
    return {};
}

// The plays, by name.
std::map<std::string, ScreenPlay> screenCheckPlays()
{
    auto knowledge = std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER);
    auto riddles = std::make_shared<const RiddleBook>(VQ2_GAME_DATA_FOLDER);
    std::map<std::string, ScreenPlay> plays;
    plays["the items found"] = {"SCENE_GAME:story+DIALOG_TUTORIAL_FIRSTSCENE_END", [knowledge](ScriptedPlayer& player) {
                                    player.addTactic(findItemsOnTheList(knowledge));
                                }};
    // The clock runs out while the player does nothing.
    plays["the clock run out"] = {"SCENE_GAME:story+DIALOG_REPLAY", nullptr, 4 * 60 * 1000};
    // A sheep peeks into one of the dream's places: the player plays on (past the first level's
    // tips and its sheep, through the wormhole to the hints' tip) until one does, waits while it
    // fades in, and catches it.
    plays["a sheep caught"] = {"SCENE_GAME:story+DIALOG_SHEEP", [knowledge](ScriptedPlayer& player) {
                                   auto hintsShown = std::make_shared<bool>(false);
                                   player.addTactic([hintsShown](GameView& view, ScriptedPlayer&) {
                                       const std::vector<std::string> open = view.openDialogs();
                                       if (std::find(open.begin(), open.end(), "DIALOG_TUTORIAL_SECONDSCENE_HINTS") !=
                                           open.end())
                                           *hintsShown = true;
                                       if (!open.empty() || !*hintsShown)
                                           return false;
                                       for (const NodeView& node : ScriptedPlayer::visibleNodes(view))
                                           if (node.name == "SHEEP" && node.width > 0)
                                               return node.alpha < 0.99f ||
                                                      view.click(node.x + node.width / 2, node.y + node.height / 2);
                                       return false;
                                   });
                                   player.addTactic(waitWhileASceneComesIn());
                                   player.addTactic(confirmDialogs());
                                   player.addTactic(findItemsOnTheList(knowledge));
                                   player.addTactic(takeAWormhole());
                               }};
    // The level shows every name its list holds, and is played to its end: the words of the
    // level's end stand (a second and a half after they came, when the wormholes have opened).
    auto endAt = std::make_shared<int>(-1);
    plays["the longest list found"] = {
        "SCENE_GAME:story",
        [knowledge](ScriptedPlayer& player) {
            auto looked = std::make_shared<bool>(false);
            player.addFault([looked](GameView& view, ScriptedPlayer&) {
                VQ2::GameNode* hud = view.find("GAME_UI_BLUEPRINT");
                if (*looked || !hud || view.describe(hud).alpha < 0.99f)
                    return std::string();
                *looked = true;
                int names = 0, holds = 0;
                for (VQ2::GameNode* label = view.find("LIST_ITEMS_" + std::to_string(holds + 1)); label;
                     label = view.find("LIST_ITEMS_" + std::to_string(holds + 1))) {
                    ++holds;
                    names += view.describe(label).visible && !view.describe(label).text.empty() ? 1 : 0;
                }
                return names == holds ? std::string()
                                      : "the level lists " + std::to_string(names) + " names; the list holds " +
                                            std::to_string(holds);
            });
            player.addTactic(findItemsOnTheList(knowledge));
        },
        6 * 60 * 1000,
        false,
        [endAt](GameView& view, int nowMs) {
            VQ2::GameNode* words = view.find("LEVEL_COMPLETE");
            if (!words || !view.describe(words).visible || view.describe(words).alpha < 0.99f)
                return false;
            if (*endAt < 0)
                *endAt = nowMs;
            return nowMs - *endAt >= 1500;
        },
        true};
    plays["the riddles answered"] = {"SCENE_GAME:bonus+DIALOG_MONOCLE", [knowledge, riddles](ScriptedPlayer& player) {
                                         player.addTactic(answerRiddles(knowledge, riddles));
                                     }};
    // The run goes on from place to place until one leads only to places the player has not seen.
    plays["the run to its dead end"] = {
        "SCENE_GAME:flashback+DIALOG_DEJAVU_DEADEND",
        [knowledge](ScriptedPlayer& player) { player.addTactic(findListedItemsUpTo(knowledge, 1000)); }};
    plays["the vignette read"] = {"SCENE_MAP", [](ScriptedPlayer& player) {
                                      player.addTactic(clickIn("SCENE_VIGNETTE", {"VIG_CONTINUE_BUTTON"}));
                                  }};
    // The game wins no trophy of its own yet: the scripts' award is called as a win would call it.
    plays["a trophy won"] = {"SCENE_SELECTION+DIALOG_TROPHY", [](ScriptedPlayer& player) {
                                 auto awarded = std::make_shared<bool>(false);
                                 player.addTactic([awarded](GameView& view, ScriptedPlayer&) {
                                     // Won on the menu once it stands, as a win there would be: a notice
                                     // opened while the scene still comes in is gone when it arrives.
                                     if (*awarded || view.currentSceneName() != "SCENE_SELECTION" ||
                                         !sceneStands(view) || !view.openDialogs().empty())
                                         return false;
                                     *awarded = true;
                                     // The menu standing on the screen, not another of that name.
                                     VQ2::LuaState* lua = view.application().getLuaState();
                                     lua->getGlobals()["screenCheckScene"] = view.currentScene()->getLuaVar();
                                     lua->doString("gainTrophy(screenCheckScene, 'TEXT_TUTORIAL_13')");
                                     return true;
                                 });
                             }};
    plays["the dream"] = {"SCENE_GAME:story+DIALOG_SCORING",
                          [knowledge](ScriptedPlayer& player) {
                              player.addTactic(waitWhileASceneComesIn());
                              player.addTactic(confirmDialogs());
                              player.addTactic(clickIn("SCENE_MAP", {"BUTTON_CONTINUE"}));
                              player.addTactic(findItemsOnTheList(knowledge));
                              player.addTactic(takeAWormhole());
                          },
                          12 * 60 * 1000, true};
    return plays;
}

// The scenes and dialogs the data define.
std::set<std::string> screensOfTheData()
{
    std::set<std::string> names;
    const std::regex defined("id=\"((SCENE|DIALOG)_[A-Z0-9_]+)\"");
    for (const char* file : {"scenes.xml", "dialogs.xml"}) {
        std::ifstream in(std::filesystem::path(VQ2_GAME_DATA_FOLDER) / "properties" / file);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator it(text.begin(), text.end(), defined), end; it != end; ++it)
            names.insert((*it)[1].str());
    }
    return names;
}

// A run of the check on an X server of its own.
class ScreenCheckRun : public SeededRunFixture {
protected:
    void SetUp() override
    {
        SeededRunFixture::SetUp();
        if (IsSkipped())
            return;
        display = std::make_unique<PrivateDisplay>();
        ASSERT_FALSE(display->name().empty()) << "The run's own X server did not start. " << display->error();
        environment.set("DISPLAY", display->name());
    }

    void check(const std::string& name)
    {
        if (kPlaythroughUnderSanitizers)
            GTEST_SKIP() << "the sanitizer pass plays the first sleeper's dream only";
        const ScreenRun& run = screenRun(name);
        const std::filesystem::path folder = std::filesystem::path(VQ2_BUILD_DIR) / "screen-check" / run.name;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (*run.point)
            seedPlayer(run.point);
        ScreenExplorer::Options options;
        options.run = run.name;
        options.pictureFolder = folder.string();
        options.frameMs = kSeededRunFrameMs;
        options.frameLimit = 60000;
        options.beginAt = run.beginAt;
        options.maxDepth = run.maxDepth;
        options.onTheWay = run.onTheWay;
        options.extraActions = [name](GameView& view, const std::string& place) {
            return screenCheckExtras(view, name, place);
        };
        options.plays = screenCheckPlays();
        // Removing the player and quitting end what the way back needs: they come last.
        options.lastPresses = {"CTEXT_REMOVE_PLAYER/BUTTON_YES", "DIALOG_QUIT/BUTTON_YES"};
        // A map portrait's press cannot be told from the map's own blinking, and each way back to
        // the map waits out its three-second intro; the levels its play buttons open have runs of
        // their own.
        // Leaving the story under way gives it up for good: the way back to anything after it
        // could not be gone again.
        options.skipped = {"SCENE_MAP/BTN_CHAR_*",        "SCENE_MAP/BTN_BONUS_*",
                           "SCENE_MAP/BUTTON_PLAY",       "SCENE_MAP/BUTTON_CONTINUE",
                           "SCENE_MAP/BUTTON_BONUS_PLAY", "DIALOG_EXIT_STORYMODE/BUTTON_YES"};
        options.skipped.insert(run.skipped.begin(), run.skipped.end());
        environment.set("FARWANDER_START", run.start);
        if (*run.seed)
            environment.set("VQ2_RANDOM_SEED", run.seed);
        ScreenExplorer::Shared shared;
        ScreenExplorer explorer(options, shared);
        ASSERT_TRUE(VQ2::Platform::setCurrentDirectory(VQ2_GAME_DATA_FOLDER));
        const auto began = std::chrono::steady_clock::now();
        runGame(explorer);
        EXPECT_EQ(explorer.failure(), "");
        const double seconds =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count() /
            1000.0;

        EXPECT_TRUE(writeContactSheet((folder / "contact-sheet.png").string(), shared.thumbnails));
        std::ofstream report(folder / "report.txt");
        report << "Run " << run.name << " took " << seconds << " s; screens reached (" << shared.reached.size() << "), "
               << shared.presses << " presses:\n";
        for (const std::string& line : shared.reached)
            report << "  " << line << "\n";
        report << "\nOpened:";
        for (const std::string& screen : shared.opened)
            report << " " << screen;
        report << "\nNot opened of the run's own:";
        for (const std::string& screen : run.opens)
            if (!shared.opened.count(screen)) {
                report << " " << screen;
                ADD_FAILURE() << screen << " was not opened (" << (folder / "report.txt").string() << ")";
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

    std::unique_ptr<PrivateDisplay> display;
};

class ScreenCheckFirstStart : public ScreenCheckRun {};
class ScreenCheckStoryLevel : public ScreenCheckRun {};
class ScreenCheckSecondPlace : public ScreenCheckRun {};
class ScreenCheckBonusLevel : public ScreenCheckRun {};
class ScreenCheckFlashbackLevel : public ScreenCheckRun {};
class ScreenCheckBonusPoint : public ScreenCheckRun {};
class ScreenCheckTheEnd : public ScreenCheckRun {};
class ScreenCheckLevelSummary : public ScreenCheckRun {};
class ScreenCheckLongestList : public ScreenCheckRun {};

} // namespace

TEST(ScreenCheckCoverage, EverySceneAndDialogOfTheDataIsOpenedByARun)
{
    const std::set<std::string> defined = screensOfTheData();
    ASSERT_GT(defined.size(), 20u);
    std::set<std::string> opened;
    for (const ScreenRun& run : kScreenRuns)
        opened.insert(run.opens.begin(), run.opens.end());
    for (const std::string& name : defined)
        EXPECT_TRUE(opened.count(name)) << name << " is opened by no run of the screen check";
    for (const std::string& name : opened)
        EXPECT_TRUE(defined.count(name)) << name << " is no scene or dialog of the data";
}

TEST_F(ScreenCheckFirstStart, FromTheSplashThroughTheNameTheMenusAndTheFirstVignetteToTheMap)
{
    check("first-start");
}

TEST_F(ScreenCheckStoryLevel, TheFirstDreamsLevelItsTipsMenusAndClock)
{
    check("story-level");
}

TEST_F(ScreenCheckSecondPlace, TheFirstDreamsSecondPlaceItsHintsTipAndASheep)
{
    check("second-place");
}

TEST_F(ScreenCheckBonusLevel, ABonusLevelItsTipMenusAndRiddlesToTheMonocle)
{
    check("bonus-level");
}

TEST_F(ScreenCheckFlashbackLevel, AFlashbackRunItsTipMenusAndDeadEnd)
{
    check("flashback-level");
}

TEST_F(ScreenCheckBonusPoint, TheMenuAndTheMapWithBonusModeOpen)
{
    check("bonus-point");
}

TEST_F(ScreenCheckTheEnd, TheMenuAtTheEndOfTheStoryAndItsPortalHopping)
{
    check("the-end");
}

TEST_F(ScreenCheckLevelSummary, ADreamUnderWayFromTheMapToItsSummaryAndBack)
{
    check("level-summary");
}

TEST_F(ScreenCheckLongestList, TheLongestListTheDataAskForPlayedToItsEnd)
{
    check("longest-list");
}

} // namespace ScreenCheckTest
