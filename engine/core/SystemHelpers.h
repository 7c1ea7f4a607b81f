#pragma once
// Small services over the system: the warning box (platform/WarningMessage.h), text conversion
// between UTF-8, UTF-16 and the ANSI code page, the clipboard, the mouse position, the platform
// tag and the keyboard map between virtual keys and engine key codes (app/KeyCodes.h).

#include "core/KeyCodes.h"
#include "core/UTF8String.h"
#include "platform/WarningMessage.h"

#include <cstdint>
#include <functional>
#include <string>

namespace VQ2 {

class GameWindow;

// UTF-8 to UTF-16, up to the first zero byte; broken sequences become U+FFFD.
std::u16string toWide(const std::string& text);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
UTF8String toNarrow(const std::u16string& text);
// Text in the ANSI code page (Windows-1252) to UTF-8.
UTF8String ansiToUtf8(const std::string& text);

// The clipboard's text (empty when it holds none); the window is not needed on this system.
UTF8String getClipboardText(const GameWindow* window = nullptr);
// Replaces the clipboard's content by the text; false when the clipboard could not be opened.
bool setClipboardText(const std::string& text);
// A clipboard of the caller's in place of the system's, for tests that must not share the
// desktop's; both functions empty give the system's back.
struct ClipboardHooks {
    std::function<std::string()> get;
    std::function<bool(const std::string&)> set;
};
void setClipboardHooks(ClipboardHooks hooks);

// How the game window maps the pointer into game coordinates: its client area's top-left corner
// on the screen, then x * scaleX - offsetX and y * scaleY - offsetY.
struct MouseMapping {
    int32_t clientX = 0;
    int32_t clientY = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};

// The pointer in screen coordinates, or with a mapping in game coordinates (truncated toward 0).
void getMousePosition(const MouseMapping* mapping, int32_t& x, int32_t& y);
// The mapping applied to a screen position.
void mapMousePosition(const MouseMapping& mapping, int32_t screenX, int32_t screenY, int32_t& x, int32_t& y);

// The platform tag of platform-specific texts: "WIN".
const char* getPlatformName();

} // namespace VQ2
