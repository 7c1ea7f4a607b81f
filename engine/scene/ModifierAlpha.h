#pragma once

#include "scene/ModifierFraction.h"
#include "scene/ModifierGraphicsTarget.h"

namespace VQ2 {

// Fades the alpha of its client's drawing attributes from a start to an end alpha. Scripts make
// it by the class name "ModifierAlpha"; with the option relative the end is added to the start.
class ModifierAlpha : public ModifierGraphicsTarget<ModifierFraction> {
public:
    ModifierAlpha();
    ModifierAlpha(float from, float to, int duration);
    // To the given alpha from the client's alpha when the modifier starts.
    ModifierAlpha(float to, int duration, bool relative);

    void setup(const LuaVar& table) override;
    int tick(int ms) override;
    void start() override;
    void finish() override;
    std::string describe() const override;

    float getStartAlpha() const { return m_StartAlpha; }
    void setStartAlpha(float alpha) { m_StartAlpha = alpha; }
    float getEndAlpha() const { return m_EndAlpha; }
    void setEndAlpha(float alpha) { m_EndAlpha = alpha; }
    float getEffectiveEnd() const { return (m_Options & relative) ? m_EndAlpha + m_StartAlpha : m_EndAlpha; }

    static void registerLuaClass(LuaState* state);

protected:
    bool cancelsWithTarget() const override { return false; }

private:
    void write(float alpha);

    float m_StartAlpha = 1.0f;
    float m_EndAlpha = 1.0f;
};

std::shared_ptr<ModifierAlpha> makeModifierAlpha(GraphicsSettings* target, float alpha, int duration, bool relative);
std::shared_ptr<ModifierAlpha> makeModifierAlphaFromTo(GraphicsSettings* target, float from, float to, int duration);

} // namespace VQ2
