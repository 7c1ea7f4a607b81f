/*
 * Computes eased progress from pairs of stateless curves: selectEasing picks a pair by kind, and
 * combineEasing blends its two results, weighted by the progress itself.
 */
#include "scene/Easing.h"

namespace VQ2 {

float curveLinear(float t)
{
    return t;
}

float curveSquare(float t)
{
    return t * t;
}

float curveZero(float)
{
    return 0.0f;
}

float curveAnticipate(float t)
{
    return static_cast<float>(3.0 * t * t - t * t * t - t);
}

EasingPair selectEasing(int32_t kind)
{
    static const EasingPair kPairs[] = {
        {curveLinear, curveLinear},         {curveSquare, curveSquare},     {curveZero, curveLinear},
        {curveLinear, curveZero},           {curveAnticipate, curveLinear}, {curveLinear, curveAnticipate},
        {curveAnticipate, curveAnticipate}, {curveAnticipate, curveZero},   {curveZero, curveAnticipate},
    };
    // As unsigned, -1 becomes 4294967295, so one comparison rejects both ends.
    const auto index = static_cast<uint32_t>(kind);
    return index < sizeof(kPairs) / sizeof(kPairs[0]) ? kPairs[index] : EasingPair();
}

float combineEasing(const EasingPair& pair, float t)
{
    // With kind 1 and t = 0.25, b is 0.5625 and a is 0.0625, giving 0.046875 + 0.109375 = 0.15625.
    const float b = pair.easeOut(static_cast<float>(1.0 - t));
    const float a = pair.easeIn(t);
    const double rest = 1.0 - t;
    return static_cast<float>(a * rest + static_cast<double>(t) * (1.0 - b));
}

} // namespace VQ2
