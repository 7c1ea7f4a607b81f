#include "script/LuaObject.h"

#include "app/Application.h"
#include "core/ToStringable.h"
#include "script/LuaStackGuard.h"

namespace VQ2 {

namespace {

// A "setup" chain deeper than this is taken to loop back on itself and is cut there.
constexpr int kMaxSetupDepth = 32;

} // namespace

const char* const LuaObject::kDeletedText = "<deleted>";

void LuaObject::makeLuaPeer()
{
    Application* application = getApplication();
    LuaState* state = application ? application->getLuaState() : nullptr;
    if (!state || !state->rawState())
        return;
    LuaVar& peer = getLuaVar();
    peer.rebind(state);
    peer.setNewTable();
    peer["__cpp"] = static_cast<const void*>(static_cast<Interface*>(this));
}

void LuaObject::setLuaClass(const std::string& className)
{
    LuaVar& peer = getLuaVar();
    if (!peer.toBoolean())
        return;
    peer.setMetatable(peer.getState()->getClass(className));
}

void LuaObject::setupFromTable(const LuaVar& table)
{
    applySetup(table, 0);
}

void LuaObject::applySetup(const LuaVar& table, int depth)
{
    LuaVar& peer = getLuaVar();
    if (!peer.toBoolean() || !table.isTable() || depth >= kMaxSetupDepth)
        return;
    const LuaVar setup = table.getField("setup");
    if (setup.isTable())
        applySetup(setup, depth + 1);
    const LuaVar init = table.getField("init");
    if (init.isCallable())
        peer["init"] = init;
}

void LuaObject::detachFromLua()
{
    LuaVar& peer = getLuaVar();
    lua_State* state = peer.rawState();
    if (state && peer.toBoolean() && peer.getNativeField().toBoolean()) {
        LuaStackGuard guard(state);
        peer.pushValue();
        lua_pushstring(state, "__cpp");
        lua_pushstring(state, kDeletedText);
        lua_rawset(state, -3);
    }
    if (!peer.isEmpty())
        peer.setNil();
}

std::string luaValueToString(const LuaVar& value)
{
    LuaVar subject = value;
    if (subject.isTable())
        subject = subject.getNativeField();
    if (subject.equalsString(LuaObject::kDeletedText))
        return LuaObject::kDeletedText;
    if (subject.isLightUserdata()) {
        if (auto* described = dynamic_cast<ToStringable*>(subject.getInterface()))
            return described->describe();
    }
    return subject.asUTF8String();
}

} // namespace VQ2
