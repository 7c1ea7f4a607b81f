/*
 * Blends the channels of a colour in a straight line from m_Start to m_End by the fraction of
 * ModifierFraction. The constructor fixes the end and asks for the start to be taken from the
 * target, which start() does. tick() then writes the colours in between and finish() the exact
 * end.
 */
#include "scene/ModifierColor.h"

#include <cstdio>

namespace VQ2 {

ModifierColor::ModifierColor(const Color& end, int duration, bool withAlpha)
    : ModifierGraphicsTarget(duration, 1, EasingPair()), m_End(end), m_WithAlpha(withAlpha)
{
    // describe() prints the packed form, so it is refreshed here and again when start() stores a
    // colour.
    m_End.updatePacked();
    m_Options |= startFromClient;
}

void ModifierColor::start()
{
    GraphicsSettings* settings = target();
    // Without a target m_Start keeps the value it had.
    if ((m_Options & startFromClient) && settings) {
        m_Start = settings->getColor();
        m_Start.updatePacked();
    }
}

void ModifierColor::write(const Color& color)
{
    GraphicsSettings* settings = target();
    if (!settings)
        return;
    // tick() blends alpha too; without m_WithAlpha that channel is dropped here.
    if (m_WithAlpha)
        settings->setColor(color);
    else
        settings->setColorRGB(color);
}

int ModifierColor::tick(int ms)
{
    const int left = ModifierFraction::tick(ms);
    if (reachedEnd())
        return left;
    const float f = getFraction();
    // Alpha comes first in the argument list. A channel going from 0.2 to 0.6 stands at 0.3 when
    // the fraction is 0.25.
    Color c(m_Start.a + (m_End.a - m_Start.a) * f, m_Start.r + (m_End.r - m_Start.r) * f,
            m_Start.g + (m_End.g - m_Start.g) * f, m_Start.b + (m_End.b - m_Start.b) * f);
    write(c);
    return left;
}

void ModifierColor::finish()
{
    ModifierFraction::finish();
    write(m_End);
}

std::string ModifierColor::describe() const
{
    char text[48];
    std::snprintf(text, sizeof(text), "[#%08X -> #%08X] ", static_cast<unsigned>(m_Start.packed),
                  static_cast<unsigned>(m_End.packed));
    return ModifierFraction::describe() + text;
}

std::shared_ptr<ModifierColor> makeModifierColor(GraphicsSettings* target, const Color& color, int duration,
                                                 bool withAlpha)
{
    auto m = std::make_shared<ModifierColor>(color, duration, withAlpha);
    m->setGraphicsTarget(target);
    return m;
}

} // namespace VQ2
