/*
 * Implements the game window on SDL: it makes, moves and switches the window, and turns SDL events
 * into calls of the engine's message handlers. dispatchPendingMessage takes one event from the
 * queue and handleEvent routes it by type; window, mouse, key and text events are dropped when
 * they carry another window's id. m_ButtonBits and m_Captured carry the mouse state from one event
 * to the next, and m_Dropping with m_DroppedFiles collects a drop. The constructor starts SDL's
 * video system, and without it no window is made and no event is read.
 */
#include "platform/GameWindowSdl.h"

#include "core/KeyCodes.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/UTF8String.h"
#include "platform/GLContext.h"
#include "platform/InstanceLock.h"
#include "platform/Keyboard.h"
#include "platform/Platform.h"

#include <SDL.h>

namespace VQ2 {

namespace {

// Start and stop use this same mask, so the destructor gives back what the constructor took.
const uint32_t kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

// What translateKey finds for one SDL key; 0 in both numbers means that the key has no
// translation.
struct KeyTranslation {
    int virtualKey = 0;
    // The key whose state is recorded: the particular side of a twin key.
    int stateKey = 0;
    // The right one of a pair of twins.
    bool extended = false;
};

// SDL's key symbols to the engine's virtual-key numbers.
KeyTranslation translateKey(SDL_Keycode key)
{
    KeyTranslation t;
    // Letters, digits and function keys run in the same order on both sides, so an offset is
    // enough: SDLK_c is 2 past SDLK_a and gives 'A' + 2, which is 'C'.
    if (key >= SDLK_a && key <= SDLK_z)
        t.virtualKey = 'A' + (key - SDLK_a);
    else if (key >= SDLK_0 && key <= SDLK_9)
        t.virtualKey = '0' + (key - SDLK_0);
    else if (key >= SDLK_F1 && key <= SDLK_F12)
        t.virtualKey = VK_F1 + (key - SDLK_F1);
    else if (key >= SDLK_F13 && key <= SDLK_F24)
        t.virtualKey = VK_F1 + 12 + (key - SDLK_F13);
    else if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        t.virtualKey = VK_NUMPAD0 + 1 + (key - SDLK_KP_1);
    else {
        switch (key) {
        case SDLK_BACKSPACE:
            t.virtualKey = VK_BACK;
            break;
        case SDLK_TAB:
            t.virtualKey = VK_TAB;
            break;
        case SDLK_RETURN:
            t.virtualKey = VK_RETURN;
            break;
        // Keypad Enter gives the same number as Return, and extended stays false, so the two
        // cannot be told apart afterwards.
        case SDLK_KP_ENTER:
            t.virtualKey = VK_RETURN;
            break;
        case SDLK_INSERT:
            t.virtualKey = VK_INSERT;
            break;
        case SDLK_DELETE:
            t.virtualKey = VK_DELETE;
            break;
        // Twin keys share virtualKey, which handleKey gets, while stateKey keeps the side that
        // setVirtualKeyDown records. Right Shift gives VK_SHIFT, VK_RSHIFT and extended.
        case SDLK_LSHIFT:
            t.virtualKey = VK_SHIFT;
            t.stateKey = VK_LSHIFT;
            break;
        case SDLK_RSHIFT:
            t.virtualKey = VK_SHIFT;
            t.stateKey = VK_RSHIFT;
            t.extended = true;
            break;
        case SDLK_LCTRL:
            t.virtualKey = VK_CONTROL;
            t.stateKey = VK_LCONTROL;
            break;
        case SDLK_RCTRL:
            t.virtualKey = VK_CONTROL;
            t.stateKey = VK_RCONTROL;
            t.extended = true;
            break;
        case SDLK_LALT:
            t.virtualKey = VK_MENU;
            t.stateKey = VK_LMENU;
            break;
        case SDLK_RALT:
            t.virtualKey = VK_MENU;
            t.stateKey = VK_RMENU;
            t.extended = true;
            break;
        case SDLK_LGUI:
            t.virtualKey = VK_LWIN;
            break;
        case SDLK_RGUI:
            t.virtualKey = VK_RWIN;
            t.extended = true;
            break;
        case SDLK_APPLICATION:
            t.virtualKey = VK_APPS;
            break;
        case SDLK_PAUSE:
            t.virtualKey = VK_PAUSE;
            break;
        case SDLK_ESCAPE:
            t.virtualKey = VK_ESCAPE;
            break;
        case SDLK_SPACE:
            t.virtualKey = VK_SPACE;
            break;
        case SDLK_END:
            t.virtualKey = VK_END;
            break;
        case SDLK_HOME:
            t.virtualKey = VK_HOME;
            break;
        case SDLK_LEFT:
            t.virtualKey = VK_LEFT;
            break;
        case SDLK_UP:
            t.virtualKey = VK_UP;
            break;
        case SDLK_RIGHT:
            t.virtualKey = VK_RIGHT;
            break;
        case SDLK_DOWN:
            t.virtualKey = VK_DOWN;
            break;
        case SDLK_PAGEDOWN:
            t.virtualKey = VK_NEXT;
            break;
        case SDLK_PAGEUP:
            t.virtualKey = VK_PRIOR;
            break;
        case SDLK_CAPSLOCK:
            t.virtualKey = VK_CAPITAL;
            break;
        case SDLK_NUMLOCKCLEAR:
            t.virtualKey = VK_NUMLOCK;
            break;
        case SDLK_SCROLLLOCK:
            t.virtualKey = VK_SCROLL;
            break;
        // SDL numbers keypad 0 after keypad 9, so the range test above misses it.
        case SDLK_KP_0:
            t.virtualKey = VK_NUMPAD0;
            break;
        case SDLK_KP_MULTIPLY:
            t.virtualKey = VK_MULTIPLY;
            break;
        case SDLK_KP_PLUS:
            t.virtualKey = VK_ADD;
            break;
        case SDLK_KP_COMMA:
            t.virtualKey = VK_SEPARATOR;
            break;
        case SDLK_KP_MINUS:
            t.virtualKey = VK_SUBTRACT;
            break;
        case SDLK_KP_PERIOD:
            t.virtualKey = VK_DECIMAL;
            break;
        case SDLK_KP_DIVIDE:
            t.virtualKey = VK_DIVIDE;
            break;
        // Layouts differ in which of the two signs the key gives without Shift; both count as the
        // same key.
        case SDLK_PLUS:
        case SDLK_EQUALS:
            t.virtualKey = VK_OEM_PLUS;
            break;
        case SDLK_COMMA:
            t.virtualKey = VK_OEM_COMMA;
            break;
        case SDLK_MINUS:
            t.virtualKey = VK_OEM_MINUS;
            break;
        case SDLK_PERIOD:
            t.virtualKey = VK_OEM_PERIOD;
            break;
        // Unknown keys keep 0, and handleKeyEvent then neither records nor reports them as keys.
        default:
            break;
        }
    }
    // A key without a twin records its state under its own number.
    if (!t.stateKey)
        t.stateKey = t.virtualKey;
    return t;
}

// The character messages the system sends for these keys; SDL's text input has none.
int controlCharacterFor(SDL_Keycode key)
{
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_ESCAPE:
        return 27;
    // 0 tells handleKeyEvent to send no character; printable ones come with SDL_TEXTINPUT.
    default:
        return 0;
    }
}

SDL_SystemCursor sdlCursorFor(int shape)
{
    switch (shape) {
    case SYSTEM_CURSOR_HAND:
        return SDL_SYSTEM_CURSOR_HAND;
    case SYSTEM_CURSOR_IBEAM:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case SYSTEM_CURSOR_WAIT:
        return SDL_SYSTEM_CURSOR_WAIT;
    case SYSTEM_CURSOR_WAIT_ARROW:
        return SDL_SYSTEM_CURSOR_WAITARROW;
    case SYSTEM_CURSOR_NO:
        return SDL_SYSTEM_CURSOR_NO;
    default:
        return SDL_SYSTEM_CURSOR_ARROW; // SDL has no help cursor
    }
}

} // namespace

