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

// The same once the message handler stands at the stack index handler, right below the function
// and its arguments, on the owner's interpreter, state (the call helpers push it first). The
// called function is described from the LuaVar or the slot, only when the call fails.
//
// Inline up to the common end, a call that worked and gave at most one value; the rest goes to
// collectResults.
[[gnu::always_inline]] inline LuaVar callProtected(LuaState* owner, lua_State* state, int handler, int argumentCount,
                                                   int savedTop, const LuaVar* function, const LuaVarProxy* slot);

// The end of a call that failed (status) or gave several values, into result.
void collectResults(LuaVar& result, lua_State* state, int status, int handler, int savedTop, const LuaVar* function,
                    const LuaVarProxy* slot);

// Whether the stack, now top values high, has room for count more. Lua keeps LUA_MINSTACK slots
// above the base of every frame, so a short stack needs no request.
inline bool hasStackRoom(lua_State* state, int top, int count)
{
    return top + count <= LUA_MINSTACK || lua_checkstack(state, count);
}

// Pushes the message handler of every protected call, inline when the owner keeps its reference.
inline void pushCallHandler(LuaState* owner, lua_State* state)
{
    const int ref = owner ? owner->errorHandlerRefFor(state) : -2;
    if (ref >= 0)
        lua_rawgeti(state, LUA_REGISTRYINDEX, ref);
    else
        LuaState::pushErrorHandler(state);
}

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

inline LuaVar callProtected(LuaState* owner, lua_State* state, int handler, int argumentCount, int savedTop,
                            const LuaVar* function, const LuaVarProxy* slot)
{
    const int status = lua_pcall(state, argumentCount, LUA_MULTRET, handler);
    const int results = lua_gettop(state) - handler;
    // One result object on every path, built in the caller's place.
    LuaVar result(owner);
    if (status != 0 || results > 1) {
        collectResults(result, state, status, handler, savedTop, function, slot);
    } else {
        if (results == 1)
            result.holdTop(state); // the stack is cut back below it next
        else
            result.setNil();
        lua_settop(state, savedTop);
    }
    return result;
}

template <typename... Args> LuaVar LuaVar::callWith(const Args&... arguments) const
{
    lua_State* state = rawState();
    if (!state)
        return LuaVar();
    const int savedTop = lua_gettop(state);
    // Room for the message handler, the function and its arguments.
    if (!hasStackRoom(state, savedTop, static_cast<int>(sizeof...(Args)) + 3))
        return nilLike();
    pushCallHandler(m_State, state);
    pushValue();
    (pushArgument(state, arguments), ...);
    return callProtected(m_State, state, savedTop + 1, static_cast<int>(sizeof...(Args)), savedTop, this, nullptr);
}

[[gnu::always_inline]] inline bool LuaVarProxy::beginCall(lua_State* state, int top, int argumentCount) const
{
    if (!hasStackRoom(state, top, argumentCount + 3))
        return false;
    pushCallHandler(m_Table.getState(), state);
    if (isTextKey() && m_Table.getRef() == LuaVar::kGlobalsRef) {
        // A call by name: a global that is there needs no more than a raw read.
        if (m_KeyLength < static_cast<std::ptrdiff_t>(sizeof(m_ShortKey))) {
            LuaState* owner = m_Table.getState();
            const size_t length = static_cast<size_t>(m_KeyLength);
            const int index = owner->shortNameIndex(m_ShortKey, length, m_ShortSlot);
            if (index != 0) {
                lua_State* names = owner->nameStack();
                lua_pushvalue(names, index);
                lua_xmove(names, state, 1);
            } else {
                owner->pushNewShortName(state, m_ShortKey, length, m_ShortSlot);
            }
        } else {
            lua_pushlstring(state, m_LongKey.data(), m_LongKey.size());
        }
        lua_rawget(state, LUA_GLOBALSINDEX);
        if (!lua_isnil(state, -1))
            return true;
        lua_pop(state, 1);
    }
    push();
    return true;
}

template <typename... Args> [[gnu::always_inline]] inline LuaVar LuaVarProxy::callWith(const Args&... arguments) const
{
    lua_State* state = rawState();
    if (!state)
        return LuaVar();
    const int savedTop = lua_gettop(state);
    if (!beginCall(state, savedTop, static_cast<int>(sizeof...(Args))))
        return m_Table.nilLike();
    (pushArgument(state, arguments), ...);
    return callProtected(m_Table.getState(), state, savedTop + 1, static_cast<int>(sizeof...(Args)), savedTop, nullptr,
                         this);
}

} // namespace VQ2
