#pragma once

#include "script/LuaVar.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace VQ2 {

// The bytes of a name shorter than LuaState::kShortNameBytes as three words, zero after them.
// Built in registers, byte by byte, so that the compiler folds a name known when compiling into
// constant words; a copy through memory would be read back as words before its byte stores settle.
[[gnu::always_inline]] inline void packShortName(const char* key, size_t length, uint64_t (&words)[3])
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#pragma GCC unroll 24
    for (size_t i = 0; i < length; ++i)
        words[i / 8] |= uint64_t(static_cast<unsigned char>(key[i])) << (8 * (i % 8));
#else
    std::memcpy(words, key, length);
#endif
}

// The slot table[key] of a Lua table: read anew on every read, written through on every
// assignment; it caches nothing. Holds its own references to the table and the key.
class LuaVarProxy {
public:
    LuaVarProxy(LuaVar table, LuaVar key) : m_Table(std::move(table)), m_Key(std::move(key)) {}
    // A text key is kept as text: pushing it is cheaper than holding it in the registry. A short
    // one (the usual name) is kept inside the slot, so that a name known when compiling is
    // copied without a library call.
    LuaVarProxy(LuaVar table, const std::string& key) : LuaVarProxy(std::move(table), key.data(), key.size()) {}
    [[gnu::always_inline]] LuaVarProxy(LuaVar table, const char* key, size_t length) : m_Table(std::move(table))
    {
        if (length < sizeof(m_ShortKey)) {
            uint64_t words[3] = {};
            packShortName(key, length, words);
            m_ShortKey[0] = words[0];
            m_ShortKey[1] = words[1];
            m_ShortKey[2] = words[2];
            m_ShortSlot = static_cast<uint32_t>(LuaState::shortNameSlot(words, length));
        } else
            m_LongKey.assign(key, length);
        m_KeyLength = static_cast<std::ptrdiff_t>(length);
    }
    // A text key up to its first zero byte. Inline: a call by name starts here, mostly with a
    // name known when compiling, whose length and copy the compiler then works out.
    [[gnu::always_inline]] LuaVarProxy(LuaVar table, const char* key)
        : LuaVarProxy(std::move(table), key, std::strlen(key))
    {
    }
    LuaVarProxy(const LuaVarProxy& other) = default;
    LuaVarProxy(LuaVarProxy&& other) noexcept = default;
    ~LuaVarProxy() = default;

    const LuaVar& table() const { return m_Table; }
    LuaVar key() const { return isTextKey() ? LuaVar::fromString(m_Table.getState(), keyText()) : m_Key; }
    lua_State* rawState() const { return m_Table.rawState(); }

    // Reading: the slot as a LuaVar, and the LuaVar operations applied to it.
    LuaVar get() const { return LuaVar(*this); }
    bool isNil() const { return get().isNil(); }
    bool isNumber() const { return get().isNumber(); }
    bool isString() const { return get().isString(); }
    bool isTable() const { return get().isTable(); }
    bool isFunction() const { return get().isFunction(); }
    bool isCallable() const { return get().isCallable(); }
    bool toBool() const { return get().toBool(); }
    bool toBoolean() const { return get().toBoolean(); }
    double toNumber() const { return get().toNumber(); }
    float toFloat() const { return get().toFloat(); }
    std::string toString() const { return get().toString(); }
    std::string toUTF8String() const { return get().toUTF8String(); }
    std::string asUTF8String() const { return get().asUTF8String(); }

    // Calls of the function in the slot, read once when the call starts. callWith is inline in
    // its caller (script/LuaCall.h): a slot made on the spot for the call, as in
    // getGlobal("name").callWith(...), then never reaches memory, and the work for the key kinds
    // it does not hold drops out.
    LuaVar call0() const { return callWith(); }
    LuaVar callWithString(const std::string& text) const { return callWith(text); }
    LuaVar call1(LuaObject* node) const { return callWith(node); }
    LuaVar call2(LuaObject* first, LuaObject* second) const { return callWith(first, second); }
    LuaVar call3(LuaObject* node, float x, float y) const { return callWith(node, x, y); }
    LuaVar call(const LuaVar& argument) const { return callWith(argument); }
    LuaVar call(const LuaVar& first, const LuaVar& second) const { return callWith(first, second); }
    LuaVar call(const std::string& first, const std::string& second) const { return callWith(first, second); }
    template <typename... Args> LuaVar callWith(const Args&... arguments) const;

    // Pushes table[key] and leaves it on the stack.
    void push() const;

    // Writing: table[key] := value ("__newindex" applies). An unbound value stores nil.
    LuaVarProxy& operator=(const LuaVar& value);
    LuaVarProxy& operator=(const LuaVarProxy& other);
    LuaVarProxy& operator=(bool value);
    LuaVarProxy& operator=(int value);
    LuaVarProxy& operator=(double value);
    // A null text stores nil.
    LuaVarProxy& operator=(const char* text);
    LuaVarProxy& operator=(const std::string& text);
    // A native address as a light userdata; null stores nil.
    LuaVarProxy& operator=(const void* address);
    LuaVarProxy& operator=(std::nullptr_t);
    // Stores the value on top of the stack and pops it.
    void assignFromStack();
    // Declares the next parameter of the bound function held in this slot (none when the slot
    // holds no bound function); returns the slot, so that declarations chain.
    LuaVarProxy& addParameter(const std::string& name = std::string());
    void setNil();
    void setNewTable();
    // Stores a new table only when the slot reads nil.
    void ensureTable();

    // Nested subscript: the slot is made a new table when it reads nil.
    LuaVarProxy operator[](const LuaVar& key);
    LuaVarProxy operator[](const std::string& key);
    LuaVarProxy operator[](const char* key);

private:
    void pushKey(lua_State* state) const;
    // The start of a call: room for the message handler, the function and the arguments, then
    // the handler and the slot's value pushed. False, with nothing pushed, when there is no room.
    // Inline (script/LuaCall.h), as every call by name starts here.
    inline bool beginCall(lua_State* state, int top, int argumentCount) const;

    bool isTextKey() const { return m_KeyLength >= 0; }
    const char* keyData() const
    {
        return m_KeyLength < static_cast<std::ptrdiff_t>(sizeof(m_ShortKey)) ? reinterpret_cast<const char*>(m_ShortKey)
                                                                             : m_LongKey.data();
    }
    std::string keyText() const { return std::string(keyData(), static_cast<size_t>(m_KeyLength)); }

    LuaVar m_Table;
    LuaVar m_Key;
    // The text key's length, -1 for a key held in m_Key; its bytes in m_ShortKey or m_LongKey.
    std::ptrdiff_t m_KeyLength = -1;
    // A short name, zero after its bytes, and its slot among the interned names
    // (LuaState::shortNameIndex).
    uint64_t m_ShortKey[3] = {};
    uint32_t m_ShortSlot = 0;
    std::string m_LongKey;
};

inline LuaVarProxy LuaState::getGlobal(const std::string& name)
{
    return LuaVarProxy(LuaVar::globalsOf(this), name.data(), name.size());
}

[[gnu::always_inline]] inline LuaVarProxy LuaState::getGlobal(const char* name)
{
    return LuaVarProxy(LuaVar::globalsOf(this), name ? name : "");
}

} // namespace VQ2

#include "script/LuaCall.h"
