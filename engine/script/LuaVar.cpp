/*
 * Gives C++ a handle on a Lua value. A handle keeps nil, booleans, numbers and the globals as
 * marks in its own fields, and other values through a registry reference that it gives back on
 * release. Most operations push the value onto the Lua stack, work there, and take a result back
 * with popFromStack; a handle without a live state gives a fallback or does nothing. Field reads
 * and writes try raw access first and run metamethods inside lua_pcall, so a script error becomes
 * nil, false or a dropped write. Iterators and native-object lookups are built on these same
 * pushes and reads.
 */
#include "script/LuaVar.h"

#include "core/Interface.h"
#include "script/LuaObject.h"
#include "script/LuaStackGuard.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace VQ2 {

// Runs read with the value on top of the stack. The callbacks return without popping what they
// push, so the stack guard is what keeps the stack level.
template <typename T, typename Read> T LuaVar::withPushedValue(T fallback, Read&& read) const
{
    lua_State* state = rawState();
    if (!state)
        return fallback;
    LuaStackGuard guard(state);
    pushValue();
    // The result is built before the guard is destroyed, so a callback can copy a string out while
    // Lua still holds it on the stack.
    return read(state);
}

namespace {

// Beyond this depth a table's debug text is cut short: the description recurses in native
// code and on the Lua stack, which both have limits.
constexpr int kMaxDebugDepth = 64;
// A "__call" chain longer than this is not followed (it may loop back on itself).
constexpr int kMaxCallChain = 32;

// Fixes a relative index before further pushes shift it: with 5 entries, -2 becomes 5 - 2 + 1 = 4.
// Pseudo-indices such as the registry and the globals lie at or below LUA_REGISTRYINDEX and pass
// unchanged.
int absoluteIndex(lua_State* state, int index)
{
    return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(state) + index + 1 : index;
}

// Called through lua_pcall with the table at 1 and the key at 2, so an error raised by "__index"
// ends in the pcall instead of unwinding through C++ frames.
int protectedGetTable(lua_State* state)
{
    lua_gettable(state, 1);
    return 1;
}

int protectedSetTable(lua_State* state)
{
    lua_settable(state, 1);
    return 0;
}

int protectedEqual(lua_State* state)
{
    lua_pushboolean(state, lua_equal(state, 1, 2));
    return 1;
}

// lua_next raises an error for a key that is no longer in the table (removed, then the table
// rehashed); here that ends the walk instead. Gives nothing at the end.
int protectedNext(lua_State* state)
{
    // Leaves exactly table and key, a missing key becoming nil. The result count, 2 or 0, is how
    // the iterator tells a pair from the end.
    lua_settop(state, 2);
    return lua_next(state, 1) ? 2 : 0;
}

// Pushes a native function kept once in the registry, instead of a new closure per push.
void pushCachedFunction(lua_State* state, lua_CFunction function)
{
    // The function's own address is the registry key, so two different functions cannot share an
    // entry.
    void* key = reinterpret_cast<void*>(function);
    lua_pushlightuserdata(state, key);
    lua_rawget(state, LUA_REGISTRYINDEX);
    if (lua_isfunction(state, -1))
        return;
    // On a miss the nil goes first. The stack then grows to [function, key, function], and
    // lua_rawset takes the upper two, so one function is left on top just as on a hit.
    lua_pop(state, 1);
    lua_pushcfunction(state, function);
    lua_pushlightuserdata(state, key);
    lua_pushvalue(state, -2);
    lua_rawset(state, LUA_REGISTRYINDEX);
}

// Whether the metatable of the value at the index has the field.
bool hasMetaField(lua_State* state, int index, const char* field)
{
    // luaL_getmetafield pushes nothing when it fails, so the pop belongs to the success path
    // alone. Either way the stack ends as it began.
    if (!luaL_getmetafield(state, index, field))
        return false;
    lua_pop(state, 1);
    return true;
}

// A function is callable at once; a table is callable if its "__call" value is, checked by
// recursion. A table at depth 32 is refused, which ends a table whose "__call" leads back to
// itself. Userdata counts as not callable, even with "__call".
bool callable(lua_State* state, int index, int depth)
{
    const int type = lua_type(state, index);
    if (type == LUA_TFUNCTION)
        return true;
    // Each level keeps two values on the stack, the metatable and its "__call", until the deeper
    // call returns.
    if (type != LUA_TTABLE || depth >= kMaxCallChain || !lua_checkstack(state, 2))
        return false;
    if (!lua_getmetatable(state, index))
        return false;
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        return false;
    }
    // Raw, as Lua itself reads metamethods.
    lua_pushstring(state, "__call");
    lua_rawget(state, -2);
    const bool result = callable(state, lua_gettop(state), depth + 1);
    lua_pop(state, 2);
    return result;
}

