/*
 * Checks the 3x3 matrix used for 2D transforms: building it from pivot, position, rotation, scale
 * and skew, building its inverse from the same values, and multiplying. Points are mapped as
 * columns, so in a product the right-hand matrix acts first. The forward and inverse builders are
 * tested as a pair, since calling both with the same arguments must cancel out. Zero divisors must
 * still leave finite elements.
 */
#include "geometry/Matrix3x3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace VQ2;

namespace {

// The default tolerance absorbs the rounding of sine and cosine; it is absolute, so it suits
// coordinates of about the size used here.
void expectMaps(const Matrix3x3& m, PointF from, PointF to, float tolerance = 1e-4f)
{
    const PointF p = m.apply(from);
    EXPECT_NEAR(p.x, to.x, tolerance) << from.x << "," << from.y;
    EXPECT_NEAR(p.y, to.y, tolerance) << from.x << "," << from.y;
}

// Compares the bottom row too. A tolerance of 0 demands the exact identity.
void expectIdentity(const Matrix3x3& m, float tolerance)
{
    const float expected[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float actual[9] = {m.m00, m.m01, m.m02, m.m10, m.m11, m.m12, m.m20, m.m21, m.m22};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i << " of " << m.toString();
}

} // namespace

TEST(Matrix3x3, DefaultIsIdentityAndCopyCopies)
{
    Matrix3x3 m;
    expectIdentity(m, 0.0f);
    Matrix3x3 other(1, 2, 3, 4, 5, 6);
    m.copy(other);
    EXPECT_EQ(m, other);
    // Copying a matrix onto itself must leave it as it was.
    m.copy(m);
    EXPECT_EQ(m, other);
    m.identity();
    expectIdentity(m, 0.0f);
}

TEST(Matrix3x3, SetTransformExamples)
{
    Matrix3x3 m;
    // The pivot lands at pivot + position = (110, 60). The second point is 10 to its right, and a
    // quarter turn on the y-down screen takes that to 10 below, giving (110, 70).
    m.setTransform(PointF(10, 10), 100, 50, float(M_PI / 2), 1, 1, 0, 0);
    expectMaps(m, {10, 10}, {110, 60});
    expectMaps(m, {20, 10}, {110, 70});

    m.setTransform(PointF(0, 0), 5, 5, 0, 2, 3, 0, 0);
    // 1 * 2 + 5 = 7 and 1 * 3 + 5 = 8. The elements off the diagonal must be exactly 0, since no
    // rotation or skew is involved.
    expectMaps(m, {1, 1}, {7, 8});
    EXPECT_EQ(m.m01, 0.0f);
    EXPECT_EQ(m.m10, 0.0f);

    m.setTransform(PointF(4, 4), 7, -3, 0, 1, 1, 0, 0); // pure translation, pivot ignored
    EXPECT_EQ(m, Matrix3x3(1, 0, 7, 0, 1, -3));
}

TEST(Matrix3x3, FastPathsAgreeWithTheGeneralFormula)
{
    // A rotation of a full turn takes the general path with the same matrix up to rounding.
    const PointF pivot(3, -2);
    // Both matrices describe the same transform, but only the first has a rotation of exactly 0.
    Matrix3x3 fast, general;
    fast.setTransform(pivot, 5, 6, 0, 2, 0.5f, 0, 0);
    general.setTransform(pivot, 5, 6, float(2 * M_PI), 2, 0.5f, 0, 0);
    for (PointF p : {PointF(0, 0), PointF(10, -4), PointF(-3, 7)}) {
        const PointF a = fast.apply(p), b = general.apply(p);
        EXPECT_NEAR(a.x, b.x, 1e-4);
        EXPECT_NEAR(a.y, b.y, 1e-4);
    }
}

TEST(Matrix3x3, SkewShearsAboutThePivot)
{
    Matrix3x3 m;
    // With an x skew of 0.5, a point 2 below the pivot moves 0.5 * 2 = 1 to the right; the y skew
    // below does the same with the axes exchanged.
    m.setTransform(PointF(0, 0), 0, 0, 0, 1, 1, 0.5f, 0);
    expectMaps(m, {0, 2}, {1, 2});
    m.setTransform(PointF(0, 0), 0, 0, 0, 1, 1, 0, 0.5f);
    expectMaps(m, {2, 0}, {2, 1});
}

TEST(Matrix3x3, InverseTimesForwardIsIdentity)
{
    struct Case {
        float px, py, x, y, rotation, sx, sy, kx, ky;
    };
    // The rows go from the identity over single parts to mixtures, with mirrored scales in the
    // last two. No scale is zero and no pair of skews multiplies to 1, so an inverse exists in
    // every row.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 1, 1, 0, 0},
        {10, 10, 100, 50, 0, 1, 1, 0, 0},
        {10, -5, 3, 7, 0, 2, 0.5f, 0, 0},
        {10, 10, 100, 50, 1.5708f, 1, 1, 0, 0},
        {2, 3, -4, 5, 0.7f, 1.5f, 0.75f, 0, 0},
        {0, 0, 0, 0, 0, 1, 1, 0.3f, 0},
        {0, 0, 0, 0, 0, 1, 1, 0, -0.4f},
        {5, 5, 1, 2, 0, 2, 3, 0.3f, 0.6f},
        {5, 5, 1, 2, -2.1f, 2, 3, 0.3f, 0.6f},
        {1, 2, 3, 4, 0.2f, -1, 1, 0.5f, 0},
        {1, 2, 3, 4, 3.0f, 0.5f, -2, 0, 0.9f},
    };
    for (const Case& c : cases) {
        Matrix3x3 forward, inverse;
        forward.setTransform(PointF(c.px, c.py), c.x, c.y, c.rotation, c.sx, c.sy, c.kx, c.ky);
        inverse.setInverseTransform(PointF(c.px, c.py), c.x, c.y, c.rotation, c.sx, c.sy, c.kx, c.ky);
        SCOPED_TRACE(forward.toString());
        // Both orders are tried, because an error in the position or pivot may show more clearly
        // in one than in the other.
        expectIdentity(inverse * forward, 1e-4f);
        expectIdentity(forward * inverse, 1e-4f);
    }
}

