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

    // What the renderer reads: the game's logical size, the full-screen state, the native
    // window its device draws into (an SDL_Window*, null before the window exists) and the
    // custom cursor.
    virtual int getWidth() const { return 0; }
    virtual int getHeight() const { return 0; }
    virtual bool isFullscreen() const { return false; }
    virtual void* nativeWindow() const { return nullptr; }
    virtual bool hasCustomCursor() const { return false; }
    virtual void refreshCursor() {}

protected:
    bool m_Minimized = false;
    bool m_Active = true;
};

} // namespace VQ2
