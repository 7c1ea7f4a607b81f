/*
 * Drives the window logic through a scripted FakeWindow: mouse and key translation, cursor choice,
 * full screen, minimising, activation and closing. Calls such as handleKey stand for system
 * events, and the messages they send pass through the sender to a recorder, whose list the tests
 * compare in order. Cursor handling runs in steps: requests are added, updateCursor picks and
 * shows one, and tickCursor animates it. CursorRequest and closing work on the global
 * application's window, so those tests install an application for their own length.
 */
#include "WindowTestSupport.h"

#include "app/Application.h"
#include "core/KeyCodes.h"
#include "gui/CursorRequest.h"
#include "platform/Keyboard.h"

#include <gtest/gtest.h>

#include <memory>

using namespace VQ2;
using VQ2Test::FakeWindow;
using VQ2Test::MessageRecorder;

namespace {

// The recorder and the window both take the sender, so it is declared first: built before them and
// destroyed after them.
struct WindowFixture : ::testing::Test {
    MessageSender sender;
    MessageRecorder recorder{sender};
    FakeWindow window{&sender};
    // The key state is global, so a Ctrl left down by one test would otherwise count in the next.
    void TearDown() override { Platform::releaseAllKeys(); }
};

// An application that owns a scripted window, for the parts that go through the global one.
class WindowApp : public Application {
public:
    WindowApp() : Application("none.xml")
    {
        // The window uses the application's own sender, so its messages reach the listeners
        // registered there. m_GameWindow owns it; `window` is a second, plain pointer that gives
        // access to the members only FakeWindow has.
        m_GameWindow.reset(window = new FakeWindow(m_MessageSender.get()));
        setApplication(this);
    }
    // Runs before the base destructor, so the global pointer is cleared while the application is
    // still whole.
    ~WindowApp() override { setApplication(nullptr); }
    FakeWindow* window;
};

} // namespace

TEST_F(WindowFixture, MapsWindowPixelsToGameCoordinates)
{
    // The offset is taken off after scaling: x = 100 * 0.5 - 10 = 40. A negative result becomes
    // -1, so 10 * 0.5 - 10 = -5 gives -1 and can't be mistaken for column 0. Results past the 800
    // by 600 game are cut to its size: 5000 * 0.5 - 10 = 2490 gives 800.
    window.setScale(0.5f, 2.0f);
    window.setOffset(10.0f, 0.0f);
    struct Case {
        float x, y, gameX, gameY;
    } cases[] = {
        {100.0f, 100.0f, 40.0f, 200.0f},   {10.0f, 0.0f, -1.0f, 0.0f}, // left of the game area after the offset
        {-5.0f, 50.0f, -1.0f, 100.0f},                                 // captured mouse left of the window
        {5000.0f, 400.0f, 800.0f, 600.0f},                             // at or past the size: clamped to the size
        {1620.0f, 299.5f, 800.0f, 599.0f},                             // exactly the width
        {200000.0f, 0.0f, -1.0f, 0.0f},                                // beyond the accepted range
    };
    for (const Case& c : cases) {
        // The conversion works in place, so it gets copies and the failure text can still show the
        // input.
        float x = c.x, y = c.y;
        window.toGameCoordinates(x, y);
        EXPECT_FLOAT_EQ(x, c.gameX) << c.x;
        EXPECT_FLOAT_EQ(y, c.gameY) << c.y;
    }
}

TEST_F(WindowFixture, MouseMessagesCarryScaledPositionsButtonsAndDoubleClicks)
{
    window.setScale(2.0f, 2.0f);
    // The position is scaled by 2, from 30, 40 to 60, 80, while the button flags and the double
    // click pass through unchanged.
    window.handleMouse(MSG_LEFT_DOWN, 30.0f, 40.0f, MOUSE_LEFT | MOUSE_SHIFT, true);
    ASSERT_EQ(recorder.ids(), std::vector<int>{MSG_LEFT_DOWN});
    auto mouse = recorder.messages[0].mouseData();
    ASSERT_TRUE(mouse);
    EXPECT_FLOAT_EQ(mouse->x, 60.0f);
    EXPECT_FLOAT_EQ(mouse->y, 80.0f);
    EXPECT_EQ(mouse->buttons, MOUSE_LEFT | MOUSE_SHIFT);
    EXPECT_TRUE(mouse->doubleClick);
}

