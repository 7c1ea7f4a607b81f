// Writes the sprite sheets of the sprites example into the folder given as the argument:
//   coin.png       256 x 64, four frames of a coin turning about its vertical axis
//   gem.png        192 x 64, three frames of a gem whose shine moves
//   star.png       64 x 64, one star drawn on an opaque square
//   star-mask.png  64 x 64, the star's shape in grey levels (white is solid)
//   backdrop.png   200 x 150, an opaque evening sky with faint hills, drawn behind the sprites
// Pixels outside the shapes are fully transparent, so only the shapes answer clicks.

#include "Picture.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using VQ2Tools::Picture;
using VQ2Tools::rgb;
using VQ2Tools::writePng;

// An ellipse of half-width rx in a 64 x 64 cell whose left edge is at cellX.
void coinFrame(Picture& p, int cellX, float rx)
{
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float dx = (x + 0.5f - 32.0f) / rx, dy = (y + 0.5f - 32.0f) / 28.0f;
            const float d = dx * dx + dy * dy;
            if (d <= 1.0f)
                p.set(cellX + x, y, d > 0.7f ? rgb(184, 134, 11) : rgb(255, 215, 0));
        }
}

// A diamond with a bright band at row shineY.
void gemFrame(Picture& p, int cellX, int shineY)
{
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            if (std::abs(x - 32) + std::abs(y - 32) > 28)
                continue;
            const bool shine = std::abs(y - shineY) < 4;
            p.set(cellX + x, y, shine ? rgb(200, 255, 255) : rgb(0, 160, 200));
        }
}

bool insideStar(int x, int y)
{
    const float px = x + 0.5f - 32.0f, py = y + 0.5f - 32.0f;
    const float r = std::sqrt(px * px + py * py);
    const float a = std::atan2(py, px);
    // Five points: the radius swings between 12 and 30 with the angle.
    const float edge = 21.0f + 9.0f * std::cos(5.0f * a);
    return r <= edge;
}

} // namespace

// Dusk blue at the top to a warm glow near the horizon, and two rows of darker hills.
static uint32_t backdropPixel(int x, int y)
{
    const float t = static_cast<float>(y) / 149.0f;
    int r = static_cast<int>(30 + 90 * t), g = static_cast<int>(40 + 50 * t), b = static_cast<int>(90 - 30 * t);
    const float far = 100.0f + 8.0f * std::sin(static_cast<float>(x) * 0.05f);
    const float near = 120.0f + 10.0f * std::sin(static_cast<float>(x) * 0.03f + 1.0f);
    if (static_cast<float>(y) > near)
        r = 25, g = 45, b = 35;
    else if (static_cast<float>(y) > far)
        r = 40, g = 60, b = 55;
    return rgb(r, g, b);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    Picture coin(256, 64);
    const float widths[] = {28.0f, 20.0f, 6.0f, 20.0f};
    for (int i = 0; i < 4; ++i)
        coinFrame(coin, i * 64, widths[i]);
    Picture gem(192, 64);
    for (int i = 0; i < 3; ++i)
        gemFrame(gem, i * 64, 16 + i * 16);
    // The star's colour file is opaque everywhere: its shape comes from the mask alone.
    Picture star(64, 64), mask(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            star.set(x, y, insideStar(x, y) ? rgb(255, 80, 80) : rgb(40, 40, 40));
            mask.set(x, y, insideStar(x, y) ? 0xFF000000u : 0u);
        }
    Picture backdrop(200, 150);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            backdrop.set(x, y, backdropPixel(x, y));
    const bool ok = writePng(dir + "/backdrop.png", backdrop, false) && writePng(dir + "/coin.png", coin, false) && writePng(dir + "/gem.png", gem, false) &&
                    writePng(dir + "/star.png", star, false) && writePng(dir + "/star-mask.png", mask, true);
    if (!ok) {
        std::fprintf(stderr, "sprite-sheets: could not write the images into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
