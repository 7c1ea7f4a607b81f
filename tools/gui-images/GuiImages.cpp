// Writes the images of the interface examples into the folder given as the argument:
//   button-blue.png, button-green.png, button-orange.png
//                  640 x 48, four 160 x 48 frames of a rounded button: normal, hover, pressed,
//                  disabled; the corners are transparent
//   round.png      384 x 96, the same four frames of a round button, transparent around the disc
//   panel.png      360 x 240, a dark, slightly transparent rounded panel
//   wood-*.png     a nine-part border: corners 24 x 24, top and bottom edges 32 x 24, left and
//                  right edges 24 x 32, a 40 x 40 centre
//   stone-*.png    another with odd sizes: corners 18 x 18, top and bottom edges 26 x 18, left and
//                  right edges 18 x 22, no centre image (the painter fills it)
// The nine parts are named by their place: tl, t, tr, l, c, r, bl, b, br.
// The widgets (frames side by side; four states: normal, hover, pressed, disabled):
//   radio.png, check.png   192 x 24, eight 24 x 24 frames of a round and a square switch: the
//                  four states unchecked, then the four checked
//   slider-groove.png      200 x 12, the groove of a horizontal slider
//   slider-thumb.png       64 x 28, the four states of its 16 x 28 thumb
//   arrow-left.png, arrow-right.png   96 x 24, the four states of a 24 x 24 arrow button
//   scroll-track.png       16 x 336, the track of a vertical scrollbar
//   scroll-thumb.png       64 x 40, the four states of its 16 x 40 thumb
//   row.png        448 x 28, two 224 x 28 list rows of alternating shades
//   field.png      320 x 32, a text field: a dark well with a light rim
//   caret.png      2 x 20, the text caret
//   backdrop-dawn.png, backdrop-day.png, backdrop-night.png
//                  800 x 600 landscapes: a sky fading from top to horizon, a sun or moon, two
//                  rows of hills
//   icon-star.png, icon-key.png, icon-gem.png
//                  24 x 24 icons for lines of text, transparent around the figure
//   compass.png    150 x 150, a compass rose on a round parchment, transparent around it

#include "Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using VQ2Tools::Picture;
using VQ2Tools::rgb;
using VQ2Tools::writePng;

uint32_t shade(uint32_t color, float factor, int alpha = -1)
{
    auto channel = [&](int shift) {
        const float value = static_cast<float>((color >> shift) & 0xFF) * factor;
        return static_cast<int>(std::min(255.0f, std::max(0.0f, value)));
    };
    return rgb(channel(16), channel(8), channel(0), alpha < 0 ? static_cast<int>(color >> 24) : alpha);
}

// Whether (x, y) lies in the w x h rectangle with corners rounded by radius r.
bool inRoundRect(int x, int y, int w, int h, int r)
{
    const int cx = std::min(std::max(x, r), w - 1 - r), cy = std::min(std::max(y, r), h - 1 - r);
    const float dx = x + 0.5f - (cx + 0.5f), dy = y + 0.5f - (cy + 0.5f);
    return dx * dx + dy * dy <= float(r * r);
}

// One button frame into the cell at cellX: a border, a lighter top half, the face shifted down a
// pixel when pressed.
void buttonFrame(Picture& p, int cellX, int w, int h, uint32_t face, bool pressed, bool round)
{
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int radius = round ? w / 2 - 2 : 10;
            if (!inRoundRect(x, y, w, h, radius))
                continue;
            const bool border = !inRoundRect(x - 2, y - 2, w - 4, h - 4, std::max(radius - 2, 1)) || x < 2 || y < 2 ||
                                x >= w - 2 || y >= h - 2;
            uint32_t color = border ? shade(face, 0.45f) : face;
            if (!border && y < (pressed ? h / 2 + 1 : h / 2))
                color = shade(face, pressed ? 0.9f : 1.2f);
            p.set(cellX + x, y, color);
        }
    }
}

Picture buttonSheet(int w, int h, uint32_t face, bool round)
{
    Picture sheet(w * 4, h);
    buttonFrame(sheet, 0, w, h, face, false, round);
    buttonFrame(sheet, w, w, h, shade(face, 1.3f), false, round);
    buttonFrame(sheet, 2 * w, w, h, shade(face, 0.7f), true, round);
    buttonFrame(sheet, 3 * w, w, h, rgb(128, 128, 128, 200), false, round);
    return sheet;
}

// A border part: the pattern gives each pixel of a w x h picture.
Picture part(int w, int h, const std::function<uint32_t(int, int)>& pattern)
{
    Picture picture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.set(x, y, pattern(x, y));
    return picture;
}

