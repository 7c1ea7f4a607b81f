#pragma once

#include "scene/Modifier.h"

namespace VQ2 {

// Waits a number of milliseconds, or until another modifier is done or gone.
class ModifierDelay : public Modifier {
public:
    ModifierDelay();
    // Negative durations count as 0.
    explicit ModifierDelay(int durationMs);

    void setup(const LuaVar& table) override;
    int tick(int ms) override;
    std::string describe() const override;

    int getRemaining() const { return m_Remaining; }
    // Waits for m instead of a time.
    void waitFor(const ModifierPtr& m);

    static void registerLuaClass(LuaState* state);

private:
    int m_Remaining = 0;
    std::weak_ptr<Modifier> m_Waited;
};

// A delay of that many milliseconds.
ModifierPtr makeModifierDelay(int durationMs);

} // namespace VQ2
