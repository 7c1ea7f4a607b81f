/*
 * Drives a real SDL window on an X display and checks the engine messages that come out of it.
 * Tests push hand-made SDL events into SDL's queue, pump has the window translate them, and a
 * Recorder listening on the application's message sender keeps the results for comparison. The
 * fixture builds a fresh application and window for each test and drains the start-up events
 * first, so that the recorded lists can be compared exactly. Other tests look at the window's
 * state directly: full screen, cursors, the clipboard, the loaded graphics driver and the count of
 * picture losses.
 */
#include "platform/GameWindowSdl.h"
#include "app/Application.h"
#include "app/TaskManager.h"
#include "core/KeyCodes.h"
#include "core/Message.h"
#include "core/MessageSender.h"
#include "core/SystemHelpers.h"
#include "core/Task.h"
#include "core/iMessageListener.h"
#include "platform/Clipboard.h"
#include "platform/GLContext.h"
#include "platform/Keyboard.h"
#include "platform/Platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <link.h>
#include <string>
#include <vector>

using namespace VQ2;

namespace {

// Keeps a copy of each message it hears, in order of arrival, except cursor changes, which would
// otherwise turn up in the exact id lists the tests compare. With refuseClose set it also answers
// a close request by marking the message's own data as cancelled, which is where the sender finds
// the answer.
class Recorder : public iMessageListener {
public:
    void onMessage(const Message& message) override
    {
        if (message.id == MSG_CURSOR_CHANGED)
            return;
        messages.push_back(message);
        if (message.id == MSG_CLOSE && refuseClose)
            message.dataAs<CancelMessage>()->cancelled = true;
    }
    std::vector<int> ids() const
    {
        std::vector<int> result;
        for (const Message& message : messages)
            result.push_back(message.id);
        return result;
    }
    std::vector<Message> messages;
    bool refuseClose = false;
};

// An application whose game window is a real SDL window of 640 x 480, centred on the screen.
class SdlApp : public Application {
public:
    SdlApp() : Application("none.xml")
    {
        // The base class's m_GameWindow owns the window; the window field is a plain pointer to
        // the same object that keeps its SDL type, and it dangles once the application is gone.
        window = new GameWindowSdl(m_MessageSender.get());
        m_GameWindow.reset(window);
        setApplication(this);
    }
    void addTaskManager() { m_TaskManager.reset(new TaskManagerTimed()); }
    // The global application pointer is cleared in the destructor's body, before the base class
    // destroys the window and the message sender.
    ~SdlApp() override { setApplication(nullptr); }
    GameWindowSdl* window;
};

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without X11 the test is skipped before anything is created. TearDown still runs after a
        // skip, so it has to cope with an empty app.
        const char* driver = SDL_getenv("SDL_VIDEODRIVER");
        if (!driver || std::strcmp(driver, "x11") != 0 || !SDL_getenv("DISPLAY"))
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
        app.reset(new SdlApp());
        window = app->window;
        ASSERT_TRUE(window->create("Window test", 640, 480)) << SDL_GetError();
        app->getMessageSender()->addListener(&recorder);
        // Let the system's own start-up events (shown, exposed, focus, enter) pass first.
        const uint64_t until = Platform::milliseconds() + 300;
        // Events from the X server arrive with a delay, so one drain of the queue is not enough:
        // the queue is emptied again and again for 300 ms, and what was recorded meanwhile is
        // thrown away.
        while (Platform::milliseconds() < until) {
            while (window->dispatchPendingMessage()) {
            }
            Platform::sleepMilliseconds(10);
        }
        recorder.messages.clear();
        windowId = window->getWindowId();
    }
    void TearDown() override
    {
        // The key state is shared by the whole process, so a key left down by one test would still
        // count as held in the next.
        Platform::releaseAllKeys();
        // The message sender holds the recorder's address. The application goes here, while the
        // recorder still lives; left to the destructor, the recorder would go first, since members
        // are destroyed in reverse order.
        app.reset();
    }

    // SDL_PushEvent gives 1 only when the event was queued; 0 means a filter dropped it. A failed
    // ASSERT leaves just this helper, so the calling test records the failure and carries on.
    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    void pump()
    {
        // A true result means there may be more to do, so the loop ends only once the window finds
        // nothing pending.
        while (window->dispatchPendingMessage()) {
        }
    }
    void button(Uint32 type, Uint8 which, int x, int y, Uint8 clicks = 1)
    {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = window->getWindowId();
        e.button.button = which;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    // The scancode is looked up from the key code in the current keyboard layout. No text event is
    // made here: characters that a real key press would type must be pushed separately as
    // SDL_TEXTINPUT.
    void key(Uint32 type, SDL_Keycode sym, bool repeat = false)
    {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = window->getWindowId();
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        push(e);
    }
    void windowEvent(Uint8 which)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window->getWindowId();
        e.window.event = which;
        push(e);
    }

    std::unique_ptr<SdlApp> app;
    GameWindowSdl* window = nullptr;
    // A copy of the window's id at a stable address, which a timer callback can read without
    // touching the window object.
    Uint32 windowId = 0;
    Recorder recorder;
};

} // namespace

