/*
 * Passes reading, writing and request parameters straight on to the framework's score entry, and
 * adds only the stored type name and the Lua class.
 */
#include "profile/FarwanderScoreEntry.h"

#include "core/PropertyNode.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

FarwanderScoreEntry::FarwanderScoreEntry(int32_t uid, const VQ2::UTF8String& name, int64_t score)
    : VQ2::HighScoreEntry(uid, name, score)
{
}

void FarwanderScoreEntry::readFromProperties(VQ2::PropertyNode* node)
{
    if (node)
        VQ2::HighScoreEntry::readFromProperties(node);
}

void FarwanderScoreEntry::readFromLua(const VQ2::LuaVar& table)
{
    VQ2::HighScoreEntry::readFromLua(table);
}

void FarwanderScoreEntry::writeToProperties(VQ2::PropertyNode& node)
{
    VQ2::HighScoreEntry::writeToProperties(node);
    // Set after the framework's write, so that this name stands whatever type name that call may
    // have set.
    node.setTypeName("FarwanderScore");
}

void FarwanderScoreEntry::addRequestParameters(VQ2::URL& url)
{
    VQ2::HighScoreEntry::addRequestParameters(url);
}

VQ2::LuaVar FarwanderScoreEntry::registerLuaClass(VQ2::LuaState* state)
{
    // The empty value gives registerGameLuaClass an empty name, and the factory's objects then
    // keep the Lua class they have.
    if (!state || !state->rawState())
        return VQ2::LuaVar();
    // The parent has to exist before a class is based on it; one already registered is left alone.
    if (!VQ2::ObjectFactory::luaClassExists(state, "HighScoreEntry"))
        VQ2::HighScoreEntry::registerLuaClass(state);
    return VQ2::ObjectFactory::registerLuaClass(state, "FarwanderScoreEntry", "HighScoreEntry");
}