// The nine parts of a border `corner` pixels wide: top and bottom edge tiles `across` pixels
// long, left and right ones `down` pixels; stripes show where the tiles repeat. No centre image
// when centre is 0.
bool writeBorder(const std::string& dir, const std::string& name, int corner, int across, int down, int centre,
                 uint32_t light, uint32_t dark)
{
    // Corners: a quarter ring around the inner corner, transparent beyond it.
    auto cornerPart = [&](bool right, bool bottom) {
        return part(corner, corner, [&](int x, int y) {
            const float fx = right ? x + 0.5f : corner - x - 0.5f, fy = bottom ? y + 0.5f : corner - y - 0.5f;
            const float d = std::sqrt(fx * fx + fy * fy);
            if (d > corner)
                return 0u;
            return d > corner - 4 ? dark : light;
        });
    };
    // Edges: the outer 4 pixels dark, the rest light, with a dark stripe at the start of each tile.
    auto horizontal = [&](bool bottom) {
        return part(across, corner, [&](int x, int y) {
            const int fromOut = bottom ? y : corner - 1 - y;
            return fromOut >= corner - 4 || x < 2 ? dark : light;
        });
    };
    auto vertical = [&](bool right) {
        return part(corner, down, [&](int x, int y) {
            const int fromOut = right ? x : corner - 1 - x;
            return fromOut >= corner - 4 || y < 2 ? dark : light;
        });
    };
    bool ok = writePng(dir + "/" + name + "-tl.png", cornerPart(false, false), false) &&
              writePng(dir + "/" + name + "-tr.png", cornerPart(true, false), false) &&
              writePng(dir + "/" + name + "-bl.png", cornerPart(false, true), false) &&
              writePng(dir + "/" + name + "-br.png", cornerPart(true, true), false) &&
              writePng(dir + "/" + name + "-t.png", horizontal(false), false) &&
              writePng(dir + "/" + name + "-b.png", horizontal(true), false) &&
              writePng(dir + "/" + name + "-l.png", vertical(false), false) &&
              writePng(dir + "/" + name + "-r.png", vertical(true), false);
    if (ok && centre > 0) {
        // A checker of two soft tones, translucent so the cover colour shows through a little.
        ok = writePng(dir + "/" + name + "-c.png",
                      part(centre, centre,
                           [&](int x, int y) {
                               const bool odd = ((x / (centre / 2)) + (y / (centre / 2))) % 2 != 0;
                               return odd ? shade(light, 0.85f, 235) : shade(light, 0.95f, 235);
                           }),
                      false);
    }
    return ok;
}

// The face of a widget in each state: lighter under the pointer, darker when pressed, grey and
// translucent when disabled.
uint32_t stateFace(uint32_t face, int state)
{
    switch (state) {
    case 1:
        return shade(face, 1.3f);
    case 2:
        return shade(face, 0.7f);
    case 3:
        return rgb(128, 128, 128, 200);
    default:
        return face;
    }
}

// A strip of frames of w x h, one per state (four, or eight with the checked ones after them);
// draw(picture, cellX, state, checked) paints one.
Picture strip(int w, int h, bool checkable, const std::function<void(Picture&, int, int, bool)>& draw)
{
    const int frames = checkable ? 8 : 4;
    Picture sheet(w * frames, h);
    for (int frame = 0; frame < frames; ++frame)
        draw(sheet, frame * w, frame % 4, frame >= 4);
    return sheet;
}

// A rounded bar of w x h at cellX with a darker rim.
void bar(Picture& p, int cellX, int w, int h, uint32_t face)
{
    const int radius = std::min(w, h) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (inRoundRect(x, y, w, h, radius))
                p.set(cellX + x, y,
                      inRoundRect(x - 1, y - 1, w - 2, h - 2, std::max(radius - 1, 1)) ? face : shade(face, 0.5f));
}

