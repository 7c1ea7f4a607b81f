/*
 * Connects raw Lua stack values with engine objects and fills the class tables of scripts. Native
 * functions find their object through interfaceAt, and stateFor gives them the state on which
 * valueAt builds a LuaVar. Registration runs the other way: registerScriptClass makes a class
 * table, then the setter helpers store functions in it with raw access. Stack guards bracket the
 * raw pushes in these helpers, so their early exits and leftovers do not unbalance the caller's
 * stack.
 */
#include "scene/ModifierLuaBinding.h"

#include "app/Application.h"
#include "scene/GameNode.h"
#include "script/LuaCall.h"
#include "script/LuaObject.h"
#include "script/LuaStackGuard.h"

namespace VQ2 {
namespace ModifierLuaBinding {

Interface* interfaceAt(lua_State* state, int index)
{
    // The address is later cast straight to Interface without adjustment, so whoever stores it
    // must store an Interface pointer and not a pointer to another base of the object.
    void* address = nullptr;
    if (lua_istable(state, index)) {
        LuaStackGuard guard(state);
        lua_pushstring(state, "__cpp");
        // Pushing the key moved relative indices by one: -1 now has to be read as -2. Positive
        // indices and pseudo-indices such as the registry stay as they are. The raw read skips
        // metamethods, so only the table's own field counts, not one found through its class.
        lua_rawget(state, index < 0 && index > LUA_REGISTRYINDEX ? index - 1 : index);
        if (lua_islightuserdata(state, -1))
            address = lua_touserdata(state, -1);
    } else if (lua_islightuserdata(state, index)) {
        address = lua_touserdata(state, index);
    }
    // A kept address of an object that died is no object.
    return address && !LuaObject::isGone(address) ? static_cast<Interface*>(address) : nullptr;
}

void reportMissingSelf(lua_State* state, const char* function)
{
    // Only reports and then returns; no Lua error is raised, so the calling function must itself
    // stop when it has no object.
    LuaState::report(std::string("The function was called without its object (call it with a colon).\n") + function +
                     "\n" + LuaState::describeStack(state));
}

int invalidCall(lua_State* state)
{
    LuaState::report("Invalid call. You shouldn't be calling this function.\n" + LuaState::describeStack(state));
    return 0;
}

int toStringFunction(lua_State* state)
{
    std::unique_ptr<LuaState> holder;
    const std::string text = luaValueToString(valueAt(state, stateFor(state, holder), 1));
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

LuaState* stateFor(lua_State* state, std::unique_ptr<LuaState>& holder)
{
    Application* application = getApplication();
    LuaState* own = application ? application->getLuaState() : nullptr;
    // The comparison is by lua_State pointer. A coroutine has a pointer of its own, so a call from
    // inside one takes the wrapping path below even in the application's interpreter.
    if (own && own->rawState() == state)
        return own;
    // The holder owns the new state, so the returned pointer is valid only as long as the caller's
    // holder lives.
    holder.reset(LuaState::create(state));
    return holder.get();
}

LuaVar registerScriptClass(LuaState* state, const std::string& name, const std::string& base)
{
    if (!state || !state->rawState())
        return LuaVar();
    const LuaVar globals = LuaVar::globalsOf(state);
    const LuaVar create = globals.getField("createCppClass");
    const LuaVar setup = globals.getField("setupMetatable");
    if (!create.isCallable() || !setup.isCallable())
        return LuaVar(state);
    // The class has to be created before its metatable is set up, and the table is fetched only
    // after both. A class without a base passes one argument, not an empty second one.
    create.callWithString(name);
    if (base.empty())
        setup.callWithString(name);
    else
        setup.call(name, base);
    LuaVar classTable = state->getClass(name);
    // Metamethods are not inherited through "__index": every class carries its own.
    setFunction(classTable, "__tostring", toStringFunction);
    return classTable;
}

bool scriptClassExists(LuaState* state, const std::string& name)
{
    return state && state->rawState() && state->getClass(name).toBoolean();
}

namespace {

// Pushes the function value: a plain C function or a value the bridge made.
void pushFunctionValue(lua_State* state, lua_CFunction function, const LuaVar* value)
{
    if (value)
        value->pushValue();
    else
        lua_pushcfunction(state, function);
}

void rawSetFunction(LuaVar& table, const char* name, lua_CFunction function, const LuaVar* value)
{
    lua_State* state = table.rawState();
    // A value of another interpreter is refused, because it would be pushed on that interpreter's
    // stack and the store below would then take the wrong slots.
    if (!state || !table.isTable() || (value && value->rawState() != state))
        return;
    LuaStackGuard guard(state);
    table.pushValue();
    lua_pushstring(state, name);
    pushFunctionValue(state, function, value);
    // With the name and the value on top, the table sits at -3. The raw store skips any
    // "__newindex" of the class table, so the function lands in this very table.
    lua_rawset(state, -3);
}

// One function value under two names: the method and the property entry compare equal.
void setTwice(LuaVar& first, const char* firstName, LuaVar& second, const char* secondName, lua_CFunction function,
              const LuaVar* wrapped)
{
    lua_State* state = first.rawState();
    if (!state || !first.isTable() || !second.isTable() || (wrapped && wrapped->rawState() != state))
        return;
    LuaStackGuard guard(state);
    pushFunctionValue(state, function, wrapped);
    // The absolute index stays right while more values are pushed. Each store uses up its name and
    // its copy but leaves the table behind; the guard removes these leftovers at the end.
    const int value = lua_gettop(state);
    first.pushValue();
    lua_pushstring(state, firstName);
    lua_pushvalue(state, value);
    lua_rawset(state, -3);
    second.pushValue();
    lua_pushstring(state, secondName);
    lua_pushvalue(state, value);
    lua_rawset(state, -3);
}

} // namespace

void setFunction(LuaVar& table, const char* name, lua_CFunction function)
{
    rawSetFunction(table, name, function, nullptr);
}

void setFunction(LuaVar& table, const char* name, const LuaVar& function)
{
    rawSetFunction(table, name, nullptr, &function);
}

void setGetter(LuaVar& classTable, const char* property, const char* method, lua_CFunction function)
{
    LuaVar getters = classTable.getGetters();
    setTwice(classTable, method, getters, property, function, nullptr);
}

void setGetter(LuaVar& classTable, const char* property, const char* method, const LuaVar& function)
{
    LuaVar getters = classTable.getGetters();
    setTwice(classTable, method, getters, property, nullptr, &function);
}

void setSetter(LuaVar& classTable, const char* property, const char* method, const LuaVar& function)
{
    LuaVar setters = classTable.getSetters();
    setTwice(classTable, method, setters, property, nullptr, &function);
}

void setSetter(LuaVar& classTable, const char* property, const char* method, lua_CFunction function)
{
    LuaVar setters = classTable.getSetters();
    setTwice(classTable, method, setters, property, function, nullptr);
}

LuaVar valueAt(lua_State* state, LuaState* owner, int index)
{
    // The copy is what popFromStack takes off, so the original stays in its slot.
    lua_pushvalue(state, index);
    LuaVar value(owner);
    value.popFromStack();
    return value;
}

void setReadOnly(LuaVar& classTable, const char* property)
{
    LuaVar setters = classTable.getSetters();
    // A write to the property reaches invalidCall through the setter entry, which reports it and
    // stores nothing.
    setFunction(setters, property, invalidCall);
}

LuaVar globalTable(LuaState* state, const char* name)
{
    LuaVar globals = LuaVar::globalsOf(state);
    LuaVar table = globals.getField(name);
    // A global of this name that is no table is replaced by a new table, and its old value is
    // lost.
    if (!table.isTable()) {
        table = state->newTable();
        globals[name] = table;
    }
    return table;
}

void pushNode(lua_State* state, GameNode* node)
{
    pushLuaObject(state, dynamic_cast<LuaObject*>(node));
}

} // namespace ModifierLuaBinding
} // namespace VQ2
