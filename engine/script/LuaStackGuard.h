#pragma once

#include <lua.hpp>

namespace VQ2 {

// Puts a Lua stack back to the height it had when the guard was made, on every way out of a
// scope. A null state is allowed and guards nothing.
class LuaStackGuard {
public:
    explicit LuaStackGuard(lua_State* state) : m_State(state), m_Top(state ? lua_gettop(state) : 0) {}
    ~LuaStackGuard()
    {
        if (m_State)
            lua_settop(m_State, m_Top);
    }

    LuaStackGuard(const LuaStackGuard&) = delete;
    LuaStackGuard& operator=(const LuaStackGuard&) = delete;

    int top() const { return m_Top; }

private:
    lua_State* m_State;
    int m_Top;
};

} // namespace VQ2