void describe(lua_State* state, int index, const std::string& indent, std::vector<const void*>& open, std::string& out);

// The open list holds the tables from the root down to this one, not those already finished. A
// table met inside itself prints as "<cycle>", while one that two sibling fields share is written
// out twice. The index must be absolute, because the walk pushes keys and values above it.
void describeTable(lua_State* state, int index, const std::string& indent, std::vector<const void*>& open,
                   std::string& out)
{
    const void* identity = lua_topointer(state, index);
    for (const void* seen : open) {
        if (seen == identity) {
            out += "<cycle>";
            return;
        }
    }
    // Four slots cover the key and value of the walk and the function copy that describe may push.
    // With 64 tables already open the next one prints as "{...}".
    if (static_cast<int>(open.size()) >= kMaxDebugDepth || !lua_checkstack(state, 4)) {
        out += "{...}";
        return;
    }
    open.push_back(identity);
    const std::string inner = indent + "\t";
    out += "{\n";
    lua_pushnil(state);
    // lua_next needs the key unchanged in its slot. Turning a number key into a string in place
    // would break the walk, so describe reads numbers with lua_tonumber and uses lua_tolstring for
    // real strings alone.
    while (lua_next(state, index) != 0) {
        const int value = lua_gettop(state);
        out += inner;
        describe(state, value - 1, inner, open, out);
        out += " = ";
        describe(state, value, inner, open, out);
        out += "\n";
        // Drops the value but leaves the key, from which the next lua_next goes on.
        lua_pop(state, 1);
    }
    out += indent + "}";
    // Must match the push_back above, or a later sibling reference to this table would wrongly
    // read as a cycle.
    open.pop_back();
}

void describe(lua_State* state, int index, const std::string& indent, std::vector<const void*>& open, std::string& out)
{
    switch (lua_type(state, index)) {
    case LUA_TBOOLEAN:
        out += lua_toboolean(state, index) ? "true" : "false";
        break;
    case LUA_TNUMBER: {
        char buffer[64];
        // Six significant digits: 0.5 prints as 0.5, but 1234567 as 1.23457e+06. The text is for
        // reading, not for restoring the number.
        std::snprintf(buffer, sizeof(buffer), "%lg", static_cast<double>(lua_tonumber(state, index)));
        out += buffer;
        break;
    }
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(state, index, &length);
        out += "\"";
        // Appending by length keeps zero bytes inside the string.
        out.append(text, length);
        out += "\"";
        break;
    }
    case LUA_TTABLE:
        describeTable(state, index, indent, open, out);
        break;
    case LUA_TFUNCTION: {
        if (lua_iscfunction(state, index)) {
            out += "<C function>";
            break;
        }
        out += "<Lua function>";
        lua_Debug info;
        std::memset(&info, 0, sizeof(info));
        // The ">" option makes lua_getinfo pop the function it examines, so it is given a copy and
        // the slot at index survives.
        lua_pushvalue(state, index);
        if (lua_getinfo(state, ">nSl", &info)) {
            out += " ";
            out += info.name ? info.name : (info.source ? info.source : "");
            out += ":" + std::to_string(info.linedefined);
        }
        break;
    }
    default:
        out += "<" + LuaState::typeName(lua_type(state, index)) + ">";
        break;
    }
}

} // namespace

// --- life -------------------------------------------------------------------------------

LuaVar::LuaVar(const LuaVar& other) : m_State(other.m_State), m_Serial(other.m_Serial)
{
    // The globals and inline values are copied field by field without touching the Lua stack.
    // Anything else is pushed and taken back, so the copy holds a reference of its own and either
    // handle can be released without harming the other.
    if ((other.m_Ref == kGlobalsRef || other.holdsInline()) && other.isBound()) {
        m_Ref = other.m_Ref;
        m_Number = other.m_Number;
    } else if (other.pushIfBound())
        popFromStack();
}

LuaVar::LuaVar(const LuaVarProxy& proxy) : m_State(proxy.table().getState()), m_Serial(proxy.table().m_Serial)
{
    lua_State* state = rawState();
    if (!state)
        return;
    proxy.push();
    popFromStack();
}

// Gives back a registry reference, which a non-negative m_Ref stands for; the special marks own
// nothing. The state and serial stay as they are, so the handle can take a new value in the same
// state.
void LuaVar::release()
{
    if (m_Ref >= 0 && isBound())
        m_State->dropReference(m_Ref);
    m_Ref = kEmptyRef;
}

LuaVar& LuaVar::operator=(const LuaVar& other)
{
    // The test matters for inline values: assignFrom releases the target first, so with the same
    // object it would then copy back its own emptied m_Ref.
    if (this != &other)
        assignFrom(other);
    return *this;
}

