/*
 * Keeps the player's name in property nodes and ties the object's life to its Lua peer; the player
 * data hooks and deactivate do nothing here.
 */
#include "highscores/AbstractPlayer.h"

#include "core/PropertyNode.h"
#include "core/PropertyValue.h"

namespace VQ2 {

AbstractPlayer::AbstractPlayer()
{
    // Inside a constructor this virtual call stops at this class, even for a derived profile.
    createLuaPeer();
    setLuaClass("AbstractPlayer");
}

AbstractPlayer::AbstractPlayer(const UTF8String& name) : AbstractPlayer()
{
    m_Name = name;
}

AbstractPlayer::~AbstractPlayer()
{
    detachFromLua();
}

void AbstractPlayer::readFromProperties(PropertyNode* node)
{
    if (node && node->hasProperty("name"))
        m_Name = node->getString("name");
}

void AbstractPlayer::writeToProperties(PropertyNode& node)
{
    node.addValue(new PropertyValue("name", m_Name.bytes(), true));
}

void AbstractPlayer::writePlayerData(PropertyNode&) {}

void AbstractPlayer::readPlayerData(PropertyNode&) {}

void AbstractPlayer::deactivate() {}

} // namespace VQ2
