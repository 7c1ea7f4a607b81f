#pragma once

#include "geometry/Color.h"
#include "scene/ModifierFraction.h"
#include "scene/ModifierGraphicsTarget.h"

namespace VQ2 {

// Blends the colour of its client's drawing attributes from the colour it has when the modifier
// starts to an end colour; with withAlpha false only red, green and blue change.
class ModifierColor : public ModifierGraphicsTarget<ModifierFraction> {
public:
    ModifierColor(const Color& end, int duration, bool withAlpha);

    int tick(int ms) override;
    void start() override;
    void finish() override;
    std::string describe() const override;

    const Color& getStartColor() const { return m_Start; }
    const Color& getEndColor() const { return m_End; }

protected:
    bool cancelsWithTarget() const override { return false; }

private:
    void write(const Color& color);

    Color m_Start;
    Color m_End;
    bool m_WithAlpha;
};

// A colour modifier from the target's colour to the given one, linear.
std::shared_ptr<ModifierColor> makeModifierColor(GraphicsSettings* target, const Color& color, int duration,
                                                 bool withAlpha);

} // namespace VQ2
