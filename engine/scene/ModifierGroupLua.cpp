// The Lua class "ModifierGroup".
#include "scene/ModifierGroup.h"

#include "scene/ModifierLuaBinding.h"
#include "script/LuaCall.h"

namespace VQ2 {

using namespace ModifierLuaBinding;

namespace {

int luaRemoveContents(lua_State* state)
{
    auto* group = selfAt<ModifierGroup>(state, "removeContents");
    if (!group)
        return 0;
    // Releasing the contents may drop the last other reference to the group, so it is held until
    // the call is over.
    const ModifierPtr hold = group->self();
    group->removeContents();
    return 0;
}

int luaGetContent(lua_State* state)
{
    auto* group = selfAt<ModifierGroup>(state, "getContent");
    if (!group)
        return 0;
    // Lua gives 0 for an argument that is not a number, which selects the first content. The range
    // is checked before the conversion to int, so huge values and NaN give nil; with three
    // contents, 2.9 gives position 2 and 3 gives nil.
    const double index = lua_tonumber(state, 2);
    // Truncated toward zero; a position outside the contents gives nil.
    const bool inRange = index > -1.0 && index < static_cast<double>(group->getContents().size());
    pushLuaObject(state, inRange ? group->getContent(static_cast<int>(index)).get() : nullptr);
    return 1;
}

} // namespace

void ModifierGroup::registerLuaMethods(LuaVar classTable)
{
    setFunction(classTable, "removeContents", luaRemoveContents);
    classTable["isGroup"] = true;
    setFunction(classTable, "getContent", luaGetContent);
}

// The base class is registered first when missing, because the new class names it as its parent.
void ModifierGroup::registerLuaClass(LuaState* state)
{
    if (!scriptClassExists(state, "Modifier"))
        Modifier::registerLuaClass(state);
    LuaVar classTable = registerScriptClass(state, "ModifierGroup", "Modifier");
    if (classTable.isTable())
        registerLuaMethods(classTable);
}

} // namespace VQ2
