#pragma once

#include "geometry/Color.h"

namespace VQ2 {

// A corner of a quad or a point of a path: position, colour and texture coordinates.
struct QuadVertex {
    float x = 0.0f;
    float y = 0.0f;
    Color color;
    float u = 0.0f;
    float v = 0.0f;

    constexpr QuadVertex() = default;
    constexpr QuadVertex(float px, float py) : x(px), y(py) {}
    constexpr QuadVertex(float px, float py, const Color& c, float pu, float pv) : x(px), y(py), color(c), u(pu), v(pv)
    {
    }
};

} // namespace VQ2
