#pragma once

#include "scene/Modifier.h"

namespace VQ2 {

// Shows (1), hides (0) or toggles (any other value) its client, at once.
class ModifierVisible : public Modifier {
public:
    explicit ModifierVisible(int value) : m_Value(value) {}

    int tick(int ms) override { return finishAtOnce(ms); }
    void finish() override;
    std::string describe() const override;

private:
    int m_Value;
};

ModifierPtr makeModifierVisible(int value);
// The same with the node as its client.
ModifierPtr makeModifierVisible(SmartPtr<GameNode> node, int value);

} // namespace VQ2
