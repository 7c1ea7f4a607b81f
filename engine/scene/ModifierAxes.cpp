/*
 * Moves two drawing attributes along one shared fraction, leaving the reading, the writing and the
 * relative end to the virtual functions of the derived kinds. start() may replace the start
 * values, tick() blends from them towards the effective end, and finish() writes that end. Both go
 * through write(), which passes over an axis that is switched off.
 */
#include "scene/ModifierAxes.h"

#include <cstdio>

namespace VQ2 {

ModifierAxes::ModifierAxes(int duration, const EasingPair& easing, float startX, float startY, float endX, float endY)
    : ModifierGraphicsTarget(duration, 1, easing), m_StartX(startX), m_StartY(startY), m_EndX(endX), m_EndY(endY)
{
}

void ModifierAxes::start()
{
    GraphicsSettings* settings = target();
    // Both axes are read, even one whose write flag is clear; without a target the constructor's
    // start values stay.
    if ((m_Options & startFromClient) && settings)
        readAxes(*settings, m_StartX, m_StartY);
}

void ModifierAxes::write(float x, float y)
{
    GraphicsSettings* settings = target();
    if (!settings)
        return;
    if (m_WriteX)
        writeX(*settings, x);
    if (m_WriteY)
        writeY(*settings, y);
}

int ModifierAxes::tick(int ms)
{
    const int left = ModifierFraction::tick(ms);
    if (reachedEnd())
        return left;
    // From 1 to an effective end of 3, a fraction of 0.25 gives 1.5.
    const float f = getFraction();
    write(m_StartX + (effectiveEnd(m_StartX, m_EndX) - m_StartX) * f,
          m_StartY + (effectiveEnd(m_StartY, m_EndY) - m_StartY) * f);
    return left;
}

void ModifierAxes::finish()
{
    ModifierFraction::finish();
    write(effectiveEnd(m_StartX, m_EndX), effectiveEnd(m_StartY, m_EndY));
}

std::string ModifierAxes::describe() const
{
    char text[320];
    // The ends are printed as given, so a relative run shows its end before relativeEnd() combines
    // it with the start.
    if (m_WriteX && m_WriteY)
        std::snprintf(text, sizeof(text), "[%.2f,%.2f -> %.2f,%.2f] ", m_StartX, m_StartY, m_EndX, m_EndY);
    else if (m_WriteX)
        std::snprintf(text, sizeof(text), "[%.2f, -> %.2f,] ", m_StartX, m_EndX);
    else if (m_WriteY)
        std::snprintf(text, sizeof(text), "[,%.2f -> ,%.2f] ", m_StartY, m_EndY);
    else
        text[0] = '\0';
    return ModifierFraction::describe() + text;
}

} // namespace VQ2
