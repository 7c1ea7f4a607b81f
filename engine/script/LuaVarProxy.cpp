/*
 * Turns reads and writes of one table slot into moves on the Lua stack. A write pushes exactly one
 * value and hands it to assignFromStack, which slips the table and the key under it and stores it,
 * so the stack ends as it began. A read leaves just the result. With an unbound table neither
 * pushes anything, so the writers test rawState before they push.
 */
#include "script/LuaVarProxy.h"

#include "script/LuaObject.h"
#include "script/LuaStackGuard.h"

namespace VQ2 {

void LuaVarProxy::pushKey(lua_State* state) const
{
    if (isTextKey())
        lua_pushlstring(state, keyData(), static_cast<size_t>(m_KeyLength));
    else
        pushArgument(state, m_Key);
}

void LuaVarProxy::push() const
{
    lua_State* state = rawState();
    if (!state)
        return;
    if (isTextKey() && m_Table.getRef() == LuaVar::kGlobalsRef) {
        // The globals are reachable in place: no copy of the table on the stack.
        LuaVar::getField(state, LUA_GLOBALSINDEX, keyData(), static_cast<size_t>(m_KeyLength));
        return;
    }
    m_Table.pushValue();
    pushKey(state);
    LuaVar::getTable(state, -2);
    lua_remove(state, -2);
}

void LuaVarProxy::assignFromStack()
{
    lua_State* state = rawState();
    if (!state)
        return;
    // [value] -> [table, key, value]
    m_Table.pushValue();
    lua_insert(state, -2);
    // The key lands on top of the value, and the next insert swaps them: [table, value, key]
    // becomes [table, key, value].
    pushKey(state);
    lua_insert(state, -2);
    LuaVar::setTable(state, -3);
    lua_pop(state, 1);
}

LuaVarProxy& LuaVarProxy::operator=(const LuaVar& value)
{
    if (lua_State* state = rawState()) {
        pushArgument(state, value);
        assignFromStack();
    }
    return *this;
}

LuaVarProxy& LuaVarProxy::operator=(const LuaVarProxy& other)
{
    if (lua_State* state = rawState()) {
        // Both slots must share this very stack for push to put the value on it; a slot of another
        // state, or an unbound one, stores nil. Either way one value waits for assignFromStack.
        if (other.rawState() == state)
            other.push();
        else
            lua_pushnil(state);
        assignFromStack();
    }
    return *this;
}

LuaVarProxy& LuaVarProxy::operator=(bool value)
{
    if (lua_State* state = rawState()) {
        lua_pushboolean(state, value);
        assignFromStack();
    }
    return *this;
}

LuaVarProxy& LuaVarProxy::operator=(int value)
{
    return *this = static_cast<double>(value);
}

LuaVarProxy& LuaVarProxy::operator=(double value)
{
    if (lua_State* state = rawState()) {
        lua_pushnumber(state, value);
        assignFromStack();
    }
    return *this;
}

LuaVarProxy& LuaVarProxy::operator=(const char* text)
{
    if (lua_State* state = rawState()) {
        pushArgument(state, text);
        assignFromStack();
    }
    return *this;
}

LuaVarProxy& LuaVarProxy::operator=(const std::string& text)
{
    if (lua_State* state = rawState()) {
        pushArgument(state, text);
        assignFromStack();
    }
    return *this;
}

LuaVarProxy& LuaVarProxy::operator=(const void* address)
{
    if (lua_State* state = rawState()) {
        if (address) {
            LuaObject::reuseAddress(address);
            lua_pushlightuserdata(state, const_cast<void*>(address));
        } else {
            lua_pushnil(state);
        }
        assignFromStack();
    }
    return *this;
}

LuaVarProxy& LuaVarProxy::operator=(std::nullptr_t)
{
    setNil();
    return *this;
}

void LuaVarProxy::setNil()
{
    if (lua_State* state = rawState()) {
        lua_pushnil(state);
        assignFromStack();
    }
}

void LuaVarProxy::setNewTable()
{
    if (lua_State* state = rawState()) {
        lua_createtable(state, 0, 0);
        assignFromStack();
    }
}

void LuaVarProxy::ensureTable()
{
    // False for an unbound slot too; a slot holding another value, even false, is left as it is.
    if (isNil())
        setNewTable();
}

LuaVarProxy LuaVarProxy::operator[](const LuaVar& key)
{
    lua_State* state = rawState();
    if (!state)
        return LuaVarProxy(LuaVar(), key);
    LuaStackGuard guard(state);
    push();
    // Only nil gives way to a table. A plain number in the slot stays, and setTable then ignores
    // writes through the nested slot.
    if (lua_isnil(state, -1)) {
        lua_pop(state, 1);
        setNewTable();
        // Read again: a "__newindex" may have put the table elsewhere.
        push();
    }
    LuaVar inner(m_Table.getState());
    inner.popFromStack();
    return LuaVarProxy(std::move(inner), key);
}

LuaVarProxy LuaVarProxy::operator[](const std::string& key)
{
    // The nil key is a placeholder that is never pushed: the call serves only to read or create
    // the inner table, which the new slot then uses under the text key.
    LuaVarProxy inner = (*this)[LuaVar()];
    return LuaVarProxy(inner.m_Table, key);
}

LuaVarProxy LuaVarProxy::operator[](const char* key)
{
    if (!key)
        return (*this)[LuaVar::fromCString(m_Table.getState(), key)];
    return (*this)[std::string(key)];
}

} // namespace VQ2
