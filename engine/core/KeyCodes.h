#pragma once

namespace VQ2 {

// Engine key codes (0 = not mapped). Letters and digits of the main keyboard have none: they
// travel as characters.
enum KeyCode {
    KEY_NONE = 0,
    KEY_BACKSPACE = 1,
    KEY_TAB = 2,
    KEY_INSERT = 3,
    KEY_DELETE = 4,
    KEY_RETURN = 5,
    KEY_SHIFT = 6,
    KEY_LSHIFT = 7,
    KEY_RSHIFT = 8,
    KEY_CONTROL = 9,
    KEY_LCONTROL = 10,
    KEY_RCONTROL = 11,
    KEY_ALT = 12,
    KEY_LALT = 13,
    KEY_RALT = 14,
    KEY_PAUSE = 15,
    KEY_ESCAPE = 16,
    KEY_SPACE = 17,
    KEY_END = 18,
    KEY_HOME = 19,
    KEY_LEFT = 20,
    KEY_UP = 21,
    KEY_RIGHT = 22,
    KEY_DOWN = 23,
    KEY_PAGE_DOWN = 24,
    KEY_PAGE_UP = 25,
    KEY_WIN = 26,
    KEY_LWIN = 27,
    KEY_RWIN = 28,
    KEY_APPS = 29,
    KEY_CAPS_LOCK = 30,
    KEY_NUM_LOCK = 31,
    KEY_SCROLL_LOCK = 32,
    KEY_NUMPAD0 = 33, // to 42
    KEY_MULTIPLY = 43,
    KEY_ADD = 44,
    KEY_SEPARATOR = 45,
    KEY_SUBTRACT = 46,
    KEY_DECIMAL = 47,
    KEY_DIVIDE = 48,
    KEY_OEM_PLUS = 49,
    KEY_OEM_COMMA = 50,
    KEY_OEM_MINUS = 51,
    KEY_OEM_PERIOD = 52,
    KEY_F1 = 53, // to F24 = 76
    KEY_F8 = 60,
    KEY_COUNT = 77,
};

// The keyboard's virtual-key numbers that the engine knows (the platform layer translates its
// own key events into these).
enum VirtualKey {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_LWIN = 0x5B,
    VK_RWIN = 0x5C,
    VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F24 = 0x87,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_LSHIFT = 0xA0,
    VK_RSHIFT = 0xA1,
    VK_LCONTROL = 0xA2,
    VK_RCONTROL = 0xA3,
    VK_LMENU = 0xA4,
    VK_RMENU = 0xA5,
    VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
};

// The engine code of a virtual key; 0 for keys not in the table (letters and digits among them).
int virtualKeyToKeyCode(int virtualKey);
// The virtual key of an engine code; 0 for 0, for the either-side Windows key (26, read through
// the left one by isKeyDown) and for codes out of range.
int keyCodeToVirtualKey(int keyCode);
// The character a key-down or key-up message carries for an engine code; 0 for most keys.
int keyCodeCharacter(int keyCode);
// True while the key of an engine code is held.
bool isKeyDown(int keyCode);

} // namespace VQ2
