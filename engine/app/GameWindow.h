#pragma once

#include "app/CustomCursor.h"
#include "core/BaseObject.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VQ2 {

class Message;
class MessageSender;

struct WindowPoint {
    int x = 0;
    int y = 0;
};

struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The shapes of the system cursor a cursor id stands for.
enum SystemCursor {
    SYSTEM_CURSOR_NONE = -1,
    SYSTEM_CURSOR_ARROW = 0,
    SYSTEM_CURSOR_HAND,
    SYSTEM_CURSOR_IBEAM,
    SYSTEM_CURSOR_WAIT,
    SYSTEM_CURSOR_WAIT_ARROW,
    SYSTEM_CURSOR_HELP,
    SYSTEM_CURSOR_NO,
};

// The application's one window: game size and title, full-screen, active and minimised states,
// the mapping from window pixels to game coordinates, and the cursor registry. The system window
// itself belongs to a platform subclass; the handle* operations are its window procedure, which
// turns system events into engine messages.
class GameWindow : public BaseObject {
public:
    // Cursor ids: 0 arrow, 1 and 2 hand, 3 text beam, 4 hourglass, 5 arrow with hourglass, 6 help,
    // 7 "not allowed", 8 no cursor; other ids below 1000 the arrow; 1000 and up custom cursors.
    // The id is also the priority: the highest requested id is shown.
    enum { CURSOR_HIDDEN = 8, FIRST_CUSTOM_CURSOR = 1000 };

    explicit GameWindow(MessageSender* sender = nullptr);
    ~GameWindow() override;

    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Takes one pending system event without waiting and handles it; false when none was pending.
    virtual bool dispatchPendingMessage() { return false; }
    virtual void destroyWindow() {}
    virtual void show() {}
    // Stores the state and sends 517 with it when it changed.
    virtual void setMinimized(bool minimized);
    // Switches the display mode; sends 514 with the state actually reached.
    virtual void setFullscreen(bool on);
    virtual void setTitle(const std::string& title);
    // The game size is smaller than the screen in both directions.
    virtual bool fitsOnScreen() const;
    virtual bool canGoFullscreen() const { return true; }
    // Set while the user's session is away (never on this platform).
    virtual bool isInactive() const { return false; }
    // Stores a cursor under the id, replacing an older one; sends 524.
    virtual void registerCustomCursor(int id, std::shared_ptr<BaseObject> image, int frameCount, WindowPoint hotSpot,
                                      int frameTime);
    virtual void setCustomCursorsEnabled(bool enabled) { m_CustomCursorsEnabled = enabled; }
    // A custom cursor with a frame is current and the mouse is inside the game area.
    virtual bool hasCustomCursor() const;
    // Animates the current custom cursor; sends 524 when its frame changed.
    virtual void tickCursor(int ms);
    virtual std::shared_ptr<CustomCursor> currentCustomCursor() const;
    // Picks the cursor to show for the mouse position; once per frame after the input dispatch.
    virtual void updateCursor();
    virtual WindowRect getClientRect() const { return {m_X, m_Y, m_Width, m_Height}; }
    virtual void setDropTarget(bool accept) { (void)accept; }
    // Applies the application's requested display mode after start-up.
    virtual void applyFullscreen(bool on) { (void)on; }
    virtual void setFullscreenFlag(bool on) { m_Fullscreen = on; }
    virtual bool createWindow() { return false; }
    // The system window the renderer draws into (an SDL_Window*); null before it exists.
    virtual void* nativeWindow() const { return nullptr; }
    // Lets the platform window redraw the cursor after the renderer changed it.
    virtual void refreshCursor() {}
    virtual void moveWindow() {}
    // The outer rectangle of the window for its client area.
    virtual WindowRect computeWindowRect() const;

    // Window pixels to game coordinates; a value beyond the accepted range becomes -1, one at or
    // past the game size becomes the size.
    void toGameCoordinates(float& x, float& y) const;
    // The mouse in game coordinates, scaled but not clipped, truncated toward zero.
    WindowPoint mousePosition() const;
    bool isMouseInside() const;
    int pickCursorId() const;
    void releaseCustomCursors();

    // The cursor registry that CursorRequest works on.
    void addCursorRequest(int cursorId, const void* owner);
    void removeCursorRequest(int cursorId, const void* owner);
    const std::map<int, std::vector<const void*>>& cursorRequests() const { return m_CursorRequests; }

