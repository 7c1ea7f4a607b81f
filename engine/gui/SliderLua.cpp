// The Lua class "Slider".

#include "gui/Button.h"
#include "gui/Slider.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

namespace {

// minPos or maxPos as a new table {x, y}; nothing for a call without its slider.
template <const PointF& (Slider::*Get)() const> LuaVar pointOf(Slider* slider)
{
    // Reached when a script calls the getter without an object; the error is reported and the
    // script gets an empty result.
    if (!slider) {
        LuaWrapperBase::reportArgumentError(LuaWrapperBase::kNoObject, std::string());
        return LuaVar();
    }
    // The table is made in the slider's own Lua state; a slider without one gives back the unbound
    // variable.
    LuaVar table(slider->getLuaVar().getState());
    if (!table.isBound())
        return table;
    table.setNewTable();
    // The numbers are copied, so a script that changes x or y in this table does not move the
    // track; it has to set minPos or maxPos.
    table["x"] = static_cast<double>((slider->*Get)().x);
    table["y"] = static_cast<double>((slider->*Get)().y);
    return table;
}

} // namespace

LuaVar Slider::registerLuaClass(LuaState* state)
{
    if (!state || !state->rawState())
        return LuaVar();
    // The base has to exist before a class can name it; the test keeps an already registered
    // "Sprite" from being registered again.
    if (!ObjectFactory::luaClassExists(state, "Sprite"))
        Sprite::registerLuaClass(state);
    LuaVar classTable = ObjectFactory::registerLuaClass(state, "Slider", "Sprite");
    // A failed registration is handed back as it is, with no members bound.
    if (!classTable.isTable())
        return classTable;
    LuaVar setters = classTable.getSetters();
    LuaVar getters = classTable.getGetters();
    // Each push and the bind after it form a pair: the bind names the method and the property but
    // is not told the function, so nothing may come between them or change their order.
    LuaState::pushMethod(state, &Slider::setEnabled);
    bindClassMember(classTable, &setters, "setEnabled", "enabled");
    // Scripts go through the same setter as native code, so assigning value also places the thumb
    // and can fire "valueChanged".
    LuaState::pushMethod(state, &Slider::setValue);
    bindClassMember(classTable, &setters, "setValue", "value");
    LuaState::pushMethod(state, &Slider::setMinValue);
    bindClassMember(classTable, &setters, "setMinValue", "minValue");
    LuaState::pushMethod(state, &Slider::setMaxValue);
    bindClassMember(classTable, &setters, "setMaxValue", "maxValue");
    LuaState::pushMethod(state, &Slider::setVertical);
    bindClassMember(classTable, &setters, "setVertical", "vertical");
    LuaState::pushMethod(state, &Slider::setMinPos);
    // Two numbers make up this property, and their names match the fields pointOf puts into the
    // table it returns.
    bindClassMember(classTable, &setters, "setMinPos", "minPos").addParameter().addParameter("x").addParameter("y");
    LuaState::pushMethod(state, &Slider::setMaxPos);
    bindClassMember(classTable, &setters, "setMaxPos", "maxPos").addParameter().addParameter("x").addParameter("y");
    // The three buttons get getters only; a script gives a slider its thumb through the "button"
    // field that set reads.
    LuaState::pushMethod(state, &Slider::getButton);
    bindClassMember(classTable, &getters, "getButton", "button");
    LuaState::pushMethod(state, &Slider::getIncreaseButton);
    bindClassMember(classTable, &getters, "getIncreaseButton", "increaseButton");
    LuaState::pushMethod(state, &Slider::getDecreaseButton);
    bindClassMember(classTable, &getters, "getDecreaseButton", "decreaseButton");
    LuaState::pushMethod(state, &Slider::isEnabled);
    bindClassMember(classTable, &getters, "isEnabled", "enabled");
    LuaState::pushMethod(state, &Slider::getValue);
    bindClassMember(classTable, &getters, "getValue", "value");
    LuaState::pushMethod(state, &Slider::getMinValue);
    bindClassMember(classTable, &getters, "getMinValue", "minValue");
    LuaState::pushMethod(state, &Slider::getMaxValue);
    bindClassMember(classTable, &getters, "getMaxValue", "maxValue");
    LuaState::pushMethod(state, &Slider::isVertical);
    bindClassMember(classTable, &getters, "isVertical", "vertical");
    // The native getter returns a PointF reference, so a free function that builds a Lua table is
    // bound in its place.
    LuaState::pushFunction(state, &pointOf<&Slider::getMinPos>);
    bindClassMember(classTable, &getters, "getMinPos", "minPos");
    LuaState::pushFunction(state, &pointOf<&Slider::getMaxPos>);
    bindClassMember(classTable, &getters, "getMaxPos", "maxPos");
    // Worked out on each read from the present sizes of the slider and its arrows, hence no setter
    // for either total.
    LuaState::pushMethod(state, &Slider::getTotalWidth);
    bindClassMember(classTable, &getters, "getTotalWidth", "totalWidth");
    LuaState::pushMethod(state, &Slider::getTotalHeight);
    bindClassMember(classTable, &getters, "getTotalHeight", "totalHeight");
    return classTable;
}

} // namespace VQ2
