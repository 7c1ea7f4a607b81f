#pragma once

#include "script/LuaVarProxy.h"

#include <lua.hpp>

#include <cstddef>
#include <string>

namespace VQ2 {

class Interface;
class LuaObject;

// The protected call under every call from native code into Lua. The function and then its
// argumentCount arguments are on top of the function's state's stack, above savedTop. On
// failure the traceback goes to standard output and a report is composed and discarded. The
// result: nil when the call failed or gave nothing, the value when it gave one, a table of
// the results in order when it gave several. The stack is back at savedTop afterwards.
LuaVar pcall(int argumentCount, const LuaVar& function, int savedTop);

// The same for the call helpers, which push the message handler first (at savedTop + 1), then
// the function and its arguments. The called function is described from the LuaVar or the slot,
// only when the call fails.
LuaVar callProtected(LuaState* owner, int argumentCount, int savedTop, const LuaVar* function, const LuaVarProxy* slot);

// An object as its Lua peer; nil for a null pointer, an object without a peer, or a peer
// that lives in another interpreter.
void pushLuaObject(lua_State* state, LuaObject* object);
void pushFloat(lua_State* state, float value);

// How the call helpers push each kind of argument.
inline void pushArgument(lua_State* state, const LuaVar& value)
{
    if (value.rawState() == state) {
        value.pushOnto(state);
    } else {
        // A handle of another interpreter cannot travel: it arrives as nil.
        lua_pushnil(state);
    }
}
inline void pushArgument(lua_State* state, const LuaVarProxy& slot)
{
    pushArgument(state, LuaVar(slot));
}
inline void pushArgument(lua_State* state, const std::string& text)
{
    lua_pushlstring(state, text.data(), text.size());
}
inline void pushArgument(lua_State* state, const char* text)
{
    if (text)
        lua_pushstring(state, text);
    else
        lua_pushnil(state);
}
inline void pushArgument(lua_State* state, float value)
{
    lua_pushnumber(state, value);
}
inline void pushArgument(lua_State* state, double value)
{
    lua_pushnumber(state, value);
}
inline void pushArgument(lua_State* state, int value)
{
    lua_pushnumber(state, value);
}
inline void pushArgument(lua_State* state, bool value)
{
    lua_pushboolean(state, value);
}
inline void pushArgument(lua_State* state, std::nullptr_t)
{
    lua_pushnil(state);
}
inline void pushArgument(lua_State* state, LuaObject* object)
{
    pushLuaObject(state, object);
}
// Any other engine object: its peer when it has a Lua face, else a light userdata of its
// address; nil for null.
void pushArgument(lua_State* state, Interface* object);

template <typename... Args> LuaVar LuaVar::callWith(const Args&... arguments) const
{
    lua_State* state = rawState();
    if (!state)
        return LuaVar();
    const int savedTop = lua_gettop(state);
    // Room for the message handler, the function and its arguments.
    if (!lua_checkstack(state, static_cast<int>(sizeof...(Args)) + 3))
        return nilLike();
    LuaState::pushErrorHandler(m_State, state);
    pushValue();
    (pushArgument(state, arguments), ...);
    return callProtected(m_State, static_cast<int>(sizeof...(Args)), savedTop, this, nullptr);
}

template <typename... Args> LuaVar LuaVarProxy::callWith(const Args&... arguments) const
{
    lua_State* state = rawState();
    if (!state)
        return LuaVar();
    const int savedTop = lua_gettop(state);
    if (!lua_checkstack(state, static_cast<int>(sizeof...(Args)) + 3))
        return m_Table.nilLike();
    LuaState::pushErrorHandler(m_Table.getState(), state);
    push();
    (pushArgument(state, arguments), ...);
    return callProtected(m_Table.getState(), static_cast<int>(sizeof...(Args)), savedTop, nullptr, this);
}

} // namespace VQ2
