#pragma once
// A picture of 0xAARRGGBB pixels that the image tools draw into and write as PNG files.

#include <cstdint>
#include <string>
#include <vector>

namespace VQ2Tools {

struct Picture {
    int width;
    int height;
    std::vector<uint32_t> argb;
    Picture(int w, int h) : width(w), height(h), argb(static_cast<size_t>(w * h), 0u) {}
    void set(int x, int y, uint32_t color) { argb[static_cast<size_t>(y * width + x)] = color; }
    uint32_t get(int x, int y) const { return argb[static_cast<size_t>(y * width + x)]; }
};

inline uint32_t rgb(int r, int g, int b, int a = 255)
{
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

// Writes RGBA, or with grey the alpha alone as grey levels; false when the file cannot be written.
bool writePng(const std::string& path, const Picture& picture, bool grey);

} // namespace VQ2Tools
