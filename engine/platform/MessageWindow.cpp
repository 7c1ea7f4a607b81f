/*
 * Shows a message box with an OK button, drawn in software with a built-in font, so it needs no
 * font file or toolkit. The constructor wraps the text and fixes the window size, open creates the
 * window, and pump handles events until the box is dismissed. Events that are not the box's own
 * are set aside in m_Others, and close pushes them back to SDL's queue. showMessageWindow runs
 * this whole sequence and blocks until the box is gone.
 */
#include "platform/MessageWindow.h"

#include "platform/Platform.h"

#include <SDL.h>

#include <algorithm>

namespace VQ2 {
namespace Platform {

namespace {

// The built-in font: Latin-1's printable characters in cells of 8 by 16 pixels.
constexpr int kMessageGlyphWidth = 8;
constexpr int kMessageGlyphHeight = 16;
// One byte per pixel row. The glyphs for 0x20 to 0x7E come first, directly followed by those from
// 0xA0 on; messageGlyphOf depends on this order.
const unsigned char kMessageGlyphs[][kMessageGlyphHeight] = {
#include "platform/MessageFontGlyphs.inc"
};

constexpr int kMessageMaxColumns = 72;
constexpr int kMessageMargin = 16;
constexpr int kMessageCaptionGap = 12;
constexpr int kMessageButtonWidth = 88;
constexpr int kMessageButtonHeight = 28;
constexpr int kMessageMinWidth = 280;
constexpr uint32_t kMessageBackground = 0xFFF2F2F2;
constexpr uint32_t kMessageInk = 0xFF101010;
constexpr uint32_t kMessageButtonFace = 0xFFDCDCDC;
constexpr uint32_t kMessageButtonDown = 0xFFBEBEBE;
constexpr uint32_t kMessageButtonEdge = 0xFF606060;

// The glyph of a Latin-1 character; "?" for one the font lacks.
const unsigned char* messageGlyphOf(unsigned char c)
{
    if (c >= 0x20 && c <= 0x7E)
        return kMessageGlyphs[c - 0x20];
    // The 95 glyphs of the first range come before this one, so 0xE9 is at index 95 + 73 = 168.
    if (c >= 0xA0)
        return kMessageGlyphs[(0x7F - 0x20) + (c - 0xA0)];
    return kMessageGlyphs['?' - 0x20];
}

// The text's characters as Latin-1, one byte each: line breaks kept, tabs as a space, anything
// the font cannot show (and broken UTF-8) as "?".
std::string messageToLatin1(const std::string& text)
{
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        uint32_t cp = lead;
        size_t length = 1;
        // The lead byte gives the sequence length and the top bits of the code point. The bytes C3
        // A9 give 3, then (3 << 6) | 0x29 = 0xE9.
        if (lead >= 0xC0 && lead < 0xE0)
            length = 2, cp = lead & 0x1F;
        else if (lead >= 0xE0 && lead < 0xF0)
            length = 3, cp = lead & 0x0F;
        else if (lead >= 0xF0 && lead < 0xF8)
            length = 4, cp = lead & 0x07;
        else if (lead >= 0x80)
            cp = '?';
        // A sequence cut off by the end of the text is not whole, which also keeps the loop below
        // from reading past it.
        bool whole = at + length <= text.size();
        for (size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[at + k]);
            whole = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Only the lead byte is consumed, so decoding picks up again at the very next byte and a
        // valid character after a broken one survives.
        if (!whole) {
            cp = '?';
            length = 1;
        }
        at += length;
        if (cp == '\n')
            out += '\n';
        else if (cp == '\t')
            out += ' ';
        else if ((cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF))
            out += static_cast<char>(cp);
        else if (cp != '\r')
            out += '?';
    }
    return out;
}

} // namespace

MessageWindow::MessageWindow(const std::string& caption, const std::string& text) : m_Caption(caption)
{
    layOut(text);
}

MessageWindow::~MessageWindow()
{
    close();
}

void MessageWindow::layOut(const std::string& text)
{
    // Paragraphs at the line breaks, each wrapped at the spaces; a word too long for a line is cut.
    const std::string latin = messageToLatin1(text);
    size_t start = 0;
    for (;;) {
        // find returns npos when there is no further break; min turns that into the end of the
        // text.
        const size_t end = std::min(latin.find('\n', start), latin.size());
        std::string line;
        size_t at = start;
        while (at < end) {
            const size_t space = std::min(latin.find(' ', at), end);
            std::string word = latin.substr(at, space - at);
            at = space + 1;
            // A word of 150 characters gives two full lines of 72, and its last 6 start the next
            // line. Text already waiting in line is pushed first to keep the order.
            while (static_cast<int>(word.size()) > kMessageMaxColumns) {
                if (!line.empty())
                    m_Lines.push_back(line);
                m_Lines.push_back(word.substr(0, kMessageMaxColumns));
                line.clear();
                word.erase(0, kMessageMaxColumns);
            }
            // The 1 is the joining space: a line of 70 and a word of 1 make exactly 72 and still
            // fit.
            if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > kMessageMaxColumns) {
                m_Lines.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        // Pushed even when empty, so blank lines in the text stay visible and m_Lines has at least
        // one entry.
        m_Lines.push_back(line);
        if (end >= latin.size())
            break;
        start = end + 1;
    }
    // The caption heads the text as well (a desktop may show no title bar), cut to a line.
    m_CaptionLine = messageToLatin1(m_Caption).substr(0, kMessageMaxColumns);
    // The caption is drawn as a single row, so line breaks in it become spaces.
    std::replace(m_CaptionLine.begin(), m_CaptionLine.end(), '\n', ' ');
    size_t columns = m_CaptionLine.size();
    for (const std::string& line : m_Lines)
        columns = std::max(columns, line.size());
    // Up to 31 columns fit the minimum, as 31 * 8 + 32 = 280; the full 72 columns give 608.
    m_Width = std::max(kMessageMinWidth, static_cast<int>(columns) * kMessageGlyphWidth + 2 * kMessageMargin);
    m_TextTop = kMessageMargin + kMessageGlyphHeight + kMessageCaptionGap;
    // For one line of text this is 44 + 16 + 16 + 28 + 16 = 120, which puts the button's top at
    // 76.
    m_Height = m_TextTop + static_cast<int>(m_Lines.size()) * kMessageGlyphHeight + kMessageMargin +
               kMessageButtonHeight + kMessageMargin;
    m_Ok = Box{(m_Width - kMessageButtonWidth) / 2, m_Height - kMessageMargin - kMessageButtonHeight,
               kMessageButtonWidth, kMessageButtonHeight};
}

void MessageWindow::draw()
{
    m_Pixels.assign(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height), kMessageBackground);
    // Clips to the picture, so callers may pass rectangles that reach over its edge.
    auto fill = [this](int x, int y, int w, int h, uint32_t colour) {
        for (int row = std::max(y, 0); row < std::min(y + h, m_Height); ++row)
            for (int column = std::max(x, 0); column < std::min(x + w, m_Width); ++column)
                m_Pixels[static_cast<size_t>(row) * m_Width + column] = colour;
    };
    auto text = [&](int x, int y, const std::string& line) {
        for (size_t i = 0; i < line.size(); ++i) {
            const unsigned char* glyph = messageGlyphOf(static_cast<unsigned char>(line[i]));
            // The highest bit of a row byte is the leftmost pixel; clear bits leave the background
            // as it is.
            for (int row = 0; row < kMessageGlyphHeight; ++row)
                for (int bit = 0; bit < kMessageGlyphWidth; ++bit)
                    if (glyph[row] & (0x80 >> bit))
                        fill(x + static_cast<int>(i) * kMessageGlyphWidth + bit, y + row, 1, 1, kMessageInk);
        }
    };
    text(kMessageMargin, kMessageMargin, m_CaptionLine);
    fill(kMessageMargin, kMessageMargin + kMessageGlyphHeight + kMessageCaptionGap / 2 - 1,
         m_Width - 2 * kMessageMargin, 1, kMessageButtonEdge);
    for (size_t i = 0; i < m_Lines.size(); ++i)
        text(kMessageMargin, m_TextTop + static_cast<int>(i) * kMessageGlyphHeight, m_Lines[i]);
    // The edge colour fills the whole button and the face then covers all but one pixel on each
    // side, which leaves the border.
    fill(m_Ok.x, m_Ok.y, m_Ok.width, m_Ok.height, kMessageButtonEdge);
    fill(m_Ok.x + 1, m_Ok.y + 1, m_Ok.width - 2, m_Ok.height - 2, m_Pressed ? kMessageButtonDown : kMessageButtonFace);
    text(m_Ok.x + (m_Ok.width - 2 * kMessageGlyphWidth) / 2, m_Ok.y + (m_Ok.height - kMessageGlyphHeight) / 2, "OK");
}

void MessageWindow::present()
{
    // Asked for anew each time, because SDL invalidates a window's surface when the window is
    // resized.
    SDL_Surface* target = m_Window ? SDL_GetWindowSurface(m_Window) : nullptr;
    if (!target)
        return;
    // The surface borrows m_Pixels without copying, so it must be freed before the vector changes.
    // The blit converts to the window's own pixel format.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(m_Pixels.data(), m_Width, m_Height, 32, m_Width * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (picture) {
        SDL_BlitSurface(picture, nullptr, target, nullptr);
        SDL_FreeSurface(picture);
    }
    SDL_UpdateWindowSurface(m_Window);
}