GameWindowSdl::GameWindowSdl(MessageSender* sender) : GameWindow(sender)
{
    // One window: closing it is a close request, not a quit; and the engine decides itself
    // whether a full-screen window minimises when it loses the focus.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The hints are set before SDL starts. A failed start is remembered, not thrown: the object
    // still exists, but createWindow then answers false.
    m_VideoStarted = Platform::initSDL(kSubsystems);
    if (m_VideoStarted) {
        SDL_DisplayMode mode;
        // Display 0 gives the size that create centres the window in.
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
            setScreenSize(mode.w, mode.h);
        // Drops are refused until the game asks for them.
        SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
        SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
    }
}

GameWindowSdl::~GameWindowSdl()
{
    // The window goes first, then the cursors, and the video system last, since it has to be up
    // while the others are freed.
    destroyWindow();
    for (SDL_Cursor*& cursor : m_SystemCursors) {
        if (cursor)
            SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    if (m_VideoStarted)
        Platform::quitSDL(kSubsystems);
}

bool GameWindowSdl::create(const std::string& title, int width, int height)
{
    setTitle(title);
    setGameSize(width, height);
    moveWindow();
    setFullscreenFlag(false);
    const WindowRect outer = computeWindowRect();
    // Adds the distance from the rectangle's present edge to the centred one: on a 1920-pixel
    // screen an 816-pixel rectangle at 100 moves by 552 - 100 = 452. A rectangle wider than the
    // screen gets a negative edge and overhangs on both sides.
    m_X += (m_ScreenWidth - outer.width) / 2 - outer.x;
    m_Y += (m_ScreenHeight - outer.height) / 2 - outer.y;
    moveWindow();
    const bool created = createWindow();
    // createWindow leaves the window hidden; it appears here, once it has its place, and nothing
    // happens when none was made.
    show();
    return created;
}

bool GameWindowSdl::createWindow()
{
    if (!m_VideoStarted)
        return false;
    const WindowRect rect = computeWindowRect();
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    // SDL's own default would add a 16-bit depth buffer that no draw tests.
    Platform::requestGLWindowFormat();
    if (m_Fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    m_Window = SDL_CreateWindow(m_Title.c_str(), rect.x, rect.y, rect.width, rect.height, flags);
    if (!m_Window) {
        // Without OpenGL the window still takes input; the renderer reports its own failure.
        m_Window =
            SDL_CreateWindow(m_Title.c_str(), rect.x, rect.y, rect.width, rect.height, flags & ~SDL_WINDOW_OPENGL);
    }
    if (!m_Window) {
        logFormat("The game window could not be created (%s)\n", SDL_GetError());
        return false;
    }
    Platform::keepGraphicsDriversLoaded();
    // Text input has to be on for SDL to send the SDL_TEXTINPUT events that handleText lives on.
    SDL_StartTextInput();
    // Not a slot of the cursor table, so a shape remembered from an earlier window does not make
    // showSystemCursor return early.
    m_ShownCursor = -2;
    return true;
}

void GameWindowSdl::destroyWindow()
{
    // The member is cleared before the window goes, so the other methods take their no-window path
    // from here on. A second call, such as the destructor's after an earlier destroyWindow, finds
    // null and returns.
    SDL_Window* window = m_Window;
    m_Window = nullptr;
    if (!window)
        return;
    // Capture is given up while the window still exists.
    if (m_Captured)
        SDL_CaptureMouse(SDL_FALSE);
    m_Captured = false;
    SDL_DestroyWindow(window);
}

void GameWindowSdl::show()
{
    if (m_Window)
        SDL_ShowWindow(m_Window);
}

void GameWindowSdl::setMinimized(bool minimized)
{
    if (minimized == m_Minimized)
        return;
    GameWindow::setMinimized(minimized);
    // A change of the minimised state ends the capture of a drag in progress, as the button's
    // release may not reach this window any more.
    if (m_Captured)
        SDL_CaptureMouse(SDL_FALSE);
    m_Captured = false;
    if (!m_Window)
        return;
    if (minimized)
        SDL_MinimizeWindow(m_Window);
    else
        SDL_RestoreWindow(m_Window);
}

void GameWindowSdl::setTitle(const std::string& title)
{
    GameWindow::setTitle(title);
    if (m_Window)
        SDL_SetWindowTitle(m_Window, title.c_str());
}

void GameWindowSdl::setDropTarget(bool accept)
{
    // Kept even without video, because handleEvent also checks it before it takes a file.
    m_DropTarget = accept;
    if (!m_VideoStarted)
        return;
    const int state = accept ? SDL_ENABLE : SDL_DISABLE;
    // SDL_DROPTEXT stays refused from the constructor on; this switch covers files alone.
    SDL_EventState(SDL_DROPFILE, state);
    SDL_EventState(SDL_DROPBEGIN, state);
    SDL_EventState(SDL_DROPCOMPLETE, state);
}

void GameWindowSdl::moveWindow()
{
    if (!m_Window)
        return;
    const WindowRect rect = computeWindowRect();
    SDL_SetWindowSize(m_Window, rect.width, rect.height);
    SDL_SetWindowPosition(m_Window, rect.x, rect.y);
}

WindowRect GameWindowSdl::getClientRect() const
{
    if (!m_Window)
        return GameWindow::getClientRect();
    WindowRect rect;
    // SDL gives the area inside the frame, without title bar and borders.
    SDL_GetWindowPosition(m_Window, &rect.x, &rect.y);
    SDL_GetWindowSize(m_Window, &rect.width, &rect.height);
    return rect;
}

uint32_t GameWindowSdl::getWindowId() const
{
    // SDL numbers windows from 1, so 0 is the id of none.
    return m_Window ? SDL_GetWindowID(m_Window) : 0;
}

bool GameWindowSdl::switchSystemFullscreen(bool on)
{
    // Without a window there is nothing to switch and this counts as done; createWindow reads
    // m_Fullscreen when it makes one.
    if (!m_Window)
        return true;
    // The desktop's own mode: the window is not recreated and the display mode stays, so the
    // renderer only rescales.
    if (SDL_SetWindowFullscreen(m_Window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        logFormat("Switching the full-screen mode failed (%s)\n", SDL_GetError());
        return false;
    }
    // Back in windowed mode the size and position are computed afresh and set, not left to what
    // the system restores.
    if (!on)
        moveWindow();
    return true;
}

WindowPoint GameWindowSdl::clientMousePosition() const
{
    // Without a window the answer is this point, far up and to the left, which reads as outside.
    WindowPoint point{-100000, -100000};
    if (!m_Window)
        return point;
    // SDL's own mouse state follows the pointer while it is over this window. Elsewhere it can be
    // stale, so the desktop position less the window's is used: a pointer at 500 and a window at
    // 620 give -120.
    if (SDL_GetMouseFocus() == m_Window) {
        SDL_GetMouseState(&point.x, &point.y);
        return point;
    }
    int wx = 0;
    int wy = 0;
    SDL_GetGlobalMouseState(&point.x, &point.y);
    SDL_GetWindowPosition(m_Window, &wx, &wy);
    point.x -= wx;
    point.y -= wy;
    return point;
}

void GameWindowSdl::showSystemCursor(int shape)
{
    // Called every frame: only a change reaches the system.
    if (shape == m_ShownCursor || !m_VideoStarted)
        return;
    // Stored before the cursor is made, so a shape that SDL cannot supply is not tried again on
    // the next frame.
    m_ShownCursor = shape;
    if (shape == SYSTEM_CURSOR_NONE) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    // Shapes outside the table of seven fall back to slot 0: 9 is remembered as 9 but drawn with
    // slot 0's cursor.
    const int slot = shape >= 0 && shape < 7 ? shape : 0;
    // Made on first use and kept until the destructor frees it.
    if (!m_SystemCursors[slot])
        m_SystemCursors[slot] = SDL_CreateSystemCursor(sdlCursorFor(slot));
    if (m_SystemCursors[slot])
        SDL_SetCursor(m_SystemCursors[slot]);
    SDL_ShowCursor(SDL_ENABLE);
}

void GameWindowSdl::raise()
{
    if (!m_Window)
        return;
    // Both flags are asked, as m_Minimized and SDL's own flag may change at different moments. A
    // minimised window has to be restored before it can come to the front.
    if (m_Minimized || (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_MINIMIZED))
        SDL_RestoreWindow(m_Window);
    SDL_RaiseWindow(m_Window);
}

bool GameWindowSdl::dispatchPendingMessage()
{
    SDL_Event event;
    // One event per call; true means that another call may find more.
    if (m_VideoStarted && SDL_PollEvent(&event)) {
        handleEvent(event);
        return true;
    }
    // Reached when the queue is empty or video did not start: a raise request waiting at the
    // instance lock is taken then.
    if (Platform::InstanceLock* lock = Platform::currentInstanceLock())
        if (lock->takeRaiseRequest())
            raise();
    return false;
}

int GameWindowSdl::modifierBits() const
{
    // SDL's mouse events carry no modifier keys, so Shift and Ctrl are looked up at the time the
    // event is handled.
    int bits = 0;
    if (isKeyDown(KEY_SHIFT))
        bits |= MOUSE_SHIFT;
    if (isKeyDown(KEY_CONTROL))
        bits |= MOUSE_CTRL;
    return bits;
}

void GameWindowSdl::handleEvent(const SDL_Event& event)
{
    const uint32_t ours = getWindowId();
    switch (event.type) {
    case SDL_QUIT:
        // A quit from outside the window (SIGTERM, SIGINT): the game ends, unasked. The close box
        // comes as a window event and keeps its question.
        handleQuitRequest();
        return;
    case SDL_WINDOWEVENT:
        if (event.window.windowID == ours)
            handleWindowEvent(event);
        return;
    case SDL_MOUSEMOTION:
        if (event.motion.windowID != ours)
            return;
        handleMouse(MSG_MOUSE_MOVE, static_cast<float>(event.motion.x), static_cast<float>(event.motion.y),
                    m_ButtonBits | modifierBits(), false);
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.windowID == ours)
            handleButton(event, event.type == SDL_MOUSEBUTTONDOWN);
        return;
    case SDL_MOUSEWHEEL: {
        if (event.wheel.windowID != ours)
            return;
        // Smooth wheels report parts of a notch in preciseY; whole notches serve when that is 0.
        // SDL marks reversed scrolling as flipped, and the sign is turned back: -1.5 flipped
        // becomes 1.5.
        float notches = event.wheel.preciseY;
        if (notches == 0.0f && event.wheel.y != 0)
            notches = static_cast<float>(event.wheel.y);
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        if (notches != 0.0f)
            handleWheel(notches, static_cast<float>(event.wheel.mouseX), static_cast<float>(event.wheel.mouseY));
        return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (event.key.windowID == ours)
            handleKeyEvent(event, event.type == SDL_KEYDOWN);
        return;
    case SDL_TEXTINPUT:
        if (event.text.windowID == ours)
            handleText(event.text.text);
        return;
    case SDL_DROPBEGIN:
        // A drop of three files arrives as a begin, three file events and a complete; the names
        // gather in between and go out in one handleFilesDropped call.
        m_Dropping = true;
        m_DroppedFiles.clear();
        return;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
        if (event.drop.file) {
            if (event.type == SDL_DROPFILE && m_DropTarget)
                m_DroppedFiles.push_back(event.drop.file);
            // SDL hands the string over to the receiver, so it is freed even when the file was not
            // taken.
            SDL_free(event.drop.file);
        }
        // A drop without a begin marker is a drop of its own.
        if (m_Dropping)
            return;
        /* fall through */
    case SDL_DROPCOMPLETE:
        if (m_DropTarget && !m_DroppedFiles.empty()) {
            const WindowPoint point = clientMousePosition();
            // The list is moved out and the drop's state reset before the handler runs, so a
            // handler that dispatches further messages cannot disturb these files or deliver them
            // twice.
            const std::vector<std::string> files = std::move(m_DroppedFiles);
            m_DroppedFiles.clear();
            m_Dropping = false;
            handleFilesDropped(files, static_cast<float>(point.x), static_cast<float>(point.y));
        }
        m_Dropping = false;
        m_DroppedFiles.clear();
        return;
    default:
        return;
    }
}

void GameWindowSdl::handleWindowEvent(const SDL_Event& event)
{
    switch (event.window.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // After these the window's contents may be gone or of the wrong size, so the last picture
        // no longer counts as shown.
        notePictureLost();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        handleCloseRequest();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        handleMinimized();
        break;
    case SDL_WINDOWEVENT_RESTORED:
        handleRestored();
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        handleMaximized();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        handleActivation(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // The releases of held keys will not reach this window.
        Platform::releaseAllKeys();
        // Held mouse buttons are forgotten too, so later moves do not report a button that was let
        // go elsewhere.
        m_ButtonBits = 0;
        handleActivation(false);
        break;
    case SDL_WINDOWEVENT_LEAVE:
        handleMouseLeave();
        break;
    default:
        break;
    }
}

void GameWindowSdl::handleButton(const SDL_Event& event, bool down)
{
    int id = 0;
    int bit = 0;
    switch (event.button.button) {
    case SDL_BUTTON_LEFT:
        id = down ? MSG_LEFT_DOWN : MSG_LEFT_UP;
        bit = MOUSE_LEFT;
        break;
    case SDL_BUTTON_MIDDLE:
        id = down ? MSG_MIDDLE_DOWN : MSG_MIDDLE_UP;
        bit = MOUSE_MIDDLE;
        break;
    case SDL_BUTTON_RIGHT:
        id = down ? MSG_RIGHT_DOWN : MSG_RIGHT_UP;
        bit = MOUSE_RIGHT;
        break;
    // Other buttons end here, before the button bits or the capture change.
    default:
        return;
    }
    // The bits change before the message goes out: a press includes its own button, a release does
    // not.
    if (down)
        m_ButtonBits |= bit;
    else
        m_ButtonBits &= ~bit;
    // The system reports every second click of a quick series as a double click.
    const bool doubleClick = down && event.button.clicks >= 2 && event.button.clicks % 2 == 0;
    // Capture keeps moves and the release coming when a drag leaves the window. It ends with the
    // last button: with left and right held, letting go of left leaves a bit set and the capture
    // on. The second press of a double click starts none.
    if (down && !doubleClick && !m_Captured) {
        m_Captured = SDL_CaptureMouse(SDL_TRUE) == 0;
    } else if (!down && m_Captured && m_ButtonBits == 0) {
        SDL_CaptureMouse(SDL_FALSE);
        m_Captured = false;
    }
    handleMouse(id, static_cast<float>(event.button.x), static_cast<float>(event.button.y),
                m_ButtonBits | modifierBits(), doubleClick);
}

void GameWindowSdl::handleKeyEvent(const SDL_Event& event, bool down)
{
    const KeyTranslation key = translateKey(event.key.keysym.sym);
    // The state is recorded before handleKey, so handlers run with this key already counted as
    // down or up.
    if (key.stateKey)
        Platform::setVirtualKeyDown(key.stateKey, down);
    if (key.virtualKey)
        handleKey(key.virtualKey, down, key.extended, event.key.repeat != 0);
    // Characters come with presses, repeats included: holding Backspace sends 8 again with each
    // repeat, after the key message.
    if (down) {
        const int character = controlCharacterFor(event.key.keysym.sym);
        if (character)
            handleCharacter(character);
    }
}

void GameWindowSdl::handleText(const char* utf8)
{
    // Characters go out by code point, not by byte, so a letter of two UTF-8 bytes arrives once.
    // Code points of 0 or less are skipped.
    const UTF8String text(utf8);
    for (UTF8String::Iterator it = text.iteratorAt(0); !it.atEnd(); ++it)
        if (it.codePoint > 0)
            handleCharacter(static_cast<int>(it.codePoint));
}

} // namespace VQ2