LuaVar& LuaVar::operator=(LuaVar&& other) noexcept
{
    if (!other.isBound()) {
        assignFrom(other); // an unbound source makes a bound target nil
    } else if (this != &other) {
        // Must come before m_State is overwritten, because the old reference belongs to the old
        // state.
        release();
        m_State = other.m_State;
        m_Serial = other.m_Serial;
        // The reference changes hands rather than being copied. The source is left empty, so one
        // reference is not dropped twice.
        m_Ref = std::exchange(other.m_Ref, kEmptyRef);
        m_Number = other.m_Number;
    }
    return *this;
}

LuaVar& LuaVar::operator=(const LuaVarProxy& proxy)
{
    // The field is read in full before the target changes, so a handle can be assigned from a
    // proxy into its own table.
    LuaVar value(proxy);
    assignFrom(value);
    return *this;
}

LuaVar& LuaVar::operator=(bool value)
{
    if (lua_State* state = rawState()) {
        lua_pushboolean(state, value);
        popFromStack();
    }
    return *this;
}

// Copies a value and follows its state. An unbound source turns a bound target into nil and leaves
// an unbound target as it is.
void LuaVar::assignFrom(const LuaVar& other)
{
    if (!other.isBound()) {
        if (isBound())
            setNil();
        return;
    }
    // A registry reference means something only in the state that made it, so the handle moves to
    // the source's state before taking the value.
    if (other.m_State != m_State || other.m_Serial != m_Serial)
        rebind(other.m_State);
    if (other.m_Ref == kGlobalsRef || other.holdsInline()) {
        release();
        m_Ref = other.m_Ref;
        m_Number = other.m_Number;
        return;
    }
    other.pushValue();
    popFromStack();
}

// --- stack transfer -----------------------------------------------------------------------

void LuaVar::pushValue() const
{
    // Without a state nothing is pushed, so code that counts on the extra slot has to test
    // rawState() or isBound() first.
    if (lua_State* state = rawState())
        pushOnto(state);
}

bool LuaVar::pushIfBound() const
{
    if (!isBound())
        return false;
    pushValue();
    return true;
}

// The argument matters only for an unbound handle, which is bound to it first and stays so. A
// bound handle pushes in its own state, whatever is passed.
void LuaVar::push(LuaState* state)
{
    if (!isBound())
        rebind(state);
    pushValue();
}

void LuaVar::popFromStack()
{
    if (holdTop())
        lua_pop(rawState(), 1);
}

// Moves a value off the stack into the handle. With [a, b, c] and index -2 the position is 3 - 2 +
// 1 = 2: b is copied to the top, taken, then removed from its slot, leaving [a, c].
void LuaVar::setFromStack(int index)
{
    lua_State* state = rawState();
    if (!state)
        return;
    if (index == -1) {
        popFromStack();
        return;
    }
    const int position = absoluteIndex(state, index);
    // Position 0 comes from index 0, or from one step below the bottom, such as -4 with 3 entries.
    // There is no value to take there, nor above the top, so the handle becomes nil.
    if (position > lua_gettop(state) || position == 0) {
        setNil();
        return;
    }
    lua_pushvalue(state, position);
    popFromStack();
    // Pseudo-indices stay negative and are not stack slots, so their values are copied without a
    // removal.
    if (position > 0)
        lua_remove(state, position);
}

// The value is also removed from the stack, so the indices of the values above it drop by one.
LuaVar LuaVar::fromStackIndex(LuaState* state, int index)
{
    LuaVar value(state);
    value.setFromStack(index);
    return value;
}

// --- making values ------------------------------------------------------------------------

LuaVar LuaVar::fromInt(LuaState* state, int value)
{
    return fromNumber(state, value);
}

LuaVar LuaVar::fromNumber(LuaState* state, double number)
{
    LuaVar value(state);
    if (lua_State* raw = value.rawState()) {
        lua_pushnumber(raw, number);
        value.popFromStack();
    }
    return value;
}

LuaVar LuaVar::fromBool(LuaState* state, bool flag)
{
    LuaVar value(state);
    value = flag;
    return value;
}

LuaVar LuaVar::fromString(LuaState* state, const std::string& text)
{
    LuaVar value(state);
    if (lua_State* raw = value.rawState()) {
        lua_pushlstring(raw, text.data(), text.size());
        value.popFromStack();
    }
    return value;
}

LuaVar LuaVar::fromCString(LuaState* state, const char* text)
{
    // Tested before the conversion to std::string, which must not be given a null pointer. A null
    // text becomes nil, not an empty string.
    if (!text) {
        LuaVar value(state);
        value.setNil();
        return value;
    }
    return fromString(state, text);
}

