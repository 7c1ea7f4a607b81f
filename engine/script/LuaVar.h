#pragma once

#include "script/LuaState.h"

#include <lua.hpp>

#include <string>
#include <utility>

namespace VQ2 {

class Interface;
class LuaObject;
class LuaVarProxy;

// A handle to one Lua value with the state it lives in, passed by value. Nil, booleans and numbers
// are held in the handle itself; any other value is pinned in the Lua registry, every copy taking
// its own registry reference and every destruction releasing it.
// A LuaVar is unbound when it has no state or its state's interpreter is closed: every test of
// an unbound LuaVar is false, every conversion neutral, every lookup empty.
class LuaVar {
public:
    static constexpr int kEmptyRef = -2; // no reference held
    static constexpr int kNilRef = LUA_REFNIL;
    // The globals table of the state: always reachable, so it is held without a reference.
    static constexpr int kGlobalsRef = -3;
    // Values held in the handle itself, without a reference.
    static constexpr int kNumberRef = -4;
    static constexpr int kTrueRef = -5;
    static constexpr int kFalseRef = -6;

    LuaVar() = default;
    explicit LuaVar(LuaState* state) : m_State(state), m_Serial(state ? state->serial() : 0) {}
    LuaVar(const LuaVar& other);
    LuaVar(LuaVar&& other) noexcept
        : m_State(other.m_State), m_Ref(std::exchange(other.m_Ref, kEmptyRef)), m_Serial(other.m_Serial),
          m_Number(other.m_Number)
    {
    }
    // The slot's value as read now.
    LuaVar(const LuaVarProxy& proxy);
    ~LuaVar()
    {
        if (m_Ref >= 0)
            release();
    }

    LuaVar& operator=(const LuaVar& other);
    LuaVar& operator=(LuaVar&& other) noexcept;
    LuaVar& operator=(const LuaVarProxy& proxy);
    LuaVar& operator=(bool value);

    LuaState* getState() const { return m_State; }
    int getRef() const { return m_Ref; }
    // Null also when the state object is gone: the value is then unbound and releases nothing.
    lua_State* rawState() const { return m_State && LuaState::isLive(m_Serial) ? m_State->rawState() : nullptr; }
    bool isBound() const { return rawState() != nullptr; }
    // No reference held at all (not even nil).
    bool isEmpty() const { return m_Ref == kEmptyRef; }

    // The globals table of the state.
    static LuaVar globalsOf(LuaState* state)
    {
        LuaVar globals(state);
        // The state is read here, so it lives: only its interpreter may be missing.
        if (state && state->rawState())
            globals.m_Ref = kGlobalsRef;
        return globals;
    }

    // Stack transfer.
    void pushValue() const;
    // Pushes the value a reference stands for onto the interpreter that holds it (a value held
    // in a handle itself needs the handle: see pushOnto).
    static void pushReference(lua_State* state, int ref)
    {
        if (ref >= 0)
            lua_rawgeti(state, LUA_REGISTRYINDEX, ref);
        else if (ref == kGlobalsRef)
            lua_pushvalue(state, LUA_GLOBALSINDEX);
        else
            lua_pushnil(state);
    }
    // Pushes the value onto a stack of the interpreter that holds it, bound or not (unbound: nil).
    void pushOnto(lua_State* state) const
    {
        if (m_Ref == kNumberRef)
            lua_pushnumber(state, m_Number);
        else if (m_Ref == kTrueRef || m_Ref == kFalseRef)
            lua_pushboolean(state, m_Ref == kTrueRef);
        else
            pushReference(state, m_Ref);
    }
    // Binds an unbound LuaVar to the state first (it then pushes nil).
    void push(LuaState* state);
    void popFromStack();
    // Takes the value on top of the stack as popFromStack does, but leaves a value held in the
    // handle itself (nil, a boolean, a number) on the stack, for a caller that clears the stack
    // next; true when it did so.
    bool holdTop() { return holdTop(rawState()); }
    // The same on a stack the caller knows to be this value's interpreter's, live (a call's).
    bool holdTop(lua_State* state)
    {
        if (!state)
            return false;
        const int old = m_Ref;
        bool inlineValue = true;
        switch (lua_type(state, -1)) {
        case LUA_TNIL:
            m_Ref = kNilRef;
            break;
        case LUA_TBOOLEAN:
            m_Ref = lua_toboolean(state, -1) ? kTrueRef : kFalseRef;
            break;
        case LUA_TNUMBER:
            m_Ref = kNumberRef;
            m_Number = lua_tonumber(state, -1);
            break;
        default:
            m_Ref = m_State->takeReference();
            inlineValue = false;
            break;
        }
        if (old >= 0 && old != m_Ref)
            m_State->dropReference(old);
        return inlineValue;
    }
    // Moves the value at the index off the stack into this LuaVar; an index above the top
    // gives nil and leaves the stack alone.
    void setFromStack(int index);
    static LuaVar fromStackIndex(LuaState* state, int index);

