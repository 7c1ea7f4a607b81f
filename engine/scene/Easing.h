#pragma once

#include <cstdint>

namespace VQ2 {

// The easing of timed modifiers: a pair of curves shaping the start (easeIn) and the end
// (easeOut) of a motion, chosen by a small integer, the easing kind. Every curve maps 0 to 0.
using EasingCurve = float (*)(float);

float curveLinear(float t);
float curveSquare(float t);
float curveZero(float t);
// Dips below 0 first (about -0.0887 near t = 0.1835), ends at 1.
float curveAnticipate(float t);

struct EasingPair {
    EasingCurve easeIn = curveLinear;
    EasingCurve easeOut = curveLinear;
};

// Kinds 0 to 8 (1 eases in and out, 2 starts slowly, 3 ends slowly, 4 to 8 anticipate);
// any other value, negative ones included, is linear.
EasingPair selectEasing(int32_t kind);

// The eased fraction of a raw progress t (not clamped): easeIn(t) (1 - t) + t (1 - easeOut(1 - t)).
float combineEasing(const EasingPair& pair, float t);

} // namespace VQ2
