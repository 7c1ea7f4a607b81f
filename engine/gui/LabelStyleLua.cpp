/*
 * Makes styled labels available to Lua scripts: one call registers the class on top of its base
 * and, when the framework table exists, puts the text-escaping helper into it.
 */
#include "gui/LabelStyle.h"
#include "gui/StyleParser.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"
#include "script/ObjectFactory.h"

#include <string>

namespace VQ2 {

namespace {

// vqx.escapeMarkup(text): the text made safe for a styled label.
std::string escapeForLua(std::string text)
{
    return escapeMarkup(UTF8String(std::move(text))).bytes();
}

} // namespace

LuaVar LabelStyle::registerLuaClass(LuaState* state)
{
    if (!state || !state->rawState())
        return LuaVar();
    // The base must exist before the class that names it; one already registered is left as it is.
    if (!ObjectFactory::luaClassExists(state, "Sprite"))
        Sprite::registerLuaClass(state);
    LuaVar classTable = ObjectFactory::registerLuaClass(state, "LabelStyle", "Sprite");
    LuaVar framework = state->getFrameworkTable();
    if (framework.isTable()) {
        LuaState::pushFunction(state, &escapeForLua);
        framework["escapeMarkup"].assignFromStack();
    }
    return classTable;
}

} // namespace VQ2
