#include "Art.h"

#include "PngWriter.h"

#include <cairo.h>
#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace FarwanderArt {

using FarwanderData::Item;
using FarwanderData::Location;
using FarwanderData::World;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;
constexpr int kItemSize = 72;

// ---------------------------------------------------------------------------------------------
// Colours

struct Colour {
    double r = 0, g = 0, b = 0;
};

Colour hex(unsigned value)
{
    return {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0};
}

Colour mix(const Colour& a, const Colour& b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour lighten(const Colour& c, double t)
{
    return mix(c, {1, 1, 1}, t);
}

Colour darken(const Colour& c, double t)
{
    return mix(c, {0, 0, 0}, t);
}

double luma(const Colour& c)
{
    return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
}

// Takes the edge off pure colours: every channel is pulled a little towards the colour's grey.
Colour soften(const Colour& c)
{
    const double l = luma(c);
    Colour out = mix(c, {l, l, l}, 0.12);
    out.r = 0.04 + out.r * 0.92;
    out.g = 0.04 + out.g * 0.92;
    out.b = 0.04 + out.b * 0.92;
    return out;
}

// The night form of a colour: darker, cooler, with a violet cast.
Colour nightOf(const Colour& c)
{
    const Colour cool = mix(darken(c, 0.55), Colour{0.10, 0.11, 0.30}, 0.35);
    const double l = luma(cool);
    return mix(cool, {l * 0.9, l * 0.95, l * 1.3}, 0.3);
}

void source(cairo_t* cr, const Colour& c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void stop(cairo_pattern_t* pattern, double at, const Colour& c, double alpha = 1.0)
{
    cairo_pattern_add_color_stop_rgba(pattern, at, c.r, c.g, c.b, alpha);
}

// A deterministic source of numbers, seeded from a name.
class Dice {
public:
    explicit Dice(const std::string& seed)
    {
        uint32_t h = 2166136261u;
        for (char c : seed)
            h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
        m_State = h ? h : 1u;
    }
    uint32_t next()
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return m_State;
    }
    double unit() { return (next() & 0xFFFFFF) / double(0x1000000); }
    double range(double a, double b) { return a + (b - a) * unit(); }

private:
    uint32_t m_State;
};

// ---------------------------------------------------------------------------------------------
// Canvas

struct Canvas {
    cairo_surface_t* surface;
    cairo_t* cr;
    Canvas(int w, int h)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr(cairo_create(surface))
    {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    }
    ~Canvas()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    Pixels pixels()
    {
        cairo_surface_flush(surface);
        Pixels out;
        out.width = cairo_image_surface_get_width(surface);
        out.height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        out.argb.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
        for (int y = 0; y < out.height; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
            for (int x = 0; x < out.width; ++x) {
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                uint32_t value = 0;
                if (a == 255) {
                    value = p;
                } else if (a > 0) {
                    auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
                    value = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
                }
                out.argb[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] = value;
            }
        }
        return out;
    }
};

// Paints a picture into a canvas, scaled into the box.
void paintPixels(cairo_t* cr, const Pixels& pixels, double x, double y, double w, double h, double alpha = 1.0)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height);
    const int stride = cairo_image_surface_get_stride(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    for (int row = 0; row < pixels.height; ++row) {
        uint32_t* out = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(row) * stride);
        for (int col = 0; col < pixels.width; ++col) {
            const uint32_t p = pixels.at(col, row);
            const uint32_t a = p >> 24;
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            out[col] = (a << 24) | (pre((p >> 16) & 0xFF) << 16) | (pre((p >> 8) & 0xFF) << 8) | pre(p & 0xFF);
        }
    }
    cairo_surface_mark_dirty(image);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / pixels.width, h / pixels.height);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(image);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

void polygon(cairo_t* cr, std::initializer_list<double> points)
{
    auto it = points.begin();
    cairo_new_sub_path(cr);
    cairo_move_to(cr, it[0], it[1]);
    for (size_t i = 2; i + 1 < points.size(); i += 2)
        cairo_line_to(cr, it[i], it[i + 1]);
    cairo_close_path(cr);
}

