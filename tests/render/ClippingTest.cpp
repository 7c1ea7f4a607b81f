/*
 * Checks the clipping of quads and triangles against regions, from rectangle tests up to whole
 * quads cut into polygons. A Fans_t region carries a list of convex polygons and, while it is
 * still an axis-aligned rectangle, that rectangle too; most cases build one with rectRegion and
 * then transform, intersect or clip against it. The results are judged by geometry computed here
 * without the clipping code: signed areas, turn directions and a separate half-plane cutter.
 * Clockwise on a y-down screen is positive throughout, so a polygon with the wrong winding fails
 * even when its shape is right.
 */
#include "render/Clipping.h"
#include "geometry/Matrix3x3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace VQ2;

namespace {

// Sums the cross products of neighbouring corners, with the modulo joining the last corner to the
// first. The square (0,0), (10,0), (10,10), (0,10) adds 0 + 100 + 100 + 0 = 200 and gives 100;
// listed the other way round it gives -100. An empty polygon never enters the loop and gives 0.
template <typename P> double polygonArea(const std::vector<P>& polygon)
{
    // Products of float coordinates are summed in double, so that the small differences the tests
    // look for are not lost in rounding.
    double twice = 0.0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const P& a = polygon[i];
        const P& b = polygon[(i + 1) % polygon.size()];
        twice += double(a.x) * b.y - double(b.x) * a.y;
    }
    return twice / 2.0; // positive when clockwise on the y-down screen
}

// Keeps the sign of polygonArea, so a mirrored quad gives a negative area and callers that only
// want the size take the absolute value.
double quadArea(const Quad& q)
{
    return polygonArea(std::vector<QuadCorner>(q.vertex, q.vertex + 4));
}

// Every turn of the polygon goes the way the back-ends draw (crossProduct ≥ 0).
template <typename P> void expectClockwise(const std::vector<P>& polygon)
{
    // A fatal assertion in a helper leaves only the helper; the calling test carries on with its
    // next statement.
    ASSERT_GE(polygon.size(), 3u);
    for (size_t i = 0; i < polygon.size(); ++i) {
        const P& a = polygon[i];
        const P& b = polygon[(i + 1) % polygon.size()];
        const P& c = polygon[(i + 2) % polygon.size()];
        // The small negative allowance lets through corners that lie on a straight line or bend
        // back slightly through rounding.
        EXPECT_GE(crossProduct(a, b, c), -1e-3f) << "turn " << i;
    }
    // A polygon squeezed onto a line passes each turn check with a cross product of 0, so the area
    // has to be tested as well.
    EXPECT_GT(polygonArea(polygon), 0.0);
}

// The area of a convex polygon inside an axis-aligned rectangle, by cutting it with the four
// half-planes of the rectangle one after another.
double overlapArea(std::vector<PointF> polygon, const RectangleF& r)
{
    // One cutting step: a corner that is inside is kept, and an edge whose ends lie on different
    // sides adds its crossing point. The corners are read from polygon while the result grows in
    // out, and polygon is replaced only after the loop.
    auto cut = [&](auto inside, auto cross) {
        std::vector<PointF> out;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const PointF& a = polygon[i];
            const PointF& b = polygon[(i + 1) % polygon.size()];
            if (inside(a))
                out.push_back(a);
            if (inside(a) != inside(b))
                out.push_back(cross(a, b));
        }
        polygon = out;
    };
    auto atX = [](float x) {
        return [x](const PointF& a, const PointF& b) {
            // The divisor cannot be 0 here, because cross is only called for an edge with one end
            // on each side of the line, so the two x values differ. For an edge from x = -10 to x
            // = 10 cut at 0, t is 0.5.
            const float t = (x - a.x) / (b.x - a.x);
            return PointF(x, a.y + t * (b.y - a.y));
        };
    };
    auto atY = [](float y) {
        return [y](const PointF& a, const PointF& b) {
            const float t = (y - a.y) / (b.y - a.y);
            return PointF(a.x + t * (b.x - a.x), y);
        };
    };
    const float left = r.x, right = r.x + r.width, top = r.y, bottom = r.y + r.height;
    cut([&](const PointF& p) { return p.x >= left; }, atX(left));
    cut([&](const PointF& p) { return p.x <= right; }, atX(right));
    cut([&](const PointF& p) { return p.y >= top; }, atY(top));
    cut([&](const PointF& p) { return p.y <= bottom; }, atY(bottom));
    // The cuts may leave nothing, or fewer than three corners, which counts as no overlap. The
    // absolute value is needed because the input may be a mirrored quad that runs
    // counter-clockwise.
    return polygon.size() < 3 ? 0.0 : std::fabs(polygonArea(polygon));
}

