#include "render/PolygonF.h"

#include "geometry/Box_t.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace VQ2 {

namespace {

int wrapIndex(int index, int count)
{
    const int r = index % count;
    return r < 0 ? r + count : r;
}

double hermite(double p0, double p1, double t0, double t1, double f)
{
    const double k3 = 2.0 * p0 - 2.0 * p1 + t0 + t1;
    const double k2 = 3.0 * p1 - 3.0 * p0 - 2.0 * t0 - t1;
    return ((k3 * f + k2) * f + t0) * f + p0;
}

} // namespace

void PolygonF::addPoint(const QuadVertex& point)
{
    points.push_back(point);
    markDirty();
}

void PolygonF::insertPoint(int index, const QuadVertex& point)
{
    if (index < 0)
        index = 0;
    if (index > count())
        index = count();
    points.insert(points.begin() + index, point);
    markDirty();
}

void PolygonF::clear()
{
    points.clear();
    markDirty();
}

int PolygonF::segmentCount() const
{
    const int n = count();
    if (n == 0)
        return 0;
    return closed ? n : n - 1;
}

float PolygonF::length() const
{
    const int segments = segmentCount();
    const int n = count();
    double total = 0.0;
    for (int i = 0; i < segments; ++i) {
        const QuadVertex& a = points[i];
        const QuadVertex& b = points[(i + 1) % n];
        total += std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    }
    return static_cast<float>(total);
}

namespace {

// The tangent of the path at point i: P(i+1) − P(i−1), indices modulo the count. The ends of an
// open path look one way only, at the same scale (twice the step to the neighbour), so that the
// curve never swings towards the path's other end.
void tangentAt(const PolygonF& path, int i, double& tx, double& ty)
{
    const int n = path.count();
    const QuadVertex& p = path.points[i];
    const QuadVertex& before = path.points[wrapIndex(i - 1, n)];
    const QuadVertex& after = path.points[wrapIndex(i + 1, n)];
    if (!path.closed && n > 1 && (i == 0 || i == n - 1)) {
        const QuadVertex& from = i == 0 ? p : before;
        const QuadVertex& to = i == 0 ? after : p;
        tx = 2.0 * (double(to.x) - from.x);
        ty = 2.0 * (double(to.y) - from.y);
        return;
    }
    tx = double(after.x) - before.x;
    ty = double(after.y) - before.y;
}

} // namespace

bool PolygonF::smoothPath(const PolygonF& source, PolygonF& destination, int first, int last, int steps, bool sharp)
{
    const int n = source.count();
    if (n == 0)
        return false;
    if (&source == &destination) {
        const PolygonF copy(source);
        return smoothPath(copy, destination, first, last, steps, sharp);
    }
    first = std::max(first, 0);
    last = std::min(last, n - 1);
    const int a = wrapIndex(first, n);
    const int b = wrapIndex(last, n);
    // Forward from a to b; a == b goes all the way round.
    const int segments = a < b ? b - a : n - a + b;

    std::vector<QuadVertex>& out = destination.points;
    out.clear();
    out.reserve(1 + static_cast<size_t>(segments) * static_cast<size_t>(std::max(steps, 1)));
    out.push_back(source.points[a]);
    for (int s = 0; s < segments; ++s) {
        const int k = wrapIndex(a + s, n);
        const int k1 = wrapIndex(k + 1, n);
        const QuadVertex& p0 = source.points[k];
        const QuadVertex& p1 = source.points[k1];
        if (steps > 1) {
            double t0x, t0y, t1x, t1y;
            tangentAt(source, k, t0x, t0y);
            tangentAt(source, k1, t1x, t1y);
            if (sharp && s == 0)
                t0x = t0y = 0.0;
            if (sharp && s == segments - 1)
                t1x = t1y = 0.0;
            // The inner points by whole steps, so that none repeats the segment's start and
            // none is lost to the rounding of a running sum.
            for (int i = 1; i < steps; ++i) {
                const double f = double(i) / steps;
                out.emplace_back(static_cast<float>(hermite(p0.x, p1.x, t0x, t1x, f)),
                                 static_cast<float>(hermite(p0.y, p1.y, t0y, t1y, f)));
            }
        }
        out.push_back(p1);
    }
    destination.closed = source.closed;
    destination.m_Bounds = source.m_Bounds;
    destination.m_Convex = source.m_Convex;
    destination.markDirty();
    return true;
}

const RectangleF& PolygonF::getBounds()
{
    if (m_BoundsDirty) {
        if (points.empty()) {
            m_Bounds = RectangleF();
        } else {
            BoxF box = BoxF::empty();
            for (const QuadVertex& p : points)
                extendBounds(p, box);
            m_Bounds = RectangleF(box.minX, box.minY, box.maxX - box.minX, box.maxY - box.minY);
        }
        m_BoundsDirty = false;
    }
    return m_Bounds;
}

bool PolygonF::isConvex()
{
    if (m_ConvexDirty) {
        m_Convex = true;
        const int n = count();
        for (int i = 0; i < n && m_Convex; ++i) {
            if (crossProduct(points[i], points[(i + 1) % n], points[(i + 2) % n]) < 0.0f)
                m_Convex = false;
        }
        m_ConvexDirty = false;
    }
    return m_Convex;
}

std::string PolygonF::toString() const
{
    std::string text = closed ? "PolygonF(closed" : "PolygonF(open";
    char part[64];
    for (const QuadVertex& p : points) {
        std::snprintf(part, sizeof part, ", (%g, %g)", p.x, p.y);
        text += part;
    }
    return text + ")";
}

} // namespace VQ2
