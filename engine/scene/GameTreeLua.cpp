// The game tree's face in Lua: the global "gameTree" and its two logging entries.

#include "scene/GameTree.h"
#include "scene/NodeBinding.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"

namespace VQ2 {

namespace {

// Kept for scripts that call it; there is nothing to log.
int logVisibleSprites(lua_State*)
{
    return 0;
}

void logAll(GameNode* tree)
{
    (void)tree;
}

} // namespace

void GameTree::publish(LuaState* state)
{
    if (!m_LuaPeer.isTable() || m_LuaPeer.getState() != state) {
        // The tree is published in the state it was given, also when the application's state
        // is another one or not there yet.
        m_LuaPeer = LuaVar(state);
        m_LuaPeer.setNewTable();
        m_LuaPeer["__cpp"] = static_cast<const void*>(static_cast<Interface*>(this));
        setLuaClass("GameNode");
    }
    state->getGlobal("gameTree") = m_LuaPeer;
    m_LuaPeer["logVisibleSprites"] = NodeBinding::makeClosure(state, &logVisibleSprites);
    m_LuaPeer["logAll"] = NodeBinding::makeClosure(state, &NodeBinding::Bind<&logAll>::call);
}

} // namespace VQ2
