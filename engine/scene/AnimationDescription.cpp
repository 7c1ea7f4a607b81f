/*
 * Keeps a small index of a Lua table's string keys, so that questions about absent settings are
 * answered without calling into Lua. The constructor fills the index once, and has() consults it;
 * the other readers ask has() first and touch the table only on a possible hit. The typed readers
 * then push the value, test its exact Lua type and pop it again. Keys added to the table after
 * construction are not noticed.
 */
#include "scene/AnimationDescription.h"

#include "script/LuaStackGuard.h"
#include "script/LuaWrapper.h"

#include <cstring>

namespace VQ2 {

AnimationDescription::AnimationDescription(const LuaVar& table) : m_Table(table)
{
    lua_State* state = table.rawState();
    if (!state || !table.isTable())
        return;
    // Nothing is read from a description that is no table: has() is false for every key.
    m_IsTable = true;
    // None of the returns below pops what was pushed; the stack height is left to the guard.
    LuaStackGuard guard(state);
    table.pushValue();
    const int index = lua_gettop(state);
    if (lua_getmetatable(state, index)) {
        m_All = true;
        return;
    }
    lua_pushnil(state);
    while (lua_next(state, index)) {
        // Only string keys name settings (and lua_tolstring must not convert a key in place).
        if (lua_type(state, -2) == LUA_TSTRING) {
            // The thirteenth string key gives up the index. The twelve already stored do no harm,
            // because has() tests m_All before it looks at them.
            if (m_Count == kMaxKeys) {
                m_All = true;
                return;
            }
            size_t length = 0;
            const char* text = lua_tolstring(state, -2, &length);
            m_Keys[m_Count++] = Key{text, length};
            // For "dX" the character 'd' is 100, and 100 & 63 sets bit 36. '$' is 36 and shares
            // that bit, so a set bit means only "perhaps".
            m_FirstChars |= uint64_t(1) << (static_cast<unsigned char>(text[0]) & 63);
        }
        lua_pop(state, 1);
    }
}

bool AnimationDescription::has(const char* alternatives) const
{
    if (m_All)
        return true;
    if (m_Count == 0)
        return false;
    for (const char* start = alternatives;;) {
        const char* end = start;
        while (*end && *end != '|')
            ++end;
        // A clear bit rules the alternative out at once; a set one still needs the comparison of
        // length and bytes.
        if (m_FirstChars & (uint64_t(1) << (static_cast<unsigned char>(*start) & 63))) {
            const size_t length = static_cast<size_t>(end - start);
            for (int i = 0; i < m_Count; ++i) {
                if (m_Keys[i].length == length && std::memcmp(m_Keys[i].text, start, length) == 0)
                    return true;
            }
        }
        if (!*end)
            return false;
        start = end + 1;
    }
}

bool AnimationDescription::find(const char* alternatives, LuaVar& out) const
{
    if (!has(alternatives))
        return false;
    // The index may say yes where the table holds nothing, so the value itself decides; out is
    // assigned either way.
    out = m_Table.getField(alternatives);
    return !out.isNil();
}

LuaVar AnimationDescription::get(const char* alternatives) const
{
    LuaVar value;
    return find(alternatives, value) ? value : m_Table.nilLike();
}

bool AnimationDescription::pushValue(lua_State* state, const char* alternatives) const
{
    m_Table.pushValue();
    const int table = lua_gettop(state);
    for (const char* start = alternatives;;) {
        const char* end = std::strchr(start, '|');
        const size_t length = end ? static_cast<size_t>(end - start) : std::strlen(start);
        if (length > 0) {
            LuaVar::getField(state, table, start, length);
            if (!lua_isnil(state, -1)) {
                // Taking the table out from beneath the value leaves exactly one new entry, which
                // the caller pops.
                lua_remove(state, table);
                return true;
            }
            lua_pop(state, 1);
        }
        if (!end)
            break;
        start = end + 1;
    }
    lua_pop(state, 1);
    return false;
}

int AnimationDescription::getInt(const char* alternatives, int fallback) const
{
    lua_State* state = m_Table.rawState();
    if (!has(alternatives) || !pushValue(state, alternatives))
        return fallback;
    // The strict type test keeps a numeric string such as "5" from being converted: it yields the
    // fallback.
    const int value = lua_type(state, -1) == LUA_TNUMBER ? LuaBind::toInt(lua_tonumber(state, -1)) : fallback;
    lua_pop(state, 1);
    return value;
}

bool AnimationDescription::getNumber(const char* alternatives, float& out) const
{
    lua_State* state = m_Table.rawState();
    if (!has(alternatives) || !pushValue(state, alternatives))
        return false;
    const bool isNumber = lua_type(state, -1) == LUA_TNUMBER;
    if (isNumber)
        out = static_cast<float>(lua_tonumber(state, -1));
    lua_pop(state, 1);
    return isNumber;
}

bool AnimationDescription::getFlag(const char* alternatives) const
{
    lua_State* state = m_Table.rawState();
    if (!has(alternatives) || !pushValue(state, alternatives))
        return false;
    // lua_toboolean alone would accept 0 or any string as true.
    const bool flag = lua_type(state, -1) == LUA_TBOOLEAN && lua_toboolean(state, -1);
    lua_pop(state, 1);
    return flag;
}

} // namespace VQ2
