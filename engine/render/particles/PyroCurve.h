#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace PyroParticles {

// One key of a curve; five further words of each key are carried unchanged.
struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
    std::array<uint32_t, 5> carried{};
};

// A value over time, linear or smooth between its keys.
struct Curve {
    std::vector<CurveKey> keys;
    // bool32: smooth (3 - 2e) e^2 steps instead of straight lines.
    uint32_t smooth = 0;

    // The first key's value up to the first key, the last key's from the last key on; 0 for a
    // curve without keys. Two keys at one time (or out of order) give the later key's value.
    float valueAt(float x) const;
    // valueAt, or the fallback for a curve without keys.
    float valueOr(float x, float fallback) const { return keys.empty() ? fallback : valueAt(x); }
};

// Channels of a colour key, in file order: red, green, blue, alpha (0 to 1).
using ColorValue = std::array<float, 4>;

struct ColorKey {
    float time = 0.0f;
    ColorValue channels{};
};

// A colour over time, always linear; repeat > 1 runs the keys that many times over time 0 to
// 1 (see valueAt).
struct ColorCurve {
    std::vector<ColorKey> keys;
    uint32_t repeat = 0;
    // bool32, carried.
    uint32_t carried = 0;

    // Opaque white for a curve without keys. With repeat > 1, x becomes
    // fmod(x * repeat, last - first) + first; keys that span no time give the last key's values.
    ColorValue valueAt(float x) const;
};

} // namespace PyroParticles
