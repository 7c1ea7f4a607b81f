/*
 * Asks SDL for the desktop-wide cursor position; without video the point keeps its zeros.
 */
#include "platform/MousePosition.h"

#include <SDL.h>

namespace VQ2 {
namespace Platform {

ScreenPoint globalMousePosition()
{
    ScreenPoint point;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_GetGlobalMouseState(&point.x, &point.y);
    return point;
}

} // namespace Platform
} // namespace VQ2
