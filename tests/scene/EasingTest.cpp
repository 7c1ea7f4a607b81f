/*
 * Checks the easing curves: selectEasing turns a kind number into a pair of curves, and
 * combineEasing blends the pair at a given progress. The results are compared with polynomials
 * written out separately here, so a slip in the blending cannot hide in the expected values.
 */
#include "scene/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace VQ2;

namespace {

// The eased fraction of each kind worked out as a polynomial.
struct KindCase {
    int kind;
    std::function<double(double)> f;
    float atHalf;
};

// Kinds 4 and 5 mirror each other, so their halves add up to 1: 0.3125 + 0.6875.
const KindCase kKinds[] = {
    {0, [](double t) { return t; }, 0.5f},
    {1, [](double t) { return 3 * t * t - 2 * t * t * t; }, 0.5f},
    {2, [](double t) { return t * t; }, 0.25f},
    {3, [](double t) { return 2 * t - t * t; }, 0.75f},
    {4, [](double t) { return std::pow(t, 4) - 4 * std::pow(t, 3) + 5 * t * t - t; }, 0.3125f},
    {5, [](double t) { return t + t * t - std::pow(t, 4); }, 0.6875f},
    {6, [](double t) { return -4 * std::pow(t, 3) + 6 * t * t - t; }, 0.5f},
    {7, [](double t) { return std::pow(t, 4) - 4 * std::pow(t, 3) + 4 * t * t; }, 0.5625f},
    {8, [](double t) { return 2 * t * t - std::pow(t, 4); }, 0.4375f},
};

} // namespace

TEST(Easing, EveryKindGivesItsCurveFromZeroToOne)
{
    for (const KindCase& c : kKinds) {
        const EasingPair pair = selectEasing(c.kind);
        EXPECT_FLOAT_EQ(combineEasing(pair, 0.5f), c.atHalf) << "kind " << c.kind;
        EXPECT_FLOAT_EQ(combineEasing(pair, 0.0f), 0.0f) << "kind " << c.kind;
        EXPECT_FLOAT_EQ(combineEasing(pair, 1.0f), 1.0f) << "kind " << c.kind;
        // Samples between the ends, as several kinds share 0.5 at the middle.
        for (float t = 0.05f; t < 1.0f; t += 0.1f)
            EXPECT_NEAR(combineEasing(pair, t), c.f(t), 1e-5) << "kind " << c.kind << " at " << t;
    }
}

TEST(Easing, UnknownKindsAreLinear)
{
    // The last value is the smallest int, written as a subtraction because the positive number
    // does not fit an int.
    for (int kind : {9, -1, 100, -2147483647 - 1}) {
        const EasingPair pair = selectEasing(kind);
        EXPECT_EQ(pair.easeIn, &curveLinear) << kind;
        EXPECT_EQ(pair.easeOut, &curveLinear) << kind;
    }
    // A known kind next to them, so that a selection that is linear for everything would fail.
    EXPECT_EQ(selectEasing(2).easeIn, &curveZero);
    EXPECT_EQ(selectEasing(2).easeOut, &curveLinear);
}

TEST(Easing, AnticipatingKindsLeaveTheRangeAndNothingIsClamped)
{
    // The anticipating curve dips below 0 before it rises to 1.
    EXPECT_NEAR(curveAnticipate(0.1835f), -0.0887f, 1e-4f);
    EXPECT_FLOAT_EQ(curveAnticipate(1.0f), 1.0f);
    // The dip of kind 4 at 0.115 returns in kind 5 as an overshoot at 1 - 0.115 = 0.885.
    EXPECT_NEAR(combineEasing(selectEasing(4), 0.115f), -0.055f, 1e-3f);
    EXPECT_NEAR(combineEasing(selectEasing(5), 0.885f), 1.055f, 1e-3f);
    // Progress outside [0, 1] goes through the formula unchanged.
    EXPECT_FLOAT_EQ(combineEasing(selectEasing(0), 1.5f), 1.5f);
    // Kind 2 is the square, so 2 gives 4.
    EXPECT_FLOAT_EQ(combineEasing(selectEasing(2), 2.0f), 4.0f);
    EXPECT_FLOAT_EQ(combineEasing(selectEasing(0), -0.25f), -0.25f);
}
