#pragma once

#include <cmath>

namespace VQ2 {

constexpr float kLargestFloat = 3.4028235e38f;

// A float rounded up, as a float.
inline float ceilFloat(float value)
{
    return std::ceil(value);
}

// a / b, with the largest float in place of a division by zero so results stay finite.
inline float guardedDivide(float a, float b)
{
    return b == 0.0f ? kLargestFloat : a / b;
}

} // namespace VQ2
