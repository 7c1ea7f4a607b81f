#pragma once

#include "scene/ModifierFraction.h"
#include "scene/ModifierGraphicsTarget.h"

namespace VQ2 {

// A pair of drawing attributes (x and y) moved from a start to an end value; the scale and skew
// modifiers. Axes whose write flag is clear are left alone. The kinds say which attributes
// they move and how a relative end combines with the start.
class ModifierAxes : public ModifierGraphicsTarget<ModifierFraction> {
public:
    ModifierAxes(int duration, const EasingPair& easing, float startX, float startY, float endX, float endY);

    int tick(int ms) override;
    // With the option startFromClient, the start becomes the client's current values.
    void start() override;
    void finish() override;
    // "[x,y -> x,y] " with two decimals, over the axes written.
    std::string describe() const override;

    void setWrite(bool x, bool y)
    {
        m_WriteX = x;
        m_WriteY = y;
    }
    float getStartX() const { return m_StartX; }
    float getStartY() const { return m_StartY; }

protected:
    virtual void readAxes(const GraphicsSettings& settings, float& x, float& y) const = 0;
    virtual void writeX(GraphicsSettings& settings, float x) = 0;
    virtual void writeY(GraphicsSettings& settings, float y) = 0;
    // The end of a relative run from this start.
    virtual float relativeEnd(float start, float end) const = 0;

private:
    void write(float x, float y);
    float effectiveEnd(float start, float end) const { return (m_Options & relative) ? relativeEnd(start, end) : end; }

    float m_StartX;
    float m_StartY;
    float m_EndX;
    float m_EndY;
    bool m_WriteX = true;
    bool m_WriteY = true;
};

} // namespace VQ2
