#pragma once
// What the player is told about what the game keeps for them: a save of the player store or the
// score file that failed, a file of theirs set aside at start-up because it could not be read
// whole, and a save of the settings that failed. The stores report; the game shows each kind
// once a run, when it can.

#include <vector>

namespace VQ2 {

// Main thread. One per application.
class StoreNotice {
public:
    enum class Kind { SaveFailed, SetAside, SettingsNotSaved };

    // Queues the kind, unless it was reported before in this run.
    void report(Kind kind);
    // The oldest kind queued, taken off the queue; false when none waits.
    bool take(Kind& kind);
    bool isPending() const { return !m_Queue.empty(); }

private:
    std::vector<Kind> m_Queue;
    bool m_Reported[3] = {false, false, false};
};

// Reports to the application's notice; nothing happens without an application.
void reportStoreTrouble(StoreNotice::Kind kind);

} // namespace VQ2
