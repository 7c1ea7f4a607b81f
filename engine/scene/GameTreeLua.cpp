// The game tree's face in Lua: the global "gameTree" and its two logging entries.

#include "scene/GameTree.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"

namespace VQ2 {

namespace {

// Kept for scripts that call it; there is nothing to log, and it needs no tree.
void logVisibleSprites(GameTree*) {}

} // namespace

void GameTree::logAll() {}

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
    LuaState::pushFunction(state, &logVisibleSprites);
    m_LuaPeer["logVisibleSprites"].assignFromStack();
    // A method: called without its tree it reports the missing self.
    LuaState::pushMethod(state, &GameTree::logAll);
    m_LuaPeer["logAll"].assignFromStack();
}

} // namespace VQ2
