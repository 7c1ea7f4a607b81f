#pragma once

#include "geometry/Quad.h"
#include "geometry/QuadVertex.h"
#include "render/ClipResult_t.h"
#include "render/Fans_t.h"

#include <vector>

namespace VQ2 {

// Attribute bits of a clipping call: which parts of a vertex are copied or interpolated.
enum ClipAttribute {
    kClipX = 1,
    kClipY = 2,
    kClipRGB = 4,
    kClipAlpha = 8,
    kClipU = 16,
    kClipV = 32,
    kClipPosition = kClipX | kClipY,
    kClipColor = kClipRGB | kClipAlpha,
    kClipTexCoord = kClipU | kClipV,
    // What the drawing context passes for images and for fills.
    kClipImage = kClipColor | kClipTexCoord,
    kClipFill = kClipColor,
};

enum QuadClass {
    kQuadInside = 0,
    kQuadOutside = 1,
    kQuadNeedsClipping = 2,
};

// Whether o lies within r; false when r has no area or o a negative size.
inline bool containsRect(const RectangleF& r, const RectangleF& o)
{
    if (r.width <= 0.0f || r.height <= 0.0f || o.width < 0.0f || o.height < 0.0f)
        return false;
    return o.x >= r.x && o.y >= r.y && r.width >= o.width + (o.x - r.x) && r.height >= o.height + (o.y - r.y);
}

// The overlap of a region pushed onto the current one. A region without polygons clips
// everything away, so the overlap with it is empty.
Fans_t intersectRegions(const Fans_t& pushed, const Fans_t& current);

// How a quad stands against a region: inside, outside, or in need of clipping.
QuadClass classifyQuad(const Fans_t& region, Quad& quad);

// The part of the quad inside the region into output (emptied first), carrying the attributes
// the mask names.
void clipQuad(ClipResult_t& output, Quad& quad, const Fans_t& region, int mask);

// The overlap of two triangles as a convex polygon in the expected winding (clockwise on the
// y-down screen); empty when they do not overlap in an area.
std::vector<PointF> intersectTriangles(const PointF* first, const PointF* second);
void intersectTriangles(std::vector<PointF>& out, const PointF* first, const PointF* second);

// The part of the subject triangle inside the clip triangle, with the masked attributes
// interpolated from the subject's corners; in the expected winding, empty when they do not
// overlap in an area.
std::vector<QuadVertex> clipTriangle(const QuadVertex* subject, const PointF* clip, int mask);
void clipTriangle(std::vector<QuadVertex>& out, const QuadVertex* subject, const PointF* clip, int mask);

} // namespace VQ2
