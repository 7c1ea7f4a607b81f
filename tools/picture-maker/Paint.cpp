/*
 * Does the colour arithmetic, path building, lit filling and pixel conversion that the drawing
 * code stands on. Colours are doubles from 0 to 1 and become bytes only in packed. The path
 * builders append to cairo's current path and leave the painting to the caller, while shade and
 * shadeFrom paint the path and keep it, so the caller must start a new path before the next shape.
 * Cairo stores premultiplied pixels and Pixels holds plain ones, so Canvas::pixels and paintPixels
 * convert in opposite directions.
 */
#include "Paint.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace FarwanderArt {

// Takes the value as 0xRRGGBB; the masks drop whatever lies above 24 bits. 0x8A5A30 gives 138/255,
// 90/255 and 48/255.
Colour hex(unsigned value)
{
    return {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0};
}

// Linear in each channel: t = 0 gives a, t = 1 gives b. Nothing is clamped, so a t outside that
// range runs past the two colours.
Colour mix(const Colour& a, const Colour& b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Covers the share t of the way to white: a channel of 0.2 lightened by 0.35 becomes 0.2 + 0.8 *
// 0.35 = 0.48.
Colour lighten(const Colour& c, double t)
{
    return mix(c, {1, 1, 1}, t);
}

// Comes down to scaling by 1 - t: a channel of 0.8 darkened by 0.25 becomes 0.6.
Colour darken(const Colour& c, double t)
{
    return mix(c, {0, 0, 0}, t);
}

// The three weights add up to 1, so a grey has its own value as luma.
double luma(const Colour& c)
{
    return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
}

// Opaque ARGB. Channels are clamped first, then rounded by the added 0.5: 0.5 gives 127.5 + 0.5 =
// 128.
uint32_t packed(const Colour& c)
{
    auto byte = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
    return 0xFF000000u | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

namespace {

struct Hsl {
    double h, s, l;
};

Hsl hslOf(const Colour& c)
{
    const double high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
    Hsl out{0, 0, (high + low) / 2};
    const double d = high - low;
    // A grey has no hue, and going on would divide by a spread near zero; it leaves with hue and
    // saturation 0 and its lightness set.
    if (d < 1e-9)
        return out;
    // The divisor is the widest spread a colour of this lightness can have, so the saturation runs
    // from 0 to 1.
    out.s = out.l <= 0.5 ? d / (high + low) : d / (2 - high - low);
    // The hue is counted in sixths of a turn from the strongest channel. The added 6 keeps reds
    // that lean to blue positive: (1, 0.2, 0.4) gives -0.25 + 6 = 5.75, which becomes 0.958 of a
    // turn.
    if (high == c.r)
        out.h = std::fmod((c.g - c.b) / d + 6, 6);
    else if (high == c.g)
        out.h = (c.b - c.r) / d + 2;
    else
        out.h = (c.r - c.g) / d + 4;
    out.h /= 6;
    return out;
}

Colour colourOf(const Hsl& hsl)
{
    auto channel = [](double p, double q, double t) {
        // Wraps the hue into one turn, so the callers may pass a third more or a third less
        // without checking.
        t = t - std::floor(t);
        if (t < 1.0 / 6)
            return p + (q - p) * 6 * t;
        if (t < 0.5)
            return q;
        if (t < 2.0 / 3)
            return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    // saturate and withLightness may hand over values past the ends; the clamp keeps the resulting
    // channels within 0 to 1.
    const double l = std::clamp(hsl.l, 0.0, 1.0), s = std::clamp(hsl.s, 0.0, 1.0);
    if (s < 1e-9)
        return {l, l, l};
    // q is the highest and p the lowest level a channel reaches, with the lightness midway:
    // lightness 0.5 at full saturation gives q = 1 and p = 0.
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
    return {channel(p, q, hsl.h + 1.0 / 3), channel(p, q, hsl.h), channel(p, q, hsl.h - 1.0 / 3)};
}

} // namespace

Colour withLightness(const Colour& c, double lightness)
{
    Hsl hsl = hslOf(c);
    hsl.l = lightness;
    return colourOf(hsl);
}

double lightnessOf(const Colour& c)
{
    return hslOf(c).l;
}

// A grey has saturation 0 and stays as it is whatever the factor; a product above 1 is cut in
// colourOf.
Colour saturate(const Colour& c, double factor)
{
    Hsl hsl = hslOf(c);
    hsl.s *= factor;
    return colourOf(hsl);
}

void source(cairo_t* cr, const Colour& c, double alpha)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void stop(cairo_pattern_t* pattern, double at, const Colour& c, double alpha)
{
    cairo_pattern_add_color_stop_rgba(pattern, at, c.r, c.g, c.b, alpha);
}

// The context is made from the surface, which works because surface is declared before cr and so
// is initialised first.
Canvas::Canvas(int w, int h) : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr(cairo_create(surface))
{
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
}

Canvas::~Canvas()
{
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

Pixels Canvas::pixels()
{
    // Finishes cairo's pending drawing; without it the bytes read below could be behind what was
    // drawn.
    cairo_surface_flush(surface);
    Pixels out;
    out.width = cairo_image_surface_get_width(surface);
    out.height = cairo_image_surface_get_height(surface);
    // A row may be padded, so rows are stepped by the stride in bytes and not by the width.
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
                // Undoes the premultiplication, rounded to nearest: a channel of 64 under alpha
                // 128 gives (64 * 255 + 64) / 128 = 128. The limit of 255 keeps a channel from
                // spilling into its neighbour's bits.
                auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
                value = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
            }
            out.argb[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] = value;
        }
    }
    return out;
}

// Paints a picture into a canvas, scaled into the box.
void paintPixels(cairo_t* cr, const Pixels& pixels, double x, double y, double w, double h, double alpha)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height);
    const int stride = cairo_image_surface_get_stride(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    for (int row = 0; row < pixels.height; ++row) {
        uint32_t* out = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(row) * stride);
        for (int col = 0; col < pixels.width; ++col) {
            const uint32_t p = pixels.at(col, row);
            const uint32_t a = p >> 24;
            // Premultiplies with rounding: 200 under alpha 128 gives (25600 + 127) / 255 = 100.
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            out[col] = (a << 24) | (pre((p >> 16) & 0xFF) << 16) | (pre((p >> 8) & 0xFF) << 8) | pre(p & 0xFF);
        }
    }
    // Cairo has to be told that the pixels were written behind its back before the surface is used
    // as a source.
    cairo_surface_mark_dirty(image);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / pixels.width, h / pixels.height);
    cairo_set_source_surface(cr, image, 0, 0);
    // The filter belongs to the source pattern, so it can be set only after the source has been.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(image);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Limits the radius to half of the shorter side, or opposite corner arcs would overlap: a box
    // of 10 x 4 asked for radius 8 gets 2.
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
    // The scaling holds only while the path is made. It is undone before painting, so a later
    // stroke has the same width all round. Neither radius may be 0, which cairo rejects as a
    // scale.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

