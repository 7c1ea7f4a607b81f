#pragma once

#include "geometry/Box_t.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace VQ2 {

// An axis-aligned rectangle given by a corner and a size; (x, y) is the top-left corner for
// positive sizes. Negative sizes are allowed where an operation says so.
template <typename T> struct Rectangle_t {
    T x = T();
    T y = T();
    T width = T();
    T height = T();

    constexpr Rectangle_t() = default;
    constexpr Rectangle_t(T px, T py, T w, T h) : x(px), y(py), width(w), height(h) {}

    // The left and top edges belong to the rectangle, the right and bottom edges do not.
    bool contains(T px, T py) const
    {
        const T dx = px - x;
        const T dy = py - y;
        return dx >= 0 && dy >= 0 && dx < width && dy < height;
    }

    bool operator==(const Rectangle_t& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const Rectangle_t& o) const { return !(*this == o); }

    // Strict overlap: rectangles that only touch do not intersect; a zero-size rectangle
    // intersects when it lies strictly inside.
    bool intersects(T ox, T oy, T ow, T oh) const
    {
        if (width <= 0 || height <= 0 || ow < 0 || oh < 0)
            return false;
        const T dx = ox - x;
        const T dy = oy - y;
        return ow + dx > 0 && oh + dy > 0 && dx < width && dy < height;
    }
    bool intersects(const Rectangle_t& o) const { return intersects(o.x, o.y, o.width, o.height); }

    // The overlap of two rectangles of either sign of size. Disjoint rectangles give a negative
    // width or height: callers test the size.
    static Rectangle_t intersection(const Rectangle_t& a, const Rectangle_t& b)
    {
        const T ax0 = std::min(a.x, a.x + a.width), ax1 = std::max(a.x, a.x + a.width);
        const T ay0 = std::min(a.y, a.y + a.height), ay1 = std::max(a.y, a.y + a.height);
        const T bx0 = std::min(b.x, b.x + b.width), bx1 = std::max(b.x, b.x + b.width);
        const T by0 = std::min(b.y, b.y + b.height), by1 = std::max(b.y, b.y + b.height);
        Rectangle_t result;
        result.x = std::max(ax0, bx0);
        result.y = std::max(ay0, by0);
        result.width = std::min(ax1, bx1) - result.x;
        result.height = std::min(ay1, by1) - result.y;
        return result;
    }

    Box_t<T> toMinMax() const
    {
        return {std::min(x, x + width), std::min(y, y + height), std::max(x, x + width), std::max(y, y + height)};
    }

    std::string toString() const
    {
        char text[96];
        std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", static_cast<double>(x), static_cast<double>(y),
                      static_cast<double>(width), static_cast<double>(height));
        return text;
    }
};

using RectangleF = Rectangle_t<float>;

// b.intersects(a).
template <typename T> bool intersectsRect(const Rectangle_t<T>& a, const Rectangle_t<T>& b)
{
    return b.intersects(a.x, a.y, a.width, a.height);
}

} // namespace VQ2