TEST_F(SdlWindowTest, OpensCentredWithTheGameSizeAndTitle)
{
    const WindowRect rect = window->getClientRect();
    EXPECT_EQ(rect.width, 640);
    EXPECT_EQ(rect.height, 480);
    // The numbers hold only on a screen of 1280 x 1024, where the window's corner lands at x = 320
    // and y = 272.
    EXPECT_EQ(window->getScreenWidth(), 1280);
    EXPECT_EQ(window->getX(), (1280 - 640) / 2);
    EXPECT_EQ(window->getY(), (1024 - 480) / 2);
    EXPECT_STREQ(SDL_GetWindowTitle(window->getSdlWindow()), "Window test");
    window->setTitle("Other");
    EXPECT_STREQ(SDL_GetWindowTitle(window->getSdlWindow()), "Other");
}

TEST_F(SdlWindowTest, MouseEventsBecomeMouseMessagesInGameCoordinates)
{
    // Window positions are multiplied by the scale: (200, 100) becomes (200 * 0.5, 100 * 2) =
    // (100, 200).
    window->setScale(0.5f, 2.0f);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = window->getWindowId();
    move.motion.x = 200;
    move.motion.y = 100;
    push(move);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 200, 100);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 200, 100);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 200, 100, 2);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 200, 100, 2);
    // Positions outside the window are limited after scaling. (2000, 300) scales to (1000, 600)
    // and ends at (640, 480); (-4, 10) scales to (-2, 20) and ends at (-1, 20), so the lower limit
    // is -1, not 0.
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2000, 300);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, -4, 10);
    // A third click in a row must not count as another double click: only the press with a click
    // count of 2 has the flag in the table below.
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 0, 0, 3);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 0, 0);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 0, 0); // no message for extra buttons
    pump();

    ASSERT_EQ(recorder.ids(), (std::vector<int>{MSG_MOUSE_MOVE, MSG_LEFT_DOWN, MSG_LEFT_UP, MSG_LEFT_DOWN, MSG_LEFT_UP,
                                                MSG_RIGHT_DOWN, MSG_RIGHT_UP, MSG_MIDDLE_DOWN, MSG_MIDDLE_UP}));
    // The buttons field shows what is held after the event, so a press carries its own button and
    // a release carries 0.
    struct Expect {
        float x, y;
        int buttons;
        bool doubleClick;
    } expected[] = {
        {100, 200, 0, false},         {100, 200, MOUSE_LEFT, false}, {100, 200, 0, false},
        {100, 200, MOUSE_LEFT, true}, {100, 200, 0, false},          {640, 480, MOUSE_RIGHT, false},
        {-1, 20, 0, false},           {0, 0, MOUSE_MIDDLE, false},   {0, 0, 0, false},
    };
    for (size_t i = 0; i < recorder.messages.size(); ++i) {
        auto mouse = recorder.messages[i].mouseData();
        ASSERT_TRUE(mouse) << i;
        EXPECT_FLOAT_EQ(mouse->x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(mouse->y, expected[i].y) << i;
        EXPECT_EQ(mouse->buttons, expected[i].buttons) << i;
        EXPECT_EQ(mouse->doubleClick, expected[i].doubleClick) << i;
    }
}

