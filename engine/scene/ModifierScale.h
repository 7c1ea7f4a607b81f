#pragma once

#include "scene/ModifierAxes.h"

namespace VQ2 {

// Moves the scale of its client's drawing attributes from a start to an end value, per axis.
// With the option relative the end values are factors of the start.
class ModifierScale : public ModifierAxes {
public:
    // Uniform: from (from, from) to (to, to).
    ModifierScale(int duration, const EasingPair& easing, float from, float to);
    ModifierScale(int duration, const EasingPair& easing, float startX, float startY, float endX, float endY);
    // To (endX, endY) from the client's scale when the modifier starts.
    ModifierScale(int duration, const EasingPair& easing, float endX, float endY, bool relative);

protected:
    void readAxes(const GraphicsSettings& settings, float& x, float& y) const override;
    void writeX(GraphicsSettings& settings, float x) override { settings.setScaleX(x); }
    void writeY(GraphicsSettings& settings, float y) override { settings.setScaleY(y); }
    float relativeEnd(float start, float end) const override { return end * start; }
};

// The makers: each points the modifier at the target (a node becomes the client). Easing kinds
// as for selectEasing.
std::shared_ptr<ModifierScale> makeModifierScale(GraphicsSettings* target, float scale, int duration, int easing);
std::shared_ptr<ModifierScale> makeModifierScaleXY(GraphicsSettings* target, float endX, float endY, int duration,
                                                   bool relative, int easing);
std::shared_ptr<ModifierScale> makeModifierScaleFromTo(GraphicsSettings* target, float from, float to, int duration,
                                                       int easing);

} // namespace VQ2
