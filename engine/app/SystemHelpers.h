#pragma once
// Small services over the system: the warning box, text conversion between UTF-8, UTF-16 and
// the ANSI code page, the clipboard, the mouse position, the platform tag and the keyboard map
// between virtual keys and the engine's key codes.

#include "app/UTF8String.h"

#include <cstdint>
#include <string>

namespace VQ2 {

class GameWindow;

// The engine's key codes (0: not mapped). Letters and digits of the main keyboard have none:
// they travel as characters.
namespace EngineKey {
enum : int32_t {
    None = 0,
    Backspace = 1,
    Tab = 2,
    Insert = 3,
    Delete = 4,
    Return = 5,
    Shift = 6,
    LeftShift = 7,
    RightShift = 8,
    Control = 9,
    LeftControl = 10,
    RightControl = 11,
    Alt = 12,
    LeftAlt = 13,
    RightAlt = 14,
    Pause = 15,
    Escape = 16,
    Space = 17,
    End = 18,
    Home = 19,
    Left = 20,
    Up = 21,
    Right = 22,
    Down = 23,
    PageDown = 24,
    PageUp = 25,
    Windows = 26,
    LeftWindows = 27,
    RightWindows = 28,
    Applications = 29,
    CapsLock = 30,
    NumLock = 31,
    ScrollLock = 32,
    Keypad0 = 33, // to Keypad9 = 42
    KeypadMultiply = 43,
    KeypadAdd = 44,
    KeypadSeparator = 45,
    KeypadSubtract = 46,
    KeypadDecimal = 47,
    KeypadDivide = 48,
    Plus = 49,
    Comma = 50,
    Minus = 51,
    Period = 52,
    F1 = 53, // to F24 = 76
    Count = 77,
};
} // namespace EngineKey

// A system message box with OK and a warning icon, kept in front; returns 0 once closed.
int showWarningMessage(const std::string& text, const std::string& caption);

// UTF-8 to UTF-16, up to the first zero byte; broken sequences become U+FFFD.
std::u16string toWide(const std::string& text);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
UTF8String toNarrow(const std::u16string& text);
// Text in the ANSI code page (Windows-1252) to UTF-8.
UTF8String ansiToUtf8(const std::string& text);

// The clipboard's text (empty when it holds none); the window is not needed on this system.
UTF8String getClipboardText(const GameWindow* window = nullptr);
// Replaces the clipboard's content by the text.
void setClipboardText(const std::string& text);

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

// The engine key code of a virtual key; 0 for keys not in the map.
int32_t virtualKeyToKeyCode(int32_t virtualKey);
// The virtual key of an engine key code; 0 for none (also for the either-side Windows key).
int32_t keyCodeToVirtualKey(int32_t code);
// The character that a key message carries for an engine key code (0 for most).
int32_t keyCodeCharacter(int32_t code);
// Whether the key of an engine key code is held now.
bool isKeyDown(int32_t code);

} // namespace VQ2