TEST_F(SdlWindowTest, WheelAndLeavingTheWindow)
{
    window->setScale(0.5f, 2.0f);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = window->getWindowId();
    wheel.wheel.y = -1;
    wheel.wheel.preciseY = -1.0f;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    wheel.wheel.mouseX = 200;
    wheel.wheel.mouseY = 100;
    push(wheel);
    // The leave event follows the wheel at once; its message carries no data, unlike the wheel's,
    // which has the pointer's position.
    windowEvent(SDL_WINDOWEVENT_LEAVE);
    pump();
    ASSERT_EQ(recorder.ids(), (std::vector<int>{MSG_WHEEL, MSG_MOUSE_LEAVE}));
    auto scroll = recorder.messages[0].scrollData();
    ASSERT_TRUE(scroll);
    EXPECT_FLOAT_EQ(scroll->delta, -1.0f);
    EXPECT_FALSE(scroll->up);
    // Where the pointer was, in game coordinates: scroll panels take the wheel under it.
    EXPECT_FLOAT_EQ(scroll->x, 100.0f);
    EXPECT_FLOAT_EQ(scroll->y, 200.0f);
    EXPECT_FALSE(recorder.messages[1].data);
}

TEST_F(SdlWindowTest, KeysAndTextBecomeKeyAndCharacterMessages)
{
    key(SDL_KEYDOWN, SDLK_a);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = window->getWindowId();
    // One text event may hold several characters. These six bytes are UTF-8 sequences of one, two
    // and three bytes and must give three separate character messages.
    std::strcpy(text.text.text, "A\xC3\xA9\xE2\x82\xAC"); // A, é, €
    push(text);
    key(SDL_KEYUP, SDLK_a);
    key(SDL_KEYDOWN, SDLK_RETURN);
    key(SDL_KEYDOWN, SDLK_RSHIFT, true);
    key(SDL_KEYDOWN, SDLK_F8);
    key(SDL_KEYDOWN, SDLK_QUOTE); // no virtual key of the engine's: nothing
    pump();

    ASSERT_EQ(recorder.ids(), (std::vector<int>{MSG_KEY_DOWN, MSG_CHAR, MSG_CHAR, MSG_CHAR, MSG_KEY_UP, MSG_KEY_DOWN,
                                                MSG_CHAR, MSG_KEY_DOWN, MSG_KEY_DOWN}));
    // Letters have no key code here: they are known by their upper-case character with lower-case
    // text, whether they come from a key or from typed text. Keys such as Return and F8 fill
    // keyCode and sideKeyCode instead. For a modifier, keyCode is the common key, sideKeyCode the
    // exact one, and side is 2 for the right-hand key.
    struct Expect {
        int character, keyCode, side, sideKeyCode;
        bool repeat;
        const char* text;
    } expected[] = {
        {'A', 0, 0, 0, false, "a"},
        {'A', 0, 0, 0, false, "a"},
        {0xE9, 0, 0, 0, false, "\xC3\xA9"},
        {0x20AC, 0, 0, 0, false, "\xE2\x82\xAC"},
        {'A', 0, 0, 0, false, "a"},
        {10, KEY_RETURN, 0, KEY_RETURN, false, "\n"},
        {13, 0, 0, 0, false, "\r"}, // the character a Return key types
        {0, KEY_SHIFT, 2, KEY_RSHIFT, true, ""},
        {0, KEY_F8, 0, KEY_F8, false, ""},
    };
    for (size_t i = 0; i < recorder.messages.size(); ++i) {
        auto data = recorder.messages[i].keyboardData();
        ASSERT_TRUE(data) << i;
        EXPECT_EQ(data->character, expected[i].character) << i;
        EXPECT_EQ(data->keyCode, expected[i].keyCode) << i;
        EXPECT_EQ(data->side, expected[i].side) << i;
        EXPECT_EQ(data->sideKeyCode, expected[i].sideKeyCode) << i;
        EXPECT_EQ(data->repeat, expected[i].repeat) << i;
        EXPECT_EQ(data->text, expected[i].text) << i;
    }
    // Only the right Shift went down, so the common key reads as held while the left one does not.
    EXPECT_TRUE(isKeyDown(KEY_SHIFT));
    EXPECT_FALSE(isKeyDown(KEY_LSHIFT));
}

