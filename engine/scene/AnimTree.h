#pragma once

#include "app/BaseObject.h"

namespace VQ2 {

// The application's animation tree: the root of the modifier trees ticked each frame.
class AnimTree : public BaseObject {
public:
    ~AnimTree() override = default;
};

} // namespace VQ2
