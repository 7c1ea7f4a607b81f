#include "render/particles/PyroCurve.h"

#include <cmath>

namespace PyroParticles {

namespace {

// Index of the first key after the first one whose time lies beyond x; keys.size() when none
// does. Callers have already answered x at or before the first key.
template <typename Key> size_t laterKey(const std::vector<Key>& keys, float x)
{
    size_t i = 1;
    while (i < keys.size() && !(keys[i].time > x))
        ++i;
    return i;
}

} // namespace

float Curve::valueAt(float x) const
{
    if (keys.empty())
        return 0.0f;
    // NaN compares false everywhere: it reads as the first key.
    if (keys.size() == 1 || !(x > keys.front().time))
        return keys.front().value;
    if (x >= keys.back().time)
        return keys.back().value;
    const size_t i = laterKey(keys, x);
    if (i == keys.size())
        return keys.back().value;
    const CurveKey& a = keys[i - 1];
    const CurveKey& b = keys[i];
    const float span = b.time - a.time;
    if (!(span > 0.0f))
        return b.value;
    const float e = (x - a.time) / span;
    if (smooth)
        return a.value + (b.value - a.value) * (3.0f - 2.0f * e) * e * e;
    return a.value + (b.value - a.value) * e;
}

ColorValue ColorCurve::valueAt(float x) const
{
    if (keys.empty())
        return {1.0f, 1.0f, 1.0f, 1.0f};
    if (keys.size() == 1 || !(x > keys.front().time))
        return keys.front().channels;
    const float first = keys.front().time, last = keys.back().time;
    const float span = last - first;
    if (repeat > 1 && span > 0.0f) {
        x = std::fmod(x * static_cast<float>(repeat), span) + first;
        if (!(x > first))
            return keys.front().channels;
    }
    if (x >= last || !(span > 0.0f))
        return keys.back().channels;
    const size_t i = laterKey(keys, x);
    if (i == keys.size())
        return keys.back().channels;
    const ColorKey& a = keys[i - 1];
    const ColorKey& b = keys[i];
    const float keySpan = b.time - a.time;
    if (!(keySpan > 0.0f))
        return b.channels;
    const float e = (x - a.time) / keySpan;
    ColorValue out;
    for (size_t c = 0; c < out.size(); ++c)
        out[c] = a.channels[c] + (b.channels[c] - a.channels[c]) * e;
    return out;
}

} // namespace PyroParticles
