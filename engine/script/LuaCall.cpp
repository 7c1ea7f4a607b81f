/*
 * Holds the out-of-line half of calls from native code into Lua, and readers that turn Lua values
 * into native ones. A call puts a message handler, the function and its arguments on the stack in
 * that order, and runs protected; a failure or several results end in collectResults, which leaves
 * one LuaVar and cuts the stack back. The fixed-signature call helpers all go through the callWith
 * template, where each argument's type picks the pushArgument overload. The readers report success
 * by their return value and write their output only on success, so a caller can preload a default.
 */
#include "script/LuaCall.h"

#include "core/Interface.h"
#include "script/LuaObject.h"
#include "script/LuaStackGuard.h"

#include <cmath>
#include <cstring>

namespace VQ2 {

namespace {

// Composes the report of a failed call and pops the error value.
void reportFailedCall(lua_State* state, int status, const LuaVar* function, const LuaVarProxy* slot)
{
    std::string report;
    switch (status) {
    case LUA_ERRRUN:
        report = "Lua runtime error. ";
        break;
    case LUA_ERRMEM:
        report = "Lua memory allocation error. ";
        break;
    case LUA_ERRERR:
        report = "Error while running the Lua error handler function. ";
        break;
    default:
        report = "Unknown Lua error. id = " + std::to_string(status) + ". ";
        break;
    }
    // An error value can be of any Lua type; one that is neither string nor number, such as a
    // table, adds no text.
    const int type = lua_type(state, -1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER)
        report += LuaState::errorText(state);
    lua_pop(state, 1);
    const LuaVar called = function ? *function : (slot ? LuaVar(*slot) : LuaVar());
    report += "Called " + called.toDebugString() + "\n";
    report += LuaState::stackDump(state) + "\n";
    LuaState::report(report);
}

} // namespace

void collectResults(LuaVar& result, lua_State* state, int status, int handler, int savedTop, const LuaVar* function,
                    const LuaVarProxy* slot)
{
    // This must come before the count: it pops the error value, so a failed call counts zero
    // results and becomes nil.
    if (status != 0)
        reportFailedCall(state, status, function, slot);
    // The handler still sits below the results: with the handler at 5 and the top at 8, three
    // results stand at 6, 7 and 8.
    const int results = lua_gettop(state) - handler;
    if (results <= 0) {
        result.setNil();
    } else if (results == 1) {
        // The stack is cut back below it next.
        result.holdTop(state);
    } else {
        // The table goes above the results, so handler + i still finds each of them; a nil among
        // them leaves a hole at its index.
        lua_createtable(state, results, 0);
        for (int i = 1; i <= results; ++i) {
            lua_pushvalue(state, handler + i);
            lua_rawseti(state, -2, i);
        }
        result.popFromStack();
    }
    lua_settop(state, savedTop);
}

LuaVar pcall(int argumentCount, const LuaVar& function, int savedTop)
{
    lua_State* state = function.rawState();
    if (!state)
        return LuaVar();
    // With the top at 7 and two arguments the function is at 5; the insert puts the handler at 5
    // and moves the function to 6, so this index is then the handler's.
    const int functionIndex = lua_gettop(state) - argumentCount;
    LuaState::pushErrorHandler(function.getState(), state);
    lua_insert(state, functionIndex);
    return callProtected(function.getState(), state, functionIndex, argumentCount, savedTop, &function, nullptr);
}

void pushLuaObject(lua_State* state, LuaObject* object)
{
    if (!object) {
        lua_pushnil(state);
        return;
    }
    const LuaVar& peer = object->getLuaVar();
    lua_State* home = peer.rawState();
    bool sameInterpreter = home == state;
    if (!sameInterpreter && home) {
        // A coroutine of the same interpreter shares its registry.
        lua_pushvalue(state, LUA_REGISTRYINDEX);
        // The two stacks are different here, so each gets one registry value and each is popped
        // once.
        lua_pushvalue(home, LUA_REGISTRYINDEX);
        sameInterpreter = lua_topointer(state, -1) == lua_topointer(home, -1);
        lua_pop(home, 1);
        lua_pop(state, 1);
    }
    // An object without a peer (made before the Lua state) arrives as nil.
    if (sameInterpreter)
        peer.pushOnto(state);
    else
        lua_pushnil(state);
}

void pushFloat(lua_State* state, float value)
{
    lua_pushnumber(state, value);
}

void pushArgument(lua_State* state, Interface* object)
{
    if (!object) {
        lua_pushnil(state);
        return;
    }
    if (LuaObject* scriptable = dynamic_cast<LuaObject*>(object)) {
        pushLuaObject(state, scriptable);
    } else {
        // A scriptable object may have died at this address earlier; without clearing that mark
        // the bridge would treat the pointer as no object.
        LuaObject::reuseAddress(object);
        lua_pushlightuserdata(state, object);
    }
}

// --- the call helpers ---------------------------------------------------------------------

LuaVar LuaVar::call0() const
{
    return callWith();
}

LuaVar LuaVar::callWithString(const std::string& text) const
{
    return callWith(text);
}

LuaVar LuaVar::call1(LuaObject* node) const
{
    // A null node still counts as an argument and arrives as nil.
    return callWith(node);
}

LuaVar LuaVar::call2(LuaObject* first, LuaObject* second) const
{
    return callWith(first, second);
}

LuaVar LuaVar::call3(LuaObject* node, float x, float y) const
{
    return callWith(node, x, y);
}

LuaVar LuaVar::call(const LuaVar& argument) const
{
    return callWith(argument);
}

LuaVar LuaVar::call(const LuaVar& first, const LuaVar& second) const
{
    return callWith(first, second);
}

LuaVar LuaVar::call(const std::string& first, const std::string& second) const
{
    return callWith(first, second);
}

// Runs the source as the body of a function whose self is this value, so "return self.x" reads its
// field x. The value travels through the global _this, which the chunk clears before the body
// runs, so nested calls do not disturb each other.
LuaVar LuaVar::evalWithSelf(const std::string& source) const
{
    lua_State* state = rawState();
    if (!state)
        return LuaVar();
    LuaStackGuard guard(state);
    LuaVar globals = m_State->getGlobals();
    globals["_this"] = *this;
    // The snippet stands on lines of its own, so that a trailing "--" comment in it cannot
    // swallow the end of the wrapper.
    const std::string chunk = "local _wrapper_func = function(self)\n" + source +
                              "\nend\nlocal _this = _G._this; _G._this = nil; return _wrapper_func(_this)";
    LuaVar result = m_State->doString(chunk);
    // A snippet that does not compile, or a script that broke _G, must not leave _this behind.
    lua_pushstring(state, "_this");
    lua_pushnil(state);
    // The raw write runs no __newindex metamethod and does not depend on the _G field, which a
    // script can replace.
    lua_rawset(state, LUA_GLOBALSINDEX);
    return result;
}

// --- readers --------------------------------------------------------------------------------

namespace {

bool numberOf(const LuaVar& value, double& out)
{
    if (!value.isNumber())
        return false;
    out = value.toNumber();
    return true;
}

// Drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2. The comparisons are negated so
// that NaN, which fails every comparison, enters the first branch and gives 0.
int truncated(double number)
{
    // Out of range (or NaN) would be undefined as an int conversion: clamp it.
    if (!(number > -2147483649.0))
        return std::isnan(number) ? 0 : INT32_MIN;
    // The bound is one past INT32_MAX, so 2147483647.5 still converts, to 2147483647.
    if (!(number < 2147483648.0))
        return INT32_MAX;
    return static_cast<int>(number);
}

} // namespace

bool LuaVar::readBoolField(const std::string& key, bool& out) const
{
    const LuaVar value = getField(key);
    if (!value.isBoolean())
        return false;
    out = value.toBoolean();
    return true;
}

bool LuaVar::readIntField(const std::string& key, int& out) const
{
    double number = 0.0;
    if (!numberOf(getField(key), number))
        return false;
    out = truncated(number);
    return true;
}

bool LuaVar::readNumberField(const std::string& key, float& out) const
{
    double number = 0.0;
    if (!numberOf(getField(key), number))
        return false;
    // Narrowing rounds to the nearest float: 16777217 becomes 16777216.
    out = static_cast<float>(number);
    return true;
}

bool LuaVar::readIndexedNumberField(int index, float& out) const
{
    double number = 0.0;
    if (!numberOf(get(index), number))
        return false;
    out = static_cast<float>(number);
    return true;
}

bool LuaVar::readIndexedIntField(int index, int& out) const
{
    double number = 0.0;
    if (!numberOf(get(index), number))
        return false;
    out = truncated(number);
    return true;
}

bool LuaVar::readStringField(const std::string& key, std::string& out) const
{
    return getField(key).readString(out);
}

bool LuaVar::readUTF8StringField(const std::string& key, std::string& out) const
{
    return getField(key).readString(out);
}

bool LuaVar::readString(std::string& out) const
{
    if (!isString())
        return false;
    out = toString();
    return true;
}

bool LuaVar::readUTF8String(std::string& out) const
{
    return readString(out);
}

// The names must end with a null pointer, which stops the search. Matching is exact and the first
// match wins: with "left", "right", null, the text "right" gives 1 and "Right" gives -1.
int LuaVar::toEnumIndex(const char* const* names) const
{
    std::string text;
    if (!names || !readString(text))
        return -1;
    for (int i = 0; names[i]; ++i) {
        if (text == names[i])
            return i;
    }
    return -1;
}

// Test the result against -1, not for truth: 0 is the first name.
int LuaVar::readEnumField(const std::string& key, const char* const* names) const
{
    return getField(key).toEnumIndex(names);
}

} // namespace VQ2
