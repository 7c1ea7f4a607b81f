// Opens an 800 x 600 game window and prints every engine message it sends: click, type, scroll,
// drop files on it, minimise it or close it. A hand cursor shows over the left half.
//
//   window-demo [--scale S] [--seconds N]
//
// --scale maps window pixels to game coordinates by S (as a renderer would); --seconds ends the
// demo on its own after N seconds.

#include "app/Application.h"
#include "core/KeyCodes.h"
#include "core/Message.h"
#include "core/MessageSender.h"
#include "core/iMessageListener.h"
#include "platform/GameWindowSdl.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace VQ2;

namespace {

// An unlisted id gives an empty string, not null, so the result can go straight to a %s.
const char* nameOf(int id)
{
    switch (id) {
    case MSG_MOUSE_MOVE:
        return "mouse moved";
    case MSG_LEFT_DOWN:
        return "left pressed";
    case MSG_LEFT_UP:
        return "left released";
    case MSG_MIDDLE_DOWN:
        return "middle pressed";
    case MSG_MIDDLE_UP:
        return "middle released";
    case MSG_RIGHT_DOWN:
        return "right pressed";
    case MSG_RIGHT_UP:
        return "right released";
    case MSG_WHEEL:
        return "wheel";
    case MSG_MOUSE_LEAVE:
        return "mouse left the window";
    case MSG_KEY_DOWN:
        return "key pressed";
    case MSG_KEY_UP:
        return "key released";
    case MSG_CHAR:
        return "character";
    case MSG_FULLSCREEN:
        return "full screen";
    case MSG_MINIMIZED:
        return "minimised";
    case MSG_ACTIVATE:
        return "active";
    case MSG_RESTORED:
        return "restored";
    case MSG_CURSOR_CHANGED:
        return "cursor changed";
    case MSG_CLOSE:
        return "close requested";
    case MSG_FILES_DROPPED:
        return "files dropped";
    case MSG_CTRL_P:
        return "Ctrl+P";
    default:
        return "";
    }
}

// Hears what the window sends, because main gives the window the same sender this is added to.
// Each message becomes one line.
class Printer : public iMessageListener {
public:
    bool showMoves = false;
    void onMessage(const Message& message) override
    {
        if (message.id == MSG_MOUSE_MOVE && !showMoves)
            return;
        // The longest name has 21 characters, so padding to 22 keeps the details in one column.
        std::printf("%4d %-22s", message.id, nameOf(message.id));
        // The first accessor that yields data picks the format; a message with none of these kinds
        // shows just its number and name. Characters below 32 print as empty text, so code 13
        // shows as char=13 text="" and does not break the line.
        if (auto mouse = message.mouseData())
            std::printf(" x=%.1f y=%.1f buttons=%d%s", mouse->x, mouse->y, mouse->buttons,
                        mouse->doubleClick ? " double-click" : "");
        else if (auto key = message.keyboardData())
            std::printf(" char=%d text=\"%s\" keyCode=%d side=%d sideKeyCode=%d%s", key->character,
                        key->character >= 32 ? key->text.c_str() : "", key->keyCode, key->side, key->sideKeyCode,
                        key->repeat ? " repeat" : "");
        else if (auto scroll = message.scrollData())
            std::printf(" delta=%.2f", scroll->delta);
        else if (auto flag = message.boolData())
            std::printf(" %s", flag->value ? "true" : "false");
        else if (auto drop = message.dataAs<DragDropMessageData>()) {
            std::printf(" at %.1f,%.1f:", drop->x, drop->y);
            for (const std::string& file : drop->files())
                std::printf(" %s", file.c_str());
        }
        // Flushing after each line shows messages as they happen even when the output goes to a
        // pipe, where stdout is normally held back in blocks.
        std::printf("\n");
        std::fflush(stdout);
    }
};

// The demo's application: the global one the window's close request stops.
class DemoApp : public Application {
public:
    DemoApp() : Application("none.xml") {}
    MessageSender* sender() { return m_MessageSender.get(); }
};

} // namespace

// Returns 0 after a normal run, 1 when the window cannot be opened and 2 for bad arguments.
int main(int argc, char** argv)
{
    float scale = 1.0f;
    double seconds = 0.0;
    Printer printer;
    for (int i = 1; i < argc; ++i) {
        // An option given last without its value fails this test and ends in the usage message.
        if (!std::strcmp(argv[i], "--scale") && i + 1 < argc)
            scale = static_cast<float>(std::atof(argv[++i]));
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--moves"))
            printer.showMoves = true;
        else {
            std::fprintf(stderr, "usage: %s [--scale S] [--seconds N] [--moves]\n", argv[0]);
            return 2;
        }
    }

    // Declared after printer, so it is destroyed first and its sender never outlives the listener
    // it points to.
    DemoApp app;
    setApplication(&app);
    app.sender()->addListener(&printer);
    int exitCode = 0;
    {
        // The inner block destroys the window while the application and the sender it was given
        // still exist.
        GameWindowSdl window(app.sender());
        if (!window.create("Window demo", 800, 600)) {
            std::fprintf(stderr, "The window could not be opened.\n");
            exitCode = 1;
        } else {
            window.setScale(scale, scale);
            window.setDropTarget(true);
            std::printf("Click, type, scroll, drop files or close the window.\n");
            std::fflush(stdout);
            // Only the address matters: it identifies this request when adding and removing it.
            int leftHalf = 0;
            // Zero means no time limit; 2.5 seconds gives the current time plus 2500.
            const uint64_t end = seconds > 0 ? Platform::milliseconds() + static_cast<uint64_t>(seconds * 1000) : 0;
            while (app.isRunning() && (end == 0 || Platform::milliseconds() < end)) {
                // The condition does the work, emptying the queue before the cursor is chosen.
                while (window.dispatchPendingMessage()) {
                }
                const WindowPoint mouse = window.mousePosition();
                // Dropping the last pass's request first keeps requests from piling up and lets
                // the hand go away on the right half.
                window.removeCursorRequest(1, &leftHalf);
                if (mouse.x < window.getWidth() / 2)
                    window.addCursorRequest(1, &leftHalf);
                window.updateCursor();
                // Pausing limits the loop to about 60 passes a second instead of keeping a
                // processor core busy.
                Platform::sleepMilliseconds(16);
            }
        }
    }
    // The global pointer must be cleared before app, a local, is destroyed.
    setApplication(nullptr);
    return exitCode;
}
