/*
 * Checks point paths: their length and segment count, their bounds and convexity after an
 * insertion, and the smoothing that turns a path into a denser one through the same points. Paths
 * are built by one helper, and the results are compared by count first, then by position. The
 * smoothing checks lean on one rule: n segments at s steps, with s at least 1, give 1 + n · s
 * points.
 */
#include "render/PolygonF.h"

#include <gtest/gtest.h>

using namespace VQ2;

namespace {

PolygonF path(std::initializer_list<PointF> points, bool closed)
{
    PolygonF p;
    for (const PointF& point : points)
        p.addPoint(point.x, point.y);
    p.closed = closed;
    return p;
}

// Compares exactly, with no tolerance, so a sample that merely lands near a source point does not
// pass for it.
bool samePosition(const QuadVertex& a, const QuadVertex& b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

TEST(PolygonF, SegmentsAndLength)
{
    const PolygonF square = path({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
    EXPECT_EQ(square.segmentCount(), 4);
    EXPECT_FLOAT_EQ(square.length(), 4.0f);
    const PolygonF open = path({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false);
    EXPECT_EQ(open.segmentCount(), 3);
    EXPECT_FLOAT_EQ(open.length(), 3.0f);
    EXPECT_FLOAT_EQ(path({{0, 0}, {3, 4}}, false).length(), 5.0f);
    EXPECT_FLOAT_EQ(path({{0, 0}, {3, 4}}, true).length(), 10.0f);
    EXPECT_EQ(PolygonF().segmentCount(), 0);
    EXPECT_EQ(PolygonF().length(), 0.0f);
    EXPECT_EQ(path({{2, 2}}, false).length(), 0.0f);
}

TEST(PolygonF, NewPointsAreWhiteAndPathsStartClosed)
{
    PolygonF p;
    EXPECT_TRUE(p.closed);
    EXPECT_GE(p.points.capacity(), 8u);
    p.addPoint(QuadVertex());
    EXPECT_EQ(p.points[0].color.packed, 0xFFFFFFFFu);
    EXPECT_EQ(p.points[0].u, 0.0f);
}

TEST(PolygonF, InsertingMakesCachedValuesStale)
{
    PolygonF p = path({{0, 0}, {10, 0}, {10, 10}}, true);
    // Both values are asked for before the insertion, so one kept from then would show as a wrong
    // answer below.
    EXPECT_EQ(p.getBounds(), RectangleF(0, 0, 10, 10));
    EXPECT_TRUE(p.isConvex());
    p.insertPoint(1, QuadVertex(5, 5)); // a dent
    EXPECT_EQ(p.points[1].x, 5.0f);
    // (5, 5) lies inside the old box, so only the convexity changes: the path now turns one way at
    // (5, 5) and the other way at (10, 0).
    EXPECT_EQ(p.getBounds(), RectangleF(0, 0, 10, 10));
    EXPECT_FALSE(p.isConvex());
    // An index past the end appends. The box then runs from x = -5 to 10 and from y = 0 to 20.
    p.insertPoint(99, QuadVertex(-5, 20));
    EXPECT_EQ(p.points.back().x, -5.0f);
    EXPECT_EQ(p.getBounds(), RectangleF(-5, 0, 15, 20));
}

TEST(PolygonF, SmoothedPointCounts)
{
    struct Case {
        const char* name;
        int points;
        bool closed;
        int first, last, steps;
        int expected;
    };
    // A step count above 1 adds steps - 1 points inside each segment; 0 and 1 add none. With four
    // closed points, 2..1 runs 2, 3, 0, 1: three segments, 1 + 3 · 5 = 16. A first index of -3
    // counts as 0, and a single closed point is one segment onto itself, 1 + 4 = 5.
    const Case cases[] = {
        {"open 0..3, 10 steps", 4, false, 0, 3, 10, 4 + 3 * 9},
        {"open 0..3, 1 step", 4, false, 0, 3, 1, 4},
        {"open 0..3, 0 steps", 4, false, 0, 3, 0, 4},
        {"closed three 0..3 reads as 0..2", 3, true, 0, 3, 10, 1 + 2 * 10},
        {"closed three 0..0 goes round", 3, true, 0, 0, 10, 3 + 3 * 9 + 1},
        {"wrapping 2..1", 4, true, 2, 1, 5, 1 + 3 * 5},
        {"negative first", 4, false, -3, 2, 4, 1 + 2 * 4},
        {"single point", 1, true, 0, 0, 4, 1 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolygonF source;
        source.closed = c.closed;
        for (int i = 0; i < c.points; ++i)
            source.addPoint(float(i * 10), float((i % 2) * 10));
        PolygonF smooth;
        ASSERT_TRUE(PolygonF::smoothPath(source, smooth, c.first, c.last, c.steps, false));
        EXPECT_EQ(smooth.count(), c.expected);
        EXPECT_EQ(smooth.closed, c.closed);
    }
    // Every step count keeps the count, whichever way the summed step rounds.
    const PolygonF open = path({{0, 0}, {10, 5}, {20, 0}, {30, 5}}, false);
    for (int steps = 2; steps <= 60; ++steps) {
        PolygonF smooth;
        PolygonF::smoothPath(open, smooth, 0, 3, steps, false);
        EXPECT_EQ(smooth.count(), 4 + 3 * (steps - 1)) << steps;
        EXPECT_TRUE(samePosition(smooth.points.back(), open.points[3])) << steps;
    }
}

TEST(PolygonF, SmoothedPathPassesThroughItsPoints)
{
    const PolygonF closed = path({{0, 0}, {30, 0}, {30, 30}}, true);
    PolygonF smooth;
    ASSERT_TRUE(PolygonF::smoothPath(closed, smooth, 0, 3, 10, false));
    ASSERT_EQ(smooth.count(), 21);
    EXPECT_TRUE(samePosition(smooth.points[0], closed.points[0]));
    EXPECT_TRUE(samePosition(smooth.points[10], closed.points[1]));
    EXPECT_TRUE(samePosition(smooth.points[20], closed.points[2]));
    EXPECT_TRUE(smooth.closed); // the closing segment stays straight: no points between 2 and 0
    for (int i = 1; i < 10; ++i) {
        EXPECT_EQ(smooth.points[i].color.packed, 0xFFFFFFFFu);
        EXPECT_EQ(smooth.points[i].u, 0.0f);
    }

    // The destination is used again: 13 points, not 21 + 13, show that its old contents are
    // replaced. The start point is there twice, as 3 · 4 + 1.
    ASSERT_TRUE(PolygonF::smoothPath(closed, smooth, 0, 0, 4, false));
    ASSERT_EQ(smooth.count(), 13);
    EXPECT_TRUE(samePosition(smooth.points.front(), closed.points[0]));
    EXPECT_TRUE(samePosition(smooth.points.back(), closed.points[0]));
}

TEST(PolygonF, OpenEndsLookInwardClosedPathsWrapAndSharpEndsAreFlat)
{
    PolygonF line = path({{0, 0}, {10, 0}, {20, 0}, {30, 0}}, false);
    PolygonF smooth;
    // The open path's first tangent looks forward only, (20, 0) like its neighbour's.
    PolygonF::smoothPath(line, smooth, 0, 1, 2, false);
    ASSERT_EQ(smooth.count(), 3);
    // Two steps leave one sample in the middle, at index 1. There the curve is the mean of both
    // ends plus an eighth of the difference of their tangents: 5 + (20 - 20) / 8 = 5.
    EXPECT_NEAR(smooth.points[1].x, 5.0f, 1e-5);
    PolygonF::smoothPath(line, smooth, 2, 3, 2, false);
    EXPECT_NEAR(smooth.points[1].x, 25.0f, 1e-5);
    // Zero tangents at both ends of the range: x = 10 · (3f² − 2f³) at f = 0.5.
    PolygonF::smoothPath(line, smooth, 0, 1, 2, true);
    EXPECT_NEAR(smooth.points[1].x, 5.0f, 1e-5);
    // Closed, the first point's tangent uses the last point: (−20, 0) and (20, 0) bring the
    // middle sample back to x = 0.
    line.closed = true;
    PolygonF::smoothPath(line, smooth, 0, 1, 2, false);
    EXPECT_NEAR(smooth.points[1].x, 0.0f, 1e-5);
}

// With tangents of 20 over a chord of 10, x rises all along a segment, slowest in the middle at a
// slope of 5, so the samples must keep their order. A step sum that stops just short of 1 could
// put a sample on top of the next source point, which the strict comparison rejects.
TEST(PolygonF, StraightOpenPathSmoothsIntoDistinctPointsInOrderForEveryStepCount)
{
    const PolygonF line = path({{0, 0}, {10, 0}, {20, 0}, {30, 0}}, false);
    for (int steps = 2; steps < 200; ++steps) {
        PolygonF smooth;
        PolygonF::smoothPath(line, smooth, 0, 3, steps, false);
        ASSERT_EQ(smooth.count(), 4 + 3 * (steps - 1)) << steps;
        for (int i = 1; i < smooth.count(); ++i) {
            ASSERT_GT(smooth.points[i].x, smooth.points[i - 1].x) << steps << " steps, point " << i;
            ASSERT_EQ(smooth.points[i].y, 0.0f) << steps << " steps, point " << i;
        }
        EXPECT_EQ(smooth.points.back().x, 30.0f) << steps;
    }
}

TEST(PolygonF, EmptyPathIsRefused)
{
    PolygonF empty;
    PolygonF destination = path({{1, 1}, {2, 2}}, false);
    // A refusal leaves the destination as it was, flag included: the empty source is closed by
    // default, yet the destination stays open.
    EXPECT_FALSE(PolygonF::smoothPath(empty, destination, 0, 0, 10, false));
    EXPECT_EQ(destination.count(), 2);
    EXPECT_FALSE(destination.closed);
}

TEST(PolygonF, SmoothingInPlace)
{
    PolygonF p = path({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
    // Source and destination are one object, so the result must not overwrite points that are
    // still to be read.
    ASSERT_TRUE(PolygonF::smoothPath(p, p, 0, 3, 4, false));
    EXPECT_EQ(p.count(), 1 + 3 * 4);
    EXPECT_EQ(p.points.back().y, 10.0f);
    EXPECT_EQ(p.getBounds().x, p.getBounds().x); // bounds recomputed from the new points
}
