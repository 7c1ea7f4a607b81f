// The Lua class "LabelInput": scripts set a field up with a table and hear its events.

#include "gui/LabelInput.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

LuaVar LabelInput::registerLuaClass(LuaState* state)
{
    if (!state || !state->rawState())
        return LuaVar();
    if (!ObjectFactory::luaClassExists(state, "Sprite"))
        Sprite::registerLuaClass(state);
    return ObjectFactory::registerLuaClass(state, "LabelInput", "Sprite");
}

} // namespace VQ2