// Sizes are handed on unchanged, so a negative or zero width reaches setRectangle as it is; the
// tests of empty regions depend on that.
Fans_t rectRegion(float x, float y, float w, float h)
{
    Fans_t region;
    region.setRectangle(RectangleF(x, y, w, h));
    return region;
}

// A rectangle of texture 0..1 turned by the angle about its centre.
Quad rotatedQuad(const RectangleF& rect, float angle)
{
    Quad q = Quad::fromRect(rect);
    Matrix3x3 m;
    m.setTransform(PointF(rect.x + rect.width / 2, rect.y + rect.height / 2), 0, 0, angle, 1, 1, 0, 0);
    // The texture coordinates stay with their corners while the positions turn, which later lets a
    // test find the texture coordinate of a point by turning it back.
    q.transform(m);
    return q;
}

// Both triangles have their corners at distance 100 from the origin (86.6025 is 100 · cos 30°) and
// are listed clockwise on the y-down screen. Laid over each other they form a six-pointed star.
const PointF kStarUp[3] = {{0, -100}, {86.6025f, 50}, {-86.6025f, 50}};
const PointF kStarDown[3] = {{0, 100}, {-86.6025f, -50}, {86.6025f, -50}};

} // namespace

TEST(ContainsRect, Table)
{
    const RectangleF r(0, 0, 10, 10);
    struct Case {
        RectangleF outer, inner;
        bool expected;
    };
    // Shared edges count as contained, and so does an inner rectangle of size 0, but not one with
    // a negative size. {2, 2, 9, 3} fails because its right edge is 2 + 9 = 11. An outer rectangle
    // without a positive width contains nothing, not even an empty rectangle at its own corner.
    const Case cases[] = {
        {r, {0, 0, 10, 10}, true},
        {r, {2, 2, 3, 3}, true},
        {r, {2, 2, 9, 3}, false},
        {r, {-1, 2, 3, 3}, false},
        {r, {5, 5, 0, 0}, true},
        {r, {5, 5, -1, 2}, false},
        {{0, 0, 0, 10}, {0, 0, 0, 0}, false},
        {{0, 0, -10, 10}, {-5, 2, 1, 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(containsRect(c.outer, c.inner), c.expected) << c.outer.toString() << " " << c.inner.toString();
}

TEST(Fans, SetRectangleMakesOneClockwisePolygon)
{
    const Fans_t region = rectRegion(1, 2, 3, 4);
    ASSERT_TRUE(region.rect);
    EXPECT_EQ(*region.rect, RectangleF(1, 2, 3, 4));
    ASSERT_EQ(region.fans.size(), 1u);
    // The corners run top-left, top-right, bottom-right, bottom-left, with the right edge at 1 + 3
    // = 4 and the bottom at 2 + 4 = 6. The comparison is exact, so the starting corner matters
    // too.
    const std::vector<PointF> expected = {{1, 2}, {4, 2}, {4, 6}, {1, 6}};
    EXPECT_EQ(region.fans[0], expected);
}

TEST(Fans, RectangleWithoutAreaClipsEverythingAway)
{
    for (const RectangleF& r : {RectangleF(0, 0, -10, 10), RectangleF(0, 0, 10, -10), RectangleF(0, 0, 0, 10)}) {
        SCOPED_TRACE(r.toString());
        Fans_t region;
        region.setRectangle(r);
        // A region without polygons means that nothing is visible, not that clipping is switched
        // off.
        EXPECT_TRUE(region.fans.empty());
        // Quads over the area the normalised rectangle would cover.
        Quad simple = Quad::fromRect(RectangleF(-8, 2, 4, 4));
        // The turned copy is no longer an axis-aligned rectangle, so the empty region is also
        // tried with a quad that cannot be cut as a plain rectangle.
        Quad turned = rotatedQuad(RectangleF(-8, 2, 4, 4), 0.3f);
        for (Quad* q : {&simple, &turned}) {
            EXPECT_EQ(classifyQuad(region, *q), kQuadOutside);
            ClipResult_t out;
            clipQuad(out, *q, region, kClipImage);
            EXPECT_TRUE(out.isEmpty());
        }
    }
}

TEST(Fans, TransformKeepsTheRectangleOnlyWithoutRotationOrShear)
{
    Fans_t moved = rectRegion(0, 0, 10, 20);
    // The matrix maps x to 2x + 5 and y to 0.5y + 1, so the corner (10, 20) lands on (25, 11). The
    // rectangle and the polygon must both follow, since either may be used for clipping.
    moved.transform(Matrix3x3(2, 0, 5, 0, 0.5f, 1));
    ASSERT_TRUE(moved.rect);
    EXPECT_EQ(*moved.rect, RectangleF(5, 1, 20, 10));
    EXPECT_EQ(moved.fans[0][2], PointF(25, 11));

    Fans_t mirrored = rectRegion(0, 0, 10, 20);
    // Negating x turns the range 0..10 into -10..0. The rectangle must come out with a positive
    // width again, and the polygon must be put back into clockwise order because a mirror reverses
    // the winding.
    mirrored.transform(Matrix3x3(-1, 0, 0, 0, 1, 0));
    ASSERT_TRUE(mirrored.rect);
    EXPECT_EQ(*mirrored.rect, RectangleF(-10, 0, 10, 20));
    expectClockwise(mirrored.fans[0]);
    Quad inside = Quad::fromRect(RectangleF(-8, 2, 4, 4));
    EXPECT_EQ(classifyQuad(mirrored, inside), kQuadInside);

    Fans_t rotated = rectRegion(0, 0, 10, 20);
    Matrix3x3 turn;
    turn.setTransform(PointF(0, 0), 0, 0, 0.5f, 1, 1, 0, 0);
    rotated.transform(turn);
    // After a rotation the shape is no longer axis-aligned, so the rectangle has to go and only
    // the polygon describes the region.
    EXPECT_FALSE(rotated.rect);
    ASSERT_EQ(rotated.fans.size(), 1u);
    expectClockwise(rotated.fans[0]);

    Fans_t empty = rectRegion(0, 0, -10, 20);
    // Mirroring the span from 0 to -10 gives 0 to 10, so sorting its ends would turn an empty
    // region into a visible one.
    empty.transform(Matrix3x3(-1, 0, 0, 0, 1, 0));
    ASSERT_TRUE(empty.rect);
    EXPECT_LE(empty.rect->width, 0.0f); // still empty after a mirror
    EXPECT_TRUE(empty.fans.empty());
}

TEST(IntersectRegions, RectanglesGiveTheirOverlap)
{
    const Fans_t result = intersectRegions(rectRegion(0, 0, 100, 100), rectRegion(50, 20, 100, 100));
    ASSERT_TRUE(result.rect);
    // The overlap spans x from 50 to 100 and y from 20 to 100, which gives a size of 50 by 80.
    EXPECT_EQ(*result.rect, RectangleF(50, 20, 50, 80));
    ASSERT_EQ(result.fans.size(), 1u);
}

TEST(IntersectRegions, DisjointRectanglesClipEverythingAway)
{
    const Fans_t result = intersectRegions(rectRegion(0, 0, 10, 10), rectRegion(20, 20, 5, 5));
    ASSERT_TRUE(result.rect);
    // The later left edge is 20 and the earlier right edge is 10, so the width is 10 - 20 = -10.
    // The rectangle stays set with its negative size, and the missing polygons mark the region as
    // empty.
    EXPECT_EQ(*result.rect, RectangleF(20, 20, -10, -10));
    EXPECT_TRUE(result.fans.empty());
    // Quads inside either rectangle, or inside the area the overlap's corners span.
    for (const RectangleF& r : {RectangleF(1, 1, 5, 5), RectangleF(12, 12, 4, 4), RectangleF(21, 21, 2, 2)}) {
        Quad simple = Quad::fromRect(r);
        Quad turned = rotatedQuad(r, 0.4f);
        for (Quad* q : {&simple, &turned}) {
            EXPECT_EQ(classifyQuad(result, *q), kQuadOutside);
            ClipResult_t out;
            clipQuad(out, *q, result, kClipImage);
            EXPECT_TRUE(out.isEmpty());
        }
    }
}

TEST(IntersectRegions, RotatedRegionGoesThroughTriangles)
{
    Fans_t pushed = rectRegion(0, 0, 100, 100);
    Matrix3x3 turn;
    turn.setTransform(PointF(50, 50), 0, 0, float(M_PI / 4), 1, 1, 0, 0);
    pushed.transform(turn);
    const Fans_t current = rectRegion(0, 0, 100, 100);
    // One operand has lost its rectangle, so the overlap can only be built from polygons. Their
    // areas are summed below, which comes out right only if the pieces neither overlap nor leave
    // gaps.
    const Fans_t result = intersectRegions(pushed, current);
    EXPECT_FALSE(result.rect);
    ASSERT_FALSE(result.fans.empty());
    double area = 0.0;
    for (const auto& polygon : result.fans) {
        expectClockwise(polygon);
        area += polygonArea(polygon);
    }
    // The octagon where a square and the same square turned by 45° overlap.
    const double side = 100.0 * (std::sqrt(2.0) - 1.0);
    // With a side of about 41.42 the octagon has an area of about 8284.
    EXPECT_NEAR(area, 2.0 * (1.0 + std::sqrt(2.0)) * side * side, 0.05);

    // A default Fans_t has no polygons and therefore wipes out the other operand, on whichever
    // side it stands.
    EXPECT_TRUE(intersectRegions(result, Fans_t()).fans.empty());
    EXPECT_TRUE(intersectRegions(Fans_t(), result).fans.empty());
}

TEST(ClassifyQuad, Table)
{
    const Fans_t rect = rectRegion(0, 0, 100, 100);
    // The same polygon as rect but without the rectangle, to show which answers depend on the
    // rectangle being known.
    Fans_t polygons = rect;
    polygons.rect.reset();
    struct Case {
        const char* name;
        // The temporary Fans_t() in the table lives as long as the table does, because brace
        // initialisation binds it directly to this reference member.
        const Fans_t& region;
        Quad quad;
        QuadClass expected;
    };
    Quad shaded = Quad::fromRect(RectangleF(50, 50, 100, 10));
    // One corner of another colour means the quad can no longer be treated as a simple rectangle
    // of a single colour.
    shaded.setCornerColor(2, Color::red);
    // kQuadNeedsClipping is the cautious answer and does not promise that something remains: the
    // turned quad at x = 400 gets it although it lies far outside. Without a rectangle even a quad
    // well inside gets it. A quad that only touches the edge at x = 100 shares no area with the
    // region and counts as outside.
    Case cases[] = {
        {"inside", rect, Quad::fromRect(RectangleF(10, 10, 20, 20)), kQuadInside},
        {"touching inside edges", rect, Quad::fromRect(RectangleF(0, 0, 100, 100)), kQuadInside},
        {"simple partly out", rect, Quad::fromRect(RectangleF(90, 10, 20, 20)), kQuadNeedsClipping},
        {"simple outside", rect, Quad::fromRect(RectangleF(200, 10, 20, 20)), kQuadOutside},
        {"simple only touching", rect, Quad::fromRect(RectangleF(100, 10, 20, 20)), kQuadOutside},
        {"turned inside", rect, rotatedQuad(RectangleF(40, 40, 20, 20), 0.5f), kQuadInside},
        {"turned far outside", rect, rotatedQuad(RectangleF(400, 40, 20, 20), 0.5f), kQuadNeedsClipping},
        {"shaded partly out", rect, shaded, kQuadNeedsClipping},
        {"polygons only", polygons, Quad::fromRect(RectangleF(10, 10, 20, 20)), kQuadNeedsClipping},
        {"flat quad", polygons, Quad::fromRect(RectangleF(10, 10, 0, 20)), kQuadOutside},
        {"no polygons", Fans_t(), Quad::fromRect(RectangleF(10, 10, 20, 20)), kQuadOutside},
    };
    for (Case& c : cases)
        EXPECT_EQ(classifyQuad(c.region, c.quad), c.expected) << c.name;
}

TEST(ClipQuad, SimpleRectangleCutTakesTextureFromTheCut)
{
    Quad quad = Quad::fromRect(RectangleF(0, 0, 100, 100));
    ClipResult_t out;
    clipQuad(out, quad, rectRegion(50, 0, 100, 100), kClipImage);
    ASSERT_TRUE(out.quad);
    EXPECT_TRUE(out.polygons.empty());
    const Quad& cut = *out.quad;
    // Each row is x, y, u, v. The clip starts at x = 50, halfway across the quad, so the left
    // corners take u = 0.5; the right side is limited by the quad itself and keeps u = 1.
    const float expected[4][4] = {{50, 0, 0.5f, 0}, {100, 0, 1, 0}, {100, 100, 1, 1}, {50, 100, 0.5f, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cut.vertex[i].x, expected[i][0]) << i;
        EXPECT_EQ(cut.vertex[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(cut.vertex[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(cut.vertex[i].v, expected[i][3]) << i;
    }
    // The corners have been rewritten, so values cached for the old shape must be marked for
    // recomputing.
    EXPECT_TRUE(cut.boundsDirty && cut.rectangleDirty && cut.convexDirty);
}

TEST(ClipQuad, SimpleCutInterpolatesInsideAndHonoursTheMask)
{
    Quad quad = Quad::fromRect(RectangleF(0, 0, 100, 100));
    quad.setColor(Color(0.5f, 1, 0, 0));
    // Half of the texture is spread over 100 units, so u = x / 200 and v = y / 200. In the first
    // case the clip runs from 25 to 75, which gives 0.125 and 0.375.
    quad.mapTexCoord(RectangleF(0, 0, 0.5f, 0.5f), false, false);
    struct Case {
        RectangleF clip;
        float u0, v0, u2, v2;
    };
    const Case cases[] = {
        {{25, 25, 50, 50}, 0.125f, 0.125f, 0.375f, 0.375f}, // all corners strictly inside: barycentric
        {{-10, 20, 50, 200}, 0, 0.1f, 0.2f, 0.5f},          // corners on the left and bottom edges
        {{60, -10, 10, 50}, 0.3f, 0, 0.35f, 0.2f},          // corners on the top edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip.toString());
        ClipResult_t out;
        clipQuad(out, quad, rectRegion(c.clip.x, c.clip.y, c.clip.width, c.clip.height), kClipImage);
        ASSERT_TRUE(out.quad);
        EXPECT_NEAR(out.quad->vertex[0].u, c.u0, 1e-6);
        EXPECT_NEAR(out.quad->vertex[0].v, c.v0, 1e-6);
        EXPECT_NEAR(out.quad->vertex[2].u, c.u2, 1e-6);
        EXPECT_NEAR(out.quad->vertex[2].v, c.v2, 1e-6);
        // The alpha of 0.5 is rounded to 0x80 in the packed colour, and the cut must leave that
        // unchanged.
        for (const QuadCorner& v : out.quad->vertex)
            EXPECT_EQ(v.packed, 0x80FF0000u);

        // A fill carries colour only: texture coordinates stay 0.
        clipQuad(out, quad, rectRegion(c.clip.x, c.clip.y, c.clip.width, c.clip.height), kClipFill);
        // The same result object is used for both calls, so the second one must replace what the
        // first one left in it.
        ASSERT_TRUE(out.quad);
        EXPECT_EQ(out.quad->vertex[2].u, 0.0f);
        EXPECT_EQ(out.quad->vertex[2].packed, 0x80FF0000u);
    }
}

TEST(ClipQuad, ContainedQuadComesBackUnchanged)
{
    Quad quad = rotatedQuad(RectangleF(40, 40, 20, 20), 0.5f);
    ClipResult_t out;
    // The corners lie about 14.1 from the centre (50, 50), so the turned quad fits into the
    // region. It must come back as a quad with exactly equal values, not as polygons that were
    // computed anew.
    clipQuad(out, quad, rectRegion(0, 0, 100, 100), kClipImage);
    ASSERT_TRUE(out.quad);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out.quad->vertex[i].x, quad.vertex[i].x);
        EXPECT_EQ(out.quad->vertex[i].u, quad.vertex[i].u);
    }
}

TEST(ClipQuad, RotatedQuadIsCutIntoClockwisePolygonsWithMappedTexture)
{
    const RectangleF source(60, 20, 80, 60);
    Quad quad = rotatedQuad(source, 0.6f);
    Matrix3x3 back;
    // Built from the same centre and angle as the quad, so applying it to an output point gives
    // the position in the unturned source.
    back.setInverseTransform(PointF(source.x + source.width / 2, source.y + source.height / 2), 0, 0, 0.6f, 1, 1, 0, 0);
    ClipResult_t out;
    const RectangleF clip(0, 0, 100, 100);
    clipQuad(out, quad, rectRegion(clip.x, clip.y, clip.width, clip.height), kClipImage);
    EXPECT_FALSE(out.quad);
    ASSERT_GE(out.polygons.size(), 1u);
    // Four is what two triangles of the quad give when each is cut by two triangles of the
    // rectangle.
    EXPECT_LE(out.polygons.size(), 4u);
    double area = 0.0;
    for (const auto& polygon : out.polygons) {
        expectClockwise(polygon);
        area += polygonArea(polygon);
        for (const QuadVertex& v : polygon) {
            // The texture coordinate of a point is where it came from in the unturned source.
            const PointF p = back.apply(PointF(v.x, v.y));
            EXPECT_NEAR(v.u, (p.x - source.x) / source.width, 1e-4);
            EXPECT_NEAR(v.v, (p.y - source.y) / source.height, 1e-4);
            EXPECT_EQ(v.color.packed, 0xFFFFFFFFu);
        }
    }
    std::vector<PointF> corners;
    for (const QuadCorner& v : quad.vertex)
        corners.emplace_back(v.x, v.y);
    // The pieces together must cover the same area as the separate half-plane cutter finds; a lost
    // piece or a double cover shows up here.
    EXPECT_NEAR(area, overlapArea(corners, clip), 0.05);
}

TEST(ClipQuad, RandomQuadsStayInsideRandomRectangles)
{
    // A fixed seed repeats the same sequence on each run, so the case number in the trace leads
    // back to a failing case.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> pos(-50, 150), size(0.5f, 120), angle(-4, 4), unit(0, 1);
    int clippedThroughTriangles = 0;
    for (int i = 0; i < 3000; ++i) {
        const RectangleF clip(pos(rng), pos(rng), size(rng), size(rng));
        const RectangleF source(pos(rng), pos(rng), size(rng), size(rng));
        Quad quad = unit(rng) < 0.25f ? Quad::fromRect(source) : rotatedQuad(source, angle(rng));
        if (unit(rng) < 0.2f) {
            // Mirrored, skewed or with a corner pulled in: still convex-or-not, any winding.
            Matrix3x3 m(unit(rng) < 0.5f ? -1.0f : 1.0f, unit(rng) - 0.5f, 100, 0.3f * unit(rng), 1, 0);
            quad.transform(m);
        }
        const Fans_t region = rectRegion(clip.x, clip.y, clip.width, clip.height);
        ClipResult_t out;
        clipQuad(out, quad, region, kClipImage);
        const QuadClass kind = classifyQuad(region, quad);
        SCOPED_TRACE(testing::Message() << "case " << i << " " << quad.toString() << " in " << clip.toString());

        auto expectInside = [&](const QuadVertex& v) {
            EXPECT_GE(v.x, clip.x - 1e-3f);
            EXPECT_GE(v.y, clip.y - 1e-3f);
            EXPECT_LE(v.x, clip.x + clip.width + 1e-3f);
            EXPECT_LE(v.y, clip.y + clip.height + 1e-3f);
        };
        double area = 0.0;
        if (out.quad) {
            for (int k = 0; k < 4; ++k)
                expectInside(out.quad->getCorner(k));
            // A quad that lies wholly inside is returned with its own winding, which may be
            // mirrored, hence the absolute value.
            area = std::fabs(quadArea(*out.quad));
        }
        for (const auto& polygon : out.polygons) {
            ASSERT_GE(polygon.size(), 3u);
            for (const QuadVertex& v : polygon)
                expectInside(v);
            for (size_t k = 0; k < polygon.size(); ++k)
                EXPECT_GE(
                    crossProduct(polygon[k], polygon[(k + 1) % polygon.size()], polygon[(k + 2) % polygon.size()]),
                    -1e-2f);
            // Added with its sign: polygons must be clockwise even for a mirrored quad, and one
            // that was not would lower the sum.
            area += polygonArea(polygon);
        }
        if (!out.polygons.empty())
            ++clippedThroughTriangles;
        // Checked in one direction only, because a quad classed as needing clipping may still
        // leave nothing.
        if (kind == kQuadOutside) {
            EXPECT_TRUE(out.isEmpty());
        }
        if (quad.isConvex()) {
            std::vector<PointF> corners;
            for (const QuadCorner& v : quad.vertex)
                corners.emplace_back(v.x, v.y);
            const double expected = overlapArea(corners, clip);
            // The tolerance grows with the area: for an expected 1000 it is about 1.
            EXPECT_NEAR(area, expected, 1e-3 * (1.0 + expected));
        }
    }
    // Makes sure that the random cases really reach the polygon path often enough; otherwise the
    // checks on polygons could pass without having looked at any.
    EXPECT_GT(clippedThroughTriangles, 300);
}

TEST(Triangles, StarGivesAHexagon)
{
    // Swapping the last two corners reverses the winding of the same triangle. The result must be
    // the same clockwise hexagon either way.
    const PointF reversed[3] = {kStarDown[0], kStarDown[2], kStarDown[1]};
    for (const PointF* second : {kStarDown, reversed}) {
        const std::vector<PointF> hexagon = intersectTriangles(kStarUp, second);
        ASSERT_EQ(hexagon.size(), 6u);
        expectClockwise(hexagon);
        // The sides of both triangles lie 50 from the origin, so the corners of the hexagon lie at
        // 50 / cos 30° = 57.735.
        for (const PointF& p : hexagon)
            EXPECT_NEAR(std::hypot(p.x, p.y), 57.735, 1e-2); // corners of the hexagon on one circle

        QuadVertex subject[3];
        for (int i = 0; i < 3; ++i) {
            subject[i] = QuadVertex(kStarUp[i].x, kStarUp[i].y);
            subject[i].u = float(i == 1);
            subject[i].v = float(i == 2);
        }
        const std::vector<QuadVertex> clipped = clipTriangle(subject, second, kClipImage);
        ASSERT_EQ(clipped.size(), 6u);
        expectClockwise(clipped);
    }
}

TEST(Triangles, ContainmentAndDisjointCases)
{
    const PointF big[3] = {{0, 0}, {100, 0}, {0, 100}};
    const PointF small[3] = {{10, 10}, {20, 10}, {10, 20}};
    const PointF apart[3] = {{200, 200}, {300, 200}, {200, 300}};
    // Touches big along the whole edge from (100, 0) to (0, 100). The common part has no area, so
    // the result must be empty rather than a flat polygon.
    const PointF sharingEdge[3] = {{100, 0}, {100, 100}, {0, 100}};

    std::vector<PointF> out = intersectTriangles(big, small);
    EXPECT_EQ(out.size(), 3u);
    EXPECT_NEAR(polygonArea(out), 50.0, 1e-3);
    out = intersectTriangles(small, big);
    EXPECT_NEAR(polygonArea(out), 50.0, 1e-3);
    EXPECT_TRUE(intersectTriangles(big, apart).empty());
    EXPECT_TRUE(intersectTriangles(big, sharingEdge).empty());
    // The three corners lie on one line, so this triangle encloses nothing although it crosses
    // big.
    const PointF flat[3] = {{0, 0}, {50, 50}, {100, 100}};
    EXPECT_TRUE(intersectTriangles(big, flat).empty());
}

TEST(Triangles, ClipTriangleCarriesTheMaskedAttributes)
{
    // Subject with u = x / 100, v = y / 100 and alpha falling with x.
    QuadVertex subject[3] = {QuadVertex(0, 0), QuadVertex(100, 0), QuadVertex(0, 100)};
    // Each attribute is linear in the position, so the right value at any new corner can be worked
    // out from its x and y alone.
    for (QuadVertex& v : subject) {
        v.u = v.x / 100, v.v = v.y / 100;
        v.color = Color(1 - v.x / 100, 1, 1, 1);
    }
    const PointF inner[3] = {{10, 10}, {20, 10}, {10, 20}};
    const PointF outer[3] = {{-10, -10}, {300, -10}, {-10, 300}};

    // Subject inside: its own corners with all their attributes.
    std::vector<QuadVertex> out = clipTriangle(subject, outer, kClipPosition);
    ASSERT_EQ(out.size(), 3u);
    // The mask asks for the position only, yet the attributes are kept: it governs corners that
    // have to be computed, not the subject's own corners.
    for (const QuadVertex& v : out) {
        EXPECT_EQ(v.u, v.x / 100);
        EXPECT_EQ(v.color.a, 1 - v.x / 100);
    }

    struct Case {
        int mask;
        bool colour, texture;
    };
    // Attributes are taken over by whole groups. Alpha together with U alone completes neither the
    // colour nor the texture group, so the result keeps the defaults, u = v = 0 and an alpha of 1.
    const Case cases[] = {{kClipImage, true, true},
                          {kClipFill, true, false},
                          {kClipPosition, false, false},
                          {kClipAlpha | kClipU, false, false},
                          {kClipTexCoord, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        out = clipTriangle(subject, inner, c.mask);
        ASSERT_EQ(out.size(), 3u);
        for (const QuadVertex& v : out) {
            EXPECT_NEAR(v.u, c.texture ? v.x / 100 : 0.0f, 1e-6);
            EXPECT_NEAR(v.v, c.texture ? v.y / 100 : 0.0f, 1e-6);
            EXPECT_NEAR(v.color.a, c.colour ? 1 - v.x / 100 : 1.0f, 1e-6);
            // The packed form must match the interpolated channels and not remain that of the
            // default colour.
            EXPECT_EQ(v.color.packed, Color::pack(v.color.a, v.color.r, v.color.g, v.color.b));
        }
    }

    // Crossings along an edge take the interpolated attributes too.
    const PointF band[3] = {{50, -50}, {150, -50}, {50, 150}};
    // The overlap is the triangle (50, 0), (100, 0), (50, 50). Its corner (50, 0) lies in the
    // middle of a subject edge, so u and alpha must both be 0.5 there.
    out = clipTriangle(subject, band, kClipImage);
    ASSERT_GE(out.size(), 3u);
    expectClockwise(out);
    for (const QuadVertex& v : out) {
        EXPECT_NEAR(v.u, v.x / 100, 1e-5);
        EXPECT_NEAR(v.color.a, 1 - v.x / 100, 1e-5);
    }
}

TEST(ClipQuad, BrokenCoordinatesClipToNothing)
{
    const float nan = std::nanf("");
    for (float bad : {nan, HUGE_VALF, -HUGE_VALF}) {
        Quad quad = rotatedQuad(RectangleF(40, 40, 100, 20), 0.5f);
        quad.vertex[2].x = bad;
        // The corner was written directly, past the methods of Quad, so cached values derived from
        // the old corners must be dropped by hand.
        quad.markDirty();
        ClipResult_t out;
        clipQuad(out, quad, rectRegion(0, 0, 100, 100), kClipImage);
        // If a polygon does come out, none of its values may be infinite or NaN.
        for (const auto& polygon : out.polygons) {
            for (const QuadVertex& v : polygon) {
                EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
                EXPECT_TRUE(std::isfinite(v.u) && std::isfinite(v.v));
            }
        }
        // With a corner that is not finite, intersectTriangles must give up on the whole triangle.
        const PointF broken[3] = {{0, 0}, {bad, 0}, {0, 100}};
        EXPECT_TRUE(intersectTriangles(kStarUp, broken).empty());
    }
}
