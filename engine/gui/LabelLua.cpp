/*
 * Opens Label to Lua scripts. registerLuaClass makes the class table and binds small adapter
 * functions to it, under a method name and a property name each. An adapter receives the script's
 * self as a GameNode, has labelOf check that it is a Label, and then passes the call on; for any
 * other self the setters do nothing and the getters give an empty value.
 */
#include "app/Application.h"
#include "core/PropertyNode.h"
#include "gui/Label.h"
#include "render/BitmapFont.h"
#include "resources/BasicProperties.h"
#include "resources/ResourceManager.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"
#include "script/ObjectFactory.h"

#include <type_traits>
#include <utility>

namespace VQ2 {

namespace {

// A self that is not a label is a call on a missing object: reported, and nothing changes.
Label* labelOf(GameNode* n)
{
    // A null node fails the cast as well and is reported in the same way.
    auto* label = dynamic_cast<Label*>(n);
    if (!label)
        LuaWrapperBase::reportArgumentError(LuaWrapperBase::kNoObject, std::string());
    return label;
}

namespace labelAdapt {

template <auto Set, typename T> void setWith(GameNode* n, T value)
{
    if (Label* label = labelOf(n))
        (label->*Set)(value);
}
// The decayed type drops const and references, so the result is a value of its own and a default
// one can stand in for a missing label, such as 0 for an int.
template <auto Get> auto getWith(GameNode* n)
{
    using Result = std::decay_t<decltype((std::declval<Label&>().*Get)())>;
    Label* label = labelOf(n);
    return label ? Result((label->*Get)()) : Result();
}

// A font object, or a font resource name ("name" or "name:section"); other values change nothing.
void setFont(GameNode* n, LuaVar value)
{
    Label* label = labelOf(n);
    if (!label)
        return;
    std::shared_ptr<Font> font;
    if (value.isString()) {
        Application* application = getApplication();
        ResourceManager* manager = application ? application->getResourceManager() : nullptr;
        if (manager)
            font = manager->getFontByName(value.toString());
        // Set even when no font was found: without a resource manager the label is left with no
        // font.
        label->setFontRef(font);
    } else if (Label::fontOfObject(value, font)) {
        label->setFontRef(font);
    }
}
// The font as an engine object, or nil.
Interface* getFont(GameNode* n)
{
    Label* label = labelOf(n);
    return label ? label->getFontRef().get() : nullptr;
}
// Only a key the text table has changes the text.
void setTextID(GameNode* n, std::string key)
{
    Label* label = labelOf(n);
    Application* application = getApplication();
    BasicProperties* texts = application ? application->getBasicProperties().get() : nullptr;
    if (label && texts && texts->hasString(key))
        label->setText(UTF8String(texts->getString(key)));
}

} // namespace labelAdapt

void store(LuaVar& classTable, LuaVar* accessors, const char* method, const char* property)
{
    // The function is not among the arguments: it is the one pushed just before, so each
    // pushFunction must stay directly ahead of its store.
    bindClassMember(classTable, accessors, method, property);
}

} // namespace

LuaVar Label::registerLuaClass(LuaState* state)
{
    if (!state || !state->rawState())
        return LuaVar();
    // The base class has to be there first, because Label names it as its parent.
    if (!ObjectFactory::luaClassExists(state, "Sprite"))
        Sprite::registerLuaClass(state);
    LuaVar classTable = ObjectFactory::registerLuaClass(state, "Label", "Sprite");
    if (!classTable.isTable())
        return classTable;
    LuaVar setters = classTable.getSetters();
    // The call through the member pointer is still virtual, so on a LabelLetters it reaches the
    // override that asks for new letters.
    LuaState::pushFunction(state, &labelAdapt::setWith<&Label::setText, UTF8String>);
    store(classTable, &setters, "setText", "text");
    LuaState::pushFunction(state, &labelAdapt::setFont);
    store(classTable, &setters, "setFont", "font");
    LuaState::pushFunction(state, &labelAdapt::setWith<&Label::setMaxWidth, float>);
    store(classTable, &setters, "setMaxWidth", "maxWidth");
    LuaState::pushFunction(state, &labelAdapt::setWith<&Label::setWrapStyleValue, int>);
    store(classTable, &setters, "setWrapStyle", "wrapStyle");
    LuaState::pushFunction(state, &labelAdapt::setWith<&Label::setAutoFitHeight, bool>);
    store(classTable, &setters, "setAutoFitHeight", "autoFitHeight");
    // Bound for writing only: the key is not kept, just the text found under it.
    LuaState::pushFunction(state, &labelAdapt::setTextID);
    store(classTable, &setters, "setTextID", "textID");
    LuaVar getters = classTable.getGetters();
    LuaState::pushFunction(state, &labelAdapt::getWith<&Label::getText>);
    store(classTable, &getters, "getText", "text");
    LuaState::pushFunction(state, &labelAdapt::getFont);
    store(classTable, &getters, "getFont", "font");
    LuaState::pushFunction(state, &labelAdapt::getWith<&Label::getMaxWidth>);
    store(classTable, &getters, "getMaxWidth", "maxWidth");
    LuaState::pushFunction(state, &labelAdapt::getWith<&Label::getWrapStyle>);
    store(classTable, &getters, "getWrapStyle", "wrapStyle");
    // Shares its property name with the setter above, so scripts read and write autoFitHeight as
    // one property although the method begins with "is".
    LuaState::pushFunction(state, &labelAdapt::getWith<&Label::isAutoFitHeight>);
    store(classTable, &getters, "isAutoFitHeight", "autoFitHeight");
    return classTable;
}

} // namespace VQ2