    // Making values.
    static LuaVar fromInt(LuaState* state, int value);
    static LuaVar fromNumber(LuaState* state, double value);
    static LuaVar fromBool(LuaState* state, bool value);
    static LuaVar fromString(LuaState* state, const std::string& text);
    // A null pointer gives nil.
    static LuaVar fromCString(LuaState* state, const char* text);
    LuaVar nilLike() const;
    void setNil()
    {
        if (m_Ref >= 0)
            release();
        m_Ref = kNilRef;
    }
    void setNewTable();
    // Becomes a new table unless it holds one already.
    void ensureTable();
    LuaVar createTable() const;
    void rebind(LuaState* state);
    // Lets go of the value without touching the interpreter, which is being closed: the LuaVar
    // becomes unbound nil and never reaches its state again.
    void abandon();
    LuaVar globals() const;

    // Type tests.
    bool isNil() const { return isBound() && (holdsNil() || (m_Ref >= 0 && type() == LUA_TNIL)); }
    bool isNumber() const;
    bool isString() const;
    bool isBoolean() const;
    bool isTable() const;
    bool isLightUserdata() const;
    bool isFunction() const;
    bool isCFunction() const;
    // A function, or a table whose metatable's "__call" is callable by this same rule.
    bool isCallable() const;
    // The Lua type number; LUA_TNONE (-1) for an unbound LuaVar.
    int type() const;
    std::string typeName() const;
    int length() const;

    // Conversions.
    bool toBoolean() const; // Lua truth
    bool toBool() const;    // true, a number not 0, or exactly the text "true"
    double toNumber() const { return m_Ref == kNumberRef && isBound() ? m_Number : toNumberOfValue(); }
    float toFloat() const;
    std::string toString() const;
    // The engine's text type is not in yet: these give the UTF-8 bytes as a std::string.
    std::string toUTF8String() const;
    // "true"/"false", a number with six decimals, a string as it is; else empty.
    std::string asUTF8String() const;
    std::string toDebugString(const std::string& indent = std::string()) const;

    // Lua equality (an "__eq" metamethod applies).
    bool operator==(const LuaVar& other) const;
    bool operator!=(const LuaVar& other) const { return !(*this == other); }
    bool operator==(int value) const;
    bool equalsString(const char* text) const;

    // Field access with ordinary indexing. A key may list alternatives: "anchorPoint|anchor".
    LuaVar getField(const std::string& key) const;
    LuaVar get(int index) const;
    // The creating subscript: a nil or empty LuaVar first becomes a new table of its own.
    LuaVarProxy operator[](const LuaVar& key);
    LuaVarProxy operator[](const std::string& key);
    LuaVarProxy operator[](const char* key);
    LuaVarProxy operator[](int key);
    // The read-only subscript: changes nothing.
    LuaVarProxy operator[](const LuaVar& key) const;
    LuaVarProxy operator[](const std::string& key) const;
    LuaVarProxy operator[](const char* key) const;
    LuaVarProxy operator[](int key) const;
    LuaVar getMetatable() const;
    void setMetatable(const LuaVar& metatable);
    // The raw "__getters" / "__setters" table of a class table, made on first use.
    LuaVar getGetters();
    LuaVar getSetters();

    // Iteration over the pairs of a table (lua_next order).
    class iterator;
    iterator begin() const;
    iterator end() const;

    // Calls: protected, results as one LuaVar (nil on failure, a table when there are several).
    LuaVar call0() const;
    LuaVar callWithString(const std::string& text) const;
    LuaVar call1(LuaObject* node) const;
    LuaVar call2(LuaObject* first, LuaObject* second) const;
    LuaVar call3(LuaObject* node, float x, float y) const;
    LuaVar call(const LuaVar& argument) const;
    LuaVar call(const LuaVar& first, const LuaVar& second) const;
    LuaVar call(const std::string& first, const std::string& second) const;
    // Any other list of arguments: objects as their peers, texts, numbers, booleans, LuaVars.
    template <typename... Args> LuaVar callWith(const Args&... arguments) const;

    // Runs the Lua source as the body of a function whose parameter `self` is this value.
    LuaVar evalWithSelf(const std::string& source) const;

