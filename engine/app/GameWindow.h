#pragma once

namespace VQ2 {

// The game window and its message pump.
class GameWindow {
public:
    virtual ~GameWindow() = default;

    // Takes one pending window message without waiting and handles it; false when none was pending.
    virtual bool dispatchPendingMessage() { return false; }
    virtual bool isMinimized() const { return m_Minimized; }
    // Whether the window has the focus and takes input.
    virtual bool isActive() const { return m_Active; }

protected:
    bool m_Minimized = false;
    bool m_Active = true;
};

} // namespace VQ2