TEST_F(WindowFixture, TheHighestRequestedCursorShows)
{
    // The addresses of these integers serve as owners; only their identity counts, and a request
    // is withdrawn with the same id and owner. With no request left the pick is 0.
    int button = 0, busy = 0;
    window.addCursorRequest(1, &button);
    window.addCursorRequest(4, &busy);
    EXPECT_EQ(window.pickCursorId(), 4);
    window.removeCursorRequest(4, &busy);
    EXPECT_EQ(window.pickCursorId(), 1);
    window.removeCursorRequest(1, &button);
    EXPECT_EQ(window.pickCursorId(), 0);
}

TEST_F(WindowFixture, DisabledCustomCursorsAreIgnoredByThePick)
{
    int a = 0, b = 0;
    // The id is requested without being registered here: the pick goes by the number alone as long
    // as custom cursors are enabled. Once they are disabled the request is passed over, and the
    // next highest, 3, wins.
    window.addCursorRequest(1000, &a);
    window.addCursorRequest(3, &b);
    EXPECT_EQ(window.pickCursorId(), 1000);
    window.setCustomCursorsEnabled(false);
    EXPECT_EQ(window.pickCursorId(), 3);
}

TEST_F(WindowFixture, UpdateCursorShowsTheSystemCursorOfThePickedIdOrNone)
{
    int owner = 0;
    window.addCursorRequest(1, &owner);
    window.updateCursor();
    EXPECT_EQ(window.getCurrentCursorId(), 1);
    EXPECT_EQ(window.shownCursors.back(), SYSTEM_CURSOR_HAND);
    EXPECT_EQ(recorder.ids(), std::vector<int>{MSG_CURSOR_CHANGED});

    // The request for cursor 1 still stands, but the hidden cursor outranks it and maps to no
    // system cursor.
    window.addCursorRequest(GameWindow::CURSOR_HIDDEN, &owner);
    window.updateCursor();
    EXPECT_EQ(window.shownCursors.back(), SYSTEM_CURSOR_NONE);

    // Outside the game area the arrow shows; the chosen id stays.
    window.mouse = {900, 10};
    // x = 900 lies past the 800 wide game area. The place of the mouse decides only what is shown,
    // not which id is current.
    window.updateCursor();
    EXPECT_EQ(window.shownCursors.back(), SYSTEM_CURSOR_ARROW);
    EXPECT_EQ(window.getCurrentCursorId(), GameWindow::CURSOR_HIDDEN);
}

TEST_F(WindowFixture, CustomCursorsHideTheSystemCursorAndAnimate)
{
    int owner = 0;
    // Three frames, 0 to 2, each lasting 100.
    window.registerCustomCursor(1000, std::make_shared<BaseObject>(), 3, {4, 4}, 100);
    window.addCursorRequest(1000, &owner);
    window.updateCursor();
    EXPECT_TRUE(window.hasCustomCursor());
    EXPECT_EQ(window.shownCursors.back(), SYSTEM_CURSOR_NONE);

    recorder.messages.clear();
    // 50 is less than one frame, so the picture stays and no message goes out.
    window.tickCursor(50);
    EXPECT_TRUE(recorder.messages.empty());
    // Every frame updates the cursor before ticking it: the animation still goes on.
    window.updateCursor();
    // 50 + 60 = 110 completes the first frame. This holds only if updateCursor keeps the elapsed
    // time when the same cursor is picked again; starting over each time would leave the animation
    // on frame 0.
    window.tickCursor(60);
    EXPECT_EQ(window.currentCustomCursor()->frameIndex, 1);
    EXPECT_EQ(recorder.ids(), std::vector<int>{MSG_CURSOR_CHANGED});
    window.updateCursor();
    // Two whole frames pass in one tick: from 1 to 2, then back to 0.
    window.tickCursor(200);
    EXPECT_EQ(window.currentCustomCursor()->frameIndex, 0); // wrapped after frame 2

    // Outside the game area a custom cursor is not drawn.
    window.mouse = {-3, 10};
    EXPECT_FALSE(window.hasCustomCursor());
    window.releaseCustomCursors();
    EXPECT_FALSE(window.currentCustomCursor());
}

TEST_F(WindowFixture, AFailedFullScreenSwitchReportsTheModeReached)
{
    // Makes the fake refuse the switch. The message goes out all the same and carries the mode
    // reached, false, not the one asked for, so a listener that stores it keeps the real state.
    window.switchWorks = false;
    window.setFullscreen(true);
    EXPECT_FALSE(window.isFullscreen());
    ASSERT_EQ(recorder.ids(), std::vector<int>{MSG_FULLSCREEN});
    EXPECT_FALSE(recorder.messages[0].boolData()->value);

    window.switchWorks = true;
    window.setFullscreen(true);
    EXPECT_TRUE(window.isFullscreen());
    EXPECT_TRUE(recorder.messages.back().boolData()->value);
    window.setFullscreen(true); // no change, no message
    EXPECT_EQ(recorder.messages.size(), 2u);
}