bool MessageWindow::open()
{
    if (m_Window)
        return true;
    // Video that was already running is left alone; m_StartedVideo makes close stop only what was
    // started here.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        if (!initSDL(SDL_INIT_VIDEO))
            return false;
        m_StartedVideo = true;
    }
    m_Window = SDL_CreateWindow(m_Caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m_Width, m_Height,
                                SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
    if (!m_Window) {
        // There is no window to destroy, but close also undoes the video start above.
        close();
        return false;
    }
    SDL_RaiseWindow(m_Window);
    draw();
    present();
    return true;
}

uint32_t MessageWindow::windowId() const
{
    return m_Window ? SDL_GetWindowID(m_Window) : 0;
}

// Returns false once the box is closed, so it can serve as a loop condition. waitMs limits only
// the wait for the first event; the others are taken without waiting.
bool MessageWindow::pump(int waitMs)
{
    if (!m_Window)
        return false;
    const uint32_t id = windowId();
    bool redraw = false;
    bool done = false;
    auto inside = [this](int x, int y) {
        return x >= m_Ok.x && x < m_Ok.x + m_Ok.width && y >= m_Ok.y && y < m_Ok.y + m_Ok.height;
    };
    SDL_Event event;
    for (int got = SDL_WaitEventTimeout(&event, waitMs); got && !done; got = SDL_PollEvent(&event)) {
        // Inside this switch, break passes the event on to m_Others below, while continue marks it
        // as used up by this window.
        switch (event.type) {
        case SDL_WINDOWEVENT:
            if (event.window.windowID != id)
                break;
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                done = true;
            // Any event of this window, such as being uncovered, may call for new contents, so it
            // is repainted once after the loop.
            redraw = true;
            continue;
        case SDL_KEYDOWN:
            if (event.key.windowID != id)
                break;
            switch (event.key.keysym.sym) {
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
            case SDLK_ESCAPE:
            case SDLK_SPACE:
                done = true;
                break;
            default:
                break;
            }
            continue;
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_MOUSEMOTION:
            if ((event.type == SDL_MOUSEMOTION ? event.motion.windowID
                 : event.type == SDL_KEYUP     ? event.key.windowID
                                               : event.text.windowID) != id)
                break;
            continue;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.windowID != id)
                break;
            if (event.button.button == SDL_BUTTON_LEFT) {
                const bool over = inside(event.button.x, event.button.y);
                // As with usual buttons, OK needs both press and release over it; dragging off
                // before letting go cancels.
                if (event.type == SDL_MOUSEBUTTONDOWN)
                    m_Pressed = over;
                else {
                    done = m_Pressed && over;
                    m_Pressed = false;
                }
                redraw = true;
            }
            continue;
        default:
            break;
        }
        // Held back until close: pushed to the queue now, the event would be polled again by this
        // same loop without end.
        m_Others.push_back(event);
    }
    if (done) {
        close();
        return false;
    }
    if (redraw) {
        draw();
        present();
    }
    return true;
}

