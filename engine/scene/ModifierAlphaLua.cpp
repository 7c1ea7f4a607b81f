// The Lua class "ModifierAlpha": its start and end alpha.
#include "scene/ModifierAlpha.h"

#include "scene/ModifierLuaBinding.h"

namespace VQ2 {

using namespace ModifierLuaBinding;

void ModifierAlpha::registerLuaClass(LuaState* state)
{
    // The parent is named by its string below, so it is registered first if this state does not
    // have it yet.
    if (!scriptClassExists(state, "ModifierFraction"))
        ModifierFraction::registerLuaClass(state);
    LuaVar classTable = registerScriptClass(state, "ModifierAlpha", "ModifierFraction");
    if (!classTable.isTable())
        return;
    using Self = ModifierAlpha*;
    setGetter(classTable, "startAlpha", "getStartAlpha",
              wrappedMethod(state, std::function<float(Self)>([](Self m) { return m->getStartAlpha(); })));
    // Gives the end as stored: for a relative fade that is the amount added to the start, not the
    // alpha reached.
    setGetter(classTable, "endAlpha", "getEndAlpha",
              wrappedMethod(state, std::function<float(Self)>([](Self m) { return m->getEndAlpha(); })));
    // Only the field changes; the target follows at the next tick that writes. With
    // startFromClient, start() replaces a value set before it.
    setSetter(classTable, "startAlpha", "setStartAlpha",
              wrappedMethod(state, std::function<void(Self, float)>([](Self m, float a) { m->setStartAlpha(a); })));
    setSetter(classTable, "endAlpha", "setEndAlpha",
              wrappedMethod(state, std::function<void(Self, float)>([](Self m, float a) { m->setEndAlpha(a); })));
}

} // namespace VQ2
