#pragma once

#include "geometry/Box_t.h"
#include "geometry/Color.h"
#include "geometry/Point_t.h"
#include "geometry/QuadVertex.h"
#include "geometry/Rectangle_t.h"

#include <cstdint>
#include <string>

namespace VQ2 {

class LuaVar;

class Matrix3x3;

// A corner as a quad keeps it: the place, the texture coordinates and the packed colour, the
// parts that drawing a quad reads, side by side. The colour's channels are kept by the quad apart.
struct QuadCorner {
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    uint32_t packed = 0xFFFFFFFFu;
};

// The four-cornered shape every sprite draws. For an axis-aligned rectangle in the expected
// winding the corners are 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left (clockwise on the
// y-down screen). Bounds and the answers "is an axis-aligned rectangle" and "is convex in the
// expected winding" are cached so that hit tests and clipping can take fast paths; the dirty
// flags say which cached value must be recomputed.
//
// What a draw reads (the corners and the bounds with their dirty flag) comes first and takes 97
// bytes, so that a quad made beside a shared pointer's counts (16 bytes) in a block that starts on
// a cache line is drawn from two lines; the corners' colour channels, which only colour arithmetic
// and clipping read, come last.
class Quad {
public:
    QuadCorner vertex[4];
    RectangleF bounds;
    bool boundsDirty = false;
    bool isRectangle = false;
    bool convex = true;
    bool rectangleDirty = false;
    bool convexDirty = false;

    Quad() = default;
    Quad(const Quad&) = default;
    Quad& operator=(const Quad&) = default;

    // Opaque white corners placed on the rectangle (either sign of size); bounds as given.
    static Quad fromRect(const RectangleF& rect);
    // The start of reading a shape: corners placed on the rectangle and every cached value stale,
    // so that the reader may then adjust single corners.
    static Quad fromShapeRect(const RectangleF& rect);

    // A shape from a Lua value: a rectangle {x, y, width, height} (or its keyed form), whose corners
    // may be overridden by corner tables {x, y, u, v, color} at positions 1 to 4.
    static Quad fromLua(const LuaVar& value);

    void reset();

    // Inline: the draw of every sprite asks for it, and its bounds are rarely stale.
    const RectangleF& getBounds()
    {
        if (boundsDirty)
            refreshBounds();
        return bounds;
    }
    bool isEmpty();
    bool isAxisAligned();
    bool isConvex();
    bool contains(const PointF& p);

    // Every cached value stale.
    void markDirty() { boundsDirty = rectangleDirty = convexDirty = true; }

    void setColor(const Color& color);
    void multiplyColor(const Color& color);
    void translate(float dx, float dy);
    void transform(const Matrix3x3& m);
    void mapTexCoord(const RectangleF& tile, bool flipH, bool flipV);
    void rebuildFromBounds();
    void reverseWinding();
    void growByOnePixel();

    // A corner's colour: its channels with its packed word (which may be stale, as a Color's may).
    Color getCornerColor(int i) const
    {
        Color c;
        c.a = m_Channels[i].a;
        c.r = m_Channels[i].r;
        c.g = m_Channels[i].g;
        c.b = m_Channels[i].b;
        c.packed = vertex[i].packed;
        return c;
    }
    // Channels and packed word as given.
    void setCornerColor(int i, const Color& c)
    {
        m_Channels[i] = Channels{c.a, c.r, c.g, c.b};
        vertex[i].packed = c.packed;
    }
    // A corner with its colour as a point of a path is; and the reverse (the cached values are left).
    QuadVertex getCorner(int i) const
    {
        const QuadCorner& k = vertex[i];
        return QuadVertex(k.x, k.y, getCornerColor(i), k.u, k.v);
    }
    void setCorner(int i, const QuadVertex& p)
    {
        vertex[i].x = p.x;
        vertex[i].y = p.y;
        vertex[i].u = p.u;
        vertex[i].v = p.v;
        setCornerColor(i, p.color);
    }

    static QuadVertex makeTestPoint(const PointF& p) { return QuadVertex(p.x, p.y); }

    std::string toString() const;

private:
    struct Channels {
        float a = 1.0f;
        float r = 1.0f;
        float g = 1.0f;
        float b = 1.0f;
    };

    void computeBounds();
    void refreshBounds();
    bool computeRectangle() const;
    bool computeConvex() const;

    Channels m_Channels[4];
};

} // namespace VQ2
