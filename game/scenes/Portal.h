#pragma once

#include "profile/GameClassFactory.h"
#include "scene/Sprite.h"

#include <string>

// A portal cover of a location: a sprite that names the location behind it.
class Portal : public VQ2::Sprite {
public:
    Portal();
    ~Portal() override;
    Portal(const Portal&) = delete;
    Portal& operator=(const Portal&) = delete;

    // The sprite's keys, then "data1" when it is not empty.
    void loadFromProperties(const VQ2::PropertyNode* node) override;
    // Portals come from property files only: a Lua table is ignored.
    void set(const VQ2::LuaVar&) override {}

    // The name of the location behind the cover; empty for a dead end.
    std::string getData() const { return m_data1; }

    // The Lua class "Portal" on "Sprite", with no methods of its own.
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);

    using _Factory = GameClassFactory<Portal>;

    std::string m_data1;
};
