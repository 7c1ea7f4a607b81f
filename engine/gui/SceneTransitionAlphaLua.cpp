// The Lua class "SceneTransitionAlpha".
#include "gui/SceneTransitionAlpha.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

LuaVar SceneTransitionAlpha::registerLuaClass(LuaState* state)
{
    if (!state || !state->rawState())
        return LuaVar();
    // The base has to exist in this Lua state before a class that names it, so it is registered
    // first when it is absent.
    if (!ObjectFactory::luaClassExists(state, "SceneTransition"))
        SceneTransition::registerLuaClass(state);
    return ObjectFactory::registerLuaClass(state, "SceneTransitionAlpha", "SceneTransition");
}

} // namespace VQ2
