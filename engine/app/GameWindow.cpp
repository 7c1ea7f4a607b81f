/*
 * Holds the state of the game's window and turns system events into engine messages. The handle
 * functions update that state, convert pointer positions to game coordinates and pass the result
 * to the message sender; state flags are changed before their message goes out, so listeners see
 * the new state. Cursor requests are collected per id, and updateCursor() picks the highest one
 * for the current mouse position, while tickCursor() moves its animation on. Both depend on the
 * scale, offset and game size being set, since these decide whether the mouse is inside.
 */
#include "app/GameWindow.h"

#include "app/Application.h"
#include "core/KeyCodes.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/MessageSender.h"
#include "platform/MousePosition.h"

#include <algorithm>
#include <cmath>

namespace VQ2 {

GameWindow::GameWindow(MessageSender* sender) : m_MessageSender(sender) {}

GameWindow::~GameWindow() = default;

void GameWindow::send(const Message& message)
{
    // Without a sender messages are dropped, but the state changes around them still happen.
    if (m_MessageSender)
        m_MessageSender->send(message);
}

void GameWindow::setMinimized(bool minimized)
{
    if (minimized == m_Minimized)
        return;
    // Set before sending, so a listener that asks for the same state again returns at the check
    // above.
    m_Minimized = minimized;
    notePictureLost();
    send(boolMessage(MSG_MINIMIZED, minimized));
}

void GameWindow::setFullscreen(bool on)
{
    if (on == m_Fullscreen)
        return;
    // The flag already shows the new mode while the platform switches, so code that runs during
    // the switch can read it; a failure puts it back below.
    setFullscreenFlag(on);
    // Listeners (the renderer, the settings) must learn the mode the window really has, not the
    // one asked for: a failed switch leaves the previous mode in place.
    const bool reached = switchSystemFullscreen(on) ? on : !on;
    if (reached != on)
        setFullscreenFlag(reached);
    notePictureLost();
    send(boolMessage(MSG_FULLSCREEN, reached));
}

void GameWindow::setTitle(const std::string& title)
{
    m_Title = title;
}

bool GameWindow::fitsOnScreen() const
{
    // Strictly smaller: a 1024 by 768 game on a 1024 by 768 screen does not fit, and neither does
    // anything while the screen size is still 0.
    return m_Width < m_ScreenWidth && m_Height < m_ScreenHeight;
}

void GameWindow::registerCustomCursor(int id, std::shared_ptr<BaseObject> image, int frameCount, WindowPoint hotSpot,
                                      int frameTime)
{
    auto cursor = std::make_shared<CustomCursor>();
    cursor->image = std::move(image);
    cursor->frameCount = frameCount;
    cursor->hotSpotX = hotSpot.x;
    cursor->hotSpotY = hotSpot.y;
    cursor->frameTime = frameTime;
    // A new object takes the slot, so whoever still holds the old cursor keeps it unchanged.
    m_CustomCursors[id] = cursor;
    send(Message(MSG_CURSOR_CHANGED));
}

std::shared_ptr<CustomCursor> GameWindow::currentCustomCursor() const
{
    if (m_CurrentCursorId < FIRST_CUSTOM_CURSOR)
        return nullptr;
    auto it = m_CustomCursors.find(m_CurrentCursorId);
    // The slot may exist and hold null after releaseCustomCursors(), so callers must test the
    // result in either case.
    return it == m_CustomCursors.end() ? nullptr : it->second;
}

bool GameWindow::hasCustomCursor() const
{
    std::shared_ptr<CustomCursor> cursor = currentCustomCursor();
    // The enabled switch is not asked here; it acts through pickCursorId() and so takes effect at
    // the next updateCursor().
    return cursor && cursor->image && cursor->currentFrame() >= 0 && isMouseInside();
}

void GameWindow::tickCursor(int ms)
{
    std::shared_ptr<CustomCursor> cursor = currentCustomCursor();
    // The animation advances only while the cursor is shown; with the mouse outside it stands
    // still.
    if (cursor && hasCustomCursor() && cursor->advance(ms))
        send(Message(MSG_CURSOR_CHANGED));
}

int GameWindow::systemCursorFor(int cursorId)
{
    switch (cursorId) {
    case 1:
    case 2:
        return SYSTEM_CURSOR_HAND;
    case 3:
        return SYSTEM_CURSOR_IBEAM;
    case 4:
        return SYSTEM_CURSOR_WAIT;
    case 5:
        return SYSTEM_CURSOR_WAIT_ARROW;
    case 6:
        return SYSTEM_CURSOR_HELP;
    case 7:
        return SYSTEM_CURSOR_NO;
    case CURSOR_HIDDEN:
        return SYSTEM_CURSOR_NONE;
    default:
        return SYSTEM_CURSOR_ARROW;
    }
}

void GameWindow::updateCursor()
{
    if (!isMouseInside()) {
        // The comparison lets the message go out once on leaving, not every frame. The current id
        // is kept, so coming back to the same cursor does not restart its animation.
        if (m_ClassCursor != SYSTEM_CURSOR_ARROW) {
            m_ClassCursor = SYSTEM_CURSOR_ARROW;
            send(Message(MSG_CURSOR_CHANGED));
        }
    } else {
        const int id = pickCursorId();
        if (id != m_CurrentCursorId) {
            m_CurrentCursorId = id;
            send(Message(MSG_CURSOR_CHANGED));
            // An animation restarts when its cursor comes up, not every frame: restarting each
            // frame would keep an animated cursor on its first frame for ever.
            if (std::shared_ptr<CustomCursor> cursor = currentCustomCursor())
                cursor->restart();
        }
        // A custom id hides the system cursor: 1003 gives SYSTEM_CURSOR_NONE, while 2 gives the
        // hand.
        m_ClassCursor = id >= FIRST_CUSTOM_CURSOR ? SYSTEM_CURSOR_NONE : systemCursorFor(id);
    }
    showSystemCursor(hasCustomCursor() ? SYSTEM_CURSOR_NONE : m_ClassCursor);
}

WindowRect GameWindow::computeWindowRect() const
{
    WindowRect rect;
    // A negative size is turned into a proper rectangle: x 100 with width -40 becomes x 60 with
    // width 40.
    rect.x = std::min(m_X, m_X + m_Width);
    rect.y = std::min(m_Y, m_Y + m_Height);
    rect.width = std::abs(m_Width);
    rect.height = std::abs(m_Height);
    return rect;
}

void GameWindow::toGameCoordinates(float& x, float& y) const
{
    // Scale first, then offset: with scale 0.5 and offset 10, pixel 100 becomes 40. The limits
    // below apply to the converted value.
    x = m_ScaleX * x - m_OffsetX;
    y = m_ScaleY * y - m_OffsetY;
    auto clip = [](float& value, int size) {
        // This test must come before the size test, which would otherwise turn huge values into
        // the size instead of -1. In a game 800 wide, 1000 becomes 800 and 70000 becomes -1.
        if (value > 60000.0f || value < 0.0f)
            value = -1.0f;
        else if (value >= static_cast<float>(size))
            value = static_cast<float>(size);
    };
    clip(x, m_Width);
    clip(y, m_Height);
}

WindowPoint GameWindow::mousePosition() const
{
    const WindowPoint client = clientMousePosition();
    WindowPoint point;
    point.x = static_cast<int>(std::trunc(client.x * m_ScaleX - m_OffsetX));
    point.y = static_cast<int>(std::trunc(client.y * m_ScaleY - m_OffsetY));
    return point;
}

bool GameWindow::isMouseInside() const
{
    const WindowPoint point = mousePosition();
    // The far edges are excluded, so a position equal to the width or height is outside, and a
    // game of size 0 has no inside.
    return point.x >= 0 && point.x < m_Width && point.y >= 0 && point.y < m_Height;
}

int GameWindow::pickCursorId() const
{
    int best = -1;
    // Lists emptied by removeCursorRequest() stay in the map, hence the test for empty. With
    // requests for 2, 8 and 1003 the result is 1003, or 8 while custom cursors are disabled.
    for (const auto& entry : m_CursorRequests)
        if (!entry.second.empty() && entry.first > best &&
            (m_CustomCursorsEnabled || entry.first < FIRST_CUSTOM_CURSOR))
            best = entry.first;
    return best < 0 ? 0 : best;
}

void GameWindow::releaseCustomCursors()
{
    // The ids stay registered with null images of themselves, and registerCustomCursor() can fill
    // them again.
    for (auto& entry : m_CustomCursors)
        entry.second.reset();
}

void GameWindow::addCursorRequest(int cursorId, const void* owner)
{
    // The same owner may be entered more than once; each removal takes out one entry, so requests
    // and removals must pair up. The pointer is only compared.
    m_CursorRequests[cursorId].push_back(owner);
}

void GameWindow::removeCursorRequest(int cursorId, const void* owner)
{
    auto it = m_CursorRequests.find(cursorId);
    if (it == m_CursorRequests.end())
        return;
    auto found = std::find(it->second.begin(), it->second.end(), owner);
    if (found != it->second.end())
        it->second.erase(found);
}

bool GameWindow::handleCloseRequest()
{
    // Done first, so listeners get the close message with the window no longer marked minimised.
    setMinimized(false);
    auto request = std::make_shared<CancelMessage>();
    send(Message(MSG_CLOSE, request));
    // The answer is read as soon as send() returns, so a listener has to cancel while it handles
    // the message.
    if (request->cancelled)
        return false;
    if (Application* application = getApplication())
        application->setRunning(false);
    return true;
}

void GameWindow::handleQuitRequest()
{
    logFormat("The system asked the game to end.\n");
    if (Application* application = getApplication())
        application->setRunning(false);
}

void GameWindow::handleMinimized()
{
    if (m_Minimized)
        return;
    // The member is set directly instead of through the virtual setMinimized(), so no platform
    // override runs for a change the system has already made.
    m_Minimized = true;
    notePictureLost();
    send(boolMessage(MSG_MINIMIZED, true));
}

void GameWindow::handleRestored()
{
    notePictureLost();
    if (m_Minimized) {
        m_Minimized = false;
        send(boolMessage(MSG_MINIMIZED, false));
    }
    // Sent even when the window was not marked minimised; if it was, the minimised message with
    // false comes first.
    send(Message(MSG_RESTORED));
}

void GameWindow::handleMaximized()
{
    setFullscreen(true);
}

void GameWindow::handleActivation(bool active)
{
    // Only a real change counts. The window starts out as active, so a first activation event
    // sends nothing.
    if (active && !m_Active) {
        m_Active = true;
        if (m_Fullscreen)
            setMinimized(false);
        send(boolMessage(MSG_ACTIVATE, true));
    } else if (!active && m_Active) {
        m_Active = false;
        // Losing the focus in full screen also minimises the game, and regaining it undoes that;
        // the minimised message precedes the activation message both ways.
        if (m_Fullscreen)
            setMinimized(true);
        send(boolMessage(MSG_ACTIVATE, false));
    }
}

void GameWindow::handleMouse(int id, float clientX, float clientY, int buttons, bool doubleClick)
{
    toGameCoordinates(clientX, clientY);
    send(Message(id, std::make_shared<MouseMessageData>(clientX, clientY, buttons, doubleClick)));
}

void GameWindow::handleWheel(float notches, float clientX, float clientY)
{
    toGameCoordinates(clientX, clientY);
    send(Message(MSG_WHEEL, std::make_shared<ScrollMessageData>(notches, clientX, clientY)));
}

void GameWindow::handleMouseLeave()
{
    send(Message(MSG_MOUSE_LEAVE));
}

void GameWindow::handleKey(int virtualKey, bool down, bool extended, bool repeat)
{
    int keyCode = virtualKeyToKeyCode(virtualKey);
    int character = 0;
    if (keyCode != 0) {
        // Letters and digits without a key code of their own go on as characters with key code 0;
        // other unknown keys are dropped.
        character = keyCodeCharacter(keyCode);
    } else if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) {
        character = virtualKey;
    } else {
        return;
    }

