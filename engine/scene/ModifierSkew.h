#pragma once

#include "scene/ModifierAxes.h"

namespace VQ2 {

// Moves the skew of its client's drawing attributes to an end value per axis, starting from the
// client's skew when the modifier starts; with the option relative the end is added to it.
class ModifierSkew : public ModifierAxes {
public:
    ModifierSkew(int duration, const EasingPair& easing, float endX, float endY);

protected:
    void readAxes(const GraphicsSettings& settings, float& x, float& y) const override;
    void writeX(GraphicsSettings& settings, float x) override { settings.setSkewX(x); }
    void writeY(GraphicsSettings& settings, float y) override { settings.setSkewY(y); }
    float relativeEnd(float start, float end) const override { return end + start; }
};

} // namespace VQ2
