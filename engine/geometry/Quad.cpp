/*
 * Builds, moves, recolours and tests four-cornered shapes. The corner positions are the source;
 * the bounds and the two shape answers derive from them and are recomputed on request when their
 * dirty flag is set. Code that moves corners must therefore update a cached value alongside, as
 * translate does with the bounds, or flag it stale, as transform does. Corner colours are held
 * twice, as float channels and as a packed word, and multiplyColor changes both together.
 */
#include "geometry/Quad.h"

#include "geometry/Matrix3x3.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace VQ2 {

Quad Quad::fromRect(const RectangleF& rect)
{
    Quad quad;
    quad.bounds = rect;
    quad.rebuildFromBounds();
    return quad;
}

Quad Quad::fromShapeRect(const RectangleF& rect)
{
    Quad quad = fromRect(rect);
    // Stale bounds make the next getBounds derive them from the corners, so x 10 with width -4
    // becomes x 6 with width 4; fromRect keeps the -4.
    quad.markDirty();
    return quad;
}

void Quad::reset()
{
    for (int i = 0; i < 4; ++i) {
        vertex[i] = QuadCorner();
        m_Channels[i] = Channels();
    }
    bounds = RectangleF();
    isRectangle = true;
    convex = true;
    boundsDirty = rectangleDirty = convexDirty = false;
}

void Quad::computeBounds()
{
    BoxF box = BoxF::empty();
    for (const QuadCorner& v : vertex)
        extendBounds(v, box);
    bounds = RectangleF(box.minX, box.minY, box.maxX - box.minX, box.maxY - box.minY);
}

void Quad::refreshBounds()
{
    computeBounds();
    boundsDirty = false;
}

bool Quad::isEmpty()
{
    const RectangleF& b = getBounds();
    return b.width <= 0.0f || b.height <= 0.0f;
}

// Compares exactly, so a corner off by a fraction of a pixel already fails. The two order tests at
// the end reject a rectangle turned by 180 degrees, for which all the equalities hold; a zero size
// passes.
bool Quad::computeRectangle() const
{
    const QuadCorner* p = vertex;
    return p[3].x == p[0].x && p[1].y == p[0].y && p[1].x == p[2].x && p[3].y == p[2].y && p[0].x <= p[1].x &&
           p[0].y <= p[3].y;
}

bool Quad::isAxisAligned()
{
    if (rectangleDirty) {
        isRectangle = computeRectangle();
        rectangleDirty = false;
    }
    return isRectangle;
}

// Each value is twice the signed area of a triangle of three neighbouring corners, as in
// crossProduct. For the square (0,0), (1,0), (1,1), (0,1) all four are 1; with corners 1 and 3
// swapped all are -1, so the opposite winding counts as not convex. Zero passes, so a collapsed
// quad is convex.
bool Quad::computeConvex() const
{
    const QuadCorner &p0 = vertex[0], &p1 = vertex[1], &p2 = vertex[2], &p3 = vertex[3];
    const float c1 = (p3.y - p0.y) * (p2.x - p0.x) - (p2.y - p0.y) * (p3.x - p0.x);
    const float c2 = (p3.x - p1.x) * (p0.y - p1.y) - (p3.y - p1.y) * (p0.x - p1.x);
    const float c3 = (p1.y - p2.y) * (p0.x - p2.x) - (p0.y - p2.y) * (p1.x - p2.x);
    const float c4 = (p2.y - p3.y) * (p1.x - p3.x) - (p1.y - p3.y) * (p2.x - p3.x);
    return c1 >= 0.0f && c2 >= 0.0f && c3 >= 0.0f && c4 >= 0.0f;
}

bool Quad::isConvex()
{
    if (convexDirty) {
        convex = computeConvex();
        convexDirty = false;
    }
    return convex;
}

bool Quad::contains(const PointF& p)
{
    // Stale bounds are not recomputed here: the edge test below decides alone.
    if (!boundsDirty && !bounds.contains(p.x, p.y))
        return false;
    if (!rectangleDirty && isRectangle)
        return true;
    for (int i = 0; i < 4; ++i) {
        // Only the outer side rejects, so this test takes a point on an edge as inside; (i + 1) &
        // 3 closes the outline from corner 3 to corner 0.
        if (pointSideOfLine(p, vertex[i], vertex[(i + 1) & 3]) == 2)
            return false;
    }
    return true;
}

void Quad::setColor(const Color& color)
{
    for (int i = 0; i < 4; ++i)
        setCornerColor(i, color);
}

