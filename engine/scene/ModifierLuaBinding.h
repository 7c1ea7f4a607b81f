#pragma once

#include "core/Interface.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "script/LuaWrapper.h"

#include <lua.hpp>

#include <functional>
#include <memory>
#include <string>

namespace VQ2 {

class GameNode;

// Small binding helpers shared by the Lua faces of the modifier classes.
namespace ModifierLuaBinding {

// The engine object behind a Lua value at a stack index: a peer's "__cpp" or a light userdata.
Interface* interfaceAt(lua_State* state, int index);

template <typename T> T* objectAt(lua_State* state, int index)
{
    return dynamic_cast<T*>(interfaceAt(state, index));
}

// Composes the report of a call without its object (code -100), kept by the bridge's sink.
void reportMissingSelf(lua_State* state, const char* function);

// The object of a method call (the first argument), or null after reporting the call.
template <typename T> T* selfAt(lua_State* state, const char* function)
{
    T* object = objectAt<T>(state, 1);
    if (!object)
        reportMissingSelf(state, function);
    return object;
}
// The report of a setter that must not be called (read-only properties).
int invalidCall(lua_State* state);

// "__tostring" of the modifier classes: the debug text of the object behind a peer.
int toStringFunction(lua_State* state);

// The state that LuaVars of this interpreter are built on: the application's when it runs this
// interpreter, else a wrapping state kept in holder.
LuaState* stateFor(lua_State* state, std::unique_ptr<LuaState>& holder);

// A copy of the value at the stack index (the stack is left as it is).
LuaVar valueAt(lua_State* state, LuaState* owner, int index);

// Creates a script class through the engine's class functions (createCppClass, then
// setupMetatable with the base when there is one) and gives its class table; nil when the
// class functions are missing.
LuaVar registerScriptClass(LuaState* state, const std::string& name, const std::string& base);
bool scriptClassExists(LuaState* state, const std::string& name);

// Stores a native function, or a function value of the table's interpreter, under the name.
void setFunction(LuaVar& table, const char* name, lua_CFunction function);
void setFunction(LuaVar& table, const char* name, const LuaVar& function);
// The same function as the method and as the property's getter or setter entry.
void setGetter(LuaVar& classTable, const char* property, const char* method, lua_CFunction function);
void setSetter(LuaVar& classTable, const char* property, const char* method, lua_CFunction function);
void setGetter(LuaVar& classTable, const char* property, const char* method, const LuaVar& function);
void setSetter(LuaVar& classTable, const char* property, const char* method, const LuaVar& function);

// The bridge's wrapper of a native function as a Lua value of the state (nil without one).
// A method's first parameter is its object: a call without it is reported and does nothing.
template <typename R, typename... Args>
LuaVar wrapped(LuaState* state, std::function<R(Args...)> function, bool isMethod = false)
{
    LuaVar value(state);
    if (!state || !state->rawState())
        return value;
    LuaBind::pushWrapper<R, Args...>(state, std::move(function), isMethod);
    value.popFromStack();
    return value;
}
template <typename R, typename C, typename... Args>
LuaVar wrappedMethod(LuaState* state, std::function<R(C*, Args...)> function)
{
    return wrapped<R, C*, Args...>(state, std::move(function), true);
}
// A read-only property: its setter entry changes nothing.
void setReadOnly(LuaVar& classTable, const char* property);

// The named global table, made when missing.
LuaVar globalTable(LuaState* state, const char* name);

// Pushes a node as its peer; nil when it has none.
void pushNode(lua_State* state, GameNode* node);

} // namespace ModifierLuaBinding

} // namespace VQ2
