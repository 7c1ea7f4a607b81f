/*
 * Opens sprites to Lua: it registers the Sprite class on top of GameNode, binds its methods and
 * properties, and creates sprites from Lua tables or property nodes. Scripts hand over a plain
 * node pointer, so the adapters first narrow it to a sprite and report an argument error when that
 * fails; then they convert the Lua value and call the sprite. Registration works in pairs, a push
 * of an adapter followed by the bind that names it, and the two must stay together and in that
 * order. Angles cross this border in degrees while the sprite keeps radians.
 */
#include "app/Application.h"
#include "core/PropertyNode.h"
#include "render/Image.h"
#include "render/ImageFrame.h"
#include "resources/BasicProperties.h"
#include "resources/ResourceManager.h"
#include "scene/Sprite.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"
#include "script/ObjectFactory.h"

#include <type_traits>
#include <utility>

namespace VQ2 {

namespace {

// Multiplied on the way in and divided on the way out, so a script reads back the degrees it
// wrote, up to float rounding.
constexpr double kSpriteDegreesToRadians = 0.01745329238474369;

// A non-sprite self is a call on a missing object: reported, and nothing changes.
Sprite* spriteOf(GameNode* n)
{
    // The cast of a null pointer is null too, so a missing self is reported in the same way as a
    // node of another type.
    auto* sprite = dynamic_cast<Sprite*>(n);
    if (!sprite)
        LuaWrapperBase::reportArgumentError(-100, std::string());
    return sprite;
}

LuaVar newTable(GameNode* n)
{
    // The node's own Lua variable names the state first; a node without one falls back to the
    // application's state. With neither, no table is created and tableOf skips its fill.
    LuaState* state = n->getLuaVar().getState();
    if (!state) {
        Application* application = getApplication();
        state = application ? application->getLuaState() : nullptr;
    }
    LuaVar table(state);
    if (table.isBound())
        table.setNewTable();
    return table;
}

namespace adapt {

// The plain members of the sprite, called through the node pointer that scripts hand over; a
// node that is not a sprite is reported and changes nothing.
template <auto Set, typename T> void setWith(GameNode* n, T value)
{
    // The member is a template argument, so each setter becomes a plain function whose address can
    // be pushed. Virtual setters still dispatch on the real object, so a class built on Sprite
    // gets its own override called.
    if (Sprite* s = spriteOf(n))
        (s->*Set)(value);
}
// The result type drops reference and const from the getter's, so a getter returning a reference
// yields a copy here. Without a sprite the value is the type's default: zero, false or an empty
// string.
template <auto Get> auto getWith(GameNode* n)
{
    using Result = std::decay_t<decltype((std::declval<Sprite&>().*Get)())>;
    Sprite* s = spriteOf(n);
    return s ? Result((s->*Get)()) : Result();
}
template <auto Do> void doWith(GameNode* n)
{
    if (Sprite* s = spriteOf(n))
        (s->*Do)();
}
// A point given by name, number pair or table; nil is an argument error.
template <auto Apply> void pointWith(GameNode* n, LuaVar value)
{
    Sprite* s = spriteOf(n);
    if (!s)
        return;
    // Checked after the self, so a call that is wrong in both ways gives one report.
    if (!value.isBound() || value.isNil()) {
        LuaWrapperBase::reportArgumentError(2, std::string());
        return;
    }
    (s->*Apply)(AnchorPoint::fromLua(value));
}

// Kept apart from getWith because a missing sprite answers 1 here, not the default 0.
int getFrameCount(GameNode* n)
{
    Sprite* s = spriteOf(n);
    return s ? s->getFrameCount() : 1;
}
// A number scales both axes alike. In a table each axis stands alone, its key before its position:
// {2, 3} sets x = 2 and y = 3, {y = 2} leaves x unchanged, and an empty table changes nothing
// without a report.
void setScale(GameNode* n, LuaVar value)
{
    Sprite* s = spriteOf(n);
    if (!s)
        return;
    if (value.isNumber()) {
        s->setScaleUniform(static_cast<float>(value.toNumber()));
    } else if (value.isTable()) {
        float x = 0.0f, y = 0.0f;
        if (value.readNumberField("x", x) || value.readIndexedNumberField(1, x))
            s->setScaleX(x);
        if (value.readNumberField("y", y) || value.readIndexedNumberField(2, y))
            s->setScaleY(y);
    } else {
        LuaWrapperBase::reportArgumentError(-1, std::string());
    }
}
// A new table filled from the sprite; nil (after the report) without one.
template <typename Fill> LuaVar tableOf(GameNode* n, Fill fill)
{
    // The fill function receives a reference, so it can rely on having a sprite and needs no check
    // of its own.
    Sprite* s = spriteOf(n);
    if (!s)
        return LuaVar();
    LuaVar table = newTable(s);
    if (table.isTable())
        fill(*s, table);
    return table;
}
LuaVar getScale(GameNode* n)
{
    return tableOf(n, [](Sprite& s, LuaVar& table) {
        table["x"] = static_cast<double>(s.getScaleX());
        table["y"] = static_cast<double>(s.getScaleY());
    });
}
void setRotation(GameNode* n, float degrees)
{
    // The product is formed in double and narrowed once at the end.
    if (Sprite* s = spriteOf(n))
        s->setRotation(static_cast<float>(degrees * kSpriteDegreesToRadians));
}
float getRotation(GameNode* n)
{
    Sprite* s = spriteOf(n);
    return s ? static_cast<float>(s->getRotation() / kSpriteDegreesToRadians) : 0.0f;
}
LuaVar getAnchor(GameNode* n)
{
    // toLua writes into the table that tableOf has just made, so a script that edits the result
    // does not move the anchor.
    return tableOf(n, [](Sprite& s, LuaVar& out) { AnchorPoint::toLua(out, s.getAnchor()); });
}
void setImage(GameNode* n, LuaVar value)
{
    Sprite* s = spriteOf(n);
    if (!s)
        return;
    // A string is looked up by name in the resource manager; without an application or manager the
    // sprite is left with no image.
    if (value.isString()) {
        Application* application = getApplication();
        ResourceManager* manager = application ? application->getResourceManager() : nullptr;
        s->assignImage(manager ? manager->getImageByName(value.toString()) : std::shared_ptr<Image>());
    } else if (!value.isBound() || value.isNil()) {
        // Nil is a valid value here and takes the image away, unlike in the point and color
        // setters, where it is an error.
        s->assignImage(std::shared_ptr<Image>());
    } else if (value.isLightUserdata()) {
        // The userdata is a bare interface pointer. Going through sharedFromThis joins the
        // object's existing ownership; a new shared pointer made from the raw one would delete it
        // a second time.
        auto* object = dynamic_cast<BaseObject*>(value.getInterface());
        s->assignImage(object ? object->sharedFromThis<Image>() : std::shared_ptr<Image>());
    } else {
        LuaWrapperBase::reportArgumentError(2, "Missing image.");
    }
}
// Follows setImage but has no lookup by name, so a string ends in the error branch.
void setImageFrame(GameNode* n, LuaVar value)
{
    Sprite* s = spriteOf(n);
    if (!s)
        return;
    if (!value.isBound() || value.isNil()) {
        s->assignImageFrame(std::shared_ptr<ImageFrame>());
    } else if (value.isLightUserdata()) {
        auto* object = dynamic_cast<BaseObject*>(value.getInterface());
        s->assignImageFrame(object ? object->sharedFromThis<ImageFrame>() : std::shared_ptr<ImageFrame>());
    } else {
        LuaWrapperBase::reportArgumentError(2, "Missing image frame.");
    }
}
// Images and frames reach scripts as light userdata of their engine interface.
Interface* getImage(GameNode* n)
{
    Sprite* s = spriteOf(n);
    // The script gets a bare pointer and no share in ownership, so it does not keep the image
    // alive. setImage accepts the same pointer back.
    return s ? s->getImageRef().get() : nullptr;
}
Interface* getImageFrame(GameNode* n)
{
    Sprite* s = spriteOf(n);
    return s ? s->getImageFrame().get() : nullptr;
}
// The tooltip of that key of the application's text table; an unknown key changes nothing.
void setTooltipById(GameNode* n, std::string key)
{
    // The cast is made here and not through spriteOf, since this method reports a different
    // argument position.
    auto* s = dynamic_cast<Sprite*>(n);
    if (!s) {
        LuaWrapperBase::reportArgumentError(0, std::string());
        return;
    }
    Application* application = getApplication();
    BasicProperties* texts = application ? application->getBasicProperties().get() : nullptr;
    // The hasString test keeps the present tooltip on an unknown key; setTooltipByKey on the
    // sprite would clear it in that case.
    if (texts && texts->hasString(key))
        s->setTooltip(texts->getString(key));
}
void setSkew(GameNode* n, LuaVar value)
{
    Sprite* s = spriteOf(n);
    if (!s)
        return;
    // Tables work as in setScale, with each axis set only when it is given.
    if (value.isTable()) {
        float x = 0.0f, y = 0.0f;
        if (value.readNumberField("x", x) || value.readIndexedNumberField(1, x))
            s->setSkewX(x);
        if (value.readNumberField("y", y) || value.readIndexedNumberField(2, y))
            s->setSkewY(y);
    } else if (value.isNumber() && value.toNumber() == 0.0) {
        // The one number accepted is 0, which clears both axes; 0.5, for example, is reported and
        // the skew stays.
        s->setSkewX(0.0f);
        s->setSkewY(0.0f);
    } else {
        LuaWrapperBase::reportArgumentError(-1, std::string());
    }
}
LuaVar getSkew(GameNode* n)
{
    return tableOf(n, [](Sprite& s, LuaVar& table) {
        table["x"] = static_cast<double>(s.getSkewX());
        table["y"] = static_cast<double>(s.getSkewY());
    });
}
void setColor(GameNode* n, LuaVar value)
{
    Sprite* s = spriteOf(n);
    if (!s)
        return;
    if (!value.isBound() || value.isNil()) {
        LuaWrapperBase::reportArgumentError(0, std::string());
        return;
    }
    // fromLua works on a copy of the current color, so channels it does not write survive the
    // assignment.
    Color color = s->getColor();
    Color::fromLua(value, color);
    s->setColor(color);
}
LuaVar getColor(GameNode* n)
{
    return tableOf(n, [](Sprite& s, LuaVar& table) { Color::toLua(table, s.getColor()); });
}
LuaVar getPivot(GameNode* n)
{
    return tableOf(n, [](Sprite& s, LuaVar& out) { AnchorPoint::toLua(out, s.getPivot()); });
}
void relocateAnchorWithChildren(GameNode* n, LuaVar value)
{
    Sprite* s = spriteOf(n);
    if (!s)
        return;
    if (!value.isBound() || value.isNil()) {
        LuaWrapperBase::reportArgumentError(2, std::string());
        return;
    }
    // Only the kind of the parsed point is passed on, as the sprite's method takes a kind;
    // coordinates given in the value play no part.
    s->relocateAnchorKindWithChildren(AnchorPoint::fromLua(value).type);
}
void setClipRect(GameNode* n, LuaVar value)
{
    Sprite* s = spriteOf(n);
    if (!s)
        return;
    // Nil is refused along with every other value that is not a table.
    if (!value.isTable()) {
        LuaWrapperBase::reportArgumentError(2, "Expected table.");
        return;
    }
    // Zeros first, so the call below has defined numbers for any part toRect does not write.
    RectangleF rect(0.0f, 0.0f, 0.0f, 0.0f);
    value.toRect(rect);
    s->setClipRect(rect.x, rect.y, rect.width, rect.height);
}

} // namespace adapt

} // namespace

LuaVar Sprite::registerLuaClass(LuaState* state)
{
    // Both the wrapper and the raw Lua state behind it are needed; without them the caller gets an
    // unbound variable.
    if (!state || !state->rawState())
        return LuaVar();
    // Sprite names GameNode as its base, so the base must exist first. The test avoids registering
    // it again when another class has already done so.
    if (!ObjectFactory::luaClassExists(state, "GameNode"))
        GameNode::registerLuaClass(state);
    LuaVar classTable = ObjectFactory::registerLuaClass(state, "Sprite", "GameNode");
    registerLuaMethods(classTable);
    return classTable;
}

// Binds the sprite's members into any class table it is given and does nothing for a value that is
// not a table. Setters come first, then getters, then methods without a property.
void Sprite::registerLuaMethods(LuaVar classTable)
{
    if (!classTable.isTable())
        return;
    LuaState* state = classTable.getState();
    LuaVar setters = classTable.getSetters();
    // The pushed function is bound under the method name and, through the setters table, under the
    // property name, so both routes reach the same adapter. The argument type is spelled out
    // because it decides how the Lua value is converted.
    LuaState::pushFunction(state, &adapt::setWith<&Sprite::setAlpha, float>);
    bindClassMember(classTable, &setters, "setAlpha", "alpha");
    LuaState::pushFunction(state, &adapt::setWith<&Sprite::setFrame, int>);
    bindClassMember(classTable, &setters, "setFrame", "frame");
    LuaState::pushFunction(state, &adapt::setWith<&Sprite::setWidth, float>);
    bindClassMember(classTable, &setters, "setWidth", "width");
    LuaState::pushFunction(state, &adapt::setWith<&Sprite::setHeight, float>);
    bindClassMember(classTable, &setters, "setHeight", "height");
    LuaState::pushFunction(state, &adapt::setScale);
    bindClassMember(classTable, &setters, "setScale", "scale");
    LuaState::pushFunction(state, &adapt::setRotation);
    bindClassMember(classTable, &setters, "setRotation", "rotation");
    // One adapter serves four point methods; only the member pointer differs between setting and
    // relocating an anchor or pivot.
    LuaState::pushFunction(state, &adapt::pointWith<&Sprite::setAnchorPoint>);
    bindClassMember(classTable, &setters, "setAnchor", "anchor");
    LuaState::pushFunction(state, &adapt::pointWith<&Sprite::setPivotPoint>);
    bindClassMember(classTable, &setters, "setPivot", "pivot");
    LuaState::pushFunction(state, &adapt::setWith<&Sprite::setFlipHorizontal, bool>);
    bindClassMember(classTable, &setters, "setFlipHorizontal", "flipHorizontal");
    LuaState::pushFunction(state, &adapt::setWith<&Sprite::setFlipVertical, bool>);
    bindClassMember(classTable, &setters, "setFlipVertical", "flipVertical");
    LuaState::pushFunction(state, &adapt::setImage);
    bindClassMember(classTable, &setters, "setImage", "image");
    LuaState::pushFunction(state, &adapt::setImageFrame);
    bindClassMember(classTable, &setters, "setImageFrame", "imageFrame");
    LuaState::pushFunction(state, &adapt::setWith<&Sprite::setScaleX, float>);
    bindClassMember(classTable, &setters, "setScaleX", "scaleX");
    LuaState::pushFunction(state, &adapt::setWith<&Sprite::setScaleY, float>);
    bindClassMember(classTable, &setters, "setScaleY", "scaleY");
    LuaState::pushFunction(state, &adapt::setSkew);
    bindClassMember(classTable, &setters, "setSkew", "skew");
    LuaState::pushFunction(state, &adapt::setWith<&Sprite::setSkewX, float>);
    bindClassMember(classTable, &setters, "setSkewX", "skewX");
    LuaState::pushFunction(state, &adapt::setWith<&Sprite::setSkewY, float>);
    bindClassMember(classTable, &setters, "setSkewY", "skewY");
    LuaState::pushFunction(state, &adapt::setColor);
    bindClassMember(classTable, &setters, "setColor", "color");
    // Of the properties bound here, clipRect alone has a setter and no getter.
    LuaState::pushFunction(state, &adapt::setClipRect);
    bindClassMember(classTable, &setters, "setClipRect", "clipRect");
    LuaState::pushFunction(state, &adapt::setWith<&Sprite::setTooltip, std::string>);
    bindClassMember(classTable, &setters, "setTooltip", "tooltip");
    // From here the getters table is passed. A property name used above must be spelled the same
    // way again, or reading and writing it would be two different properties.
    LuaVar getters = classTable.getGetters();
    LuaState::pushFunction(state, &adapt::getWith<&Sprite::getAlpha>);
    bindClassMember(classTable, &getters, "getAlpha", "alpha");
    LuaState::pushFunction(state, &adapt::getWith<&Sprite::getFrame>);
    bindClassMember(classTable, &getters, "getFrame", "frame");
    // Frame count, left and top are bound for reading only; no setter for them is bound here.
    LuaState::pushFunction(state, &adapt::getFrameCount);
    bindClassMember(classTable, &getters, "getFrameCount", "frameCount");
    LuaState::pushFunction(state, &adapt::getWith<&Sprite::getWidth>);
    bindClassMember(classTable, &getters, "getWidth", "width");
    LuaState::pushFunction(state, &adapt::getWith<&Sprite::getHeight>);
    bindClassMember(classTable, &getters, "getHeight", "height");
    LuaState::pushFunction(state, &adapt::getWith<&Sprite::getLeft>);
    bindClassMember(classTable, &getters, "getLeft", "left");
    LuaState::pushFunction(state, &adapt::getWith<&Sprite::getTop>);
    bindClassMember(classTable, &getters, "getTop", "top");
    LuaState::pushFunction(state, &adapt::getScale);
    bindClassMember(classTable, &getters, "getScale", "scale");
    LuaState::pushFunction(state, &adapt::getRotation);
    bindClassMember(classTable, &getters, "getRotation", "rotation");
    LuaState::pushFunction(state, &adapt::getAnchor);
    bindClassMember(classTable, &getters, "getAnchor", "anchor");
    // The method name starts with is, but the property name matches the one used by the setter.
    LuaState::pushFunction(state, &adapt::getWith<&Sprite::isFlipHorizontal>);
    bindClassMember(classTable, &getters, "isFlipHorizontal", "flipHorizontal");
    LuaState::pushFunction(state, &adapt::getWith<&Sprite::isFlipVertical>);
    bindClassMember(classTable, &getters, "isFlipVertical", "flipVertical");
    LuaState::pushFunction(state, &adapt::getWith<&Sprite::getScaleX>);
    bindClassMember(classTable, &getters, "getScaleX", "scaleX");
    LuaState::pushFunction(state, &adapt::getWith<&Sprite::getScaleY>);
    bindClassMember(classTable, &getters, "getScaleY", "scaleY");
    LuaState::pushFunction(state, &adapt::getSkew);
    bindClassMember(classTable, &getters, "getSkew", "skew");
    LuaState::pushFunction(state, &adapt::getWith<&Sprite::getSkewX>);
    bindClassMember(classTable, &getters, "getSkewX", "skewX");
    LuaState::pushFunction(state, &adapt::getWith<&Sprite::getSkewY>);
    bindClassMember(classTable, &getters, "getSkewY", "skewY");
    LuaState::pushFunction(state, &adapt::getPivot);
    bindClassMember(classTable, &getters, "getPivot", "pivot");
    LuaState::pushFunction(state, &adapt::getColor);
    bindClassMember(classTable, &getters, "getColor", "color");
    LuaState::pushFunction(state, &adapt::getImage);
    bindClassMember(classTable, &getters, "getImage", "image");
    LuaState::pushFunction(state, &adapt::getImageFrame);
    bindClassMember(classTable, &getters, "getImageFrame", "imageFrame");
    LuaState::pushFunction(state, &adapt::getWith<&Sprite::getTooltip>);
    bindClassMember(classTable, &getters, "getTooltip", "tooltip");
    // Null for the table and for the property name binds a method only.
    LuaState::pushFunction(state, &adapt::doWith<&Sprite::showFirstFrame>);
    bindClassMember(classTable, nullptr, "showFirstFrame", nullptr);
    LuaState::pushFunction(state, &adapt::doWith<&Sprite::showLastFrame>);
    bindClassMember(classTable, nullptr, "showLastFrame", nullptr);
    LuaState::pushFunction(state, &adapt::pointWith<&Sprite::relocateAnchorPoint>);
    bindClassMember(classTable, nullptr, "relocateAnchor", nullptr);
    LuaState::pushFunction(state, &adapt::relocateAnchorWithChildren);
    bindClassMember(classTable, nullptr, "relocateAnchorWithChildren", nullptr);
    LuaState::pushFunction(state, &adapt::pointWith<&Sprite::relocatePivotPoint>);
    bindClassMember(classTable, nullptr, "relocatePivot", nullptr);
    LuaState::pushFunction(state, &adapt::setTooltipById);
    bindClassMember(classTable, nullptr, "setTooltipById", nullptr);
}

// The factory holds no data of its own, so the state is not needed to make one.
std::shared_ptr<Factory> Sprite::_Factory::make(LuaState*)
{
    return std::make_shared<_Factory>();
}

void Sprite::_Factory::registerLuaClass(LuaState* state)
{
    Sprite::registerLuaClass(state);
}

SmartPtr<GameNode> Sprite::_Factory::createFromTable(const LuaVar& table)
{
    // The smart pointer holds the sprite before set runs, so a temporary reference taken to it in
    // there cannot be the last one and destroy it.
    SmartPtr<Sprite> sprite(new Sprite());
    sprite->set(table);
    return sprite;
}

SmartPtr<GameNode> Sprite::_Factory::createFromNode(AbstractProperty* property)
{
    SmartPtr<Sprite> sprite(new Sprite());
    // A property that is not a PropertyNode reaches loadFromProperties as a null pointer, because
    // the cast does not throw.
    sprite->loadFromProperties(dynamic_cast<PropertyNode*>(property));
    return sprite;
}

} // namespace VQ2
