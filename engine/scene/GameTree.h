#pragma once

#include "scene/GameNode.h"

namespace VQ2 {

// The root node of the scene graph.
class GameTree : public GameNode {
public:
    GameTree() = default;
};

} // namespace VQ2
