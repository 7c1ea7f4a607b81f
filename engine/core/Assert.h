#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace VQ2 {

// What one failed check reports. Empty texts are shown as "None specified"; no log history is
// kept, so the log is always "None specified".
struct AssertionRecord {
    std::string text;
    std::string expression;
    std::string file;
    int32_t line = 0;
    std::string function;
    std::string log;
};

// Results of the assert dialog.
enum AssertDialogResult : int {
    AssertClosed = 200, // closed with Escape or the close box (also: Debug)
    AssertIgnore = 201,
    AssertIgnoreForever = 202,
    AssertExit = 203,
};

// Reports a failed check with the assert dialog and returns true: the caller goes on (Exit is
// not offered) and must take a safe path.
bool reportAssertion(const char* file, const char* function, const char* expression, const char* text, int32_t line);

// Shows the "Assertion Failed" dialog for a filled record. In non-interactive mode the report goes
// to the log (standard error) and the result is AssertIgnore. When the dialog cannot be shown,
// the report goes to the warning box captioned "Assert" and the result is AssertClosed.
int showAssertDialog(const AssertionRecord& record);

// The framework's handler of failed checks (the assertion macros and null-pointer checks end
// here): reports with the text "Assert from boost" unless reports are switched off.
void assertionFailed(const char* expression, const char* function, const char* file, long line);

// Set by "Ignore Forever": later failed checks are not reported.
bool assertsOff();
void setAssertsOff(bool off);

// The record with its empty texts replaced by "None specified".
AssertionRecord completeAssertionRecord(AssertionRecord record);
// The six lines that "Copy to Clipboard" stores.
std::string assertionClipboardText(const AssertionRecord& record);
// The dialog's body: its labelled fields, one after another.
std::string assertionDialogText(const AssertionRecord& record);

// Called before the dialog shows, so that the game window can leave full screen first.
void setAssertWindowHandler(std::function<void()> leaveFullscreen);

} // namespace VQ2

// Evaluates to the check's result; a failed check is reported first. Use it as the condition of
// the safe path: if (!VQ2_ASSERT(node)) return;
#define VQ2_ASSERT(expr)                                                                                               \
    (static_cast<bool>(expr) || (::VQ2::assertionFailed(#expr, __func__, __FILE__, __LINE__), false))

// Like VQ2_ASSERT, with an explanatory text; reported even after "Ignore Forever".
#define VQ2_ASSERT_TEXT(expr, text)                                                                                    \
    (static_cast<bool>(expr) || (::VQ2::reportAssertion(__FILE__, __func__, #expr, text, __LINE__), false))