bool writeWidgets(const std::string& dir)
{
    const uint32_t face = rgb(90, 150, 220);
    auto toggle = [&](bool round) {
        return strip(24, 24, true, [&](Picture& p, int cellX, int state, bool checked) {
            const uint32_t color = stateFace(face, state);
            for (int y = 0; y < 24; ++y) {
                for (int x = 0; x < 24; ++x) {
                    const int radius = round ? 11 : 4;
                    if (!inRoundRect(x, y, 24, 24, radius))
                        continue;
                    const bool rim = !inRoundRect(x - 3, y - 3, 18, 18, std::max(radius - 3, 1)) || x < 3 || y < 3 ||
                                     x >= 21 || y >= 21;
                    const bool mark = checked && inRoundRect(x - 7, y - 7, 10, 10, round ? 5 : 1) && x >= 7 && y >= 7 &&
                                      x < 17 && y < 17;
                    p.set(cellX + x, y, rim ? color : mark ? rgb(250, 250, 250) : rgb(30, 36, 48, 220));
                }
            }
        });
    };
    auto arrow = [&](bool right) {
        return strip(24, 24, false, [&](Picture& p, int cellX, int state, bool) {
            bar(p, cellX, 24, 24, stateFace(face, state));
            // A triangle 8 wide pointing to the side.
            for (int y = 6; y < 18; ++y) {
                const int reach = 6 - std::abs(2 * y - 23) / 2;
                for (int i = 0; i <= reach; ++i)
                    p.set(cellX + (right ? 9 + i : 14 - i), y, rgb(250, 250, 250));
            }
        });
    };
    Picture groove(200, 12), track(16, 336), rows(448, 28), field(320, 32), caret(2, 20);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 320; ++x) {
            if (!inRoundRect(x, y, 320, 32, 5))
                continue;
            const bool rim = x < 2 || y < 2 || x >= 318 || y >= 30 || !inRoundRect(x - 2, y - 2, 316, 28, 3);
            field.set(x, y, rim ? rgb(150, 170, 200) : rgb(24, 28, 38, 235));
        }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 2; ++x)
            caret.set(x, y, rgb(255, 230, 140));
    bar(groove, 0, 200, 12, rgb(40, 48, 64));
    bar(track, 0, 16, 336, rgb(40, 48, 64));
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 448; ++x)
            rows.set(x, y, y == 27 ? rgb(20, 24, 32, 200) : x < 224 ? rgb(60, 70, 92, 220) : rgb(48, 56, 76, 220));
    auto thumb = [&](int w, int h) {
        return strip(w, h, false, [&](Picture& p, int cellX, int state, bool) {
            bar(p, cellX, w, h, stateFace(rgb(220, 200, 120), state));
        });
    };
    return writePng(dir + "/radio.png", toggle(true), false) && writePng(dir + "/check.png", toggle(false), false) &&
           writePng(dir + "/slider-groove.png", groove, false) &&
           writePng(dir + "/slider-thumb.png", thumb(16, 28), false) &&
           writePng(dir + "/arrow-left.png", arrow(false), false) &&
           writePng(dir + "/arrow-right.png", arrow(true), false) &&
           writePng(dir + "/scroll-track.png", track, false) &&
           writePng(dir + "/scroll-thumb.png", thumb(16, 40), false) && writePng(dir + "/row.png", rows, false) &&
           writePng(dir + "/field.png", field, false) && writePng(dir + "/caret.png", caret, false);
}

// A landscape of the window's size: the sky blends from top to bottom colour down to the
// horizon, a disc hangs in it, and two rows of hills, the nearer one darker, cover the ground.
Picture backdrop(uint32_t top, uint32_t bottom, uint32_t disc, int discX, int discY, int radius, uint32_t hills)
{
    const int w = 800, h = 600;
    Picture picture(w, h);
    auto mix = [](uint32_t a, uint32_t b, float t) {
        auto channel = [&](int shift) {
            const float va = float((a >> shift) & 0xFF), vb = float((b >> shift) & 0xFF);
            return static_cast<int>(va + (vb - va) * t + 0.5f);
        };
        return rgb(channel(16), channel(8), channel(0));
    };
    for (int y = 0; y < h; ++y) {
        const uint32_t sky = mix(top, bottom, std::min(1.0f, float(y) / 420.0f));
        const float far = 400.0f, near = 470.0f;
        for (int x = 0; x < w; ++x) {
            const float farHill = far - 40.0f * std::sin(float(x) * 0.012f) - 25.0f * std::sin(float(x) * 0.031f);
            const float nearHill = near - 30.0f * std::sin(float(x) * 0.009f + 1.7f);
            const float dx = float(x - discX), dy = float(y - discY);
            uint32_t color = dx * dx + dy * dy <= float(radius * radius) ? disc : sky;
            if (float(y) >= farHill)
                color = shade(hills, 0.8f, 255);
            if (float(y) >= nearHill)
                color = shade(hills, 0.5f, 255);
            picture.set(x, y, color);
        }
    }
    return picture;
}

// A figure drawn by a test of each pixel's centre (relative to the picture's centre), in one
// colour with a darker rim one pixel wide.
Picture figure(int size, uint32_t color, const std::function<bool(float, float)>& inside)
{
    Picture picture(size, size);
    const float c = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float fx = x + 0.5f - c, fy = y + 0.5f - c;
            if (!inside(fx, fy))
                continue;
            const bool rim = !inside(fx - 1, fy) || !inside(fx + 1, fy) || !inside(fx, fy - 1) || !inside(fx, fy + 1);
            picture.set(x, y, rim ? shade(color, 0.5f) : color);
        }
    }
    return picture;
}