// May be called repeatedly: the pointer, the list and the flag are reset, so the destructor's call
// after pump has closed the box does nothing more.
void MessageWindow::close()
{
    if (m_Window) {
        SDL_DestroyWindow(m_Window);
        m_Window = nullptr;
    }
    // What belonged to other windows goes back to the queue, for their owner.
    for (SDL_Event& other : m_Others)
        SDL_PushEvent(&other);
    m_Others.clear();
    if (m_StartedVideo) {
        quitSDL(SDL_INIT_VIDEO);
        m_StartedVideo = false;
    }
}

namespace {
// Empty by default, in which case showMessageWindow skips it.
std::function<void(MessageWindow&)> g_MessageWindowWatcher;
} // namespace

void setMessageWindowWatcher(std::function<void(MessageWindow&)> watcher)
{
    g_MessageWindowWatcher = std::move(watcher);
}

bool showMessageWindow(const std::string& caption, const std::string& text)
{
    MessageWindow window(caption, text);
    if (!window.open())
        return false;
    // The watcher runs before each pump, so it sees the open window at least once, and again about
    // every 100 ms while no events arrive.
    do {
        if (g_MessageWindowWatcher)
            g_MessageWindowWatcher(window);
    } while (window.pump(100));
    // True means that the box was shown and dismissed; false above means that it never opened, so
    // the caller can report the text another way.
    return true;
}

} // namespace Platform
} // namespace VQ2
