#include "app/Application.h"
#include "app/PropertyNode.h"
#include "render/Image.h"
#include "render/ImageFrame.h"
#include "resources/ResourceManager.h"
#include "scene/NodeBinding.h"
#include "scene/Sprite.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

namespace {

using NodeBinding::Bind;
using NodeBinding::reportArgumentError;

constexpr double kDegreesToRadians = 0.01745329238474369;

// A non-sprite self is a call on a missing object: reported, and nothing changes.
Sprite* spriteOf(GameNode* n)
{
    auto* sprite = dynamic_cast<Sprite*>(n);
    if (!sprite)
        reportArgumentError(-100, std::string());
    return sprite;
}

LuaVar newTable(GameNode* n)
{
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

void setAlpha(GameNode* n, float a)
{
    if (Sprite* s = spriteOf(n))
        s->setAlpha(a);
}
float getAlpha(GameNode* n)
{
    Sprite* s = spriteOf(n);
    return s ? s->getAlpha() : 0.0f;
}
void setFrame(GameNode* n, int index)
{
    if (Sprite* s = spriteOf(n))
        s->setFrame(index);
}
int getFrame(GameNode* n)
{
    Sprite* s = spriteOf(n);
    return s ? s->getFrame() : 0;
}
int getFrameCount(GameNode* n)
{
    Sprite* s = spriteOf(n);
    return s ? s->getFrameCount() : 1;
}
void setWidth(GameNode* n, float w)
{
    if (Sprite* s = spriteOf(n))
        s->setWidth(w);
}
void setHeight(GameNode* n, float h)
{
    if (Sprite* s = spriteOf(n))
        s->setHeight(h);
}
float getWidth(GameNode* n)
{
    Sprite* s = spriteOf(n);
    return s ? s->getWidth() : 0.0f;
}
float getHeight(GameNode* n)
{
    Sprite* s = spriteOf(n);
    return s ? s->getHeight() : 0.0f;
}
float getLeft(GameNode* n)
{
    Sprite* s = spriteOf(n);
    return s ? s->getLeft() : 0.0f;
}
float getTop(GameNode* n)
{
    Sprite* s = spriteOf(n);
    return s ? s->getTop() : 0.0f;
}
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
        reportArgumentError(-1, std::string());
    }
}
LuaVar getScale(GameNode* n)
{
    Sprite* s = spriteOf(n);
    LuaVar table = newTable(n);
    if (s && table.isTable()) {
        table["x"] = static_cast<double>(s->getScaleX());
        table["y"] = static_cast<double>(s->getScaleY());
    }
    return table;
}
void setRotation(GameNode* n, float degrees)
{
    if (Sprite* s = spriteOf(n))
        s->setRotation(static_cast<float>(degrees * kDegreesToRadians));
}
float getRotation(GameNode* n)
{
    Sprite* s = spriteOf(n);
    return s ? static_cast<float>(s->getRotation() / kDegreesToRadians) : 0.0f;
}
void setAnchor(GameNode* n, LuaVar value)
{
    Sprite* s = spriteOf(n);
    if (!s)
        return;
    if (!value.isBound() || value.isNil()) {
        reportArgumentError(2, std::string());
        return;
    }
    s->setAnchorPoint(AnchorPoint::fromLua(value));
}
LuaVar getAnchor(GameNode* n)
{
    LuaVar out = newTable(n);
    if (Sprite* s = spriteOf(n))
        AnchorPoint::toLua(out, s->getAnchor());
    return out;
}
void setPivot(GameNode* n, LuaVar value)
{
    Sprite* s = spriteOf(n);
    if (!s)
        return;
    if (!value.isBound() || value.isNil()) {
        reportArgumentError(2, std::string());
        return;
    }
    s->setPivotPoint(AnchorPoint::fromLua(value));
}
void setFlipHorizontal(GameNode* n, bool on)
{
    if (Sprite* s = spriteOf(n))
        s->setFlipHorizontal(on);
}
void setFlipVertical(GameNode* n, bool on)
{
    if (Sprite* s = spriteOf(n))
        s->setFlipVertical(on);
}
bool isFlipHorizontal(GameNode* n)
{
    Sprite* s = spriteOf(n);
    return s && s->isFlipHorizontal();
}
bool isFlipVertical(GameNode* n)
{
    Sprite* s = spriteOf(n);
    return s && s->isFlipVertical();
}
void setImage(GameNode* n, LuaVar value)
{
    Sprite* s = spriteOf(n);
    if (!s)
        return;
    if (value.isString()) {
        Application* application = getApplication();
        ResourceManager* manager = application ? application->getResourceManager() : nullptr;
        s->assignImage(manager ? manager->getImageByName(value.toString()) : std::shared_ptr<Image>());
    } else if (!value.isBound() || value.isNil()) {
        s->assignImage(std::shared_ptr<Image>());
    } else if (value.isLightUserdata()) {
        auto* object = dynamic_cast<BaseObject*>(value.getInterface());
        s->assignImage(object ? object->sharedFromThis<Image>() : std::shared_ptr<Image>());
    } else {
        reportArgumentError(2, "Missing image.");
    }
}
void setScaleX(GameNode* n, float v)
{
    if (Sprite* s = spriteOf(n))
        s->setScaleX(v);
}
void setScaleY(GameNode* n, float v)
{
    if (Sprite* s = spriteOf(n))
        s->setScaleY(v);
}
float getScaleX(GameNode* n)
{
    Sprite* s = spriteOf(n);
    return s ? s->getScaleX() : 0.0f;
}
float getScaleY(GameNode* n)
{
    Sprite* s = spriteOf(n);
    return s ? s->getScaleY() : 0.0f;
}
void setSkew(GameNode* n, LuaVar value)
{
    Sprite* s = spriteOf(n);
    if (!s)
        return;
    if (value.isTable()) {
        float x = 0.0f, y = 0.0f;
        if (value.readNumberField("x", x) || value.readIndexedNumberField(1, x))
            s->setSkewX(x);
        if (value.readNumberField("y", y) || value.readIndexedNumberField(2, y))
            s->setSkewY(y);
    } else if (value.isNumber() && value.toNumber() == 0.0) {
        s->setSkewX(0.0f);
        s->setSkewY(0.0f);
    } else {
        reportArgumentError(-1, std::string());
    }
}
void setSkewX(GameNode* n, float v)
{
    if (Sprite* s = spriteOf(n))
        s->setSkewX(v);
}
void setSkewY(GameNode* n, float v)
{
    if (Sprite* s = spriteOf(n))
        s->setSkewY(v);
}
float getSkewX(GameNode* n)
{
    Sprite* s = spriteOf(n);
    return s ? s->getSkewX() : 0.0f;
}
float getSkewY(GameNode* n)
{
    Sprite* s = spriteOf(n);
    return s ? s->getSkewY() : 0.0f;
}
LuaVar getSkew(GameNode* n)
{
    Sprite* s = spriteOf(n);
    LuaVar table = newTable(n);
    if (s && table.isTable()) {
        table["x"] = static_cast<double>(s->getSkewX());
        table["y"] = static_cast<double>(s->getSkewY());
    }
    return table;
}
void setColor(GameNode* n, LuaVar value)
{
    Sprite* s = spriteOf(n);
    if (!s)
        return;
    if (!value.isBound() || value.isNil()) {
        reportArgumentError(0, std::string());
        return;
    }
    Color color = s->getColor();
    Color::fromLua(value, color);
    s->setColor(color);
}
LuaVar getColor(GameNode* n)
{
    LuaVar table = newTable(n);
    if (Sprite* s = spriteOf(n))
        Color::toLua(table, s->getColor());
    return table;
}
LuaVar getPivot(GameNode* n)
{
    LuaVar out = newTable(n);
    if (Sprite* s = spriteOf(n))
        AnchorPoint::toLua(out, s->getPivot());
    return out;
}
void relocateAnchor(GameNode* n, LuaVar value)
{
    Sprite* s = spriteOf(n);
    if (!s)
        return;
    if (!value.isBound() || value.isNil()) {
        reportArgumentError(2, std::string());
        return;
    }
    s->relocateAnchorPoint(AnchorPoint::fromLua(value));
}
void relocateAnchorWithChildren(GameNode* n, LuaVar value)
{
    Sprite* s = spriteOf(n);
    if (!s)
        return;
    if (!value.isBound() || value.isNil()) {
        reportArgumentError(2, std::string());
        return;
    }
    s->relocateAnchorKindWithChildren(AnchorPoint::fromLua(value).type);
}
void relocatePivot(GameNode* n, LuaVar value)
{
    Sprite* s = spriteOf(n);
    if (!s)
        return;
    if (!value.isBound() || value.isNil()) {
        reportArgumentError(2, std::string());
        return;
    }
    s->relocatePivotPoint(AnchorPoint::fromLua(value));
}
void setClipRect(GameNode* n, LuaVar value)
{
    Sprite* s = spriteOf(n);
    if (!s)
        return;
    if (!value.isTable()) {
        reportArgumentError(2, "Expected table.");
        return;
    }
    RectangleF rect(0.0f, 0.0f, 0.0f, 0.0f);
    value.toRect(rect);
    s->setClipRect(rect.x, rect.y, rect.width, rect.height);
}
void setTooltip(GameNode* n, std::string text)
{
    if (Sprite* s = spriteOf(n))
        s->setTooltip(text);
}
std::string getTooltip(GameNode* n)
{
    Sprite* s = spriteOf(n);
    return s ? s->getTooltip() : std::string();
}
void showFirstFrame(GameNode* n)
{
    if (Sprite* s = spriteOf(n))
        s->showFirstFrame();
}
void showLastFrame(GameNode* n)
{
    if (Sprite* s = spriteOf(n))
        s->showLastFrame();
}

} // namespace adapt

