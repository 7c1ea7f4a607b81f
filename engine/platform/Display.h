#pragma once
// The displays of the system and drawing finished pixels into a window: what the software
// device needs of the screen. Pixels are 32-bit 0xAARRGGBB, rows `pitch` bytes apart.

#include <cstdint>
#include <string>
#include <vector>

namespace VQ2 {
namespace Platform {

struct DisplayMode {
    int width = 0;
    int height = 0;
    // 32 for every mode of 24 colour bits or more.
    int bitsPerPixel = 0;
    int refreshRate = 0;
};

// Starts the video system for display queries and keeps it up until the process ends; false
// when there is none.
bool holdDisplays();

int displayCount();
bool desktopDisplayMode(int display, DisplayMode& mode);
// Every mode the display offers, largest first; empty when it cannot be asked.
std::vector<DisplayMode> displayModes(int display);
// The display that shows most of the window; -1 without a window.
int windowDisplay(void* sdlWindow);
// The name of the video driver in use ("x11", "wayland", "dummy", ...); empty without one.
std::string videoDriverName();
// Whether the video driver shows nothing (a stand-in driver without a real display).
bool isHeadlessVideoDriver(const std::string& name);
// The window's drawable size in pixels; false without a window.
bool windowPixelSize(void* sdlWindow, int& width, int& height);

// Draws the pixels over the whole window, stretched when the sizes differ; alpha is ignored.
// False when the window cannot be drawn into.
bool presentPixels(void* sdlWindow, const uint32_t* pixels, int width, int height, int pitch);

// Makes the pixels the mouse cursor, with its hot spot; false when the cursor cannot be made.
bool setCursorPixels(const uint32_t* pixels, int width, int height, int pitch, int hotX, int hotY);
// Shows or hides the cursor set by setCursorPixels.
void showCursorPixels(bool show);

} // namespace Platform
} // namespace VQ2
