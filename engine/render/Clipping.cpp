#include "render/Clipping.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace VQ2 {

namespace {

// A point of a polygon being clipped, with its barycentric weights over the subject triangle
// (in the subject's own corner order) and the subject corner it is, or -1 for a new point.
struct ClipPoint {
    float x, y;
    double w[3];
    int corner;
};

// Clipping a triangle by three half-planes adds at most one point per plane to a convex
// polygon; rounding can add a few more, never past this.
constexpr int kMaxClipPoints = 32;

struct ClipPolygon {
    ClipPoint p[kMaxClipPoints];
    int count = 0;
    void add(const ClipPoint& point)
    {
        if (count < kMaxClipPoints)
            p[count++] = point;
    }
};

// Cuts the polygon by the half-plane on the inner side of a→b (points on the line are inside).
void clipByEdge(const ClipPolygon& in, ClipPolygon& out, const PointF& a, const PointF& b)
{
    out.count = 0;
    if (in.count == 0)
        return;
    const ClipPoint* prev = &in.p[in.count - 1];
    bool prevInside = pointSideOfLine(*prev, a, b) != 2;
    for (int i = 0; i < in.count; ++i) {
        const ClipPoint& cur = in.p[i];
        const bool curInside = pointSideOfLine(cur, a, b) != 2;
        if (curInside != prevInside) {
            // Where prev→cur crosses the line, by the signed distances of its ends.
            const double dp =
                (double(b.y) - prev->y) * (double(a.x) - prev->x) - (double(a.y) - prev->y) * (double(b.x) - prev->x);
            const double dc =
                (double(b.y) - cur.y) * (double(a.x) - cur.x) - (double(a.y) - cur.y) * (double(b.x) - cur.x);
            const double den = dp - dc;
            const double t = den != 0.0 ? dp / den : 0.5;
            ClipPoint cross;
            cross.x = static_cast<float>(prev->x + t * (double(cur.x) - prev->x));
            cross.y = static_cast<float>(prev->y + t * (double(cur.y) - prev->y));
            for (int k = 0; k < 3; ++k)
                cross.w[k] = prev->w[k] + t * (cur.w[k] - prev->w[k]);
            cross.corner = -1;
            out.add(cross);
        }
        if (curInside)
            out.add(cur);
        prev = &cur;
        prevInside = curInside;
    }
}

// The overlap of the subject triangle with the clip triangle, both taken in the expected winding,
// with points closer than 0.001 on both axes to the first or the last kept point dropped. Gives
// the number of points kept; fewer than three means no overlap with an area.
int clipTriangles(const PointF* subject, const PointF* clip, ClipPolygon& result)
{
    int order[3] = {0, 1, 2};
    if (crossProduct(subject[0], subject[1], subject[2]) < 0.0f)
        order[1] = 2, order[2] = 1;
    PointF c[3] = {clip[0], clip[1], clip[2]};
    const float clipArea = crossProduct(c[0], c[1], c[2]);
    const float subjectArea = crossProduct(subject[0], subject[1], subject[2]);
    // Flat or broken (not finite) triangles overlap nothing.
    if (!(std::fabs(clipArea) > 1e-10f) || !(std::fabs(subjectArea) > 1e-10f) || !std::isfinite(clipArea) ||
        !std::isfinite(subjectArea)) {
        result.count = 0;
        return 0;
    }
    if (clipArea < 0.0f)
        std::swap(c[1], c[2]);

    ClipPolygon a, b;
    for (int i = 0; i < 3; ++i) {
        const int k = order[i];
        ClipPoint point{subject[k].x, subject[k].y, {0.0, 0.0, 0.0}, k};
        point.w[k] = 1.0;
        a.add(point);
    }
    clipByEdge(a, b, c[0], c[1]);
    clipByEdge(b, a, c[1], c[2]);
    clipByEdge(a, b, c[2], c[0]);

    result.count = 0;
    for (int i = 0; i < b.count; ++i) {
        const ClipPoint& point = b.p[i];
        if (result.count > 0) {
            const ClipPoint& first = result.p[0];
            const ClipPoint& last = result.p[result.count - 1];
            const bool farFromFirst = std::fabs(point.x - first.x) > 0.001f || std::fabs(point.y - first.y) > 0.001f;
            const bool farFromLast = std::fabs(point.x - last.x) > 0.001f || std::fabs(point.y - last.y) > 0.001f;
            if (!farFromFirst || !farFromLast)
                continue;
        }
        result.add(point);
    }
    if (result.count < 3)
        result.count = 0;
    return result.count;
}

// Copies the masked parts of src into dst, each bit on its own.
void copyAttributes(QuadVertex& dst, const QuadVertex& src, int mask)
{
    if (mask & kClipX)
        dst.x = src.x;
    if (mask & kClipY)
        dst.y = src.y;
    if (mask & kClipRGB) {
        dst.color.r = src.color.r;
        dst.color.g = src.color.g;
        dst.color.b = src.color.b;
    }
    if (mask & kClipAlpha)
        dst.color.a = src.color.a;
    if (mask & kClipU)
        dst.u = src.u;
    if (mask & kClipV)
        dst.v = src.v;
    if (mask & kClipColor)
        dst.color.updatePacked();
}

// Weighted sum of the masked attributes: colour only with both colour bits, texture
// coordinates only with both texture bits. Positions are left to the caller.
void blendAttributes(QuadVertex& dst, const QuadVertex* const* src, const double* w, int n, int mask)
{
    if ((mask & kClipColor) == kClipColor) {
        double a = 0, r = 0, g = 0, b = 0;
        for (int i = 0; i < n; ++i) {
            a += w[i] * src[i]->color.a;
            r += w[i] * src[i]->color.r;
            g += w[i] * src[i]->color.g;
            b += w[i] * src[i]->color.b;
        }
        dst.color.a = static_cast<float>(a);
        dst.color.r = static_cast<float>(r);
        dst.color.g = static_cast<float>(g);
        dst.color.b = static_cast<float>(b);
        dst.color.updatePacked();
    }
    if ((mask & kClipTexCoord) == kClipTexCoord) {
        double u = 0, v = 0;
        for (int i = 0; i < n; ++i) {
            u += w[i] * src[i]->u;
            v += w[i] * src[i]->v;
        }
        dst.u = static_cast<float>(u);
        dst.v = static_cast<float>(v);
    }
}

void lerpAttributes(QuadVertex& dst, const QuadVertex& a, const QuadVertex& b, float t, int mask)
{
    const QuadVertex* src[2] = {&a, &b};
    const double w[2] = {1.0 - t, t};
    blendAttributes(dst, src, w, 2, mask);
}

bool isSimpleQuad(Quad& quad)
{
    if (!quad.isAxisAligned())
        return false;
    const QuadCorner* v = quad.vertex;
    if (!(v[3].u == v[0].u && v[1].v == v[0].v && v[1].u == v[2].u && v[3].v == v[2].v))
        return false;
    const Color c0 = quad.getCornerColor(0);
    return !(quad.getCornerColor(1) != c0) && !(quad.getCornerColor(2) != c0) && !(quad.getCornerColor(3) != c0);
}

// The corner of a simple quad's cut at (x, y), its attributes taken from the source quad at the
// relative place (s, t) within the source bounds.
QuadVertex cutCorner(const Quad& source, const RectangleF& b, float x, float y, int mask)
{
    QuadVertex corner(x, y);
    const float s = b.width > 0.0f ? (x - b.x) / b.width : 0.0f;
    const float t = b.height > 0.0f ? (y - b.y) / b.height : 0.0f;
    const QuadVertex v[4] = {source.getCorner(0), source.getCorner(1), source.getCorner(2), source.getCorner(3)};
    const int attributes = mask & ~kClipPosition;
    const bool sEdge = s == 0.0f || s == 1.0f;
    const bool tEdge = t == 0.0f || t == 1.0f;
    if (sEdge && tEdge) {
        static const int cornerAt[2][2] = {{0, 3}, {1, 2}}; // [s][t]
        copyAttributes(corner, v[cornerAt[s == 1.0f][t == 1.0f]], attributes);
    } else if (t == 0.0f) {
        lerpAttributes(corner, v[0], v[1], s, attributes);
    } else if (t == 1.0f) {
        lerpAttributes(corner, v[3], v[2], s, attributes);
    } else if (s == 0.0f) {
        lerpAttributes(corner, v[0], v[3], t, attributes);
    } else if (s == 1.0f) {
        lerpAttributes(corner, v[1], v[2], t, attributes);
    } else if (s > t) {
        const QuadVertex* src[3] = {&v[0], &v[1], &v[2]};
        const double w[3] = {1.0 - s, double(s) - t, t};
        blendAttributes(corner, src, w, 3, attributes);
    } else {
        const QuadVertex* src[3] = {&v[0], &v[2], &v[3]};
        const double w[3] = {1.0 - t, s, double(t) - s};
        blendAttributes(corner, src, w, 3, attributes);
    }
    return corner;
}

Quad simpleRectangleCut(const Quad& source, const RectangleF& b, const RectangleF& clip, int mask)
{
    const float left = std::max(clip.x, b.x);
    const float top = std::max(clip.y, b.y);
    const float right = std::min(clip.x + clip.width, b.x + b.width);
    const float bottom = std::min(clip.y + clip.height, b.y + b.height);
    Quad cut;
    cut.setCorner(0, cutCorner(source, b, left, top, mask));
    cut.setCorner(1, cutCorner(source, b, right, top, mask));
    cut.setCorner(2, cutCorner(source, b, right, bottom, mask));
    cut.setCorner(3, cutCorner(source, b, left, bottom, mask));
    cut.markDirty();
    return cut;
}

// Starts a new polygon unless the last one is still empty, and gives it.
template <typename Polygon> Polygon& openPolygon(std::vector<Polygon>& polygons)
{
    if (polygons.empty() || !polygons.back().empty())
        polygons.emplace_back();
    return polygons.back();
}

bool hasArea(const RectangleF& r)
{
    return r.width > 0.0f && r.height > 0.0f;
}

template <typename Polygon> void dropTrailingEmpty(std::vector<Polygon>& polygons)
{
    if (!polygons.empty() && polygons.back().empty())
        polygons.pop_back();
}

} // namespace