TEST_F(SdlWindowTest, BackspaceTabAndEscapeTypeTheirCharactersAndCtrlPItsCommand)
{
    // No text events are pushed, so the characters 8, 9 and 27 must come from the key presses
    // themselves.
    key(SDL_KEYDOWN, SDLK_BACKSPACE);
    key(SDL_KEYDOWN, SDLK_TAB);
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_LCTRL);
    // Left Ctrl was never released, so this press counts as Ctrl+P; the command message is sent
    // ahead of P's own key message.
    key(SDL_KEYDOWN, SDLK_p);
    pump();
    ASSERT_EQ(recorder.ids(), (std::vector<int>{MSG_KEY_DOWN, MSG_CHAR, MSG_KEY_DOWN, MSG_CHAR, MSG_KEY_DOWN, MSG_CHAR,
                                                MSG_KEY_DOWN, MSG_CTRL_P, MSG_KEY_DOWN}));
    EXPECT_EQ(recorder.messages[1].keyboardData()->character, 8);
    EXPECT_EQ(recorder.messages[3].keyboardData()->character, 9);
    EXPECT_EQ(recorder.messages[5].keyboardData()->character, 27);
    EXPECT_EQ(recorder.messages[6].keyboardData()->side, 1);
}

TEST_F(SdlWindowTest, LosingTheFocusReleasesHeldKeys)
{
    key(SDL_KEYDOWN, SDLK_LCTRL);
    pump();
    EXPECT_TRUE(isKeyDown(KEY_CONTROL));
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    // A window without the focus gets no key-up events, so a key still held now would stay down
    // for good unless the loss itself released it. Getting the focus back does not press it again.
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    pump();
    EXPECT_FALSE(isKeyDown(KEY_CONTROL));
    const std::vector<int> ids = recorder.ids();
    ASSERT_GE(ids.size(), 3u);
    // The first gain may repeat a state the window already had: only changes are sent.
    const std::vector<int> tail(ids.end() - 2, ids.end());
    EXPECT_EQ(tail, (std::vector<int>{MSG_ACTIVATE, MSG_ACTIVATE}));
    EXPECT_FALSE(recorder.messages[recorder.messages.size() - 2].boolData()->value);
    EXPECT_TRUE(recorder.messages.back().boolData()->value);
    EXPECT_TRUE(window->isActive());
}

TEST_F(SdlWindowTest, AWindowWithoutTheFocusKeepsTicking)
{
    // Stands in for the game's work: it counts its runs and stops the main loop on the third, so
    // the loop ends by itself only if tasks run without the focus.
    struct Frames : iTask {
        Application* app = nullptr;
        int runs = 0;
        void run(int) override
        {
            if (++runs == 3)
                app->setRunning(false);
        }
    } frames;
    frames.app = app.get();
    app->addTaskManager();
    app->getTaskManager()->addTask(&frames);
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pump();
    ASSERT_FALSE(window->isActive());
    // A loop that rests without the focus would never stop: a close request ends it after 2 s.
    const SDL_TimerID watchdog = SDL_AddTimer(
        2000,
        [](Uint32, void* param) -> Uint32 {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.windowID = *static_cast<Uint32*>(param);
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            SDL_PushEvent(&e);
            return 0;
        },
        &windowId);
    app->mainLoop();
    // Removed before the test goes on, so that no late close request is queued while the
    // application is being taken down.
    SDL_RemoveTimer(watchdog);
    // Had the watchdog ended the loop, the count would have stayed below 3.
    EXPECT_EQ(frames.runs, 3);
    EXPECT_FALSE(window->isActive());
    app.reset(); // its task manager stops the task, which lives only in this test
}

