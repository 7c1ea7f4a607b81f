#pragma once

#include "geometry/Point_t.h"
#include "geometry/QuadVertex.h"
#include "geometry/Rectangle_t.h"

#include <string>
#include <vector>

namespace VQ2 {

// A path of points for animations: it measures its length and makes smoothed copies of itself
// with cubic curves. Closed by default: the last point connects back to the first.
class PolygonF {
public:
    std::vector<QuadVertex> points;
    bool closed = true;

    PolygonF() { points.reserve(8); }
    PolygonF(const PolygonF&) = default;
    PolygonF& operator=(const PolygonF&) = default;

    int count() const { return static_cast<int>(points.size()); }

    // A point without values is (0, 0), white, texture coordinates 0.
    void addPoint(const QuadVertex& point);
    void addPoint(float x, float y) { addPoint(QuadVertex(x, y)); }
    // Inserts before the index; an index past the end appends.
    void insertPoint(int index, const QuadVertex& point);
    void clear();

    // The number of points, less one when the path is open; never below 0.
    int segmentCount() const;
    // The summed length of the segments; 0 when there are none.
    float length() const;

    // Replaces destination's points by the source path from index first to index last, each
    // segment replaced by a cubic Hermite curve sampled in `steps` spans (indices taken modulo the
    // count; first == last runs all the way round). With sharp, the curve starts and ends with
    // zero tangents. Refuses an empty source (false, destination unchanged).
    static bool smoothPath(const PolygonF& source, PolygonF& destination, int first, int last, int steps, bool sharp);

    // Cached; recomputed when the points changed.
    const RectangleF& getBounds();
    // Whether the closed boundary turns the same way at every point (clockwise on the screen).
    bool isConvex();
    void markDirty() { m_BoundsDirty = m_ConvexDirty = true; }

    std::string toString() const;

private:
    RectangleF m_Bounds;
    bool m_Convex = true;
    bool m_BoundsDirty = false;
    bool m_ConvexDirty = false;
};

} // namespace VQ2
