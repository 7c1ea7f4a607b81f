#include "highscores/HighScoreEntry.h"

#include "script/LuaVar.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

void HighScoreEntry::readFromLua(const LuaVar& table)
{
    if (!table.isTable())
        return;
    std::string name;
    int number = 0;
    if (table.getField("uid").isNumber()) {
        table.readIntField("uid", m_Uid);
        if (table.readStringField("name", name))
            m_Name = name;
        if (table.readIntField("score", number))
            m_Score = number;
        return;
    }
    if (table.readStringField("playername", name))
        m_Name = name;
    if (table.readIntField("scorevalue", number))
        m_Score = number;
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