// The closure under the method name, and the same value under the property name.
void store(LuaVar& classTable, LuaVar* properties, const char* method, const char* property, lua_CFunction function)
{
    const LuaVar closure = NodeBinding::makeClosure(classTable.getState(), function);
    classTable[method] = closure;
    if (properties)
        (*properties)[property] = closure;
}

} // namespace

LuaVar Sprite::registerLuaClass(LuaState* state)
{
    if (!state || !state->rawState())
        return LuaVar();
    if (!ObjectFactory::luaClassExists(state, "GameNode"))
        GameNode::registerLuaClass(state);
    LuaVar classTable = ObjectFactory::registerLuaClass(state, "Sprite", "GameNode");
    registerLuaMethods(classTable);
    return classTable;
}

void Sprite::registerLuaMethods(LuaVar classTable)
{
    if (!classTable.isTable())
        return;
    LuaVar setters = classTable.getSetters();
    store(classTable, &setters, "setAlpha", "alpha", &Bind<&adapt::setAlpha>::call);
    store(classTable, &setters, "setFrame", "frame", &Bind<&adapt::setFrame>::call);
    store(classTable, &setters, "setWidth", "width", &Bind<&adapt::setWidth>::call);
    store(classTable, &setters, "setHeight", "height", &Bind<&adapt::setHeight>::call);
    store(classTable, &setters, "setScale", "scale", &Bind<&adapt::setScale>::call);
    store(classTable, &setters, "setRotation", "rotation", &Bind<&adapt::setRotation>::call);
    store(classTable, &setters, "setAnchor", "anchor", &Bind<&adapt::setAnchor>::call);
    store(classTable, &setters, "setPivot", "pivot", &Bind<&adapt::setPivot>::call);
    store(classTable, &setters, "setFlipHorizontal", "flipHorizontal", &Bind<&adapt::setFlipHorizontal>::call);
    store(classTable, &setters, "setFlipVertical", "flipVertical", &Bind<&adapt::setFlipVertical>::call);
    store(classTable, &setters, "setImage", "image", &Bind<&adapt::setImage>::call);
    store(classTable, &setters, "setScaleX", "scaleX", &Bind<&adapt::setScaleX>::call);
    store(classTable, &setters, "setScaleY", "scaleY", &Bind<&adapt::setScaleY>::call);
    store(classTable, &setters, "setSkew", "skew", &Bind<&adapt::setSkew>::call);
    store(classTable, &setters, "setSkewX", "skewX", &Bind<&adapt::setSkewX>::call);
    store(classTable, &setters, "setSkewY", "skewY", &Bind<&adapt::setSkewY>::call);
    store(classTable, &setters, "setColor", "color", &Bind<&adapt::setColor>::call);
    store(classTable, &setters, "setClipRect", "clipRect", &Bind<&adapt::setClipRect>::call);
    store(classTable, &setters, "setTooltip", "tooltip", &Bind<&adapt::setTooltip>::call);
    LuaVar getters = classTable.getGetters();
    store(classTable, &getters, "getAlpha", "alpha", &Bind<&adapt::getAlpha>::call);
    store(classTable, &getters, "getFrame", "frame", &Bind<&adapt::getFrame>::call);
    store(classTable, &getters, "getFrameCount", "frameCount", &Bind<&adapt::getFrameCount>::call);
    store(classTable, &getters, "getWidth", "width", &Bind<&adapt::getWidth>::call);
    store(classTable, &getters, "getHeight", "height", &Bind<&adapt::getHeight>::call);
    store(classTable, &getters, "getLeft", "left", &Bind<&adapt::getLeft>::call);
    store(classTable, &getters, "getTop", "top", &Bind<&adapt::getTop>::call);
    store(classTable, &getters, "getScale", "scale", &Bind<&adapt::getScale>::call);
    store(classTable, &getters, "getRotation", "rotation", &Bind<&adapt::getRotation>::call);
    store(classTable, &getters, "getAnchor", "anchor", &Bind<&adapt::getAnchor>::call);
    store(classTable, &getters, "isFlipHorizontal", "flipHorizontal", &Bind<&adapt::isFlipHorizontal>::call);
    store(classTable, &getters, "isFlipVertical", "flipVertical", &Bind<&adapt::isFlipVertical>::call);
    store(classTable, &getters, "getScaleX", "scaleX", &Bind<&adapt::getScaleX>::call);
    store(classTable, &getters, "getScaleY", "scaleY", &Bind<&adapt::getScaleY>::call);
    store(classTable, &getters, "getSkew", "skew", &Bind<&adapt::getSkew>::call);
    store(classTable, &getters, "getSkewX", "skewX", &Bind<&adapt::getSkewX>::call);
    store(classTable, &getters, "getSkewY", "skewY", &Bind<&adapt::getSkewY>::call);
    store(classTable, &getters, "getPivot", "pivot", &Bind<&adapt::getPivot>::call);
    store(classTable, &getters, "getColor", "color", &Bind<&adapt::getColor>::call);
    store(classTable, &getters, "getTooltip", "tooltip", &Bind<&adapt::getTooltip>::call);
    store(classTable, nullptr, "showFirstFrame", nullptr, &Bind<&adapt::showFirstFrame>::call);
    store(classTable, nullptr, "showLastFrame", nullptr, &Bind<&adapt::showLastFrame>::call);
    store(classTable, nullptr, "relocateAnchor", nullptr, &Bind<&adapt::relocateAnchor>::call);
    store(classTable, nullptr, "relocateAnchorWithChildren", nullptr, &Bind<&adapt::relocateAnchorWithChildren>::call);
    store(classTable, nullptr, "relocatePivot", nullptr, &Bind<&adapt::relocatePivot>::call);
}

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
    SmartPtr<Sprite> sprite(new Sprite());
    sprite->set(table);
    return sprite;
}

SmartPtr<GameNode> Sprite::_Factory::createFromNode(AbstractProperty* property)
{
    SmartPtr<Sprite> sprite(new Sprite());
    sprite->loadFromProperties(dynamic_cast<PropertyNode*>(property));
    return sprite;
}

} // namespace VQ2