TEST_F(SdlWindowTest, MinimiseAndRestoreSendTheirMessagesInOrder)
{
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    pump();
    // Restoring sends two messages: first the minimised state with the value false, then the
    // restored message.
    ASSERT_EQ(recorder.ids(), (std::vector<int>{MSG_MINIMIZED, MSG_MINIMIZED, MSG_RESTORED}));
    EXPECT_TRUE(recorder.messages[0].boolData()->value);
    EXPECT_FALSE(recorder.messages[1].boolData()->value);
    EXPECT_FALSE(window->isMinimized());
}

TEST_F(SdlWindowTest, ACloseRequestStopsTheGameUnlessAListenerCancels)
{
    recorder.refuseClose = true;
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    pump();
    EXPECT_EQ(recorder.ids(), std::vector<int>{MSG_CLOSE});
    EXPECT_TRUE(app->isRunning());

    recorder.refuseClose = false;
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    pump();
    EXPECT_FALSE(app->isRunning());
}

TEST_F(SdlWindowTest, ASignalEndsTheGameWithoutAskingTheListeners)
{
    // Even a listener that would answer every close with a question does not hold it up.
    recorder.refuseClose = true;
    for (int signal : {SIGTERM, SIGINT}) {
        // Each signal has to start from a running game, because the one before it has stopped it.
        app->setRunning(true);
        testing::internal::CaptureStderr();
        ASSERT_EQ(std::raise(signal), 0);
        // SDL turns the signal into a quit event.
        for (int i = 0; i < 100 && app->isRunning(); ++i) {
            pump();
            Platform::sleepMilliseconds(5);
        }
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(app->isRunning()) << signal;
        EXPECT_NE(log.find("asked the game to end"), std::string::npos) << signal;
    }
    const std::vector<int> ids = recorder.ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), MSG_CLOSE), 0);
}

namespace {

// The loaded modules that are drivers chosen by the OpenGL libraries.
std::vector<std::string> loadedDrivers()
{
    std::vector<std::string> drivers;
    // The callback is passed as a C function pointer, so the lambda can capture nothing and gets
    // the list through the data argument. Returning 0 keeps the walk going to the next module.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos || name.find("/dri/") != std::string::npos)
                static_cast<std::vector<std::string>*>(data)->push_back(name);
            return 0;
        },
        &drivers);
    return drivers;
}

} // namespace

// A driver unloaded before exit leaves its allocations unnamed: a leak checker could then not
// tell them from the game's and no suppression by library name would apply.
TEST_F(SdlWindowTest, TheGraphicsDriverStaysLoadedUntilExit)
{
    std::string error;
    std::unique_ptr<Platform::GLContext> context = Platform::GLContext::create(window->getSdlWindow(), &error);
    ASSERT_TRUE(context) << error;
    const std::vector<std::string> drivers = loadedDrivers();
    if (drivers.empty())
        GTEST_SKIP() << "the OpenGL libraries loaded no separate driver";
    // The context goes before the window it was made for.
    context.reset();
    app.reset(); // the window goes, and SDL's video with it
    EXPECT_EQ(loadedDrivers(), drivers);
}

