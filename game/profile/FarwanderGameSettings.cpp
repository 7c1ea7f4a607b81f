/*
 * Fills the settings table with the game's defaults through the setters, then reads the online
 * score switch in two ways. They differ for values not stored as booleans: a number 0 is true for
 * getOnlineScores and false for readOnlineScores.
 */
#include "profile/FarwanderGameSettings.h"

#include "script/LuaVar.h"
#include "script/LuaVarProxy.h"

FarwanderGameSettings::FarwanderGameSettings(VQ2::LuaState* state) : VQ2::GameSettings(state)
{
    setOnlineScores(true);
    setSoundVolume(kDefaultSoundVolume);
    setMusicVolume(kDefaultMusicVolume);
}

FarwanderGameSettings::~FarwanderGameSettings() = default;

bool FarwanderGameSettings::getOnlineScores() const
{
    return m_Table.getField("onlinescores").toBoolean();
}

void FarwanderGameSettings::setOnlineScores(bool on)
{
    m_Table["onlinescores"] = on;
}

bool FarwanderGameSettings::readOnlineScores() const
{
    const VQ2::LuaVar value = m_Table.getField("onlinescores");
    if (value.isBoolean())
        return value.toBoolean();
    if (value.isNumber())
        return value.toNumber() != 0.0;
    if (value.isString())
        return value.toString() == "true";
    return false;
}