    int getX() const { return m_X; }
    int getY() const { return m_Y; }
    int getWidth() const { return m_Width; }
    int getHeight() const { return m_Height; }
    void setGameSize(int width, int height)
    {
        m_Width = width;
        m_Height = height;
    }
    void setPosition(int x, int y)
    {
        m_X = x;
        m_Y = y;
    }
    float getScaleX() const { return m_ScaleX; }
    float getScaleY() const { return m_ScaleY; }
    float getOffsetX() const { return m_OffsetX; }
    float getOffsetY() const { return m_OffsetY; }
    // The renderer's mapping from window pixels to game coordinates.
    void setScale(float x, float y)
    {
        m_ScaleX = x;
        m_ScaleY = y;
    }
    void setOffset(float x, float y)
    {
        m_OffsetX = x;
        m_OffsetY = y;
    }
    // The frame size a full-screen game is shown in, when one is set (both sides above 0);
    // -1 when unset.
    int getFullscreenFrameWidth() const { return m_FullscreenFrameWidth; }
    int getFullscreenFrameHeight() const { return m_FullscreenFrameHeight; }
    void setFullscreenFrameSize(int width, int height)
    {
        m_FullscreenFrameWidth = width;
        m_FullscreenFrameHeight = height;
    }
    int getScreenWidth() const { return m_ScreenWidth; }
    int getScreenHeight() const { return m_ScreenHeight; }
    void setScreenSize(int width, int height)
    {
        m_ScreenWidth = width;
        m_ScreenHeight = height;
    }
    const std::string& getTitle() const { return m_Title; }
    bool isFullscreen() const { return m_Fullscreen; }
    // Whether the window has the focus and takes input.
    virtual bool isActive() const { return m_Active; }
    virtual bool isMinimized() const { return m_Minimized; }
    bool areCustomCursorsEnabled() const { return m_CustomCursorsEnabled; }
    int getCurrentCursorId() const { return m_CurrentCursorId; }
    // The system cursor shape now chosen (SYSTEM_CURSOR_NONE while hidden).
    int getClassCursor() const { return m_ClassCursor; }
    MessageSender* getMessageSender() const { return m_MessageSender; }
    // Goes up whenever what the window shows may have been lost or may need drawing anew: the
    // window shown, uncovered, resized, minimised, restored, or switched in or out of full screen.
    uint32_t getPictureLosses() const { return m_PictureLosses; }
    void notePictureLost() { ++m_PictureLosses; }

    static int systemCursorFor(int cursorId);

    // The window procedure: what the platform layer calls for each system event.
    // A close request: restores the window, sends 1026 and clears the application's running flag
    // unless a listener cancelled. Returns whether the close goes ahead.
    bool handleCloseRequest();
    // A request to end from outside the game (a signal such as SIGTERM or SIGINT, a logout):
    // clears the running flag at once, so the game ends through its normal shutdown; nothing
    // is asked and no listener may cancel it.
    void handleQuitRequest();
    void handleMinimized();
    void handleRestored();
    // The system window was maximised: the game goes full screen instead.
    void handleMaximized();
    void handleActivation(bool active);
    // Mouse move (1) or button messages (2 to 7) at a client position.
    void handleMouse(int id, float clientX, float clientY, int buttons, bool doubleClick);
    // Wheel notches with the pointer at a client position.
    void handleWheel(float notches, float clientX, float clientY);
    void handleMouseLeave();
    // A key went down or up. extended: the right one of a pair of twin keys.
    void handleKey(int virtualKey, bool down, bool extended, bool repeat);
    void handleCharacter(int codePoint);
    void handleFilesDropped(const std::vector<std::string>& files, float clientX, float clientY);
    void handleFramePress();

protected:
    void send(const Message& message);
    // The mouse in client pixels; far outside when unknown.
    virtual WindowPoint clientMousePosition() const { return {-100000, -100000}; }
    // Shows the system cursor of a shape, or hides it (SYSTEM_CURSOR_NONE).
    virtual void showSystemCursor(int shape) { (void)shape; }
    // Switches the system window's display mode; false when the switch failed.
    virtual bool switchSystemFullscreen(bool on)
    {
        (void)on;
        return true;
    }

    int m_X = 0;
    int m_Y = 0;
    uint32_t m_PictureLosses = 0;
    int m_Width = 0;
    int m_Height = 0;
    float m_OffsetX = 0.0f;
    float m_OffsetY = 0.0f;
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    int m_FullscreenFrameWidth = -1;
    int m_FullscreenFrameHeight = -1;
    int m_ScreenWidth = 0;
    int m_ScreenHeight = 0;
    std::string m_Title = "<untitled>";
    bool m_Fullscreen = false;
    bool m_Active = true;
    bool m_Minimized = false;
    bool m_CustomCursorsEnabled = true;
    MessageSender* m_MessageSender = nullptr;
    int m_CurrentCursorId = 0;
    int m_ClassCursor = SYSTEM_CURSOR_ARROW;
    std::map<int, std::shared_ptr<CustomCursor>> m_CustomCursors;
    std::map<int, std::vector<const void*>> m_CursorRequests;
};

// The mouse position: with a window, in its game coordinates; without one, on the screen.
WindowPoint getMousePosition(const GameWindow* window);

} // namespace VQ2
