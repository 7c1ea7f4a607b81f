#pragma once

namespace VQ2 {

// Queue of mouse and keyboard messages, dispatched to the input listeners each frame.
class InputHandler {
public:
    virtual ~InputHandler() = default;
};

} // namespace VQ2
