#include "platform/ClipboardText.h"

#include "platform/Platform.h"

#include <SDL.h>

#include <cstdlib>
#include <mutex>

namespace VQ2 {
namespace Platform {

namespace {

// The clipboard needs the video subsystem. It is started once and kept: the text on the
// clipboard lives only as long as the program that owns it keeps its display connection.
bool clipboardReady()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (!(display && *display) && !(wayland && *wayland))
            return;
        ready = initSDL(SDL_INIT_VIDEO);
    });
    return ready;
}

} // namespace

bool writeClipboardUtf8(const std::string& text)
{
    if (!clipboardReady())
        return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

bool readClipboardUtf8(std::string& out)
{
    out.clear();
    if (!clipboardReady() || !SDL_HasClipboardText())
        return false;
    char* text = SDL_GetClipboardText();
    if (!text)
        return false;
    out = text;
    SDL_free(text);
    return true;
}

} // namespace Platform
} // namespace VQ2
