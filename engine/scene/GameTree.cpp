/*
 * Creates the root node with an empty name and publishes it to Lua when it is given a live state.
 */
#include "scene/GameTree.h"

#include "script/LuaState.h"

namespace VQ2 {

GameTree::GameTree(LuaState* state) : GameNode(std::string())
{
    if (state && state->rawState())
        publish(state);
}

} // namespace VQ2
