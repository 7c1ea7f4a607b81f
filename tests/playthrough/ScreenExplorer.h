#pragma once
// The screen check's explorer: a driver that goes through every screen it can reach from where the
// game starts, the way a player would. On each screen it has not met before it takes a picture,
// checks what is drawn (controls that overlap, labels outside their frames, a dialog drawing
// outside its card, something drawn over the open dialog, a switch or slider without a label),
// types into every text field and sees the field's pixels change, and presses every control
// through window events, one at a time: an enabled control must have an effect and a disabled one
// none. A press that leads to a screen not met yet is followed there first; to press the next
// control the explorer goes back along the way it came (the developers' start hook opens the
// scene the way began at, and the same presses are made again).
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
                         // "outside dialog", "over dialog", "typing", "unlabelled", "unreached"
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
// scripts do), or open a scene through the developers' start hook ("scene:NAME",
// "level:Location:mode"; empty for the game's own start).
struct ScreenAction {
    enum Kind { kStart, kControl, kKey, kEvent };
    Kind kind = kStart;
    std::string what;
    std::string describe() const;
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
        // scene's events); they are followed, never judged.
        std::function<std::vector<ScreenAction>(const std::string& place)> extraActions;
        // Presses never made, as "TOP/CONTROL" (a final "*" matches any rest of the name).
        std::set<std::string> skipped;
        // The place where the way begins (the first that stands when empty), and the places
        // pictured and checked as the game passes them before it.
        std::string beginAt;
        std::set<std::string> onTheWay;
    };

    // The screens met by every explorer of the test program, so that a later run checks only
    // what earlier ones did not meet.
    struct Shared {
        std::set<std::string> checked; // the labels of the screens checked
        std::vector<ScreenViolation> violations;
        std::vector<ScreenThumbnail> thumbnails;
        std::vector<std::string> reached;  // "place <- way there", in the order met
        std::set<std::string> pressedLast; // the last presses made
        int presses = 0;
    };

    ScreenExplorer(Options options, Shared& shared);

    bool onFrame(GameView& view, int frame) override;
    // Only the pictures draw the scene tree.
    bool drawsFrame(int) const override { return false; }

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
    GameLog m_Log;
    size_t m_LogScanned = 0;
    EnvironmentGuard m_Environment; // the start hook's request
};

// Writes a PNG grid of the thumbnails, each with its name; false when the file cannot be written.
bool writeContactSheet(const std::string& path, const std::vector<ScreenThumbnail>& thumbnails);

} // namespace VQ2Test
