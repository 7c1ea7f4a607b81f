// The Lua class "ModifierFraction": the fraction and the calcFraction handler of timed modifiers.
#include "scene/ModifierFraction.h"

#include "scene/ModifierLuaBinding.h"

namespace VQ2 {

using namespace ModifierLuaBinding;

namespace {

// Kept native: a callable table must arrive whole, not taken apart as named arguments.
int luaSetCalcFraction(lua_State* state)
{
    auto* m = selfAt<ModifierFraction>(state, "setCalcFraction");
    if (!m)
        return 0;
    std::unique_ptr<LuaState> holder;
    m->setCalcFraction(valueAt(state, stateFor(state, holder), 2));
    return 0;
}

} // namespace

void ModifierFraction::registerLuaClass(LuaState* state)
{
    if (!scriptClassExists(state, "Modifier"))
        Modifier::registerLuaClass(state);
    LuaVar classTable = registerScriptClass(state, "ModifierFraction", "Modifier");
    if (!classTable.isTable())
        return;
    setGetter(classTable, "fraction", "getFraction",
              wrappedMethod(state, std::function<float(ModifierFraction*)>(
                                       [](ModifierFraction* m) { return m->getFraction(); })));
    setReadOnly(classTable, "fraction");
    setSetter(classTable, "calcFraction", "setCalcFraction", luaSetCalcFraction);
}

} // namespace VQ2
