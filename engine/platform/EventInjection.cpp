/*
 * Builds SDL events by hand for mouse, keyboard, text and close-box input and puts them into SDL's
 * queue. The public functions zero an event, fill in the target window and their own fields, and
 * hand it to push, which stamps the time and answers whether SDL took it.
 */
#include "platform/EventInjection.h"

#include <SDL.h>

#include <cstring>

namespace VQ2 {
namespace Platform {

namespace {

bool push(SDL_Event& event)
{
    event.common.timestamp = SDL_GetTicks();
    // SDL_PushEvent answers 0 for an event that a filter dropped and a negative number on error,
    // so just 1 counts.
    return SDL_WasInit(SDL_INIT_EVENTS) != 0 && SDL_PushEvent(&event) == 1;
}

} // namespace

bool pushMouseMotion(uint32_t windowId, int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = windowId;
    event.motion.x = x;
    event.motion.y = y;
    return push(event);
}

bool pushMouseButton(uint32_t windowId, int x, int y, MouseButton button, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = windowId;
    // MouseButton's 1, 2 and 3 equal SDL's left, middle and right button numbers, so a cast is
    // enough.
    event.button.button = static_cast<Uint8>(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    return push(event);
}

bool pushKey(uint32_t windowId, const std::string& keyName, bool down)
{
    const SDL_Keycode key = SDL_GetKeyFromName(keyName.c_str());
    if (key == SDLK_UNKNOWN)
        return false;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = windowId;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    return push(event);
}

bool pushText(uint32_t windowId, const std::string& utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = windowId;
    // The event holds its text in a fixed array; text that leaves no room for the final zero is
    // refused, not cut.
    if (utf8.size() >= sizeof(event.text.text))
        return false;
    std::memcpy(event.text.text, utf8.c_str(), utf8.size() + 1);
    return push(event);
}

bool pushWindowClose(uint32_t windowId)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = windowId;
    return push(event);
}

} // namespace Platform
} // namespace VQ2