// Makes a nil bound to the same state by setting the mark directly, with no use of the Lua stack.
LuaVar LuaVar::nilLike() const
{
    LuaVar value(m_State);
    value.m_Ref = kNilRef;
    return value;
}

void LuaVar::setNewTable()
{
    if (lua_State* state = rawState()) {
        lua_createtable(state, 0, 0);
        popFromStack();
    }
}

// Any value that is not a table is replaced by a new one and lost to this handle; an existing
// table keeps its contents.
void LuaVar::ensureTable()
{
    if (!isTable())
        setNewTable();
}

LuaVar LuaVar::createTable() const
{
    LuaVar table(m_State);
    table.setNewTable();
    return table;
}

// Releases before switching, since the old reference must go back to the old state. The handle is
// left empty, and the serial is 0 when there is no state.
void LuaVar::rebind(LuaState* state)
{
    release();
    m_State = state;
    m_Serial = state ? state->serial() : 0;
    m_Ref = kEmptyRef;
}

// Forgets the state without giving the reference back, unlike release(), so m_State is not used
// here at all.
void LuaVar::abandon()
{
    m_State = nullptr;
    m_Serial = 0;
    m_Ref = kNilRef;
}

LuaVar LuaVar::globals() const
{
    return m_State ? m_State->getGlobals() : LuaVar();
}

// --- type tests -----------------------------------------------------------------------------

int LuaVar::type() const
{
    // Marked values are answered from m_Ref alone; the globals and registry references have to be
    // pushed and asked. An unbound handle is LUA_TNONE, which differs from a bound nil.
    lua_State* state = rawState();
    if (!state)
        return LUA_TNONE;
    if (holdsNil())
        return LUA_TNIL;
    if (m_Ref == kNumberRef)
        return LUA_TNUMBER;
    if (m_Ref == kTrueRef || m_Ref == kFalseRef)
        return LUA_TBOOLEAN;
    pushReference(state, m_Ref);
    const int result = lua_type(state, -1);
    lua_pop(state, 1);
    return result;
}

bool LuaVar::isNumber() const
{
    return type() == LUA_TNUMBER;
}

bool LuaVar::isString() const
{
    return type() == LUA_TSTRING;
}

bool LuaVar::isBoolean() const
{
    return type() == LUA_TBOOLEAN;
}

bool LuaVar::isTable() const
{
    return type() == LUA_TTABLE;
}

bool LuaVar::isLightUserdata() const
{
    return type() == LUA_TLIGHTUSERDATA;
}

bool LuaVar::isFunction() const
{
    return type() == LUA_TFUNCTION;
}

bool LuaVar::isCFunction() const
{
    return withPushedValue<bool>(false, [&](lua_State* state) -> bool { return lua_iscfunction(state, -1) != 0; });
}

bool LuaVar::isCallable() const
{
    return withPushedValue<bool>(false,
                                 [&](lua_State* state) -> bool { return callable(state, lua_gettop(state), 0); });
}

std::string LuaVar::typeName() const
{
    return LuaState::typeName(type());
}

int LuaVar::length() const
{
    return withPushedValue<int>(0, [&](lua_State* state) -> int {
        // lua_objlen would measure a number as the length of its text.
        const int type = lua_type(state, -1);
        if (type != LUA_TSTRING && type != LUA_TTABLE && type != LUA_TUSERDATA)
            return 0;
        // Bytes for a string, block size for full userdata, and for a table a border, which need
        // not be the number of entries when there are holes.
        return static_cast<int>(lua_objlen(state, -1));
    });
}

// --- conversions ----------------------------------------------------------------------------

bool LuaVar::toBoolean() const
{
    // Truth as Lua sees it: anything but nil and false is true, so 0 and "false" are true here,
    // while toBool() gives false for both.
    return withPushedValue<bool>(false, [&](lua_State* state) -> bool { return lua_toboolean(state, -1) != 0; });
}

// Converts by content: a number is true unless it is 0, and a string only if it is exactly "true".
// "TRUE", "1" and tables give false.
bool LuaVar::toBool() const
{
    return withPushedValue<bool>(false, [&](lua_State* state) -> bool {
        switch (lua_type(state, -1)) {
        case LUA_TBOOLEAN:
            return lua_toboolean(state, -1) != 0;
        case LUA_TNUMBER:
            return lua_tonumber(state, -1) != 0;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(state, -1, &length);
            return length == 4 && std::memcmp(text, "true", 4) == 0;
        }
        default:
            return false;
        }
    });
}

