// The Lua class "ButtonURL".

#include "gui/ButtonURL.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

// Adds the class on top of "Button", registering that first when needed; without a live Lua state
// nothing is registered.
LuaVar ButtonURL::registerLuaClass(LuaState* state)
{
    if (!state || !state->rawState())
        return LuaVar();
    if (!ObjectFactory::luaClassExists(state, "Button"))
        Button::registerLuaClass(state);
    return ObjectFactory::registerLuaClass(state, "ButtonURL", "Button");
}

} // namespace VQ2
