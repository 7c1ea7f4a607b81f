#pragma once

#include "render/particles/PyroFileData.h"

// The meaning our particle layer gives to the curves and flags of ".pyro" files, shared by the
// effect writer in tools/ and the simulation (docs/particle-profile.md tells the whole profile).
// Curves are numbered as in the file (curve N is curves[N - 1]); a curve without keys reads as
// its default below. Curves and flags not named here are written empty or false and ignored.
namespace PyroParticles {
namespace profile {

// Emitter curves, over the emitter's time in seconds.
enum EmitterCurve {
    kDuration = 1,    // read at time 0: seconds the emitter emits; 0 = without end
    kRateFactor = 2,  // times every layer's rate
    kSizeFactor = 3,  // times every particle's size
    kSpeedFactor = 4, // times every particle's speed
    kLifeFactor = 5,  // times every particle's life
    kDirection = 6,   // degrees, 0 = +x, 90 = +y (down)
    kSpread = 7,      // degrees, the width of the cone around the direction
    kAreaWidth = 8,   // pixels: particles are born in an area this wide ...
    kAreaHeight = 9,  // ... and this high, centred on the emitter
};

enum EmitterFlag {
    kAreaEllipse = 1,   // the area is an ellipse, else a rectangle
    kFollowEmitter = 2, // live particles move with the emitter, else they stay where born
    kAreaOutline = 3,   // particles are born on the area's outline only
};

// Layer curves: birth values over the emitter's time in seconds (read when a particle is born),
// life values over the particle's age as a fraction of its life (0 to 1).
enum LayerCurve {
    kRate = 1,            // birth: particles per second
    kBurst = 2,           // read at time 0: particles born at once when the emitter starts
    kLife = 3,            // birth: seconds
    kLifeVariation = 4,   // birth: +- seconds
    kSpeed = 5,           // birth: pixels per second along the particle's direction
    kSpeedVariation = 6,  // birth: +-
    kSize = 7,            // birth: pixels, the side of the particle's square
    kSizeVariation = 8,   // birth: +-
    kSpin = 9,            // birth: degrees per second, clockwise
    kSpinVariation = 10,  // birth: +-
    kAngle = 11,          // birth: degrees, the square's first rotation
    kAngleVariation = 12, // birth: +-
    kSizeOverLife = 13,   // life: times the birth size
    kSpeedOverLife = 14,  // life: times the birth speed
    kSpinOverLife = 15,   // life: times the birth spin
    kGravity = 16,        // life: pixels per second squared along +y
    kWind = 17,           // life: pixels per second squared along +x
    kOpacityOverLife = 18 // life: times the colour's alpha
};

enum LayerFlag {
    kAlignToMotion = 2,    // the square turns to its direction of motion (angle and spin ignored)
    kRandomStartFrame = 3, // the frame animation starts at a random frame
    kLayerHidden = 4,      // the layer emits nothing
};

// Blend modes of a layer as its two blend flags give them.
enum LayerBlend { kBlendNormal = 0, kBlendAdditive = 1, kBlendMultiply = 2 };

inline float emitterDefault(int curve)
{
    switch (curve) {
    case kRateFactor:
    case kSizeFactor:
    case kSpeedFactor:
    case kLifeFactor:
        return 1.0f;
    default:
        return 0.0f;
    }
}

inline float layerDefault(int curve)
{
    switch (curve) {
    case kLife:
    case kSizeOverLife:
    case kSpeedOverLife:
    case kSpinOverLife:
    case kOpacityOverLife:
        return 1.0f;
    case kSize:
        return 32.0f;
    default:
        return 0.0f;
    }
}

inline float emitterValue(const Emitter& emitter, int curve, float time)
{
    return emitter.curves[size_t(curve - 1)].valueOr(time, emitterDefault(curve));
}

inline float layerValue(const Layer& layer, int curve, float x)
{
    return layer.curves[size_t(curve - 1)].valueOr(x, layerDefault(curve));
}

// The blend flags of a layer for one of the three modes, and back.
inline void setLayerBlend(Layer& layer, LayerBlend blend)
{
    layer.blendFactorFlag = blend != kBlendNormal;
    layer.blendKindFlag = blend == kBlendAdditive;
}

inline LayerBlend layerBlend(const Layer& layer)
{
    if (!layer.blendFactorFlag)
        return kBlendNormal;
    return layer.blendKindFlag ? kBlendAdditive : kBlendMultiply;
}

} // namespace profile
} // namespace PyroParticles
