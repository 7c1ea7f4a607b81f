#pragma once
// The screen check's explorer: a driver that goes through every screen it can reach from where the
// game starts, the way a player would. On each screen it has not met before it takes a picture,
// checks what is drawn (controls that overlap, labels outside their frames or cut by them, letters
// off the face of the frame or ribbon they are written on, a list off its pane, a label or ribbon
// drawn over by what it does not own, a scene that leaves part of the window bare, a dialog
// drawing outside its card or the screen, an empty framed panel, something drawn over the open
// dialog, particles among it, a switch or slider without a label), types into every text field and sees the field's pixels change, and presses
// every control through window events, one at a time: an enabled control must have an effect and
// a disabled one none. A press that leads to a screen not met yet is followed there first; to
// press the next control the explorer goes back along the way it came (the developers' start hook
// opens the scene the way began at, and the same presses are made again). Where no control leads
// on (a level's items found, its clock run out), a play of a scripted player does, and the screens
// it passes are pictured and checked on the way (each place of the play scene it passes, too).
// All the while it watches that the window never stands still and empty (EmptyScreenWatch) and
// that a level it stands at leads on (whyThePlaceLeadsNowhere).
//
// What counts as an effect: within five seconds of the press something changed that did not
// change by itself while the explorer waited before it: the scene (or the one about to come),
// the open dialogs, a node shown or hidden, a label's text, a control enabled or disabled, a
// switch's state, a slider's value, the player's profile or the player list, a setting, a sound
// volume, the window's full-screen state, or the game's running flag.

#include "ScriptedPlayer.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace VQ2Test {

// One fault the check found on a screen.
struct ScreenViolation {
    std::string screen;  // the place: scene, mode and open dialogs ("SCENE_GAME:1+DIALOG_MENU")
    std::string node;    // the control or node at fault
    std::string check;   // which check: "no effect", "acted while disabled", "overlap", "label fit",
                         // "label cut", "label off its frame", "list off its pane", "drawn over",
                         // "uncovered", "outside dialog", "off screen", "empty panel", "over dialog",
                         // "effect over dialog", "typing", "unlabelled", "unreached", "play", "log",
                         // "empty screen", "leads nowhere"
    std::string detail;  // what is wrong, in words
    std::string picture; // the screenshot that shows it
};

// A small copy of a screenshot with its name, for the contact sheet.
struct ScreenThumbnail {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// What the explorer does to go on: press a control of the screen on top, press a key (with Ctrl
// when the name starts with "Ctrl+"), send the play scene one of its own events (as its timers and
// scripts do), play a stretch of the game (one of the options' plays, by name), or open a scene
// through the developers' start hook ("scene:NAME", "level:Location:mode"; empty for the game's
// own start).
struct ScreenAction {
    enum Kind { kStart, kControl, kKey, kEvent, kPlay };
    Kind kind = kStart;
    std::string what;
    std::string describe() const;
};

// A stretch of play that leads where no control does: a scripted player with these tactics plays
// until a place that begins with `until` stands (a level's summary, its replay question), and what
// `endsWhen` waits for there has come (game time in ms given), when it is set.
// The tactics may give the player stages on the way (ScriptedPlayer::addStage): the report says
// which were passed, and the play reaches its end only once all were.
struct ScreenPlay {
    std::string until;
    std::function<void(ScriptedPlayer&)> tactics;
    int limitMs = 6 * 60 * 1000; // game time it may take
    bool once = false;           // what it plays through cannot be played again (a dream)
    std::string mode;            // what it plays to its end, for the report ("portal hopping")
    std::function<bool(GameView&, int nowMs)> endsWhen = nullptr;
    bool inspectAtEnd = false; // the screen where it ends is pictured and checked, however often met
};

class ScreenExplorer : public GameDriver {
public:
    struct Options {
        std::string run;           // the run's name, the prefix of its pictures
        std::string pictureFolder; // where the screenshots go
        int frameMs = 40;          // the fixed frame step the game runs with
        int frameLimit = 20000;    // frames after which the run stops as failed
        int maxDepth = 7;          // presses followed from the start at most
        // Controls pressed only once everything else was done, in this order, as "TOP/CONTROL"
        // (TOP the top dialog or scene): those that end the game or remove the player the way back
        // needs.
        std::vector<std::string> lastPresses;
        // Actions that are no controls but lead on, by the place they are taken at (keys, the play
        // scene's events, plays) and what the game holds there; they are followed, never judged.
        std::function<std::vector<ScreenAction>(GameView& view, const std::string& place)> extraActions;
        // Presses never made, as "TOP/CONTROL" (a final "*" matches any rest of the name).
        std::set<std::string> skipped;
        // The place where the way begins (the first that stands when empty), and the places
        // pictured and checked as the game passes them before it.
        std::string beginAt;
        std::set<std::string> onTheWay;
        // The plays the actions name.
        std::map<std::string, ScreenPlay> plays;
    };

