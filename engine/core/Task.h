#pragma once

namespace VQ2 {

// A per-frame task run by the task manager.
class iTask {
public:
    virtual ~iTask() = default;
    // Called once, right before the first run.
    virtual void start() {}
    // One frame, with the milliseconds since the previous frame.
    virtual void run(int elapsedMs) { (void)elapsedMs; }
    // Called when the manager is destroyed while the task is still in its list.
    virtual void stop() {}
    virtual void setEnabled(bool enabled) { m_Enabled = enabled; }

    bool isEnabled() const { return m_Enabled; }
    // A task asks to leave its manager by setting this; it leaves at the end of the frame.
    void requestRemove() { m_RemoveRequested = true; }
    bool isRemoveRequested() const { return m_RemoveRequested; }
    bool isRegistered() const { return m_Registered; }
    bool isStarted() const { return m_Started; }

private:
    friend class TaskManager;
    bool m_Enabled = true;
    bool m_RemoveRequested = false;
    bool m_Registered = false;
    bool m_Started = false;
};

} // namespace VQ2
