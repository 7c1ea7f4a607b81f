/*
 * Carries a failed check from the macros to the user and back. assertionFailed() stops early when
 * reports are switched off; otherwise reportAssertion() calls the window handler, fills a record
 * and passes it to showAssertDialog(), whose answer may set the switch. Direct calls to
 * reportAssertion() do not look at the switch, so they report regardless. The switch and the
 * handler are the state shared between calls.
 */
#include "core/Assert.h"

#include "core/Conversions.h"
#include "core/Log.h"
#include "core/SystemHelpers.h"
#include "platform/AssertDialog.h"
#include "platform/Platform.h"

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <vector>

namespace VQ2 {

namespace {

const char* const kNoneSpecified = "None specified";

// Atomic, so one thread can read it while another sets it, without a lock.
std::atomic<bool> g_AssertsOff{false};

std::mutex& handlerMutex()
{
    // Built on first use, so a check that fails while other globals are still being constructed
    // finds a working mutex.
    static std::mutex mutex;
    return mutex;
}

std::function<void()>& windowHandler()
{
    static std::function<void()> handler;
    return handler;
}

std::string orNone(const char* text)
{
    // A std::string must not be built from a null pointer, so null is caught here together with
    // the empty text.
    return text && *text ? std::string(text) : std::string(kNoneSpecified);
}

} // namespace

bool assertsOff()
{
    return g_AssertsOff.load();
}

void setAssertsOff(bool off)
{
    g_AssertsOff.store(off);
}

void setAssertWindowHandler(std::function<void()> leaveFullscreen)
{
    std::lock_guard<std::mutex> lock(handlerMutex());
    windowHandler() = std::move(leaveFullscreen);
}

AssertionRecord completeAssertionRecord(AssertionRecord record)
{
    for (std::string* text : {&record.text, &record.expression, &record.file, &record.function})
        if (text->empty())
            *text = kNoneSpecified;
    // Overwritten even when the caller supplied a log.
    record.log = kNoneSpecified;
    return record;
}

std::string assertionClipboardText(const AssertionRecord& record)
{
    return formatString("Text: %s\nExpression: %s\nFile: %s\nLine: %d\nFunction: %s\nLog: %s", record.text.c_str(),
                        record.expression.c_str(), record.file.c_str(), record.line, record.function.c_str(),
                        record.log.c_str());
}

std::string assertionDialogText(const AssertionRecord& record)
{
    return "Text\n" + record.text + "\n\nExpression\n" + record.expression + " in function " + record.function +
           "\n\nFile\n" + record.file + "\n\nLine\n" + intToString(record.line) + "\n\nRecent Log Entries\n" +
           record.log;
}

int showAssertDialog(const AssertionRecord& record)
{
    if (Platform::isNonInteractive()) {
        logMessage("Assertion Failed", assertionClipboardText(record) + "\n");
        return AssertIgnore;
    }
    // Debug and Exit are not offered: the dialog cannot break into a debugger, and leaving
    // from inside a failed check would skip the orderly teardown.
    const std::vector<std::string> buttons = {"Copy to &Clipboard", "&Ignore", "Ignore &Forever"};
    for (;;) {
        // The result is the button's position in the list above, so the cases below must follow
        // its order.
        const int pressed = Platform::showAssertDialogBox("Assertion Failed", assertionDialogText(record), buttons, 1);
        switch (pressed) {
        case 0:
            setClipboardText(assertionClipboardText(record));
            continue; // the dialog stays
        case 1:
            return AssertIgnore;
        case 2:
            return AssertIgnoreForever;
        case Platform::kDialogClosed:
            return AssertClosed;
        default:
            // Reached for results other than a button or closing, such as a dialog that could not
            // be shown; the warning box still delivers the report.
            showWarningMessage(record.text + "\n" + record.expression + "\n" + record.file + ":" +
                                   intToString(record.line) + ": (" + record.function + ")",
                               "Assert");
            return AssertClosed;
        }
    }
}

bool reportAssertion(const char* file, const char* function, const char* expression, const char* text, int32_t line)
{
    std::function<void()> leaveFullscreen;
    {
        // The handler is copied under the lock and called after it is released: a handler that
        // sets another handler, or fails a check itself, would otherwise lock this non-recursive
        // mutex twice.
        std::lock_guard<std::mutex> lock(handlerMutex());
        leaveFullscreen = windowHandler();
    }
    if (leaveFullscreen)
        leaveFullscreen();
    AssertionRecord record;
    record.text = orNone(text);
    record.expression = orNone(expression);
    record.file = orNone(file);
    record.line = line;
    record.function = orNone(function);
    record.log = kNoneSpecified;
    if (showAssertDialog(record) == AssertIgnoreForever)
        setAssertsOff(true);
    return true;
}

void assertionFailed(const char* expression, const char* function, const char* file, long line)
{
    if (assertsOff())
        return;
    reportAssertion(file, function, expression, "Assert from boost", static_cast<int32_t>(line));
}

} // namespace VQ2