    // Typed readers of a description table: true and the out-variable written when the value
    // has the right Lua type; otherwise false and the out-variable untouched. No conversions.
    bool readBoolField(const std::string& key, bool& out) const;
    bool readIntField(const std::string& key, int& out) const;
    bool readNumberField(const std::string& key, float& out) const;
    bool readIndexedNumberField(int index, float& out) const;
    bool readIndexedIntField(int index, int& out) const;
    bool readStringField(const std::string& key, std::string& out) const;
    bool readUTF8StringField(const std::string& key, std::string& out) const;
    bool readString(std::string& out) const;
    bool readUTF8String(std::string& out) const;
    template <typename Object, typename Text>
    bool readStringFieldInto(const std::string& key, Object* object, void (Object::*setter)(Text)) const
    {
        std::string text;
        if (!object || !readStringField(key, text))
            return false;
        (object->*setter)(text);
        return true;
    }
    // Position of the string in the null-terminated list of names; -1 when absent or no string.
    int toEnumIndex(const char* const* names) const;
    int readEnumField(const std::string& key, const char* const* names) const;
    // Any rectangle with float fields x, y, width and height; fields not found keep their values.
    template <typename Rect> void toRect(Rect& rect) const;

    // Native objects inside Lua values.
    // The "__cpp" field of a table (ordinary read) or the value itself: the address of a light
    // userdata, the block of a full userdata, else null.
    void* getNativeObject() const;
    // As getNativeObject, but only a light userdata counts.
    bool toNativeObject(void*& out) const;
    // The object behind the value as an engine interface (light userdata only), or null.
    Interface* getInterface() const;
    // The raw "__cpp" field of a table.
    LuaVar getNativeField() const;
    // The first upvalue of a function (or the value itself): a light userdata's address, a full
    // userdata's block, else null.
    void* getUpvalueUserdata() const;

    // Safe table access on raw stacks: t[key] where the key is on top (replaced by the value),
    // and t[key] = value where key and value are the two top values (both popped). Values that
    // cannot be indexed read nil and ignore writes, and an erroring metamethod counts the same,
    // instead of raising a Lua error outside a protected call.
    static void getTable(lua_State* state, int tableIndex);
    // t[key] for a text key, pushed.
    static void getField(lua_State* state, int tableIndex, const char* key, size_t length);
    static void setTable(lua_State* state, int tableIndex);

private:
    bool holdsNil() const { return m_Ref == kNilRef || m_Ref == kEmptyRef; }
    // toNumber of a value that the handle does not hold itself.
    double toNumberOfValue() const;
    bool holdsInline() const { return m_Ref <= kNumberRef; }
    void release();
    void assignFrom(const LuaVar& other);
    // Pushes a copy of the value onto this state; false (nothing pushed) when unbound.
    bool pushIfBound() const;
    // Runs read(state) with the value pushed (the stack restored afterwards); the fallback when
    // the value is unbound.
    template <typename T, typename Read> T withPushedValue(T fallback, Read&& read) const;

    LuaState* m_State = nullptr;
    int m_Ref = kEmptyRef;
    uint32_t m_Serial = 0; // the state's serial, to tell it still lives
    double m_Number = 0.0; // the value when m_Ref is kNumberRef
};

// Walks the pairs of a table: table, key and value are LuaVars; at the end all three are nil.
class LuaVar::iterator {
public:
    iterator() = default;
    const LuaVar& key() const { return m_Key; }
    LuaVar value() const { return m_Value; }
    bool atEnd() const { return m_Table.holdsNil(); }
    iterator& operator++()
    {
        step();
        return *this;
    }
    const iterator& operator*() const { return *this; }
    bool operator==(const iterator& other) const;
    bool operator!=(const iterator& other) const { return !(*this == other); }

private:
    friend class LuaVar;
    void step();
    void finish();

    LuaVar m_Table;
    LuaVar m_Key;
    LuaVar m_Value;
};

} // namespace VQ2

#include "script/LuaVarProxy.h"

namespace VQ2 {

template <typename Rect> void LuaVar::toRect(Rect& rect) const
{
    float number = 0.0f;
    auto readFieldOrEntry = [&](const char* key, int index, float& out) {
        if (!readNumberField(key, out))
            readIndexedNumberField(index, out);
    };
    readFieldOrEntry("aX", 1, rect.x);
    readFieldOrEntry("aY", 2, rect.y);
    readFieldOrEntry("aWidth|w", 3, rect.width);
    readFieldOrEntry("aHeight|h", 4, rect.height);
    // NaN >= 0 is false, so a NaN width or height is handled like a negative one.
    if (readNumberField("minx", number))
        rect.x = rect.width >= 0 ? number : number - rect.width;
    if (readNumberField("miny", number))
        rect.y = rect.height >= 0 ? number : number - rect.height;
    if (readNumberField("maxx", number))
        rect.x = rect.width >= 0 ? number - rect.width : number;
    if (readNumberField("maxy", number))
        rect.y = rect.height >= 0 ? number - rect.height : number;
}

} // namespace VQ2
