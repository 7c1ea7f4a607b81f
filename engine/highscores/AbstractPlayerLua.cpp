/*
 * Connects the player to Lua: reads the name from a table and exposes it to scripts, both as a
 * method and as a property.
 */
#include "highscores/AbstractPlayer.h"

#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

void AbstractPlayer::readFromLua(const LuaVar& table)
{
    std::string name;
    if (table.isTable() && table.readStringField("name", name))
        m_Name = name;
}

void AbstractPlayer::registerLuaClass(LuaState* state)
{
    LuaVar classTable = ObjectFactory::registerLuaClass(state, "AbstractPlayer", std::string());
    if (!classTable.isTable())
        return;
    LuaVar getters = classTable.getGetters();
    // The pushed method waits on the Lua stack until assignFromStack on the next line stores it.
    LuaState::pushMethod(state, &AbstractPlayer::getName);
    classTable["getName"].assignFromStack();
    getters["name"] = classTable.getField("getName");
}

} // namespace VQ2