    if (down) {
        // Escape leaves full screen only when the game fits in a window on this screen. The key
        // message is still sent afterwards.
        if (keyCode == KEY_ESCAPE && fitsOnScreen())
            setFullscreen(false);
        if (virtualKey == 'P' && isKeyDown(KEY_CONTROL))
            send(Message(MSG_CTRL_P));
    }

    const int e = extended ? 1 : 0;
    int side = 0;
    int sideKeyCode = keyCode;
    switch (keyCode) {
    case KEY_SHIFT:
    case KEY_CONTROL:
    case KEY_ALT:
        side = 1 + e;
        // Relies on the left and right codes following the general one: the left key gets code + 1
        // and side 1, the right key code + 2 and side 2. Keys without a twin keep side 0 and their
        // own code.
        sideKeyCode = keyCode + 1 + e;
        break;
    case KEY_LWIN:
    case KEY_RWIN:
        side = 1 + e;
        // The specific code must be saved before the next line replaces it with the general one.
        sideKeyCode = keyCode;
        keyCode = KEY_WIN;
        break;
    default:
        break;
    }
    send(Message(down ? MSG_KEY_DOWN : MSG_KEY_UP,
                 std::make_shared<KeyboardMessageData>(character, keyCode, repeat, side, sideKeyCode)));
}

void GameWindow::handleCharacter(int codePoint)
{
    // The key code is 0 because typed text arrives apart from the key messages.
    send(Message(MSG_CHAR, std::make_shared<KeyboardMessageData>(codePoint, 0)));
}

void GameWindow::handleFilesDropped(const std::vector<std::string>& files, float clientX, float clientY)
{
    auto data = std::make_shared<DragDropMessageData>();
    data->files() = files;
    // Converts the local copies in place, so this has to come before they are stored in the
    // message.
    toGameCoordinates(clientX, clientY);
    data->x = clientX;
    data->y = clientY;
    send(Message(MSG_FILES_DROPPED, data));
}

void GameWindow::handleFramePress()
{
    send(Message(MSG_FRAME_PRESS));
}

WindowPoint getMousePosition(const GameWindow* window)
{
    // This position is not clipped, so it may be negative or lie beyond the game size.
    if (window)
        return window->mousePosition();
    const Platform::ScreenPoint screen = Platform::globalMousePosition();
    return {screen.x, screen.y};
}

} // namespace VQ2
