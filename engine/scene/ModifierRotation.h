#pragma once

#include "scene/Easing.h"
#include "scene/Modifier.h"
#include "scene/ModifierGraphicsTarget.h"

namespace VQ2 {

// Turns its client's drawing attributes to an angle over a duration, or spins them without end
// (the continuous form: one full turn per period, the end angle's sign giving the direction).
// Angles are radians. Finishing a spin puts the client back at its start angle.
class ModifierRotation : public ModifierGraphicsTarget<Modifier> {
public:
    // Timed: from startAngle to endAngle. Continuous: endAngle +1 or -1, duration the period.
    ModifierRotation(const EasingPair& easing, float startAngle, float endAngle, int duration, bool continuous);

    int tick(int ms) override;
    void start() override;
    void finish() override;
    std::string describe() const override;

    bool isContinuous() const { return m_Continuous; }
    float getStartAngle() const { return m_StartAngle; }
    float getEndAngle() const { return m_EndAngle; }
    int getDuration() const { return m_Duration; }
    void setEasing(const EasingPair& easing) { m_Easing = easing; }

private:
    float effectiveEnd() const { return (m_Options & relative) ? m_EndAngle + m_StartAngle : m_EndAngle; }
    void write(float angle);

    float m_StartAngle;
    float m_EndAngle;
    int m_Elapsed = 0;
    int m_Duration;
    EasingPair m_Easing;
    bool m_Continuous;
};

// To the angle from the target's rotation when the modifier starts (by the angle, relative).
std::shared_ptr<ModifierRotation> makeModifierRotationTo(const EasingPair& easing, GraphicsSettings* target,
                                                         float angle, int duration, bool relative);
// Endless turning, one turn per period; increasing makes the angle grow. A period of 0 or less
// has no speed: such a spin ends in its first tick.
std::shared_ptr<ModifierRotation> makeModifierRotation(const EasingPair& easing, GraphicsSettings* target, int period,
                                                       bool increasing, float startAngle);

} // namespace VQ2
