/*
 * Forwards to showMessageBox, which takes the caption first, so the arguments swap places.
 */
#include "platform/WarningMessage.h"

#include "platform/Platform.h"

namespace VQ2 {

int showWarningMessage(const std::string& text, const std::string& caption)
{
    Platform::showMessageBox(caption, text, Platform::MessageBoxKind::Warning);
    return 0;
}

} // namespace VQ2
