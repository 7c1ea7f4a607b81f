#pragma once
// A scripted player for whole-game runs. It sees what a player sees (the current scene, the open
// dialogs, the visible nodes with their names, kinds, bounds and label texts) and acts only through
// mouse and key events on the window. Each frame it waits until something can be done, does it,
// and goes on; it saves a picture of every scene and dialog it meets, and it fails the run with a
// last picture and a dump of the scene tree when the game stands still (a soft-lock), when a
// script error or a failed resource load is logged, or when its time is up.

#include "../game/GameTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class SceneGame;

namespace VQ2Test {

class ScriptedPlayer : public GameDriver {
public:
    // One way of making progress: acts through the view and returns true when it did something.
    using Tactic = std::function<bool(GameView& view, ScriptedPlayer& player)>;
    // The run's end: true once the player has what it came for.
    using Goal = std::function<bool(GameView& view, ScriptedPlayer& player)>;

    struct Options {
        std::string pictureFolder;   // where the pictures and the failure dump go
        int frameMs = 16;            // the fixed frame step the game runs with
        int softLockMs = 60000;      // game time without any change that counts as a soft-lock
        int limitMs = 30 * 60 * 1000; // game time after which the run fails
        int actionGapMs = 300;       // game time left between two actions
        int pictureDelayMs = 1000;   // a scene or dialog is pictured once it stood that long
        bool reportPlaces = false;   // each new place is told on the standard output with its times
        // Every that many frames one is drawn into the window (the player reads the scene tree;
        // its pictures draw themselves): the software renderer takes most of a run's time.
        int drawEvery = 1;
    };
    // A fault the run watches for besides the standard ones: why the run fails, empty while fine.
    using Fault = std::function<std::string(GameView& view, ScriptedPlayer& player)>;

    ScriptedPlayer(Options options, Goal goal);

    void addTactic(Tactic tactic) { m_Tactics.push_back(std::move(tactic)); }
    void addFault(Fault fault) { m_Faults.push_back(std::move(fault)); }
    // A stage on the way to the goal, by name: passed once its test holds, each only after the
    // one before it. The goal counts only once every stage was passed; the stages passed say how
    // far the run got.
    void addStage(std::string name, Goal test) { m_Stages.emplace_back(std::move(name), std::move(test)); }
    std::vector<std::string> stagesPassed() const;
    std::vector<std::string> stagesLeft() const;
    bool stagesDone() const { return m_StagesPassed == m_Stages.size(); }
    bool onFrame(GameView& view, int frame) override;
    bool drawsFrame(int frame) const override { return frame % std::max(1, m_Options.drawEvery) == 0; }

    // Game time of the present frame.
    int nowMs() const { return m_Now; }
    // Where the run's pictures go.
    const std::string& pictureFolder() const { return m_Options.pictureFolder; }
    bool reachedGoal() const { return m_Reached; }
    // Empty while the run goes well; else why it failed (and where the dump is).
    const std::string& failure() const { return m_Failure; }
    // The names of the scenes and dialogs pictured, in order.
    const std::vector<std::string>& pictured() const { return m_Pictured; }
    const GameLog& log() const { return m_Log; }

    // What the player sees of the open dialog on top, or of the scene when none is open.
    static std::string topName(GameView& view);
    // How long (game time) the dialog has stood whole on top of the scene: its card fully shown;
    // -1 while it does not. `since` keeps when it began, and starts again whenever it does not.
    int dialogStoodMs(GameView& view, const std::string& dialog, int& since) const;
    // The visible nodes below the named node (the current scene when empty).
    static std::vector<NodeView> visibleNodes(GameView& view, const std::string& root = "");
    // Clicks the first visible, on-screen node of these names below the root; false when none.
    static bool clickFirst(GameView& view, const std::vector<std::string>& names, const std::string& root = "");

    // Ends the run as failed, with the last picture and the scene tree; for tactics and goals that
    // see the run go wrong (a level lost, a flow the game should not take).
    void failRun(GameView& view, const std::string& why);

private:
    std::string observe(GameView& view) const;
    void picture(GameView& view, const std::string& name);
    void fail(GameView& view, const std::string& why);