double LuaVar::toNumberOfValue() const
{
    return withPushedValue<double>(0.0, [&](lua_State* state) -> double {
        const int type = lua_type(state, -1);
        if (type != LUA_TNUMBER && type != LUA_TSTRING)
            return 0.0;
        // A string must be a number as a whole, so "12abc" gives 0 here, though toFloat() reads it
        // as 12.
        return lua_tonumber(state, -1);
    });
}

float LuaVar::toFloat() const
{
    return withPushedValue<float>(0.0f, [&](lua_State* state) -> float {
        switch (lua_type(state, -1)) {
        case LUA_TBOOLEAN:
            return lua_toboolean(state, -1) ? 1.0f : 0.0f;
        case LUA_TNUMBER:
            return static_cast<float>(lua_tonumber(state, -1));
        case LUA_TSTRING: {
            double number = 0.0;
            // sscanf stops at the first character that does not fit, so "12abc" gives 12 and "abc"
            // gives 0.
            if (std::sscanf(lua_tostring(state, -1), "%lf", &number) != 1)
                return 0.0f;
            return static_cast<float>(number);
        }
        default:
            return 0.0f;
        }
    });
}

std::string LuaVar::toString() const
{
    return withPushedValue<std::string>(std::string(), [&](lua_State* state) -> std::string {
        const int type = lua_type(state, -1);
        if (type != LUA_TNUMBER && type != LUA_TSTRING)
            return std::string();
        size_t length = 0;
        // lua_tolstring turns a number into a string in its slot. That slot is the pushed copy, so
        // the handle still holds a number.
        const char* text = lua_tolstring(state, -1, &length);
        return std::string(text, length);
    });
}

std::string LuaVar::toUTF8String() const
{
    return toString();
}

std::string LuaVar::asUTF8String() const
{
    lua_State* state = rawState();
    if (!state)
        return std::string();
    LuaStackGuard guard(state);
    pushValue();
    switch (lua_type(state, -1)) {
    case LUA_TBOOLEAN:
        return lua_toboolean(state, -1) ? "true" : "false";
    case LUA_TNUMBER: {
        char buffer[512];
        // Writes six decimals, so 3 becomes "3.000000" where toString() gives "3". The largest
        // double needs a sign, 309 digits, a point and 6 decimals, 317 characters, which fits the
        // buffer.
        std::snprintf(buffer, sizeof(buffer), "%lf", static_cast<double>(lua_tonumber(state, -1)));
        return buffer;
    }
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(state, -1, &length);
        return std::string(text, length);
    }
    default:
        return std::string();
    }
}

// The indent goes before nested lines and closing braces but not before the first line, which the
// caller may be continuing.
std::string LuaVar::toDebugString(const std::string& indent) const
{
    return withPushedValue<std::string>("<" + LuaState::typeName(LUA_TNONE) + ">",
                                        [&](lua_State* state) -> std::string {
                                            std::vector<const void*> open;
                                            std::string out;
                                            describe(state, lua_gettop(state), indent, open, out);
                                            return out;
                                        });
}

bool LuaVar::operator==(const LuaVar& other) const
{
    lua_State* state = rawState();
    // An unbound left side equals nothing, not even another unbound handle.
    if (!state)
        return false;
    LuaStackGuard guard(state);
    pushValue();
    pushArgument(state, other); // an unbound or foreign handle compares as nil
    // Lua asks "__eq" only for two tables or two userdata, so other pairs can be compared directly
    // with no risk of an error.
    const int type = lua_type(state, -1);
    if ((type != LUA_TTABLE && type != LUA_TUSERDATA) || lua_type(state, -2) != type)
        return lua_equal(state, -1, -2) != 0;
    // Two tables or userdata may meet an "__eq" metamethod, which may fail: run it protected.
    pushCachedFunction(state, protectedEqual);
    // Turns [this, other, function] into [function, this, other], the order lua_pcall expects. A
    // failed comparison counts as unequal.
    lua_insert(state, -3);
    return lua_pcall(state, 2, 1, 0) == 0 && lua_toboolean(state, -1);
}

bool LuaVar::operator==(int value) const
{
    lua_State* state = rawState();
    if (!state)
        return false;
    LuaStackGuard guard(state);
    pushValue();
    lua_pushnumber(state, value);
    // lua_equal does not convert between types, so a handle holding the string "5" is not equal to
    // 5.
    return lua_equal(state, -1, -2) != 0;
}

bool LuaVar::equalsString(const char* text) const
{
    lua_State* state = rawState();
    // A null text equals nothing, not even nil.
    if (!state || !text)
        return false;
    LuaStackGuard guard(state);
    pushValue();
    lua_pushstring(state, text);
    return lua_equal(state, -1, -2) != 0;
}

// --- fields ---------------------------------------------------------------------------------

