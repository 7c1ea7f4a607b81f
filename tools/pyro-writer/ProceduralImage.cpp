/*
 * Draws square one-colour images from formulas and encodes them as PNG files in memory. For each
 * pixel centre a shape formula gives a coverage from 0 to 1, which scales the colour's alpha while
 * red, green and blue stay constant. The finished pixels then pass through libpng into a byte
 * vector. The noise depends on lattice coordinates alone, so equal arguments draw equal pixels.
 */
#include "ProceduralImage.h"

#include <png.h>

#include <algorithm>
#include <cmath>

namespace PyroWriter {

namespace {

constexpr float kPi = 3.14159265f;

float clamp01(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

// A repeatable pseudo-random level in 0..1 for a lattice point.
float latticeNoise(int x, int y)
{
    // Unsigned arithmetic wraps around by definition, so large products and negative coordinates
    // still hash repeatably.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

float valueNoise(float x, float y)
{
    // Floor, not truncation, keeps fx and fy in 0..1 for negative coordinates too; the four
    // surrounding lattice levels are then blended along x and after that along y.
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const float fx = x - float(ix), fy = y - float(iy);
    const float top = latticeNoise(ix, iy) + (latticeNoise(ix + 1, iy) - latticeNoise(ix, iy)) * fx;
    const float bottom = latticeNoise(ix, iy + 1) + (latticeNoise(ix + 1, iy + 1) - latticeNoise(ix, iy + 1)) * fx;
    return top + (bottom - top) * fy;
}

// Coverage 0..1 at (dx, dy), both -1..1 from the centre; pixel is the size of one pixel in
// those units.
float coverage(const std::string& kind, float dx, float dy, float pixel)
{
    const float r = std::sqrt(dx * dx + dy * dy);
    if (kind == "disc") {
        // The clamp must come before the squaring: near a corner r is about 1.4, and 1 - r * r =
        // -0.96 would square to 0.92 and paint the corner. At r = 0.5 the result is 0.75 squared,
        // 0.5625.
        const float d = clamp01(1.0f - r * r);
        return d * d;
    }
    // Full at radius 0.7, falling in a straight line to nothing at 0.5 and 0.9.
    if (kind == "ring")
        return clamp01(1.0f - std::fabs(r - 0.7f) / 0.2f);
    if (kind == "star") {
        // dy grows downward, so straight up is atan2 = -pi/2; the added quarter turn makes that
        // angle 0, where the cosine peaks, and one point faces up. The edge runs from 0.95 at a
        // point to 0.4 between points.
        const float angle = std::atan2(dy, dx) + kPi / 2.0f;
        const float point = std::pow(0.5f + 0.5f * std::cos(5.0f * angle), 3.0f);
        const float edge = 0.4f + 0.55f * point;
        return clamp01((edge - r) / pixel);
    }
    if (kind == "spark") {
        const float glow = clamp01(1.0f - r) * clamp01(1.0f - r);
        const float rays = std::max(clamp01(1.0f - std::fabs(dx) * 10.0f) * clamp01(1.0f - std::fabs(dy)),
                                    clamp01(1.0f - std::fabs(dy) * 10.0f) * clamp01(1.0f - std::fabs(dx)));
        return clamp01(glow + rays);
    }
    if (kind == "square")
        return 1.0f;
    if (kind == "smoke") {
        const float d = clamp01(1.0f - r * r);
        // The offsets keep the lattice coordinates positive, about 4 to 12 for the coarse noise
        // and 11 to 29 for the fine one. The brightness factor reaches 1.3, hence the final clamp.
        const float n = 0.5f * valueNoise(dx * 4.0f + 8.0f, dy * 4.0f + 8.0f) +
                        0.5f * valueNoise(dx * 9.0f + 20.0f, dy * 9.0f + 20.0f);
        return clamp01(d * d * (0.4f + 0.9f * n));
    }
    return 0.0f;
}

void writeToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Given a null flush function, libpng would use its stdio one, which takes the io pointer for a
// FILE*.
void flushNothing(png_structp) {}

std::vector<uint8_t> encodePng(int size, const std::vector<uint32_t>& argb)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> row(size_t(size) * 4);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error jumps back to this setjmp, so failures while writing share the clean-up with
    // failed creation. The vectors are built above it, so the jump skips none of their
    // destructors.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, writeToVector, flushNothing);
    png_set_IHDR(png, info, png_uint_32(size), png_uint_32(size), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const uint32_t p = argb[size_t(y) * size_t(size) + size_t(x)];
            uint8_t* o = &row[size_t(x) * 4];
            // Shifts give the R, G, B, A byte order on any host: 0x80FF4020 becomes FF 40 20 80.
            o[0] = uint8_t(p >> 16);
            o[1] = uint8_t(p >> 8);
            o[2] = uint8_t(p);
            o[3] = uint8_t(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace

bool isFrameKind(const std::string& kind)
{
    // Each name here needs its branch in coverage(), which otherwise returns 0 and leaves the
    // image fully transparent.
    static const char* const kKinds[] = {"disc", "ring", "star", "spark", "square", "smoke"};
    return std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
}

std::vector<uint32_t> makeFramePixels(const std::string& kind, int size, uint32_t argb)
{
    if (!isFrameKind(kind) || size < 1 || size > kMaxFrameSize)
        return {};
    std::vector<uint32_t> pixels(size_t(size) * size_t(size));
    const float half = float(size) / 2.0f, pixel = 1.0f / half;
    const float alpha = float(argb >> 24) / 255.0f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Samples at pixel centres, which keeps the shape symmetric: for size 4, x = 0 gives
            // -0.75 and x = 3 gives 0.75.
            const float dx = (float(x) + 0.5f - half) / half, dy = (float(y) + 0.5f - half) / half;
            const float a = coverage(kind, dx, dy, pixel) * alpha;
            pixels[size_t(y) * size_t(size) + size_t(x)] =
                (uint32_t(std::lround(a * 255.0f)) << 24) | (argb & 0x00FFFFFFu);
        }
    }
    return pixels;
}

std::vector<uint8_t> makeFramePng(const std::string& kind, int size, uint32_t argb)
{
    const std::vector<uint32_t> pixels = makeFramePixels(kind, size, argb);
    if (pixels.empty())
        return {};
    return encodePng(size, pixels);
}

} // namespace PyroWriter
