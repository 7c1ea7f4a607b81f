// The Lua class "SceneTransition".
#include "gui/SceneTransition.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

LuaVar SceneTransition::registerLuaClass(LuaState* state)
{
    if (!state || !state->rawState())
        return LuaVar();
    // Registering the base here lets a derived transition ask for this class alone and still get
    // the chain up to Scene.
    if (!ObjectFactory::luaClassExists(state, "Scene"))
        Scene::registerLuaClass(state);
    return ObjectFactory::registerLuaClass(state, "SceneTransition", "Scene");
}

} // namespace VQ2