    Options m_Options;
    Goal m_Goal;
    std::vector<Tactic> m_Tactics;
    GameLog m_Log;
    std::string m_State;      // everything visible last frame
    std::string m_Place;      // the scene and its dialogs last frame
    int m_PlaceSince = 0;
    int m_ChangedAt = 0;
    int m_ActedAt = -1000000;
    int m_Now = 0;
    bool m_Reached = false;
    std::set<std::string> m_PicturedPlaces;
    std::vector<std::string> m_Pictured;
    std::string m_Failure;
    std::vector<Fault> m_Faults;
    std::vector<std::pair<std::string, Goal>> m_Stages;
    size_t m_StagesPassed = 0;
    size_t m_LogScanned = 0;  // the log is scanned for failures from here on
    double m_WallStart = -1;  // seconds of the steady clock at the first frame
};

// What a player who knows the game knows: the on-screen name of every findable item (its list
// text and plural), read from the data folder's location and string files.
class GameKnowledge {
public:
    explicit GameKnowledge(const std::string& dataFolder);
    // True when the item node's text, singular or plural, is one of these list texts.
    bool isListed(const std::string& itemName, const std::set<std::string>& listTexts) const;
    size_t itemCount() const { return m_Texts.size(); }

private:
    std::map<std::string, std::vector<std::string>> m_Texts;
};

// Tactics every run uses: the name entry of a first start and the buttons that close or confirm
// a dialog.
ScriptedPlayer::Tactic enterName(const std::string& name);
ScriptedPlayer::Tactic confirmDialogs();
// With no dialog open: the main menu's play button, a vignette's continue button, the map's
// continue or play button.
ScriptedPlayer::Tactic goThroughTheFrontEnd();
// In a level: clicks an item on screen whose name the list shows; when none is listed any more,
// a portal cover (a wormhole to the next place).
ScriptedPlayer::Tactic findListedItems(std::shared_ptr<const GameKnowledge> knowledge);

// What a player who knows the game knows of the bonus riddles: for every hint of the data
// folder's riddle tables, the shown name of the item it describes.
class RiddleBook {
public:
    explicit RiddleBook(const std::string& dataFolder);
    // The shown name of the item whose riddle the text begins with (a riddle line starts with its
    // first hint); empty when the text begins with no known hint.
    std::string answer(const std::string& riddleLine) const;
    size_t hintCount() const { return m_Names.size(); }

private:
    std::map<std::string, std::string> m_Names; // hint -> shown name
};

// While the place (a scene without dialogs, or the dialog on top) is shown: clicks the first
// visible, on-screen node of these names in it.
ScriptedPlayer::Tactic clickIn(const std::string& place, const std::vector<std::string>& names);
// In a bonus level: reads the riddle on screen and clicks an item of the shown name it answers;
// when a click left the riddle standing, the next item of that name.
ScriptedPlayer::Tactic answerRiddles(std::shared_ptr<const GameKnowledge> knowledge,
                                     std::shared_ptr<const RiddleBook> riddles);
// In a level: clicks an item on screen whose name the list shows, only while the HUD counts fewer
// than that many items found; then it leaves the level alone. Each click goes to the listed item
// clicked least so far, at the next of a few points of it, so a click that did not take (on a
// see-through part) is followed by another item or another point.
ScriptedPlayer::Tactic findListedItemsUpTo(std::shared_ptr<const GameKnowledge> knowledge, int count);

// What a long run watches for leaks, read from the running game (observation only): the
// process's resident size once the allocator has given back its free pages, the Lua heap after a
// full collection, the nodes, modifiers and image data alive, and the resource sections loaded.
struct MemoryFigures {
    long residentKb = 0;
    long luaKb = 0;
    long nodes = 0;
    long modifiers = 0;
    long textures = 0;
    std::set<std::string> sections;
};
MemoryFigures measureMemory(GameView& view);

// Takes the memory figures once in every level: when the play scene has stood at a location for
// settleMs of game time. A level is the play scene at one location; a new play scene or a move
// to another location starts the next one.
class LevelMemoryLog {
public:
    struct Entry {
        int levelNumber = 0;  // 1 for the first level of the run
        std::string level;    // "<mode>:<location>"
        int gameMs = 0;       // when the figures were taken
        double wallMs = 0;    // wall time since the log began
        MemoryFigures figures;
    };
    explicit LevelMemoryLog(int settleMs = 1500) : m_SettleMs(settleMs) {}
    // Called once a frame with the player's game time.
    void onFrame(GameView& view, int nowMs);
    const std::vector<Entry>& entries() const { return m_Entries; }
    int levelsBegun() const { return m_Levels; }

private:
    int m_SettleMs;
    const void* m_Scene = nullptr;
    int m_Location = 0;
    int m_ArrivedAt = 0;
    bool m_Taken = true;
    int m_Levels = 0;
    double m_StartWall = -1;
    std::vector<Entry> m_Entries;
};

// On the flashback score screen that ends a run: its play button starts the next run.
ScriptedPlayer::Tactic playAgainFromFlashbackScores();


// Set-up before a run, as the player-store tool makes players: a profile at the tool's point
// (tools/player-stores) joins the running game's players as the current one, in place of one of
// the same name. False with the reason when the point is wrong.
bool becomeStoredPlayer(GameView& view, const std::string& name, const std::string& point, std::string& error);

// Holds the player (does nothing, and lets no later tactic act) while the transition into the
// current scene plays: a player waits for a new scene to stand before clicking in it.
ScriptedPlayer::Tactic waitWhileASceneComesIn();
// On the map in bonus mode: back to story mode.
ScriptedPlayer::Tactic returnToStoryMode();
// In a level: clicks an item on screen that the list names, in single labels or in the grouped
// count of a sleeper's first level. Portal covers are never clicked here.
ScriptedPlayer::Tactic findItemsOnTheList(std::shared_ptr<const GameKnowledge> knowledge);
// In a level whose list is done: clicks a portal cover that a wormhole swirls over.
ScriptedPlayer::Tactic takeAWormhole();
// The commonest colour of the picture within the box from x0, y0 to x1, y1 (by the top four bits
// of each channel) and the share of the box's pixels that have nearly that colour: near 1 for a
// window that shows one colour and nothing else.
struct CommonColour {
    int bucket = -1;
    float share = 0.0f;
};
CommonColour commonColourOf(const ScreenPicture& picture, int x0, int y0, int x1, int y1);
// The share for the whole picture.
float commonColourShare(const ScreenPicture& picture);

// Watches the window for a picture that stands still and empty: the window (around the open
// dialog's card, when one is open) one colour over most of it, unchanged, for a second or more.
// It draws the window for itself once a second of game time.
class EmptyScreenWatch {
public:
    static constexpr int kEveryMs = 1000;
    static constexpr int kLongestMs = 1000;
    static constexpr float kMostOfIt = 0.5f;
    static constexpr float kStillChange = 0.05f; // the share of pixels that may change meanwhile
    // Called every frame: what is wrong, once for each such stretch; empty while the window
    // shows something.
    std::string look(GameView& view, int nowMs);

private:
    ScreenPicture m_Last;
    std::map<uint64_t, bool> m_Solid; // whether a picture shows something all over, by image data
    int m_LookedAt = -1000000;
    int m_BareSince = -1;
    int m_Colour = -1;
    bool m_Told = false;
};

// Where the play scene stands with nothing that leads on, why: no dialog with a button to press,
// no item on the list left to find, no riddle to answer and no wormhole whose cover takes a press.
// Empty while something leads on, and while no level stands (a scene comes in, a move between
// places is under way).
std::string whyThePlaceLeadsNowhere(GameView& view);
// A place that leads nowhere for longer than the grace time (a level's end takes a few seconds to
// open its wormholes) fails the run.
ScriptedPlayer::Fault everyPlaceLeadsOn(int graceMs = 8000);
// The play scene standing at a place whose wormholes take a press, its HUD and their runes come
// in, no dialog open; null otherwise.
SceneGame* levelWithWormholes(GameView& view);
// In a level whose wormholes take a press: takes one to a place the list does not hold yet, else
// any; each place the play scene stands at is added to the list (its location's name) on the way.
ScriptedPlayer::Tactic hopToNewPlaces(std::shared_ptr<std::vector<std::string>> places);
// What the player saw of the monocle: the monocles held before the badge was pressed and after,
// and whether a wormhole's cover showed the place it leads to under the lens (pictured there).
struct MonocleLook {
    int before = -1, after = -1;
    bool pressed = false;
    bool seen = false;
    int tries = 0;
};
// In a level whose wormholes take a press, once: presses the monocle badge while it is enabled,
// then holds the lens over the wormholes' covers one after another until one shows the place it
// leads to; the picture of that goes to the file. It gives up after a few covers.
ScriptedPlayer::Tactic lookThroughTheMonocle(std::shared_ptr<MonocleLook> look, std::string picture);
// The window standing still and empty (EmptyScreenWatch) fails the run.
ScriptedPlayer::Fault windowNeverStandsEmpty();
// A story level whose time ran out (the replay dialog opens) fails the run.
ScriptedPlayer::Fault storyLevelTimedOut();
// In a story level, a name struck from the list whose find the player's profile does not hold;
// and a level left with every item found that the current sleeper's completed levels do not count.
ScriptedPlayer::Fault storyFindsKept();
// In a flashback run, a find that did not add its five seconds to the run's time.
ScriptedPlayer::Fault flashbackFindsAddTime();

// The front end as a new player of that name goes through it: the name entry, the buttons that
// close or confirm a dialog, the main menu's play button, every vignette and the map.
void addFrontEndTactics(ScriptedPlayer& player, const std::string& name);
// Everything a player who knows the game does on the way through the story, as a new player of
// that name: the front end, every dream's items and wormholes, the end game and the credits.
void addStoryTactics(ScriptedPlayer& player, std::shared_ptr<const GameKnowledge> knowledge,
                     const std::string& name);
// The story's end: the credits were met, and the main menu stands again after them.
bool storyEnded(GameView& view, const ScriptedPlayer& player);
// The current scene stands: no transition into it plays.
bool sceneStands(GameView& view);
// Whether the place (a scene and its dialogs, "+"-joined) was met and pictured.
bool met(const ScriptedPlayer& player, const std::string& place);

} // namespace VQ2Test
