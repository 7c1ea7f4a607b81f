/*
 * Fills entries from Lua tables, for direct reading and for the factory, and registers the class.
 * Fields of the wrong type leave the entry's values alone.
 */
#include "highscores/HighScoreEntry.h"

#include "script/LuaVar.h"
#include "script/ObjectFactory.h"

#include <limits>

namespace VQ2 {

namespace {

// A whole score of up to 64 bits from a number field; a field of another type is left alone.
void readScoreField(const LuaVar& table, const char* key, int64_t& score)
{
    const LuaVar field = table.getField(key);
    if (!field.isNumber())
        return;
    const double value = field.toNumber();
    // Only NaN differs from itself; it has no whole value, so the old score stays.
    if (value != value)
        return;
    // As a double this literal is 2^63, one past the largest 64-bit integer. Values outside the
    // range must be caught before the cast, whose result would be undefined; within it fractions
    // are cut, so 12.9 gives 12.
    if (value >= 9223372036854775807.0)
        score = std::numeric_limits<int64_t>::max();
    else if (value <= -9223372036854775808.0)
        score = std::numeric_limits<int64_t>::min();
    else
        score = static_cast<int64_t>(value);
}

} // namespace

void HighScoreEntry::readFromLua(const LuaVar& table)
{
    if (!table.isTable())
        return;
    std::string name;
    // A "uid" that is not a number selects the local form.
    if (table.getField("uid").isNumber()) {
        table.readIntField("uid", m_Uid);
        if (table.readStringField("name", name))
            m_Name = name;
        readScoreField(table, "score", m_Score);
        return;
    }
    if (table.readStringField("playername", name))
        m_Name = name;
    readScoreField(table, "scorevalue", m_Score);
    table.readBoolField("isprefilledscore", m_Prefilled);
}

void HighScoreEntry::registerLuaClass(LuaState* state)
{
    ObjectFactory::registerLuaClass(state, "HighScoreEntry", std::string());
}

void HighScoreEntry::_Factory::registerLuaClass(LuaState* state)
{
    HighScoreEntry::registerLuaClass(state);
}

std::shared_ptr<BaseObject> HighScoreEntry::_Factory::createFromTable(const LuaVar& table)
{
    auto entry = std::make_shared<HighScoreEntry>();
    entry->readFromLua(table);
    return entry;
}

} // namespace VQ2
