#include "render/particles/PyroCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace PyroParticles;

namespace {

Curve curve(std::initializer_list<std::pair<float, float>> keys, bool smooth = false)
{
    Curve c;
    for (const auto& k : keys) {
        CurveKey key;
        key.time = k.first;
        key.value = k.second;
        c.keys.push_back(key);
    }
    c.smooth = smooth;
    return c;
}

ColorCurve colours(std::initializer_list<std::pair<float, float>> keys, uint32_t repeat = 0)
{
    // Each key's four channels are its value, its value / 2, 0 and 1.
    ColorCurve c;
    for (const auto& k : keys)
        c.keys.push_back({k.first, {k.second, k.second / 2, 0.0f, 1.0f}});
    c.repeat = repeat;
    return c;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

} // namespace

TEST(PyroCurveTest, ValuesBetweenAndAroundTheKeys)
{
    const Curve line = curve({{0, 10}, {1, 20}, {3, 0}});
    const Curve smooth = curve({{0, 0}, {1, 1}}, true);
    const struct {
        const char* what;
        const Curve& c;
        float x;
        float expected;
    } cases[] = {
        {"before the first key", line, -5, 10},
        {"at the first key", line, 0, 10},
        {"between the first two", line, 0.25f, 12.5f},
        {"between the last two", line, 2, 10},
        {"at the last key", line, 3, 0},
        {"after the last key", line, 9, 0},
        {"not a number reads as the first key", line, kNaN, 10},
        {"smooth at a quarter", smooth, 0.25f, 0.15625f},
        {"smooth half way", smooth, 0.5f, 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.c.valueAt(c.x), c.expected) << c.what;
}

TEST(PyroCurveTest, CurvesWithoutKeysOrTimeSpanHaveDefinedValues)
{
    EXPECT_EQ(Curve().valueAt(0.5f), 0.0f);
    EXPECT_EQ(Curve().valueOr(0.5f, 7.0f), 7.0f);
    EXPECT_EQ(curve({{4, 3}}).valueAt(-1), 3.0f);
    EXPECT_EQ(curve({{4, 3}}).valueOr(10, 7.0f), 3.0f);
    // Two keys at one time inside the curve: the later key's value, never a division by zero.
    const Curve step = curve({{0, 1}, {1, 2}, {1, 5}, {2, 6}});
    EXPECT_EQ(step.valueAt(1.0f), 5.0f);
    EXPECT_TRUE(std::isfinite(step.valueAt(0.999f)));
    // Keys out of order read as steps, still finite.
    const Curve backwards = curve({{0, 1}, {2, 3}, {1, 9}, {3, 4}});
    for (float x = 0; x <= 3; x += 0.25f)
        EXPECT_TRUE(std::isfinite(backwards.valueAt(x))) << x;
}

TEST(PyroCurveTest, ColourCurves)
{
    EXPECT_EQ(ColorCurve().valueAt(0.3f), (ColorValue{1, 1, 1, 1}));
    const ColorCurve fade = colours({{0, 1}, {1, 0}});
    EXPECT_FLOAT_EQ(fade.valueAt(0.25f)[0], 0.75f);
    EXPECT_FLOAT_EQ(fade.valueAt(0.25f)[1], 0.375f);
    EXPECT_EQ(fade.valueAt(-1)[0], 1.0f);
    EXPECT_EQ(fade.valueAt(2)[0], 0.0f);
    EXPECT_EQ(fade.valueAt(kNaN)[0], 1.0f);
    // A smooth flag does not apply to colours: the carried word changes nothing.
    ColorCurve carried = fade;
    carried.carried = 1;
    EXPECT_EQ(carried.valueAt(0.25f), fade.valueAt(0.25f));

    // Repeat 4 over keys spanning 0..1: x becomes fmod(4x, 1).
    const ColorCurve pulse = colours({{0, 0}, {1, 1}}, 4);
    EXPECT_FLOAT_EQ(pulse.valueAt(0.3f)[0], 0.2f);
    EXPECT_FLOAT_EQ(pulse.valueAt(0.55f)[0], 0.2f);
    // Repeat 1 is no repeat.
    EXPECT_EQ(colours({{0, 0}, {1, 1}}, 1).valueAt(0.9f)[0], 0.9f);
    // Keys spanning no time, with repeat: the last key, never a remainder by zero.
    const ColorCurve flat = colours({{0.5f, 0.25f}, {0.5f, 0.75f}}, 3);
    EXPECT_EQ(flat.valueAt(0.4f)[0], 0.25f);
    EXPECT_EQ(flat.valueAt(0.6f)[0], 0.75f);
}
