/*
 * Carries calls and values between the game and its Lua scripts. A caller fetches a function with
 * global, passes it to the call overload that fits its arguments, and turns the result into a C++
 * value with the readers below. The Lua state is fetched anew each time it is needed, so nothing
 * here has to be set up first or dropped when the state goes.
 */
#include "dialogs/GameScript.h"

#include "app/Application.h"
#include "scene/GameNode.h"
#include "script/LuaCall.h"
#include "script/LuaState.h"

namespace SceneScript {

namespace {

// A state object whose raw Lua state is missing counts as no state, which leaves callers a single
// null test.
VQ2::LuaState* luaState()
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::LuaState* state = application ? application->getLuaState() : nullptr;
    return state && state->rawState() ? state : nullptr;
}

} // namespace

VQ2::LuaVar global(const std::string& name)
{
    VQ2::LuaState* state = luaState();
    return state ? state->getGlobals().getField(name) : VQ2::LuaVar();
}

// A nil or empty value is called too: the protected call absorbs it as a failed call.
VQ2::LuaVar call(const VQ2::LuaVar& function)
{
    return function.callWith();
}

VQ2::LuaVar call(const VQ2::LuaVar& function, Object a)
{
    return function.callWith(a);
}

VQ2::LuaVar call(const VQ2::LuaVar& function, Object a, Object b)
{
    return function.callWith(a, b);
}

VQ2::LuaVar call(const VQ2::LuaVar& function, Object a, Object b, Object c)
{
    return function.callWith(a, b, c);
}

VQ2::LuaVar call(const VQ2::LuaVar& function, Object a, Object b, Object c, Object d)
{
    return function.callWith(a, b, c, d);
}

VQ2::LuaVar call(const VQ2::LuaVar& function, Object a, Object b, double number)
{
    return function.callWith(a, b, number);
}

VQ2::LuaVar call(const VQ2::LuaVar& function, Object a, double first, double second, Object b)
{
    return function.callWith(a, first, second, b);
}

VQ2::LuaVar call(const VQ2::LuaVar& function, Object a, Object b, double first, double second, Object c)
{
    return function.callWith(a, b, first, second, c);
}

// It has its own name because a bool passed to call after two objects would convert to double and
// reach the script as a number. Lua takes the number 0 as true, so a false flag would then read as
// true.
VQ2::LuaVar callWithFlag(const VQ2::LuaVar& function, Object a, Object b, bool flag)
{
    return function.callWith(a, b, flag);
}

VQ2::LuaVar call(const VQ2::LuaVar& function, double first, double second)
{
    return function.callWith(first, second);
}

VQ2::LuaVar call(const VQ2::LuaVar& function, const std::string& text)
{
    return function.callWith(text);
}

VQ2::LuaVar field(const VQ2::LuaVar& table, const char* name)
{
    // The test comes first so that a value that is no table, such as the result of a failed call,
    // is not indexed. Readers can therefore be chained on a call's result without a check in
    // between.
    if (table.isTable())
        return table.getField(name);
    VQ2::LuaState* state = luaState();
    return state ? VQ2::LuaVar::fromCString(state, nullptr) : VQ2::LuaVar();
}

VQ2::LuaVar widthOf(const VQ2::LuaVar& table)
{
    return field(table, "width");
}

VQ2::LuaVar heightOf(const VQ2::LuaVar& table)
{
    return field(table, "height");
}

VQ2::LuaVar moveInFrontOfOf(const VQ2::LuaVar& table)
{
    return field(table, "moveInFrontOf");
}

bool equalsText(const VQ2::LuaVar& value, const std::string& text)
{
    return value.isString() && value.toString() == text;
}

float toFloat(const VQ2::LuaVar& value)
{
    return static_cast<float>(value.toNumber());
}

std::string toText(const VQ2::LuaVar& value)
{
    return value.toUTF8String();
}

void publishLocation(VQ2::GameNode* node)
{
    VQ2::LuaState* state = luaState();
    if (!state)
        return;
    VQ2::LuaVar globals = state->getGlobals();
    // A node without a Lua peer is published as nil too. The global is overwritten in both
    // branches, so the node of an earlier location does not stay visible to scripts.
    if (node && node->getLuaVar().rawState())
        globals["gLocation"] = node->getLuaVar();
    else
        globals["gLocation"] = nullptr;
}

} // namespace SceneScript
