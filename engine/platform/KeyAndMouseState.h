#pragma once
// The live state of the keyboard and the mouse pointer, asked for outside of event handling.

namespace VQ2 {
namespace Platform {

// Whether the key of a Windows virtual-key code is held now (as the window's events last told).
// Keys without a counterpart are never down.
bool isVirtualKeyDown(int virtualKey);

// The pointer's position on the screen (0, 0 before the video system started).
void screenMousePosition(int& x, int& y);

} // namespace Platform
} // namespace VQ2
