#pragma once

#include <cmath>

namespace VQ2 {

// A point of the plane.
template <typename T> struct Point_t {
    T x = T();
    T y = T();

    constexpr Point_t() = default;
    constexpr Point_t(T px, T py) : x(px), y(py) {}

    bool operator==(const Point_t& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point_t& o) const { return !(*this == o); }
};

using PointF = Point_t<float>;

// Scales v to the given length; a zero vector gives (0, 0).
template <typename P> void normalizeVector(P& out, const P& v, float length)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y) / length;
    if (l == 0.0f || !std::isfinite(l)) {
        out.x = 0.0f;
        out.y = 0.0f;
        return;
    }
    out.x = v.x / l;
    out.y = v.y / l;
}

// Twice the signed area of the triangle a, b, c: positive when a, b, c run clockwise on the
// y-down screen, the winding quads are drawn in.
template <typename A, typename B, typename C> float crossProduct(const A& a, const B& b, const C& c)
{
    return (c.y - a.y) * (b.x - a.x) - (b.y - a.y) * (c.x - a.x);
}

// Which side of the line a→b the point p lies on: 1 on the line (within 1e-10), 0 on the
// inner side of a clockwise boundary, 2 on the outer side.
template <typename P, typename A, typename B> int pointSideOfLine(const P& p, const A& a, const B& b)
{
    const float s = (b.y - p.y) * (a.x - p.x) - (a.y - p.y) * (b.x - p.x);
    if (std::fabs(s) <= 1e-10f)
        return 1;
    return s > 1e-10f ? 0 : 2;
}

} // namespace VQ2
