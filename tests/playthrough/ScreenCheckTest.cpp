// The screen check: the game on its generated data, gone through as a player meets it. Nine runs,
// each a test of its own on an X server of its own so that they go side by side, explore every
// screen they can reach by pressing controls (ScreenExplorer.h says what is checked there): a
// level in each mode opened by the start hook, and the game's own start with a player at another
// point each (none yet, bonus mode open, the end of the story, a dream under way to its summary),
// and the longest list the data ask for, played to its end.
// A few keys and play-scene events open the screens no control opens, and plays of a scripted
// player lead where only playing does: each mode is played on to where it ends (a level's items
// found, its clock run out and the level again without it, a bonus dream's last riddle, a first
// flashback run timed out and one at its dead end to the scores, five hops of portal hopping, a
// dream through its summary back to the map). Each run names the scenes and dialogs of the data
// it opens and the plays it takes to their ends, and fails when one stays closed or stops short;
// together the runs name every scene and dialog the data define (ScreenCheckCoverage).
// Every screen's picture goes to build/screen-check/<run>/, with a contact sheet of them all and
// a report: what each press changed, what was opened, how far each play got and the faults found.
//
// A finding the game has by design is listed in kScreenDesign. A fault known and being mended on
// another branch is listed in kKnownScreenFaults until its mend comes in; any other fails the
// test, named with its screen, node, check and picture.
#include "ScreenExplorer.h"
#include "SeededRunSupport.h"

#include "app/Application.h"
#include "gui/Scene.h"
#include "gui/Switch.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"
#include "scenegame/SceneGame.h"
#include "script/LuaState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
    {"SCENE_GAME:flashback+DIALOG_MENU", "SCENE_GAME", "empty screen",
     "a flashback place's camera flash darkens it around the items to find; the menu opened meanwhile holds it so"},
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
    std::vector<std::string> plays = {}; // the plays it takes to their end (a mode played through)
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

