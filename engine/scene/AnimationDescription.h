#pragma once

#include "script/LuaVar.h"

#include <cstddef>
#include <cstdint>

namespace VQ2 {

// An animation description (a Lua table) with its keys read once: a description names a few of
// the many keys that nodes and sprites understand, and only those are then looked up. A table
// with a metatable may inherit keys, and one with many keys is not worth indexing: for those
// every key counts as present and is looked up.
class AnimationDescription {
public:
    // The table must outlive the description (it is read while a step is built).
    explicit AnimationDescription(const LuaVar& table);

    const LuaVar& table() const { return m_Table; }
    bool isTable() const { return m_IsTable; }
    // Whether the table may hold any of the alternatives ("dX|dx").
    bool has(const char* alternatives) const;
    // The value under the key (alternatives tried in turn); false when there is none.
    bool find(const char* alternatives, LuaVar& out) const;
    // The value under the key; nil when absent.
    LuaVar get(const char* alternatives) const;
    // A number under the key, truncated toward zero; the fallback for any other value.
    int getInt(const char* alternatives, int fallback) const;
    // A number under the key; false (out untouched) for any other value.
    bool getNumber(const char* alternatives, float& out) const;
    // True only for the boolean true.
    bool getFlag(const char* alternatives) const;

private:
    static constexpr int kMaxKeys = 12;
    // Pushes the value of the first alternative that holds one; false, with nothing pushed,
    // when none does. Numbers and flags are read this way without a handle of their own.
    bool pushValue(lua_State* state, const char* alternatives) const;

    struct Key {
        const char* text; // the table's own string, which lives as long as the table holds it
        size_t length;
    };

    const LuaVar& m_Table;
    bool m_IsTable = false;
    bool m_All = false;
    int m_Count = 0;
    // The first characters of the keys (modulo 64): most alternatives are passed over on theirs.
    uint64_t m_FirstChars = 0;
    Key m_Keys[kMaxKeys];
};

} // namespace VQ2
