#include "platform/Clipboard.h"

#include <SDL.h>

namespace VQ2 {

std::string getClipboardText(const GameWindow*)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText())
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
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

} // namespace VQ2
