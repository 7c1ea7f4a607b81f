/*
 * Wraps SDL's display, window surface and cursor calls so that callers exchange plain pixels,
 * sizes and untyped window pointers. The display queries copy SDL's answers into DisplayMode
 * records, and presentPixels copies a finished picture into the window's surface through a
 * temporary one. The current pixel cursor is state shared by setCursorPixels and showCursorPixels,
 * and both hold one mutex while they use it. The queries need the video system to be up, which
 * holdDisplays sees to.
 */
#include "platform/Display.h"

#include "platform/Platform.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>

namespace VQ2 {
namespace Platform {

namespace {

DisplayMode toDisplayMode(const SDL_DisplayMode& mode)
{
    DisplayMode out;
    out.width = mode.w;
    out.height = mode.h;
    const int bytes = SDL_BYTESPERPIXEL(mode.format);
    // SDL counts RGB888 as 24 bits stored in 4 bytes, so it is reported as 32; RGB565 with 2 bytes
    // keeps its 16.
    out.bitsPerPixel = bytes >= 3 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    out.refreshRate = mode.refresh_rate;
    return out;
}

// RGB888 has no alpha channel, so the top byte of a 0xAARRGGBB pixel is ignored.
SDL_Surface* wrapPixels(const uint32_t* pixels, int width, int height, int pitch)
{
    // The surface only borrows the pixels; nothing writes through it.
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32, pitch,
                                              SDL_PIXELFORMAT_RGB888);
}

std::mutex& cursorMutex()
{
    static std::mutex mutex;
    return mutex;
}

SDL_Cursor*& pixelCursor()
{
    static SDL_Cursor* cursor = nullptr;
    return cursor;
}

} // namespace

bool holdDisplays()
{
    // The static runs initSDL once; later calls repeat the first answer, even a false one.
    static const bool held = initSDL(SDL_INIT_VIDEO);
    return held;
}

int displayCount()
{
    const int count = SDL_GetNumVideoDisplays();
    return count > 0 ? count : 0;
}

bool desktopDisplayMode(int display, DisplayMode& mode)
{
    SDL_DisplayMode sdlMode;
    if (SDL_GetDesktopDisplayMode(display, &sdlMode) != 0)
        return false;
    mode = toDisplayMode(sdlMode);
    return true;
}

std::vector<DisplayMode> displayModes(int display)
{
    std::vector<DisplayMode> modes;
    // A negative count on error skips the loop and leaves the list empty.
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode sdlMode;
        if (SDL_GetDisplayMode(display, i, &sdlMode) == 0)
            modes.push_back(toDisplayMode(sdlMode));
    }
    return modes;
}

int windowDisplay(void* sdlWindow)
{
    if (!sdlWindow)
        return -1;
    return SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(sdlWindow));
}

std::string videoDriverName()
{
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

bool isHeadlessVideoDriver(const std::string& name)
{
    return name == "dummy" || name == "offscreen";
}

bool windowPixelSize(void* sdlWindow, int& width, int& height)
{
    if (!sdlWindow)
        return false;
    SDL_GetWindowSize(static_cast<SDL_Window*>(sdlWindow), &width, &height);
    return width > 0 && height > 0;
}

bool presentPixels(void* sdlWindow, const uint32_t* pixels, int width, int height, int pitch)
{
    // A row must hold its own pixels: 640 across need a pitch of 2560 bytes or more.
    if (!sdlWindow || !pixels || width <= 0 || height <= 0 || pitch < width * 4)
        return false;
    SDL_Window* window = static_cast<SDL_Window*>(sdlWindow);
    // The window's own framebuffer in main memory: no GPU driver takes part.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The surface belongs to the window and is not freed here. It is fetched anew for each
    // picture, because a resize makes the earlier one invalid.
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (!screen)
        return false;
    SDL_Surface* source = wrapPixels(pixels, width, height, pitch);
    if (!source)
        return false;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    const int result = (screen->w == width && screen->h == height) ? SDL_BlitSurface(source, nullptr, screen, nullptr)
                                                                   : SDL_BlitScaled(source, nullptr, screen, nullptr);
    SDL_FreeSurface(source);
    return result == 0 && SDL_UpdateWindowSurface(window) == 0;
}

bool setCursorPixels(const uint32_t* pixels, int width, int height, int pitch, int hotX, int hotY)
{
    if (!pixels || width <= 0 || height <= 0 || pitch < width * 4)
        return false;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32, pitch,
                                                             SDL_PIXELFORMAT_ARGB8888);
    if (!source)
        return false;
    // SDL refuses a hot spot outside the picture, so it is pulled inside: 40 in a cursor 32 pixels
    // wide becomes 31.
    SDL_Cursor* cursor = SDL_CreateColorCursor(source, std::clamp(hotX, 0, width - 1), std::clamp(hotY, 0, height - 1));
    SDL_FreeSurface(source);
    if (!cursor)
        return false;
    std::lock_guard<std::mutex> lock(cursorMutex());
    SDL_Cursor* previous = pixelCursor();
    pixelCursor() = cursor;
    // Set before the previous cursor is freed, as SDL falls back to its default cursor when the
    // current one is freed.
    SDL_SetCursor(cursor);
    if (previous)
        SDL_FreeCursor(previous);
    return true;
}

void showCursorPixels(bool show)
{
    std::lock_guard<std::mutex> lock(cursorMutex());
    // Set again before showing, since another SDL_SetCursor call, such as the game window's for
    // system shapes, may have replaced it.
    if (show && pixelCursor())
        SDL_SetCursor(pixelCursor());
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace Platform
} // namespace VQ2
