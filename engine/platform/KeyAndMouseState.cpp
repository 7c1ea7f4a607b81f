/*
 * Answers polling questions about keys and the pointer from SDL's own state instead of from stored
 * events. A Windows virtual-key code is first translated to one or two SDL scancodes, then looked
 * up in SDL's keyboard array. That array changes only when SDL processes events, so somebody has
 * to keep pumping them for the answers to stay current.
 */
#include "platform/KeyAndMouseState.h"

#include <SDL.h>

#include <initializer_list>

namespace VQ2 {
namespace Platform {

namespace {

// The scancodes behind one virtual key (up to two: either side of a modifier).
struct KeyScancodes {
    SDL_Scancode first;
    SDL_Scancode second;
};

// Ranges that run in step in both numberings are mapped by offset, the rest one by one. For
// example 0x43 is 2 past 0x41, which gives SDL_SCANCODE_A + 2, the C key. Scancodes name positions
// on the keyboard, not the characters a layout puts there.
KeyScancodes scancodesOf(int vk)
{
    const SDL_Scancode none = SDL_SCANCODE_UNKNOWN;
    if (vk >= 0x41 && vk <= 0x5A) // letters
        return {static_cast<SDL_Scancode>(SDL_SCANCODE_A + (vk - 0x41)), none};
    // Zero needs its own case: virtual keys count 0 to 9, but SDL's scancodes run 1 to 9 and then
    // 0.
    if (vk == 0x30)
        return {SDL_SCANCODE_0, none};
    if (vk >= 0x31 && vk <= 0x39)
        return {static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (vk - 0x31)), none};
    if (vk >= 0x70 && vk <= 0x7B) // F1 to F12
        return {static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (vk - 0x70)), none};
    if (vk >= 0x7C && vk <= 0x87) // F13 to F24
        return {static_cast<SDL_Scancode>(SDL_SCANCODE_F13 + (vk - 0x7C)), none};
    // The keypad has the same order in SDL, with 0 after 9.
    if (vk == 0x60)
        return {SDL_SCANCODE_KP_0, none};
    if (vk >= 0x61 && vk <= 0x69)
        return {static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + (vk - 0x61)), none};
    switch (vk) {
    case 0x08:
        return {SDL_SCANCODE_BACKSPACE, none};
    case 0x09:
        return {SDL_SCANCODE_TAB, none};
    case 0x0D:
        // Both Enter keys share this virtual key, so either one counts.
        return {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER};
    case 0x10:
        // The generic modifiers cover both sides; 0xA0 to 0xA5 below ask for a single side.
        return {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT};
    case 0x11:
        return {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL};
    case 0x12:
        return {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT};
    case 0x13:
        return {SDL_SCANCODE_PAUSE, none};
    case 0x14:
        return {SDL_SCANCODE_CAPSLOCK, none};
    case 0x1B:
        return {SDL_SCANCODE_ESCAPE, none};
    case 0x20:
        return {SDL_SCANCODE_SPACE, none};
    case 0x21:
        return {SDL_SCANCODE_PAGEUP, none};
    case 0x22:
        return {SDL_SCANCODE_PAGEDOWN, none};
    case 0x23:
        return {SDL_SCANCODE_END, none};
    case 0x24:
        return {SDL_SCANCODE_HOME, none};
    case 0x25:
        return {SDL_SCANCODE_LEFT, none};
    case 0x26:
        return {SDL_SCANCODE_UP, none};
    case 0x27:
        return {SDL_SCANCODE_RIGHT, none};
    case 0x28:
        return {SDL_SCANCODE_DOWN, none};
    case 0x2D:
        return {SDL_SCANCODE_INSERT, none};
    case 0x2E:
        return {SDL_SCANCODE_DELETE, none};
    case 0x5B:
        return {SDL_SCANCODE_LGUI, none};
    case 0x5C:
        return {SDL_SCANCODE_RGUI, none};
    case 0x5D:
        return {SDL_SCANCODE_APPLICATION, none};
    case 0x6A:
        return {SDL_SCANCODE_KP_MULTIPLY, none};
    case 0x6B:
        return {SDL_SCANCODE_KP_PLUS, none};
    case 0x6C:
        return {SDL_SCANCODE_KP_COMMA, none};
    case 0x6D:
        return {SDL_SCANCODE_KP_MINUS, none};
    case 0x6E:
        return {SDL_SCANCODE_KP_PERIOD, none};
    case 0x6F:
        return {SDL_SCANCODE_KP_DIVIDE, none};
    case 0x90:
        return {SDL_SCANCODE_NUMLOCKCLEAR, none};
    case 0x91:
        return {SDL_SCANCODE_SCROLLLOCK, none};
    case 0xA0:
        return {SDL_SCANCODE_LSHIFT, none};
    case 0xA1:
        return {SDL_SCANCODE_RSHIFT, none};
    case 0xA2:
        return {SDL_SCANCODE_LCTRL, none};
    case 0xA3:
        return {SDL_SCANCODE_RCTRL, none};
    case 0xA4:
        return {SDL_SCANCODE_LALT, none};
    case 0xA5:
        return {SDL_SCANCODE_RALT, none};
    case 0xBB:
        return {SDL_SCANCODE_EQUALS, none};
    case 0xBC:
        return {SDL_SCANCODE_COMMA, none};
    case 0xBD:
        return {SDL_SCANCODE_MINUS, none};
    case 0xBE:
        return {SDL_SCANCODE_PERIOD, none};
    default:
        // Two unknown scancodes make isVirtualKeyDown answer false.
        return {none, none};
    }
}

} // namespace

bool isVirtualKeyDown(int virtualKey)
{
    const KeyScancodes codes = scancodesOf(virtualKey);
    int count = 0;
    // The array belongs to SDL and must not be freed; count is its length and bounds the lookup
    // below.
    const Uint8* state = SDL_GetKeyboardState(&count);
    if (!state)
        return false;
    // SDL_SCANCODE_UNKNOWN marks an unused slot and is skipped, so single keys need no special
    // path.
    for (SDL_Scancode code : {codes.first, codes.second})
        if (code != SDL_SCANCODE_UNKNOWN && code < count && state[code])
            return true;
    return false;
}

void screenMousePosition(int& x, int& y)
{
    // Set before the check so that the caller gets defined values even without video.
    x = 0;
    y = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    SDL_GetGlobalMouseState(&x, &y);
}

} // namespace Platform
} // namespace VQ2
