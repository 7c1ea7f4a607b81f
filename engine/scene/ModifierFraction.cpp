/*
 * Counts time into cycles and turns the spent share of the current one into a fraction, by the
 * easing or by a Lua handler. A tick ends the cycles its time covers, reporting them through
 * cycleEnded, and closes the last through the virtual finish, so a subclass writes its end value
 * inside that call. Only a run still going computes a new fraction.
 */
#include "scene/ModifierFraction.h"

#include "script/LuaCall.h"
#include "script/LuaWrapper.h"

namespace VQ2 {

ModifierFraction::ModifierFraction()
{
    setLuaClass("ModifierFraction");
}

ModifierFraction::ModifierFraction(int duration, int loops, const EasingPair& easing)
    : m_Duration(duration), m_Loops(loops), m_Easing(easing)
{
    setLuaClass("ModifierFraction");
}

void ModifierFraction::setup(const LuaVar& table)
{
    Modifier::setup(table);
    const LuaVar duration = table.getField("duration");
    if (duration.isNumber())
        m_Duration = LuaBind::toInt(duration.toNumber());
    setPeerFieldRaw("calcFraction", table.getField("calcFraction"));
    const LuaVar loops = table.getField("repeatCount");
    if (loops.isNumber())
        m_Loops = LuaBind::toInt(loops.toNumber());
}

int ModifierFraction::tick(int ms)
{
    // Nothing to divide by: the run ends at once, whatever its loop count.
    if (m_Duration <= 0) {
        cycleEnded(true);
        finish();
        return ms;
    }
    // Long frames cannot carry the count past the range of an int.
    m_Elapsed = ms > 0 && m_Elapsed > 2147483647 - ms ? 2147483647 : m_Elapsed + ms;
    int result = -1;
    while (m_Elapsed >= m_Duration) {
        if (m_Loops == 1) {
            // Taken before finish, which resets the elapsed time to the duration. With duration
            // 100 and 2 loops, a first tick of 250 ends one cycle, keeps 150, then ends the last
            // and returns 50.
            result = m_Elapsed - m_Duration;
            cycleEnded(true);
            finish();
            break;
        }
        m_Elapsed -= m_Duration;
        if (m_Loops > 0)
            --m_Loops;
        cycleEnded(false);
    }
    if (!(m_State & kDone))
        updateFraction();
    return result;
}

void ModifierFraction::finish()
{
    m_State |= kDone;
    m_Fraction = 1.0f;
    m_Elapsed = m_Duration;
}

void ModifierFraction::cycleEnded(bool) {}

// The flag starts true, so the first call looks for a handler on the peer. Finding none clears it,
// and later calls skip the lookup until setCalcFraction sets it again.
void ModifierFraction::updateFraction()
{
    const float raw = static_cast<float>(static_cast<double>(m_Elapsed) / m_Duration);
    if (m_HasCalcFraction) {
        const LuaVar handler = m_Peer.isTable() ? m_Peer.getField("calcFraction") : LuaVar();
        if (handler.isBound() && !handler.isNil()) {
            // The handler may drop the last other reference to this modifier.
            const ModifierPtr hold = self();
            m_Fraction = static_cast<float>(handler.callWith(m_Peer, raw).toNumber());
            return;
        }
        m_HasCalcFraction = false;
    }
    m_Fraction = combineEasing(m_Easing, raw);
}

void ModifierFraction::setCalcFraction(const LuaVar& handler)
{
    m_HasCalcFraction = handler.isBound() && !handler.isNil();
    setPeerFieldRaw("calcFraction", handler);
}

std::string ModifierFraction::describe() const
{
    return Modifier::describe() + "in " + std::to_string(m_Duration) + "ms, progress = " + std::to_string(m_Elapsed) +
           ". ";
}

} // namespace VQ2