void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn = -kPi / 2)
{
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = turn + i * kPi / points;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// Fills the current path lit from the upper left over the box, with a darker outline, and
// keeps the path.
void shade(cairo_t* cr, const Colour& c, double x, double y, double w, double h, double outline = 2.0,
           double alpha = 1.0)
{
    cairo_pattern_t* light = cairo_pattern_create_radial(x + w * 0.3, y + h * 0.25, 0, x + w * 0.3, y + h * 0.25,
                                                         std::max(w, h) * 1.1);
    stop(light, 0, lighten(c, 0.35), alpha);
    stop(light, 0.45, c, alpha);
    stop(light, 1, darken(c, 0.35), alpha);
    cairo_set_source(cr, light);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(light);
    if (outline > 0) {
        source(cr, darken(c, 0.55), alpha);
        cairo_set_line_width(cr, outline);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
}

// A soft shadow of a path made by build, falling to the lower right.
void softShadow(cairo_t* cr, const std::function<void()>& build, double distance, double strength)
{
    for (int i = 4; i >= 1; --i) {
        cairo_save(cr);
        cairo_translate(cr, distance * i / 4.0, distance * i / 3.0);
        cairo_new_path(cr);
        build();
        cairo_set_source_rgba(cr, 0.05, 0.03, 0.1, strength / 4.0);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

// ---------------------------------------------------------------------------------------------
// Locations

// The motif's shape standing in the box (x, y, w, h) on its bottom edge.
void motifPath(cairo_t* cr, const std::string& motif, double x, double y, double w, double h, Dice& dice)
{
    const double cx = x + w / 2, base = y + h;
    if (motif == "striped") { // lollipops and sugar domes
        if (dice.unit() < 0.5) {
            const double r = w * 0.4;
            ellipse(cr, cx, y + r, r, r);
            cairo_rectangle(cr, cx - w * 0.05, y + r * 1.8, w * 0.1, h - r * 1.8);
        } else {
            cairo_new_sub_path(cr);
            cairo_move_to(cr, x, base);
            cairo_curve_to(cr, x, y + h * 0.1, x + w, y + h * 0.1, x + w, base);
            cairo_close_path(cr);
        }
    } else if (motif == "flakes") { // pines and drifts
        for (int tier = 0; tier < 3; ++tier) {
            const double top = y + h * tier * 0.22, bottom = y + h * (0.42 + tier * 0.2);
            const double half = w * (0.22 + tier * 0.14);
            polygon(cr, {cx, top, cx + half, bottom, cx - half, bottom});
        }
        cairo_rectangle(cr, cx - w * 0.06, y + h * 0.8, w * 0.12, h * 0.2);
    } else if (motif == "timber" || motif == "bricks") { // houses and shop fronts
        const double roof = motif == "timber" ? h * 0.4 : h * 0.15;
        cairo_rectangle(cr, x + w * 0.08, y + roof, w * 0.84, h - roof);
        if (motif == "timber")
            polygon(cr, {x, y + roof + 2, cx, y, x + w, y + roof + 2});
        else
            cairo_rectangle(cr, x + w * 0.7, y, w * 0.1, roof + 2);
    } else if (motif == "leaves") { // blades and great leaves
        const double lean = dice.range(-0.3, 0.3) * w;
        cairo_new_sub_path(cr);
        cairo_move_to(cr, cx - w * 0.12, base);
        cairo_curve_to(cr, x - w * 0.2, y + h * 0.5, cx + lean, y + h * 0.1, cx + lean, y);
        cairo_curve_to(cr, cx + lean, y + h * 0.1, x + w * 1.2, y + h * 0.5, cx + w * 0.12, base);
        cairo_close_path(cr);
    } else if (motif == "waves") { // coral branches and kelp
        for (int b = 0; b < 3; ++b) {
            const double bx = x + w * (0.2 + b * 0.3), top = y + h * (b == 1 ? 0 : 0.25);
            roundedRect(cr, bx - w * 0.08, top, w * 0.16, base - top, w * 0.08);
            ellipse(cr, bx, top + w * 0.05, w * 0.13, w * 0.13);
        }
    } else if (motif == "coins") { // heaps of coins and chests
        cairo_new_sub_path(cr);
        cairo_move_to(cr, x, base);
        cairo_curve_to(cr, x + w * 0.2, y + h * 0.2, x + w * 0.8, y + h * 0.2, x + w, base);
        cairo_close_path(cr);
        for (int k = 0; k < 4; ++k)
            ellipse(cr, x + w * dice.range(0.25, 0.75), y + h * dice.range(0.4, 0.8), w * 0.08, w * 0.05);
    } else if (motif == "rust") { // a scrap heap with a jagged top
        cairo_new_sub_path(cr);
        cairo_move_to(cr, x, base);
        const int teeth = 7;
        for (int t = 0; t <= teeth; ++t) {
            const double px = x + w * t / teeth;
            const double hump = std::sin(kPi * t / teeth);
            cairo_line_to(cr, px, base - h * hump * dice.range(0.6, 1.0));
        }
        cairo_line_to(cr, x + w, base);
        cairo_close_path(cr);
    } else if (motif == "gears") { // a cog on a post
        const double r = std::min(w, h) * 0.42;
        const double gy = y + r;
        cairo_new_sub_path(cr);
        for (int i = 0; i < 24; ++i) {
            const double a = i * kPi / 12;
            const double rr = (i / 2) % 2 ? r * 0.8 : r;
            if (i == 0)
                cairo_move_to(cr, cx + rr * std::cos(a), gy + rr * std::sin(a));
            else
                cairo_line_to(cr, cx + rr * std::cos(a), gy + rr * std::sin(a));
        }
        cairo_close_path(cr);
        ellipse(cr, cx, gy, r * 0.3, r * 0.3);
        cairo_rectangle(cr, cx - w * 0.04, gy, w * 0.08, base - gy);
    } else if (motif == "boxes") { // stacked boxes
        double top = base;
        for (int b = 0; b < 3; ++b) {
            const double bw = w * (0.9 - b * 0.2), bh = h * 0.3;
            top -= bh;
            cairo_rectangle(cr, cx - bw / 2 + dice.range(-8, 8), top, bw, bh);
        }
    } else if (motif == "curtains") { // a drape with a scalloped hem
        cairo_new_sub_path(cr);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + w, y);
        cairo_line_to(cr, x + w, base - h * 0.1);
        for (int s = 4; s >= 1; --s)
            cairo_curve_to(cr, x + w * (s - 0.25) / 4, base, x + w * (s - 0.75) / 4, base, x + w * (s - 1) / 4,
                           base - h * 0.1);
        cairo_close_path(cr);
    } else if (motif == "chalk") { // desks
        cairo_rectangle(cr, x, y + h * 0.45, w, h * 0.12);
        cairo_rectangle(cr, x + w * 0.06, y + h * 0.55, w * 0.08, h * 0.45);
        cairo_rectangle(cr, x + w * 0.86, y + h * 0.55, w * 0.08, h * 0.45);
        cairo_rectangle(cr, x + w * 0.15, y, w * 0.7, h * 0.4);
    } else if (motif == "books") { // a row of books
        double bx = x;
        while (bx < x + w - 6) {
            const double bw = dice.range(w * 0.08, w * 0.16);
            const double bh = h * dice.range(0.6, 1.0);
            cairo_rectangle(cr, bx, base - bh, std::min(bw, x + w - bx), bh);
            bx += bw + 2;
        }
    } else if (motif == "skyline") { // towers
        const double bw = w * dice.range(0.4, 0.7);
        cairo_rectangle(cr, cx - bw / 2, y + h * 0.1, bw, h * 0.9);
        cairo_rectangle(cr, cx - w * 0.02, y, w * 0.04, h * 0.12);
    } else if (motif == "chandeliers") { // columns with capitals
        cairo_rectangle(cr, cx - w * 0.18, y + h * 0.08, w * 0.36, h * 0.84);
        cairo_rectangle(cr, cx - w * 0.3, y, w * 0.6, h * 0.08);
        cairo_rectangle(cr, cx - w * 0.3, base - h * 0.08, w * 0.6, h * 0.08);
    } else if (motif == "banners") { // banners on poles
        cairo_rectangle(cr, cx - w * 0.03, y, w * 0.06, h);
        polygon(cr, {cx + w * 0.03, y + h * 0.05, x + w, y + h * 0.05, x + w, y + h * 0.55, cx + w * 0.5, y + h * 0.45,
                     cx + w * 0.03, y + h * 0.55});
    } else { // rolling hills
        cairo_new_sub_path(cr);
        cairo_move_to(cr, x, base);
        cairo_curve_to(cr, x + w * 0.2, y, x + w * 0.8, y, x + w, base);
        cairo_close_path(cr);
    }
}

struct LocationColours {
    Colour sky, ground, light, prop, deep;
};

LocationColours coloursOf(const Location& location, bool night)
{
    auto pick = [&](size_t i) { return soften(hex(location.palette.at(i))); };
    LocationColours c{pick(0), pick(1), pick(2), {}, {}};
    c.prop = mix(c.ground, c.light, 0.3);
    c.deep = darken(mix(c.ground, c.sky, 0.3), 0.35);
    if (night) {
        c.sky = nightOf(c.sky);
        c.ground = nightOf(c.ground);
        c.light = mix(nightOf(c.light), Colour{0.75, 0.85, 1.0}, 0.35);
        c.prop = nightOf(c.prop);
        c.deep = nightOf(c.deep);
    }
    return c;
}

void drawBack(cairo_t* cr, const Location& location, bool night, Dice& dice)
{
    const LocationColours c = coloursOf(location, night);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, kScreenH);
    stop(sky, 0, night ? darken(c.sky, 0.3) : lighten(c.sky, 0.3));
    stop(sky, 0.55, c.sky);
    stop(sky, 1, mix(c.sky, c.ground, 0.5));
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);

    // The light of the place, from the upper left: a sun's glow by day, a pale moon by night.
    cairo_pattern_t* glow = cairo_pattern_create_radial(170, 110, 0, 170, 110, 420);
    stop(glow, 0, night ? Colour{0.85, 0.9, 1.0} : lighten(c.light, 0.5), night ? 0.35 : 0.6);
    stop(glow, 1, c.light, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    if (night) {
        for (int s = 0; s < 70; ++s) {
            const double sx = dice.range(0, kScreenW), sy = dice.range(0, 380), r = dice.range(0.6, 1.8);
            ellipse(cr, sx, sy, r, r);
            cairo_set_source_rgba(cr, 0.9, 0.92, 1.0, dice.range(0.3, 0.8));
            cairo_fill(cr);
        }
        // A moon with a face turned a little too far towards the player.
        ellipse(cr, 170, 110, 46, 46);
        cairo_set_source_rgba(cr, 0.92, 0.94, 0.86, 0.95);
        cairo_fill(cr);
        ellipse(cr, 190, 100, 42, 42);
        source(cr, c.sky, 0.9);
        cairo_fill(cr);
    }

    // Far shapes of the motif along the horizon, paled by the distance.
    const Colour far = mix(c.sky, c.deep, night ? 0.5 : 0.38);
    for (int i = 0; i < 9; ++i) {
        const double w = dice.range(120, 210), h = dice.range(130, 240);
        const double x = i * 118.0 - 40 + dice.range(-20, 20);
        cairo_new_path(cr);
        motifPath(cr, location.motif, x, 470 - h, w, h, dice);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        source(cr, far, 0.85);
        cairo_fill(cr);
    }
    // The ground, falling off into shadow towards the front.
    cairo_pattern_t* ground = cairo_pattern_create_linear(0, 440, 0, kScreenH);
    stop(ground, 0, mix(c.ground, c.sky, 0.3));
    stop(ground, 1, darken(c.ground, 0.3));
    cairo_set_source(cr, ground);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 470);
    cairo_curve_to(cr, 300, 430, 700, 500, kScreenW, 455);
    cairo_line_to(cr, kScreenW, kScreenH);
    cairo_line_to(cr, 0, kScreenH);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_pattern_destroy(ground);
    if (night) {
        // Eyes in the dark between the far shapes: the night form is not quite to be trusted.
        for (int e = 0; e < 5; ++e) {
            const double ex = dice.range(60, 960), ey = dice.range(400, 470);
            for (int side = 0; side < 2; ++side) {
                ellipse(cr, ex + side * 12, ey, 3.2, 2.0);
                cairo_set_source_rgba(cr, 0.75, 1.0, 0.6, 0.75);
                cairo_fill(cr);
            }
        }
        cairo_pattern_t* fog = cairo_pattern_create_linear(0, 380, 0, 620);
        cairo_pattern_add_color_stop_rgba(fog, 0, 0.45, 0.35, 0.7, 0);
        cairo_pattern_add_color_stop_rgba(fog, 0.5, 0.45, 0.35, 0.7, 0.22);
        cairo_pattern_add_color_stop_rgba(fog, 1, 0.45, 0.35, 0.7, 0);
        cairo_set_source(cr, fog);
        cairo_paint(cr);
        cairo_pattern_destroy(fog);
    }
}

void drawMiddle(cairo_t* cr, const Location& location, bool night, Dice& dice)
{
    const LocationColours c = coloursOf(location, night);
    // A floor under the props.
    cairo_pattern_t* floor = cairo_pattern_create_linear(0, 590, 0, kScreenH);
    stop(floor, 0, c.ground, 0);
    stop(floor, 0.25, c.ground, 0.85);
    stop(floor, 1, darken(c.ground, 0.25), 0.95);
    cairo_set_source(cr, floor);
    cairo_rectangle(cr, 0, 590, kScreenW, kScreenH - 590);
    cairo_fill(cr);
    cairo_pattern_destroy(floor);
    for (int i = 0; i < 6; ++i) {
        const double w = dice.range(150, 240), h = dice.range(170, 300);
        const double x = 40 + i * 165 + dice.range(-25, 25);
        const double y = 640 - h;
        const unsigned seed = dice.next();
        auto build = [&] {
            Dice again(std::to_string(seed));
            motifPath(cr, location.motif, x, y, w, h, again);
        };
        softShadow(cr, build, 12, 0.25);
        cairo_new_path(cr);
        build();
        const Colour prop = i % 2 ? c.prop : mix(c.prop, c.sky, 0.25);
        shade(cr, prop, x, y, w, h, 2.5, 0.92);
        cairo_new_path(cr);
    }
}

void drawFront(cairo_t* cr, const Location& location, bool night, Dice& dice)
{
    const LocationColours c = coloursOf(location, night);
    // A valance of the motif along the top edge, hanging no lower than the field's first row.
    for (int i = 0; i < 10; ++i) {
        const double w = dice.range(90, 140), h = dice.range(36, 48);
        const double x = i * 105.0 - 20;
        cairo_save(cr);
        cairo_translate(cr, 0, h);
        cairo_scale(cr, 1, -1);
        cairo_new_path(cr);
        motifPath(cr, location.motif, x, 0, w, h, dice);
        cairo_restore(cr);
        shade(cr, mix(c.deep, c.light, 0.15), x, 0, w, h, 1.5);
        cairo_new_path(cr);
    }
    // Side posts, narrow enough to hide nothing.
    for (int side = 0; side < 2; ++side) {
        const double x = side ? kScreenW - 44 : 0;
        roundedRect(cr, x, 30, 44, kScreenH, 10);
        shade(cr, darken(c.deep, 0.1), x, 30, 44, kScreenH, 2);
        cairo_new_path(cr);
    }
    // A foreground ledge under the field, where the item list lies.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 648);
    cairo_curve_to(cr, 320, 634, 700, 660, kScreenW, 640);
    cairo_line_to(cr, kScreenW, kScreenH);
    cairo_line_to(cr, 0, kScreenH);
    cairo_close_path(cr);
    shade(cr, darken(c.ground, 0.2), 0, 634, kScreenW, 134, 2.5);
    cairo_new_path(cr);
    // A soft darkening of the corners.
    cairo_pattern_t* vignette = cairo_pattern_create_radial(512, 360, 300, 512, 360, 760);
    cairo_pattern_add_color_stop_rgba(vignette, 0, 0, 0, 0.05, 0);
    cairo_pattern_add_color_stop_rgba(vignette, 1, 0, 0, 0.05, night ? 0.45 : 0.22);
    cairo_set_source(cr, vignette);
    cairo_paint(cr);
    cairo_pattern_destroy(vignette);
}

// ---------------------------------------------------------------------------------------------
// Items: each recipe draws in a box of 100 x 100 units.

void itemPath(cairo_t* cr, const std::string& shape)
{
    if (shape == "egg") {
        cairo_new_sub_path(cr);
        cairo_move_to(cr, 50, 8);
        cairo_curve_to(cr, 80, 8, 88, 60, 82, 74);
        cairo_curve_to(cr, 74, 96, 26, 96, 18, 74);
        cairo_curve_to(cr, 12, 60, 20, 8, 50, 8);
        cairo_close_path(cr);
    } else if (shape == "ball" || shape == "disc") {
        ellipse(cr, 50, 52, 40, 40);
    } else if (shape == "anchor") {
        ellipse(cr, 50, 16, 10, 10);
        cairo_rectangle(cr, 45, 24, 10, 60);
        cairo_rectangle(cr, 28, 32, 44, 8);
        cairo_new_sub_path(cr);
        cairo_arc_negative(cr, 50, 60, 36, kPi, 0);
        cairo_arc(cr, 50, 60, 27, 0, kPi);
        cairo_close_path(cr);
    } else if (shape == "bell") {
        cairo_new_sub_path(cr);
        cairo_move_to(cr, 50, 10);
        cairo_curve_to(cr, 74, 10, 76, 40, 78, 62);
        cairo_line_to(cr, 90, 78);
        cairo_line_to(cr, 10, 78);
        cairo_line_to(cr, 22, 62);
        cairo_curve_to(cr, 24, 40, 26, 10, 50, 10);
        cairo_close_path(cr);
        ellipse(cr, 50, 86, 9, 9);
    } else if (shape == "boot") {
        polygon(cr, {30, 8, 62, 8, 62, 60, 90, 70, 92, 90, 22, 90, 24, 60});
    } else if (shape == "bottle") {
        cairo_new_sub_path(cr);
        cairo_move_to(cr, 42, 6);
        cairo_line_to(cr, 58, 6);
        cairo_line_to(cr, 58, 30);
        cairo_curve_to(cr, 80, 38, 80, 50, 80, 60);
        cairo_line_to(cr, 80, 86);
        cairo_curve_to(cr, 80, 94, 20, 94, 20, 86);
        cairo_line_to(cr, 20, 60);
        cairo_curve_to(cr, 20, 50, 20, 38, 42, 30);
        cairo_close_path(cr);
    } else if (shape == "stick") {
        cairo_save(cr);
        cairo_translate(cr, 50, 50);
        cairo_rotate(cr, kPi / 4);
        roundedRect(cr, -9, -46, 18, 92, 8);
        cairo_restore(cr);
    } else if (shape == "cup") {
        cairo_new_sub_path(cr);
        cairo_move_to(cr, 12, 28);
        cairo_line_to(cr, 76, 28);
        cairo_curve_to(cr, 76, 70, 66, 86, 44, 86);
        cairo_curve_to(cr, 22, 86, 12, 70, 12, 28);
        cairo_close_path(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 78, 50, 14, -kPi / 2, kPi / 2);
        cairo_arc_negative(cr, 78, 50, 7, kPi / 2, -kPi / 2);
        cairo_close_path(cr);
    } else if (shape == "wings") {
        ellipse(cr, 30, 36, 24, 22);
        ellipse(cr, 70, 36, 24, 22);
        ellipse(cr, 34, 70, 18, 16);
        ellipse(cr, 66, 70, 18, 16);
        roundedRect(cr, 46, 18, 8, 70, 4);
    } else if (shape == "wedge") {
        polygon(cr, {8, 78, 92, 78, 92, 40, 20, 30});
    } else if (shape == "crown") {
        polygon(cr, {10, 84, 10, 30, 30, 54, 50, 16, 70, 54, 90, 30, 90, 84});
    } else if (shape == "box") {
        roundedRect(cr, 14, 14, 72, 72, 12);
    } else if (shape == "leaf") {
        cairo_new_sub_path(cr);
        cairo_move_to(cr, 14, 90);
        cairo_curve_to(cr, 10, 40, 50, 8, 90, 8);
        cairo_curve_to(cr, 90, 50, 60, 90, 14, 90);
        cairo_close_path(cr);
    } else if (shape == "fish") {
        ellipse(cr, 44, 50, 34, 22);
        polygon(cr, {70, 50, 94, 28, 94, 72});
    } else if (shape == "star") {
        star(cr, 50, 52, 44, 19, 5);
    } else if (shape == "hand") {
        roundedRect(cr, 22, 40, 56, 52, 14);
        for (int f = 0; f < 4; ++f)
            roundedRect(cr, 22 + f * 14, 10 + (f == 0 || f == 3 ? 8 : 0), 12, 44, 6);
        cairo_save(cr);
        cairo_translate(cr, 80, 60);
        cairo_rotate(cr, -0.6);
        roundedRect(cr, -6, -24, 12, 30, 6);
        cairo_restore(cr);
    } else if (shape == "hammer") {
        roundedRect(cr, 44, 28, 12, 66, 5);
        roundedRect(cr, 16, 10, 68, 24, 5);
    } else if (shape == "hat") {
        ellipse(cr, 50, 80, 44, 10);
        roundedRect(cr, 26, 12, 48, 70, 4);
    } else if (shape == "arc") {
        cairo_new_sub_path(cr);
        cairo_arc_negative(cr, 50, 48, 40, kPi * 0.95, kPi * 0.05);
        cairo_line_to(cr, 74, 82);
        cairo_arc(cr, 50, 48, 26, kPi * 0.05 + 0.3, kPi * 0.95 - 0.3);
        cairo_close_path(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 50, 48, 40, -kPi, 0);
        cairo_arc_negative(cr, 50, 48, 26, 0, -kPi);
        cairo_close_path(cr);
    } else if (shape == "pot") {
        ellipse(cr, 48, 58, 34, 30);
        polygon(cr, {76, 50, 96, 30, 98, 36, 82, 64});
        roundedRect(cr, 36, 18, 24, 14, 5);
    } else if (shape == "key") {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 26, 50, 18, 0, 2 * kPi);
        cairo_new_sub_path(cr);
        cairo_arc_negative(cr, 26, 50, 8, 2 * kPi, 0);
        cairo_rectangle(cr, 42, 45, 50, 10);
        cairo_rectangle(cr, 76, 55, 8, 14);
        cairo_rectangle(cr, 62, 55, 7, 10);
    } else if (shape == "diamond") {
        polygon(cr, {50, 6, 88, 46, 50, 94, 12, 46});
    } else if (shape == "ladder") {
        cairo_rectangle(cr, 20, 6, 10, 88);
        cairo_rectangle(cr, 70, 6, 10, 88);
        for (int r = 0; r < 5; ++r)
            cairo_rectangle(cr, 28, 14 + r * 17, 44, 7);
    } else if (shape == "heart") {
        cairo_new_sub_path(cr);
        cairo_move_to(cr, 50, 90);
        cairo_curve_to(cr, 10, 62, 4, 40, 14, 24);
        cairo_curve_to(cr, 26, 8, 46, 12, 50, 28);
        cairo_curve_to(cr, 54, 12, 74, 8, 86, 24);
        cairo_curve_to(cr, 96, 40, 90, 62, 50, 90);
        cairo_close_path(cr);
    } else if (shape == "ring") {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 50, 52, 40, 0, 2 * kPi);
        cairo_new_sub_path(cr);
        cairo_arc_negative(cr, 50, 52, 26, 2 * kPi, 0);
    } else if (shape == "face") {
        ellipse(cr, 50, 52, 40, 38);
        ellipse(cr, 22, 20, 12, 12);
        ellipse(cr, 78, 20, 12, 12);
    } else if (shape == "crescent") {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 50, 50, 42, kPi * 0.35, kPi * 1.65);
        cairo_arc_negative(cr, 66, 50, 34, kPi * 1.45, kPi * 0.55);
        cairo_close_path(cr);
    } else if (shape == "umbrella") {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 50, 50, 44, kPi, 2 * kPi);
        cairo_curve_to(cr, 80, 42, 66, 42, 50, 50);
        cairo_curve_to(cr, 34, 42, 20, 42, 6, 50);
        cairo_close_path(cr);
        cairo_rectangle(cr, 46, 46, 8, 42);
    } else if (shape == "hook") {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 34, 58, 26, kPi * 0.1, kPi * 1.15);
        cairo_line_to(cr, 60, 14);
        cairo_line_to(cr, 88, 14);
        cairo_line_to(cr, 88, 26);
        cairo_line_to(cr, 66, 26);
        cairo_close_path(cr);
    } else if (shape == "bow") {
        polygon(cr, {50, 50, 10, 22, 10, 78});
        polygon(cr, {50, 50, 90, 22, 90, 78});
        ellipse(cr, 50, 50, 11, 11);
    } else if (shape == "cross") {
        cairo_save(cr);
        cairo_translate(cr, 50, 50);
        for (double turn : {kPi / 4, -kPi / 4}) {
            cairo_save(cr);
            cairo_rotate(cr, turn);
            roundedRect(cr, -6, -44, 12, 60, 5);
            ellipse(cr, 0, 30, 13, 13);
            cairo_restore(cr);
        }
        cairo_restore(cr);
    } else if (shape == "fan") {
        cairo_new_sub_path(cr);
        cairo_move_to(cr, 50, 92);
        cairo_arc(cr, 50, 92, 84, -kPi * 0.82, -kPi * 0.18);
        cairo_close_path(cr);
    } else if (shape == "horn") {
        polygon(cr, {8, 44, 60, 44, 92, 20, 92, 80, 60, 56, 8, 56});
        ellipse(cr, 10, 50, 6, 10);
    } else if (shape == "cloud") {
        ellipse(cr, 30, 56, 22, 18);
        ellipse(cr, 52, 42, 26, 24);
        ellipse(cr, 74, 56, 20, 18);
        cairo_rectangle(cr, 30, 56, 44, 18);
    } else {
        roundedRect(cr, 12, 12, 76, 76, 20);
    }
}

