#pragma once
// How the game talks to its scripts: calls of Lua global functions by name, one wrapper per
// argument shape, and readers of the values the scripts give back. Every call is protected: a
// missing function or a script error is absorbed and the caller goes on. The play scene makes most
// of these calls, hence the namespace's name.

#include "script/LuaVar.h"

#include <string>

namespace VQ2 {
class GameNode;
class LuaObject;
} // namespace VQ2

namespace SceneScript {

// The value of the Lua global of that name at the time of the call; nil when it is not defined
// or there is no Lua state.
VQ2::LuaVar global(const std::string& name);

// The call wrappers: the function's value and the arguments, in order; the call's first result.
// Objects arrive as their Lua peers (nil for null), numbers as Lua numbers, flags as booleans.
using Object = VQ2::LuaObject*;
VQ2::LuaVar call(const VQ2::LuaVar& function);
VQ2::LuaVar call(const VQ2::LuaVar& function, Object a);
VQ2::LuaVar call(const VQ2::LuaVar& function, Object a, Object b);
VQ2::LuaVar call(const VQ2::LuaVar& function, Object a, Object b, Object c);
VQ2::LuaVar call(const VQ2::LuaVar& function, Object a, Object b, Object c, Object d);
VQ2::LuaVar call(const VQ2::LuaVar& function, Object a, Object b, double number);
VQ2::LuaVar call(const VQ2::LuaVar& function, Object a, double first, double second, Object b);
VQ2::LuaVar call(const VQ2::LuaVar& function, Object a, Object b, double first, double second, Object c);
VQ2::LuaVar callWithFlag(const VQ2::LuaVar& function, Object a, Object b, bool flag);
VQ2::LuaVar call(const VQ2::LuaVar& function, double first, double second);
VQ2::LuaVar call(const VQ2::LuaVar& function, const std::string& text);

// The same, looking the global up by name first.
template <typename... Args> VQ2::LuaVar callGlobal(const std::string& name, Args... arguments)
{
    return call(global(name), arguments...);
}

// Value readers. A missing table or field reads nil.
VQ2::LuaVar field(const VQ2::LuaVar& table, const char* name);
VQ2::LuaVar widthOf(const VQ2::LuaVar& table);
VQ2::LuaVar heightOf(const VQ2::LuaVar& table);
VQ2::LuaVar moveInFrontOfOf(const VQ2::LuaVar& table);
// True only when the value is a string equal to the text.
bool equalsText(const VQ2::LuaVar& value, const std::string& text);
// A number or numeric text as a float; anything else 0.
float toFloat(const VQ2::LuaVar& value);
// A boolean as "true"/"false", a number in decimal, a text unchanged, anything else empty.
std::string toText(const VQ2::LuaVar& value);

// Publishes the node as the Lua global "gLocation" (nil for null).
void publishLocation(VQ2::GameNode* node);

} // namespace SceneScript
