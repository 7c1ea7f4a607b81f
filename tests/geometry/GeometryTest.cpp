/*
 * Pins down the edge rules of rectangles, boxes, points and the float helpers. Containment
 * includes the left and top edges only, and intersection tests demand a real overlap. Sizes may be
 * negative: the boolean tests then answer false, while intersection() and toMinMax() put the edges
 * in order first. The point helpers assume a screen whose y axis points down.
 */
#include "geometry/Box_t.h"
#include "geometry/FloatMath.h"
#include "geometry/Point_t.h"
#include "geometry/Rectangle_t.h"

#include <gtest/gtest.h>

using namespace VQ2;

// The range is half open, 0 <= x < 10, so two rectangles side by side do not both claim a point on
// their shared edge.
TEST(Rectangle, ContainsIncludesLeftAndTopEdgesOnly)
{
    const RectangleF r(0, 0, 10, 10);
    struct Case {
        float x, y;
        bool inside;
    };
    const Case cases[] = {{0, 0, true},       {10, 5, false},     {5, 10, false}, {9.99f, 9.99f, true},
                          {-0.01f, 5, false}, {5, -0.01f, false}, {10, 10, false}};
    for (const Case& c : cases)
        EXPECT_EQ(r.contains(c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_FALSE(RectangleF(0, 0, -10, 10).contains(-5, 5)); // a negative size contains nothing
}

TEST(Rectangle, IntersectsIsStrict)
{
    const RectangleF r(0, 0, 10, 10);
    struct Case {
        RectangleF other;
        bool expected;
    };
    // {5, 5, -1, 2} would span 4 to 5 if its sign were normalised and lie inside, so a negative
    // size is refused as such. The empty one at 9,9 passes because 9 lies strictly between 0 and
    // 10.
    const Case cases[] = {
        {{10, 0, 5, 5}, false},      // touching on the right
        {{0, 10, 5, 5}, false},      // touching below
        {{-5, 0, 5, 5}, false},      // touching on the left
        {{9, 9, 0, 0}, true},        // zero size strictly inside
        {{0, 0, 0, 0}, false},       // zero size on the corner
        {{-1, -1, 0.5f, 20}, false}, // left of the rectangle
        {{5, 5, -1, 2}, false},      // negative size
        {{-5, -5, 30, 30}, true},    // covering
        {{9.5f, 9.5f, 1, 1}, true},
    };
    for (const Case& c : cases) {
        // The free function gets the two rectangles swapped, so the answer must not depend on
        // their order.
        EXPECT_EQ(r.intersects(c.other), c.expected) << c.other.toString();
        EXPECT_EQ(intersectsRect(c.other, r), c.expected) << c.other.toString();
    }
    EXPECT_FALSE(RectangleF(0, 0, 0, 10).intersects(RectangleF(0, 0, 5, 5)));
    EXPECT_FALSE(RectangleF(0, 0, 10, -10).intersects(RectangleF(2, -5, 1, 1)));
}

TEST(Rectangle, IntersectionNormalisesSignsAndDoesNotClamp)
{
    struct Case {
        RectangleF a, b, expected;
    };
    // The result is the smaller right edge minus the larger left edge. In the first case that is
    // 10 - 20 = -10, so a negative size tells that the two are apart. In the third, the negative
    // size is first read as 0 to 10.
    const Case cases[] = {
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, -10, -10}},
        {{0, 0, 10, 10}, {5, 2, 10, 4}, {5, 2, 5, 4}},
        {{10, 10, -10, -10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectangleF::intersection(c.a, c.b), c.expected) << c.a.toString() << " " << c.b.toString();
}

TEST(Rectangle, ToMinMaxAcceptsEitherSign)
{
    // The far x edge is 10 - 4 = 6, which is less than 10 and therefore becomes the minimum.
    EXPECT_EQ(RectangleF(10, 10, -4, 6).toMinMax(), (BoxF{6, 10, 10, 16}));
    EXPECT_EQ(RectangleF(1, 2, 3, 4).toMinMax(), (BoxF{1, 2, 4, 6}));
}

TEST(PointHelpers, NormalizeVector)
{
    PointF out;
    // The vector (3, 4) has length 5, so reaching length 10 doubles it.
    normalizeVector(out, PointF(3, 4), 10.0f);
    EXPECT_FLOAT_EQ(out.x, 6.0f);
    EXPECT_FLOAT_EQ(out.y, 8.0f);
    // A zero vector has no direction and must give zero, not the NaN of a division by its length.
    normalizeVector(out, PointF(0, 0), 10.0f);
    EXPECT_EQ(out, PointF(0, 0));
}

TEST(PointHelpers, CrossProductAndSideOfLineFollowTheScreenWinding)
{
    // Clockwise on the y-down screen: top-left, top-right, bottom-right.
    EXPECT_FLOAT_EQ(crossProduct(PointF(0, 0), PointF(1, 0), PointF(1, 1)), 1.0f);
    EXPECT_FLOAT_EQ(crossProduct(PointF(0, 0), PointF(1, 1), PointF(1, 0)), -1.0f);
    // The edge runs to the right. For (5, 5) the cross product is 10 * 5 - 0 * 5 = 50, and
    // positive means inside. The line counts as endless in both directions.
    const PointF a(0, 0), b(10, 0);
    EXPECT_EQ(pointSideOfLine(PointF(5, 5), a, b), 0);  // below the top edge: inside
    EXPECT_EQ(pointSideOfLine(PointF(5, -5), a, b), 2); // above it: outside
    EXPECT_EQ(pointSideOfLine(PointF(5, 0), a, b), 1);  // on it
    EXPECT_EQ(pointSideOfLine(PointF(20, 0), a, b), 1); // on the line beyond the edge
}

TEST(PointHelpers, BoxesGrow)
{
    // The empty box must give way to the first point, which then becomes both its minimum and its
    // maximum.
    BoxF box = BoxF::empty();
    extendBounds(PointF(3, -2), box);
    EXPECT_EQ(box, (BoxF{3, -2, 3, -2}));
    extendBounds(PointF(-1, 5), box);
    EXPECT_EQ(box, (BoxF{-1, -2, 3, 5}));
    BoxF into = BoxF::empty();
    boxUnion(box, into);
    EXPECT_EQ(into, box);
    boxUnion(BoxF{0, -10, 20, 0}, into);
    EXPECT_EQ(into, (BoxF{-1, -10, 20, 5}));
}

TEST(FloatMath, GuardedDivisionAndCeiling)
{
    // Division by zero gives the largest finite float and not infinity, so later sums can stay
    // finite.
    EXPECT_EQ(guardedDivide(1.0f, 0.0f), 3.4028235e38f);
    EXPECT_EQ(guardedDivide(1.0f, 4.0f), 0.25f);
    EXPECT_EQ(ceilFloat(1.2f), 2.0f);
    EXPECT_EQ(ceilFloat(-1.2f), -1.0f);
}
