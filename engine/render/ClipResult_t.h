#pragma once

#include "geometry/Quad.h"
#include "geometry/QuadVertex.h"

#include <optional>
#include <vector>

namespace VQ2 {

// What clipping a quad gives: one quad when the result is a single quad, otherwise convex
// polygons of quad vertices, each read as a triangle fan in the winding the back-ends draw.
struct ClipResult_t {
    using Polygon = std::vector<QuadVertex>;

    std::optional<Quad> quad;
    std::vector<Polygon> polygons;

    void clear()
    {
        quad.reset();
        polygons.clear();
    }
    bool isEmpty() const { return !quad && polygons.empty(); }
};

} // namespace VQ2
