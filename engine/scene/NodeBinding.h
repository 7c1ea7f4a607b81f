#pragma once
// A small binding of native node functions as Lua closures: each closure carries the Lua state
// it was made for as its upvalue, converts its arguments by the parameter types of the native
// function, checks the node it is called on and pushes the result. It follows the bridge's
// conventions (argument kinds, the -100 report for a missing node, named x and y, extra
// arguments packed into one table) so that the method tables can move to the bridge's wrappers
// without changing their behaviour.

#include "scene/GameNode.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace VQ2 {
namespace NodeBinding {

// Composes the report of a bad call (code -100: no node behind self; 1 or more: the position
// of the bad argument) and hands it to the Lua state's report sink; nothing is shown.
void reportArgumentError(int code, const std::string& detail);
// The setter of a read-only property: reports and changes nothing.
int invalidCall(lua_State* state);

// The node behind a Lua value (a peer's "__cpp" or a light userdata), or null.
inline GameNode* toNode(const LuaVar& value)
{
    return dynamic_cast<GameNode*>(value.getInterface());
}

inline int truncateToInt(double number)
{
    if (std::isnan(number))
        return 0;
    if (number <= -2147483648.0)
        return INT32_MIN;
    if (number >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int>(number);
}

template <typename T> struct Arg;
template <> struct Arg<float> {
    static float from(const LuaVar& v) { return static_cast<float>(v.toNumber()); }
};
template <> struct Arg<int> {
    static int from(const LuaVar& v) { return truncateToInt(v.toNumber()); }
};
template <> struct Arg<bool> {
    static bool from(const LuaVar& v) { return v.toBoolean(); }
};
template <> struct Arg<std::string> {
    static std::string from(const LuaVar& v) { return v.toString(); }
};
template <> struct Arg<LuaVar> {
    static LuaVar from(const LuaVar& v) { return v; }
};
template <> struct Arg<GameNode*> {
    static GameNode* from(const LuaVar& v) { return toNode(v); }
};

inline void pushResult(lua_State* state, float value)
{
    lua_pushnumber(state, value);
}
inline void pushResult(lua_State* state, int value)
{
    lua_pushnumber(state, value);
}
inline void pushResult(lua_State* state, bool value)
{
    lua_pushboolean(state, value);
}
inline void pushResult(lua_State* state, const std::string& value)
{
    lua_pushstring(state, value.c_str());
}
inline void pushResult(lua_State* state, const LuaVar& value)
{
    if (value.rawState() == state)
        value.pushValue();
    else
        lua_pushnil(state);
}
void pushResult(lua_State* state, GameNode* node);

template <typename T> using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

// Reads the call's arguments (after the closure's own state is known) into LuaVars, by the
// bridge's rules for one, two and three parameters.
struct Arguments {
    LuaState* owner;
    lua_State* state;
    int count;

    LuaVar at(int index) const
    {
        LuaVar value(owner);
        if (index <= count) {
            lua_pushvalue(state, index);
            value.popFromStack();
        } else {
            value.setNil();
        }
        return value;
    }
    // The remaining arguments from index on as one table (a lone table is itself).
    LuaVar tableFrom(int index) const
    {
        if (count == index && lua_istable(state, index))
            return at(index);
        LuaVar table(owner);
        table.setNewTable();
        for (int i = index; i <= count; ++i)
            table[i - index + 1] = at(i);
        return table;
    }
};

template <auto Function, bool NamedXY = false> struct Bind;

// A function whose first parameter is the node (self).
template <typename R, typename... A, R (*Function)(GameNode*, A...), bool NamedXY> struct Bind<Function, NamedXY> {
    static constexpr size_t kCount = sizeof...(A);

    static int call(lua_State* state)
    {
        auto* owner = static_cast<LuaState*>(lua_touserdata(state, lua_upvalueindex(1)));
        if (!owner)
            return 0;
        // Called from a coroutine: its arguments are on its own stack, not the main one.
        std::unique_ptr<LuaState> thread;
        if (state != owner->rawState()) {
            thread.reset(LuaState::create(state));
            owner = thread.get();
        }
        Arguments arguments{owner, state, lua_gettop(state)};
        GameNode* self = toNode(arguments.at(1));
        LuaVar values[kCount > 0 ? kCount : 1];
        fetch(arguments, values);
        if (!self) {
            reportArgumentError(-100, std::string());
            return pushZero(state);
        }
        return invoke(state, self, values, std::index_sequence_for<A...>());
    }

private:
    static void fetch(const Arguments& arguments, LuaVar* values)
    {
        if constexpr (kCount == 1) {
            // A lone table after self is the value; further arguments are packed into one table.
            if (arguments.count >= 3 && lua_istable(arguments.state, 1))
                values[0] = arguments.tableFrom(2);
            else
                values[0] = arguments.at(2);
        } else if constexpr (kCount == 2) {
            if (NamedXY && arguments.count == 2 && lua_istable(arguments.state, 2)) {
                const LuaVar table = arguments.at(2);
                values[0] = named(table, "x", 2);
                values[1] = named(table, "y", 3);
            } else {
                values[0] = arguments.at(2);
                values[1] = arguments.at(3);
            }
        }
    }

    static LuaVar named(const LuaVar& table, const char* name, int position)
    {
        LuaVar value = table.getField(name);
        if (value.isNil())
            value = table.get(position);
        return value;
    }

    template <size_t... I>
    static int invoke(lua_State* state, GameNode* self, LuaVar* values, std::index_sequence<I...>)
    {
        (void)values;
        if constexpr (std::is_void_v<R>) {
            Function(self, Arg<Plain<A>>::from(values[I])...);
            return 0;
        } else {
            pushResult(state, Function(self, Arg<Plain<A>>::from(values[I])...));
            return 1;
        }
    }

    static int pushZero(lua_State* state)
    {
        if constexpr (std::is_void_v<R>) {
            return 0;
        } else {
            if constexpr (std::is_same_v<Plain<R>, bool>)
                lua_pushboolean(state, 0);
            else if constexpr (std::is_arithmetic_v<Plain<R>>)
                lua_pushnumber(state, 0);
            else if constexpr (std::is_same_v<Plain<R>, std::string>)
                lua_pushstring(state, "");
            else
                lua_pushnil(state);
            return 1;
        }
    }
};

// Pushes a closure of the bound function carrying the Lua state.
inline LuaVar makeClosure(LuaState* owner, lua_CFunction function)
{
    LuaVar closure(owner);
    lua_State* state = owner ? owner->rawState() : nullptr;
    if (!state)
        return closure;
    lua_pushlightuserdata(state, owner);
    lua_pushcclosure(state, function, 1);
    closure.popFromStack();
    return closure;
}

} // namespace NodeBinding
} // namespace VQ2
