// The Lua class "SceneTransitionFadeBlack".
#include "gui/SceneTransitionFadeBlack.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

LuaVar SceneTransitionFadeBlack::registerLuaClass(LuaState* state)
{
    if (!state || !state->rawState())
        return LuaVar();
    // The base class is registered first when this state lacks it, because the registration below
    // names it; one that exists already is left alone.
    if (!ObjectFactory::luaClassExists(state, "SceneTransition"))
        SceneTransition::registerLuaClass(state);
    return ObjectFactory::registerLuaClass(state, "SceneTransitionFadeBlack", "SceneTransition");
}

} // namespace VQ2
