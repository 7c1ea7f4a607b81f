#pragma once
// The key state as the game window has seen it: the window records every key it translates, so
// the state matches the key messages the engine received (also for events a test injects).

namespace VQ2 {
namespace Platform {

// True while the key is held; the generic Shift, Ctrl and Alt keys (0x10 to 0x12) are held when
// either of their sides is.
bool isVirtualKeyDown(int virtualKey);
void setVirtualKeyDown(int virtualKey, bool down);
// Everything up: the window lost the keyboard and will not see the releases.
void releaseAllKeys();

} // namespace Platform
} // namespace VQ2