TEST_F(SdlWindowTest, DroppedFilesArriveAsOneMessage)
{
    window->setDropTarget(true);
    SDL_Event e{};
    e.type = SDL_DROPBEGIN;
    e.drop.windowID = window->getWindowId();
    push(e);
    for (const char* name : {"/tmp/b.txt", "/tmp/a.txt"}) {
        e.type = SDL_DROPFILE;
        // The receiver of a drop event frees the name with SDL_free, so each event needs its own
        // copy from SDL's allocator.
        e.drop.file = SDL_strdup(name);
        push(e);
    }
    e.type = SDL_DROPCOMPLETE;
    e.drop.file = nullptr;
    push(e);
    pump();
    ASSERT_EQ(recorder.ids(), std::vector<int>{MSG_FILES_DROPPED});
    auto drop = recorder.messages[0].dataAs<DragDropMessageData>();
    ASSERT_TRUE(drop);
    // The names keep the order in which they were dropped; they are not sorted.
    EXPECT_EQ(drop->files(), (std::vector<std::string>{"/tmp/b.txt", "/tmp/a.txt"}));
}

TEST_F(SdlWindowTest, FullScreenUsesTheDesktopModeAndReportsTheModeReached)
{
    window->applyFullscreen(true);
    pump();
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_EQ(recorder.messages[0].id, MSG_FULLSCREEN);
    // A window manager may refuse full screen, so the test does not demand it: the message, the
    // window's own state and SDL's flags only have to agree.
    const bool reached = recorder.messages[0].boolData()->value;
    EXPECT_EQ(reached, window->isFullscreen());
    EXPECT_EQ(reached, (SDL_GetWindowFlags(window->getSdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0);
    SDL_Window* same = window->getSdlWindow();

    recorder.messages.clear();
    window->setFullscreen(false);
    EXPECT_FALSE(window->isFullscreen());
    EXPECT_EQ(window->getSdlWindow(), same); // switched in place, not recreated
}

TEST_F(SdlWindowTest, CursorIdsChooseSystemCursorsAndEightHidesIt)
{
    SDL_WarpMouseInWindow(window->getSdlWindow(), 100, 100);
    pump();
    if (!window->isMouseInside())
        GTEST_SKIP() << "the pointer could not be moved into the window";
    // Only the variable's address matters: it identifies who made a request, so that the same
    // owner can withdraw it.
    int owner = 0;
    window->addCursorRequest(GameWindow::CURSOR_HIDDEN, &owner);
    window->updateCursor();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    window->removeCursorRequest(GameWindow::CURSOR_HIDDEN, &owner);
    window->addCursorRequest(1, &owner);
    window->updateCursor();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_NE(SDL_GetCursor(), SDL_GetDefaultCursor());
    EXPECT_EQ(window->getClassCursor(), SYSTEM_CURSOR_HAND);
}

TEST_F(SdlWindowTest, TheClipboardKeepsUtf8Text)
{
    ASSERT_TRUE(Platform::setClipboardText("Grüße \xE2\x82\xAC"));
    EXPECT_STREQ(getClipboardText(window).c_str(), "Grüße \xE2\x82\xAC");
}

TEST_F(SdlWindowTest, EventsThatMayLoseTheShownPictureAreCounted)
{
    pump();
    struct Case {
        Uint8 event;
        bool lost;
    };
    const Case cases[] = {{SDL_WINDOWEVENT_EXPOSED, true},      {SDL_WINDOWEVENT_SHOWN, true},
                          {SDL_WINDOWEVENT_SIZE_CHANGED, true}, {SDL_WINDOWEVENT_RESIZED, true},
                          {SDL_WINDOWEVENT_MINIMIZED, true},    {SDL_WINDOWEVENT_RESTORED, true},
                          {SDL_WINDOWEVENT_FOCUS_LOST, false},  {SDL_WINDOWEVENT_LEAVE, false}};
    // The events are made up and the real window does not change, so a rise in the count comes
    // from translating the event. The pump before the loop clears leftovers that could raise the
    // count in the rows that expect no loss.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.event));
        const uint32_t before = window->getPictureLosses();
        windowEvent(c.event);
        pump();
        EXPECT_EQ(window->getPictureLosses() > before, c.lost);
    }
}
