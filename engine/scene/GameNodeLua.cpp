// The Lua class "GameNode": its method table, property tables and the Lua-facing tree operations.

#include "app/Application.h"
#include "scene/GameNode.h"
#include "scene/NodeBinding.h"
#include "script/LuaCall.h"
#include "script/LuaObject.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"

namespace VQ2 {

namespace NodeBinding {

void reportArgumentError(int code, const std::string& detail)
{
    std::string text;
    if (code == -100)
        text = "'self' was not provided: call methods with ':' in Lua, or through Invoke from native code. ";
    if (code < 1)
        text += "Wrong parameter(s). ";
    else
        text += "Parameter " + std::to_string(code) + " is wrong. ";
    text += detail + "\n";
    Application* application = getApplication();
    if (LuaState* state = application ? application->getLuaState() : nullptr)
        text += state->stackDump();
    LuaState::report(text);
}

int invalidCall(lua_State* state)
{
    LuaState::report("Invalid call. You shouldn't be calling this function.\n" + LuaState::stackDump(state));
    return 0;
}

void pushResult(lua_State* state, GameNode* node)
{
    pushLuaObject(state, node);
}

} // namespace NodeBinding

namespace {

using NodeBinding::Bind;
using NodeBinding::reportArgumentError;

// A point as a new table {x, y} in the node's Lua state.
LuaVar pointTable(GameNode* node, const PointF& point)
{
    LuaState* state = node->getLuaVar().getState();
    if (!state) {
        Application* application = getApplication();
        state = application ? application->getLuaState() : nullptr;
    }
    LuaVar table(state);
    if (!table.isBound())
        return table;
    table.setNewTable();
    table["x"] = static_cast<double>(point.x);
    table["y"] = static_cast<double>(point.y);
    return table;
}

} // namespace

// The adaptors, named apart from the node's own members.
namespace adapt {
namespace {

// Setters and getters.
void setX(GameNode* n, float x)
{
    n->setX(x);
}
void setY(GameNode* n, float y)
{
    n->setY(y);
}
void setName(GameNode* n, std::string name)
{
    n->setName(name);
}
void setLocation(GameNode* n, float x, float y)
{
    n->setLocation(x, y);
}
void setSuspended(GameNode* n, bool flag)
{
    n->setSuspended(flag);
}
void setVisible(GameNode* n, bool flag)
{
    n->setVisible(flag);
}
void setTag(GameNode* n, int tag)
{
    n->setTag(tag);
}
void setOnTick(GameNode* n, LuaVar handler)
{
    n->setOnTick(handler);
}
float getX(GameNode* n)
{
    return n->getX();
}
float getY(GameNode* n)
{
    return n->getY();
}
std::string getName(GameNode* n)
{
    return n->getName();
}
float getParentX(GameNode* n)
{
    return n->getParentX();
}
float getParentY(GameNode* n)
{
    return n->getParentY();
}
float getScreenX(GameNode* n)
{
    return n->getScreenX();
}
float getScreenY(GameNode* n)
{
    return n->getScreenY();
}
LuaVar getLocation(GameNode* n)
{
    return pointTable(n, PointF(n->getX(), n->getY()));
}
LuaVar getScreenLocation(GameNode* n)
{
    return pointTable(n, n->getScreenPoint());
}
bool isSuspended(GameNode* n)
{
    return n->isSuspended();
}
bool isVisible(GameNode* n)
{
    return n->isVisible();
}
int getTag(GameNode* n)
{
    return n->getTag();
}
GameNode* getParent(GameNode* n)
{
    return n->getParent();
}
GameNode* getSibling(GameNode* n)
{
    return n->getSibling();
}

int getTooltip(lua_State*)
{
    return 0;
}

// The other entries.
void reset(GameNode* n)
{
    n->reset();
}
void set(GameNode* n, LuaVar table)
{
    n->set(table);
}
void tick(GameNode* n, int ms)
{
    n->tick(ms);
}
void removeFromParent(GameNode* n)
{
    n->setRemoved(true);
}

GameNode* newChild(GameNode* n, LuaVar description)
{
    if (!description.isTable()) {
        reportArgumentError(2, "Missing new child description.");
        return nullptr;
    }
    SmartPtr<GameNode> child = GameNode::createChild(description);
    if (!child || !GameNode::addChild(child.get(), n))
        return nullptr;
    // The parent's reference keeps the child once this pointer goes.
    return child.get();
}

void becomeChildOf(GameNode* n, GameNode* parent)
{
    if (!parent) {
        reportArgumentError(2, "Missing 'parent'.");
        return;
    }
    GameNode::reparentKeepingScreenPosition(parent, n);
}

void bringToFront(GameNode* n)
{
    if (!n->getParent()) {
        reportArgumentError(1, "This node doesn't have a parent.");
        return;
    }
    GameNode::addChild(n, n->getParent());
}

void moveBehind(GameNode* n, GameNode* sibling)
{
    if (!sibling) {
        reportArgumentError(2, "Missing 'sibling'.");
        return;
    }
    GameNode::insertBefore(n, sibling);
}

void moveInFrontOf(GameNode* n, GameNode* sibling)
{
    if (!sibling) {
        reportArgumentError(2, "Missing 'sibling'.");
        return;
    }
    GameNode::insertAfter(n, sibling);
}

void cancelAnimations(GameNode* n, LuaVar keyword)
{
    Application* application = getApplication();
    if (!application || !application->getAnimTree())
        return;
    if (keyword.isString() && !keyword.equalsString("all") && !keyword.equalsString("tree") &&
        !keyword.equalsString("node")) {
        reportArgumentError(2, "Unrecognized keyword.");
        return;
    }
    n->cancelAnimations();
}

LuaVar toLocal(GameNode* n, float x, float y)
{
    return pointTable(n, n->globalToLocal(x, y));
}
LuaVar toGlobal(GameNode* n, float x, float y)
{
    return pointTable(n, n->localToGlobal(x, y));
}
bool isInside(GameNode* n, float x, float y)
{
    return n->isInside(x, y);
}

GameNode* getChild(GameNode* n, LuaVar argument)
{
    if (argument.isString())
        return n->findChild(argument.toString(), true);
    if (argument.isTable()) {
        const LuaVar name = argument.get(1);
        if (name.isString()) {
            const bool recursive = argument.length() < 2 || argument.get(2).toBoolean();
            return n->findChild(name.toString(), recursive);
        }
    }
    reportArgumentError(2, std::string());
    return nullptr;
}

GameNode* firstChild(GameNode* n)
{
    return n->getFirstChild();
}

} // namespace
} // namespace adapt

namespace {

int toStringEntry(lua_State* state)
{
    auto* owner = static_cast<LuaState*>(lua_touserdata(state, lua_upvalueindex(1)));
    if (!owner)
        return 0;
    std::unique_ptr<LuaState> thread;
    if (state != owner->rawState()) {
        thread.reset(LuaState::create(state));
        owner = thread.get();
    }
    LuaVar value(owner);
    if (lua_gettop(state) >= 1) {
        lua_pushvalue(state, 1);
        value.popFromStack();
    } else {
        value.setNil();
    }
    const std::string text = luaValueToString(value);
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

// Stores a closure under the method name, and the same value under the property name in the
// setter or getter table when one is given.
void store(LuaVar& classTable, LuaVar* properties, const char* method, const char* property, lua_CFunction function)
{
    const LuaVar closure = NodeBinding::makeClosure(classTable.getState(), function);
    classTable[method] = closure;
    if (properties)
        (*properties)[property] = closure;
}

} // namespace

LuaVar GameNode::registerLuaClass(LuaState* state)
{
    if (!state || !state->rawState())
        return LuaVar();
    LuaVar globals = state->getGlobals();
    globals.getField("createCppClass").callWithString("GameNode");
    LuaVar classTable = globals.getField("setupMetatable").callWithString("GameNode");
    if (!classTable.isTable()) {
        // The methods then reach no class, as with the bridge's registration.
        classTable = LuaVar(state);
        classTable.setNewTable();
    }
    registerLuaMethods(classTable);
    return classTable;
}

void GameNode::registerLuaMethods(LuaVar classTable)
{
    if (!classTable.isTable())
        return;
    LuaVar setters = classTable.getSetters();
    store(classTable, &setters, "setX", "x", &Bind<&adapt::setX>::call);
    store(classTable, &setters, "setY", "y", &Bind<&adapt::setY>::call);
    store(classTable, &setters, "setName", "name", &Bind<&adapt::setName>::call);
    store(classTable, &setters, "setLocation", "location", &Bind<&adapt::setLocation, true>::call);
    store(classTable, &setters, "setSuspended", "suspended", &Bind<&adapt::setSuspended>::call);
    store(classTable, &setters, "setVisible", "visible", &Bind<&adapt::setVisible>::call);
    store(classTable, &setters, "setTag", "tag", &Bind<&adapt::setTag>::call);
    store(classTable, &setters, "setParent", "parent", &NodeBinding::invalidCall);
    store(classTable, &setters, "setChild", "child", &NodeBinding::invalidCall);
    store(classTable, &setters, "setSibling", "sibling", &NodeBinding::invalidCall);
    store(classTable, &setters, "setTooltip", "tooltip", &NodeBinding::invalidCall);
    store(classTable, &setters, "setOnTick", "onTick", &Bind<&adapt::setOnTick>::call);

    LuaVar getters = classTable.getGetters();
    store(classTable, &getters, "getX", "x", &Bind<&adapt::getX>::call);
    store(classTable, &getters, "getY", "y", &Bind<&adapt::getY>::call);
    store(classTable, &getters, "getName", "name", &Bind<&adapt::getName>::call);
    store(classTable, &getters, "getParentX", "parentX", &Bind<&adapt::getParentX>::call);
    store(classTable, &getters, "getParentY", "parentY", &Bind<&adapt::getParentY>::call);
    store(classTable, &getters, "getScreenX", "screenX", &Bind<&adapt::getScreenX>::call);
    store(classTable, &getters, "getScreenY", "screenY", &Bind<&adapt::getScreenY>::call);
    store(classTable, &getters, "getLocation", "location", &Bind<&adapt::getLocation>::call);
    store(classTable, &getters, "getScreenLocation", "screenLocation", &Bind<&adapt::getScreenLocation>::call);
    store(classTable, &getters, "isSuspended", "suspended", &Bind<&adapt::isSuspended>::call);
    store(classTable, &getters, "isVisible", "visible", &Bind<&adapt::isVisible>::call);
    store(classTable, &getters, "getTag", "tag", &Bind<&adapt::getTag>::call);
    store(classTable, &getters, "getParent", "parent", &Bind<&adapt::getParent>::call);
    store(classTable, &getters, "getSibling", "sibling", &Bind<&adapt::getSibling>::call);
    store(classTable, &getters, "getTooltip", "tooltip", &adapt::getTooltip);

    store(classTable, nullptr, "__tostring", nullptr, &toStringEntry);
    store(classTable, nullptr, "reset", nullptr, &Bind<&adapt::reset>::call);
    store(classTable, nullptr, "set", nullptr, &Bind<&adapt::set>::call);
    store(classTable, nullptr, "tick", nullptr, &Bind<&adapt::tick>::call);
    store(classTable, nullptr, "removeFromParent", nullptr, &Bind<&adapt::removeFromParent>::call);
    store(classTable, nullptr, "newChild", nullptr, &Bind<&adapt::newChild>::call);
    store(classTable, nullptr, "becomeChildOf", nullptr, &Bind<&adapt::becomeChildOf>::call);
    store(classTable, nullptr, "bringToFront", nullptr, &Bind<&adapt::bringToFront>::call);
    store(classTable, nullptr, "moveBehind", nullptr, &Bind<&adapt::moveBehind>::call);
    store(classTable, nullptr, "moveInFrontOf", nullptr, &Bind<&adapt::moveInFrontOf>::call);
    store(classTable, nullptr, "cancelAnimations", nullptr, &Bind<&adapt::cancelAnimations>::call);
    store(classTable, nullptr, "toLocal", nullptr, &Bind<&adapt::toLocal, true>::call);
    store(classTable, nullptr, "toGlobal", nullptr, &Bind<&adapt::toGlobal, true>::call);
    store(classTable, nullptr, "isInside", nullptr, &Bind<&adapt::isInside, true>::call);
    store(classTable, nullptr, "getChild", nullptr, &Bind<&adapt::getChild>::call);
    classTable["child"] = classTable.getField("getChild");
    store(classTable, nullptr, "firstChild", nullptr, &Bind<&adapt::firstChild>::call);
}

} // namespace VQ2