void intersectTriangles(std::vector<PointF>& out, const PointF* first, const PointF* second)
{
    out.clear();
    ClipPolygon overlap;
    const int count = clipTriangles(first, second, overlap);
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.emplace_back(overlap.p[i].x, overlap.p[i].y);
}

std::vector<PointF> intersectTriangles(const PointF* first, const PointF* second)
{
    std::vector<PointF> out;
    intersectTriangles(out, first, second);
    return out;
}

void clipTriangle(std::vector<QuadVertex>& out, const QuadVertex* subject, const PointF* clip, int mask)
{
    out.clear();
    const PointF corners[3] = {
        {subject[0].x, subject[0].y}, {subject[1].x, subject[1].y}, {subject[2].x, subject[2].y}};
    ClipPolygon overlap;
    const int count = clipTriangles(corners, clip, overlap);
    out.reserve(count);
    const QuadVertex* src[3] = {&subject[0], &subject[1], &subject[2]};
    for (int i = 0; i < count; ++i) {
        const ClipPoint& point = overlap.p[i];
        if (point.corner >= 0) {
            out.push_back(subject[point.corner]);
            continue;
        }
        QuadVertex vertex(point.x, point.y);
        blendAttributes(vertex, src, point.w, 3, mask);
        out.push_back(vertex);
    }
}