void Quad::multiplyColor(const Color& color)
{
    if (color == Color::white)
        return;
    for (int i = 0; i < 4; ++i) {
        Channels& c = m_Channels[i];
        c.a *= color.a;
        c.r *= color.r;
        c.g *= color.g;
        c.b *= color.b;
        vertex[i].packed = Color::pack(c.a, c.r, c.g, c.b);
    }
}

void Quad::translate(float dx, float dy)
{
    for (QuadCorner& v : vertex) {
        v.x += dx;
        v.y += dy;
    }
    // Moving changes neither shape answer. Stale bounds need no shift, as they are rebuilt later
    // from the moved corners.
    if (!boundsDirty) {
        bounds.x += dx;
        bounds.y += dy;
    }
}

void Quad::transform(const Matrix3x3& m)
{
    // Asked before the corners move, because afterwards the old winding can no longer be told.
    const bool wasConvex = isConvex();
    for (QuadCorner& v : vertex)
        m.apply(v.x, v.y);
    convexDirty = true;
    // A mirroring transform reverses the winding; bring it back to the one the back-ends draw.
    if (wasConvex && !isConvex())
        reverseWinding();
    boundsDirty = true;
    rectangleDirty = true;
}

void Quad::mapTexCoord(const RectangleF& tile, bool flipH, bool flipV)
{
    for (QuadCorner& v : vertex) {
        // Flips work on coordinates from 0 to 1, so they come before the scaling into the tile.
        // With tile x 0.5 and width 0.25, u = 1 flipped gives 0 and then 0.5.
        if (flipH)
            v.u = 1.0f - v.u;
        if (flipV)
            v.v = 1.0f - v.v;
        v.u = tile.x + tile.width * v.u;
        v.v = tile.y + tile.height * v.v;
    }
}

void Quad::rebuildFromBounds()
{
    const float left = std::min(bounds.x, bounds.x + bounds.width);
    const float right = std::max(bounds.x, bounds.x + bounds.width);
    const float top = std::min(bounds.y, bounds.y + bounds.height);
    const float bottom = std::max(bounds.y, bounds.y + bounds.height);
    vertex[0].x = left, vertex[0].y = top, vertex[0].u = 0.0f, vertex[0].v = 0.0f;
    vertex[1].x = right, vertex[1].y = top, vertex[1].u = 1.0f, vertex[1].v = 0.0f;
    vertex[2].x = right, vertex[2].y = bottom, vertex[2].u = 1.0f, vertex[2].v = 1.0f;
    vertex[3].x = left, vertex[3].y = bottom, vertex[3].u = 0.0f, vertex[3].v = 1.0f;
    isRectangle = true;
    convex = true;
    boundsDirty = rectangleDirty = convexDirty = false;
}

void Quad::reverseWinding()
{
    std::swap(vertex[1], vertex[3]);
    std::swap(m_Channels[1], m_Channels[3]);
    // A flag known to be true no longer holds; one that was false or unknown must be asked again.
    if (!convexDirty && convex)
        convex = false;
    else
        convexDirty = true;
    if (!rectangleDirty && isRectangle)
        isRectangle = false;
    else
        rectangleDirty = true;
}

void Quad::growByOnePixel()
{
    // All edge directions are taken before any corner moves; otherwise later edges would be
    // measured from shifted corners.
    PointF edge[4];
    for (int i = 0; i < 4; ++i) {
        const QuadCorner& a = vertex[i];
        const QuadCorner& b = vertex[(i + 1) & 3];
        normalizeVector(edge[i], PointF(b.x - a.x, b.y - a.y), 1.0f);
    }
    for (int i = 0; i < 4; ++i) {
        // Corner i joins the edge ending at it and the edge starting at it; the outward normal
        // of an edge e of the expected winding is (e.y, −e.x).
        const PointF& in = edge[(i + 3) & 3];
        const PointF& out = edge[i];
        // For corner 0 of an upright rectangle, in is (0, -1) and out is (1, 0), so sum is (-1,
        // -1) and the corner moves about 0.71 up and 0.71 left. Normals that cancel out give no
        // move.
        const PointF sum(in.y + out.y, -in.x - out.x);
        PointF move;
        normalizeVector(move, sum, 1.0f);
        vertex[i].x += move.x;
        vertex[i].y += move.y;
    }
    boundsDirty = true;
}

std::string Quad::toString() const
{
    char text[256];
    std::snprintf(text, sizeof text, "Quad((%g, %g), (%g, %g), (%g, %g), (%g, %g))", vertex[0].x, vertex[0].y,
                  vertex[1].x, vertex[1].y, vertex[2].x, vertex[2].y, vertex[3].x, vertex[3].y);
    return text;
}

} // namespace VQ2
