#pragma once

#include <string>

namespace VQ2 {
namespace Platform {

// The clipboard's text as UTF-8; empty when it holds no text or cannot be read (also when the
// video system is not running).
std::string getClipboardText();
// Replaces the clipboard's content with the text; false when it could not be stored.
bool setClipboardText(const std::string& text);

} // namespace Platform
} // namespace VQ2