// Whether the point lies inside the star of `points` tips between the two radii.
bool inStar(float x, float y, int points, float outer, float inner, float turn)
{
    const float pi = 3.14159265f;
    const float d = std::sqrt(x * x + y * y);
    if (d < 0.001f)
        return true;
    float a = std::atan2(y, x) - turn;
    const float step = pi / points;
    a = std::fmod(std::fmod(a, 2 * step) + 2 * step, 2 * step);
    // The edge runs straight from a tip (angle 0) to a notch (angle step).
    const float t = a < step ? a / step : (2 * step - a) / step;
    return d <= outer + (inner - outer) * t;
}

bool writeIcons(const std::string& dir)
{
    const Picture star =
        figure(24, rgb(250, 205, 60), [](float x, float y) { return inStar(x, y, 5, 11.5f, 5.0f, -1.5708f); });
    const Picture key = figure(24, rgb(200, 170, 90), [](float x, float y) {
        const float bowX = x + 5.0f;
        const bool bow = bowX * bowX + y * y <= 36.0f && bowX * bowX + y * y >= 6.0f;
        const bool shaft = x > 0.0f && x < 11.0f && y > -1.5f && y < 1.5f;
        const bool bit = x > 6.0f && x < 11.0f && y >= 1.5f && y < 6.0f && !(x > 8.0f && x < 9.5f);
        return bow || shaft || bit;
    });
    const Picture gem = figure(24, rgb(80, 200, 230), [](float x, float y) {
        return y > -8.0f && y < 10.0f &&
               std::fabs(x) < (y < -3.0f ? 6.0f + (y + 8.0f) : 11.0f - (y + 3.0f) * 11.0f / 13.0f);
    });
    // The rose: a parchment disc with a ring, four long and four short points.
    Picture compass(150, 150);
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 150; ++x) {
            const float fx = x + 0.5f - 75.0f, fy = y + 0.5f - 75.0f, d = std::sqrt(fx * fx + fy * fy);
            if (d > 74.0f)
                continue;
            uint32_t color = rgb(236, 222, 184);
            if (d > 70.0f || (d > 60.0f && d < 62.0f))
                color = rgb(120, 86, 48);
            if (inStar(fx, fy, 4, 58.0f, 12.0f, -0.7854f))
                color = rgb(150, 150, 160);
            if (inStar(fx, fy, 4, 66.0f, 12.0f, 0.0f))
                color = fy < 0 && std::fabs(fx) < std::fabs(fy) ? rgb(190, 50, 40) : rgb(60, 70, 96);
            compass.set(x, y, color);
        }
    }
    return writePng(dir + "/icon-star.png", star, false) && writePng(dir + "/icon-key.png", key, false) &&
           writePng(dir + "/icon-gem.png", gem, false) && writePng(dir + "/compass.png", compass, false);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    Picture panel(360, 240);
    for (int y = 0; y < panel.height; ++y)
        for (int x = 0; x < panel.width; ++x)
            if (inRoundRect(x, y, panel.width, panel.height, 16))
                panel.set(x, y,
                          inRoundRect(x - 3, y - 3, panel.width - 6, panel.height - 6, 13) && x >= 3 && y >= 3
                              ? rgb(40, 48, 64, 230)
                              : rgb(150, 160, 190));
    const bool ok =
        writePng(dir + "/button-blue.png", buttonSheet(160, 48, rgb(60, 110, 210), false), false) &&
        writePng(dir + "/button-green.png", buttonSheet(160, 48, rgb(50, 160, 80), false), false) &&
        writePng(dir + "/button-orange.png", buttonSheet(160, 48, rgb(230, 130, 40), false), false) &&
        writePng(dir + "/round.png", buttonSheet(96, 96, rgb(180, 60, 160), true), false) &&
        writePng(dir + "/panel.png", panel, false) &&
        writeBorder(dir, "wood", 24, 32, 32, 40, rgb(190, 140, 80), rgb(90, 55, 25)) &&
        writeBorder(dir, "stone", 18, 26, 22, 0, rgb(170, 170, 180), rgb(70, 70, 85)) && writeWidgets(dir) &&
        writePng(dir + "/backdrop-dawn.png",
                 backdrop(rgb(70, 60, 130), rgb(250, 170, 120), rgb(255, 220, 150), 560, 380, 60, rgb(120, 100, 140)),
                 false) &&
        writePng(dir + "/backdrop-day.png",
                 backdrop(rgb(60, 130, 220), rgb(190, 225, 250), rgb(255, 250, 210), 180, 120, 50, rgb(90, 170, 80)),
                 false) &&
        writePng(dir + "/backdrop-night.png",
                 backdrop(rgb(5, 8, 30), rgb(30, 40, 90), rgb(235, 235, 215), 640, 110, 40, rgb(40, 50, 80)), false) &&
        writeIcons(dir);
    if (!ok) {
        std::fprintf(stderr, "gui-images: could not write the images into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
