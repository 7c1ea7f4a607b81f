#pragma once

#include "scene/GameNode.h"

namespace VQ2 {

class LuaState;

// The root node of the scene graph. With a Lua state, scripts reach it as the global "gameTree".
class GameTree : public GameNode {
public:
    // With a state, the tree's peer becomes the global "gameTree" and gets the two functions
    // "logVisibleSprites" and "logAll" (both take self and do nothing).
    explicit GameTree(LuaState* state = nullptr);

    // Scripts may ask the tree to log itself; there is nothing to log.
    void logAll();

private:
    void publish(LuaState* state);
};

} // namespace VQ2
