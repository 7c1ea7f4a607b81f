// The Lua class "Button" and the button's factory.

#include "core/PropertyNode.h"
#include "gui/Button.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

// Makes sure the "Sprite" class exists before "Button" is registered on top of it, then binds the
// members scripts can use. Without a live Lua state it returns an unset value, and a registration
// that gives no table is handed back unchanged.
LuaVar Button::registerLuaClass(LuaState* state)
{
    if (!state || !state->rawState())
        return LuaVar();
    if (!ObjectFactory::luaClassExists(state, "Sprite"))
        Sprite::registerLuaClass(state);
    LuaVar classTable = ObjectFactory::registerLuaClass(state, "Button", "Sprite");
    if (!classTable.isTable())
        return classTable;
    LuaVar setters = classTable.getSetters();
    LuaVar getters = classTable.getGetters();
    // Each push supplies the function that the bindClassMember call after it binds, so the two
    // calls must stay together and in this order.
    LuaState::pushMethod(state, &Button::setEnabled);
    bindClassMember(classTable, &setters, "setEnabled", "enabled");
    LuaState::pushMethod(state, &Button::isEnabled);
    bindClassMember(classTable, &getters, "isEnabled", "enabled");
    // Takes an event and an id, two arguments, so it is bound as a plain method without a property
    // name.
    LuaState::pushMethod(state, &Button::setSoundId);
    bindClassMember(classTable, nullptr, "setSoundId");
    return classTable;
}

std::shared_ptr<Factory> Button::_Factory::make(LuaState*)
{
    return std::make_shared<_Factory>();
}

void Button::_Factory::registerLuaClass(LuaState* state)
{
    Button::registerLuaClass(state);
}

SmartPtr<GameNode> Button::_Factory::createFromTable(const LuaVar& table)
{
    // Held by the smart pointer before the table is read, so the button has an owner while its
    // setters run.
    SmartPtr<Button> button(new Button());
    button->set(table);
    return button;
}

SmartPtr<GameNode> Button::_Factory::createFromNode(AbstractProperty* property)
{
    SmartPtr<Button> button(new Button());
    button->loadFromProperties(dynamic_cast<PropertyNode*>(property));
    return button;
}

} // namespace VQ2