void LuaVar::getField(lua_State* state, int tableIndex, const char* key, size_t length)
{
    // Made absolute before the key is pushed, since the push would shift a relative index by one.
    const int table = absoluteIndex(state, tableIndex);
    lua_pushlstring(state, key, length);
    // The globals are always a table.
    if (table == LUA_GLOBALSINDEX || lua_type(state, table) == LUA_TTABLE) {
        // The common case, a present field, needs no copy of the key.
        lua_rawget(state, table);
        // A false value is present and is returned as such. Only nil together with an "__index"
        // goes on to the slower path, for which the key is pushed again because lua_rawget used it
        // up.
        if (!lua_isnil(state, -1) || !hasMetaField(state, table, "__index"))
            return;
        lua_pop(state, 1);
        lua_pushlstring(state, key, length);
    }
    getTable(state, table);
}

// Expects the key on top and puts the value in its place, so the stack height does not change on
// any path.
void LuaVar::getTable(lua_State* state, int tableIndex)
{
    const int table = absoluteIndex(state, tableIndex);
    const int type = lua_type(state, table);
    if (type == LUA_TTABLE) {
        // lua_rawget overwrites the key it is given, and the metamethod path below still needs it,
        // so a copy is used.
        lua_pushvalue(state, -1);
        lua_rawget(state, table);
        // A present value, or an absent one without "__index" to ask: the raw read is the answer.
        if (!lua_isnil(state, -1) || !hasMetaField(state, table, "__index")) {
            lua_remove(state, -2);
            return;
        }
        // Removes the nil from the raw read, so the key is on top again for the protected call.
        lua_pop(state, 1);
    } else if (!hasMetaField(state, table, "__index")) {
        lua_pop(state, 1);
        lua_pushnil(state);
        return;
    }
    // Metamethods run protected: a failing one reads as nil.
    const int key = lua_gettop(state);
    LuaState::pushErrorHandler(state);
    pushCachedFunction(state, protectedGetTable);
    lua_pushvalue(state, table);
    lua_pushvalue(state, key);
    // The error handler sits just above the key, at key + 1. A failed call leaves one message,
    // which is swapped for nil so that both outcomes leave one value.
    if (lua_pcall(state, 2, 1, key + 1) != 0) {
        lua_pop(state, 1);
        lua_pushnil(state);
    }
    // [key, handler, value] -> [value]
    lua_replace(state, key);
    lua_settop(state, key);
}

// Expects [key, value] on top and removes both on every path. Writes that Lua would refuse are
// dropped without a report to the caller.
void LuaVar::setTable(lua_State* state, int tableIndex)
{
    const int table = absoluteIndex(state, tableIndex);
    const int type = lua_type(state, table);
    const int keyType = lua_type(state, -2);
    // NaN is the one number unequal to itself. Lua raises an error for a nil or NaN key, and the
    // raw write below is not protected, so such keys are caught here.
    const bool badKey =
        keyType == LUA_TNIL || (keyType == LUA_TNUMBER && lua_tonumber(state, -2) != lua_tonumber(state, -2));
    if (type == LUA_TTABLE && !hasMetaField(state, table, "__newindex")) {
        if (badKey)
            lua_pop(state, 2);
        else
            lua_rawset(state, table);
        return;
    }
    if (!hasMetaField(state, table, "__newindex")) {
        lua_pop(state, 2);
        return;
    }
    // From here the slots are key, value at key + 1 and handler at key + 2. The settop at the end
    // clears these three together.
    const int key = lua_gettop(state) - 1;
    LuaState::pushErrorHandler(state);
    pushCachedFunction(state, protectedSetTable);
    lua_pushvalue(state, table);
    lua_pushvalue(state, key);
    lua_pushvalue(state, key + 1);
    if (lua_pcall(state, 3, 0, key + 2) != 0)
        lua_pop(state, 1);
    lua_settop(state, key - 1);
}

// Tries the whole key first, then its parts between '|' from left to right, and gives the first
// that is not nil. For "hp|health", 9 characters long, the parts are 0 to 2 and 3 to 9; start then
// becomes 10 and the loop ends.
LuaVar LuaVar::getField(const std::string& key) const
{
    return withPushedValue<LuaVar>(LuaVar(), [&](lua_State* state) -> LuaVar {
        const int table = lua_gettop(state);
        LuaVar result(m_State);
        getField(state, table, key.data(), key.size());
        if (!lua_isnil(state, -1) || key.find('|') == std::string::npos) {
            result.popFromStack();
            return result;
        }
        lua_pop(state, 1);
        std::string::size_type start = 0;
        while (start <= key.size()) {
            std::string::size_type end = key.find('|', start);
            if (end == std::string::npos)
                end = key.size();
            // Skips empty parts, as in "a||b" or after a trailing '|', so the empty string is not
            // looked up as a key.
            if (end > start) {
                getField(state, table, key.data() + start, end - start);
                if (!lua_isnil(state, -1)) {
                    result.popFromStack();
                    return result;
                }
                lua_pop(state, 1);
            }
            start = end + 1;
        }
        result.setNil();
        return result;
    });
}

