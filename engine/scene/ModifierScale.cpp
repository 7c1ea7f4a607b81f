/*
 * Sets up scale changes for ModifierAxes, either between two given scales or from the client's own
 * scale, which the startFromClient option asks for.
 */
#include "scene/ModifierScale.h"

namespace VQ2 {

ModifierScale::ModifierScale(int duration, const EasingPair& easing, float from, float to)
    : ModifierAxes(duration, easing, from, from, to, to)
{
}

ModifierScale::ModifierScale(int duration, const EasingPair& easing, float startX, float startY, float endX, float endY)
    : ModifierAxes(duration, easing, startX, startY, endX, endY)
{
}

ModifierScale::ModifierScale(int duration, const EasingPair& easing, float endX, float endY, bool relative)
    : ModifierAxes(duration, easing, 1.0f, 1.0f, endX, endY)
{
    // The client's scale takes the place of the 1.0 start values. With relative, a start of 2.0
    // and an end of 1.5 give 3.0. The option needs its qualified name because the parameter hides
    // it.
    m_Options |= startFromClient | (relative ? Modifier::relative : 0u);
}

void ModifierScale::readAxes(const GraphicsSettings& settings, float& x, float& y) const
{
    x = settings.getScaleX();
    y = settings.getScaleY();
}

std::shared_ptr<ModifierScale> makeModifierScale(GraphicsSettings* target, float scale, int duration, int easing)
{
    // The false picks the constructor that starts from the client's scale; without it the pair
    // would mean from and to, with no change between them.
    auto m = std::make_shared<ModifierScale>(duration, selectEasing(easing), scale, scale, false);
    m->setGraphicsTarget(target);
    return m;
}

std::shared_ptr<ModifierScale> makeModifierScaleXY(GraphicsSettings* target, float endX, float endY, int duration,
                                                   bool relative, int easing)
{
    auto m = std::make_shared<ModifierScale>(duration, selectEasing(easing), endX, endY, relative);
    m->setGraphicsTarget(target);
    return m;
}

std::shared_ptr<ModifierScale> makeModifierScaleFromTo(GraphicsSettings* target, float from, float to, int duration,
                                                       int easing)
{
    auto m = std::make_shared<ModifierScale>(duration, selectEasing(easing), from, to);
    m->setGraphicsTarget(target);
    return m;
}

} // namespace VQ2
