/*
 * Maps engine key codes to virtual keys and characters through one constant table, and asks the
 * platform whether a key is held. An entry's position is its engine code, so lookups by code index
 * the table directly while the opposite direction searches it. The entries must therefore keep the
 * order of the KeyCode enum. Unmapped input gives 0 in each lookup, and isKeyDown takes that 0 as
 * not held.
 */
#include "core/KeyCodes.h"

#include "platform/Keyboard.h"

namespace VQ2 {

namespace {

struct KeyEntry {
    int virtualKey;
    int character;
};

// Indexed by engine code.
const KeyEntry kKeys[KEY_COUNT] = {
    {0, 0},
    {VK_BACK, 8},
    {VK_TAB, 9},
    {VK_INSERT, 0},
    {VK_DELETE, 127},
    {VK_RETURN, 10},
    {VK_SHIFT, 0},
    {VK_LSHIFT, 0},
    {VK_RSHIFT, 0},
    {VK_CONTROL, 0},
    {VK_LCONTROL, 0},
    {VK_RCONTROL, 0},
    {VK_MENU, 0},
    {VK_LMENU, 0},
    {VK_RMENU, 0},
    {VK_PAUSE, 0},
    {VK_ESCAPE, 27},
    {VK_SPACE, 32},
    {VK_END, 0},
    {VK_HOME, 0},
    {VK_LEFT, 0},
    {VK_UP, 0},
    {VK_RIGHT, 0},
    {VK_DOWN, 0},
    {VK_NEXT, 0},
    {VK_PRIOR, 0},
    {0, 0}, // either Windows key: no virtual key of its own
    {VK_LWIN, 0},
    {VK_RWIN, 0},
    {VK_APPS, 0},
    {VK_CAPITAL, 0},
    {VK_NUMLOCK, 0},
    {VK_SCROLL, 0},
    {VK_NUMPAD0 + 0, '0'},
    {VK_NUMPAD0 + 1, '1'},
    {VK_NUMPAD0 + 2, '2'},
    {VK_NUMPAD0 + 3, '3'},
    {VK_NUMPAD0 + 4, '4'},
    {VK_NUMPAD0 + 5, '5'},
    {VK_NUMPAD0 + 6, '6'},
    {VK_NUMPAD0 + 7, '7'},
    {VK_NUMPAD0 + 8, '8'},
    {VK_NUMPAD0 + 9, '9'},
    {VK_MULTIPLY, 42},
    {VK_ADD, 43},
    {VK_SEPARATOR, 10},
    {VK_SUBTRACT, 45},
    {VK_DECIMAL, 46},
    {VK_DIVIDE, 47},
    {VK_OEM_PLUS, 43},
    {VK_OEM_COMMA, 44},
    {VK_OEM_MINUS, 45},
    {VK_OEM_PERIOD, 46},
    {VK_F1 + 0, 0},
    {VK_F1 + 1, 0},
    {VK_F1 + 2, 0},
    {VK_F1 + 3, 0},
    {VK_F1 + 4, 0},
    {VK_F1 + 5, 0},
    {VK_F1 + 6, 0},
    {VK_F1 + 7, 0},
    {VK_F1 + 8, 0},
    {VK_F1 + 9, 0},
    {VK_F1 + 10, 0},
    {VK_F1 + 11, 0},
    {VK_F1 + 12, 0},
    {VK_F1 + 13, 0},
    {VK_F1 + 14, 0},
    {VK_F1 + 15, 0},
    {VK_F1 + 16, 0},
    {VK_F1 + 17, 0},
    {VK_F1 + 18, 0},
    {VK_F1 + 19, 0},
    {VK_F1 + 20, 0},
    {VK_F1 + 21, 0},
    {VK_F1 + 22, 0},
    {VK_F1 + 23, 0},
};

} // namespace

int virtualKeyToKeyCode(int virtualKey)
{
    // Entry 26 also holds virtual key 0, so without this test a 0 would come back as KEY_WIN.
    if (virtualKey <= 0)
        return 0;
    // A non-zero virtual key stands only once in the table, so the first match decides: 0x75
    // (VK_F1 + 5) gives 53 + 5 = 58.
    for (int code = 1; code < KEY_COUNT; ++code)
        if (kKeys[code].virtualKey == virtualKey)
            return code;
    return 0;
}

int keyCodeToVirtualKey(int keyCode)
{
    if (keyCode <= 0 || keyCode >= KEY_COUNT)
        return 0;
    return kKeys[keyCode].virtualKey;
}

int keyCodeCharacter(int keyCode)
{
    if (keyCode <= 0 || keyCode >= KEY_COUNT)
        return 0;
    return kKeys[keyCode].character;
}

bool isKeyDown(int keyCode)
{
    // KEY_WIN has 0 in the table, which would read as not held, so the left Windows key is asked
    // instead.
    const int virtualKey = keyCode == KEY_WIN ? VK_LWIN : keyCodeToVirtualKey(keyCode);
    return virtualKey != 0 && Platform::isVirtualKeyDown(virtualKey);
}

} // namespace VQ2
