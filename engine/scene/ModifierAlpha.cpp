/*
 * Turns the fraction kept by ModifierFraction into an alpha and writes it to the drawing
 * attributes of the target. With startFromClient the start value is read in start(), so that call
 * has to come before the first tick. tick() writes the values on the way and finish() writes the
 * last one.
 */
#include "scene/ModifierAlpha.h"

#include <cstdio>

namespace VQ2 {

ModifierAlpha::ModifierAlpha()
{
    setLuaClass("ModifierAlpha");
}

ModifierAlpha::ModifierAlpha(float from, float to, int duration)
    : ModifierGraphicsTarget(duration, 1, EasingPair()), m_StartAlpha(from), m_EndAlpha(to)
{
    setLuaClass("ModifierAlpha");
}

ModifierAlpha::ModifierAlpha(float to, int duration, bool relative)
    : ModifierGraphicsTarget(duration, 1, EasingPair()), m_EndAlpha(to)
{
    setLuaClass("ModifierAlpha");
    m_Options |= startFromClient | (relative ? Modifier::relative : 0u);
}

void ModifierAlpha::setup(const LuaVar& table)
{
    ModifierFraction::setup(table);
    const LuaVar end = table.getField("endAlpha|alpha");
    // Without a numeric end alpha the start is not looked at either, and both alphas keep the
    // values they had.
    if (!end.isNumber())
        return;
    m_EndAlpha = static_cast<float>(end.toNumber());
    const LuaVar start = table.getField("startAlpha");
    // A table without a start alpha makes start() read it from the target.
    if (start.isNumber())
        m_StartAlpha = static_cast<float>(start.toNumber());
    else
        m_Options |= startFromClient;
}

void ModifierAlpha::start()
{
    Modifier::start();
    GraphicsSettings* settings = target();
    if ((m_Options & startFromClient) && settings)
        m_StartAlpha = settings->getAlpha();
}

void ModifierAlpha::write(float alpha)
{
    if (GraphicsSettings* settings = target())
        settings->setAlpha(alpha);
}

int ModifierAlpha::tick(int ms)
{
    const int left = ModifierFraction::tick(ms);
    // With a start of 0.25 and a relative end of 0.5 the effective end is 0.75, so a fraction of
    // 0.5 writes 0.5. Once the end is reached, the value is left to finish().
    if (!reachedEnd())
        write(m_StartAlpha + (getEffectiveEnd() - m_StartAlpha) * getFraction());
    return left;
}

void ModifierAlpha::finish()
{
    ModifierFraction::finish();
    write(getEffectiveEnd());
}

std::string ModifierAlpha::describe() const
{
    // A float printed with two decimals takes at most 43 characters, so two of them and the
    // brackets fit.
    char text[128];
    std::snprintf(text, sizeof(text), "[%.2f -> %.2f] ", m_StartAlpha, getEffectiveEnd());
    return ModifierFraction::describe() + text;
}

std::shared_ptr<ModifierAlpha> makeModifierAlpha(GraphicsSettings* target, float alpha, int duration, bool relative)
{
    auto m = std::make_shared<ModifierAlpha>(alpha, duration, relative);
    m->setGraphicsTarget(target);
    return m;
}

std::shared_ptr<ModifierAlpha> makeModifierAlphaFromTo(GraphicsSettings* target, float from, float to, int duration)
{
    auto m = std::make_shared<ModifierAlpha>(from, to, duration);
    m->setGraphicsTarget(target);
    return m;
}

} // namespace VQ2
