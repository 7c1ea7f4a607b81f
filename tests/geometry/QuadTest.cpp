/*
 * Checks a four-cornered shape that carries positions, texture coordinates and colours, and that
 * caches its bounds, axis alignment and convexity behind dirty flags. The tests build a quad,
 * change it through its methods or by writing corners directly, and read the flags before the
 * queries, since a query can refresh the cache it answers from. Corners run clockwise on a screen
 * whose y grows downwards, starting at the top left for a rectangle. A change of winding swaps
 * corners 1 and 3, so corner data is checked to travel along.
 */
#include "geometry/Quad.h"
#include "geometry/Matrix3x3.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VQ2;

namespace {

// The eight numbers are x, y pairs in corner order, so corner i is at 2 * i and 2 * i + 1. A list
// longer than eight does not compile, but a shorter one is filled with zeros. The tolerance
// absorbs float rounding from rotations and square roots.
void expectCorners(const Quad& q, const float (&xy)[8])
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(q.vertex[i].x, xy[2 * i], 1e-5) << "corner " << i;
        EXPECT_NEAR(q.vertex[i].y, xy[2 * i + 1], 1e-5) << "corner " << i;
    }
}

Quad diamond()
{
    // Convex, clockwise on the screen, not axis-aligned.
    Quad q;
    q.vertex[0].x = 5, q.vertex[0].y = 0;
    q.vertex[1].x = 10, q.vertex[1].y = 5;
    q.vertex[2].x = 5, q.vertex[2].y = 10;
    q.vertex[3].x = 0, q.vertex[3].y = 5;
    // The corners were written behind the quad's back, so its cached answers must be declared
    // stale by hand.
    q.markDirty();
    return q;
}

} // namespace

TEST(Quad, DefaultIsNotARectangleButResetIs)
{
    Quad q;
    // A default quad counts its rectangle answer as known, and that answer is false although the
    // corners coincide. Only reset() turns it true.
    EXPECT_FALSE(q.rectangleDirty);
    EXPECT_FALSE(q.isAxisAligned());
    EXPECT_TRUE(q.isConvex());
    EXPECT_EQ(q.vertex[2].packed, 0xFFFFFFFFu);
    // Written without markDirty(), so reset() has to restore the corner itself and not rely on a
    // flag.
    q.vertex[1].x = 4;
    q.reset();
    EXPECT_TRUE(q.isAxisAligned());
    EXPECT_EQ(q.vertex[1].x, 0.0f);
    EXPECT_EQ(q.getBounds(), RectangleF(0, 0, 0, 0));
    EXPECT_TRUE(q.isEmpty());
}

TEST(Quad, FromRectPlacesCornersAndTextureCoordinates)
{
    Quad q = Quad::fromRect(RectangleF(2, 3, 10, 20));
    // The right edge is 2 + 10 = 12 and the bottom edge 3 + 20 = 23, listed from the top left
    // clockwise.
    expectCorners(q, {2, 3, 12, 3, 12, 23, 2, 23});
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.vertex[i].u, uv[2 * i]);
        EXPECT_EQ(q.vertex[i].v, uv[2 * i + 1]);
    }
    EXPECT_TRUE(q.isAxisAligned());
    EXPECT_TRUE(q.isConvex());
    EXPECT_FALSE(q.boundsDirty);
    EXPECT_EQ(q.getBounds(), RectangleF(2, 3, 10, 20));
}

TEST(Quad, RebuildFromNegativeBoundsKeepsTheBounds)
{
    Quad q;
    q.bounds = RectangleF(10, 10, -4, 6);
    // A width of -4 from x = 10 spans 6 to 10. The corners are put in ascending order to keep the
    // clockwise winding, while the stored bounds stay negative.
    q.rebuildFromBounds();
    expectCorners(q, {6, 10, 10, 10, 10, 16, 6, 16});
    EXPECT_EQ(q.bounds, RectangleF(10, 10, -4, 6));
    EXPECT_TRUE(q.isAxisAligned());
}

