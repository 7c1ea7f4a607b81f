// The Lua class "Parallax": the depth as getZ, setZ and the property z.

#include "gui/Scene.h"
#include "scenes/Parallax.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"
#include "script/ObjectFactory.h"

VQ2::LuaVar Parallax::registerLuaClass(VQ2::LuaState* state)
{
    VQ2::LuaVar classTable = VQ2::registerLuaClassOn<VQ2::Sprite>(state, "Parallax", "Sprite");
    // Without a class table there is nothing to bind to, so the result is handed back as it is.
    if (!classTable.isTable())
        return classTable;
    VQ2::LuaVar setters = classTable.getSetters();
    VQ2::LuaVar getters = classTable.getGetters();
    // Each pushMethod must directly precede its bindClassMember, which gets no method as an
    // argument and relies on the one just pushed.
    VQ2::LuaState::pushMethod(state, &Parallax::setZ);
    VQ2::bindClassMember(classTable, &setters, "setZ", "z");
    VQ2::LuaState::pushMethod(state, &Parallax::getZ);
    VQ2::bindClassMember(classTable, &getters, "getZ", "z");
    return classTable;
}
