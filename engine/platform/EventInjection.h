#pragma once
// Puts input into SDL's event queue as if the user made it, for test drivers: the game reads it
// through its window procedure like any other event. Positions are window pixels.

#include <cstdint>
#include <string>

namespace VQ2 {
namespace Platform {

enum class MouseButton { Left = 1, Middle = 2, Right = 3 };

// Each answers false when SDL refused the event (no video, full queue) or the key name is unknown.
bool pushMouseMotion(uint32_t windowId, int x, int y);
bool pushMouseButton(uint32_t windowId, int x, int y, MouseButton button, bool down);
// A key by SDL's name for it ("Return", "Escape", "F11", "A" ...).
bool pushKey(uint32_t windowId, const std::string& keyName, bool down);
// Typed text, as the text input sends it.
bool pushText(uint32_t windowId, const std::string& utf8);
// The window's close box.
bool pushWindowClose(uint32_t windowId);

} // namespace Platform
} // namespace VQ2
