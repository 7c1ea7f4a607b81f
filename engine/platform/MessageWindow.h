#pragma once
// A message in a window that the engine draws itself with a font built into the program, for
// when the desktop cannot show its own message box (no dialog program, no usable font). It needs
// nothing of the data folder, so it can tell that the data folder is missing or broken.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace VQ2 {
namespace Platform {

class MessageWindow {
public:
    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
    };

    // The caption is the window's title; the text is wrapped to lines that fit the window.
    MessageWindow(const std::string& caption, const std::string& text);
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    // Makes and shows the window; false when SDL has no window to give.
    bool open();
    // Handles the window's waiting events (up to waitMs for the first) and draws it when needed;
    // false once the user closed it: OK pressed and released, Return, Escape or Space, or the
    // window's close box. Events for other windows go back to the queue once it is closed.
    bool pump(int waitMs);
    bool isOpen() const { return m_Window != nullptr; }
    uint32_t windowId() const;

    // The picture as last drawn, 0xAARRGGBB a pixel, row by row; and its size.
    const std::vector<uint32_t>& pixels() const { return m_Pixels; }
    int width() const { return m_Width; }
    int height() const { return m_Height; }
    // The OK button, in window pixels.
    Box okButton() const { return m_Ok; }
    // The text as laid out, one entry a line (Latin-1), below the caption's line.
    const std::vector<std::string>& lines() const { return m_Lines; }
    // Where the text's first line begins, in window pixels.
    int textTop() const { return m_TextTop; }

private:
    void layOut(const std::string& text);
    void draw();
    void present();
    void close();

    std::string m_Caption;
    std::string m_CaptionLine;        // Latin-1, one byte a character
    std::vector<std::string> m_Lines; // the same
    int m_TextTop = 0;
    std::vector<uint32_t> m_Pixels;
    int m_Width = 0;
    int m_Height = 0;
    Box m_Ok;
    bool m_Pressed = false;          // the button is held down
    std::vector<SDL_Event> m_Others; // events of other windows, given back when the box closes
    SDL_Window* m_Window = nullptr;
    bool m_StartedVideo = false;
};

// Shows the message in a MessageWindow and waits until the user closes it; false when no window
// could be made.
bool showMessageWindow(const std::string& caption, const std::string& text);

// For tests: called with the open window after each round of showMessageWindow's wait, where a
// test looks at it and puts events in the queue; an empty function removes it.
void setMessageWindowWatcher(std::function<void(MessageWindow&)> watcher);

} // namespace Platform
} // namespace VQ2
