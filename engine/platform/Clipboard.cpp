#include "platform/Clipboard.h"

#include "platform/Platform.h"

#include <SDL.h>

#include <cstdlib>

namespace VQ2 {
namespace Platform {

namespace {

// The clipboard needs the video subsystem. When nothing started it yet (an assertion report
// before the window opens), it is started here and kept: the clipboard's text lives only as
// long as the program that owns it keeps its display connection.
bool clipboardReady()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(display && *display) && !(wayland && *wayland))
        return false;
    return initSDL(SDL_INIT_VIDEO);
}

} // namespace

std::string getClipboardText()
{
    if (!clipboardReady() || !SDL_HasClipboardText())
        return std::string();
    char* text = SDL_GetClipboardText();
    if (!text)
        return std::string();
    std::string result(text);
    SDL_free(text);
    return result;
}

bool setClipboardText(const std::string& text)
{
    return clipboardReady() && SDL_SetClipboardText(text.c_str()) == 0;
}

} // namespace Platform
} // namespace VQ2
