#pragma once
// The system clipboard, for plain UTF-8 text.

#include <string>

namespace VQ2 {
namespace Platform {

// Replaces the clipboard's content by the text; false when there is no clipboard (no display).
bool writeClipboardUtf8(const std::string& text);

// The clipboard's text; false (and out emptied) when it holds no text or cannot be reached.
bool readClipboardUtf8(std::string& out);

} // namespace Platform
} // namespace VQ2
