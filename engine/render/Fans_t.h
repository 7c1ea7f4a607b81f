#pragma once

#include "geometry/Point_t.h"
#include "geometry/Rectangle_t.h"

#include <optional>
#include <string>
#include <vector>

namespace VQ2 {

class Matrix3x3;

// A clip region: the union of convex polygons, each listed in boundary order and read as the
// triangle fan (p0, p(i+1), p(i+2)). While the region is exactly an axis-aligned rectangle that
// rectangle is kept too, so that the common case needs no triangle clipping.
struct Fans_t {
    using Polygon = std::vector<PointF>;

    std::optional<RectangleF> rect;
    std::vector<Polygon> fans;

    // The rectangle and one polygon of its corners (left-top, right-top, right-bottom,
    // left-bottom). A rectangle without area keeps no polygon: it clips everything away.
    void setRectangle(const RectangleF& rectangle);

    // Maps every polygon point by the matrix; the rectangle survives only a transform without
    // rotation or shear.
    void transform(const Matrix3x3& m);

    bool isEmpty() const { return fans.empty(); }
    // Whether the point lies in one of the polygons, on its edges included; never in an empty
    // region.
    bool contains(const PointF& p) const;
    void clear()
    {
        rect.reset();
        fans.clear();
    }

    std::string toString() const;
};

} // namespace VQ2
