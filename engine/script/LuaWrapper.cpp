/*
 * Connects native functions to Lua. A wrapper object lives in a full userdata that is the first
 * upvalue of a C closure; a shared metatable marks such userdata, lets fromClosure recognise them
 * and runs the destructor on collection. Parameters declared through addParameter give names and
 * defaults, which the getArguments methods use to spread a call's stack over one to three LuaVars,
 * from plain positions or a table of named values. The rest reports errors, converts arguments and
 * stores closures in class tables.
 */
#include "script/LuaWrapper.h"

#include "app/Application.h"
#include "script/LuaStackGuard.h"
#include "script/LuaVarProxy.h"

namespace VQ2 {

namespace {

bool sameInterpreter(lua_State* a, lua_State* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    // Coroutines have their own lua_State but share the registry of their interpreter, so the same
    // registry table means the same interpreter.
    lua_pushvalue(a, LUA_REGISTRYINDEX);
    lua_pushvalue(b, LUA_REGISTRYINDEX);
    const bool same = lua_topointer(a, -1) == lua_topointer(b, -1);
    lua_pop(b, 1);
    lua_pop(a, 1);
    return same;
}

void reportWithStack(std::string text)
{
    Application* application = getApplication();
    LuaState* state = application ? application->getLuaState() : nullptr;
    if (state && state->rawState())
        text += state->stackDump();
    LuaState::report(text);
}

} // namespace

// --- the Lua side ----------------------------------------------------------------------------

void LuaWrapperBase::reportNativeFailure(const char* what)
{
    if (what)
        reportWithStack(std::string("Native call failed: ") + what + "\n");
    else
        reportWithStack("Native call failed.\n");
}

namespace {

// The registry key of the wrappers' metatable.
char g_WrapperMetatableKey;

} // namespace

void LuaWrapperBase::pushMetatable(lua_State* state)
{
    lua_pushlightuserdata(state, &g_WrapperMetatableKey);
    lua_rawget(state, LUA_REGISTRYINDEX);
    if (lua_istable(state, -1))
        return;
    // First use: the nil is dropped, and the new metatable is stored under the address of a static
    // variable, a key no string can equal. The rawset takes the key and the copy, leaving the
    // metatable on top as the early return does.
    lua_pop(state, 1);
    lua_createtable(state, 0, 1);
    lua_pushcfunction(state, &LuaWrapperBase::gcMetamethod);
    lua_setfield(state, -2, "__gc");
    lua_pushlightuserdata(state, &g_WrapperMetatableKey);
    lua_pushvalue(state, -2);
    lua_rawset(state, LUA_REGISTRYINDEX);
}

// Ends the wrapper's life in place: Lua owns the memory of the block and frees it itself, so the
// destructor is run without a delete.
int LuaWrapperBase::gcMetamethod(lua_State* state)
{
    void* block = lua_touserdata(state, 1);
    if (!block)
        return 0;
    // Scripts cannot reach the userdata (the debug library does not hand out upvalues of
    // native closures), so this runs once, when the collector frees it.
    static_cast<LuaWrapperBase*>(block)->~LuaWrapperBase();
    return 0;
}

LuaWrapperBase* LuaWrapperBase::fromClosure(const LuaVar& closure)
{
    lua_State* state = closure.rawState();
    if (!state)
        return nullptr;
    LuaStackGuard guard(state);
    closure.pushValue();
    // Only a userdata with the wrappers' metatable holds a wrapper; another native closure's
    // userdata is not one.
    if (!lua_iscfunction(state, -1) || !lua_getupvalue(state, -1, 1) || lua_type(state, -1) != LUA_TUSERDATA ||
        !lua_getmetatable(state, -1))
        return nullptr;
    pushMetatable(state);
    if (!lua_rawequal(state, -1, -2))
        return nullptr;
    // The stack is now closure, upvalue, its metatable, the wrappers' metatable, so -3 is the
    // upvalue. Lua owns the block, and the pointer is good only while the closure stays reachable.
    return static_cast<LuaWrapperBase*>(lua_touserdata(state, -3));
}

LuaVarProxy& LuaVarProxy::addParameter(const std::string& name)
{
    if (LuaWrapperBase* wrapper = LuaWrapperBase::fromClosure(get()))
        wrapper->addParameter(name);
    return *this;
}

// --- parameters ------------------------------------------------------------------------------

void LuaWrapperBase::addParameter(const std::string& name, const LuaVar& defaultValue)
{
    int index = 0;
    // Takes the lowest free index, counted from 0: the first parameter declared gets 0 and belongs
    // to Lua argument 1.
    while (m_Parameters.count(index))
        ++index;
    m_Parameters[index] = Parameter{name, defaultValue};
}

LuaVar LuaWrapperBase::getDefault(int index) const
{
    auto found = m_Parameters.find(index);
    return found == m_Parameters.end() ? LuaVar() : found->second.defaultValue;
}

// --- fetching arguments ----------------------------------------------------------------------

LuaVar LuaWrapperBase::argument(lua_State* state, int index) const
{
    LuaVar value(m_State);
    lua_State* home = m_State ? m_State->rawState() : nullptr;
    if (!home)
        return value;
    if (index < 1 || index > lua_gettop(state)) {
        value.setNil();
        return value;
    }
    if (state != home) {
        // A coroutine's values travel to the thread that takes references; that thread's
        // stack may be nearly full while it waits in resume.
        if (!lua_checkstack(home, 2)) {
            value.setNil();
            return value;
        }
        lua_pushvalue(state, index);
        lua_xmove(state, home, 1);
    } else {
        lua_pushvalue(state, index);
    }
    value.popFromStack();
    return value;
}

void LuaWrapperBase::pushVar(lua_State* state, const LuaVar& value) const
{
    // A registry reference means something only in its own interpreter, so a value of another one
    // becomes nil. The pointer comparisons come first and can spare the registry comparison.
    lua_State* home = value.rawState();
    if (home && (home == state || (m_State && home == m_State->rawState()) || sameInterpreter(home, state)))
        value.pushOnto(state);
    else
        lua_pushnil(state);
}

bool LuaWrapperBase::getNamedArgument(LuaVar& value, const LuaVar& table, int index, bool positionAllowed) const
{
    // A declared parameter is sought by name, then by position if allowed, then takes its default.
    // The result is true only when the table supplied the value, so false can come with a default
    // written. With index 1 named "y", the table {5, 7} has no y, and table[2] gives 7.
    auto found = m_Parameters.find(index);
    if (found != m_Parameters.end()) {
        if (!found->second.name.empty()) {
            LuaVar named = table.getField(found->second.name);
            if (!named.isNil()) {
                value = named;
                return true;
            }
        }
        if (positionAllowed) {
            LuaVar positioned = table.get(index + 1);
            if (!positioned.isNil()) {
                value = positioned;
                return true;
            }
        }
        value = found->second.defaultValue;
        return false;
    }
    if (!positionAllowed)
        return false;
    value = table.get(index + 1);
    return !value.isNil();
}

LuaVar LuaWrapperBase::getArgumentTable(lua_State* state, int first)
{
    const int top = lua_gettop(state);
    const int remaining = top >= first ? top - first + 1 : 0;
    // A lone table is handed over itself, not copied. Otherwise the arguments are gathered: with
    // first 2 and top 4, arguments 2 to 4 become entries 1 to 3; with none left the table is
    // empty.
    if (remaining == 1 && lua_type(state, first) == LUA_TTABLE)
        return argument(state, first);
    lua_createtable(state, remaining, 0);
    for (int k = 1; k <= remaining; ++k) {
        lua_pushvalue(state, first + k - 1);
        lua_rawseti(state, -2, k);
    }
    const int tableIndex = lua_gettop(state);
    LuaVar table = argument(state, tableIndex);
    lua_pop(state, 1);
    return table;
}

void LuaWrapperBase::getArguments1(lua_State* state, LuaVar& a)
{
    const int n = lua_gettop(state);
    if (n == 0 && !m_Parameters.empty()) {
        a = getDefault(0);
        return;
    }
    LuaVar v = argument(state, 1);
    // Positions are off here, so a list such as {1, 2} is passed whole. A table without the named
    // field also arrives whole: a default written by getNamedArgument is overwritten below.
    if (n == 1 && v.isTable() && getNamedArgument(a, v, 0, false))
        return;
    a = v;
}

void LuaWrapperBase::getArguments2(lua_State* state, LuaVar& a, LuaVar& b)
{
    const int n = lua_gettop(state);
    if (n == 0) {
        // Defaults need both parameters declared; with fewer, both values are nil, since argument
        // then reads past the top.
        if (m_Parameters.size() >= 2) {
            b = getDefault(1);
            a = getDefault(0);
        } else {
            a = argument(state, 1);
            b = argument(state, 2);
        }
        return;
    }
    if (n == 1 && lua_type(state, 1) == LUA_TTABLE) {
        const LuaVar t = argument(state, 1);
        const bool foundB = getNamedArgument(b, t, 1, true);
        const bool foundA = getNamedArgument(a, t, 0, true);
        // Neither value was in the table, so the table is itself the first argument, and b keeps
        // its default, or nil if undeclared.
        if (!foundA && !foundB)
            a = t;
        return;
    }
    if (n == 2 && lua_type(state, 2) == LUA_TTABLE) {
        const LuaVar t = argument(state, 2);
        // The second table may hold b by name; if it does not, the table itself is b, even where a
        // default is declared.
        if (!getNamedArgument(b, t, 1, false))
            b = t;
        a = argument(state, 1);
        return;
    }
    // Everything after a leading table is folded into b: f(t, 1, 2) gives b = {1, 2}.
    if (n >= 3 && lua_type(state, 1) == LUA_TTABLE) {
        a = argument(state, 1);
        b = getArgumentTable(state, 2);
        return;
    }
    b = argument(state, 2);
    a = argument(state, 1);
}

void LuaWrapperBase::getArguments3(lua_State* state, LuaVar& a, LuaVar& b, LuaVar& c)
{
    const int n = lua_gettop(state);
    if (n == 0) {
        if (m_Parameters.size() >= 3) {
            c = getDefault(2);
            b = getDefault(1);
            a = getDefault(0);
        } else {
            a = argument(state, 1);
            b = argument(state, 2);
            c = argument(state, 3);
        }
        return;
    }
    if (n == 1 && lua_type(state, 1) == LUA_TTABLE) {
        const LuaVar t = argument(state, 1);
        const bool foundC = getNamedArgument(c, t, 2, true);
        const bool foundB = getNamedArgument(b, t, 1, true);
        const bool foundA = getNamedArgument(a, t, 0, true);
        if (!foundA && !foundB && !foundC)
            a = t;
        return;
    }
    // Positions count the whole parameter list, so b is read from t[2] and c from t[3]. The table
    // itself is not handed on, and values it lacks become their defaults or nil.
    if (n == 2 && lua_type(state, 2) == LUA_TTABLE) {
        const LuaVar t = argument(state, 2);
        getNamedArgument(c, t, 2, true);
        getNamedArgument(b, t, 1, true);
        a = argument(state, 1);
        return;
    }
    // Plain positions: a missing argument is nil, not its default, and arguments past the third
    // are ignored.
    c = argument(state, 3);
    b = argument(state, 2);
    a = argument(state, 1);
}

// --- reports ---------------------------------------------------------------------------------

void LuaWrapperBase::reportArgumentError(int code, const std::string& extra)
{
    std::string text;
    if (code == kNoObject)
        text = "'self' was not provided: use ':' to call a method from Lua, or 'Invoke' from native code. ";
    if (code < 1)
        text += "Wrong parameter(s). ";
    else
        text += "Parameter " + std::to_string(code) + " is wrong. ";
    text += extra;
    text += "\n";
    reportWithStack(text);
}

void LuaWrapperBase::invalidCall()
{
    reportWithStack("Invalid call. You shouldn't be calling this function.");
}

// --- conversions -----------------------------------------------------------------------------

namespace LuaBind {

Interface* interfaceAt(lua_State* state, int index, int keyIndex)
{
    void* address = nullptr;
    int type = lua_type(state, index);
    if (type == LUA_TTABLE) {
        // Made absolute, because the pushes below shift relative indices: with three values on the
        // stack, -1 becomes 3.
        if (index < 0)
            index += lua_gettop(state) + 1;
        // An ordinary read: raw first, which finds the field of a peer; then, only when that is
        // nil, through the metatable, safe against failing metamethods.
        if (keyIndex)
            lua_pushvalue(state, keyIndex);
        else
            lua_pushlstring(state, "__cpp", 5);
        // A nonzero keyIndex names a stack slot already holding the key; that key has to be
        // "__cpp" too, since the fallback reads that field.
        lua_rawget(state, index);
        int fieldType = lua_type(state, -1);
        if (fieldType == LUA_TNIL) {
            lua_pop(state, 1);
            LuaVar::getField(state, index, "__cpp", 5);
            fieldType = lua_type(state, -1);
        }
        if (fieldType == LUA_TLIGHTUSERDATA)
            address = lua_touserdata(state, -1);
        lua_pop(state, 1);
    } else if (type == LUA_TLIGHTUSERDATA) {
        // Only light userdata carry engine objects; a full userdata's block is not one.
        address = lua_touserdata(state, index);
    }
    // A kept address of an object that died is no object.
    return address && !LuaObject::isGone(address) ? static_cast<Interface*>(address) : nullptr;
}

std::string textAt(lua_State* state, int index)
{
    const int type = lua_type(state, index);
    if (type == LUA_TSTRING) {
        size_t length = 0;
        const char* text = lua_tolstring(state, index, &length);
        return std::string(text, length);
    }
    if (type == LUA_TNUMBER) {
        // Converted on a copy, so that the argument itself stays a number.
        lua_pushvalue(state, index);
        size_t length = 0;
        const char* text = lua_tolstring(state, -1, &length);
        // Copied before the pop: once the converted string is off the stack, Lua may collect it.
        std::string result(text, length);
        lua_pop(state, 1);
        return result;
    }
    return std::string();
}

} // namespace LuaBind

LuaVarProxy bindClassMember(LuaVar& classTable, LuaVar* accessors, const char* method, const char* property)
{
    // Expects the member on top of the stack. assignFromStack pops it, hence the accessor table
    // gets it by reading the slot back.
    LuaVarProxy slot = classTable[method];
    slot.assignFromStack();
    if (accessors && property)
        (*accessors)[property] = slot.get();
    return slot;
}

} // namespace VQ2