std::vector<QuadVertex> clipTriangle(const QuadVertex* subject, const PointF* clip, int mask)
{
    std::vector<QuadVertex> out;
    clipTriangle(out, subject, clip, mask);
    return out;
}

Fans_t intersectRegions(const Fans_t& pushed, const Fans_t& current)
{
    Fans_t result;
    if (pushed.rect && current.rect) {
        RectangleF overlap = RectangleF::intersection(*pushed.rect, *current.rect);
        // The overlap reads sizes of either sign as areas; an empty rectangle (a disjoint
        // overlap further up, or a clip of negative size) must not come back to life here.
        if (!hasArea(*pushed.rect) || !hasArea(*current.rect)) {
            overlap.width = -std::fabs(overlap.width);
            overlap.height = -std::fabs(overlap.height);
        }
        result.setRectangle(overlap);
        return result;
    }
    if (pushed.fans.empty() || current.fans.empty())
        return result;
    for (const Fans_t::Polygon& a : pushed.fans) {
        for (size_t i = 0; i + 2 < a.size(); ++i) {
            const PointF ta[3] = {a[0], a[i + 1], a[i + 2]};
            for (const Fans_t::Polygon& c : current.fans) {
                for (size_t j = 0; j + 2 < c.size(); ++j) {
                    const PointF tc[3] = {c[0], c[j + 1], c[j + 2]};
                    intersectTriangles(openPolygon(result.fans), ta, tc);
                }
            }
        }
    }
    dropTrailingEmpty(result.fans);
    return result;
}

QuadClass classifyQuad(const Fans_t& region, Quad& quad)
{
    const RectangleF& b = quad.getBounds();
    if (region.rect) {
        if (containsRect(*region.rect, b))
            return kQuadInside;
        if (isSimpleQuad(quad))
            return region.rect->intersects(b) ? kQuadNeedsClipping : kQuadOutside;
    }
    if (b.width <= 0.0f || b.height <= 0.0f || region.fans.empty())
        return kQuadOutside;
    return kQuadNeedsClipping;
}

void clipQuad(ClipResult_t& output, Quad& quad, const Fans_t& region, int mask)
{
    output.clear();
    const RectangleF b = quad.getBounds();
    if (region.rect) {
        if (containsRect(*region.rect, b)) {
            output.quad = quad;
            return;
        }
        if (isSimpleQuad(quad)) {
            if (region.rect->intersects(b))
                output.quad = simpleRectangleCut(quad, b, *region.rect, mask);
            return;
        }
    }
    if (b.width <= 0.0f || b.height <= 0.0f || region.fans.empty())
        return;
    static const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& corners : triangles) {
        const QuadVertex subject[3] = {quad.getCorner(corners[0]), quad.getCorner(corners[1]),
                                       quad.getCorner(corners[2])};
        for (const Fans_t::Polygon& polygon : region.fans) {
            for (size_t j = 0; j + 2 < polygon.size(); ++j) {
                const PointF clip[3] = {polygon[0], polygon[j + 1], polygon[j + 2]};
                clipTriangle(openPolygon(output.polygons), subject, clip, mask);
            }
        }
    }
    dropTrailingEmpty(output.polygons);
}

} // namespace VQ2
