// The Lua class "Dialog".

#include "core/PropertyNode.h"
#include "gui/Dialog.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

namespace {

// addComponent(node[, bind]): the bridge hands a lone node over as it is and packs a node with
// its bind as {node, bind}; an omitted bind is false.
void addComponentFromLua(Dialog* dialog, const LuaVar& argument)
{
    // The call ends here with a reported error, because everything below works on the dialog.
    if (!dialog) {
        LuaWrapperBase::reportArgumentError(LuaWrapperBase::kNoObject, std::string());
        return;
    }
    LuaVar node = argument;
    bool bind = false;
    // A node's own table has a native field, so a table without one must be the packed pair:
    // {node, true} gives the node from element 1 and true from element 2. Testing only for a table
    // would take a lone node apart as if it were a pair.
    if (argument.isTable() && argument.getNativeField().isNil()) {
        node = argument.get(1);
        bind = argument.get(2).toBoolean();
    }
    // The node may come as its Lua table, whose native field leads to the object, or as the native
    // value itself. The cast gives null for an object that is no GameNode, so such an argument
    // ends in the report below instead of reaching addComponent.
    const LuaVar native = node.isTable() ? node.getNativeField() : node;
    auto* child = dynamic_cast<GameNode*>(native.getInterface());
    if (!child) {
        LuaWrapperBase::reportArgumentError(2, std::string());
        return;
    }
    dialog->addComponent(child, bind);
}

} // namespace

LuaVar Dialog::registerLuaClass(LuaState* state)
{
    if (!state || !state->rawState())
        return LuaVar();
    // "Dialog" names "Sprite" as its base just below, so the base class has to exist first. The
    // check keeps an already registered "Sprite" from being registered again.
    if (!ObjectFactory::luaClassExists(state, "Sprite"))
        Sprite::registerLuaClass(state);
    LuaVar classTable = ObjectFactory::registerLuaClass(state, "Dialog", "Sprite");
    if (!classTable.isTable())
        return classTable;
    LuaVar setters = classTable.getSetters();
    LuaVar getters = classTable.getGetters();
    // The painting mode is set as "useSoftwarePainting" and read as "softwarePainting".
    LuaState::pushMethod(state, &Dialog::setAutoEnlarge);
    // bindClassMember is handed no function: it binds the one pushed on the line before. Each push
    // and its bind must therefore stay together and in this order.
    bindClassMember(classTable, &setters, "setAutoEnlarge", "autoEnlarge");
    LuaState::pushMethod(state, &Dialog::setAutoCenter);
    bindClassMember(classTable, &setters, "setAutoCenter", "autoCenter");
    LuaState::pushMethod(state, &Dialog::setUseSoftwarePainting);
    bindClassMember(classTable, &setters, "setUseSoftwarePainting", "useSoftwarePainting");
    LuaState::pushMethod(state, &Dialog::setMovable);
    bindClassMember(classTable, &setters, "setMovable", "movable");
    LuaState::pushMethod(state, &Dialog::getMinWidth);
    bindClassMember(classTable, &getters, "getMinWidth", "minWidth");
    LuaState::pushMethod(state, &Dialog::getMinHeight);
    bindClassMember(classTable, &getters, "getMinHeight", "minHeight");
    LuaState::pushMethod(state, &Dialog::isAutoEnlarge);
    bindClassMember(classTable, &getters, "isAutoEnlarge", "autoEnlarge");
    LuaState::pushMethod(state, &Dialog::isAutoCenter);
    bindClassMember(classTable, &getters, "isAutoCenter", "autoCenter");
    LuaState::pushMethod(state, &Dialog::useSoftwarePainting);
    bindClassMember(classTable, &getters, "useSoftwarePainting", "softwarePainting");
    LuaState::pushMethod(state, &Dialog::isMovable);
    bindClassMember(classTable, &getters, "isMovable", "movable");
    LuaState::pushMethod(state, &Dialog::getComponents);
    bindClassMember(classTable, &getters, "getComponents", "components");
    // A free function is pushed here instead of the method, since Dialog::addComponent takes a
    // node pointer and a flag, and the single Lua argument has to be unpacked and checked first.
    LuaState::pushFunction(state, &addComponentFromLua);
    bindClassMember(classTable, nullptr, "addComponent");
    return classTable;
}

} // namespace VQ2
