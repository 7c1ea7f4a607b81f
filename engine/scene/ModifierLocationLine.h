#pragma once

#include "scene/ModifierLocation.h"

namespace VQ2 {

// Moves its client along a straight line to a point, from where the client stands when the
// modifier starts; with the option relative the end is an offset from there.
class ModifierLocationLine : public ModifierLocation {
public:
    ModifierLocationLine(int duration, float endX, float endY, bool relative, const EasingPair& easing);

    void start() override;
    int tick(int ms) override;
    void finish() override;
    double getLength() const override;

    float getEffectiveEndX() const { return (m_Options & relative) ? m_EndX + m_StartX : m_EndX; }
    float getEffectiveEndY() const { return (m_Options & relative) ? m_EndY + m_StartY : m_EndY; }

private:
    float m_EndX;
    float m_EndY;
};

// To (x, y) from the node's position, or by (x, y) when relative.
std::shared_ptr<ModifierLocationLine> makeModifierLocationLine(SmartPtr<GameNode> node, float x, float y, int duration,
                                                               bool relative, int easing);
// From one point to another, easing in and out; an axis whose two coordinates are equal is not
// written.
std::shared_ptr<ModifierLocationLine> makeModifierLocationLineFromTo(SmartPtr<GameNode> node, float fromX, float fromY,
                                                                     float toX, float toY, int duration);

} // namespace VQ2
