/*
 * Turns elapsed time into an angle, either eased between two angles or wrapped round a repeating
 * period. start() settles the start angle, tick() adds time and writes the angle, and finish()
 * writes the resting one; a timed turn that reaches its duration goes through finish() too.
 * Without a target nothing is written, but the time still runs on.
 */
#include "scene/ModifierRotation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace VQ2 {

namespace {

constexpr float kRotationFullTurn = 6.2831855f;

} // namespace

ModifierRotation::ModifierRotation(const EasingPair& easing, float startAngle, float endAngle, int duration,
                                   bool continuous)
    : m_StartAngle(startAngle), m_EndAngle(endAngle), m_Duration(duration), m_Easing(easing), m_Continuous(continuous)
{
}

void ModifierRotation::start()
{
    GraphicsSettings* settings = target();
    // A relative turn counts its end from this angle: starting at 1.0, a turn by 0.5 ends at 1.5.
    // So start() must run before the first tick.
    if ((m_Options & startFromClient) && settings)
        m_StartAngle = settings->getRotation();
}

void ModifierRotation::write(float angle)
{
    if (GraphicsSettings* settings = target())
        settings->setRotation(angle);
}

int ModifierRotation::tick(int ms)
{
    // Added in 64 bits, as the sum of two ints can overflow; negative time counts as zero.
    const long long elapsed = static_cast<long long>(m_Elapsed) + std::max(ms, 0);
    if (m_Continuous) {
        if (m_Duration <= 0) {
            // A spin without a period has no angle to show.
            finish();
            return ms;
        }
        // Only the position within the turn counts; keeping the rest bounds the count.
        m_Elapsed = static_cast<int>(elapsed % m_Duration);
        const float p = static_cast<float>(static_cast<double>(m_Elapsed) / m_Duration);
        // With a period of 1000, 900 elapsed and a tick of 250, 150 is kept; under linear easing
        // that is 0.15 of a turn.
        write(m_StartAngle + combineEasing(m_Easing, p) * m_EndAngle * kRotationFullTurn);
        return -1;
    }
    // A duration of 0 or less ends here in the first tick, so the division below never meets zero.
    // With 900 of 1000 elapsed, a tick of 250 returns 150 as unused.
    if (elapsed >= m_Duration) {
        const long long over = elapsed - m_Duration;
        finish();
        return static_cast<int>(std::min<long long>(over, 2147483647));
    }
    m_Elapsed = static_cast<int>(elapsed);
    const float f = combineEasing(m_Easing, static_cast<float>(static_cast<double>(m_Elapsed) / m_Duration));
    write(m_StartAngle + (effectiveEnd() - m_StartAngle) * f);
    return -1;
}

void ModifierRotation::finish()
{
    m_Elapsed = m_Duration;
    write(m_Continuous ? m_StartAngle : effectiveEnd());
    m_State |= kDone;
}

std::string ModifierRotation::describe() const
{
    std::string text = Modifier::describe();
    if (m_Continuous) {
        text += "Continuously rotating";
    } else {
        char values[128];
        std::snprintf(values, sizeof(values), "[%.2f -> %.2f]", m_StartAngle, m_EndAngle);
        text += values;
    }
    return text + " in " + std::to_string(m_Duration) + "ms; ";
}

std::shared_ptr<ModifierRotation> makeModifierRotationTo(const EasingPair& easing, GraphicsSettings* target,
                                                         float angle, int duration, bool relative)
{
    auto m = std::make_shared<ModifierRotation>(easing, 0.0f, angle, duration, false);
    m->setOptions(m->getOptions() | Modifier::startFromClient | (relative ? Modifier::relative : 0u));
    m->setGraphicsTarget(target);
    return m;
}

std::shared_ptr<ModifierRotation> makeModifierRotation(const EasingPair& easing, GraphicsSettings* target, int period,
                                                       bool increasing, float startAngle)
{
    auto m = std::make_shared<ModifierRotation>(easing, startAngle, increasing ? 1.0f : -1.0f, period, true);
    m->setGraphicsTarget(target);
    return m;
}

} // namespace VQ2