TEST(Quad, ContainsOnARectangle)
{
    Quad q = Quad::fromRect(RectangleF(0, 0, 10, 10));
    struct Case {
        float x, y;
        bool inside;
    };
    // The left and top edges belong to the rectangle, the right and bottom ones do not, so a point
    // on a border shared by two adjacent rectangles hits just one of them.
    const Case cases[] = {{0, 0, true}, {10, 5, false}, {5, 10, false}, {9.99f, 9.99f, true}, {-1, 5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(q.contains(PointF(c.x, c.y)), c.inside) << c.x << "," << c.y;
}

TEST(Quad, ContainsOnAConvexQuadChecksBoundsFirstThenEdges)
{
    Quad q = diamond();
    // Called for its side effect: contains() applies the bounds test here because the bounds are
    // no longer stale.
    q.getBounds(); // fresh bounds (0, 0, 10, 10)
    EXPECT_TRUE(q.contains(PointF(5, 5)));
    EXPECT_TRUE(q.contains(PointF(2.5f, 2.5f))); // on the upper-left edge
    EXPECT_TRUE(q.contains(PointF(5, 0)));       // the top corner
    EXPECT_FALSE(q.contains(PointF(10, 5)));     // a corner on the right edge of the bounds
    EXPECT_FALSE(q.contains(PointF(5, 10)));     // a corner on the bottom edge of the bounds
    EXPECT_FALSE(q.contains(PointF(1, 1)));      // inside the bounds, outside the diamond
    Quad stale = diamond();                      // with stale bounds only the edges decide
    EXPECT_TRUE(stale.contains(PointF(10, 5)));
    // contains() must not refresh the bounds itself, or its answer for (10, 5) would change from
    // one call to the next.
    EXPECT_TRUE(stale.boundsDirty);
}

TEST(Quad, ShapeQueriesRecomputeOnlyWhenDirty)
{
    Quad q = diamond();
    EXPECT_FALSE(q.isAxisAligned());
    EXPECT_TRUE(q.isConvex());
    EXPECT_EQ(q.getBounds(), RectangleF(0, 0, 10, 10));
    // Reversed winding fails the convexity test.
    Quad r = diamond();
    // The shape is the same set of points, so convexity here includes the direction in which the
    // corners run.
    r.reverseWinding();
    EXPECT_FALSE(r.isConvex());
    // Concave (dart) shape.
    Quad dart = diamond();
    // The bottom corner rises to y = 4, above the line y = 5 between its two neighbours, which
    // makes a notch.
    dart.vertex[2].x = 5, dart.vertex[2].y = 4;
    dart.markDirty();
    EXPECT_FALSE(dart.isConvex());
}

TEST(Quad, ReverseWindingTurnsKnownFlagsFalseAndUnknownDirty)
{
    Quad q = Quad::fromRect(RectangleF(0, 0, 4, 4));
    q.reverseWinding();
    // No query has run since the swap, so reverseWinding() itself wrote these false answers as
    // known ones.
    EXPECT_FALSE(q.convexDirty);
    EXPECT_FALSE(q.convex);
    EXPECT_FALSE(q.rectangleDirty);
    EXPECT_FALSE(q.isRectangle);
    // Corner 1 now holds what was corner 3, the bottom left at (0, 4).
    EXPECT_EQ(q.vertex[1].x, 0.0f);
    EXPECT_EQ(q.vertex[1].y, 4.0f);
    q.reverseWinding(); // known false now: made dirty, then recomputed true
    EXPECT_TRUE(q.convexDirty);
    EXPECT_TRUE(q.rectangleDirty);
    EXPECT_TRUE(q.isConvex());
    EXPECT_TRUE(q.isAxisAligned());
}

TEST(Quad, MirrorTransformKeepsTheExpectedWinding)
{
    Quad q = Quad::fromRect(RectangleF(0, 0, 10, 5));
    const Matrix3x3 mirror(-1, 0, 0, 0, 1, 0);
    // Negating x alone would leave the corners anticlockwise and fail isConvex(), hence the
    // exchange of corners 1 and 3 inside transform().
    q.transform(mirror);
    EXPECT_TRUE(q.isConvex());
    // Vertices 1 and 3 were exchanged after mapping.
    expectCorners(q, {0, 0, 0, 5, -10, 5, -10, 0});
    EXPECT_EQ(q.vertex[1].u, 0.0f); // the old vertex 3's texture coordinates
    EXPECT_EQ(q.vertex[1].v, 1.0f);
    EXPECT_EQ(q.getBounds(), RectangleF(-10, 0, 10, 5));
}

TEST(Quad, TransformMapsCornersAndMakesCachesStale)
{
    Quad q = Quad::fromRect(RectangleF(0, 0, 2, 2));
    Matrix3x3 m;
    // A rotation by 45 degrees about the origin: (2, 0) goes to (h, h), (2, 2) to (0, 2h) and (0,
    // 2) to (-h, h), with h the square root of 2.
    m.setTransform(PointF(0, 0), 0, 0, float(M_PI / 4), 1, 1, 0, 0);
    q.transform(m);
    EXPECT_TRUE(q.boundsDirty);
    EXPECT_TRUE(q.rectangleDirty);
    EXPECT_FALSE(q.isAxisAligned());
    EXPECT_TRUE(q.isConvex());
    const float h = std::sqrt(2.0f);
    expectCorners(q, {0, 0, h, h, 0, 2 * h, -h, h});
}

TEST(Quad, TranslateMovesCleanBoundsToo)
{
    Quad q = Quad::fromRect(RectangleF(0, 0, 2, 2));
    q.translate(3, 4);
    // Reads the field and not getBounds(), to show that the cached rectangle was shifted and not
    // merely recomputed on demand.
    EXPECT_EQ(q.bounds, RectangleF(3, 4, 2, 2));
    EXPECT_TRUE(q.isAxisAligned());
    Quad d = diamond();
    d.translate(1, 1);
    // Stale bounds stay stale under a translation; shifting the old rectangle and calling it fresh
    // would give a wrong answer later.
    EXPECT_TRUE(d.boundsDirty);
    EXPECT_EQ(d.getBounds(), RectangleF(1, 1, 10, 10));
}

TEST(Quad, MapTexCoordFlipsThenMapsIntoTheTile)
{
    Quad q = Quad::fromRect(RectangleF(0, 0, 8, 8));
    // The flip works on the 0 to 1 range before the tile is applied: u = 0 becomes 1, then 0.5 + 1
    // * 0.5 = 1, and u = 1 becomes 0, then 0.5.
    q.mapTexCoord(RectangleF(0.5f, 0, 0.5f, 1), true, false);
    EXPECT_EQ(q.vertex[0].u, 1.0f);
    EXPECT_EQ(q.vertex[1].u, 0.5f);
    EXPECT_EQ(q.vertex[0].v, 0.0f);
    EXPECT_EQ(q.vertex[3].v, 1.0f);
    Quad f = Quad::fromRect(RectangleF(0, 0, 8, 8));
    // Corner 0 has v = 0, flipped to 1 and mapped to 0.25 + 1 * 0.5 = 0.75; corner 3 ends at 0.25.
    f.mapTexCoord(RectangleF(0, 0.25f, 1, 0.5f), false, true);
    EXPECT_EQ(f.vertex[0].v, 0.75f);
    EXPECT_EQ(f.vertex[3].v, 0.25f);
}

TEST(Quad, ColourChanges)
{
    Quad q;
    q.setColor(Color(0.5f, 1, 0, 0));
    // Alpha comes first, in the top byte: 0.5 * 255 = 127.5 is rounded up to 0x80.
    EXPECT_EQ(q.vertex[3].packed, 0x80FF0000u);
    q.multiplyColor(Color(0.5f, 1, 1, 1));
    // Exactly 0.25, so the product is taken from the float channels. Starting from the packed 0x80
    // would give about 0.251.
    EXPECT_EQ(q.getCornerColor(0).a, 0.25f);
    EXPECT_EQ(q.vertex[0].packed, 0x40FF0000u);
    // White multiplies nothing and does not repack stale words either.
    q.vertex[2].packed = 0;
    // A repack would have brought the word back to 0x40FF0000.
    q.multiplyColor(Color::white);
    EXPECT_EQ(q.vertex[2].packed, 0u);
}

TEST(Quad, CornerColoursTravelWithTheirCorners)
{
    // Four different colours, so a corner that takes a wrong neighbour's colour cannot pass
    // unnoticed.
    const Color colours[4] = {Color(1, 0.3f, 0, 0), Color(0.6f, 0, 0.7f, 0), Color(1, 0, 0, 0.2f),
                              Color(0.9f, 0.1f, 0.2f, 0.3f)};
    Quad q = Quad::fromRect(RectangleF(0, 0, 10, 5));
    for (int i = 0; i < 4; ++i)
        q.setCornerColor(i, colours[i]);
    // Taken before the mirror, to show that later changes to q do not reach the copy.
    const Quad copy = q;
    // A mirror exchanges corners 1 and 3; their colours go with them.
    q.transform(Matrix3x3(-1, 0, 0, 0, 1, 0));
    // Index of the original corner whose data now sits at corner i.
    const int from[4] = {0, 3, 2, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.getCornerColor(i), colours[from[i]]) << "corner " << i;
        EXPECT_EQ(q.vertex[i].packed, colours[from[i]].packed) << "corner " << i;
        EXPECT_EQ(copy.getCornerColor(i), colours[i]) << "corner " << i;
    }
    // Tinting repacks each corner from its own channels.
    q.multiplyColor(Color(0.5f, 1, 1, 1));
    for (int i = 0; i < 4; ++i) {
        const Color& c = colours[from[i]];
        // The tint halves alpha alone; new corner 1 came from colour 3, so its alpha is 0.9 * 0.5
        // = 0.45.
        EXPECT_EQ(q.vertex[i].packed, Color::pack(c.a * 0.5f, c.r, c.g, c.b)) << "corner " << i;
    }
    // The corner as a path point and back.
    const QuadVertex p = q.getCorner(3);
    EXPECT_EQ(p.x, q.vertex[3].x);
    EXPECT_EQ(p.v, q.vertex[3].v);
    EXPECT_EQ(p.color.packed, q.vertex[3].packed);
    Quad other;
    // Stored at a different index on purpose: a corner's data does not depend on its place.
    other.setCorner(2, p);
    EXPECT_EQ(other.getCornerColor(2), q.getCornerColor(3));
    EXPECT_EQ(other.vertex[2].packed, q.vertex[3].packed);
    EXPECT_EQ(other.vertex[2].x, p.x);
    q.reset();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.getCornerColor(i), Color::white) << "corner " << i;
        EXPECT_EQ(q.vertex[i].packed, 0xFFFFFFFFu) << "corner " << i;
    }
}

