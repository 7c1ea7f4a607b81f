#include "render/Fans_t.h"

#include "geometry/Matrix3x3.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace VQ2 {

void Fans_t::setRectangle(const RectangleF& rectangle)
{
    rect = rectangle;
    fans.clear();
    if (!(rectangle.width > 0.0f && rectangle.height > 0.0f))
        return;
    const float left = rectangle.x, right = rectangle.x + rectangle.width;
    const float top = rectangle.y, bottom = rectangle.y + rectangle.height;
    fans.push_back({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
}

void Fans_t::transform(const Matrix3x3& m)
{
    for (Polygon& polygon : fans) {
        for (PointF& p : polygon)
            p = m.apply(p);
    }
    // A mirroring transform reverses the boundary order; keep the polygons clockwise.
    if (m.m00 * m.m11 - m.m01 * m.m10 < 0.0f) {
        for (Polygon& polygon : fans)
            std::reverse(polygon.begin(), polygon.end());
    }
    if (!rect)
        return;
    if (m.m01 != 0.0f || m.m10 != 0.0f) {
        rect.reset();
        return;
    }
    const RectangleF source = *rect;
    RectangleF moved(m.m00 * source.x + m.m02, m.m11 * source.y + m.m12, m.m00 * source.width, m.m11 * source.height);
    const bool hadArea = source.width > 0.0f && source.height > 0.0f;
    if (hadArea) {
        // A mirror turns the size negative; the region is still the same area.
        if (moved.width < 0.0f) {
            moved.x += moved.width;
            moved.width = -moved.width;
        }
        if (moved.height < 0.0f) {
            moved.y += moved.height;
            moved.height = -moved.height;
        }
        if (!(moved.width > 0.0f && moved.height > 0.0f))
            fans.clear();
    } else {
        // An empty region stays empty, whatever the sign of the scale.
        moved.width = -std::fabs(moved.width);
        moved.height = -std::fabs(moved.height);
    }
    rect = moved;
}

bool Fans_t::contains(const PointF& p) const
{
    for (const Polygon& polygon : fans) {
        if (polygon.size() < 3)
            continue;
        // Within a convex polygon the point lies on the same side of every edge, whichever
        // way round the boundary runs.
        bool left = false, right = false;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const PointF& a = polygon[i];
            const PointF& b = polygon[(i + 1) % polygon.size()];
            const float side = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            left = left || side < 0.0f;
            right = right || side > 0.0f;
        }
        if (!(left && right))
            return true;
    }
    return false;
}

std::string Fans_t::toString() const
{
    std::string text = "Fans(";
    text += rect ? rect->toString() : std::string("no rectangle");
    char count[48];
    std::snprintf(count, sizeof count, ", %zu polygons)", fans.size());
    return text + count;
}

} // namespace VQ2
