#pragma once

#include "scene/Modifier.h"

namespace VQ2 {

// Makes a node from a Lua description table and appends it as its client's last child, at
// once. Without a living client nothing is made.
class ModifierLuaNewChild : public Modifier {
public:
    explicit ModifierLuaNewChild(const LuaVar& description) : m_Description(description) {}

    int tick(int ms) override { return finishAtOnce(ms); }
    void finish() override;
    std::string describe() const override;

private:
    void abandonLuaValues() override { m_Description.abandon(); }

    LuaVar m_Description;
};

ModifierPtr makeModifierLuaNewChild(const LuaVar& description);
// The same with the node, the future parent, as its client.
ModifierPtr makeModifierLuaNewChild(SmartPtr<GameNode> node, const LuaVar& description);

} // namespace VQ2