TEST(Matrix3x3, InverseOfRandomTransforms)
{
    // The fixed seed repeats the same sequence on each run. Scales start at 0.2 and the product of
    // the skews is at most 0.64, so the transforms stay clearly invertible.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> any(-10, 10), scale(0.2f, 4), skew(-0.8f, 0.8f), angle(-7, 7);
    for (int i = 0; i < 200; ++i) {
        const PointF pivot(any(rng), any(rng));
        const float x = any(rng), y = any(rng), r = angle(rng), sx = scale(rng), sy = scale(rng), kx = skew(rng),
                    ky = skew(rng);
        Matrix3x3 forward, inverse;
        forward.setTransform(pivot, x, y, r, sx, sy, kx, ky);
        inverse.setInverseTransform(pivot, x, y, r, sx, sy, kx, ky);
        const PointF p(any(rng), any(rng));
        const PointF back = inverse.apply(forward.apply(p));
        // Ten times looser than above, because small scales and strong skews enlarge the rounding
        // errors.
        EXPECT_NEAR(back.x, p.x, 1e-3) << i;
        EXPECT_NEAR(back.y, p.y, 1e-3) << i;
    }
}

TEST(Matrix3x3, ZeroDivisorsGiveTheLargestFloat)
{
    Matrix3x3 m;
    // An x scale of 0 makes m00 the guarded 1 / 0, and m11 is 1 / 2. With infinity in m00, the
    // offset 0 * infinity would make m02 NaN.
    m.setInverseTransform(PointF(0, 0), 0, 0, 0, 0, 2, 0, 0);
    EXPECT_EQ(m.m00, 3.4028235e38f);
    EXPECT_EQ(m.m11, 0.5f);
    EXPECT_TRUE(std::isfinite(m.m02));

    // Singular shear (skewX·skewY = 1) and a zero scale on the general path stay finite.
    m.setInverseTransform(PointF(3, 4), 5, 6, 0.5f, 0, 2, 2, 0.5f);
    for (float e : {m.m00, m.m01, m.m02, m.m10, m.m11, m.m12})
        EXPECT_TRUE(std::isfinite(e)) << m.toString();
}

TEST(Matrix3x3, ProductsComposeInOrder)
{
    const Matrix3x3 translate(1, 0, 10, 0, 1, 0);
    const Matrix3x3 scale(2, 0, 0, 0, 2, 0);
    // (translate × scale) scales first, then moves.
    expectMaps(translate * scale, {1, 1}, {12, 2});
    expectMaps(scale * translate, {1, 1}, {22, 2});
    EXPECT_NE(translate * scale, scale * translate);

    Matrix3x3 m = translate;
    // multiply() puts its argument on the right, just like translate * scale, and the identity
    // afterwards changes nothing.
    m.multiply(scale);
    EXPECT_EQ(m, translate * scale);
    m.multiply(Matrix3x3());
    EXPECT_EQ(m, translate * scale);
    Matrix3x3 self(1, 2, 3, 4, 5, 6);
    const Matrix3x3 expected = self * self;
    self.multiply(self); // reads its old values before writing
    EXPECT_EQ(self, expected);
}
