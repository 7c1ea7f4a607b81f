// The Lua class "DialogPainter" and the painter's factory.

#include "core/PropertyNode.h"
#include "gui/DialogPainter.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

void DialogPainter::registerLuaClass(LuaState* state)
{
    if (!state || !state->rawState())
        return;
    // The base goes in first when the state lacks it, because the next call names it as the base
    // class; a base that is already there is not registered twice.
    if (!ObjectFactory::luaClassExists(state, "AbstractPainter"))
        AbstractPainter::registerLuaClass(state);
    ObjectFactory::registerLuaClass(state, "DialogPainter", "AbstractPainter");
}

std::shared_ptr<SharedFactory> DialogPainter::_Factory::make(LuaState*)
{
    return std::make_shared<_Factory>();
}

void DialogPainter::_Factory::registerLuaClass(LuaState* state)
{
    DialogPainter::registerLuaClass(state);
}

std::shared_ptr<BaseObject> DialogPainter::_Factory::createFromTable(const LuaVar& table)
{
    auto painter = std::make_shared<DialogPainter>();
    painter->setProperties(table);
    return painter;
}

std::shared_ptr<BaseObject> DialogPainter::_Factory::createFromNode(AbstractProperty* property)
{
    auto painter = std::make_shared<DialogPainter>();
    // The cast gives null for a null property or one that is not a PropertyNode, and that null is
    // passed on, so loadFromProperties has to accept it.
    painter->loadFromProperties(dynamic_cast<PropertyNode*>(property));
    return painter;
}

} // namespace VQ2
