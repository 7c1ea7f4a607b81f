// The Lua class "ToolTipLabel".

#include "gui/ToolTipLabel.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

// The base "Label" is registered first if it is not there yet; without a live state the result is
// an empty LuaVar.
LuaVar ToolTipLabel::registerLuaClass(LuaState* state)
{
    if (!state || !state->rawState())
        return LuaVar();
    if (!ObjectFactory::luaClassExists(state, "Label"))
        Label::registerLuaClass(state);
    return ObjectFactory::registerLuaClass(state, "ToolTipLabel", "Label");
}

} // namespace VQ2
