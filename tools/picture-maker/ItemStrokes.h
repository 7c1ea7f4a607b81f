#pragma once

#include "Items.h"

#include <cmath>
#include <initializer_list>
#include <vector>

// The strokes the items' recipes are drawn with, in the 100 x 100 units of an item: bodies lit
// across their extent and outlined a shade darker, bars, lines, glints and rings. The recipes of
// the places' own things use them too, so that a thing is drawn as an item is.
namespace FarwanderArt {
namespace ItemStrokes {

inline constexpr double kOutline = 3.4;

// The current path filled with the colour lit across its extent, outlined a shade darker; the
// path is used up.
inline void body(cairo_t* cr, const ItemInk& ink, const Colour& c, double outline = kOutline)
{
    double x0, y0, x1, y1;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    if (ink.rim > 0 && outline > 0) {
        // The rim a little wider than an outline, so that it reads at the item's small size.
        source(cr, lighten(c, ink.rim));
        cairo_set_line_width(cr, outline * 2.4);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
        shadeFrom(cr, c, ink.light, x0, y0, x1 - x0, y1 - y0, 0, 1.0, ink.outline);
    } else {
        shadeFrom(cr, c, ink.light, x0, y0, x1 - x0, y1 - y0, outline, 1.0, ink.outline);
    }
    cairo_new_path(cr);
}

inline void flat(cairo_t* cr, const Colour& c, double alpha = 1.0)
{
    source(cr, c, alpha);
    cairo_fill(cr);
}

inline void line(cairo_t* cr, const Colour& c, double width, std::initializer_list<double> points)
{
    auto it = points.begin();
    cairo_new_path(cr);
    cairo_move_to(cr, it[0], it[1]);
    for (size_t i = 2; i + 1 < points.size(); i += 2)
        cairo_line_to(cr, it[i], it[i + 1]);
    source(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// A rounded bar from one point to another, as a path.
inline void barPath(cairo_t* cr, double x0, double y0, double x1, double y1, double width, double radius = -1)
{
    const double length = std::hypot(x1 - x0, y1 - y0);
    cairo_save(cr);
    cairo_translate(cr, x0, y0);
    cairo_rotate(cr, std::atan2(y1 - y0, x1 - x0));
    roundedRect(cr, 0, -width / 2, length, width, radius < 0 ? width / 2 : radius);
    cairo_restore(cr);
}

inline void bar(cairo_t* cr, const ItemInk& ink, const Colour& c, double x0, double y0, double x1, double y1, double width,
         double radius = -1)
{
    cairo_new_path(cr);
    barPath(cr, x0, y0, x1, y1, width, radius);
    body(cr, ink, c);
}

// An ellipse turned about its middle, as a sub-path.
inline void turnedEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, double turn)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, turn);
    ellipse(cr, 0, 0, rx, ry);
    cairo_restore(cr);
}

// A glint as a recipe draws it, with where the drawing stood: kept apart to be laid over the
// item after its light (ItemFinish: a shine that survives the dark).
struct KeptGlint {
    cairo_matrix_t matrix;
    double x, y, rx, ry, alpha;
};
// While set, the glints are kept here instead of drawn.
inline thread_local std::vector<KeptGlint>* keptGlints = nullptr;

inline void glint(cairo_t* cr, double x, double y, double rx, double ry, double alpha = 0.55)
{
    if (keptGlints) {
        KeptGlint kept{{}, x, y, rx, ry, alpha};
        cairo_get_matrix(cr, &kept.matrix);
        keptGlints->push_back(kept);
        return;
    }
    cairo_new_path(cr);
    ellipse(cr, x, y, rx, ry);
    cairo_set_source_rgba(cr, 1, 1, 1, alpha);
    cairo_fill(cr);
}

inline void ring(cairo_t* cr, double cx, double cy, double outer, double inner)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, outer, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, cx, cy, inner, 2 * kPi, 0);
}

inline Colour dark(const Colour& c, double t = 0.45)
{
    return darken(c, t);
}

inline const Colour kWhite{0.97, 0.96, 0.93};
inline const Colour kInk{0.12, 0.1, 0.12};
inline const Colour kWood = hex(0x8A5A30);
inline const Colour kGreen = hex(0x3E8A2E);
inline const Colour kSteel = hex(0xB8C0C8);

} // namespace ItemStrokes
} // namespace FarwanderArt
