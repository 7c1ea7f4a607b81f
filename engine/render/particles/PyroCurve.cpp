#include "render/particles/PyroCurve.h"

#include <cmath>

namespace PyroParticles {

namespace {

// Where x falls among the keys (at least one): between keys later - 1 and later at fraction e,
// or, with e below 0, on the key `later` itself.
struct Place {
    size_t later;
    float e;
};

template <typename Key> Place locate(const std::vector<Key>& keys, float x)
{
    // NaN compares false everywhere: it reads as the first key.
    if (keys.size() == 1 || !(x > keys.front().time))
        return {0, -1.0f};
    if (x >= keys.back().time)
        return {keys.size() - 1, -1.0f};
    size_t i = 1;
    while (i < keys.size() && !(keys[i].time > x))
        ++i;
    if (i == keys.size())
        return {i - 1, -1.0f};
    const float span = keys[i].time - keys[i - 1].time;
    if (!(span > 0.0f))
        return {i, -1.0f};
    return {i, (x - keys[i - 1].time) / span};
}

} // namespace

float Curve::valueAt(float x) const
{
    if (keys.empty())
        return 0.0f;
    const Place place = locate(keys, x);
    if (place.e < 0.0f)
        return keys[place.later].value;
    const float a = keys[place.later - 1].value, b = keys[place.later].value, e = place.e;
    if (smooth)
        return a + (b - a) * (3.0f - 2.0f * e) * e * e;
    return a + (b - a) * e;
}

ColorValue ColorCurve::valueAt(float x) const
{
    if (keys.empty())
        return {1.0f, 1.0f, 1.0f, 1.0f};
    const float first = keys.front().time, span = keys.back().time - first;
    if (keys.size() > 1 && x > first && repeat > 1 && span > 0.0f)
        x = std::fmod(x * static_cast<float>(repeat), span) + first;
    const Place place = locate(keys, x);
    if (place.e < 0.0f)
        return keys[place.later].channels;
    const ColorValue& a = keys[place.later - 1].channels;
    const ColorValue& b = keys[place.later].channels;
    ColorValue out;
    for (size_t c = 0; c < out.size(); ++c)
        out[c] = a[c] + (b[c] - a[c]) * place.e;
    return out;
}

} // namespace PyroParticles
