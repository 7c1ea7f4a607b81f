#pragma once

#include "scene/Modifier.h"

namespace VQ2 {

// Removes its client node from the scene when its sequence reaches it (the node leaves the
// tree at the end of the frame). Every finish removes the live client again.
class ModifierObsolete : public Modifier {
public:
    int tick(int ms) override { return finishAtOnce(ms); }
    void finish() override;
};

std::shared_ptr<ModifierObsolete> makeModifierObsolete(SmartPtr<GameNode> node);

} // namespace VQ2