TEST(Quad, CornerColourKeepsItsWordAsGiven)
{
    // A colour's word may be stale against its channels; the corner keeps both as they are.
    Color stale(0.5f, 0.25f, 0.75f, 1.0f);
    stale.packed = 0x12345678u;
    Quad q;
    q.setCornerColor(1, stale);
    EXPECT_EQ(q.vertex[1].packed, 0x12345678u);
    const Color back = q.getCornerColor(1);
    // The word is compared separately as well, so the check does not depend on what colour
    // equality covers.
    EXPECT_EQ(back, stale);
    EXPECT_EQ(back.packed, 0x12345678u);
    EXPECT_EQ(q.getCornerColor(0), Color::white);
}

TEST(Quad, GrowByOnePixelMovesCornersOutward)
{
    Quad q = Quad::fromRect(RectangleF(0, 0, 10, 10));
    q.growByOnePixel();
    // Each corner moves a distance of 1 along its diagonal, which is about 0.707 on each axis.
    const float d = std::sqrt(0.5f);
    expectCorners(q, {-d, -d, 10 + d, -d, 10 + d, 10 + d, -d, 10 + d});
    EXPECT_TRUE(q.boundsDirty);
    // Coincident corners have no edge direction; a fully collapsed quad stays put.
    Quad point;
    point.growByOnePixel();
    expectCorners(point, {0, 0, 0, 0, 0, 0, 0, 0});
}

TEST(Quad, ShapeRectStartsWithEveryCacheStale)
{
    Quad q = Quad::fromShapeRect(RectangleF(0, 0, 4, 2));
    // Unlike fromRect(), which leaves the bounds known, this builder lets a caller move corners
    // afterwards without calling markDirty().
    EXPECT_TRUE(q.boundsDirty && q.rectangleDirty && q.convexDirty);
    q.vertex[2].x = 6; // a reader adjusting one corner
    EXPECT_FALSE(q.isAxisAligned());
    // Corner 2 moved from x = 4 to 6, so the bounds widen to 6.
    EXPECT_EQ(q.getBounds(), RectangleF(0, 0, 6, 2));
}

TEST(Quad, MakeTestPoint)
{
    // A bare position becomes a complete vertex, with opaque white as its colour.
    const QuadVertex v = Quad::makeTestPoint(PointF(3, 4));
    EXPECT_EQ(v.x, 3.0f);
    EXPECT_EQ(v.y, 4.0f);
    EXPECT_EQ(v.color.packed, 0xFFFFFFFFu);
    EXPECT_EQ(v.u, 0.0f);
}
