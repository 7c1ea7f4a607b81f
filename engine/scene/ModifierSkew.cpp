/*
 * Feeds the client's skew to ModifierAxes and asks for it as the start, in place of the
 * constructor's 1.0.
 */
#include "scene/ModifierSkew.h"

namespace VQ2 {

ModifierSkew::ModifierSkew(int duration, const EasingPair& easing, float endX, float endY)
    : ModifierAxes(duration, easing, 1.0f, 1.0f, endX, endY)
{
    m_Options |= startFromClient;
}

void ModifierSkew::readAxes(const GraphicsSettings& settings, float& x, float& y) const
{
    x = settings.getSkewX();
    y = settings.getSkewY();
}

} // namespace VQ2
