#pragma once
// Reading the tables of the world description (world.lua and its neighbours) from a Lua state.

#include <lua.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace FarwanderData {

// Reads fields of the table on top of the stack; the first fault is kept in error.
class TableReader {
public:
    TableReader(lua_State* state, std::string& error) : m_State(state), m_Error(error) {}

    bool ok() const { return m_Error.empty(); }

    std::string text(const char* field, const std::string& where, bool optional = false)
    {
        lua_getfield(m_State, -1, field);
        std::string value;
        if (lua_type(m_State, -1) == LUA_TSTRING)
            value = lua_tostring(m_State, -1);
        else if (!optional || !lua_isnil(m_State, -1))
            fail(where + ": the field \"" + field + "\" is not a text");
        lua_pop(m_State, 1);
        return value;
    }

    double number(const char* field, const std::string& where)
    {
        lua_getfield(m_State, -1, field);
        double value = 0;
        if (lua_type(m_State, -1) == LUA_TNUMBER)
            value = lua_tonumber(m_State, -1);
        else
            fail(where + ": the field \"" + field + "\" is not a number");
        lua_pop(m_State, 1);
        return value;
    }

    // Whether the table on top of the stack has the field.
    bool has(const char* field)
    {
        lua_getfield(m_State, -1, field);
        const bool present = !lua_isnil(m_State, -1);
        lua_pop(m_State, 1);
        return present;
    }

    // A number that may be absent: the fallback then.
    double number(const char* field, const std::string& where, double fallback)
    {
        return has(field) ? number(field, where) : fallback;
    }

    // A boolean that may be absent (false then).
    bool flag(const char* field, const std::string& where)
    {
        lua_getfield(m_State, -1, field);
        bool value = false;
        if (lua_isboolean(m_State, -1))
            value = lua_toboolean(m_State, -1) != 0;
        else if (!lua_isnil(m_State, -1))
            fail(where + ": the field \"" + field + "\" is not true or false");
        lua_pop(m_State, 1);
        return value;
    }

    // Calls each(index) with element index (1-based) of the sequence on top of the stack.
    template <typename Each> void elements(Each each)
    {
        const int count = static_cast<int>(lua_objlen(m_State, -1));
        for (int i = 1; i <= count && ok(); ++i) {
            lua_rawgeti(m_State, -1, i);
            each(i);
            lua_pop(m_State, 1);
        }
    }

    // Calls each(index) with element index (1-based) of the sequence field on top of the stack.
    template <typename Each> void sequence(const char* field, const std::string& where, Each each)
    {
        lua_getfield(m_State, -1, field);
        if (lua_istable(m_State, -1))
            elements(each);
        else
            fail(where + ": the field \"" + field + "\" is not a table");
        lua_pop(m_State, 1);
    }

    // Like sequence, and nothing when the field is absent.
    template <typename Each> void optionalSequence(const char* field, const std::string& where, Each each)
    {
        if (has(field))
            sequence(field, where, each);
    }

    // Calls each(key) with every text key of the table field on top of the stack, its value on top,
    // in the order of the keys; nothing when the field is absent.
    template <typename Each> void optionalEntries(const char* field, const std::string& where, Each each)
    {
        if (!has(field))
            return;
        lua_getfield(m_State, -1, field);
        if (!lua_istable(m_State, -1)) {
            fail(where + ": the field \"" + field + "\" is not a table");
            lua_pop(m_State, 1);
            return;
        }
        std::vector<std::string> keys;
        lua_pushnil(m_State);
        while (lua_next(m_State, -2) != 0) {
            if (lua_type(m_State, -2) == LUA_TSTRING)
                keys.push_back(lua_tostring(m_State, -2));
            else
                fail(where + ": a key of \"" + field + "\" is not a text");
            lua_pop(m_State, 1);
        }
        std::sort(keys.begin(), keys.end());
        for (const std::string& key : keys) {
            if (!ok())
                break;
            lua_getfield(m_State, -1, key.c_str());
            each(key);
            lua_pop(m_State, 1);
        }
        lua_pop(m_State, 1);
    }

    // Element index (1-based) of the table on top of the stack, which must be a text.
    std::string textAt(int index, const std::string& where)
    {
        lua_rawgeti(m_State, -1, index);
        std::string value;
        if (lua_type(m_State, -1) == LUA_TSTRING)
            value = lua_tostring(m_State, -1);
        else
            fail(where + ": entry " + std::to_string(index) + " is not a text");
        lua_pop(m_State, 1);
        return value;
    }

    std::vector<std::string> texts(const char* field, const std::string& where)
    {
        std::vector<std::string> values;
        sequence(field, where, [&](int i) {
            if (lua_type(m_State, -1) == LUA_TSTRING)
                values.push_back(lua_tostring(m_State, -1));
            else
                fail(where + ": entry " + std::to_string(i) + " of \"" + field + "\" is not a text");
        });
        return values;
    }

    std::vector<double> numbers(const char* field, const std::string& where)
    {
        std::vector<double> values;
        sequence(field, where, [&](int i) {
            if (lua_type(m_State, -1) == LUA_TNUMBER)
                values.push_back(lua_tonumber(m_State, -1));
            else
                fail(where + ": entry " + std::to_string(i) + " of \"" + field + "\" is not a number");
        });
        return values;
    }

    bool isTable() const { return lua_istable(m_State, -1); }

    void fail(const std::string& message)
    {
        if (m_Error.empty())
            m_Error = message;
    }

    lua_State* state() const { return m_State; }

private:
    lua_State* m_State;
    std::string& m_Error;
};

} // namespace FarwanderData
