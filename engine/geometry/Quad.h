#pragma once

#include "geometry/Box_t.h"
#include "geometry/Color.h"
#include "geometry/Point_t.h"
#include "geometry/QuadVertex.h"
#include "geometry/Rectangle_t.h"

#include <string>

namespace VQ2 {

class LuaVar;

class Matrix3x3;

// The four-cornered shape every sprite draws. For an axis-aligned rectangle in the expected
// winding the corners are 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left (clockwise on the
// y-down screen). Bounds and the answers "is an axis-aligned rectangle" and "is convex in the
// expected winding" are cached so that hit tests and clipping can take fast paths; the dirty
// flags say which cached value must be recomputed.
class Quad {
public:
    QuadVertex vertex[4];
    RectangleF bounds;
    bool isRectangle = false;
    bool convex = true;
    bool boundsDirty = false;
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

    static QuadVertex makeTestPoint(const PointF& p) { return QuadVertex(p.x, p.y); }

    std::string toString() const;

private:
    void computeBounds();
    void refreshBounds();
    bool computeRectangle() const;
    bool computeConvex() const;
};

} // namespace VQ2