LuaVar LuaVar::get(int index) const
{
    return withPushedValue<LuaVar>(LuaVar(), [&](lua_State* state) -> LuaVar {
        lua_pushinteger(state, index);
        getTable(state, -2);
        LuaVar result(m_State);
        result.popFromStack();
        return result;
    });
}

// Even a read through this overload turns a nil handle into a table. The const overloads leave the
// handle as it is, and values of other types are not replaced here.
LuaVarProxy LuaVar::operator[](const LuaVar& key)
{
    // A nil or empty LuaVar becomes a table of its own, which nothing else refers to.
    if (isBound() && holdsNil())
        setNewTable();
    return LuaVarProxy(*this, key);
}

LuaVarProxy LuaVar::operator[](const std::string& key)
{
    if (isBound() && holdsNil())
        setNewTable();
    return LuaVarProxy(*this, key);
}

LuaVarProxy LuaVar::operator[](const char* key)
{
    // A null key becomes a nil key, because a std::string must not be built from a null pointer.
    if (!key)
        return (*this)[fromCString(m_State, key)];
    return (*this)[std::string(key)];
}

LuaVarProxy LuaVar::operator[](int key)
{
    return (*this)[fromInt(m_State, key)];
}

LuaVarProxy LuaVar::operator[](const LuaVar& key) const
{
    return LuaVarProxy(*this, key);
}

LuaVarProxy LuaVar::operator[](const std::string& key) const
{
    return LuaVarProxy(*this, key);
}

LuaVarProxy LuaVar::operator[](const char* key) const
{
    if (!key)
        return LuaVarProxy(*this, fromCString(m_State, key));
    return LuaVarProxy(*this, std::string(key));
}

LuaVarProxy LuaVar::operator[](int key) const
{
    return LuaVarProxy(*this, fromInt(m_State, key));
}

LuaVar LuaVar::getMetatable() const
{
    return withPushedValue<LuaVar>(LuaVar(), [&](lua_State* state) -> LuaVar {
        LuaVar result(m_State);
        // lua_getmetatable pushes nothing when there is no metatable, so that case sets nil
        // instead of popping. A "__metatable" field is not consulted.
        if (lua_getmetatable(state, -1))
            result.popFromStack();
        else
            result.setNil();
        return result;
    });
}

void LuaVar::setMetatable(const LuaVar& metatable)
{
    lua_State* state = rawState();
    if (!state)
        return;
    LuaStackGuard guard(state);
    pushValue();
    const int type = lua_type(state, -1);
    // Lua accepts only a table or nil, and keeps per-value metatables only for tables and
    // userdata; anything else would change the shared metatable of a whole type.
    if (type != LUA_TTABLE && type != LUA_TUSERDATA)
        return;
    // A handle that is unbound or from another state is pushed as nil, as in operator==, and so
    // removes the metatable.
    pushArgument(state, metatable);
    if (!lua_istable(state, -1) && !lua_isnil(state, -1))
        return;
    lua_setmetatable(state, -2);
}

namespace {

// Finds a table stored under the name in the class table, creating it on first use. The raw read
// ignores "__index", so a class does not pick up the table of a class it inherits from.
LuaVar rawTableOf(LuaVar& classTable, const char* name)
{
    lua_State* state = classTable.rawState();
    if (!state)
        return LuaVar();
    LuaStackGuard guard(state);
    classTable.pushValue();
    LuaVar result(classTable.getState());
    if (!lua_istable(state, -1)) {
        result.setNil();
        return result;
    }
    lua_pushstring(state, name);
    lua_rawget(state, -2);
    if (lua_isnil(state, -1)) {
        lua_pop(state, 1);
        lua_pushstring(state, name);
        lua_createtable(state, 0, 0);
        // One copy is stored and one is kept as the result. The rawset takes the name and the
        // upper copy, leaving [class, table].
        lua_pushvalue(state, -1);
        lua_insert(state, -3); // [class, table, name, table]
        lua_rawset(state, -4);
    }
    result.popFromStack();
    return result;
}

} // namespace

LuaVar LuaVar::getGetters()
{
    return rawTableOf(*this, "__getters");
}

LuaVar LuaVar::getSetters()
{
    return rawTableOf(*this, "__setters");
}

// --- iteration ------------------------------------------------------------------------------

