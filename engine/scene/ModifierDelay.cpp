/*
 * Lets time pass, or waits for another modifier, and then reports itself done. The sign of
 * m_Remaining selects the mode: 0 or more counts down milliseconds, -1 watches m_Waited. The
 * constructor, setup() and waitFor() choose the mode and tick() acts on it.
 */
#include "scene/ModifierDelay.h"

namespace VQ2 {

ModifierDelay::ModifierDelay() : ModifierDelay(0) {}

ModifierDelay::ModifierDelay(int durationMs) : m_Remaining(durationMs > 0 ? durationMs : 0)
{
    setLuaClass("ModifierDelay");
}

void ModifierDelay::setup(const LuaVar& table)
{
    Modifier::setup(table);
    const LuaVar duration = table.getField("duration|time");
    if (duration.isNumber()) {
        const double value = duration.toNumber();
        // Out-of-range numbers are clamped rather than converted with undefined results.
        m_Remaining = value >= 2147483647.0 ? 2147483647 : value <= 0.0 ? 0 : static_cast<int>(value);
        return;
    }
    // Reached only when the table gives no numeric duration. If no shared pointer owns the
    // modifier found, there is nothing to hold weakly, and the delay keeps the time it had.
    const LuaVar waited = table.getField("modifier");
    if (auto* m = dynamic_cast<Modifier*>(waited.getInterface())) {
        if (ModifierPtr shared = m->self())
            waitFor(shared);
    }
}

void ModifierDelay::waitFor(const ModifierPtr& m)
{
    // The link is weak, so waiting does not keep the other modifier alive.
    m_Waited = m;
    m_Remaining = -1;
}

int ModifierDelay::tick(int ms)
{
    if (m_Remaining >= 0) {
        m_Remaining -= ms;
        // With 10 ms to go, a tick of 16 gives 6, the time handed on; with 100 to go it gives -84,
        // which means still running.
        const int left = -m_Remaining;
        if (m_Remaining <= 0) {
            m_Remaining = 0; // done: nothing to go, and not mistaken for waiting
            finish();
        }
        return left;
    }
    ModifierPtr waited = m_Waited.lock();
    if (waited && !waited->getIsDone())
        return -1;
    // A waited modifier that no longer exists counts as done, so the delay ends instead of waiting
    // forever. The whole tick is handed on.
    finish();
    return ms;
}

std::string ModifierDelay::describe() const
{
    std::string text = ToStringable::describe();
    if (!m_Name.empty())
        text += "\"" + m_Name + "\"; ";
    text += "for ";
    if (m_Remaining >= 0) {
        text += std::to_string(m_Remaining) + " ms to go";
    } else {
        ModifierPtr waited = m_Waited.lock();
        text += "<" + (waited ? waited->toString() : std::string("empty")) + ">";
    }
    return text + "; ";
}

ModifierPtr makeModifierDelay(int durationMs)
{
    return std::make_shared<ModifierDelay>(durationMs);
}

} // namespace VQ2
