#pragma once

#include "scene/ModifierFraction.h"

namespace VQ2 {

// The base of the modifiers that move their client node; each axis is written only when its
// write flag is set. A location modifier never adopts an inherited client.
class ModifierLocation : public ModifierFraction {
public:
    ModifierLocation(int duration, int loops, float startX, float startY, const EasingPair& easing);

    void start() override;
    // The length of the whole motion.
    virtual double getLength() const = 0;

    void setWrite(bool x, bool y)
    {
        m_WriteX = x;
        m_WriteY = y;
    }
    bool getWriteX() const { return m_WriteX; }
    bool getWriteY() const { return m_WriteY; }
    float getStartX() const { return m_StartX; }
    float getStartY() const { return m_StartY; }
    void setStart(float x, float y)
    {
        m_StartX = x;
        m_StartY = y;
    }

protected:
    // Moves the live client; nothing without one.
    void writePosition(float x, float y);

    float m_StartX;
    float m_StartY;
    bool m_WriteX = true;
    bool m_WriteY = true;
};

} // namespace VQ2