LuaVar::iterator LuaVar::begin() const
{
    // A nil key asks lua_next for the first entry, so one step() makes the iterator point at the
    // first pair, or at the end if the table is empty.
    iterator it;
    it.m_Table = *this;
    it.m_Key = nilLike();
    it.m_Value = nilLike();
    it.step();
    return it;
}

LuaVar::iterator LuaVar::end() const
{
    iterator it;
    it.m_Table = nilLike();
    it.m_Key = nilLike();
    it.m_Value = nilLike();
    return it;
}

// A nil table marks the end, the same form that end() builds, and lets go of the table, key and
// value.
void LuaVar::iterator::finish()
{
    m_Table.setNil();
    m_Key.setNil();
    m_Value.setNil();
}

void LuaVar::iterator::step()
{
    if (m_Table.holdsNil())
        return;
    lua_State* state = m_Table.rawState();
    if (!state) {
        finish();
        return;
    }
    LuaStackGuard guard(state);
    m_Table.pushValue();
    // Only a table can be walked; anything else is over at once.
    if (!lua_istable(state, -1)) {
        finish();
        return;
    }
    pushCachedFunction(state, protectedNext);
    // Puts the function below the table, so that with the key the stack reads [function, table,
    // key].
    lua_insert(state, -2);
    m_Key.pushValue();
    // With 5 entries on the stack base is 2, and a found pair leaves 4. No result leaves 2, and an
    // error fails the first test, so either one ends the walk.
    const int base = lua_gettop(state) - 3; // below the function
    if (lua_pcall(state, 2, LUA_MULTRET, 0) == 0 && lua_gettop(state) == base + 2) {
        // The value lies above the key, so it must be taken first.
        m_Value.popFromStack();
        m_Key.popFromStack();
    } else {
        finish();
    }
}

// Iterators at the end are equal whatever table they walked; otherwise table and key must match.
// The value is not compared.
bool LuaVar::iterator::operator==(const iterator& other) const
{
    const bool thisEnd = atEnd();
    const bool otherEnd = other.atEnd();
    if (thisEnd || otherEnd)
        return thisEnd && otherEnd;
    return m_Table == other.m_Table && m_Key == other.m_Key;
}

// --- native objects -------------------------------------------------------------------------

namespace {

void* addressOf(lua_State* state, int index)
{
    switch (lua_type(state, index)) {
    case LUA_TLIGHTUSERDATA:
    case LUA_TUSERDATA:
        return lua_touserdata(state, index);
    default:
        return nullptr;
    }
}

// Pushes the "__cpp" field of a table (ordinary read), or leaves the value itself.
void pushNativeCandidate(lua_State* state)
{
    if (lua_istable(state, -1)) {
        lua_pushstring(state, "__cpp");
        LuaVar::getTable(state, -2);
    }
}

} // namespace

void* LuaVar::getNativeObject() const
{
    return withPushedValue<void*>(nullptr, [&](lua_State* state) -> void* {
        pushNativeCandidate(state);
        return addressOf(state, -1);
    });
}

// Stricter than getNativeObject(): only light userdata is accepted, not a full userdata block. On
// failure out keeps its old value.
bool LuaVar::toNativeObject(void*& out) const
{
    return withPushedValue<bool>(false, [&](lua_State* state) -> bool {
        pushNativeCandidate(state);
        if (!lua_islightuserdata(state, -1))
            return false;
        out = lua_touserdata(state, -1);
        return true;
    });
}

// The cast from void* adjusts nothing, so the stored address must have been that of the Interface
// part of the object.
Interface* LuaVar::getInterface() const
{
    void* address = nullptr;
    // A kept address of an object that died is no object.
    return toNativeObject(address) && !LuaObject::isGone(address) ? static_cast<Interface*>(address) : nullptr;
}

// Reads the table's own "__cpp" raw. One that comes through "__index" is found by
// getNativeObject() but gives nil here.
LuaVar LuaVar::getNativeField() const
{
    return withPushedValue<LuaVar>(LuaVar(), [&](lua_State* state) -> LuaVar {
        LuaVar result(m_State);
        if (!lua_istable(state, -1)) {
            result.setNil();
            return result;
        }
        lua_pushstring(state, "__cpp");
        lua_rawget(state, -2);
        result.popFromStack();
        return result;
    });
}

void* LuaVar::getUpvalueUserdata() const
{
    return withPushedValue<void*>(nullptr, [&](lua_State* state) -> void* {
        if (lua_isfunction(state, -1)) {
            // Looks at the first upvalue only, which is pushed on top when it exists. A value that
            // is not a function is examined directly instead.
            if (!lua_getupvalue(state, -1, 1))
                return nullptr;
        }
        return addressOf(state, -1);
    });
}

} // namespace VQ2
