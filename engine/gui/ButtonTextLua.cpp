// The Lua class "ButtonText".

#include "gui/ButtonText.h"
#include "gui/Label.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

namespace {

// The shared check of the adapters below. A null node or one of another class is reported to Lua
// as an argument error and comes back as null, so each adapter has to test the result before using
// it.
ButtonText* buttonOf(GameNode* n)
{
    auto* button = dynamic_cast<ButtonText*>(n);
    if (!button)
        LuaWrapperBase::reportArgumentError(LuaWrapperBase::kNoObject, std::string());
    return button;
}

namespace buttonTextAdapt {

// A colour table, a colour name or a packed number, read from white.
template <void (ButtonText::*Set)(const Color&)> void setColor(GameNode* n, LuaVar value)
{
    // One template serves the four colours: the setter is a template argument, so each
    // instantiation is an ordinary function that can be pushed to Lua. The setters copy red, green
    // and blue only, so an alpha given by a script has no effect.
    ButtonText* button = buttonOf(n);
    if (!button)
        return;
    Color color(1.0f, 1.0f, 1.0f, 1.0f);
    Color::fromLua(value, color);
    (button->*Set)(color);
}

void setDrawBox(GameNode* n, bool on)
{
    if (ButtonText* button = buttonOf(n))
        button->setDrawBox(on);
}

// A wrong object reads as false, after the error has been reported.
bool isDrawBox(GameNode* n)
{
    ButtonText* button = buttonOf(n);
    return button && button->isDrawBox();
}

void setCaption(GameNode* n, std::string text)
{
    if (ButtonText* button = buttonOf(n))
        button->setCaption(text);
}

std::string getCaption(GameNode* n)
{
    ButtonText* button = buttonOf(n);
    return button ? button->getCaption() : std::string();
}

// Hands out the label as its base class, or null when the button has no caption. The button's
// smart pointer goes on owning it.
GameNode* getLabel(GameNode* n)
{
    ButtonText* button = buttonOf(n);
    return button ? button->getLabel() : nullptr;
}

} // namespace buttonTextAdapt

} // namespace

// Registers "Button" first when the state lacks it, which in turn brings in "Sprite", so a script
// may ask for this class before either of the others. The result is an unset value without a live
// state.
LuaVar ButtonText::registerLuaClass(LuaState* state)
{
    if (!state || !state->rawState())
        return LuaVar();
    if (!ObjectFactory::luaClassExists(state, "Button"))
        Button::registerLuaClass(state);
    LuaVar classTable = ObjectFactory::registerLuaClass(state, "ButtonText", "Button");
    if (!classTable.isTable())
        return classTable;
    LuaVar setters = classTable.getSetters();
    LuaVar getters = classTable.getGetters();
    // These are free functions that take the node as their first argument, hence pushFunction and
    // not pushMethod. Each one pushed is bound by the bindClassMember call right after it.
    LuaState::pushFunction(state, &buttonTextAdapt::setDrawBox);
    bindClassMember(classTable, &setters, "setDrawBox", "drawBox");
    LuaState::pushFunction(state, &buttonTextAdapt::setCaption);
    bindClassMember(classTable, &setters, "setCaption", "caption");
    LuaState::pushFunction(state, &buttonTextAdapt::setColor<&ButtonText::setTextColor>);
    bindClassMember(classTable, &setters, "setTextColor", "textColor");
    LuaState::pushFunction(state, &buttonTextAdapt::setColor<&ButtonText::setHighlightColor>);
    bindClassMember(classTable, &setters, "setHighlightColor", "highlightColor");
    LuaState::pushFunction(state, &buttonTextAdapt::setColor<&ButtonText::setPressedColor>);
    bindClassMember(classTable, &setters, "setPressedColor", "pressedColor");
    LuaState::pushFunction(state, &buttonTextAdapt::setColor<&ButtonText::setDisabledColor>);
    bindClassMember(classTable, &setters, "setDisabledColor", "disabledColor");
    LuaState::pushFunction(state, &buttonTextAdapt::isDrawBox);
    bindClassMember(classTable, &getters, "isDrawBox", "drawBox");
    // The label has a getter and no setter: scripts can reach the caption and change it, but the
    // caption itself is put in place by the table the button is set from.
    LuaState::pushFunction(state, &buttonTextAdapt::getLabel);
    bindClassMember(classTable, &getters, "getLabel", "label");
    LuaState::pushFunction(state, &buttonTextAdapt::getCaption);
    bindClassMember(classTable, &getters, "getCaption", "caption");
    return classTable;
}

} // namespace VQ2
