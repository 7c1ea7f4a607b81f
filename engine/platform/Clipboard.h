#pragma once

#include <string>

namespace VQ2 {

class GameWindow;

// The clipboard's text as UTF-8; empty when it holds no text or cannot be read (also when the
// video system is not running). The window is accepted for the callers' sake and not needed.
std::string getClipboardText(const GameWindow* window = nullptr);
// Replaces the clipboard's content with the text; false when it could not be stored.
bool setClipboardText(const std::string& text);

} // namespace VQ2