// Takes x, y, x, y and so on and needs at least one pair; a last number without a partner is left
// out.
void polygon(cairo_t* cr, std::initializer_list<double> points)
{
    auto it = points.begin();
    cairo_new_sub_path(cr);
    cairo_move_to(cr, it[0], it[1]);
    for (size_t i = 2; i + 1 < points.size(); i += 2)
        cairo_line_to(cr, it[i], it[i + 1]);
    cairo_close_path(cr);
}

// Alternates outer and inner corners, pi / points apart: five points make ten corners 36 degrees
// apart. The default turn of -pi / 2 sets the first tip upright.
void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn)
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

namespace {

// Fills the current path with the pattern from a lighter shade of the colour through the colour
// to a darker one, keeps the path and lets the pattern go.
void fillLit(cairo_t* cr, cairo_pattern_t* light, const Colour& c, double alpha, double shades)
{
    stop(light, 0, lighten(c, shades), alpha);
    // The plain colour lies a little nearer the lit end than the dark one.
    stop(light, 0.45, c, alpha);
    stop(light, 1, darken(c, shades), alpha);
    cairo_set_source(cr, light);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(light);
}

} // namespace

void shade(cairo_t* cr, const Colour& c, double x, double y, double w, double h, double outline, double alpha)
{
    fillLit(cr,
            cairo_pattern_create_radial(x + w * 0.3, y + h * 0.25, 0, x + w * 0.3, y + h * 0.25, std::max(w, h) * 1.1),
            c, alpha, 0.35);
    // This stroke comes after the fill and is centred on the path, so half of it covers the fill's
    // rim.
    if (outline > 0) {
        source(cr, darken(c, 0.55), alpha);
        cairo_set_line_width(cr, outline);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
}

void shadeFrom(cairo_t* cr, const Colour& c, double lightAngle, double x, double y, double w, double h, double outline,
               double alpha, double outlineDarkness)
{
    // The outline first, twice as wide, and the fill over its inner half: a shape of several parts
    // shows one outline round all of them.
    if (outline > 0) {
        source(cr, darken(c, outlineDarkness), alpha);
        cairo_set_line_width(cr, outline * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    // The lit side lies against the light's travel.
    const double cx = x + w / 2, cy = y + h / 2, r = std::max(w, h) * 0.55;
    // The gradient runs along the light's travel and slightly past the box: for a box 100 wide and
    // angle 0 it goes from -5 to 105.
    const double dx = std::cos(lightAngle), dy = std::sin(lightAngle);
    fillLit(cr, cairo_pattern_create_linear(cx - dx * r, cy - dy * r, cx + dx * r, cy + dy * r), c, alpha, 0.3);
}

void glowAt(cairo_t* cr, double x, double y, double radius, const Colour& colour, double strength)
{
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, radius);
    stop(g, 0, colour, strength);
    stop(g, 1, colour, 0);
    cairo_set_source(cr, g);
    // Drops whatever path the caller had pending, which would otherwise be filled with the glow.
    cairo_new_path(cr);
    cairo_arc(cr, x, y, radius, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void darkenEdges(cairo_t* cr, double w, double h, double clear, double strength)
{
    // The full strength lies beyond the corners of a 1024 x 768 picture: with clear 320 a corner,
    // 640 from the middle, gets (640 - 320) / (778 - 320), about 0.7 of it.
    cairo_pattern_t* edge = cairo_pattern_create_radial(w / 2, h / 2, clear, w / 2, h / 2, w * 0.76);
    cairo_pattern_add_color_stop_rgba(edge, 0, 0, 0, 0.05, 0);
    cairo_pattern_add_color_stop_rgba(edge, 1, 0, 0, 0.05, strength);
    cairo_set_source(cr, edge);
    cairo_paint(cr);
    cairo_pattern_destroy(edge);
}

// A soft shadow of a path made by build, falling to the lower right.
void softShadow(cairo_t* cr, const std::function<void()>& build, double distance, double strength)
{
    // Four faint copies, the farthest first, deepen where they overlap and so soften the edge.
    // With distance 6 the farthest lies 6 to the right and 8 down. build runs four times and
    // should make the same path each time.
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

bool startsWith(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix compares unequal without reading past its end; an empty
    // prefix fits any text.
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace FarwanderArt
