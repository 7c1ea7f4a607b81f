#pragma once

#include "script/LuaState.h"
#include "script/LuaVar.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace VQ2Test {

// One fresh interpreter per test. Every test must leave its stack as it found it: empty.
class LuaFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        VQ2::LuaState::setReportSink([this](const std::string& text) { reports.push_back(text); });
    }
    void TearDown() override
    {
        if (lua.rawState()) {
            EXPECT_EQ(lua_gettop(L()), 0) << "a Lua operation left values on the stack";
        }
        VQ2::LuaState::setReportSink(nullptr);
    }

    lua_State* L() const { return lua.rawState(); }
    VQ2::LuaVar eval(const std::string& expression) { return lua.doString("return " + expression); }
    void run(const std::string& source) { lua.doString(source); }
    // References held in the registry: its positive integer keys less the freed ones (the chain of
    // the library's references, and the slots set to false that the engine keeps for reuse).
    int registrySize() const
    {
        std::set<lua_Integer> freed;
        lua_rawgeti(L(), LUA_REGISTRYINDEX, 0);
        while (lua_isnumber(L(), -1) && lua_tointeger(L(), -1) > 0 && freed.insert(lua_tointeger(L(), -1)).second) {
            const int next = static_cast<int>(lua_tointeger(L(), -1));
            lua_pop(L(), 1);
            lua_rawgeti(L(), LUA_REGISTRYINDEX, next);
        }
        lua_pop(L(), 1);
        int live = 0;
        lua_pushnil(L());
        while (lua_next(L(), LUA_REGISTRYINDEX) != 0) {
            const bool freedSlot = lua_type(L(), -1) == LUA_TBOOLEAN && !lua_toboolean(L(), -1);
            lua_pop(L(), 1);
            if (!freedSlot && lua_type(L(), -1) == LUA_TNUMBER && lua_tointeger(L(), -1) > 0 &&
                !freed.count(lua_tointeger(L(), -1)))
                ++live;
        }
        return live;
    }

    VQ2::LuaState lua;
    std::vector<std::string> reports;
};

} // namespace VQ2Test
