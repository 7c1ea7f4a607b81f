/*
 * Runs Lua functions as steps of a modifier chain. Both kinds share callFunction, which passes the
 * client if there is one, catches errors and reduces the answer to true, false or failed. The
 * one-shot kind ignores that answer, while the repeating kind uses it to decide whether to go on.
 */
#include "scene/ModifierLuaFunction.h"

#include "core/Log.h"
#include "scene/GameNode.h"
#include "script/LuaCall.h"
#include "script/LuaStackGuard.h"

namespace VQ2 {

ModifierLuaFunction::CallResult ModifierLuaFunction::callFunction()
{
    lua_State* state = m_Function.rawState();
    if (!state || !m_Function.isCallable()) {
        logMessage("Modifier", "The Lua function step holds no function: " + m_Function.typeName());
        return CallResult::kFailed;
    }
    // Holds this modifier: the function may drop the last other reference to it.
    const ModifierPtr hold = self();
    LuaStackGuard guard(state);
    m_Function.pushValue();
    int arguments = 0;
    SmartPtr<GameNode> client = lockClient();
    if (client) {
        if (auto* object = dynamic_cast<LuaObject*>(client.get())) {
            pushLuaObject(state, object);
            arguments = 1;
        }
    }
    if (lua_pcall(state, arguments, 1, 0) != 0) {
        // An error value can be a table or nil, for which lua_tostring gives null, and a
        // std::string must not be built from null.
        const char* message = lua_tostring(state, -1);
        const std::string text = std::string("The Lua function step failed: ") + (message ? message : "(no message)");
        logMessage("Modifier", text);
        LuaState::report(text);
        return CallResult::kFailed;
    }
    // Lua's truth rule applies: only false and nil, which includes returning nothing, count as
    // false. A function that returns 0 counts as true.
    return lua_toboolean(state, -1) ? CallResult::kTrue : CallResult::kFalse;
}

void ModifierLuaFunction::finish()
{
    if (getIsDone())
        return;
    Modifier::finish();
    callFunction();
}

std::string ModifierLuaFunction::describe() const
{
    return Modifier::describe() + m_Function.toDebugString() + "; ";
}

int ModifierLuaFunctionDelay::tick(int ms)
{
    if (getIsDone())
        return ms;
    if (callFunction() == CallResult::kTrue)
        return -1;
    // The bit is set directly because the inherited finish would call the function once more. A
    // false answer and a failure both end here.
    m_State |= kDone;
    return ms;
}

ModifierPtr makeModifierLuaFunction(const LuaVar& function)
{
    return std::make_shared<ModifierLuaFunction>(function);
}

ModifierPtr makeModifierLuaFunctionDelay(const LuaVar& function)
{
    return std::make_shared<ModifierLuaFunctionDelay>(function);
}

} // namespace VQ2
