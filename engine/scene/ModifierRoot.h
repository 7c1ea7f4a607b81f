#pragma once

#include "scene/Modifier.h"

namespace VQ2 {

// A named root of a modifier tree. Done from the start, so what is attached below it runs at
// once; the purge keeps it unless it was removed; a search by name finds it.
class ModifierRoot : public Modifier {
public:
    explicit ModifierRoot(const std::string& name);

    bool getHasContents() const override { return false; }
    bool canBeRemoved() const override { return false; }
    ModifierPtr findByName(const std::string& name) override;
};

// A named root in a shared pointer.
std::shared_ptr<ModifierRoot> makeModifierRoot(const std::string& name);

} // namespace VQ2