const ScreenRun kScreenRuns[] = {
    {"first-start",
     "",
     "",
     "SCENE_SELECTION+DIALOG_NEWPLAYER",
     {"SCENE_SPLASH", "SCENE_LOAD"},
     7,
     {"SCENE_SPLASH", "SCENE_LOAD", "SCENE_SELECTION", "SCENE_VIGNETTE", "SCENE_MAP", "SCENE_FLASHBACKHIGHSCORES",
      "DIALOG_NEWPLAYER", "DIALOG_PLAYERSELECT", "DIALOG_YESNO", "DIALOG_QUIT", "DIALOG_EXTRAS", "DIALOG_CREDITS",
      "DIALOG_HELP", "DIALOG_SETTINGS", "DIALOG_TUTORIAL_SELECTION_1"},
     {},
     "",
     {"the vignette read"}},
    // The first dream, from its first level: its tips, the level's menus, the clock run out and
    // the level played again without it.
    {"story-level",
     "story:Cottage",
     "level:Cottage:story",
     "SCENE_GAME:story",
     {},
     3,
     {"SCENE_GAME", "DIALOG_TUTORIAL_FIRSTSCENE_START", "DIALOG_TUTORIAL_FIRSTSCENE_END", "DIALOG_MENU", "DIALOG_PAUSE",
      "DIALOG_REPLAY"},
     // The question's replay is pressed by the play that replays the level without the clock: each
     // way back to the question waits out the clock once more.
     {"DIALOG_REPLAY/BUTTON_REPLAY"},
     "",
     {"the items found", "the clock run out", "the level replayed without the clock"}},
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
     "11",
     {"a sheep caught"}},
    // The map the monocle leads back to is pressed by the runs of the map.
    {"bonus-level",
     "bonus",
     "level:Snow:bonus",
     "SCENE_GAME:bonus",
     {},
     3,
     {"DIALOG_TUTORIAL", "DIALOG_EXIT_BONUS", "DIALOG_MONOCLE"},
     {"SCENE_MAP/*"},
     "",
     {"the riddles answered"}},
    {"flashback-level",
     "flashback",
     "level:Cottage:flashback",
     "SCENE_GAME:flashback",
     {},
     4,
     {"DIALOG_DEJAVU_INTRO", "DIALOG_EXIT_DEJAVU", "DIALOG_SHAREHIGHSCORES_ONLINE", "DIALOG_DEJAVU_DEADEND"},
     {},
     "",
     {"the run timed out at its second place", "the run to its dead end"}},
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
     // The monocle is spent by the hops' play, which looks through it.
     menuButPlayAnd("BUTTON_PLAYPORTALHOPPING", {"SCENE_GAME/BUTTON_MONOCLE"}),
     "",
     {"a trophy won", "five hops"}},
    // The fourth dream, under way at another sleeper's place: the map's déjà-vu tip and the
    // question when that sleeper is chosen, the monocle's tip at the first level's end, the
    // dream's summary and the bonus tip on the way back to the map.
    // The dream cannot be played again: the play goes on through its summary back to the map, and
    // what stands there is pressed as far as no way back through it is needed.
    {"level-summary",
     "story:Junk:3",
     "",
     "SCENE_SELECTION",
     {},
     4,
     {"DIALOG_DEJAVU_UNLOCK", "DIALOG_EXIT_STORYMODE", "DIALOG_MONOCLE2", "DIALOG_SCORING"},
     kMenuButPlay,
     "",
     {"the dream"}},
    // The longest list the data ask for: a story level once four dreamers are awake lists sixteen
    // names, as many as the list holds. The level's own presses are the story level's; the run
    // plays the list to its end and looks at the level's end, its words over the wormholes that
    // open.
    {"longest-list",
     "story:Snow:4",
     "level:Snow:story",
     "SCENE_GAME:story",
     {},
     1,
     {"SCENE_GAME"},
     {"SCENE_GAME/*"},
     "",
     {"the longest list found"}},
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
    if (place == "SCENE_GAME:story+DIALOG_REPLAY" && run == "story-level")
        return {play("the level replayed without the clock")};
    if (place == "SCENE_GAME:story+DIALOG_TUTORIAL_FIRSTSCENE_START" && run == "second-place")
        return {play("a sheep caught")};
    if (place == "SCENE_GAME:story" && run == "longest-list")
        return {play("the longest list found")};
    if (place == "SCENE_GAME:transitions" && run == "the-end")
        return {play("five hops")};
    if (place == "SCENE_GAME:bonus")
        return {{ScreenAction::kKey, "Ctrl+P"}, {ScreenAction::kKey, "Escape"}, play("the riddles answered")};
    if (place == "SCENE_GAME:flashback")
        // The offer to share ends the run when it closes: it comes last. The first run of the
        // player times out, and so is the one its offer follows.
        return {{ScreenAction::kKey, "Escape"},
                play("the run timed out at its second place"),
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

// The riddles of a bonus dream.
constexpr int kBonusRiddles = 6;

SceneGame* playScene(GameView& view)
{
    return dynamic_cast<SceneGame*>(view.currentScene());
}

// The place a level stands at in play, by its location's number; 0 while none does.
int placeInPlay(GameView& view)
{
    SceneGame* scene = playScene(view);
    return scene && sceneStands(view) && !scene->isTravelling() && view.openDialogs().empty()
               ? scene->getLocationNumber()
               : 0;
}

bool levelDone(GameView& view, ScriptedPlayer&)
{
    SceneGame* scene = playScene(view);
    return scene && scene->isLevelDone();
}

// The bonus console counts the riddles answered: "3/6".
ScriptedPlayer::Goal riddlesAnswered(int count)
{
    return [count](GameView& view, ScriptedPlayer&) {
        return playScene(view) && std::atoi(view.labelText("TOTAL_ITEMS_FOUND_NUMBER").c_str()) >= count;
    };
}

ScriptedPlayer::Goal topIs(const std::string& name)
{
    return [name](GameView& view, ScriptedPlayer&) { return ScriptedPlayer::topName(view) == name; };
}

// The question after a story level's clock ran out: its switch turns the clock off, and the level
// is played again to its end. The clock must not show, nor run out again.
void playUntimed(ScriptedPlayer& player, std::shared_ptr<const GameKnowledge> knowledge)
{
    auto replayed = std::make_shared<const void*>(nullptr); // the level played again
    player.addTactic([](GameView& view, ScriptedPlayer&) {
        if (ScriptedPlayer::topName(view) != "DIALOG_REPLAY")
            return false;
        auto* untimed = dynamic_cast<VQ2::Switch*>(view.find("SWITCH_PLAY_UNTIMED"));
        return ScriptedPlayer::clickFirst(
            view, {untimed && !untimed->isChecked() ? "SWITCH_PLAY_UNTIMED" : "BUTTON_REPLAY"}, "DIALOG_REPLAY");
    });
    player.addTactic(waitWhileASceneComesIn());
    player.addTactic(confirmDialogs());
    player.addTactic(findItemsOnTheList(std::move(knowledge)));
    player.addStage("the clock switched off", [](GameView& view, ScriptedPlayer&) {
        auto* untimed = dynamic_cast<VQ2::Switch*>(view.find("SWITCH_PLAY_UNTIMED"));
        return untimed && untimed->isChecked();
    });
    player.addStage("the level begun again", [replayed](GameView& view, ScriptedPlayer&) {
        if (ScriptedPlayer::topName(view) == "DIALOG_REPLAY")
            *replayed = view.currentScene();
        return placeInPlay(view) && view.currentScene() != *replayed;
    });
    player.addStage("no clock shown", [](GameView& view, ScriptedPlayer&) {
        return !view.describe(view.find("LABEL_TIMER_MIN")).visible && !view.describe(view.find("TIMER")).visible;
    });
    player.addStage("every item on the list found", levelDone);
    player.addFault([replayed](GameView& view, ScriptedPlayer&) {
        const bool again =
            *replayed && view.currentScene() != *replayed && ScriptedPlayer::topName(view) == "DIALOG_REPLAY";
        return again ? std::string("the clock ran out in the level played without it") : std::string();
    });
}

// A first flashback run of the player: the play begins as a player new to flashback (the way
// to the level may have shown the score screen, after which no run is a first one) and starts
// the level afresh; when the run is to be played again, the same once more. The count says how
// often it began.
ScriptedPlayer::Tactic beginAFirstFlashbackRun(std::shared_ptr<int> begun, std::shared_ptr<bool> again)
{
    auto environment = std::make_shared<EnvironmentGuard>();
    return [environment, begun, again](GameView& view, ScriptedPlayer& self) {
        if (*begun > 0 && !*again)
            return false;
        std::string error;
        if (!becomeStoredPlayer(view, "Tester", "flashback", error))
            self.failRun(view, "no player new to flashback: " + error);
        environment->set("FARWANDER_START", "level:Cottage:flashback");
        SceneGame::startFromEnvironment();
        ++*begun;
        *again = false;
        return true;
    };
}

// The offer to share the run's result read as a player reads it, for a few seconds, before its
// button is pressed, once: what it stands over stands meanwhile, to be looked at.
ScriptedPlayer::Tactic readTheOfferThenGoOn()
{
    constexpr int kReadMs = 3000;
    auto since = std::make_shared<int>(-1);
    auto pressed = std::make_shared<bool>(false);
    return [since, pressed](GameView& view, ScriptedPlayer& self) {
        if (ScriptedPlayer::topName(view) != "DIALOG_SHAREHIGHSCORES_ONLINE") {
            *pressed = false;
            return false;
        }
        if (*pressed || self.dialogStoodMs(view, "DIALOG_SHAREHIGHSCORES_ONLINE", *since) < kReadMs)
            return true;
        *pressed =
            ScriptedPlayer::clickFirst(view, {"BUTTON_CLOSE_FLASHBACKHIGHSCORES"}, "DIALOG_SHAREHIGHSCORES_ONLINE");
        return true;
    };
}

// The item of the run's first place found, then nothing more: the clock runs out at the second
// place, the reverse portal goes back, the offer to share the result comes over the first place
// and leads on to the scores.
void timeOutAtTheSecondPlace(ScriptedPlayer& player, std::shared_ptr<const GameKnowledge> knowledge)
{
    auto begun = std::make_shared<int>(0);
    auto first = std::make_shared<int>(0), second = std::make_shared<int>(0);
    player.addTactic(beginAFirstFlashbackRun(begun, std::make_shared<bool>(false)));
    player.addTactic(waitWhileASceneComesIn());
    player.addTactic(readTheOfferThenGoOn());
    player.addTactic(clickIn("DIALOG_DEJAVU_INTRO", {"BUTTON_TUTORIAL"}));
    player.addTactic(findListedItemsUpTo(std::move(knowledge), 1));
    player.addStage("the first place", [begun, first](GameView& view, ScriptedPlayer&) {
        return *begun > 0 && (*first = placeInPlay(view)) > 0;
    });
    player.addStage("its item found", [](GameView& view, ScriptedPlayer&) {
        return std::atoi(view.labelText("TOTAL_ITEMS_FOUND_NUMBER").c_str()) >= 1;
    });
    player.addStage("the second place", [first, second](GameView& view, ScriptedPlayer&) {
        *second = placeInPlay(view);
        return *second > 0 && *second != *first;
    });
    player.addStage("the clock run out there", [second](GameView& view, ScriptedPlayer&) {
        SceneGame* scene = playScene(view);
        return scene && scene->getLocationNumber() == *second && scene->getTimeLimit() <= 0;
    });
    player.addStage("the offer to share over the first place", [first](GameView& view, ScriptedPlayer&) {
        SceneGame* scene = playScene(view);
        return scene && scene->getLocationNumber() == *first &&
               ScriptedPlayer::topName(view) == "DIALOG_SHAREHIGHSCORES_ONLINE";
    });
}

// From place to place until one leads only to places the player has not seen: the dead end's tip,
// the reverse portal back, the offer to share and the scores. A run whose clock runs out before
// is played again, twice at most.
void runToADeadEnd(ScriptedPlayer& player, std::shared_ptr<const GameKnowledge> knowledge)
{
    constexpr int kRuns = 3;
    auto begun = std::make_shared<int>(0);
    auto again = std::make_shared<bool>(false);
    auto deadEnd = std::make_shared<bool>(false);
    player.addTactic([begun, again, deadEnd](GameView& view, ScriptedPlayer&) {
        *again = *again || (*begun > 0 && *begun < kRuns && !*deadEnd &&
                            view.currentSceneName() == "SCENE_FLASHBACKHIGHSCORES" && sceneStands(view));
        return false;
    });
    player.addTactic(beginAFirstFlashbackRun(begun, again));
    player.addTactic(waitWhileASceneComesIn());
    player.addTactic(readTheOfferThenGoOn());
    player.addTactic(confirmDialogs());
    player.addTactic(findListedItemsUpTo(std::move(knowledge), 1000));
    player.addStage("a first run begun", [begun](GameView& view, ScriptedPlayer&) {
        return *begun > 0 && ScriptedPlayer::topName(view) == "DIALOG_DEJAVU_INTRO";
    });
    player.addStage("the dead end's tip", [deadEnd](GameView& view, ScriptedPlayer&) {
        return *deadEnd = ScriptedPlayer::topName(view) == "DIALOG_DEJAVU_DEADEND";
    });
    player.addStage("the offer to share", topIs("DIALOG_SHAREHIGHSCORES_ONLINE"));
}

// Portal hopping from the Cottage: the monocle spent on its wormholes, then five hops, each to a
// place not met on the way.
void hopFivePlaces(ScriptedPlayer& player)
{
    constexpr size_t kHops = 5;
    auto places = std::make_shared<std::vector<std::string>>();
    auto look = std::make_shared<MonocleLook>();
    player.addTactic(waitWhileASceneComesIn());
    player.addTactic(confirmDialogs());
    player.addTactic(lookThroughTheMonocle(look, player.pictureFolder() + "/the-monocle.png"));
    player.addTactic(hopToNewPlaces(places));
    player.addStage("the monocle spent",
                    [look](GameView&, ScriptedPlayer&) { return look->pressed && look->after == look->before - 1; });
    player.addStage("a wormhole's place shown under its lens",
                    [look](GameView&, ScriptedPlayer&) { return look->seen; });
    for (size_t hop = 1; hop <= kHops; ++hop)
        player.addStage("hop " + std::to_string(hop), [places, hop](GameView& view, ScriptedPlayer&) {
            const std::set<std::string> distinct(places->begin(), places->end());
            return distinct.size() == places->size() && places->size() > hop && levelWithWormholes(view);
        });
}

// A level's end stands: the words of its end have stood a second and a half, when its wormholes
// have opened.
std::function<bool(GameView&, int)> levelEndStands()
{
    auto endAt = std::make_shared<int>(-1);
    return [endAt](GameView& view, int nowMs) {
        VQ2::GameNode* words = view.find("LEVEL_COMPLETE");
        if (!words || !view.describe(words).visible || view.describe(words).alpha < 0.99f)
            return false;
        if (*endAt < 0)
            *endAt = nowMs;
        return nowMs - *endAt >= 1500;
    };
}

// The plays, by name.
std::map<std::string, ScreenPlay> screenCheckPlays()
{
    auto knowledge = std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER);
    auto riddles = std::make_shared<const RiddleBook>(VQ2_GAME_DATA_FOLDER);
    std::map<std::string, ScreenPlay> plays;
    plays["the items found"] = {"SCENE_GAME:story+DIALOG_TUTORIAL_FIRSTSCENE_END",
                                [knowledge](ScriptedPlayer& player) {
                                    player.addTactic(findItemsOnTheList(knowledge));
                                    player.addStage("every item on the list found", levelDone);
                                },
                                6 * 60 * 1000, false, "a story level, its items found"};
    // The clock runs out while the player does nothing.
    plays["the clock run out"] = {"SCENE_GAME:story+DIALOG_REPLAY", nullptr, 4 * 60 * 1000, false,
                                  "a story level, its clock run out"};
    // From the question after the clock ran out: the level again, without the clock, to its end.
    plays["the level replayed without the clock"] = {
        "SCENE_GAME:story",
        [knowledge](ScriptedPlayer& player) { playUntimed(player, knowledge); },
        6 * 60 * 1000,
        false,
        "a story level that ran out of time, replayed without the clock",
        nullptr,
        true};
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
                               },
                               6 * 60 * 1000, false, "a sheep caught in a dream"};
    // The level shows every name its list holds, and is played to its end.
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
            player.addStage("every item on the list found", levelDone);
        },
        6 * 60 * 1000,
        false,
        "the longest list the data ask for, found to the level's end",
        levelEndStands(),
        true};
    plays["the riddles answered"] = {"SCENE_GAME:bonus+DIALOG_MONOCLE",
                                     [knowledge, riddles](ScriptedPlayer& player) {
                                         player.addTactic(answerRiddles(knowledge, riddles));
                                         for (int riddle = 1; riddle <= kBonusRiddles; ++riddle)
                                             player.addStage("riddle " + std::to_string(riddle) + " of " +
                                                                 std::to_string(kBonusRiddles) + " answered",
                                                             riddlesAnswered(riddle));
                                     },
                                     6 * 60 * 1000, false, "a bonus dream to its last riddle"};
    plays["the run timed out at its second place"] = {
        "SCENE_FLASHBACKHIGHSCORES",
        [knowledge](ScriptedPlayer& player) { timeOutAtTheSecondPlace(player, knowledge); }, 3 * 60 * 1000, false,
        "a first flashback run, timed out at its second place, to the screen after its offer"};
    plays["the run to its dead end"] = {
        "SCENE_FLASHBACKHIGHSCORES", [knowledge](ScriptedPlayer& player) { runToADeadEnd(player, knowledge); },
        8 * 60 * 1000, false, "a first flashback run to its dead end, to the screen after its offer"};
    plays["five hops"] = {"SCENE_GAME:transitions", hopFivePlaces, 4 * 60 * 1000, false,
                          "portal hopping, five hops on with the monocle spent"};
    plays["the vignette read"] = {
        "SCENE_MAP",
        [](ScriptedPlayer& player) { player.addTactic(clickIn("SCENE_VIGNETTE", {"VIG_CONTINUE_BUTTON"})); },
        6 * 60 * 1000, false, "a vignette read to the map"};
    // The game wins no trophy of its own yet: the scripts' award is called as a win would call it.
    plays["a trophy won"] = {"SCENE_SELECTION+DIALOG_TROPHY",
                             [](ScriptedPlayer& player) {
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
                             },
                             6 * 60 * 1000, false, "a trophy won on the menu"};
    // The dream to its summary, and on from there to the map.
    plays["the dream"] = {"SCENE_MAP",
                          [knowledge](ScriptedPlayer& player) {
                              auto summary = std::make_shared<bool>(false);
                              player.addTactic(waitWhileASceneComesIn());
                              player.addTactic(confirmDialogs());
                              // The map's continue leads into the dream's next level until its summary.
                              player.addTactic([summary](GameView& view, ScriptedPlayer& self) {
                                  return !*summary && clickIn("SCENE_MAP", {"BUTTON_CONTINUE"})(view, self);
                              });
                              player.addTactic(findItemsOnTheList(knowledge));
                              player.addTactic(takeAWormhole());
                              player.addStage("the dream's summary", [summary](GameView& view, ScriptedPlayer&) {
                                  return *summary = ScriptedPlayer::topName(view) == "DIALOG_SCORING";
                              });
                          },
                          12 * 60 * 1000, true, "a dream woken to its summary and back to the map"};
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

// A run of the check.
class ScreenCheckRun : public SeededRunFixture {
protected:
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
        // How far each mode was played: the stages each play passed and where it ended.
        report << "\n\nModes played to their ends:\n";
        for (const auto& entry : shared.plays) {
            const auto& play = entry.second;
            report << "  " << play.mode << " (play " << entry.first << "): ";
            for (const std::string& stage : play.passed)
                report << stage << "; ";
            if (!play.endedAt.empty())
                report << "ended at " << play.endedAt << "\n";
            else
                report << "STOPPED SHORT" << (play.left.empty() ? "" : " of " + play.left.front()) << ": "
                       << play.failure << "\n";
        }
        for (const std::string& name : run.plays) {
            const auto found = shared.plays.find(name);
            if (found == shared.plays.end()) {
                report << "  NOT PLAYED: " << name << "\n";
                ADD_FAILURE() << "the play " << name << " never began (" << (folder / "report.txt").string() << ")";
            } else if (found->second.endedAt.empty()) {
                ADD_FAILURE() << "the play " << name << " stopped short (" << (folder / "report.txt").string() << ")";
            }
        }
        report << "\nFaults:\n";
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
