#pragma once
// The base of the game's player profile: a name, and the hooks through which a derived profile
// keeps its data in the player list and, if it wishes, in a player file of its own.

#include "core/BaseObject.h"
#include "core/UTF8String.h"
#include "script/LuaObject.h"
#include "script/LuaVar.h"

#include <memory>

namespace VQ2 {

class LuaState;
class PropertyNode;

// Held by shared pointer. Made on the main thread: its Lua peer lives in the application's
// state. The class registry has no factory for it, only for the game's derived profile, which
// sets its node's type name to that factory's name in writeToProperties.
class AbstractPlayer : public BaseObject, public LuaObject {
public:
    AbstractPlayer();
    explicit AbstractPlayer(const UTF8String& name);
    ~AbstractPlayer() override;

    // Takes "name" when the node is given and has it.
    virtual void readFromProperties(PropertyNode* node);
    // Takes the field "name" when it is a string.
    virtual void readFromLua(const LuaVar& table);
    // Adds the untyped text value "name".
    virtual void writeToProperties(PropertyNode& node);
    // The "player" node of the player file; the base keeps nothing there.
    virtual void writePlayerData(PropertyNode& node);
    virtual void readPlayerData(PropertyNode& node);
    // The player stops being current, or is removed while current.
    virtual void deactivate();

    const UTF8String& getName() const { return m_Name; }
    void setName(const UTF8String& name) { m_Name = name; }

    LuaVar& getLuaVar() override { return m_Peer; }
    void createLuaPeer() override { makeLuaPeer(); }

    // The Lua class "AbstractPlayer": the method getName, also the getter of "name".
    static void registerLuaClass(LuaState* state);

private:
    UTF8String m_Name;
    LuaVar m_Peer;
};

} // namespace VQ2