TEST_F(WindowFixture, EscapeLeavesFullScreenOnlyWhenTheGameFitsOnTheScreen)
{
    window.setFullscreen(true);
    recorder.messages.clear();
    window.handleKey(VK_ESCAPE, true, false, false);
    EXPECT_FALSE(window.isFullscreen());
    // Escape first changes the mode and then still goes out as an ordinary key.
    EXPECT_EQ(recorder.ids(), (std::vector<int>{MSG_FULLSCREEN, MSG_KEY_DOWN}));

    // This game is as large as the fake's screen and would not fit there as a window, so Escape
    // leaves the mode alone.
    FakeWindow screenSized(&sender, 1280, 1024);
    screenSized.setFullscreen(true);
    screenSized.handleKey(VK_ESCAPE, true, false, false);
    EXPECT_TRUE(screenSized.isFullscreen());
}

TEST_F(WindowFixture, KeysCarryTheirCodeCharacterAndSide)
{
    // Letters and digits carry a character and key code 0, F1 a code and no character, and the
    // numpad 3 both. `side` is 1 for left, 2 for right and 0 for keys without sides. VK_SHIFT
    // names no side by itself, so the extended flag decides; sideKeyCode then tells left from
    // right, while keyCode stays the same for both.
    struct Case {
        int virtualKey;
        bool extended;
        int character, keyCode, side, sideKeyCode;
    } cases[] = {
        {'A', false, 'A', 0, 0, 0},
        {'7', false, '7', 0, 0, 0},
        {VK_RETURN, false, 10, KEY_RETURN, 0, KEY_RETURN},
        {VK_F1, false, 0, 53, 0, 53},
        {VK_SHIFT, false, 0, KEY_SHIFT, 1, KEY_LSHIFT},
        {VK_SHIFT, true, 0, KEY_SHIFT, 2, KEY_RSHIFT},
        {VK_CONTROL, true, 0, KEY_CONTROL, 2, KEY_RCONTROL},
        {VK_MENU, false, 0, KEY_ALT, 1, KEY_LALT},
        {VK_RWIN, true, 0, KEY_WIN, 2, KEY_RWIN},
        {VK_NUMPAD0 + 3, false, '3', 36, 0, 36},
    };
    for (const Case& c : cases) {
        recorder.messages.clear();
        // Sends a release, the second argument being false, so each case yields a single
        // MSG_KEY_UP.
        window.handleKey(c.virtualKey, false, c.extended, false);
        ASSERT_EQ(recorder.ids(), std::vector<int>{MSG_KEY_UP}) << c.virtualKey;
        auto key = recorder.messages[0].keyboardData();
        EXPECT_EQ(key->character, c.character) << c.virtualKey;
        EXPECT_EQ(key->keyCode, c.keyCode) << c.virtualKey;
        EXPECT_EQ(key->side, c.side) << c.virtualKey;
        EXPECT_EQ(key->sideKeyCode, c.sideKeyCode) << c.virtualKey;
    }
    recorder.messages.clear();
    window.handleKey(0xDE, true, false, false); // an unmapped key that is no letter or digit
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(WindowFixture, CtrlPSendsItsCommandBeforeTheKey)
{
    // handleKey has no argument for Ctrl and takes it from the global key state, which must be set
    // before the call.
    Platform::setVirtualKeyDown(VK_LCONTROL, true);
    window.handleKey('P', true, false, false);
    EXPECT_EQ(recorder.ids(), (std::vector<int>{MSG_CTRL_P, MSG_KEY_DOWN}));
    recorder.messages.clear();
    // Ctrl is still down, but the command belongs to the press, so the release sends only the key.
    window.handleKey('P', false, false, false);
    EXPECT_EQ(recorder.ids(), std::vector<int>{MSG_KEY_UP});
}

TEST_F(WindowFixture, MinimiseRestoreAndActivationFollowTheSystem)
{
    window.handleMinimized();
    window.handleMinimized();
    window.handleRestored();
    // The repeated minimise sent nothing. Restoring accounts for the last two: MSG_MINIMIZED with
    // false, then MSG_RESTORED.
    EXPECT_EQ(recorder.ids(), (std::vector<int>{MSG_MINIMIZED, MSG_MINIMIZED, MSG_RESTORED}));
    EXPECT_TRUE(recorder.messages[0].boolData()->value);
    EXPECT_FALSE(recorder.messages[1].boolData()->value);

    // A full-screen window minimises when it loses the activation and comes back with it.
    window.setFullscreen(true);
    recorder.messages.clear();
    window.handleActivation(false);
    EXPECT_TRUE(window.isMinimized());
    EXPECT_FALSE(window.isActive());
    window.handleActivation(false);
    window.handleActivation(true);
    // The second loss of activation is silent. In both directions the minimise message comes
    // before the activation message, and coming back this way sends no MSG_RESTORED.
    EXPECT_EQ(recorder.ids(), (std::vector<int>{MSG_MINIMIZED, MSG_ACTIVATE, MSG_MINIMIZED, MSG_ACTIVATE}));
    EXPECT_FALSE(recorder.messages[1].boolData()->value);
    EXPECT_TRUE(recorder.messages[3].boolData()->value);
    EXPECT_FALSE(window.isMinimized());
}

TEST(GameWindowClose, ACancelledCloseKeepsTheApplicationRunning)
{
    WindowApp app;
    Message seen;
    struct Refuser : iMessageListener {
        bool refuse = true;
        void onMessage(const Message& message) override
        {
            // The close message carries a CancelMessage that the listeners share with the sender,
            // so a flag written here is seen by the window after the send. Messages with another
            // payload give null and are left alone.
            if (auto request = message.dataAs<CancelMessage>())
                request->cancelled = refuse;
        }
    } refuser;
    app.getMessageSender()->addListener(&refuser);
    EXPECT_FALSE(app.window->handleCloseRequest());
    EXPECT_TRUE(app.isRunning());
    refuser.refuse = false;
    // With the refusal withdrawn the same request goes through and stops the application.
    EXPECT_TRUE(app.window->handleCloseRequest());
    EXPECT_FALSE(app.isRunning());
}

TEST(CursorRequest, ActivatesWithdrawsAndMovesItsOwnerOnTheApplicationWindow)
{
    WindowApp app;
    int first = 0, second = 0;
    {
        CursorRequest request(4, &first);
        request.active = true;
        request.activate();
        EXPECT_EQ(app.window->pickCursorId(), 4);
        // Moves the standing request on the window to the new owner. The check that follows
        // expects exactly one owner under id 4, so the old one must not stay behind.
        request.setOwner(&second);
        EXPECT_EQ(app.window->cursorRequests().at(4), std::vector<const void*>{&second});
    }
    // Destroyed while active: withdrawn.
    EXPECT_EQ(app.window->pickCursorId(), 0);

    CursorRequest idle(2, &first);
    idle.setOwner(&second); // inactive: only the owner changes
    EXPECT_EQ(idle.owner, &second);
    EXPECT_EQ(app.window->pickCursorId(), 0);
}

TEST(CursorRequest, DoesNothingWithoutAnApplication)
{
    int owner = 0;
    // No application is installed, so there is no window to reach. The test passes if activating,
    // deactivating and the destructor at the end all get by without one.
    CursorRequest request(5, &owner);
    request.active = true;
    request.activate();
    request.deactivate();
    SUCCEED();
}

TEST(KeyCodes, TheTableReadsBothWays)
{
    EXPECT_EQ(virtualKeyToKeyCode(VK_F1), 53);
    // F24 lies 23 after F1 both as virtual key and as key code: 53 + 23 = 76.
    EXPECT_EQ(virtualKeyToKeyCode(VK_F24), 76);
    EXPECT_EQ(virtualKeyToKeyCode('A'), 0);
    EXPECT_EQ(virtualKeyToKeyCode(VK_DELETE), KEY_DELETE);
    EXPECT_EQ(keyCodeCharacter(KEY_DELETE), 127);
    EXPECT_EQ(keyCodeCharacter(KEY_SEPARATOR), 10);
    // KEY_WIN covers a left and a right key, so no single virtual key can be given back and the
    // answer is 0. The number after F24's, 77, leads to none either.
    EXPECT_EQ(keyCodeToVirtualKey(KEY_WIN), 0);
    EXPECT_EQ(keyCodeToVirtualKey(77), 0);

    Platform::setVirtualKeyDown(VK_LWIN, true);
    // The code without a side is down when the left or the right key is; a code with a side
    // follows its own key only.
    EXPECT_TRUE(isKeyDown(KEY_WIN));
    Platform::setVirtualKeyDown(VK_LWIN, false);
    Platform::setVirtualKeyDown(VK_RSHIFT, true);
    EXPECT_TRUE(isKeyDown(KEY_SHIFT));
    EXPECT_TRUE(isKeyDown(KEY_RSHIFT));
    EXPECT_FALSE(isKeyDown(KEY_LSHIFT));
    // This test has no fixture to release the keys, so it does so itself.
    Platform::releaseAllKeys();
    EXPECT_FALSE(isKeyDown(KEY_SHIFT));
}
