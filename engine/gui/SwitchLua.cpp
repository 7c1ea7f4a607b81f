// The Lua class "Switch".

#include "gui/Switch.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

// Each push leaves a function on the Lua stack for the bind call right after it, so the two must
// stay paired and in this order.
LuaVar Switch::registerLuaClass(LuaState* state)
{
    // Without a live Lua state there is nothing to register in, and the caller gets an empty
    // LuaVar.
    if (!state || !state->rawState())
        return LuaVar();
    // The base has to exist before the class that names it.
    if (!ObjectFactory::luaClassExists(state, "Button"))
        Button::registerLuaClass(state);
    LuaVar classTable = ObjectFactory::registerLuaClass(state, "Switch", "Button");
    if (!classTable.isTable())
        return classTable;
    LuaVar setters = classTable.getSetters();
    LuaVar getters = classTable.getGetters();
    LuaState::pushMethod(state, &Switch::setChecked);
    bindClassMember(classTable, &setters, "setChecked", "checked");
    LuaState::pushMethod(state, &Switch::isChecked);
    bindClassMember(classTable, &getters, "isChecked", "checked");
    LuaState::pushMethod(state, &Switch::setGroup);
    bindClassMember(classTable, &setters, "setGroup", "group");
    LuaState::pushMethod(state, &Switch::getGroup);
    bindClassMember(classTable, &getters, "getGroup", "group");
    LuaState::pushMethod(state, &Switch::isGrouped);
    bindClassMember(classTable, &getters, "isGrouped", "grouped");
    // Lua can read "grouped" but not assign it: a write ends in invalidCall. The value follows
    // from "group".
    LuaState::pushFunction(state, &LuaWrapperBase::invalidCall);
    setters["grouped"].assignFromStack();
    return classTable;
}

} // namespace VQ2
