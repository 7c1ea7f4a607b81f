#pragma once

#include "core/BaseObject.h"

#include <memory>

namespace VQ2 {

// A cursor drawn by the renderer from an image of one or more frames.
class CustomCursor {
public:
    // The image stays opaque here: the renderer that draws the cursor knows its type.
    std::shared_ptr<BaseObject> image;
    int frameCount = 0;
    int hotSpotX = 0;
    int hotSpotY = 0;
    // Milliseconds per frame; 0 or less does not animate.
    int frameTime = 0;
    int elapsed = 0;
    int frameIndex = 0;

    // Moves the animation on; true when at least one frame step was made.
    bool advance(int ms);
    // The current frame index, or -1 when there is no image or the index is past the frames.
    int currentFrame() const;
    void restart()
    {
        elapsed = 0;
        frameIndex = 0;
    }
};

} // namespace VQ2