// A detail in the accent colour over the shaded shape.
void itemAccent(cairo_t* cr, const std::string& shape, const Colour& accent)
{
    source(cr, accent, 0.95);
    cairo_set_line_width(cr, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (shape == "ball" || shape == "egg") {
        cairo_move_to(cr, 50, 14);
        cairo_curve_to(cr, 54, 6, 60, 4, 66, 6);
        cairo_stroke(cr);
    } else if (shape == "disc") {
        ellipse(cr, 50, 52, 30, 30);
        cairo_stroke(cr);
        cairo_move_to(cr, 50, 52);
        cairo_line_to(cr, 50, 30);
        cairo_move_to(cr, 50, 52);
        cairo_line_to(cr, 66, 60);
        cairo_stroke(cr);
    } else if (shape == "box") {
        for (int d = 0; d < 3; ++d) {
            ellipse(cr, 32 + d * 18, 32 + d * 18, 6, 6);
            cairo_fill(cr);
        }
    } else if (shape == "bottle" || shape == "cup" || shape == "pot") {
        cairo_rectangle(cr, 22, 60, 56, 8);
        cairo_fill(cr);
    } else if (shape == "crown" || shape == "bell") {
        ellipse(cr, 50, 64, 7, 7);
        cairo_fill(cr);
    } else if (shape == "face") {
        ellipse(cr, 36, 46, 7, 5);
        ellipse(cr, 64, 46, 7, 5);
        cairo_fill(cr);
        cairo_arc(cr, 50, 58, 14, 0.3, kPi - 0.3);
        cairo_stroke(cr);
    } else if (shape == "star" || shape == "heart" || shape == "diamond") {
        ellipse(cr, 50, 50, 9, 9);
        cairo_fill(cr);
    } else if (shape == "stick" || shape == "hammer" || shape == "umbrella") {
        cairo_move_to(cr, 24, 76);
        cairo_line_to(cr, 34, 66);
        cairo_stroke(cr);
    } else if (shape == "leaf" || shape == "fish" || shape == "wings") {
        cairo_move_to(cr, 20, 84);
        cairo_curve_to(cr, 40, 60, 60, 40, 80, 16);
        cairo_stroke(cr);
    } else if (shape == "hat") {
        cairo_rectangle(cr, 26, 62, 48, 10);
        cairo_fill(cr);
    }
}

Colour itemColour(unsigned colour, const Location* location, bool night)
{
    Colour c = soften(hex(colour));
    if (location)
        c = mix(c, soften(hex(location->palette.at(2))), 0.12);
    if (night)
        c = mix(c, Colour{0.55, 0.6, 0.85}, 0.18);
    return c;
}

double distance(const Colour& a, const Colour& b)
{
    const double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return std::sqrt(dr * dr + dg * dg + db * db) * 255.0;
}

// Moves an item's colour away from the colours of the place it lies in, lighter on dark ground
// and darker on light ground, until it stands apart from all of them.
Colour standApart(Colour colour, const Location& location, bool night)
{
    const LocationColours c = coloursOf(location, night);
    const Colour grounds[] = {c.sky, c.ground, c.prop, mix(c.prop, c.sky, 0.25), mix(c.sky, c.deep, night ? 0.5 : 0.38)};
    for (int step = 0; step < 6; ++step) {
        const Colour* nearest = &grounds[0];
        for (const Colour& ground : grounds)
            if (distance(colour, ground) < distance(colour, *nearest))
                nearest = &ground;
        if (distance(colour, *nearest) >= 120)
            break;
        colour = luma(*nearest) > 0.45 ? darken(colour, 0.3) : lighten(colour, 0.3);
    }
    return colour;
}

Pixels renderItem(const Item& item, const Location* location, bool night, int size, const Colour* chosen = nullptr)
{
    Canvas canvas(size, size);
    cairo_t* cr = canvas.cr;
    cairo_scale(cr, size / 100.0, size / 100.0);
    cairo_translate(cr, 50, 50);
    cairo_scale(cr, 0.86, 0.86);
    cairo_translate(cr, -50, -50);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    const std::string& shape = item.picture.shape;
    // A pale halo outside the dark outline keeps the item readable on dark and light ground.
    cairo_new_path(cr);
    itemPath(cr, shape);
    cairo_set_source_rgba(cr, 1, 0.98, 0.9, 0.75);
    cairo_set_line_width(cr, 9);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_new_path(cr);
    itemPath(cr, shape);
    Colour colour = chosen ? *chosen : itemColour(item.picture.colour, location, night);
    if (location && !chosen)
        colour = standApart(colour, *location, night);
    shade(cr, colour, 0, 0, 100, 100, 4.0);
    cairo_save(cr);
    cairo_clip(cr);
    itemAccent(cr, shape, itemColour(item.picture.accent, location, night));
    // A glint where the light strikes.
    ellipse(cr, 34, 28, 9, 5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_fill(cr);
    cairo_restore(cr);
    return canvas.pixels();
}

// ---------------------------------------------------------------------------------------------
// The front end, the HUD and the dialogs

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The storybook palette of the front end: dusk blue, plum, cream and a warm gold.
const Colour kDusk = hex(0x2E3A6E);
const Colour kPlum = hex(0x6A3A6E);
const Colour kCream = hex(0xF4E8CC);
const Colour kGold = hex(0xD9A83E);
const Colour kRose = hex(0xD98AA0);

// A gold rim round a rounded rectangle, with a fine light line inset inside it (its inset, its
// corner radius and its alpha).
void goldFrame(cairo_t* cr, double x, double y, double w, double h, double r, double inset, double innerR,
               double innerAlpha)
{
    roundedRect(cr, x, y, w, h, r);
    source(cr, kGold);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    roundedRect(cr, x + inset, y + inset, w - 2 * inset, h - 2 * inset, innerR);
    source(cr, lighten(kGold, 0.4), innerAlpha);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void skyScene(cairo_t* cr, int w, int h, const Colour& top, const Colour& bottom, Dice& dice, bool stars)
{
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    stop(sky, 0, top);
    stop(sky, 1, bottom);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    if (stars)
        for (int s = 0; s < w * h / 9000; ++s) {
            ellipse(cr, dice.range(0, w), dice.range(0, h * 0.6), 1.2, 1.2);
            cairo_set_source_rgba(cr, 1, 0.97, 0.85, dice.range(0.3, 0.9));
            cairo_fill(cr);
        }
    for (int c = 0; c < 5; ++c) {
        const double cx = dice.range(0, w), cy = dice.range(h * 0.15, h * 0.5), s = dice.range(0.5, 1.2) * w / 10;
        for (int p = 0; p < 4; ++p)
            ellipse(cr, cx + (p - 1.5) * s * 0.7, cy - (p % 2) * s * 0.3, s * 0.6, s * 0.45);
        cairo_set_source_rgba(cr, 1, 0.95, 0.95, 0.18);
        cairo_fill(cr);
    }
}

// Roofs of a little town along the bottom of a picture.
void town(cairo_t* cr, int w, int h, const Colour& colour, Dice& dice, bool litWindows)
{
    double x = -10;
    while (x < w) {
        const double bw = dice.range(50, 110), bh = dice.range(h * 0.12, h * 0.3);
        cairo_new_path(cr);
        cairo_rectangle(cr, x, h - bh, bw, bh);
        polygon(cr, {x - 4, h - bh + 1, x + bw / 2, h - bh - bw * 0.45, x + bw + 4, h - bh + 1});
        source(cr, colour);
        cairo_fill(cr);
        if (litWindows)
            for (int k = 0; k < 3; ++k) {
                cairo_rectangle(cr, x + dice.range(8, bw - 18), h - bh + dice.range(10, bh - 20), 9, 11);
                cairo_set_source_rgba(cr, 1, 0.85, 0.45, dice.unit() < 0.6 ? 0.85 : 0.0);
                cairo_fill(cr);
            }
        x += bw + dice.range(-4, 8);
    }
}

void panel(cairo_t* cr, double x, double y, double w, double h, const Colour& colour, double radius)
{
    softShadow(cr, [&] { roundedRect(cr, x, y, w, h, radius); }, 6, 0.3);
    cairo_new_path(cr);
    roundedRect(cr, x, y, w, h, radius);
    cairo_pattern_t* fill = cairo_pattern_create_linear(x, y, x, y + h);
    stop(fill, 0, lighten(colour, 0.2));
    stop(fill, 1, darken(colour, 0.15));
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    source(cr, kGold);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    roundedRect(cr, x + 6, y + 6, w - 12, h - 12, std::max(2.0, radius - 5));
    source(cr, lighten(kGold, 0.4), 0.5);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// The word a button carries, when it has one (the pies' and the map's buttons show pictures).
const char* buttonCaption(const std::string& name)
{
    static const std::map<std::string, const char*> captions = {
        {"BUTTON_ADD", "New player"}, {"BUTTON_BACK", "Back"}, {"BUTTON_BONUS_MODE", "Bonus mode"},
        {"BUTTON_BONUS_PLAY", "Play bonus"}, {"BUTTON_CANCEL", "Cancel"}, {"BUTTON_CHANGENAME", "Change player"},
        {"BUTTON_CLOSE", "Close"}, {"BUTTON_CLOSE_FLASHBACKHIGHSCORES", "Main menu"},
        {"BUTTON_CONTINUE", "Continue"}, {"BUTTON_CREDITS", "Credits"}, {"BUTTON_EXIT_LEVEL", "Exit level"},
        {"BUTTON_EXTRAS", "Extras"}, {"BUTTON_FLASHBACK_STARTMODE", "Flashback"}, {"BUTTON_GLOBAL", "Online scores"},
        {"BUTTON_HIGHSCORES", "High scores"}, {"BUTTON_HOWTOPLAY", "How to play"}, {"BUTTON_LOCAL", "Local scores"},
        {"BUTTON_MAINMENU", "Main menu"}, {"BUTTON_MAP", "Map"}, {"BUTTON_MENU", "Menu"},
        {"BUTTON_MONOCLE", "     Monocle"}, {"BUTTON_MOREGAMES", "More games"}, {"BUTTON_NEXT", "Next"},
        {"BUTTON_NO", "No"}, {"BUTTON_OK", "OK"}, {"BUTTON_PLAY", "Play"},
        {"BUTTON_PLAYPORTALHOPPING", "Portal hopping"}, {"BUTTON_PREV", "Previous"}, {"BUTTON_QUIT", "Quit"},
        {"BUTTON_REMOVE", "Remove"}, {"BUTTON_REPLAY", "Replay"}, {"BUTTON_RESUME", "Resume"},
        {"BUTTON_RESUMEGAME", "Resume"}, {"BUTTON_SAVE_EXIT", "Save and exit"}, {"BUTTON_SETTINGS", "Settings"},
        {"BUTTON_STORY", "Story mode"}, {"BUTTON_TUTORIAL", "Got it"}, {"BUTTON_YES", "Yes"},
        {"VIG_CONTINUE_BUTTON", "Continue"}, {"ScrollUp", "Page up"}, {"ScrollDown", "Page down"},
    };
    const auto found = captions.find(name);
    return found == captions.end() ? nullptr : found->second;
}

// The words beside a switch's box.
const char* switchCaption(const std::string& name)
{
    static const std::map<std::string, const char*> captions = {
        {"SWITCH_FULLSCREEN", "Full screen"}, {"SWITCH_SHOWTUTORIALS", "Show the tips"},
        {"SWITCH_SHARE_BEST_TIMES", "Share my best times"}, {"SWITCH_PLAY_UNTIMED", "Play without the clock"},
    };
    const auto found = captions.find(name);
    return found == captions.end() ? "" : found->second;
}

// A switch in its frames: a box with its caption, unchecked (normal, hover, pressed, disabled),
// then the same four checked.
void switchBox(cairo_t* cr, int h, int frames, const std::string& name)
{
    for (int f = 0; f < frames; ++f) {
        const int state = f % 4;
        const bool checked = f >= frames / 2;
        cairo_save(cr);
        cairo_translate(cr, 0, f * h);
        const double box = h - 10;
        Colour c = state == 1 ? lighten(kCream, 0.3) : state == 2 ? darken(kCream, 0.1) : kCream;
        if (state == 3)
            c = mix(kCream, Colour{0.55, 0.55, 0.6}, 0.6);
        cairo_new_path(cr);
        roundedRect(cr, 5, 5, box, box, 6);
        shade(cr, c, 5, 5, box, box, 2);
        cairo_new_path(cr);
        if (checked) {
            cairo_move_to(cr, 5 + box * 0.2, 5 + box * 0.52);
            cairo_line_to(cr, 5 + box * 0.42, 5 + box * 0.76);
            cairo_line_to(cr, 5 + box * 0.82, 5 + box * 0.22);
            source(cr, state == 3 ? Colour{0.5, 0.5, 0.55} : kPlum);
            cairo_set_line_width(cr, 4.5);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        }
        const char* caption = switchCaption(name);
        if (*caption) {
            cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
            cairo_set_font_size(cr, h * 0.45);
            cairo_text_extents_t extents;
            cairo_text_extents(cr, caption, &extents);
            const double tx = box + 18, ty = (h - extents.height) / 2.0 - extents.y_bearing;
            cairo_move_to(cr, tx + 1, ty + 1.5);
            cairo_text_path(cr, caption);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
            cairo_fill(cr);
            cairo_move_to(cr, tx, ty);
            cairo_text_path(cr, caption);
            source(cr, state == 3 ? Colour{0.72, 0.72, 0.74} : state == 1 ? lighten(kGold, 0.5) : kCream);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
}

// Words centred in a w x h box on a soft shadow, in bold, as large as size allows within room
// pixels of width, moved down by dy.
void centredWords(cairo_t* cr, const char* words, double w, double h, double size, double room, double dy,
                  const Colour& colour)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_text_extents_t extents;
    for (;; size -= 1) {
        cairo_set_font_size(cr, size);
        cairo_text_extents(cr, words, &extents);
        if (extents.width <= room || size <= 8)
            break;
    }
    const double tx = (w - extents.width) / 2.0 - extents.x_bearing;
    const double ty = (h - extents.height) / 2.0 - extents.y_bearing + dy;
    cairo_move_to(cr, tx + 1, ty + 1.5);
    cairo_text_path(cr, words);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill(cr);
    cairo_move_to(cr, tx, ty);
    cairo_text_path(cr, words);
    source(cr, colour, 1.0);
    cairo_fill(cr);
}

// A button in its frames, one under the other: normal, hover, pressed, disabled.
void button(cairo_t* cr, int w, int h, int frames, const std::string& name)
{
    const Colour base = contains(name, "BONUS") ? kRose : contains(name, "CHAR") ? kGold : kPlum;
    for (int f = 0; f < frames; ++f) {
        cairo_save(cr);
        cairo_translate(cr, 0, f * h);
        Colour c = base;
        if (f == 1)
            c = lighten(base, 0.2);
        else if (f == 2)
            c = darken(base, 0.15);
        else if (f == 3)
            c = mix(base, Colour{0.55, 0.55, 0.6}, 0.7);
        const double inset = f == 2 ? 5 : 4;
        roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, h / 2.5);
        shade(cr, c, inset, inset, w - 2 * inset, h - 2 * inset, 2.5);
        cairo_new_path(cr);
        roundedRect(cr, inset + 4, inset + 3, w - 2 * inset - 8, (h - 2 * inset) * 0.4, h / 4.0);
        cairo_set_source_rgba(cr, 1, 1, 1, f == 3 ? 0.1 : 0.22);
        cairo_fill(cr);
        if (const char* caption = buttonCaption(name)) {
            // The button's word, centred, a little lower when pressed.
            centredWords(cr, caption, w, h, h * 0.36, w - 2 * inset - 16, f == 2 ? 1 : 0,
                         f == 3 ? Colour{0.72, 0.72, 0.74} : kCream);
        } else if (!startsWith(name, "NAME_SLOT")) {
            // A small emblem tells the picture buttons apart (a name slot carries its name).
            Dice dice(name);
            const double ex = w / 2.0, ey = h / 2.0, r = std::min(w, h) * 0.18;
            star(cr, ex, ey, r, r * 0.45, 4 + static_cast<int>(dice.next() % 4));
            source(cr, f == 3 ? Colour{0.7, 0.7, 0.72} : kCream, 0.9);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
}

void portrait(cairo_t* cr, int w, int h, int frames, const std::string& seed, const World& world,
              bool awakeFirst = false)
{
    Dice dice(seed);
    // The sleeper's colours follow the place its story starts in.
    int number = std::atoi(seed.c_str());
    const Location* home = nullptr;
    if (number >= 1 && static_cast<size_t>(number) <= world.sleepers.size())
        for (const Location& location : world.locations)
            if (location.name == world.sleepers[static_cast<size_t>(number - 1)].startLevel)
                home = &location;
    const Colour back = home ? soften(hex(home->palette.at(0))) : kDusk;
    const Colour coat = home ? soften(hex(home->palette.at(1))) : kPlum;
    const Colour skin = mix(hex(0xF1C9A5), hex(0x8D5A3B), dice.unit() * 0.8);
    const Colour hair = mix(hex(0x2B1B10), hex(0xE8D8A0), dice.unit());
    for (int f = 0; f < frames; ++f) {
        const bool awake = (f % 2 == 1) != awakeFirst;
        cairo_save(cr);
        cairo_translate(cr, 0, f * h);
        roundedRect(cr, 3, 3, w - 6, h - 6, 14);
        shade(cr, awake ? lighten(back, 0.15) : darken(back, 0.25), 0, 0, w, h, 3);
        cairo_new_path(cr);
        const double cx = w / 2.0, cy = h * 0.42, r = w * 0.26;
        ellipse(cr, cx, h * 0.95, w * 0.42, h * 0.3);
        shade(cr, coat, 0, h * 0.65, w, h * 0.5, 2);
        cairo_new_path(cr);
        ellipse(cr, cx, cy - r * 0.25, r * 1.12, r * 1.0);
        source(cr, hair);
        cairo_fill(cr);
        ellipse(cr, cx, cy, r, r * 1.1);
        shade(cr, skin, cx - r, cy - r, 2 * r, 2 * r, 2);
        cairo_new_path(cr);
        source(cr, darken(skin, 0.6));
        cairo_set_line_width(cr, 2.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int side = -1; side <= 1; side += 2) {
            const double ex = cx + side * r * 0.4, ey = cy - r * 0.05;
            if (awake) {
                ellipse(cr, ex, ey, r * 0.12, r * 0.15);
                cairo_fill(cr);
            } else {
                cairo_arc(cr, ex, ey - r * 0.05, r * 0.14, 0.2, kPi - 0.2);
                cairo_stroke(cr);
            }
        }
        if (awake)
            cairo_arc(cr, cx, cy + r * 0.35, r * 0.3, 0.3, kPi - 0.3);
        else
            ellipse(cr, cx, cy + r * 0.45, r * 0.08, r * 0.06);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

struct UiSize {
    int w, h;
};

// The size of a front-end or HUD picture, from its name.
UiSize uiSize(const std::string& name, int frames)
{
    static const std::vector<std::pair<std::string, UiSize>> exact = {
        {"Room", {1024, 768}}, {"Town", {1024, 420}}, {"TownCut", {1024, 420}}, {"SelectionTownSkyCover", {1024, 360}},
        {"WINDOW", {520, 420}}, {"SKY", {1024, 768}}, {"BACKGROUND", {1024, 768}}, {"BACKGROUND_ALT", {1024, 768}},
        {"BACKGROUND_CHAR", {1024, 768}}, {"BACKGROUND_CHAR_ALT", {1024, 768}}, {"VIGNETTE_STAGE", {1024, 768}},
        {"Black bg", {1024, 768}}, {"Scenegame White BG", {1024, 768}}, {"iCameraFlash", {1024, 768}},
        {"OPENING_ANIMATION", {1024, 768}}, {"MONOCLE", {220, 220}}, {"MONOCLE_MASK", {220, 220}},
        {"MONOCLE_OVERLAY", {220, 220}}, {"LIST_PANE", {1024, 108}}, {"LOGO_RAYS", {512, 512}},
        {"CHARACTER_OVAL", {300, 220}}, {"CHAR_BANNER", {280, 64}}, {"CHAR_FOCUS_FRAME", {172, 202}},
        {"CHAR_BLINK", {120, 150}}, {"LEVEL_LG", {120, 150}}, {"CHAR_BANNER_NEW", {300, 60}},
        {"SHADOWY_FIGURE", {200, 360}}, {"SHEEP", {64, 48}}, {"PAGE_1", {457, 112}}, {"PAGE_2", {457, 112}},
        {"PAGE_3", {457, 112}}, {"Credits_Mask_1", {1024, 768}}, {"DIALOG_CREDITS_PANEL", {1024, 768}}, {"TIMER", {110, 110}}, {"TIMER_HINGE", {40, 20}},
        {"LEVEL_COMPLETE", {520, 120}}, {"LEVEL_COMPLETE_CLOUD", {600, 200}}, {"PLAYER_STATS", {390, 270}},
        {"global_local_title", {420, 60}}, {"SCORE_LIST_PANE", {540, 520}}, {"UNLOCK_RAY", {400, 400}}, {"INITIAL_DREAMSKIRT_BLUEPRINT", {1024, 768}},
        {"HINT_FLASHBACK_COVER", {204, 152}}, {"MOON_COVER", {120, 40}}, {"HINT_DUST_HUD_PANE", {112, 96}},
        {"WAIT_FOR_LOADING_PORTAL", {160, 120}}, {"DREAMING_STATES", {120, 40}}, {"BONUS_CONSOLE", {400, 108}},
        // The play scene's HUD buttons sit on their pies in the bottom bar, or in a corner.
        {"BUTTON_POWERUP_1", {64, 64}}, {"BUTTON_POWERUP_2", {64, 64}}, {"BUTTON_POWERUP_3", {64, 64}},
        {"BUTTON_HINT", {64, 64}}, {"BUTTON_MENU", {150, 48}}, {"BUTTON_MONOCLE", {150, 48}},
        {"DIALOG_PANEL", {537, 420}}, {"VIGNETTE_CAPTION_FRAME", {760, 88}}, {"NAME_SLOT", {250, 38}}, {"BG_2", {120, 150}}, {"LEVEL_NOTCH", {28, 28}}, {"INPUT_FIELD", {449, 52}},
        // A text entry's caret; a switch's box alone, its words in a label beside it.
        {"INPUT_CARET", {2, 22}}, {"SWITCH_BOX", {40, 40}},
    };
    for (const auto& entry : exact)
        if (entry.first == name)
            return entry.second;
    if (startsWith(name, "SKIRT_"))
        return {512, 384};
    if (startsWith(name, "CLOUD"))
        return {150, 52};
    if (contains(name, "NestingCloud"))
        return {150, 70};
    if (startsWith(name, "STAR"))
        return {40, 40};
    if (contains(name, "_PIE"))
        return {64, 64};
    if (startsWith(name, "RUNE_"))
        return {72, 72};
    if (startsWith(name, "BUBBLE"))
        return {180, 90};
    if (contains(name, "BANNER"))
        return {260, 56};
    if (contains(name, "_CHAR") || contains(name, "PORTRAIT") || name == "CHAR_LG" || name == "CHAR_IMAGE" ||
        name == "FILL_CHAR" || name == "SLEEPER")
        return {120, 150};
    if (contains(name, "BONUS") && !startsWith(name, "BUTTON"))
        return {120, 150};
    if (name == "HINT_SPARKLE")
        return {64, 64};
    if (contains(name, "ARROW") || contains(name, "HAND"))
        return {80, 80};
    if (startsWith(name, "BTN_FRAME"))
        return {120, 150};
    if (startsWith(name, "FRAME_"))
        return {140, 24};
    if (startsWith(name, "SUMM_UNLOCK"))
        return {360, 200};
    if (startsWith(name, "SWITCH"))
        return {300, 40};
    if (frames > 1 || startsWith(name, "BUTTON") || startsWith(name, "BTN_") || startsWith(name, "VIG_") ||
        startsWith(name, "Scroll") || startsWith(name, "NAME_SLOT"))
        return {180, 56};
    if (name == "SLIDER_KNOB")
        return {30, 36};
    if (startsWith(name, "SLIDER"))
        return {260, 36};
    return {128, 64};
}

void drawUi(cairo_t* cr, const World& world, const std::string& name, const std::string& section, int w, int h,
            int frames)
{
    Dice dice(section + "/" + name);
    if (name == "VIGNETTE_CAPTION_FRAME") {
        // A dusky pane the vignettes' captions stand on, the page's picture showing through.
        roundedRect(cr, 1, 1, w - 2, h - 2, 18);
        cairo_set_source_rgba(cr, 0.08, 0.05, 0.14, 0.74);
        cairo_fill_preserve(cr);
        source(cr, kGold, 0.8);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    } else if (name == "Black bg") {
        // The flashback score screen's night sky.
        skyScene(cr, w, h, hex(0x0C1030), hex(0x3A2A5A), dice, true);
    } else if (name == "Scenegame White BG" || name == "iCameraFlash") {
        cairo_pattern_t* flash = cairo_pattern_create_radial(w / 2.0, h / 2.0, 0, w / 2.0, h / 2.0, w * 0.7);
        cairo_pattern_add_color_stop_rgba(flash, 0, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(flash, 1, 1, 0.97, 0.92, name == "iCameraFlash" ? 0.85 : 1);
        cairo_set_source(cr, flash);
        cairo_paint(cr);
        cairo_pattern_destroy(flash);
    } else if (name == "Room") {
        skyScene(cr, w, h, hex(0x5A3E5E), hex(0x3A2838), dice, false);
        cairo_rectangle(cr, 0, h * 0.72, w, h * 0.28);
        source(cr, hex(0x6B4A3A));
        cairo_fill(cr);
        panel(cr, w * 0.25, h * 0.12, w * 0.5, h * 0.52, hex(0x3A4A7A), 8);
        // The window is an opening: the sky and the town behind the room show through it.
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_rectangle(cr, w * 0.25 + 8, h * 0.12 + 8, w * 0.5 - 16, h * 0.52 - 16);
        cairo_fill(cr);
        cairo_restore(cr);
    } else if (name == "Town" || name == "TownCut" || name == "SelectionTownSkyCover") {
        if (name == "SelectionTownSkyCover")
            skyScene(cr, w, h, hex(0x1E2450), hex(0x6A5A9A), dice, true);
        else
            town(cr, w, h, name == "Town" ? hex(0x2A2440) : hex(0x3A3050), dice, true);
    } else if (name == "DIALOG_PANEL") {
        // Every dialog's card: deep plum under a gold rim, lighter towards the top.
        panel(cr, 8, 8, w - 16, h - 16, hex(0x4A3060), 26);
        // The strip of evening sky along the bottom that the dialog's clouds drift through (the
        // dialog clips its clouds to it).
        cairo_save(cr);
        roundedRect(cr, 11, 11, w - 22, h - 22, 23);
        cairo_clip(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, 97, 318, w - 97, h - 318);
        cairo_pattern_t* sky = cairo_pattern_create_linear(0, 318, 0, h);
        stop(sky, 0, hex(0x3A3A78));
        stop(sky, 1, hex(0x8A6A9A));
        cairo_set_source(cr, sky);
        cairo_fill(cr);
        cairo_pattern_destroy(sky);
        cairo_restore(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, 97, 318);
        cairo_line_to(cr, w - 11, 318);
        cairo_move_to(cr, 97, 318);
        cairo_line_to(cr, 97, h - 11);
        source(cr, kGold, 0.8);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    } else if (name == "WINDOW") {
        cairo_new_path(cr);
        roundedRect(cr, 10, 10, w - 20, h - 20, 40);
        cairo_save(cr);
        cairo_clip_preserve(cr);
        skyScene(cr, w, h, hex(0x1E2450), hex(0x7A6AA8), dice, true);
        town(cr, w, h, hex(0x2A2440), dice, true);
        cairo_restore(cr);
        source(cr, hex(0x8A5A3A));
        cairo_set_line_width(cr, 18);
        cairo_stroke(cr);
        cairo_rectangle(cr, w / 2.0 - 6, 10, 12, h - 20);
        cairo_rectangle(cr, 10, h / 2.0 - 6, w - 20, 12);
        source(cr, hex(0x8A5A3A));
        cairo_fill(cr);
    } else if (name == "DIALOG_CREDITS_PANEL") {
        // The credits' night sky.
        skyScene(cr, w, h, hex(0x141A3A), hex(0x4A3A6A), dice, true);
    } else if (name == "Credits_Mask_1") {
        // The frame the credits roll through: the sky around a clear window, which the lines
        // pass under at its top and bottom. The window ends inside the frame's inner line, so that
        // a line vanishes before it reaches the frame.
        cairo_save(cr);
        skyScene(cr, w, h, hex(0x141A3A), hex(0x4A3A6A), dice, false);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        roundedRect(cr, 222, 120, 580, 480, 22);
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_new_path(cr);
        goldFrame(cr, 212, 110, 600, 500, 30, 8, 24, 0.5);
    } else if (name == "BACKGROUND_CHAR" || name == "BACKGROUND_CHAR_ALT") {
        // The map's pane on the right that holds the selected sleeper; the rest stays clear.
        // The pane's card is part of the map's background; this is its rim, drawn over the
        // portrait and the buttons, with a few stars along it.
        cairo_new_path(cr);
        goldFrame(cr, 704, 64, 300, 590, 28, 7, 23, 0.6);
        const double corners[4][2] = {{710, 70}, {998, 70}, {710, 648}, {998, 648}};
        for (const auto& corner : corners)
            star(cr, corner[0], corner[1], 12, 4, 4);
        shade(cr, hex(0xF8E08A), 690, 50, 330, 620, 1);
    } else if (name == "CHAR_FOCUS_FRAME" || startsWith(name, "BTN_FRAME") || name == "BG_2") {
        // A frame around a portrait: clear inside, so the portrait shows through.
        const bool oval = name == "CHAR_FOCUS_FRAME";
        const double inset = oval ? 8 : name == "BTN_FRAME_BOTTOM" ? 1 : 2;
        cairo_new_path(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        if (oval) {
            ellipse(cr, w / 2.0, h / 2.0, w / 2.0 - inset, h / 2.0 - inset);
            ellipse(cr, w / 2.0, h / 2.0, w / 2.0 - inset - 12, h / 2.0 - inset - 12);
            shade(cr, kGold, 0, 0, w, h, 1.5);
        } else if (name == "BTN_FRAME_CENTER" || name == "BG_2") {
            roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, 14);
            roundedRect(cr, inset + 6, inset + 6, w - 2 * inset - 12, h - 2 * inset - 12, 10);
            shade(cr, kGold, 0, 0, w, h, 1);
        } else if (name == "BTN_FRAME_TOP") {
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            star(cr, 10, 10, 9, 3, 4);
            star(cr, w - 10, h - 10, 9, 3, 4);
            source(cr, lighten(kGold, 0.5));
            cairo_fill(cr);
        } else {
            roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, 15);
            cairo_set_source_rgba(cr, 0.1, 0.05, 0.15, 0.5);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    } else if (w >= 1024 && h >= 700 && name != "INITIAL_DREAMSKIRT_BLUEPRINT") {
        // Backgrounds of the map, the loading screen, the vignettes and the opening.
        const bool alt = contains(name, "ALT");
        skyScene(cr, w, h, alt ? hex(0x141A3A) : hex(0x3A4E8E), alt ? hex(0x4A3A6A) : hex(0xE8B8A8), dice, true);
        if (name != "SKY") {
            cairo_new_path(cr);
            cairo_move_to(cr, 0, h * 0.7);
            cairo_curve_to(cr, w * 0.3, h * 0.6, w * 0.6, h * 0.78, w, h * 0.66);
            cairo_line_to(cr, w, h);
            cairo_line_to(cr, 0, h);
            cairo_close_path(cr);
            shade(cr, alt ? hex(0x2A2A4A) : hex(0x5A7A5A), 0, h * 0.6, w, h * 0.4, 0);
            cairo_new_path(cr);
            town(cr, w, static_cast<int>(h * 0.8), alt ? hex(0x1A1830) : hex(0x4A3A5A), dice, true);
            if (name == "BACKGROUND" || name == "BACKGROUND_ALT") {
                // The map's pane for the selected sleeper (its rim is the character backdrop's).
                cairo_new_path(cr);
                roundedRect(cr, 704, 64, 300, 590, 28);
                cairo_pattern_t* fill = cairo_pattern_create_linear(0, 64, 0, 654);
                stop(fill, 0, lighten(alt ? hex(0x2A3060) : hex(0x4A3060), 0.15), 0.92);
                stop(fill, 1, darken(alt ? hex(0x2A3060) : hex(0x4A3060), 0.2), 0.95);
                cairo_set_source(cr, fill);
                cairo_fill(cr);
                cairo_pattern_destroy(fill);
            }
        }
    } else if (name == "INITIAL_DREAMSKIRT_BLUEPRINT" || startsWith(name, "SKIRT_")) {
        // The dream skirt: soft cloud edges that frame the screen.
        cairo_pattern_t* edge = cairo_pattern_create_radial(w / 2.0, h / 2.0, std::min(w, h) * 0.3, w / 2.0,
                                                            h / 2.0, std::max(w, h) * 0.75);
        cairo_pattern_add_color_stop_rgba(edge, 0, 0.95, 0.9, 1, 0);
        cairo_pattern_add_color_stop_rgba(edge, 1, 0.95, 0.9, 1, 0.95);
        cairo_set_source(cr, edge);
        cairo_paint(cr);
        cairo_pattern_destroy(edge);
    } else if (contains(name, "NestingCloud")) {
        // A soft heap of cloud around the sleeper, see-through at its rim.
        cairo_new_path(cr);
        const int puffs = 7;
        for (int p = 0; p < puffs; ++p) {
            const double t = p / double(puffs - 1);
            const double bump = std::sin(t * kPi);
            ellipse(cr, w * (0.14 + 0.72 * t), h * (0.62 - 0.2 * bump + dice.range(-0.04, 0.04)),
                    w * dice.range(0.12, 0.16), h * (0.2 + 0.14 * bump));
        }
        ellipse(cr, w * 0.5, h * 0.72, w * 0.42, h * 0.16);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, h);
        const Colour top = contains(name, "Alt") ? hex(0xD8D0F0) : hex(0xFFF6FA);
        stop(fill, 0, top, 0.85);
        stop(fill, 1, contains(name, "Alt") ? hex(0x8A80B8) : hex(0xD8C8E0), 0.7);
        cairo_set_source(cr, fill);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(fill);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    } else if (startsWith(name, "CLOUD")) {
        // A dialog's drifting cloud: one small puff in the left of the picture, the rest clear, so
        // that the clouds of a row (laid end to end) stand apart. The back rows are smaller and
        // fainter.
        const int row = std::max(1, std::atoi(name.c_str() + 6));
        const double size = 0.5 + 0.17 * row, cw = w * 0.62 * size, ch = h * 0.9 * size;
        const double x0 = dice.range(4, w * 0.3), y0 = h - ch - 2;
        cairo_new_path(cr);
        for (int p = 0; p < 4; ++p)
            ellipse(cr, x0 + cw * (0.2 + p * 0.2), y0 + ch * (0.62 - (p % 2) * 0.2), cw * 0.2, ch * 0.34);
        ellipse(cr, x0 + cw * 0.5, y0 + ch * 0.7, cw * 0.45, ch * 0.26);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_pattern_t* fill = cairo_pattern_create_linear(0, y0, 0, y0 + ch);
        stop(fill, 0, hex(0xFFF8FC), 0.55 + 0.15 * row);
        stop(fill, 1, hex(0xC8B8DC), 0.5 + 0.15 * row);
        cairo_set_source(cr, fill);
        cairo_fill(cr);
        cairo_pattern_destroy(fill);
    } else if (startsWith(name, "STAR") || name == "HINT_SPARKLE") {
        const double fh = h / std::max(1, frames);
        for (int f = 0; f < frames; ++f) {
            const double grow = 0.5 + 0.5 * std::sin(kPi * (f + 1) / (frames + 1));
            const double cy = f * fh + fh / 2.0;
            cairo_new_path(cr);
            star(cr, w / 2.0, cy, w * 0.46 * grow, w * 0.12 * grow, name == "STAR_SHIMMER" ? 4 : 5);
            shade(cr, hex(0xF8E08A), 0, f * fh, w, fh, 1);
        }
    } else if (contains(name, "_PIE")) {
        cairo_new_path(cr);
        // Within the rim of the power-up's button that stands over it.
        ellipse(cr, w / 2.0, h / 2.0, w * 0.38, h * 0.38);
        shade(cr, name == "FIRST_PIE" ? kRose : name == "SECOND_PIE" ? kGold : hex(0x7AA8D8), 0, 0, w, h, 3);
    } else if (startsWith(name, "RUNE_")) {
        cairo_new_path(cr);
        ellipse(cr, w / 2.0, h / 2.0, w * 0.44, h * 0.44);
        shade(cr, hex(0x4A5A8A), 0, 0, w, h, 3);
        cairo_new_path(cr);
        source(cr, hex(0xB8E8FF));
        cairo_set_line_width(cr, 4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int s = 0; s < 3; ++s) {
            cairo_move_to(cr, w * dice.range(0.3, 0.7), h * dice.range(0.25, 0.4));
            cairo_line_to(cr, w * dice.range(0.3, 0.7), h * dice.range(0.6, 0.75));
        }
        cairo_stroke(cr);
    } else if (startsWith(name, "BUBBLE")) {
        cairo_new_path(cr);
        roundedRect(cr, 4, 4, w - 8, h - 24, 20);
        polygon(cr, {w * 0.2, h - 22.0, w * 0.16, h - 4.0, w * 0.34, h - 22.0});
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        shade(cr, kCream, 0, 0, w, h, 2.5);
    } else if (contains(name, "BANNER") || name == "global_local_title" || name == "LEVEL_COMPLETE") {
        // The score list's title names the list of each frame: the local one, then the online one.
        static const char* const kListTitles[] = {"Local high scores", "Online high scores"};
        const int count = std::max(1, frames);
        const double fh = h / double(count);
        for (int f = 0; f < count; ++f) {
            cairo_save(cr);
            cairo_translate(cr, 0, f * fh);
            cairo_new_path(cr);
            polygon(cr, {0, 6, double(w), 6, w - 24.0, fh / 2.0, double(w), fh - 6.0, 0, fh - 6.0, 24, fh / 2.0});
            shade(cr, contains(name, "BONUS") ? kRose : kPlum, 0, 0, w, fh, 2.5);
            cairo_new_path(cr);
            cairo_rectangle(cr, 30, 12, w - 60, fh - 24);
            source(cr, kGold, 0.6);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            if (name == "global_local_title" && f < 2)
                centredWords(cr, kListTitles[f], w, fh, fh * 0.42, w - 80, 0, kCream);
            cairo_restore(cr);
        }
    } else if (name == "MONOCLE" || name == "MONOCLE_OVERLAY") {
        cairo_new_path(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        ellipse(cr, w / 2.0, h / 2.0, w * 0.47, h * 0.47);
        ellipse(cr, w / 2.0, h / 2.0, w * 0.4, h * 0.4);
        shade(cr, kGold, 0, 0, w, h, 2);
        if (name == "MONOCLE_OVERLAY") {
            cairo_new_path(cr);
            ellipse(cr, w * 0.4, h * 0.35, w * 0.18, h * 0.1);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
            cairo_fill(cr);
        }
    } else if (name == "MONOCLE_MASK") {
        // White where the monocle shows the other place, soft at the rim.
        cairo_pattern_t* mask = cairo_pattern_create_radial(w / 2.0, h / 2.0, w * 0.36, w / 2.0, h / 2.0, w * 0.41);
        cairo_pattern_add_color_stop_rgba(mask, 0, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(mask, 1, 1, 1, 1, 0);
        cairo_set_source(cr, mask);
        cairo_paint(cr);
        cairo_pattern_destroy(mask);
    } else if (name == "LOGO_RAYS" || name == "UNLOCK_RAY") {
        for (int r = 0; r < 16; ++r) {
            const double a = r * kPi / 8;
            cairo_move_to(cr, w / 2.0, h / 2.0);
            cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0, a, a + kPi / 20);
            cairo_close_path(cr);
        }
        cairo_pattern_t* fade = cairo_pattern_create_radial(w / 2.0, h / 2.0, 0, w / 2.0, h / 2.0, w / 2.0);
        cairo_pattern_add_color_stop_rgba(fade, 0, 1, 0.95, 0.75, 0.7);
        cairo_pattern_add_color_stop_rgba(fade, 1, 1, 0.95, 0.75, 0);
        cairo_set_source(cr, fade);
        cairo_fill(cr);
        cairo_pattern_destroy(fade);
    } else if (name == "SHADOWY_FIGURE") {
        cairo_new_path(cr);
        ellipse(cr, w / 2.0, h * 0.18, w * 0.16, h * 0.1);
        cairo_move_to(cr, w * 0.3, h * 0.26);
        cairo_curve_to(cr, w * 0.05, h * 0.6, w * 0.1, h, w * 0.2, h);
        cairo_line_to(cr, w * 0.8, h);
        cairo_curve_to(cr, w * 0.9, h, w * 0.95, h * 0.6, w * 0.7, h * 0.26);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 0.06, 0.04, 0.12, 0.85);
        cairo_fill(cr);
        for (int side = -1; side <= 1; side += 2) {
            ellipse(cr, w / 2.0 + side * w * 0.06, h * 0.18, 4, 2.5);
            cairo_set_source_rgba(cr, 0.8, 1.0, 0.7, 0.9);
            cairo_fill(cr);
        }
    } else if (name == "CHAR_BLINK") {
        // Closed lids over the portrait's eyes.
        for (int side = -1; side <= 1; side += 2) {
            ellipse(cr, w / 2.0 + side * w * 0.1, h * 0.41, w * 0.06, h * 0.025);
            cairo_set_source_rgba(cr, 0.55, 0.35, 0.28, 1);
            cairo_fill(cr);
        }
    } else if (contains(name, "_CHAR") || contains(name, "PORTRAIT") || name == "CHAR_LG" || name == "LEVEL_LG" ||
               name == "CHAR_IMAGE" || name == "FILL_CHAR" || name == "SLEEPER" ||
               (contains(name, "BONUS") && !startsWith(name, "BUTTON") && frames == 1 && w == 120)) {
        if (startsWith(name, "PORTRAIT_BTN_"))
            // A map button's portrait: the sleeper's own, awake first, then asleep.
            portrait(cr, w, h / std::max(1, frames), frames, name.substr(13) + "_CHAR", world, true);
        else
            portrait(cr, w, h / std::max(1, frames), frames, name, world);
    } else if (name == "SHEEP") {
        cairo_new_path(cr);
        for (int p = 0; p < 6; ++p)
            ellipse(cr, w * (0.3 + (p % 3) * 0.17), h * (0.35 + (p / 3) * 0.2), w * 0.15, h * 0.2);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        shade(cr, hex(0xF6F2EA), 0, 0, w, h, 1.5);
        cairo_new_path(cr);
        ellipse(cr, w * 0.82, h * 0.4, w * 0.11, h * 0.16);
        source(cr, hex(0x3A3038));
        cairo_fill(cr);
        cairo_rectangle(cr, w * 0.3, h * 0.7, w * 0.06, h * 0.25);
        cairo_rectangle(cr, w * 0.6, h * 0.7, w * 0.06, h * 0.25);
        cairo_fill(cr);
    } else if (startsWith(name, "PAGE_")) {
        // A page of the help: a little picture on the left, a few lines on the right.
        static const char* const pages[3][4] = {
            {"Find the things on the list", "at the bottom of the screen.", "Click each one when you", "spot it in the dream."},
            {"Every dream hides wormholes", "to other places. Uncover one", "and click it to travel on.", ""},
            {"Stuck? The pies fill as you", "find things: click one for", "help, or look through the", "monocle into another place."},
        };
        const int page = std::max(1, std::min(3, std::atoi(name.c_str() + 5))) - 1;
        cairo_new_path(cr);
        roundedRect(cr, 2, 2, w - 4, h - 4, 16);
        source(cr, darken(kPlum, 0.3), 0.55);
        cairo_fill(cr);
        cairo_new_path(cr);
        const double cx = 64, cy = h / 2.0;
        if (page == 0) {
            ellipse(cr, cx - 6, cy - 6, 24, 24);
            source(cr, kGold);
            cairo_set_line_width(cr, 6);
            cairo_stroke(cr);
            cairo_move_to(cr, cx + 12, cy + 12);
            cairo_line_to(cr, cx + 32, cy + 32);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_width(cr, 10);
            cairo_stroke(cr);
        } else if (page == 1) {
            for (int ring = 0; ring < 4; ++ring) {
                ellipse(cr, cx, cy, 46 - ring * 10, 34 - ring * 7);
                source(cr, mix(kGold, kRose, ring / 3.0));
                cairo_set_line_width(cr, 4);
                cairo_stroke(cr);
            }
        } else {
            for (int pie = 0; pie < 3; ++pie) {
                cairo_new_path(cr);
                ellipse(cr, cx - 34 + pie * 34, cy, 17, 17);
                shade(cr, pie == 0 ? kRose : pie == 1 ? kGold : hex(0x7AA8D8), cx - 51 + pie * 34, cy - 17, 34, 34, 2);
            }
        }
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 17);
        for (int line = 0; line < 4; ++line) {
            cairo_move_to(cr, 132, 26 + line * 24);
            cairo_text_path(cr, pages[page][line]);
        }
        source(cr, kCream);
        cairo_fill(cr);
    } else if (name == "GAME_UI_BLUEPRINT") {
        // Only the HUD's holder at the screen's origin: its pieces draw themselves.
    } else if (name == "HINT_FLASHBACK_COVER") {
        // The plate over the hint button and the three power-ups where none of them may be used:
        // a raised tab for the hint, a tray below for the pies, a sleeping moon and stars on it.
        cairo_new_path(cr);
        roundedRect(cr, 2, 76, w - 4, h - 80, 22);
        shade(cr, kPlum, 0, 76, w, h - 76, 3);
        cairo_new_path(cr);
        roundedRect(cr, 64, 4, 76, 84, 20);
        shade(cr, kPlum, 64, 4, 76, 84, 3);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_new_path(cr);
        ellipse(cr, 102, 42, 20, 20);
        ellipse(cr, 112, 36, 17, 17);
        source(cr, lighten(kGold, 0.35));
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        for (int pie = 0; pie < 3; ++pie) {
            cairo_new_path(cr);
            star(cr, 38 + pie * 64, 114, 10, 3.5, 4);
            source(cr, kCream, 0.8);
            cairo_fill(cr);
        }
    } else if (name == "LOCATION_INDEX") {
        // Only a place on the summary that its panels spread around: nothing to see.
    } else if (name == "TIMER") {
        // The clock's face, its numbers written over it by the play scene.
        cairo_new_path(cr);
        ellipse(cr, w / 2.0, h / 2.0, w * 0.46, h * 0.46);
        shade(cr, kPlum, 0, 0, w, h, 3);
        cairo_new_path(cr);
        ellipse(cr, w / 2.0, h / 2.0, w * 0.38, h * 0.38);
        source(cr, darken(kDusk, 0.3));
        cairo_fill_preserve(cr);
        source(cr, kGold);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        for (int tick = 0; tick < 12; ++tick) {
            const double a = tick * kPi / 6;
            cairo_move_to(cr, w / 2.0 + std::cos(a) * w * 0.33, h / 2.0 + std::sin(a) * h * 0.33);
            cairo_line_to(cr, w / 2.0 + std::cos(a) * w * 0.37, h / 2.0 + std::sin(a) * h * 0.37);
        }
        source(cr, kGold, 0.8);
        cairo_stroke(cr);
    } else if (name == "TIMER_HINGE") {
        // The ring the clock hangs from.
        cairo_new_path(cr);
        ellipse(cr, w / 2.0, h / 2.0, w * 0.3, h * 0.38);
        source(cr, kGold);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    } else if (name == "DREAMING_STATES") {
        // Three moons that tell how deep the sleeper dreams.
        cairo_new_path(cr);
        roundedRect(cr, 2, 2, w - 4, h - 4, h / 2.0 - 2);
        source(cr, darken(kDusk, 0.2), 0.85);
        cairo_fill_preserve(cr);
        source(cr, kGold, 0.9);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        for (int moon = 0; moon < 3; ++moon) {
            const double mx = w * (0.22 + moon * 0.28), my = h / 2.0, r = h * 0.3;
            cairo_new_path(cr);
            ellipse(cr, mx, my, r, r);
            ellipse(cr, mx + r * 0.45, my - r * 0.2, r * 0.85, r * 0.85);
            source(cr, lighten(kGold, 0.3 + moon * 0.15));
            cairo_fill(cr);
        }
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    } else if (name == "LEVEL_NOTCH") {
        cairo_new_path(cr);
        polygon(cr, {4, 4, double(w - 4), h / 2.0, 4, double(h - 4)});
        shade(cr, kGold, 0, 0, w, h, 1.5);
    } else if (name == "HINT_DUST_HUD_PANE") {
        // The glow the hint button rests in.
        cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2.0, h / 2.0, 0, w / 2.0, h / 2.0, h / 2.0);
        cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.92, 0.7, 0.55);
        cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.92, 0.7, 0);
        cairo_set_source(cr, glow);
        cairo_paint(cr);
        cairo_pattern_destroy(glow);
    } else if (name == "INPUT_FIELD") {
        // The sunken field a name is typed into.
        cairo_new_path(cr);
        roundedRect(cr, 2, 2, w - 4, h - 4, 10);
        source(cr, darken(kPlum, 0.45));
        cairo_fill_preserve(cr);
        source(cr, kGold, 0.9);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_rectangle(cr, 6, 6, w - 12, 3);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
        cairo_fill(cr);
    } else if (name == "INPUT_CARET") {
        cairo_rectangle(cr, 0, 0, w, h);
        source(cr, kCream);
        cairo_fill(cr);
    } else if (name == "SLIDER_KNOB") {
        cairo_new_path(cr);
        roundedRect(cr, 3, 2, w - 6, h - 4, 8);
        shade(cr, kGold, 3, 2, w - 6, h - 4, 2);
    } else if (startsWith(name, "SLIDER")) {
        // A slider's groove with its name at the left end.
        cairo_new_path(cr);
        roundedRect(cr, 2, h * 0.2, w - 4, h * 0.6, h * 0.3);
        shade(cr, darken(kPlum, 0.35), 2, h * 0.2, w - 4, h * 0.6, 2);
        const char* caption = name == "SLIDER_FXVOL" ? "Sounds" : name == "SLIDER_MUSICVOL" ? "Music" : "";
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, h * 0.36);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, caption, &extents);
        cairo_move_to(cr, w - extents.width - 14, h / 2.0 - extents.y_bearing - extents.height / 2.0);
        cairo_text_path(cr, caption);
        source(cr, kCream, 0.8);
        cairo_fill(cr);
    } else if (startsWith(name, "SWITCH")) {
        switchBox(cr, h / std::max(1, frames), std::max(1, frames), name);
    } else if (frames > 1 || startsWith(name, "BUTTON") || startsWith(name, "BTN_") || startsWith(name, "VIG_") ||
               startsWith(name, "Scroll") || startsWith(name, "NAME_SLOT")) {
        button(cr, w, h / std::max(1, frames), std::max(1, frames), name);
    } else {
        // Plates, panes, frames and the other small pieces of the HUD and the dialogs; the score
        // screen's two large panes round their corners as a dialog's card does.
        const bool largePane = name == "SCORE_LIST_PANE" || name == "PLAYER_STATS";
        panel(cr, 3, 3, w - 10, h - 10, contains(name, "ALT") ? kDusk : kPlum, largePane ? 26.0 : std::min(w, h) / 5.0);
    }
}

void drawPortal(cairo_t* cr, int w, int h, const Colour& light, bool night, Dice& dice)
{
    // Drawn in a square and squeezed to the portal's height.
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_scale(cr, 1, double(h) / w);
    cairo_translate(cr, -w / 2.0, -w / 2.0);
    cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2.0, w / 2.0, 0, w / 2.0, w / 2.0, w / 2.0);
    stop(glow, 0, Colour{1, 1, 1}, 0.95);
    stop(glow, 0.35, mix(light, Colour{0.7, 0.6, 1.0}, 0.5), 0.85);
    stop(glow, 0.8, night ? Colour{0.3, 0.2, 0.6} : Colour{0.5, 0.4, 0.85}, 0.6);
    stop(glow, 1, Colour{0.3, 0.2, 0.6}, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    cairo_set_line_width(cr, 3);
    const double turn = dice.range(0, kPi);
    for (int arm = 0; arm < 4; ++arm) {
        cairo_new_path(cr);
        for (int s = 0; s <= 40; ++s) {
            const double t = s / 40.0;
            const double a = turn + arm * kPi / 2 + t * 2.6 * kPi;
            const double r = w * 0.05 + t * w * 0.4;
            cairo_line_to(cr, w / 2.0 + r * std::cos(a), w / 2.0 + r * std::sin(a));
        }
        cairo_set_source_rgba(cr, 1, 0.96, 1, 0.45);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

Pixels groundOf(const World& world, size_t location, bool night);

// An item drawn where it lies: its colour is moved, lighter or darker, until the item stands out
// from the ground under it by a clear margin.
Pixels renderPlacedItem(const World& world, const Item& item, size_t location, bool night, int x, int y)
{
    const Location& place = world.locations[location];
    const Pixels& ground = groundOf(world, location, night);
    Colour colour = standApart(itemColour(item.picture.colour, &place, night), place, night);
    Pixels best = renderItem(item, &place, night, kItemSize, &colour);
    double bestScore = standOut(best, ground, x, y);
    // The ground's mean colour under the item's box tells which way to go.
    double sum = 0;
    int count = 0;
    for (int row = 0; row < kItemSize; ++row)
        for (int col = 0; col < kItemSize; ++col)
            if (x + col >= 0 && y + row >= 0 && x + col < ground.width && y + row < ground.height) {
                const uint32_t p = ground.at(x + col, y + row);
                sum += 0.3 * ((p >> 16) & 0xFF) + 0.59 * ((p >> 8) & 0xFF) + 0.11 * (p & 0xFF);
                ++count;
            }
    const bool lightGround = count > 0 && sum / count > 120;
    for (int step = 0; step < 6 && bestScore < 100; ++step) {
        colour = lightGround ? darken(colour, 0.28) : lighten(colour, 0.3);
        Pixels next = renderItem(item, &place, night, kItemSize, &colour);
        const double score = standOut(next, ground, x, y);
        if (score > bestScore) {
            best = std::move(next);
            bestScore = score;
        }
    }
    return best;
}

std::map<std::pair<size_t, bool>, Pixels>& backCache()
{
    static std::map<std::pair<size_t, bool>, Pixels> cache;
    return cache;
}

const Pixels& backOf(const World& world, size_t location, bool night)
{
    auto& cache = backCache();
    auto found = cache.find({location, night});
    if (found == cache.end())
        found = cache.emplace(std::make_pair(location, night), drawLocationLayer(world, location, 0, night)).first;
    return found->second;
}

Pixels groundOf(const World& world, size_t location, bool night)
{
    static std::map<std::pair<size_t, bool>, Pixels> cache;
    auto found = cache.find({location, night});
    if (found == cache.end()) {
        Pixels ground = backOf(world, location, night);
        composite(ground, drawLocationLayer(world, location, 1, night), 0, 0);
        found = cache.emplace(std::make_pair(location, night), std::move(ground)).first;
    }
    return found->second;
}

// A cover: a framed view of the place behind the portal.
void drawCover(cairo_t* cr, int w, int h, const World& world, size_t destination, const Colour& frame)
{
    cairo_new_path(cr);
    roundedRect(cr, 10, 8, w - 20, h - 16, 12);
    cairo_save(cr);
    cairo_clip(cr);
    if (destination < world.locations.size())
        paintPixels(cr, backOf(world, destination, false), 10, 8, w - 20, h - 16);
    cairo_restore(cr);
    cairo_new_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    roundedRect(cr, 2, 1, w - 4, h - 2, 16);
    roundedRect(cr, 10, 8, w - 20, h - 16, 12);
    shade(cr, frame, 0, 0, w, h, 2);
    cairo_new_path(cr);
}

int locationOfSection(const World& world, const std::string& section, bool& night)
{
    const std::string prefix = "scenegame_";
    night = false;
    if (!startsWith(section, prefix))
        return -1;
    std::string name = section.substr(prefix.size());
    if (name.size() > 3 && name.compare(name.size() - 3, 3, "ALT") == 0) {
        name.resize(name.size() - 3);
        night = true;
    }
    return world.locationIndex(name);
}

} // namespace

Pixels drawLocationLayer(const World& world, size_t location, size_t layer, bool night)
{
    const Location& place = world.locations.at(location);
    Canvas canvas(kScreenW, kScreenH);
    Dice dice(place.name + "/" + std::to_string(layer));
    if (layer == 0)
        drawBack(canvas.cr, place, night, dice);
    else if (layer == 1)
        drawMiddle(canvas.cr, place, night, dice);
    else
        drawFront(canvas.cr, place, night, dice);
    return canvas.pixels();
}

Pixels drawItem(const World& world, const Item& item, size_t location, bool night)
{
    return renderItem(item, location < world.locations.size() ? &world.locations[location] : nullptr, night, kItemSize);
}

Pixels drawPicture(const World& world, const Placements& placements, const PictureJob& job)
{
    const int frames = std::max(1, job.frames);
    bool night = false;
    const int location = locationOfSection(world, job.section, night);
    if (location >= 0) {
        const Location& place = world.locations[static_cast<size_t>(location)];
        for (size_t layer = 0; layer < place.layers.size(); ++layer)
            if (job.name == place.name + "_" + place.layers[layer].name)
                return drawLocationLayer(world, static_cast<size_t>(location), std::min<size_t>(layer, 2), night);
        if (const Item* item = world.findItem(job.name)) {
            auto place = placements.itemPlaces.find(job.section + "/" + job.name);
            if (place != placements.itemPlaces.end())
                return renderPlacedItem(world, *item, static_cast<size_t>(location), night, place->second.first,
                                        place->second.second);
            return drawItem(world, *item, static_cast<size_t>(location), night);
        }
        const LocationColours colours = coloursOf(place, night);
        if (startsWith(job.name, "PORTAL_")) {
            Canvas canvas(160, 120);
            Dice dice(job.section + job.name);
            drawPortal(canvas.cr, 160, 120, colours.light, night, dice);
            return canvas.pixels();
        }
        if (startsWith(job.name, "COVER_")) {
            Canvas canvas(160, 120);
            auto found = placements.coverDestinations.find(job.section + "/" + job.name);
            const int to = found == placements.coverDestinations.end() ? -1 : world.locationIndex(found->second);
            drawCover(canvas.cr, 160, 120, world, static_cast<size_t>(to), mix(colours.deep, kGold, 0.5));
            return canvas.pixels();
        }
        if (contains(job.name, "curtain")) {
            Canvas canvas(512, 660);
            Dice dice(job.name);
            cairo_new_path(canvas.cr);
            motifPath(canvas.cr, "curtains", 0, 0, 512, 660, dice);
            shade(canvas.cr, mix(colours.sky, Colour{0.6, 0.1, 0.15}, 0.5), 0, 0, 512, 660, 3);
            return canvas.pixels();
        }
    }
    if (const Item* item = world.findItem(job.name))
        return renderItem(*item, nullptr, false, kItemSize);
    if (startsWith(job.name, "splash/")) {
        // The splash pictures: the maker's mark, then the title.
        Canvas canvas(640, 400);
        cairo_t* cr = canvas.cr;
        Dice dice(job.name);
        if (contains(job.name, "1")) {
            cairo_new_path(cr);
            ellipse(cr, 320, 170, 110, 110);
            shade(cr, kDusk, 210, 60, 220, 220, 4);
            cairo_new_path(cr);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 320, 170, 70, kPi * 0.35, kPi * 1.65);
            cairo_arc_negative(cr, 345, 170, 58, kPi * 1.45, kPi * 0.55);
            cairo_close_path(cr);
            shade(cr, kCream, 250, 100, 140, 140, 2);
            for (int s = 0; s < 5; ++s) {
                cairo_new_path(cr);
                star(cr, 380 + s * 14.0, 120 + s * 22.0, 8, 3, 5);
                source(cr, kGold);
                cairo_fill(cr);
            }
        } else {
            skyScene(cr, 640, 400, hex(0x1E2450), hex(0x8A6AA8), dice, true);
            town(cr, 640, 400, hex(0x2A2440), dice, true);
            cairo_new_path(cr);
            for (int s = 0; s < 3; ++s)
                star(cr, 200 + s * 120.0, 150 + (s % 2) * 20.0, 40, 16, 5);
            shade(cr, kGold, 150, 100, 340, 120, 3);
        }
        return canvas.pixels();
    }
    // The monocle's view of a place, as its portal cover frames it: "01_MONOCLE" ... "16_MONOCLE".
    if (job.name.size() == 10 && job.name.compare(2, 8, "_MONOCLE") == 0 && std::isdigit(job.name[0]) &&
        std::isdigit(job.name[1])) {
        const int number = (job.name[0] - '0') * 10 + (job.name[1] - '0');
        Canvas canvas(160, 120);
        drawCover(canvas.cr, 160, 120, world, static_cast<size_t>(std::max(number, 1) - 1), kGold);
        return canvas.pixels();
    }
    // A vignette page, until it has a picture of its own: the place it is set in, or the town.
    for (const FarwanderData::Vignette& vignette : world.vignettes)
        for (const FarwanderData::VignettePage& page : vignette.pages)
            if (page.picture == job.name) {
                const int location = page.place.empty() ? -1 : world.locationIndex(page.place);
                if (location < 0) {
                    Canvas canvas(1024, 768);
                    drawUi(canvas.cr, world, job.name + (page.night ? "_ALT" : ""), job.section, 1024, 768, 1);
                    return canvas.pixels();
                }
                Pixels scene = drawLocationLayer(world, static_cast<size_t>(location), 0, page.night);
                for (size_t layer = 1; layer < 3; ++layer)
                    composite(scene, drawLocationLayer(world, static_cast<size_t>(location), layer, page.night), 0, 0);
                return scene;
            }
    const UiSize size = uiSize(job.name, frames);
    Canvas canvas(size.w, size.h * frames);
    drawUi(canvas.cr, world, job.name, job.section, size.w, size.h * frames, frames);
    return canvas.pixels();
}

bool readPictureJobs(const std::string& dataFolder, std::vector<PictureJob>& jobs, std::string& error)
{
    TiXmlDocument document;
    const std::string path = dataFolder + "/properties/resources.xml";
    if (!document.LoadFile(path) || !document.RootElement()) {
        error = "cannot read " + path;
        return false;
    }
    for (const TiXmlElement* vector = document.RootElement()->FirstChildElement("Vector"); vector;
         vector = vector->NextSiblingElement("Vector"))
        for (const TiXmlElement* section = vector->FirstChildElement("Section"); section;
             section = section->NextSiblingElement("Section"))
            for (const TiXmlElement* image = section->FirstChildElement("Image"); image;
                 image = image->NextSiblingElement("Image")) {
                PictureJob job;
                job.section = section->Attribute("name") ? section->Attribute("name") : "";
                job.name = image->Attribute("id") ? image->Attribute("id") : "";
                job.file = image->Attribute("file") ? image->Attribute("file") : "";
                int frames = 1;
                if (image->QueryIntAttribute("framecount", &frames) == TIXML_SUCCESS)
                    job.frames = std::max(1, std::min(frames, 64));
                if (!job.file.empty())
                    jobs.push_back(job);
            }
    for (const char* splash : {"splash/splash1", "splash/splash2"})
        jobs.push_back({"splash", splash, std::string(splash) + ".png", 1});
    return true;
}

Placements readPlacements(const std::string& dataFolder)
{
    Placements placements;
    TiXmlDocument document;
    if (!document.LoadFile(dataFolder + "/properties/locations.xml") || !document.RootElement())
        return placements;
    std::function<void(const TiXmlElement*)> walk = [&](const TiXmlElement* element) {
        for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
            const char* type = child->Attribute("findableItemType");
            const char* name = child->Attribute("name");
            const char* image = child->Attribute("image");
            const char* section = child->Attribute("section");
            if (type && name && image && section && std::string(type) == "cover" && startsWith(name, "COVER_"))
                placements.coverDestinations[std::string(section) + "/" + image] = std::string(name).substr(6);
            if (type && image && section && (std::string(type) == "normal" || std::string(type) == "terror")) {
                std::pair<int, int> at{0, 0};
                child->QueryIntAttribute("x", &at.first);
                child->QueryIntAttribute("y", &at.second);
                placements.itemPlaces[std::string(section) + "/" + image] = at;
            }
            walk(child);
        }
    };
    walk(document.RootElement());
    return placements;
}

bool writePicture(const std::string& path, const Pixels& pixels)
{
    return ToolPng::writePng(path, pixels.width, pixels.height, false, [&](int y, uint8_t* row) {
        for (int x = 0; x < pixels.width; ++x) {
            const uint32_t p = pixels.at(x, y);
            row[x * 4 + 0] = static_cast<uint8_t>(p >> 16);
            row[x * 4 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 4 + 2] = static_cast<uint8_t>(p);
            row[x * 4 + 3] = static_cast<uint8_t>(p >> 24);
        }
    });
}

double colourDistance(uint32_t a, uint32_t b)
{
    const double dr = double((a >> 16) & 0xFF) - double((b >> 16) & 0xFF);
    const double dg = double((a >> 8) & 0xFF) - double((b >> 8) & 0xFF);
    const double db = double(a & 0xFF) - double(b & 0xFF);
    return std::sqrt(dr * dr + dg * dg + db * db);
}

double standOut(const Pixels& top, const Pixels& bottom, int x, int y)
{
    double sum[2][3] = {};
    int count = 0;
    for (int row = 0; row < top.height; ++row)
        for (int col = 0; col < top.width; ++col) {
            const int bx = x + col, by = y + row;
            if (bx < 0 || by < 0 || bx >= bottom.width || by >= bottom.height || (top.at(col, row) >> 24) < 128)
                continue;
            const uint32_t pixels[2] = {top.at(col, row), bottom.at(bx, by)};
            for (int k = 0; k < 2; ++k) {
                sum[k][0] += (pixels[k] >> 16) & 0xFF;
                sum[k][1] += (pixels[k] >> 8) & 0xFF;
                sum[k][2] += pixels[k] & 0xFF;
            }
            ++count;
        }
    if (count == 0)
        return 0;
    uint32_t mean[2];
    for (int k = 0; k < 2; ++k)
        mean[k] = (uint32_t(sum[k][0] / count) << 16) | (uint32_t(sum[k][1] / count) << 8) | uint32_t(sum[k][2] / count);
    return colourDistance(mean[0], mean[1]);
}

void composite(Pixels& bottom, const Pixels& top, int x, int y)
{
    for (int row = 0; row < top.height; ++row)
        for (int col = 0; col < top.width; ++col) {
            const int bx = x + col, by = y + row;
            if (bx < 0 || by < 0 || bx >= bottom.width || by >= bottom.height)
                continue;
            const uint32_t t = top.at(col, row);
            const uint32_t a = t >> 24;
            if (a == 0)
                continue;
            uint32_t& b = bottom.argb[static_cast<size_t>(by) * static_cast<size_t>(bottom.width) + static_cast<size_t>(bx)];
            auto blend = [a](uint32_t over, uint32_t under) { return (over * a + under * (255 - a) + 127) / 255; };
            const uint32_t ba = b >> 24;
            const uint32_t outA = a + ba * (255 - a) / 255;
            b = (outA << 24) | (blend((t >> 16) & 0xFF, (b >> 16) & 0xFF) << 16) |
                (blend((t >> 8) & 0xFF, (b >> 8) & 0xFF) << 8) | blend(t & 0xFF, b & 0xFF);
        }
}

} // namespace FarwanderArt
