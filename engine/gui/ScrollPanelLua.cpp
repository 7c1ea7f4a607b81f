// The Lua class "ScrollPanel": the sprite's methods reach the panel's own sizes.

#include "gui/ScrollPanel.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

LuaVar ScrollPanel::registerLuaClass(LuaState* state)
{
    if (!state || !state->rawState())
        return LuaVar();
    if (!ObjectFactory::luaClassExists(state, "Sprite"))
        Sprite::registerLuaClass(state);
    return ObjectFactory::registerLuaClass(state, "ScrollPanel", "Sprite");
}

} // namespace VQ2