    // The screens met by every explorer of the test program, so that a later run checks only
    // what earlier ones did not meet.
    struct Shared {
        std::set<std::string> checked; // the labels of the screens checked
        std::vector<ScreenViolation> violations;
        std::vector<ScreenThumbnail> thumbnails;
        std::vector<std::string> reached;  // "place <- way there", in the order met
        std::set<std::string> pressedLast; // the last presses made
        // The scenes and dialogs met, by the name the data give them (a question asked on the fly
        // counts as its blueprint).
        std::set<std::string> opened;
        int presses = 0;
        // Per play, by its name: what it plays to its end, the stages it passed and those it
        // stopped short of, and where it ended (empty when it did not reach its end).
        struct PlayReport {
            std::string mode;
            std::vector<std::string> passed, left;
            std::string endedAt, failure;
        };
        std::map<std::string, PlayReport> plays;
    };

    ScreenExplorer(Options options, Shared& shared);

    bool onFrame(GameView& view, int frame) override;
    // One frame in ten is drawn, as in the other runs: the way into a level sends its pictures to
    // the device in the frames drawn on the way.
    bool drawsFrame(int frame) const override { return frame % 10 == 0; }

    // Why the run stopped early; empty when it went through.
    const std::string& failure() const { return m_Failure; }
    // Whether the game ended by itself (the last press quit it).
    bool finished() const { return m_Finished; }

private:
    struct Step {
        ScreenAction action;
        std::string place;   // where the game stood after it
        std::string restart; // the start hook's request that opens that scene, when it entered one
    };
    using Way = std::vector<Step>;
    class Task;
    class Probe;
    class Visit;
    friend class Probe;
    friend class Visit;

    // Where the game stands now: the scene (with the play scene's mode) and its open dialogs.
    static std::string placeOf(GameView& view);
    // The place and the names of the controls on top: two screens that differ in their
    // controls (a menu in story or bonus mode) are checked each.
    std::string labelOf(GameView& view) const;
    // The scene stands, no dialog fades, and the place has not changed for the settling time.
    bool stands(GameView& view);
    // The restart request for the scene now current.
    static std::string restartOf(GameView& view);

    void addViolation(const std::string& screen, const std::string& node, const std::string& check,
                      const std::string& detail, const std::string& picture);
    std::string picture(GameView& view, const std::string& label);
    void inspect(GameView& view, const std::string& label, const std::string& picture);
    // The scene and the dialogs of the place, by their data names, go to the shared list.
    void noteOpened(GameView& view);
    // Starts the play of that name; until it ends the explorer only watches.
    void startPlay(const std::string& name);
    // One frame of the running play; false once it has ended.
    bool runPlay(GameView& view, int frame);
    // The watches of every frame: an empty window, a level that leads nowhere.
    void watch(GameView& view, const std::string& place);

    Options m_Options;
    Shared& m_Shared;
    std::deque<std::unique_ptr<Task>> m_Tasks;
    std::vector<std::unique_ptr<Task>> m_Last;
    std::map<std::string, std::set<std::string>> m_Noise; // per place: what changes by itself
    std::set<std::string> m_Learnt;                       // the places watched long enough for their noise
    std::string m_StandPlace;
    int m_StandSince = 0;
    int m_Now = 0;
    bool m_Started = false;
    bool m_Dirty = true; // the screen was changed by the last press: go back before the next
    bool m_Finished = false;
    std::string m_Failure;
    std::set<std::string> m_CoverChecked; // the scenes whose covering of the window was checked
    GameLog m_Log;
    size_t m_LogScanned = 0;
    EnvironmentGuard m_Environment; // the start hook's request
    // The running play; after the log, since its player's log takes the game's log from the
    // explorer's while it lives.
    std::unique_ptr<ScriptedPlayer> m_Play;
    std::string m_PlayName;
    std::string m_PlayPassed;     // the place the play passed last
    int m_PlayFrom = -1;          // the frame the play began at; -1 until its first frame
    int m_PlayEndedAt = -1000000; // game time the last play ended at
    // The watches that run all the time: the window standing still and empty, and a level that
    // leads nowhere (since when, and whether it was told).
    EmptyScreenWatch m_EmptyWatch;
    int m_NowhereSince = -1;
    bool m_NowhereTold = false;
};

// Writes a PNG grid of the thumbnails, each with its name; false when the file cannot be written.
bool writeContactSheet(const std::string& path, const std::vector<ScreenThumbnail>& thumbnails);

} // namespace VQ2Test
