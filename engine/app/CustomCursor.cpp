/*
 * Steps a cursor's animation by elapsed time and tells which frame is current.
 */
#include "app/CustomCursor.h"

namespace VQ2 {

bool CustomCursor::advance(int ms)
{
    if (frameTime <= 0)
        return false;
    elapsed += ms;
    bool stepped = false;
    // With 40 ms frames, 100 ms makes two steps and leaves 20 for the next call.
    while (elapsed >= frameTime) {
        elapsed -= frameTime;
        ++frameIndex;
        if (frameIndex >= frameCount)
            frameIndex = 0;
        stepped = true;
    }
    return stepped;
}

int CustomCursor::currentFrame() const
{
    if (!image || frameIndex < 0 || frameIndex >= frameCount)
        return -1;
    return frameIndex;
}

} // namespace VQ2
