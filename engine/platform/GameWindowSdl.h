#pragma once

#include "app/GameWindow.h"

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

namespace VQ2 {

// The game window on SDL: owns the system window and turns SDL's events into the window
// procedure's engine messages (GameWindow::handle*), with the same ids, data and order.
class GameWindowSdl : public GameWindow {
public:
    explicit GameWindowSdl(MessageSender* sender);
    ~GameWindowSdl() override;

    // The creation the manifest uses: title and game size, windowed, centred on the screen, shown.
    // False when no system window could be made.
    bool create(const std::string& title, int width, int height);

    bool dispatchPendingMessage() override;
    void destroyWindow() override;
    void show() override;
    void setMinimized(bool minimized) override;
    void setTitle(const std::string& title) override;
    void setDropTarget(bool accept) override;
    void applyFullscreen(bool on) override { setFullscreen(on); }
    bool createWindow() override;
    void moveWindow() override;
    WindowRect getClientRect() const override;

    // The window procedure for one SDL event; events of other windows are ignored.
    void handleEvent(const SDL_Event& event);
    // Restores the window and brings it to the front (a second copy of the game asked for it).
    void raise();

    SDL_Window* getSdlWindow() const { return m_Window; }
    uint32_t getWindowId() const;
    bool isVideoRunning() const { return m_VideoStarted; }

protected:
    WindowPoint clientMousePosition() const override;
    void showSystemCursor(int shape) override;
    bool switchSystemFullscreen(bool on) override;

private:
    void handleWindowEvent(const SDL_Event& event);
    void handleButton(const SDL_Event& event, bool down);
    void handleKeyEvent(const SDL_Event& event, bool down);
    void handleText(const char* utf8);
    int modifierBits() const;

    SDL_Window* m_Window = nullptr;
    bool m_VideoStarted = false;
    bool m_Captured = false;
    bool m_DropTarget = false;
    bool m_Dropping = false;
    int m_ButtonBits = 0;
    int m_ShownCursor = -2;
    std::vector<std::string> m_DroppedFiles;
    SDL_Cursor* m_SystemCursors[7] = {};
};

} // namespace VQ2
