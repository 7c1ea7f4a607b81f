#pragma once

namespace VQ2 {
namespace Platform {

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// The system cursor on the screen; (0, 0) when the video system is not running.
ScreenPoint globalMousePosition();

} // namespace Platform
} // namespace VQ2
