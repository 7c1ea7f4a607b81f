#pragma once

namespace VQ2 {

// Bounds in min/max form. The empty box has its minimum above its maximum, so the first point
// extended into it becomes the box.
template <typename T> struct Box_t {
    T minX = T();
    T minY = T();
    T maxX = T();
    T maxY = T();

    static constexpr Box_t empty() { return {3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f}; }

    bool operator==(const Box_t& o) const
    {
        return minX == o.minX && minY == o.minY && maxX == o.maxX && maxY == o.maxY;
    }
};

using BoxF = Box_t<float>;

// Grows the box to contain the point.
template <typename P, typename T> void extendBounds(const P& point, Box_t<T>& box)
{
    if (point.x < box.minX)
        box.minX = point.x;
    if (point.y < box.minY)
        box.minY = point.y;
    if (point.x > box.maxX)
        box.maxX = point.x;
    if (point.y > box.maxY)
        box.maxY = point.y;
}

// Grows `into` to contain `box`.
template <typename T> void boxUnion(const Box_t<T>& box, Box_t<T>& into)
{
    if (box.minX < into.minX)
        into.minX = box.minX;
    if (box.minY < into.minY)
        into.minY = box.minY;
    if (box.maxX > into.maxX)
        into.maxX = box.maxX;
    if (box.maxY > into.maxY)
        into.maxY = box.maxY;
}

} // namespace VQ2
