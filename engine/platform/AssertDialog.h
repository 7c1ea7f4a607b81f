#pragma once
// The system dialog that the assertion report is shown in.

#include <string>
#include <vector>

namespace VQ2 {
namespace Platform {

// Result of showAssertDialogBox when the dialog was closed without a button (Escape or the
// close box), and when it could not be shown at all.
constexpr int kDialogClosed = -1;
constexpr int kDialogFailed = -2;

// Shows a modal, topmost dialog with a warning icon, the caption, the text and the buttons from
// left to right ("&" marks a mnemonic and is not shown). Returns the index of the pressed
// button, kDialogClosed or kDialogFailed. Never called in non-interactive mode by the engine;
// there it fails at once.
int showAssertDialogBox(const std::string& caption, const std::string& text, const std::vector<std::string>& buttons,
                        int defaultButton);

} // namespace Platform
} // namespace VQ2
