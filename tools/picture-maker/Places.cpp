/*
 * Paints the picture of a place with cairo and hands it back as pixels, either a whole layer, a
 * window of the middle layer in front of a given depth, or a single prop. Colours come first:
 * placeColours turns the palette, the plan and the hour into the set that the drawing below reads.
 * Props are looked up by kind in a table of recipes, which draw in fractions of the prop's box
 * through a Painter. Layers and windows then go through lightPicture, which works on finished
 * pixels in screen coordinates, so a window matches the layer it was cut from. Props and clutter
 * roll dice seeded from their own seeds, so the rolls of one do not shift another's.
 */
#include "Places.h"

#include "Items.h"
#include "PixelFigures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace FarwanderArt {

using FarwanderData::Location;
using FarwanderData::PlannedProp;
using FarwanderData::ScenePlan;

namespace {

// The night form of a colour: a little darker and cooler, its hue kept; the dark itself comes
// from the night's light (lightPicture).
Colour nightOf(const Colour& c)
{
    // The darkening comes before the mix, so the blue is added at full value: a grey of 0.5 falls
    // to 0.42 and then becomes about (0.376, 0.38, 0.42).
    const Colour cool = mix(darken(c, 0.16), Colour{0.2, 0.22, 0.42}, 0.2);
    // The mix towards one bluish colour dulls strong colours; the factor gives a little of that
    // back.
    return saturate(cool, 1.05);
}

// The colour of lit panes, bulbs and halos. It is used as it stands and not passed through
// nightOf, so that it stays bright among colours that were darkened.
const Colour kLampLight{1.0, 0.84, 0.46};

// Draws one prop in its box: helpers give screen points from fractions of the box.
struct Painter {
    cairo_t* cr;
    // The prop's box in the units of the canvas; the helpers below map fractions onto it.
    double x, y, w, h;
    // The colours and the dice are held by reference, so a Painter must not outlive the call that
    // made it.
    const PlaceColours& c;
    // A recipe takes its rolls in sequence. Adding, dropping or moving one roll changes the random
    // details that come after it in the same prop.
    Dice& dice;

    // X and Y give positions, W and H lengths: in a box at x = 100 with width 200, X(0.25) is 150
    // and W(0.25) is 50. Fractions below 0 or above 1 are allowed and reach outside the box, as
    // the window's frame does.
    double X(double f) const { return x + f * w; }
    double Y(double f) const { return y + f * h; }
    double W(double f) const { return f * w; }
    double H(double f) const { return f * h; }
    // A line grows with the shorter side of the box but stays between 1.2 and 3: a side of 60
    // gives 1.2, a side of 120 gives 2 and a side of 300 gives 3.
    double line() const { return std::clamp(std::min(w, h) / 60.0, 1.2, 3.0); }

    // The current path, lit and outlined, used up.
    void fill(const Colour& colour, double alpha = 1.0)
    {
        // The light is spread over the bounds of the path itself, so a small part gets the full
        // range from lit to dark instead of a slice of the whole prop's shading.
        double x0, y0, x1, y1;
        cairo_path_extents(cr, &x0, &y0, &x1, &y1);
        shadeFrom(cr, colour, c.lightAngle, x0, y0, x1 - x0, y1 - y0, line(), alpha);
        // shadeFrom keeps the path. If it stayed, the next shape would be added to it and this one
        // would be filled again in the next colour. Parts added before one fill, on the other
        // hand, are meant to share a single outline.
        cairo_new_path(cr);
    }
    // Neither shading nor outline: for glass, shine, openings and light. cairo_fill uses the path
    // up, so a shape needed again has to be built again.
    void flat(const Colour& colour, double alpha = 1.0)
    {
        source(cr, colour, alpha);
        cairo_fill(cr);
    }
    // Cap and join are set here because they belong to the context and would otherwise be whatever
    // the last drawing left. The round cap lengthens an open line by half its width at both ends.
    void stroke(const Colour& colour, double width, double alpha = 1.0)
    {
        source(cr, colour, alpha);
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    // Adds to the current path without starting a new one. The radius is in canvas units, not a
    // fraction, and roundedRect limits it to half the shorter side, so recipes may ask for more
    // than fits.
    void rect(double fx, double fy, double fw, double fh, double radius = 0)
    {
        roundedRect(cr, X(fx), Y(fy), W(fw), H(fh), radius);
    }
    // Takes the left, the top and the size of the box round the oval, not its centre, so it is
    // called with the same numbers as rect.
    void oval(double fx, double fy, double fw, double fh)
    {
        ellipse(cr, X(fx + fw / 2), Y(fy + fh / 2), W(fw / 2), H(fh / 2));
    }
    // The corners are pairs of fractions; the shape is closed by itself and joins the current path
    // as a part of its own.
    void poly(std::initializer_list<double> fractions)
    {
        auto it = fractions.begin();
        cairo_new_sub_path(cr);
        for (size_t i = 0; i + 1 < fractions.size(); i += 2) {
            if (i == 0)
                cairo_move_to(cr, X(it[i]), Y(it[i + 1]));
            else
                cairo_line_to(cr, X(it[i]), Y(it[i + 1]));
        }
        cairo_close_path(cr);
    }
    // Starts a new path, so a shape still waiting for its fill would be lost: fill first, then
    // draw segments. The width is in canvas units.
    void segment(double fx0, double fy0, double fx1, double fy1, const Colour& colour, double width)
    {
        cairo_new_path(cr);
        cairo_move_to(cr, X(fx0), Y(fy0));
        cairo_line_to(cr, X(fx1), Y(fy1));
        stroke(colour, width);
    }
    // A window that glows at night.
    void pane(double fx, double fy, double fw, double fh, const Colour& frame)
    {
        rect(fx, fy, fw, fh, 2);
        if (c.night)
            flat(kLampLight, 0.9);
        else
            flat(mix(c.sky, Colour{1, 1, 1}, 0.3));
        // The glass has used the path up, so the same rectangle is made once more for the frame.
        // The bars come last and lie over the glass.
        rect(fx, fy, fw, fh, 2);
        stroke(frame, line() * 1.2);
        segment(fx + fw / 2, fy, fx + fw / 2, fy + fh, frame, line());
        segment(fx, fy + fh / 2, fx + fw, fy + fh / 2, frame, line());
    }
};

// The wood that many recipes share. The night form is taken here because this colour does not come
// from the palette.
Colour wood(const PlaceColours& c)
{
    return c.night ? nightOf(hex(0x8A5A30)) : hex(0x8A5A30);
}

// For the recipes' fixed colours. The colours of the place in c have been through nightOf in
// placeColours already, so passing them through here as well would darken them twice.
Colour tint(const PlaceColours& c, unsigned rgb)
{
    return c.night ? nightOf(hex(rgb)) : hex(rgb);
}

// Far shapes along the horizon, paled by the distance.
void hillsBand(Painter& p, const std::string& kind)
{
    cairo_t* cr = p.cr;
    const PlaceColours& c = p.c;
    // Distance is shown by mixing ground into sky; the two rows then lean to either side of this
    // colour.
    const Colour farColour = mix(c.sky, c.ground, c.night ? 0.5 : 0.45);
    // The back row first, paler and higher, then the front row, closer to the ground's colour and
    // 0.3 of the band lower, so that it covers the feet of the first.
    for (int row = 0; row < 2; ++row) {
        const Colour colour = row ? mix(farColour, c.ground, 0.35) : mix(farColour, c.sky, 0.25);
        cairo_new_path(cr);
        cairo_move_to(cr, p.x, p.Y(1));
        const int humps = kind == "peaks" ? 7 : kind == "scrap heap" ? 9 : 5;
        double px = p.x;
        // Runs one hump past the right edge: with 5 humps the last one ends at 6/5 of the width,
        // so a roll of -30 leaves no gap there on a band wider than 150.
        for (int i = 0; i <= humps; ++i) {
            const double nx = p.x + p.w * (i + 1) / humps + p.dice.range(-30, 30);
            const double top = p.Y(row * 0.3 + p.dice.range(0.05, 0.4));
            if (kind == "peaks" || kind == "scrap heap") {
                // A straight-sided summit about midway between two valleys; the sideways roll
                // keeps the slopes uneven. The valleys lie at 0.65 of the band in the back row and
                // at 0.8 in the front row.
                cairo_line_to(cr, (px + nx) / 2 + p.dice.range(-20, 20), top);
                cairo_line_to(cr, nx, p.Y(0.65 + row * 0.15));
            } else {
                // Both control points share one height, which makes a round hump with steep
                // shoulders. The curve itself stays below that height.
                cairo_curve_to(cr, px + (nx - px) * 0.2, top, px + (nx - px) * 0.8, top, nx, p.Y(0.7 + row * 0.1));
            }
            px = nx;
        }
        // Leads the outline past the right edge and down to the foot, so that closing it runs
        // along the bottom of the band.
        cairo_line_to(cr, p.X(1) + 40, p.Y(1));
        cairo_close_path(cr);
        if (kind == "candy hills") {
            // The front row takes less sky, 0.30 against 0.45, and so looks nearer. The fill keeps
            // the path because the clip for the stripes needs it.
            source(cr, mix(row ? c.thing1 : c.thing2, c.sky, 0.45 - row * 0.15));
            cairo_fill_preserve(cr);
            cairo_save(cr);
            cairo_clip(cr);
            // A stripe leans 200 to the right from foot to top, so the first starts 200 left of
            // the band; otherwise the upper left corner would stay bare. Stripes are 22 wide and
            // 46 apart.
            for (double sx = p.x - 200; sx < p.X(1); sx += 46) {
                cairo_move_to(cr, sx, p.Y(1));
                cairo_line_to(cr, sx + 22, p.Y(1));
                cairo_line_to(cr, sx + 222, p.y);
                cairo_line_to(cr, sx + 200, p.y);
                cairo_close_path(cr);
            }
            source(cr, Colour{1, 1, 1}, c.night ? 0.12 : 0.3);
            cairo_fill(cr);
            // Lifts the clip, or the second row would be cut to the shape of the first.
            cairo_restore(cr);
            cairo_new_path(cr);
        } else {
            source(cr, colour);
            cairo_fill(cr);
        }
        if (kind == "peaks") {
            // Snow caps.
            for (int s = 0; s < 5; ++s) {
                const double sx = p.X(p.dice.range(0.05, 0.95)), sy = p.Y(p.dice.range(0.1, 0.35));
                polygon(cr, {sx, sy, sx + 34, sy + 30, sx + 12, sy + 24, sx - 6, sy + 34, sx - 30, sy + 28});
                source(cr, mix(Colour{1, 1, 1}, c.sky, 0.25), 0.8);
                cairo_fill(cr);
            }
        }
    }
}

// Twenty-six trees from edge to edge, standing on the foot of the band, their heights rolled
// between 0.45 and 1 of it. Pines are triangles nearly half as wide as high, the others slim
// columns with round ends.
void treeline(Painter& p, bool pines)
{
    for (int t = 0; t < 26; ++t) {
        const double tx = p.X(t / 25.0) + p.dice.range(-20, 20), th = p.H(p.dice.range(0.45, 1.0));
        const double tw = th * (pines ? 0.45 : 0.12);
        cairo_new_path(p.cr);
        if (pines)
            polygon(p.cr, {tx, p.Y(1) - th, tx + tw / 2, p.Y(1), tx - tw / 2, p.Y(1)});
        else
            roundedRect(p.cr, tx - tw / 2, p.Y(1) - th, tw, th, tw / 2);
        // Each tree takes its own share of sky colour, so that neighbours stand apart without
        // outlines.
        source(p.cr, mix(p.c.thing1, p.c.sky, 0.45 + 0.2 * p.dice.unit()));
        cairo_fill(p.cr);
    }
}

using PropDraw = std::function<void(Painter&)>;

// A blade of grass or a leaf from a foot to a tip, as a filled shape.
void blade(Painter& p, double fx, double fy, double tipx, double tipy, double width, const Colour& colour)
{
    cairo_t* cr = p.cr;
    cairo_new_path(cr);
    // The width is half the foot's width and is in canvas units: with 7 the foot is 14 wide. One
    // curve climbs to the tip and the other comes back down, so the blade narrows upwards.
    cairo_move_to(cr, p.X(fx) - width, p.Y(fy));
    cairo_curve_to(cr, p.X(fx) - width, p.Y((fy + tipy) / 2), p.X((fx + tipx) / 2), p.Y(tipy + 0.1), p.X(tipx),
                   p.Y(tipy));
    cairo_curve_to(cr, p.X((fx + tipx) / 2) + width, p.Y(tipy + 0.15), p.X(fx) + width, p.Y((fy + tipy) / 2),
                   p.X(fx) + width, p.Y(fy));
    cairo_close_path(cr);
    p.fill(colour);
}

// A fern's fronds fanned out from the middle of the foot, from far left to far right, every other
// one lighter: `spread` is how far they reach sideways, `drop` how much lower the outer ones end.
void fern(Painter& p, int fronds, double spread, double drop, double width)
{
    for (int f = 0; f < fronds; ++f) {
        // Spreads the fronds evenly from -0.9 to 0.9, which takes at least two of them: seven lie
        // 0.3 apart. With spread 0.55 and drop 0.45 the outermost ends 0.495 from the middle at a
        // height of 0.05 + 0.9 * 0.45 = 0.455.
        const double tip = -0.9 + f * 1.8 / (fronds - 1);
        blade(p, 0.5, 1, 0.5 + tip * spread, 0.05 + std::fabs(tip) * drop, width,
              f % 2 ? p.c.thing1 : lighten(p.c.thing1, 0.12));
    }
}

// Adds a toothed wheel with a round hole to the path and leaves the filling to the caller.
void cogPath(cairo_t* cr, double cx, double cy, double r, int teeth)
{
    cairo_new_sub_path(cr);
    // Four corners make a tooth and its gap, two on the full radius and two at 0.84 of it: ten
    // teeth give 40 corners, 9 degrees apart.
    for (int i = 0; i < teeth * 4; ++i) {
        const double a = i * kPi * 2 / (teeth * 4);
        const double rr = (i / 2) % 2 ? r * 0.84 : r;
        if (i == 0)
            cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else
            cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    // The hole runs against the direction of the rim, so it stays open under the winding rule as
    // well as under the even-odd rule.
    cairo_arc_negative(cr, cx, cy, r * 0.3, 2 * kPi, 0);
}

// Books standing on a shelf between two points, in the place's colours.
void books(Painter& p, double fx0, double fx1, double fy, double fh)
{
    // The books fill the stretch from left to right, their feet at fy; fh is the height they are
    // measured by, of which a book takes between 0.6 and 0.95.
    double bx = p.X(fx0);
    const Colour colours[] = {p.c.thing1, p.c.thing2, p.c.thing3, mix(p.c.thing1, p.c.thing3, 0.5),
                              tint(p.c, 0x6A3A2A)};
    // No book starts in the last 6 units. One begun just before that may still run past fx1, by
    // less than 15: 15 for the widest book and 6 for its lean, less those 6.
    while (bx < p.X(fx1) - 6) {
        const double bw = p.dice.range(7, 15), bh = p.H(fh) * p.dice.range(0.6, 0.95);
        // One book in ten leans: its top is moved 6 to the right, and the next book starts that
        // much later so that the two do not cross.
        const double lean = p.dice.chance(0.1) ? 6 : 0;
        cairo_new_path(p.cr);
        polygon(p.cr, {bx, p.Y(fy), bx + bw, p.Y(fy), bx + bw + lean, p.Y(fy) - bh, bx + lean, p.Y(fy) - bh});
        // The 5 is the length of the array above; the two have to change together.
        p.fill(colours[p.dice.next() % 5]);
        bx += bw + lean + 1;
    }
}

// The recipes by the kind of the prop, built at the first call and kept. A recipe starts with an
// empty path and with the flip and the clip of drawProp in force, and draws in order from back to
// front. What it leaves set in the context ends with drawProp's restore, but within the recipe a
// changed fill rule, dash or clip has to be put back before the next shape that does not want it.
const std::map<std::string, PropDraw>& propDrawings()
{
    static const std::map<std::string, PropDraw> table = {
        {"hills", [](Painter& p) { hillsBand(p, "hills"); }},
        {"candy hills", [](Painter& p) { hillsBand(p, "candy hills"); }},
        {"peaks", [](Painter& p) { hillsBand(p, "peaks"); }},
        {"scrap heap",
         [](Painter& p) {
             // The ridge uses its rolls first; the loose plates then lie over both its rows, paled
             // by the same sky.
             hillsBand(p, "scrap heap");
             for (int j = 0; j < 30; ++j) {
                 cairo_new_path(p.cr);
                 const double jx = p.X(p.dice.unit()), jy = p.Y(p.dice.range(0.45, 0.95));
                 roundedRect(p.cr, jx, jy, p.dice.range(10, 30), p.dice.range(6, 16), 2);
                 source(p.cr, mix(p.dice.chance(0.5) ? p.c.thing1 : p.c.thing2, p.c.sky, 0.45), 0.8);
                 cairo_fill(p.cr);
             }
         }},
        {"far pines", [](Painter& p) { treeline(p, true); }},
        {"giant grass",
         [](Painter& p) {
             // The feet stand on the bottom of the band and the tips end in its upper half, so
             // that the blades read as tall ones far away.
             for (int b = 0; b < 22; ++b) {
                 const double bx = p.dice.unit();
                 blade(p, bx, 1.0, bx + p.dice.range(-0.06, 0.06), p.dice.range(0.0, 0.5), p.dice.range(8, 16),
                       mix(p.c.thing1, p.c.sky, p.dice.range(0.25, 0.5)));
             }
         }},
        {"reef",
         [](Painter& p) {
             hillsBand(p, "hills");
             for (int k = 0; k < 16; ++k) {
                 const double kx = p.X(p.dice.unit()), top = p.Y(p.dice.range(0.1, 0.6));
                 cairo_new_path(p.cr);
                 // A column runs from its rolled top down to the foot of the band. Radius 5 on a
                 // width of 10 makes the ends fully round.
                 roundedRect(p.cr, kx, top, 10, p.Y(1) - top, 5);
                 source(p.cr, mix(p.dice.chance(0.5) ? p.c.thing1 : p.c.thing3, p.c.sky, 0.55));
                 cairo_fill(p.cr);
             }
         }},
        {"light rays",
         [](Painter& p) {
             for (int r = 0; r < 6; ++r) {
                 const double rx = p.X(p.dice.range(0.05, 0.95));
                 cairo_new_path(p.cr);
                 // A ray widens from 40 at the top to 80 at the foot and slants to the right: from
                 // rx - 20 and rx + 20 down to rx + 10 and rx + 90.
                 polygon(p.cr, {rx - 20, p.y, rx + 20, p.y, rx + 90, p.Y(1), rx + 10, p.Y(1)});
                 // Fades the ray out down to the foot of the band, so that no lower edge shows.
                 cairo_pattern_t* fade = cairo_pattern_create_linear(0, p.y, 0, p.Y(1));
                 stop(fade, 0, p.c.light, 0.35);
                 stop(fade, 1, p.c.light, 0);
                 cairo_set_source(p.cr, fade);
                 cairo_fill(p.cr);
                 cairo_pattern_destroy(fade);
             }
         }},
        {"rooftops",
         [](Painter& p) {
             // Starts a little left of the band, and goes on until a house begins beyond its right
             // edge, so that the row has no bare ends.
             double rx = p.x - 20;
             while (rx < p.X(1)) {
                 const double bw = p.dice.range(90, 150), bh = p.H(p.dice.range(0.45, 0.85));
                 const Colour wall = mix(p.dice.chance(0.5) ? p.c.thing1 : p.c.thing3, p.c.sky, 0.35);
                 cairo_new_path(p.cr);
                 cairo_rectangle(p.cr, rx, p.Y(1) - bh, bw, bh);
                 p.fill(wall);
                 // The roof comes after the wall: it starts 2 below the wall's top to hide the
                 // seam and juts out 8 on either side. Its height follows the width of the house,
                 // at 0.4 of it.
                 polygon(p.cr,
                         {rx - 8, p.Y(1) - bh + 2, rx + bw / 2, p.Y(1) - bh - bw * 0.4, rx + bw + 8, p.Y(1) - bh + 2});
                 p.fill(mix(p.c.thing2, p.c.sky, 0.3));
                 cairo_new_path(p.cr);
                 cairo_rectangle(p.cr, rx + bw * 0.65, p.Y(1) - bh - bw * 0.35, 12, 30);
                 p.fill(mix(p.c.thing1, p.c.sky, 0.2));
                 for (int wnd = 0; wnd < 2; ++wnd) {
                     // A second Painter with the wall as its box, so that the window is placed in
                     // fractions of this house. It shares the dice and the colours of the first.
                     Painter q{p.cr, rx, p.Y(1) - bh, bw, bh, p.c, p.dice};
                     q.pane(0.15 + wnd * 0.45, 0.2, 0.25, 0.22, darken(wall, 0.4));
                 }
                 // Houses may overlap by 6 or stand 10 apart. As a house is at least 90 wide, the
                 // step is positive and the loop ends.
                 rx += bw + p.dice.range(-6, 10);
             }
         }},
        {"cave arches",
         [](Painter& p) {
             for (int a = 0; a < 4; ++a) {
                 // The arches stand at 0, 0.29, 0.57 and 0.86 of the width, give or take 30, and
                 // are wide enough to overlap on a usual band.
                 const double ax = p.X(a / 3.5) + p.dice.range(-30, 30), aw = p.dice.range(240, 320);
                 cairo_new_path(p.cr);
                 cairo_move_to(p.cr, ax - aw / 2, p.Y(1));
                 cairo_curve_to(p.cr, ax - aw / 2, p.Y(0.1), ax + aw / 2, p.Y(0.1), ax + aw / 2, p.Y(1));
                 // Steps 40 inwards and returns along a lower curve, so that the shape is a band
                 // of stone with an open passage below.
                 cairo_line_to(p.cr, ax + aw / 2 - 40, p.Y(1));
                 cairo_curve_to(p.cr, ax + aw / 2 - 40, p.Y(0.35), ax - aw / 2 + 40, p.Y(0.35), ax - aw / 2 + 40,
                                p.Y(1));
                 cairo_close_path(p.cr);
                 p.fill(mix(p.c.sky, p.c.ground, 0.4));
             }
         }},
        {"stalactites",
         [](Painter& p) {
             for (int s = 0; s < 18; ++s) {
                 const double sx = p.X(p.dice.unit()), sw = p.dice.range(18, 40), sh = p.H(p.dice.range(0.3, 1.0));
                 cairo_new_path(p.cr);
                 // Hangs from the top of the band; the small roll at the tip keeps the cones from
                 // being mirror images of themselves.
                 polygon(p.cr, {sx - sw / 2, p.y, sx + sw / 2, p.y, sx + p.dice.range(-4, 4), p.y + sh});
                 p.fill(mix(p.c.sky, p.c.ground, 0.25));
             }
         }},
        {"balcony",
         [](Painter& p) {
             p.rect(0, 0.0, 1, 0.1);
             p.fill(p.c.thing1);
             // Thirty-six posts, from 0.01 to 0.99. They start at 0.1, where the upper rail ends,
             // and are 0.28 long, so that their feet meet the lower rail at 0.38.
             for (double bx = 0.01; bx < 1; bx += 0.028) {
                 cairo_new_path(p.cr);
                 p.rect(bx, 0.1, 0.012, 0.28, 3);
                 p.fill(lighten(p.c.thing1, 0.15));
             }
             p.rect(0, 0.38, 1, 0.06);
             p.fill(p.c.thing1);
             // Five openings with their middles at 0.1, 0.3 and so on to 0.9. They are 0.16 wide,
             // which leaves pillars of 0.04 between them.
             for (int a = 0; a < 5; ++a) {
                 cairo_new_path(p.cr);
                 const double ax = 0.1 + a * 0.2;
                 cairo_move_to(p.cr, p.X(ax - 0.08), p.Y(1));
                 cairo_line_to(p.cr, p.X(ax - 0.08), p.Y(0.62));
                 cairo_curve_to(p.cr, p.X(ax - 0.08), p.Y(0.42), p.X(ax + 0.08), p.Y(0.42), p.X(ax + 0.08), p.Y(0.62));
                 cairo_line_to(p.cr, p.X(ax + 0.08), p.Y(1));
                 cairo_close_path(p.cr);
                 p.fill(mix(p.c.thing2, p.c.sky, 0.5), 0.9);
             }
         }},
        {"window",
         [](Painter& p) {
             // The frame is larger than the box on purpose and the sill wider still. On the middle
             // layer the clip in drawProp cuts both back to the box and its narrow margin.
             p.rect(-0.05, -0.04, 1.1, 1.08, 6);
             p.fill(wood(p.c));
             p.pane(0.06, 0.06, 0.88, 0.86, darken(wood(p.c), 0.2));
             p.rect(-0.1, 0.94, 1.2, 0.07, 3);
             p.fill(lighten(wood(p.c), 0.1));
         }},
        {"city window",
         [](Painter& p) {
             p.rect(-0.02, -0.02, 1.04, 1.04, 4);
             p.fill(tint(p.c, 0x30343C));
             p.rect(0.03, 0.03, 0.94, 0.94);
             // The view behind the glass keeps the same dark gradient by day and by night; between
             // the two only the night form of its colours differs.
             cairo_pattern_t* night = cairo_pattern_create_linear(0, p.y, 0, p.Y(1));
             stop(night, 0, tint(p.c, 0x141A3A));
             stop(night, 1, tint(p.c, 0x5A3A6A));
             cairo_set_source(p.cr, night);
             cairo_fill(p.cr);
             cairo_pattern_destroy(night);
             for (int t = 0; t < 9; ++t) {
                 const double tx = p.dice.range(0.03, 0.85), tw = p.dice.range(0.08, 0.16), th = p.dice.range(0.3, 0.7);
                 p.rect(tx, 0.97 - th, tw, th);
                 p.flat(tint(p.c, 0x1E2030));
                 for (int l = 0; l < 8; ++l) {
                     // The offsets end short of the tower's size, so that a light stays on its
                     // tower: at the largest, tw - 0.02, the light of 0.012 ends 0.008 before the
                     // edge.
                     p.rect(tx + p.dice.range(0.01, tw - 0.02), 0.97 - th + p.dice.range(0.02, th - 0.04), 0.012,
                            0.012);
                     p.flat(p.c.light, 0.9);
                 }
             }
             for (double f : {0.5}) {
                 p.segment(f, 0.03, f, 0.97, tint(p.c, 0x30343C), p.line() * 3);
             }
             p.rect(-0.04, 0.96, 1.08, 0.05, 2);
             p.fill(p.c.thing1);
         }},
        {"blackboard",
         [](Painter& p) {
             p.rect(0, 0, 1, 0.94, 4);
             p.fill(wood(p.c));
             p.rect(0.04, 0.06, 0.92, 0.82);
             p.flat(p.c.thing1);
             const char* words[] = {"2 + 2 = 4", "A B C", "cat  hat"};
             cairo_select_font_face(p.cr, "DejaVu Sans", CAIRO_FONT_SLANT_ITALIC, CAIRO_FONT_WEIGHT_NORMAL);
             cairo_set_font_size(p.cr, p.H(0.12));
             // The lines of writing are added to one path and filled together as chalk. A line
             // starts 0.05 further right and 0.22 lower than the one before, and the font is 0.12
             // of the board's height, so the writing grows with the board.
             for (int l = 0; l < 3; ++l) {
                 cairo_move_to(p.cr, p.X(0.1 + l * 0.05), p.Y(0.25 + l * 0.22));
                 cairo_text_path(p.cr, words[l]);
             }
             p.flat(Colour{0.95, 0.95, 0.9}, 0.75);
             // The ledge comes after the writing and covers the lower edge of the frame.
             p.rect(-0.02, 0.9, 1.04, 0.1, 2);
             p.fill(lighten(wood(p.c), 0.15));
         }},
        {"world map",
         [](Painter& p) {
             p.rect(0, 0, 1, 1, 3);
             p.fill(tint(p.c, 0xE8D8A8));
             for (int l = 0; l < 5; ++l) {
                 cairo_new_path(p.cr);
                 ellipse(p.cr, p.X(p.dice.range(0.15, 0.85)), p.Y(p.dice.range(0.2, 0.8)),
                         p.W(p.dice.range(0.06, 0.16)), p.H(p.dice.range(0.08, 0.18)));
                 p.flat(mix(p.c.thing1, tint(p.c, 0x6A9A4A), 0.5), 0.9);
             }
             // The two thin lines are drawn after the lands, so that they run across them.
             p.segment(0.05, 0.5, 0.95, 0.5, p.c.thing3, 1);
             p.segment(0.5, 0.05, 0.5, 0.95, p.c.thing3, 1);
         }},
        {"clock face",
         [](Painter& p) {
             p.oval(0, 0, 1, 1);
             p.fill(p.c.thing1);
             p.oval(0.08, 0.08, 0.84, 0.84);
             // By night the dial itself is lit; by day it is a pale form of the place's light.
             p.flat(p.c.night ? kLampLight : lighten(p.c.light, 0.2), 0.95);
             // Twelve marks 30 degrees apart, from 0.34 to 0.40 of the box from the middle. The
             // dial's radius is 0.42, so they stay inside its edge.
             for (int t = 0; t < 12; ++t) {
                 const double a = t * kPi / 6;
                 p.segment(0.5 + 0.34 * std::cos(a), 0.5 + 0.34 * std::sin(a), 0.5 + 0.4 * std::cos(a),
                           0.5 + 0.4 * std::sin(a), p.c.deep, 3);
             }
             p.segment(0.5, 0.5, 0.5, 0.2, p.c.deep, 5);
             p.segment(0.5, 0.5, 0.72, 0.6, p.c.deep, 4);
         }},
        {"painted moon",
         [](Painter& p) {
             p.oval(0, 0, 1, 1);
             p.fill(tint(p.c, 0xF4EEC8));
             p.oval(0.3, 0.25, 0.2, 0.2);
             p.flat(tint(p.c, 0xD8D0A0));
             p.segment(0.5, -0.3, 0.5, 0.0, tint(p.c, 0x303030), 1.5);
         }},
        {"banner",
         [](Painter& p) {
             p.segment(-0.1, 0.02, 1.1, 0.02, tint(p.c, 0x5A3A22), 6);
             // The lower edge rises to 0.85 in the middle while the corners reach 1, which makes
             // the swallowtail.
             p.poly({0, 0.03, 1, 0.03, 1, 1, 0.5, 0.85, 0, 1});
             p.fill(mix(tint(p.c, 0x8A2A2A), p.c.thing2, 0.3));
             cairo_new_path(p.cr);
             // Both radii are taken from the width, so that the star keeps its shape in a tall
             // banner.
             star(p.cr, p.X(0.5), p.Y(0.4), p.W(0.3), p.W(0.13), 5);
             p.fill(p.c.thing2);
         }},
        {"torch",
         [](Painter& p) {
             p.poly({0.3, 0.35, 0.7, 0.35, 0.58, 1, 0.42, 1});
             p.fill(wood(p.c));
             // The flame climbs down one side and up the other and ends at its own starting point,
             // so it needs no closing. It reaches slightly above the box.
             cairo_move_to(p.cr, p.X(0.5), p.Y(-0.05));
             cairo_curve_to(p.cr, p.X(1.0), p.Y(0.2), p.X(0.8), p.Y(0.36), p.X(0.5), p.Y(0.36));
             cairo_curve_to(p.cr, p.X(0.2), p.Y(0.36), p.X(0.0), p.Y(0.2), p.X(0.5), p.Y(-0.05));
             // The fire's colour is taken raw and not tinted, so it is the same by day and by
             // night.
             p.flat(hex(0xF5A030));
         }},
        // The night's own lights where a place has none near its ground: a campfire out of doors, a
        // bulb hanging from the ceiling within.
        {"campfire",
         [](Painter& p) {
             for (double tilt : {-0.25, 0.25}) {
                 // The log is laid out about its own middle in a turned frame, and the frame is
                 // undone before the fill. Cairo keeps the path where it was made, while the
                 // shading is then worked out along the canvas, so both logs are lit from the same
                 // side.
                 cairo_save(p.cr);
                 cairo_translate(p.cr, p.X(0.5), p.Y(0.74));
                 cairo_rotate(p.cr, tilt);
                 roundedRect(p.cr, -p.W(0.45), -p.H(0.08), p.W(0.9), p.H(0.16), p.H(0.08));
                 cairo_restore(p.cr);
                 p.fill(wood(p.c));
             }
             // Largest flame first, the smaller and paler ones over it. h is the height above the
             // common foot at 0.78: the tall one tops out at 0.04, the innermost at 0.39.
             for (const auto& [x, h, colour] : {std::tuple<double, double, unsigned>{0.5, 0.74, 0xF07A20},
                                                {0.36, 0.47, 0xF5A030}, {0.64, 0.55, 0xF5A030},
                                                {0.5, 0.39, 0xFFE070}}) {
                 cairo_move_to(p.cr, p.X(x), p.Y(0.78 - h));
                 cairo_curve_to(p.cr, p.X(x + 0.2), p.Y(0.78 - h * 0.4), p.X(x + 0.14), p.Y(0.78), p.X(x), p.Y(0.78));
                 cairo_curve_to(p.cr, p.X(x - 0.14), p.Y(0.78), p.X(x - 0.2), p.Y(0.78 - h * 0.4), p.X(x),
                                p.Y(0.78 - h));
                 p.flat(hex(colour));
             }
         }},
        {"hanging bulb",
         [](Painter& p) {
             // The cord starts two box heights above the box, to reach a ceiling however high the
             // bulb hangs. On the middle layer the clip in drawProp keeps just the piece within
             // the box and its margin.
             p.segment(0.5, -2.0, 0.5, 0.4, darken(p.c.deep, 0.2), 2.5);
             p.rect(0.38, 0.34, 0.24, 0.14, 2);
             p.fill(hex(0x707070));
             // The glass starts above the lower edge of the socket, at 0.45 against 0.48, so that
             // no gap shows between them.
             p.oval(0.25, 0.45, 0.5, 0.45);
             p.flat(kLampLight);
         }},
        {"chandelier",
         [](Painter& p) {
             // As with the bulb, the chain starts above the box and is cut where the clip says.
             p.segment(0.5, -1.0, 0.5, 0.3, p.c.thing1, 3);
             cairo_new_path(p.cr);
             cairo_move_to(p.cr, p.X(0.05), p.Y(0.45));
             cairo_curve_to(p.cr, p.X(0.2), p.Y(0.85), p.X(0.8), p.Y(0.85), p.X(0.95), p.Y(0.45));
             p.stroke(p.c.thing1, 5);
             p.oval(0.38, 0.3, 0.24, 0.45);
             p.fill(p.c.thing1);
             // Candles at 0.08, 0.29, 0.50, 0.71 and 0.92. They are drawn after the arms and so
             // stand in front of them.
             for (int k = 0; k < 5; ++k) {
                 const double kx = 0.08 + k * 0.21;
                 p.rect(kx - 0.02, 0.22, 0.04, 0.2);
                 p.fill(tint(p.c, 0xF6F0E0));
                 cairo_new_path(p.cr);
                 ellipse(p.cr, p.X(kx), p.Y(0.16), p.W(0.025), p.H(0.06));
                 p.flat(kLampLight);
                 cairo_new_path(p.cr);
                 // A second, larger oval at a quarter of the strength makes the glimmer round the
                 // flame; it goes over the flame and the candle's top.
                 ellipse(p.cr, p.X(kx), p.Y(0.16), p.W(0.09), p.H(0.14));
                 p.flat(kLampLight, 0.25);
             }
             // The drops have a fixed size in canvas units and hang by turns a little lower.
             for (int d = 0; d < 7; ++d) {
                 cairo_new_path(p.cr);
                 ellipse(p.cr, p.X(0.2 + d * 0.1), p.Y(0.85 + (d % 2) * 0.06), 3, 5);
                 p.flat(Colour{0.85, 0.95, 1.0}, 0.85);
             }
         }},
        {"wall shelf",
         [](Painter& p) {
             // The box is no taller than the board and its brackets, so the books' height is given
             // as 2.2 box heights and they rise above it. They stand on 0.15, the top of the
             // board, which is drawn after them and covers their feet.
             books(p, 0.05, 0.55, 0.15, 2.2);
             p.rect(0, 0.15, 1, 0.35, 2);
             p.fill(wood(p.c));
             // Both brackets go into one path and are filled together below.
             p.poly({0.1, 0.5, 0.16, 0.5, 0.1, 1.4});
             p.poly({0.9, 0.5, 0.84, 0.5, 0.9, 1.4});
             p.fill(darken(wood(p.c), 0.15));
         }},
        {"sweet factory",
         [](Painter& p) {
             p.rect(0.72, 0.0, 0.12, 0.5);
             p.fill(p.c.thing1);
             for (int s = 0; s < 3; ++s) {
                 p.rect(0.72, 0.05 + s * 0.15, 0.12, 0.05);
                 p.flat(Colour{1, 1, 1}, 0.7);
             }
             p.rect(0.05, 0.3, 0.9, 0.7, 4);
             p.fill(mix(p.c.thing3, p.c.sky, 0.2));
             // A sawtooth roof of two gables that starts just below the wall's top, so that it
             // covers the edge.
             p.poly({0.0, 0.32, 0.25, 0.12, 0.5, 0.32, 0.75, 0.12, 1.0, 0.32});
             p.fill(p.c.thing2);
             // Three windows 0.16 wide at 0.14, 0.42 and 0.70, the same distance from either side
             // of the factory.
             for (int wnd = 0; wnd < 3; ++wnd)
                 p.pane(0.14 + wnd * 0.28, 0.45, 0.16, 0.17, darken(p.c.thing1, 0.3));
             p.rect(0.42, 0.72, 0.16, 0.28, 8);
             p.fill(p.c.thing1);
         }},
        {"cottage",
         [](Painter& p) {
             p.rect(0.7, 0.0, 0.09, 0.3);
             p.fill(tint(p.c, 0xA05A40));
             p.rect(0.06, 0.38, 0.88, 0.62);
             p.fill(tint(p.c, 0xF2E6D0));
             // The timbers are drawn before the roof, which hides their upper ends.
             for (double bx : {0.06, 0.36, 0.64, 0.92})
                 p.segment(bx, 0.38, bx, 1, p.c.thing2, 5);
             p.segment(0.06, 0.66, 0.94, 0.66, p.c.thing2, 4);
             p.poly({-0.04, 0.42, 0.5, 0.02, 1.04, 0.42});
             p.fill(p.c.thing1);
             // The strokes stand 0.07 apart at the eaves and 0.06 higher up, so they draw together
             // towards the ridge.
             for (int t = 0; t < 14; ++t)
                 p.segment(0.02 + t * 0.07, 0.4, 0.1 + t * 0.06, 0.22, darken(p.c.thing1, 0.2), 1.4);
             p.pane(0.6, 0.46, 0.24, 0.16, p.c.thing2);
             p.rect(0.14, 0.62, 0.16, 0.38, 3);
             p.fill(p.c.thing2);
         }},
        {"shop front",
         [](Painter& p) {
             p.rect(0, 0.0, 1, 1);
             p.fill(p.c.thing1);
             for (int r = 0; r < 10; ++r)
                 p.segment(0, 0.05 + r * 0.1, 1, 0.05 + r * 0.1, darken(p.c.thing1, 0.2), 1);
             p.rect(0.04, 0.42, 0.6, 0.26);
             // Lit like the panes of Painter::pane but without the crossbars, since this is one
             // large shop window.
             if (p.c.night)
                 p.flat(kLampLight, 0.9);
             else
                 p.flat(mix(p.c.sky, Colour{1, 1, 1}, 0.4));
             // Built again because the glass has used the path up.
             p.rect(0.04, 0.42, 0.6, 0.26);
             p.stroke(p.c.thing2, 4);
             p.rect(0.7, 0.42, 0.24, 0.58, 3);
             p.fill(p.c.thing2);
             for (int s = 0; s < 6; ++s) {
                 // One of six flaps of the awning, with straight sides to 0.4 and a point at 0.44
                 // in its middle: the first runs from 0 to 0.167 with its point at 0.083. The
                 // colours alternate.
                 p.poly({s / 6.0, 0.28, (s + 1) / 6.0, 0.28, (s + 1) / 6.0, 0.4, (s + 0.5) / 6.0, 0.44, s / 6.0, 0.4});
                 p.fill(s % 2 ? p.c.thing3 : p.c.thing2);
             }
             p.rect(0.1, 0.1, 0.8, 0.12, 3);
             p.fill(p.c.thing3);
         }},
        {"crane",
         [](Painter& p) {
             // The braces climb 0.12 at a time and rise by 0.06 from left to right. They come
             // before the two masts, whose wider lines cover their ends.
             for (int s = 0; s < 8; ++s)
                 p.segment(0.2, 1 - s * 0.12, 0.32, 0.94 - s * 0.12, p.c.thing1, 3);
             p.segment(0.2, 1, 0.2, 0.05, p.c.thing1, 6);
             p.segment(0.32, 1, 0.32, 0.05, p.c.thing1, 6);
             p.segment(0.0, 0.08, 1.0, 0.08, p.c.thing1, 7);
             p.segment(0.9, 0.08, 0.9, 0.5, tint(p.c, 0x303030), 2);
             p.rect(0.84, 0.5, 0.12, 0.06);
             p.fill(tint(p.c, 0x505050));
         }},
        {"flat tree",
         [](Painter& p) {
             // The prop that holds the flat tree up from behind is drawn first, so the trunk
             // covers its upper end.
             p.segment(0.2, 1, 0.5, 0.95, wood(p.c), 4);
             p.rect(0.44, 0.5, 0.12, 0.5);
             p.fill(wood(p.c));
             p.oval(0.05, 0.05, 0.9, 0.55);
             p.fill(p.c.thing3);
             for (int l = 0; l < 6; ++l) {
                 // Light patches give the crown leaves; they are painted flat, which suits a piece
                 // of painted scenery.
                 p.oval(p.dice.range(0.1, 0.7), p.dice.range(0.1, 0.45), 0.18, 0.1);
                 p.flat(lighten(p.c.thing3, 0.2), 0.7);
             }
         }},
        {"flat house",
         [](Painter& p) {
             p.rect(0.1, 0.35, 0.8, 0.65);
             p.fill(p.c.thing2);
             p.poly({0.0, 0.38, 0.5, 0.0, 1.0, 0.38});
             p.fill(p.c.thing1);
             p.pane(0.2, 0.48, 0.2, 0.2, darken(p.c.thing2, 0.4));
             p.rect(0.55, 0.6, 0.2, 0.4, 3);
             p.fill(darken(p.c.thing2, 0.3));
         }},
        {"tall shelves",
         [](Painter& p) {
             p.rect(0, 0, 1, 1, 2);
             p.fill(darken(wood(p.c), 0.15));
             p.rect(0.04, 0.02, 0.92, 0.96);
             p.flat(darken(wood(p.c), 0.5));
             // The boxes of a shelf are drawn first and the board after them, so it closes off
             // their feet. Boards are 0.26 apart and 0.03 thick, which leaves 0.23 for boxes of at
             // most 0.15.
             for (double s : {0.27, 0.53, 0.79}) {
                 for (int b = 0; b < 3; ++b) {
                     // A box starts in its own slot of 0.3, moved by at most 0.04, so the row
                     // stays loosely spaced instead of even.
                     const double bw = p.dice.range(0.18, 0.3), bx = 0.06 + b * 0.3 + p.dice.range(0, 0.04);
                     const double bh = p.dice.range(0.08, 0.15);
                     p.rect(bx, s - bh, bw, bh, 2);
                     p.fill(mix(tint(p.c, 0xC8A068), b == 1 ? p.c.thing2 : p.c.thing3, 0.3));
                     p.segment(bx + 0.02, s - bh * 0.5, bx + bw - 0.02, s - bh * 0.5, darken(tint(p.c, 0xC8A068), 0.3),
                               1);
                 }
                 p.rect(0.02, s, 0.96, 0.03);
                 p.fill(wood(p.c));
             }
             p.rect(0.02, 0.97, 0.96, 0.03);
             p.fill(wood(p.c));
         }},
        {"bookcase",
         [](Painter& p) {
             p.rect(0, 0, 1, 1, 2);
             p.fill(darken(wood(p.c), 0.1));
             p.rect(0.05, 0.03, 0.9, 0.95);
             p.flat(darken(wood(p.c), 0.55));
             // Books reach 0.95 * 0.2 = 0.19 at most, within the 0.23 left between two boards.
             // Raising the height needs fewer shelves, or the books would stand into the board
             // above.
             for (double s : {0.27, 0.53, 0.79, 0.97}) {
                 books(p, 0.06, 0.94, s, 0.2);
                 p.rect(0.03, s, 0.94, 0.03);
                 p.fill(wood(p.c));
             }
             p.rect(-0.03, 0, 1.06, 0.04, 2);
             p.fill(lighten(wood(p.c), 0.1));
         }},
        {"giant flower",
         [](Painter& p) {
             // Stem and leaf are two blades whose widths are in canvas units, so they do not
             // thicken with the box.
             blade(p, 0.5, 1, 0.5, 0.3, 4, mix(p.c.thing1, p.c.sky, 0.2));
             blade(p, 0.5, 0.8, 0.85, 0.55, 6, mix(p.c.thing1, p.c.sky, 0.2));
             cairo_new_path(p.cr);
             // The eight petals go into one path and share one outline. Their offsets use the
             // width in both directions, which keeps the flower round in a tall box.
             for (int k = 0; k < 8; ++k) {
                 const double a = k * kPi / 4;
                 ellipse(p.cr, p.X(0.5) + std::cos(a) * p.W(0.32), p.Y(0.22) + std::sin(a) * p.W(0.32), p.W(0.2),
                         p.W(0.2));
             }
             p.fill(mix(p.c.thing3, p.c.sky, 0.2));
             // The factor w / h turns a share of the width into one of the height, to keep the
             // disc round: in a box of 100 x 200 it is 0.36 * 100 = 36 wide and 0.18 * 200 = 36
             // high, centred on 0.22 like the petals.
             p.oval(0.32, 0.22 - 0.18 * p.w / p.h, 0.36, 0.36 * p.w / p.h);
             p.fill(mix(tint(p.c, 0xF2C830), p.c.sky, 0.2));
         }},
        {"pine",
         [](Painter& p) {
             p.rect(0.44, 0.78, 0.12, 0.22);
             p.fill(wood(p.c));
             for (int t = 0; t < 4; ++t) {
                 // From tier to tier the top moves down by 0.18 and the half width grows by 0.1.
                 // The last tier runs from 0.54 to 0.82 and, with a half width of 0.5, fills the
                 // box. A lower tier covers the foot of the one above it.
                 const double top = t * 0.18, bottom = 0.34 + t * 0.16, half = 0.2 + t * 0.1;
                 p.poly({0.5, top, 0.5 + half, bottom, 0.5 - half, bottom});
                 p.fill(p.c.thing1);
                 // The snow is a sliver on the right side of the tier, set in a little so that the
                 // outline stays visible.
                 p.poly({0.5, top + 0.02, 0.5 + half * 0.9, bottom - 0.01, 0.5 + half * 0.2, bottom - 0.04});
                 p.flat(Colour{1, 1, 1}, p.c.night ? 0.35 : 0.75);
             }
         }},
        {"candy jar",
         [](Painter& p) {
             // Glass first, then the sweets, then the outline and the shine over them, so that the
             // sweets appear to lie inside.
             p.rect(0.05, 0.12, 0.9, 0.86, 14);
             p.flat(mix(p.c.sky, Colour{1, 1, 1}, 0.5), 0.6);
             for (int s = 0; s < 16; ++s) {
                 // The rolls leave room for the sweet's own size: 0.72 + 0.16 = 0.88 and 0.82 +
                 // 0.12 = 0.94, both within the glass.
                 p.oval(p.dice.range(0.12, 0.72), p.dice.range(0.45, 0.82), 0.16, 0.12);
                 p.fill(s % 3 == 0 ? p.c.thing1 : s % 3 == 1 ? p.c.thing2 : p.c.thing3);
             }
             p.rect(0.05, 0.12, 0.9, 0.86, 14);
             p.stroke(darken(p.c.sky, 0.3), p.line() * 1.5);
             p.rect(0.2, 0.0, 0.6, 0.14, 5);
             p.fill(p.c.thing1);
             p.rect(0.16, 0.2, 0.08, 0.5, 4);
             p.flat(Colour{1, 1, 1}, 0.5);
         }},
        {"cupcake",
         [](Painter& p) {
             p.poly({0.12, 0.5, 0.88, 0.5, 0.78, 1, 0.22, 1});
             p.fill(p.c.thing2);
             // The pleats follow the paper case as it narrows: they are 0.13 apart at the top and
             // 0.10 at the foot.
             for (int r = 0; r < 6; ++r)
                 p.segment(0.18 + r * 0.13, 0.52, 0.24 + r * 0.1, 0.98, darken(p.c.thing2, 0.2), 2);
             cairo_new_path(p.cr);
             // The three layers of icing share one path and so one outline.
             p.oval(0.05, 0.28, 0.9, 0.34);
             p.oval(0.16, 0.12, 0.68, 0.3);
             p.oval(0.3, 0.0, 0.4, 0.22);
             p.fill(lighten(p.c.thing1, 0.4));
             p.oval(0.42, 0.0, 0.16, 0.14);
             p.fill(p.c.thing1);
         }},
        {"gumdrops",
         [](Painter& p) {
             for (int g = 0; g < 9; ++g) {
                 // Five below and four above. The integer division g / 5 moves the upper row by
                 // half a step, 0.09: the first of them starts at 0.13, between the first two of
                 // the lower row.
                 const double gx = 0.04 + (g % 5) * 0.18 + (g / 5) * 0.09, gy = g < 5 ? 0.45 : 0.05;
                 cairo_new_path(p.cr);
                 cairo_move_to(p.cr, p.X(gx), p.Y(gy + 0.52));
                 cairo_curve_to(p.cr, p.X(gx), p.Y(gy - 0.05), p.X(gx + 0.22), p.Y(gy - 0.05), p.X(gx + 0.22),
                                p.Y(gy + 0.52));
                 cairo_close_path(p.cr);
                 p.fill(g % 3 == 0 ? p.c.thing1 : g % 3 == 1 ? p.c.thing2 : p.c.thing3);
                 for (int d = 0; d < 5; ++d) {
                     cairo_new_path(p.cr);
                     // Grains of sugar, with a fixed size in canvas units; their rolls stay in
                     // from the sides of the gumdrop.
                     ellipse(p.cr, p.X(gx + p.dice.range(0.04, 0.18)), p.Y(gy + p.dice.range(0.1, 0.45)), 1.3, 1.3);
                     p.flat(Colour{1, 1, 1}, 0.8);
                 }
             }
         }},
        {"toffee vat",
         [](Painter& p) {
             p.rect(0.02, 0.1, 0.96, 0.9, 16);
             p.fill(tint(p.c, 0xB08A60));
             // The rim first and the toffee in it as a smaller oval, so that a ring of rim remains
             // visible.
             p.oval(0.02, 0.04, 0.96, 0.2);
             p.fill(tint(p.c, 0x8A5A30));
             p.oval(0.08, 0.07, 0.84, 0.13);
             p.flat(tint(p.c, 0xC8783A));
             for (int b = 0; b < 3; ++b)
                 p.segment(0.02, 0.35 + b * 0.25, 0.98, 0.35 + b * 0.25, darken(tint(p.c, 0xB08A60), 0.25), 3);
             p.rect(0.8, 0.5, 0.17, 0.08, 3);
             p.fill(p.c.thing1);
         }},
        {"snowman",
         [](Painter& p) {
             // Body, then head, so that the head overlaps the body; the nose and the hat follow on
             // top of both.
             p.oval(0.05, 0.42, 0.9, 0.58);
             p.fill(tint(p.c, 0xF4F8FF));
             p.oval(0.18, 0.16, 0.64, 0.38);
             p.fill(tint(p.c, 0xF4F8FF));
             p.poly({0.5, 0.3, 0.75, 0.33, 0.5, 0.36});
             p.fill(tint(p.c, 0xF08030));
             // A knitted hat with a bobble, no hat a player may be sent to find.
             p.oval(0.27, 0.05, 0.46, 0.24);
             p.fill(p.c.thing3);
             p.rect(0.25, 0.17, 0.5, 0.06, 3);
             p.fill(lighten(p.c.thing3, 0.3));
             p.oval(0.44, 0.0, 0.12, 0.09);
             p.fill(tint(p.c, 0xF4F8FF));
             p.segment(0.15, 0.55, 0.02, 0.42, wood(p.c), 3);
             p.segment(0.85, 0.55, 0.98, 0.4, wood(p.c), 3);
         }},
        {"sled",
         [](Painter& p) {
             p.rect(0.08, 0.28, 0.8, 0.2, 3);
             p.fill(p.c.thing3);
             for (double f : {0.2, 0.7})
                 p.segment(f, 0.48, f, 0.8, p.c.thing2, 4);
             // The runner is one open line whose front end curls up and back, drawn as a stroke so
             // that its thickness stays even.
             cairo_new_path(p.cr);
             cairo_move_to(p.cr, p.X(0.02), p.Y(0.85));
             cairo_line_to(p.cr, p.X(0.88), p.Y(0.85));
             cairo_curve_to(p.cr, p.X(1.0), p.Y(0.85), p.X(1.0), p.Y(0.5), p.X(0.9), p.Y(0.5));
             p.stroke(p.c.thing2, 5);
         }},
        {"drift",
         [](Painter& p) {
             // The heap's foot is cut straight where it meets the ground: the clip is set before
             // the heap's path is made, which it would use up.
             cairo_save(p.cr);
             // The rectangle ends exactly at the foot of the box, y - 10 + h + 10, and leaves 10
             // units of room on the other sides for the outline. The ovals reach down to 1.55 and
             // 1.5 of the height, so just their upper parts show.
             cairo_rectangle(p.cr, p.x - 10, p.y - 10, p.w + 20, p.h + 10);
             cairo_clip(p.cr);
             cairo_new_path(p.cr);
             p.oval(0, 0.25, 0.6, 1.3);
             p.oval(0.35, 0.1, 0.65, 1.4);
             p.fill(mix(p.c.ground, Colour{1, 1, 1}, 0.5));
             cairo_restore(p.cr);
         }},
        {"log pile",
         [](Painter& p) {
             // The top row lies over the gaps of the bottom one, a little closer, within the box.
             for (int l = 0; l < 6; ++l) {
                 const double lw = l < 3 ? 0.3 : 0.27;
                 // The bottom logs start at 0.05, 0.35 and 0.65, the top ones at 0.20, 0.46 and
                 // 0.72; the last of those ends at 0.99.
                 const double lx = l < 3 ? 0.05 + l * 0.3 : 0.2 + (l - 3) * 0.26, ly = l < 3 ? 0.55 : 0.12;
                 p.oval(lx, ly, lw, 0.45);
                 p.fill(wood(p.c));
                 // The pale cut face is centred on the log: its left edge lies half its own width,
                 // 0.08, before the log's middle.
                 p.oval(lx + lw / 2 - 0.08, ly + 0.1, 0.16, 0.25);
                 p.flat(lighten(wood(p.c), 0.35));
             }
         }},
        {"well",
         [](Painter& p) {
             p.segment(0.12, 0.55, 0.12, 0.12, wood(p.c), 6);
             p.segment(0.88, 0.55, 0.88, 0.12, wood(p.c), 6);
             p.poly({0.0, 0.18, 0.5, 0.02, 1.0, 0.18});
             p.fill(p.c.thing2);
             p.segment(0.5, 0.15, 0.5, 0.4, tint(p.c, 0x404040), 2);
             p.rect(0.04, 0.55, 0.92, 0.45, 6);
             p.fill(tint(p.c, 0x9A9488));
             // The upright joints of three courses, every other course moved by 0.1 so that the
             // joints do not line up.
             for (int r = 0; r < 3; ++r)
                 for (int s = 0; s < 4; ++s)
                     p.segment(0.04 + s * 0.23 + (r % 2) * 0.1, 0.55 + r * 0.15, 0.04 + s * 0.23 + (r % 2) * 0.1,
                               0.7 + r * 0.15, darken(tint(p.c, 0x9A9488), 0.3), 1.5);
             // The rim comes last and covers the upper end of the wall and of its joints.
             p.oval(0.02, 0.5, 0.96, 0.12);
             p.fill(tint(p.c, 0xB0AAA0));
         }},
        {"haybale",
         [](Painter& p) {
             p.rect(0, 0.05, 1, 0.95, 14);
             p.fill(tint(p.c, 0xE0B850));
             // Straws are drawn between two rolled points, so their lengths and directions vary;
             // the two cords come afterwards and lie over them.
             for (int s = 0; s < 14; ++s)
                 p.segment(p.dice.range(0.05, 0.95), p.dice.range(0.15, 0.9), p.dice.range(0.05, 0.95),
                           p.dice.range(0.15, 0.9), darken(tint(p.c, 0xE0B850), 0.2), 1.2);
             p.segment(0.3, 0.05, 0.3, 1, tint(p.c, 0xA04030), 3);
             p.segment(0.7, 0.05, 0.7, 1, tint(p.c, 0xA04030), 3);
         }},
        {"wheelbarrow",
         [](Painter& p) {
             p.segment(0.6, 0.5, 1.0, 0.2, wood(p.c), 5);
             p.poly({0.1, 0.2, 0.72, 0.2, 0.6, 0.6, 0.2, 0.6});
             p.fill(p.c.thing3);
             // The wheel is drawn over the tray and the handle, as the nearest part.
             p.oval(0.0, 0.45, 0.34, 0.55);
             p.fill(tint(p.c, 0x404040));
             p.oval(0.1, 0.62, 0.14, 0.22);
             p.flat(wood(p.c));
             p.segment(0.55, 0.6, 0.58, 1.0, wood(p.c), 4);
         }},
        {"flower bed",
         [](Painter& p) {
             p.oval(0, 0.4, 1, 0.6);
             p.fill(darken(p.c.ground, 0.2));
             for (int f = 0; f < 12; ++f) {
                 const double fx = p.dice.range(0.08, 0.92), fy = p.dice.range(0.15, 0.6);
                 // Stems end at 0.75, inside the bed that spans 0.4 to 1, so that the flowers grow
                 // out of the earth.
                 p.segment(fx, fy, fx, 0.75, p.c.thing1, 2);
                 cairo_new_path(p.cr);
                 // The radii are canvas units, so the flowers keep one size whatever the size of
                 // the bed.
                 star(p.cr, p.X(fx), p.Y(fy), 9, 4, 5);
                 p.fill(f % 2 ? p.c.thing3 : tint(p.c, 0xF2D23C));
             }
         }},
        {"bench",
         [](Painter& p) {
             // Both legs go into one path, to be filled together; the seat is drawn after them and
             // hides their tops.
             for (double f : {0.1, 0.85})
                 p.rect(f, 0.45, 0.06, 0.55);
             p.fill(tint(p.c, 0x3A3A40));
             p.rect(0, 0.4, 1, 0.12, 3);
             p.fill(wood(p.c));
             p.rect(0.02, 0.0, 0.96, 0.1, 3);
             p.fill(wood(p.c));
             p.rect(0.02, 0.16, 0.96, 0.1, 3);
             p.fill(wood(p.c));
         }},
        {"log",
         [](Painter& p) {
             // The radius of 40 is a request for round ends. roundedRect limits it to half the
             // shorter side: in a box 60 high the body is 54 high and gets 27.
             p.rect(0.05, 0.05, 0.9, 0.9, 40);
             p.fill(wood(p.c));
             for (int r = 0; r < 4; ++r)
                 p.segment(0.12, 0.25 + r * 0.18, 0.85, 0.25 + r * 0.18 + p.dice.range(-0.05, 0.05),
                           darken(wood(p.c), 0.3), 1.5);
             // The cut end is an oval over the right end of the bark, with a ring in it; the grain
             // lines were drawn first, so it covers their ends.
             p.oval(0.78, 0.05, 0.2, 0.9);
             p.fill(lighten(wood(p.c), 0.35));
             p.oval(0.84, 0.3, 0.08, 0.4);
             p.stroke(wood(p.c), 1.5);
             p.oval(0.3, 0.0, 0.16, 0.2);
             p.fill(p.c.thing1);
         }},
        {"pebble",
         [](Painter& p) {
             p.oval(0, 0.1, 1, 0.9);
             p.fill(mix(tint(p.c, 0xA8A09A), p.c.ground, 0.2));
             p.oval(0.2, 0.2, 0.3, 0.15);
             p.flat(Colour{1, 1, 1}, 0.25);
         }},
        {"fern", [](Painter& p) { fern(p, 7, 0.55, 0.45, 7); }},
        {"clover",
         [](Painter& p) {
             for (int s = 0; s < 5; ++s) {
                 const double sx = 0.15 + s * 0.18, sy = 0.2 + (s % 2) * 0.2;
                 p.segment(sx, sy + 0.1, sx + 0.02, 1, p.c.thing1, 3);
                 cairo_new_path(p.cr);
                 // Three leaflets a third of a turn apart, the first pointing up. Their offset
                 // equals their radius, 11 units, so they meet in the middle, and one fill gives
                 // them a common outline.
                 for (int l = 0; l < 3; ++l) {
                     const double a = l * 2 * kPi / 3 - kPi / 2;
                     ellipse(p.cr, p.X(sx) + std::cos(a) * 11, p.Y(sy) + std::sin(a) * 11, 11, 11);
                 }
                 p.fill(lighten(p.c.thing1, 0.1));
             }
         }},
        {"coral",
         [](Painter& p) {
             for (int b = 0; b < 5; ++b) {
                 // The top stays at 0.07 or lower in the box because the knob starts 0.05 above
                 // it, which still leaves 0.02.
                 const double bx = 0.15 + b * 0.18, top = p.dice.range(0.07, 0.4);
                 p.rect(bx - 0.05, top, 0.1, 1 - top, 8);
                 p.fill(b % 2 ? p.c.thing1 : lighten(p.c.thing1, 0.15));
                 p.oval(bx - 0.08, top - 0.05, 0.16, 0.14);
                 p.fill(lighten(p.c.thing1, 0.25));
             }
         }},
        {"rock",
         [](Painter& p) {
             p.poly({0.0, 1, 0.05, 0.4, 0.3, 0.1, 0.7, 0.05, 0.95, 0.35, 1.0, 1});
             p.fill(mix(p.c.thing3, p.c.ground, 0.3));
             // A pale facet on corners shared with the rock's outline makes the upper side look
             // turned to the light.
             p.poly({0.3, 0.1, 0.7, 0.05, 0.55, 0.35});
             p.flat(Colour{1, 1, 1}, 0.2);
         }},
        {"amphora",
         [](Painter& p) {
             cairo_new_path(p.cr);
             // The outline goes down the right side to the foot and up the left side with mirrored
             // numbers, ending where it began. A change to one side needs its mirror image on the
             // other.
             cairo_move_to(p.cr, p.X(0.35), p.Y(0.02));
             cairo_line_to(p.cr, p.X(0.65), p.Y(0.02));
             cairo_curve_to(p.cr, p.X(0.6), p.Y(0.15), p.X(1.0), p.Y(0.3), p.X(0.95), p.Y(0.6));
             cairo_curve_to(p.cr, p.X(0.9), p.Y(0.85), p.X(0.6), p.Y(0.95), p.X(0.5), p.Y(1));
             cairo_curve_to(p.cr, p.X(0.4), p.Y(0.95), p.X(0.1), p.Y(0.85), p.X(0.05), p.Y(0.6));
             cairo_curve_to(p.cr, p.X(0.0), p.Y(0.3), p.X(0.4), p.Y(0.15), p.X(0.35), p.Y(0.02));
             p.fill(tint(p.c, 0xC0704A));
             p.segment(0.15, 0.45, 0.85, 0.45, tint(p.c, 0x3A2A20), 3);
         }},
        {"shipwreck",
         [](Painter& p) {
             p.segment(0.5, 0.36, 0.56, 0.03, wood(p.c), 8);
             p.poly({0.0, 0.36, 1.0, 0.3, 0.85, 1.0, 0.12, 1.0});
             p.fill(darken(wood(p.c), 0.15));
             // The planks get shorter from row to row, by 0.02 on the left and 0.03 on the right,
             // because the hull narrows downwards.
             for (int b = 0; b < 4; ++b)
                 p.segment(0.05 + b * 0.02, 0.5 + b * 0.13, 0.95 - b * 0.03, 0.46 + b * 0.13, darken(wood(p.c), 0.4),
                           2);
             for (int h = 0; h < 3; ++h) {
                 p.oval(0.25 + h * 0.2, 0.55, 0.08, 0.12);
                 p.flat(darken(wood(p.c), 0.6));
             }
         }},
        {"chest",
         [](Painter& p) {
             p.rect(0.02, 0.35, 0.96, 0.65, 3);
             p.fill(wood(p.c));
             p.rect(0.02, 0.04, 0.96, 0.36, 22);
             p.fill(lighten(wood(p.c), 0.1));
             // The two iron bands run over lid and body alike, so they come after both; the lock
             // follows last.
             for (double f : {0.12, 0.82})
                 p.rect(f, 0.04, 0.06, 0.96);
             p.fill(p.c.thing1);
             p.rect(0.44, 0.3, 0.12, 0.2, 2);
             p.fill(p.c.thing1);
         }},
        {"coin heap",
         [](Painter& p) {
             cairo_save(p.cr);
             // Cuts the heap straight at the foot of the box, as for the drift; the oval itself
             // reaches down to 1.8 of the height.
             cairo_rectangle(p.cr, p.x - 10, p.y - 10, p.w + 20, p.h + 10);
             cairo_clip(p.cr);
             cairo_new_path(p.cr);
             p.oval(0, 0.2, 1, 1.6);
             p.fill(p.c.thing1);
             cairo_restore(p.cr);
             // The clip is gone by now, so the lowest coins, with middles at 0.95, may reach a few
             // units past the foot and soften the straight edge.
             for (int c = 0; c < 24; ++c) {
                 const double cx = p.dice.range(0.1, 0.9), cy = p.dice.range(0.35, 0.95);
                 cairo_new_path(p.cr);
                 ellipse(p.cr, p.X(cx), p.Y(cy), 8, 4);
                 p.fill(lighten(p.c.thing1, p.dice.range(0.0, 0.3)));
             }
         }},
        {"barrel",
         [](Painter& p) {
             cairo_new_path(p.cr);
             cairo_move_to(p.cr, p.X(0.12), p.Y(0.04));
             // The control points lie outside the box, yet the stave just touches its side:
             // halfway down, the curve is at (0.12 + 6 * -0.04 + 0.12) / 8 = 0.
             cairo_curve_to(p.cr, p.X(-0.04), p.Y(0.35), p.X(-0.04), p.Y(0.65), p.X(0.12), p.Y(0.98));
             cairo_line_to(p.cr, p.X(0.88), p.Y(0.98));
             cairo_curve_to(p.cr, p.X(1.04), p.Y(0.65), p.X(1.04), p.Y(0.35), p.X(0.88), p.Y(0.04));
             cairo_close_path(p.cr);
             p.fill(wood(p.c));
             for (double f : {0.2, 0.8})
                 p.segment(0.05, f, 0.95, f, tint(p.c, 0x505058), 5);
             // The lid is an oval over the straight upper edge, lighter than the staves so that it
             // reads as the top.
             p.oval(0.12, 0.0, 0.76, 0.1);
             p.fill(lighten(wood(p.c), 0.2));
         }},
        {"sack",
         [](Painter& p) {
             cairo_new_path(p.cr);
             cairo_move_to(p.cr, p.X(0.35), p.Y(0.15));
             cairo_curve_to(p.cr, p.X(-0.1), p.Y(0.4), p.X(-0.05), p.Y(1.0), p.X(0.5), p.Y(1.0));
             cairo_curve_to(p.cr, p.X(1.05), p.Y(1.0), p.X(1.1), p.Y(0.4), p.X(0.65), p.Y(0.15));
             cairo_close_path(p.cr);
             p.fill(tint(p.c, 0xC8A878));
             // The tied neck is filled by itself in the sack's colour; the cord drawn after it
             // hides the seam between the two.
             p.poly({0.35, 0.15, 0.25, 0.0, 0.5, 0.08, 0.75, 0.0, 0.65, 0.15});
             p.fill(tint(p.c, 0xC8A878));
             p.segment(0.33, 0.16, 0.67, 0.16, tint(p.c, 0x6A4A2A), 3);
         }},
        {"car wreck",
         [](Painter& p) {
             p.poly({0.02, 0.45, 0.25, 0.42, 0.34, 0.05, 0.7, 0.05, 0.82, 0.42, 0.98, 0.48, 0.98, 0.8, 0.02, 0.8});
             p.fill(p.c.thing2);
             // Both windows wait in one path for the flat fill, with a gap of 0.04 between them as
             // the pillar.
             p.poly({0.38, 0.1, 0.52, 0.1, 0.52, 0.4, 0.3, 0.4});
             p.poly({0.56, 0.1, 0.68, 0.1, 0.78, 0.4, 0.56, 0.4});
             p.flat(mix(p.c.sky, Colour{1, 1, 1}, 0.2), 0.85);
             // The rust goes on before the wheels, so that they cover any patch that lands on
             // them.
             for (int r = 0; r < 7; ++r) {
                 p.oval(p.dice.range(0.05, 0.9), p.dice.range(0.45, 0.75), 0.08, 0.08);
                 p.flat(p.c.thing1, 0.85);
             }
             for (double f : {0.12, 0.68}) {
                 p.oval(f, 0.62, 0.2, 0.38);
                 p.fill(tint(p.c, 0x2A2A2A));
                 p.oval(f + 0.06, 0.74, 0.08, 0.14);
                 p.flat(tint(p.c, 0x909090));
             }
         }},
        {"tyres",
         [](Painter& p) {
             // Built from the ground up. A tyre is 0.34 high and the next lies 0.30 higher, so it
             // covers the back of the one below; the hole of the lower one is mostly hidden that
             // way.
             for (int t = 0; t < 3; ++t) {
                 p.oval(0.0, 0.68 - t * 0.3, 1.0, 0.34);
                 p.fill(tint(p.c, 0x2E2E30));
                 p.oval(0.28, 0.76 - t * 0.3, 0.44, 0.16);
                 p.flat(tint(p.c, 0x111114));
             }
         }},
        {"crate",
         [](Painter& p) {
             p.rect(0, 0, 1, 1, 2);
             p.fill(tint(p.c, 0xB08A50));
             p.rect(0.06, 0.06, 0.88, 0.88);
             p.stroke(darken(tint(p.c, 0xB08A50), 0.35), 3);
             // The two diagonals are drawn after the frame and start just inside it, at 0.08
             // against 0.06.
             p.segment(0.08, 0.08, 0.92, 0.92, darken(tint(p.c, 0xB08A50), 0.25), 6);
             p.segment(0.08, 0.92, 0.92, 0.08, darken(tint(p.c, 0xB08A50), 0.25), 6);
         }},
        {"oil drum",
         [](Painter& p) {
             p.rect(0.02, 0.04, 0.96, 0.94, 4);
             p.fill(p.c.thing2);
             for (double f : {0.33, 0.66})
                 p.segment(0.02, f, 0.98, f, darken(p.c.thing2, 0.3), 3);
             // The lid is drawn after the body and the rings, to close the drum's upper edge.
             p.oval(0.02, 0.0, 0.96, 0.1);
             p.fill(lighten(p.c.thing2, 0.15));
             for (int r = 0; r < 4; ++r) {
                 p.oval(p.dice.range(0.1, 0.75), p.dice.range(0.2, 0.85), 0.14, 0.1);
                 p.flat(p.c.thing1, 0.75);
             }
         }},
        {"scrap pile",
         [](Painter& p) {
             for (int j = 0; j < 14; ++j) {
                 cairo_new_path(p.cr);
                 const double jx = p.dice.range(0.03, 0.72), jy = p.dice.range(0.2, 0.7);
                 cairo_save(p.cr);
                 cairo_translate(p.cr, p.X(jx), p.Y(jy));
                 // The piece turns about its own upper left corner, which sits at the rolled
                 // point. The frame is undone before the fill, so that the outline and the light
                 // are the same for turned and unturned pieces.
                 cairo_rotate(p.cr, p.dice.range(-0.4, 0.4));
                 roundedRect(p.cr, 0, 0, p.W(p.dice.range(0.12, 0.24)), p.H(p.dice.range(0.1, 0.22)), 2);
                 cairo_restore(p.cr);
                 p.fill(j % 3 == 0 ? p.c.thing1 : j % 3 == 1 ? p.c.thing2 : p.c.thing3);
             }
         }},
        {"cogs",
         [](Painter& p) {
             p.rect(0.45, 0.45, 0.1, 0.55);
             p.fill(p.c.thing2);
             // The rule under which a part inside another cuts a hole, for the wheels' hubs.
             cairo_set_fill_rule(p.cr, CAIRO_FILL_RULE_EVEN_ODD);
             cogPath(p.cr, p.X(0.4), p.Y(0.38), p.W(0.36), 10);
             p.fill(p.c.thing1);
             cogPath(p.cr, p.X(0.78), p.Y(0.62), p.W(0.22), 8);
             p.fill(darken(p.c.thing1, 0.15));
             // Back to cairo's default. Recipes that put overlapping parts into one path, such as
             // the bush, rely on it: under the even-odd rule the overlaps would become holes.
             cairo_set_fill_rule(p.cr, CAIRO_FILL_RULE_WINDING);
         }},
        {"workbench",
         [](Painter& p) {
             // Legs, then the lower board, then the top, so that the top covers the ends of the
             // legs.
             for (double f : {0.05, 0.88})
                 p.rect(f, 0.2, 0.07, 0.8);
             p.fill(darken(wood(p.c), 0.2));
             p.rect(0.1, 0.7, 0.8, 0.06);
             p.fill(darken(wood(p.c), 0.2));
             p.rect(0, 0.18, 1, 0.12, 2);
             p.fill(wood(p.c));
             p.rect(0.7, 0.0, 0.14, 0.18, 2);
             p.fill(p.c.thing3);
         }},
        {"beam",
         [](Painter& p) {
             p.rect(0.1, 0, 0.8, 1);
             p.fill(p.c.thing2);
             for (int b = 0; b < 4; ++b) {
                 // Rivets, flat as the height of 0.02 is a share of a tall box; in a box 400 high
                 // it is 8.
                 p.oval(0.35, 0.1 + b * 0.25, 0.3, 0.02);
                 p.flat(tint(p.c, 0x303030));
             }
         }},
        {"boxes",
         [](Painter& p) {
             const Colour box = tint(p.c, 0xC8A068);
             p.rect(0.0, 0.45, 1.0, 0.55, 2);
             p.fill(box);
             p.rect(0.2, 0.0, 0.6, 0.45, 2);
             p.fill(lighten(box, 0.08));
             p.segment(0.5, 0.45, 0.5, 1, darken(box, 0.3), 3);
             p.segment(0.5, 0.0, 0.5, 0.45, darken(box, 0.3), 3);
             p.rect(0.1, 0.6, 0.25, 0.12, 2);
             p.fill(p.c.thing3);
         }},
        {"suitcase",
         [](Painter& p) {
             // The handle comes before the case, whose upper edge at 0.1 hides the handle's lower
             // part.
             p.rect(0.38, 0.0, 0.24, 0.14, 6);
             p.stroke(tint(p.c, 0x3A2A1A), 4);
             p.rect(0, 0.1, 1, 0.9, 8);
             p.fill(p.c.thing2);
             for (double f : {0.2, 0.8})
                 p.segment(f, 0.1, f, 1, darken(p.c.thing2, 0.35), 4);
             p.oval(0.55, 0.4, 0.2, 0.2);
             p.fill(tint(p.c, 0xE8D8A8));
         }},
        {"coat rack",
         [](Painter& p) {
             p.segment(0.5, 0.02, 0.5, 1, wood(p.c), 7);
             p.segment(0.2, 1, 0.8, 1, wood(p.c), 7);
             // The same arm for left and right; the sign of side mirrors it about the pole.
             for (double side : {-1.0, 1.0})
                 p.segment(0.5, 0.08, 0.5 + side * 0.3, 0.0, wood(p.c), 5);
             p.poly({0.2, 0.08, 0.44, 0.06, 0.5, 0.6, 0.08, 0.62});
             p.fill(p.c.thing3);
             p.oval(0.55, 0.05, 0.4, 0.12);
             p.fill(p.c.thing2);
         }},
        {"mailbox",
         [](Painter& p) {
             p.rect(0.35, 0.5, 0.3, 0.5);
             p.fill(tint(p.c, 0x303030));
             // The box is drawn after the post and covers its top, which starts at 0.5 while the
             // box ends at 0.55.
             p.rect(0, 0.0, 1, 0.55, 30);
             p.fill(tint(p.c, 0xC83030));
             p.rect(0.15, 0.22, 0.7, 0.06);
             p.flat(tint(p.c, 0x202020));
         }},
        {"throne",
         [](Painter& p) {
             p.rect(0.1, 0.0, 0.8, 0.7, 20);
             p.fill(p.c.thing1);
             p.rect(0.2, 0.08, 0.6, 0.5, 16);
             p.fill(tint(p.c, 0x8A1A2A));
             p.rect(0.0, 0.55, 1, 0.12, 4);
             p.fill(p.c.thing1);
             // The legs begin at 0.6, inside the seat's edge that ends at 0.67, so that no gap
             // opens between them.
             for (double f : {0.04, 0.84})
                 p.rect(f, 0.6, 0.12, 0.4);
             p.fill(darken(p.c.thing1, 0.15));
         }},
        {"desk",
         [](Painter& p) {
             p.rect(0.04, 0.2, 0.3, 0.8);
             p.fill(darken(wood(p.c), 0.1));
             p.rect(0.08, 0.3, 0.22, 0.22, 2);
             p.stroke(darken(wood(p.c), 0.4), 2);
             p.rect(0.86, 0.2, 0.08, 0.8);
             p.fill(darken(wood(p.c), 0.1));
             p.rect(0, 0.1, 1, 0.12, 2);
             p.fill(p.c.thing2);
         }},
        {"bookshelf",
         [](Painter& p) {
             p.rect(0, 0, 1, 1, 2);
             p.fill(p.c.thing2);
             p.rect(0.05, 0.04, 0.9, 0.94);
             p.flat(darken(p.c.thing2, 0.5));
             // Boards are 0.33 apart and 0.03 thick, which leaves 0.30; the books reach 0.95 * 0.3
             // = 0.285 at most and stay just below the board above.
             for (double s : {0.36, 0.69, 0.97}) {
                 books(p, 0.06, 0.94, s, 0.3);
                 p.rect(0.03, s, 0.94, 0.03);
                 p.fill(p.c.thing2);
             }
         }},
        {"reading table",
         [](Painter& p) {
             // Legs first, then the top over their ends, then the band below the top, which also
             // crosses the legs.
             for (double f : {0.06, 0.88})
                 p.rect(f, 0.15, 0.06, 0.85);
             p.fill(darken(wood(p.c), 0.2));
             p.rect(0, 0.08, 1, 0.12, 3);
             p.fill(wood(p.c));
             p.rect(0.1, 0.2, 0.8, 0.06);
             p.fill(p.c.thing2);
         }},
        {"armchair",
         [](Painter& p) {
             p.rect(0.12, 0.0, 0.76, 0.6, 22);
             p.fill(p.c.thing2);
             // The arms lie over the back and share one fill; the seat cushion comes next and
             // overlaps both, and the feet come last.
             p.rect(0.0, 0.3, 0.22, 0.6, 14);
             p.rect(0.78, 0.3, 0.22, 0.6, 14);
             p.fill(darken(p.c.thing2, 0.1));
             p.rect(0.18, 0.5, 0.64, 0.2, 8);
             p.fill(lighten(p.c.thing2, 0.1));
             for (double f : {0.08, 0.86})
                 p.rect(f, 0.88, 0.06, 0.12);
             p.fill(wood(p.c));
         }},
        {"book pile",
         [](Painter& p) {
             for (int b = 0; b < 6; ++b) {
                 // Six books of equal height from the ground up: the first lies at 5/6 of the box
                 // and the sixth at 0. The roll moves a book together with its label.
                 const double bh = 1.0 / 6, by = 1 - (b + 1) * bh, off = p.dice.range(-0.08, 0.08);
                 p.rect(0.08 + off, by, 0.84, bh, 2);
                 p.fill(b % 3 == 0 ? p.c.thing2 : b % 3 == 1 ? p.c.thing3 : tint(p.c, 0x8A3030));
                 p.rect(0.1 + off, by + bh * 0.2, 0.05, bh * 0.6);
                 p.flat(tint(p.c, 0xF2E8D0));
             }
         }},
        {"sofa",
         [](Painter& p) {
             p.rect(0.04, 0.0, 0.92, 0.55, 20);
             p.fill(p.c.thing2);
             p.rect(0.0, 0.3, 0.14, 0.6, 12);
             p.rect(0.86, 0.3, 0.14, 0.6, 12);
             p.fill(darken(p.c.thing2, 0.1));
             // Two cushions meet at 0.5 within one path, so that the outline runs round the pair.
             p.rect(0.12, 0.45, 0.38, 0.22, 8);
             p.rect(0.5, 0.45, 0.38, 0.22, 8);
             p.fill(lighten(p.c.thing2, 0.1));
             // The loose cushion is drawn after the seat, so that it seems to sit on it.
             p.oval(0.2, 0.15, 0.18, 0.3);
             p.fill(p.c.thing3);
             for (double f : {0.06, 0.9})
                 p.rect(f, 0.88, 0.04, 0.12);
             p.fill(tint(p.c, 0x303030));
         }},
        {"side table",
         [](Painter& p) {
             p.segment(0.5, 0.15, 0.5, 1, tint(p.c, 0x404048), 5);
             // The foot is a line on the lower edge of the box; the table top is drawn last and
             // covers the upper end of the pole.
             p.segment(0.25, 1, 0.75, 1, tint(p.c, 0x404048), 5);
             p.rect(0.0, 0.08, 1, 0.1, 4);
             p.fill(p.c.thing1);
         }},
        {"floor lamp",
         [](Painter& p) {
             p.segment(0.5, 0.2, 0.5, 1, tint(p.c, 0x303038), 4);
             p.segment(0.25, 1, 0.75, 1, tint(p.c, 0x303038), 6);
             // The shade narrows upwards and is drawn after the pole. The light about it is not
             // drawn here but by the halo that drawProp paints first.
             p.poly({0.15, 0.3, 0.85, 0.3, 0.7, 0.02, 0.3, 0.02});
             p.fill(p.c.thing3);
         }},
        {"piano",
         [](Painter& p) {
             p.rect(0, 0, 1, 0.8, 4);
             p.fill(tint(p.c, 0x1E1E24));
             p.rect(0.05, 0.42, 0.9, 0.12);
             p.flat(tint(p.c, 0xF4F0E8));
             // Leaves out two places in seven, which groups the black keys in twos and threes as
             // on a real keyboard: of 14 places, 10 get a key.
             for (int k = 0; k < 14; ++k)
                 if (k % 7 != 2 && k % 7 != 6)
                     p.rect(0.09 + k * 0.062, 0.42, 0.03, 0.07);
             p.flat(tint(p.c, 0x101010));
             for (double f : {0.05, 0.9})
                 p.rect(f, 0.8, 0.05, 0.2);
             p.fill(tint(p.c, 0x1E1E24));
         }},
        {"column",
         [](Painter& p) {
             p.rect(0.15, 0.06, 0.7, 0.88);
             p.fill(lighten(p.c.sky, 0.15));
             for (int f = 1; f < 5; ++f)
                 p.segment(0.15 + f * 0.14, 0.08, 0.15 + f * 0.14, 0.92, darken(p.c.sky, 0.15), 2);
             // Capital and foot share one fill and are wider than the shaft; they come last and
             // cover the ends of its grooves.
             p.rect(0.0, 0.0, 1, 0.07, 3);
             p.rect(0.0, 0.93, 1, 0.07, 3);
             p.fill(p.c.thing1);
         }},
        {"chairs",
         [](Painter& p) {
             p.rect(0.15, 0.0, 0.7, 0.5, 10);
             p.fill(p.c.thing1);
             p.rect(0.25, 0.08, 0.5, 0.34, 8);
             p.fill(p.c.thing2);
             p.rect(0.05, 0.5, 0.9, 0.1, 4);
             p.fill(p.c.thing2);
             // The legs come after the seat and start just inside it, at 0.58 against its lower
             // edge at 0.60.
             for (double f : {0.1, 0.82})
                 p.rect(f, 0.58, 0.08, 0.42);
             p.fill(p.c.thing1);
         }},
        {"cake table",
         [](Painter& p) {
             p.rect(0, 0.45, 1, 0.55, 3);
             p.fill(tint(p.c, 0xF6F0F0));
             for (int s = 0; s < 5; ++s)
                 p.segment(0.1 + s * 0.2, 0.5, 0.1 + s * 0.2, 1, darken(tint(p.c, 0xF6F0F0), 0.12), 2);
             for (int t = 0; t < 3; ++t) {
                 // The tiers narrow by 0.07 on either side and rise by 0.13 at a height of 0.15,
                 // so one overlaps the next by 0.02: the first starts at 0.25 and is 0.5 wide, the
                 // third at 0.39 and is 0.22 wide.
                 p.rect(0.25 + t * 0.07, 0.3 - t * 0.13, 0.5 - t * 0.14, 0.15, 4);
                 p.fill(t % 2 ? p.c.thing2 : tint(p.c, 0xFFF0F4));
             }
         }},
        {"dancers",
         [](Painter& p) {
             for (int d = 0; d < 2; ++d) {
                 const double dx = 0.3 + d * 0.38;
                 p.oval(dx - 0.08, 0.0, 0.16, 0.12);
                 p.fill(p.c.deep, 0.9);
                 // The second figure gets the wide skirt, 0.3 to either side at the hem against
                 // 0.12 for the first.
                 p.poly({dx - 0.1, 0.12, dx + 0.1, 0.12, dx + (d ? 0.3 : 0.12), 1.0, dx - (d ? 0.3 : 0.12), 1.0});
                 p.fill(d ? p.c.thing2 : p.c.deep, 0.9);
             }
         }},
        {"long table",
         [](Painter& p) {
             for (double f : {0.04, 0.92})
                 p.rect(f, 0.2, 0.05, 0.8);
             p.fill(darken(wood(p.c), 0.2));
             p.rect(0, 0.14, 1, 0.2, 3);
             p.fill(tint(p.c, 0xF2E8D4));
             for (int t = 0; t < 8; ++t)
                 p.segment(0.05 + t * 0.13, 0.14, 0.05 + t * 0.13 + 0.02, 0.34, darken(tint(p.c, 0xF2E8D4), 0.1), 2);
             // The dishes start above the table's edge and end below it, at 0.08 and 0.18 against
             // 0.14, so that they seem to stand on it.
             for (int d = 0; d < 3; ++d) {
                 p.oval(0.12 + d * 0.3, 0.08, 0.18, 0.1);
                 p.fill(p.c.thing2);
             }
         }},
        {"potted plant",
         [](Painter& p) {
             for (int l = 0; l < 6; ++l) {
                 // Leaves fan out from -0.9 to 0.9 in steps of 0.36, and the outer ones end lower:
                 // 0.05 + 0.9 * 0.3 = 0.32. The pot comes afterwards and hides their common foot
                 // at 0.7.
                 const double a = -0.9 + l * 0.36;
                 blade(p, 0.5, 0.7, 0.5 + a * 0.48, 0.05 + std::fabs(a) * 0.3, 8, tint(p.c, 0x3A7A3A));
             }
             p.poly({0.22, 0.66, 0.78, 0.66, 0.7, 1, 0.3, 1});
             p.fill(p.c.thing3);
         }},
        // The front props keep to their bodies.
        {"lollipop",
         [](Painter& p) {
             p.rect(0.44, 0.36, 0.12, 0.64, 4);
             p.fill(tint(p.c, 0xF6F0E8));
             cairo_set_fill_rule(p.cr, CAIRO_FILL_RULE_WINDING);
             p.oval(0, 0, 1, 0.4);
             p.fill(p.c.thing1);
             cairo_save(p.cr);
             // The disc once more, now as a clip, so that the broad spiral cannot spill over the
             // edge.
             p.oval(0, 0, 1, 0.4);
             cairo_clip(p.cr);
             cairo_new_path(p.cr);
             for (int s = 0; s < 60; ++s) {
                 // Three turns in 60 steps of 18 degrees. The distance from the middle grows with
                 // t, scaled by width across and by height downwards, so the spiral fits the disc
                 // even where it is an oval. The first line_to has no point to start from and acts
                 // as a move.
                 const double t = s / 60.0, a = t * 6 * kPi;
                 cairo_line_to(p.cr, p.X(0.5) + std::cos(a) * p.W(0.5) * t, p.Y(0.2) + std::sin(a) * p.H(0.2) * t);
             }
             p.stroke(Colour{1, 1, 1}, p.W(0.09), p.c.night ? 0.45 : 0.85);
             cairo_restore(p.cr);
         }},
        {"candy cane",
         [](Painter& p) {
             cairo_new_path(p.cr);
             // The upper half of a circle, from left to right over the top, and then the straight
             // stick. The same path is made three times: a broad dark line, a narrower pale one
             // that leaves 0.03 of the width as outline on either side, and the stripes.
             cairo_arc(p.cr, p.X(0.5), p.Y(0.17), p.W(0.37), kPi, 2 * kPi);
             cairo_line_to(p.cr, p.X(0.87), p.Y(1.02));
             p.stroke(darken(p.c.thing1, 0.5), p.W(0.28));
             cairo_new_path(p.cr);
             cairo_arc(p.cr, p.X(0.5), p.Y(0.17), p.W(0.37), kPi, 2 * kPi);
             cairo_line_to(p.cr, p.X(0.87), p.Y(1.02));
             p.stroke(tint(p.c, 0xFFF6F6), p.W(0.22));
             const double dash[] = {p.W(0.2), p.W(0.2)};
             cairo_new_path(p.cr);
             cairo_arc(p.cr, p.X(0.5), p.Y(0.17), p.W(0.37), kPi, 2 * kPi);
             cairo_line_to(p.cr, p.X(0.87), p.Y(1.02));
             // The lengths of the stripes are shares of the width, so that their number depends
             // only on the proportions of the box.
             cairo_set_dash(p.cr, dash, 2, 0);
             p.stroke(p.c.thing1, p.W(0.22));
             // The dash belongs to the context; left set, it would break up whatever this recipe
             // stroked next.
             cairo_set_dash(p.cr, nullptr, 0, 0);
         }},
        {"pine branch",
         [](Painter& p) {
             p.segment(0.0, 0.1, 0.9, 0.45, darken(wood(p.c), 0.2), 9);
             for (int n = 0; n < 40; ++n) {
                 const double t = n / 40.0;
                 // The needles start along the branch: the foot moves by 0.8 across and 0.33 down,
                 // close to the slope of the line drawn first.
                 const double bx = 0.05 + t * 0.8, by = 0.12 + t * 0.33;
                 blade(p, bx, by, bx + p.dice.range(-0.1, 0.1), by + p.dice.range(0.25, 0.5), 4,
                       n % 2 ? p.c.thing1 : lighten(p.c.thing1, 0.12));
             }
             // The snow steps down along the branch and comes after the needles, to lie on top of
             // them.
             for (int s = 0; s < 6; ++s) {
                 p.oval(0.1 + s * 0.14, 0.08 + s * 0.05, 0.14, 0.12);
                 p.flat(Colour{1, 1, 1}, p.c.night ? 0.4 : 0.85);
             }
         }},
        {"icicle fence",
         [](Painter& p) {
             for (double f : {0.04, 0.45, 0.86})
                 p.rect(f, 0, 0.1, 1);
             p.fill(wood(p.c));
             for (double f : {0.25, 0.62}) {
                 p.rect(0, f, 1, 0.16);
                 p.fill(lighten(wood(p.c), 0.1));
                 for (int i = 0; i < 12; ++i) {
                     const double ix = 0.03 + i * 0.08;
                     // An icicle hangs from the rail's lower edge at f + 0.16; its length is
                     // rolled and its tip lies under the middle of its foot.
                     p.poly({ix, f + 0.16, ix + 0.04, f + 0.16, ix + 0.02, f + 0.16 + p.dice.range(0.08, 0.2)});
                     p.flat(tint(p.c, 0xE8F4FF), 0.9);
                 }
                 // The snow on the rail comes last and reaches 0.03 above it, so that it hides the
                 // rail's upper edge.
                 p.rect(0, f - 0.03, 1, 0.05, 3);
                 p.flat(tint(p.c, 0xFAFCFF));
             }
         }},
        {"snowbank",
         [](Painter& p) {
             // The ovals run far below the box and this recipe sets no clip of its own as the
             // drift does. On the front layer the prop's bodies cut the foot off.
             p.oval(0, 0.1, 0.6, 1.4);
             p.oval(0.35, 0, 0.65, 1.4);
             p.fill(mix(p.c.ground, Colour{1, 1, 1}, 0.6));
             for (int s = 0; s < 12; ++s) {
                 p.oval(p.dice.range(0.1, 0.9), p.dice.range(0.2, 0.8), 0.015, 0.03);
                 p.flat(Colour{1, 1, 1});
             }
         }},
        {"garden gate",
         [](Painter& p) {
             const Colour paint = tint(p.c, 0xF0EEE8);
             // Uprights, rails and then the outer posts, so that the posts cover the rails' ends.
             for (double f : {0.3, 0.63})
                 p.rect(f, 0.1, 0.07, 0.9);
             p.fill(paint);
             for (double f : {0.2, 0.65})
                 p.rect(0, f, 1, 0.1, 2);
             p.fill(paint);
             for (double f : {0.0, 0.9}) {
                 p.rect(f, 0, 0.1, 1, 3);
                 p.fill(lighten(paint, 0.1));
             }
         }},
        {"bush",
         [](Painter& p) {
             // Three overlapping ovals in one path make a single clump with one outline round it.
             p.oval(0, 0.3, 0.6, 0.9);
             p.oval(0.3, 0, 0.6, 1);
             p.oval(0.55, 0.25, 0.45, 0.9);
             p.fill(tint(p.c, 0x3A7A2A));
             for (int b = 0; b < 10; ++b) {
                 p.oval(p.dice.range(0.15, 0.8), p.dice.range(0.15, 0.75), 0.05, 0.07);
                 p.flat(b % 2 ? p.c.thing3 : lighten(tint(p.c, 0x3A7A2A), 0.25));
             }
         }},
        {"sunflower",
         [](Painter& p) {
             p.rect(0.44, 0.3, 0.12, 0.7, 4);
             p.fill(tint(p.c, 0x4A8A2A));
             p.oval(0.5, 0.5, 0.5, 0.14);
             p.fill(tint(p.c, 0x4A8A2A));
             cairo_new_path(p.cr);
             // Fourteen petals in one path. Their ring is 0.32 of the width across and 0.13 of the
             // height downwards, which suits a tall box; the dark disc covers their inner ends.
             for (int k = 0; k < 14; ++k) {
                 const double a = k * kPi / 7;
                 ellipse(p.cr, p.X(0.5) + std::cos(a) * p.W(0.32), p.Y(0.18) + std::sin(a) * p.H(0.13), p.W(0.17),
                         p.H(0.05));
             }
             p.fill(tint(p.c, 0xF2C020));
             p.oval(0.28, 0.09, 0.44, 0.18);
             p.fill(tint(p.c, 0x5A3A1A));
         }},
        {"grass blades",
         [](Painter& p) {
             for (int b = 0; b < 14; ++b) {
                 const double bx = p.dice.range(0.1, 0.9);
                 // The blades in the middle, from 0.35 to 0.6, rise almost to the top, the ones on
                 // the left end at 0.37 and the ones on the right at 0.27, before the roll lowers
                 // them by up to 0.1.
                 const double tip = bx > 0.35 && bx < 0.6 ? 0.02 : bx < 0.35 ? 0.37 : 0.27;
                 blade(p, bx, 1, bx + p.dice.range(-0.06, 0.06), tip + p.dice.range(0.0, 0.1), 9,
                       b % 2 ? p.c.thing1 : lighten(p.c.thing1, 0.15));
             }
         }},
        {"big fern", [](Painter& p) { fern(p, 9, 0.5, 0.3, 14); }},
        {"kelp",
         [](Painter& p) {
             const double tops[] = {0.1, 0.0, 0.2};
             for (int k = 0; k < 3; ++k) {
                 const double cx = 0.17 + k * 0.33;
                 cairo_new_path(p.cr);
                 cairo_move_to(p.cr, p.X(cx), p.Y(1));
                 for (int s = 1; s <= 10; ++s)
                     cairo_line_to(p.cr, p.X(cx + 0.025 * std::sin(s * 1.3 + k)), p.Y(1 - (1 - tops[k]) * s / 10.0));
                 p.stroke(darken(p.c.thing2, 0.3), p.W(0.2));
                 cairo_new_path(p.cr);
                 cairo_move_to(p.cr, p.X(cx), p.Y(1));
                 for (int s = 1; s <= 10; ++s)
                     cairo_line_to(p.cr, p.X(cx + 0.025 * std::sin(s * 1.3 + k)), p.Y(1 - (1 - tops[k]) * s / 10.0));
                 // The narrower stroke over the dark one leaves 0.025 of the width on either side
                 // as an outline.
                 p.stroke(k % 2 ? p.c.thing2 : lighten(p.c.thing2, 0.15), p.W(0.15));
                 for (int l = 0; l < 5; ++l) {
                     // Five leaves at even distances below the tip; for a strand that tops out at
                     // 0.1 they lie from 0.2 to 0.8.
                     const double ly = tops[k] + 0.1 + l * (0.85 - tops[k]) / 5;
                     cairo_new_path(p.cr);
                     ellipse(p.cr, p.X(cx + (l % 2 ? 0.05 : -0.05)), p.Y(ly), p.W(0.06), p.H(0.03));
                     p.flat(lighten(p.c.thing2, 0.3), 0.8);
                 }
             }
         }},
        {"front coral",
         [](Painter& p) {
             for (int b = 0; b < 9; ++b) {
                 // The branches get shorter away from the fifth one: the middle one starts from
                 // 0.05, the outermost from 0.05 + 4 * 0.08 = 0.37, and the roll adds at most
                 // 0.08.
                 const double bx = 0.08 + b * 0.105, top = 0.05 + std::fabs(b - 4) * 0.08 + p.dice.range(0, 0.08);
                 cairo_new_path(p.cr);
                 cairo_move_to(p.cr, p.X(bx), p.Y(1.05));
                 cairo_curve_to(p.cr, p.X(bx - 0.04), p.Y(0.7), p.X(bx + 0.05), p.Y(0.5),
                                p.X(bx + p.dice.range(-0.05, 0.05)), p.Y(top));
                 p.stroke(darken(p.c.thing1, 0.3), p.W(0.11));
                 cairo_new_path(p.cr);
                 cairo_move_to(p.cr, p.X(bx), p.Y(1.05));
                 cairo_curve_to(p.cr, p.X(bx - 0.04), p.Y(0.7), p.X(bx + 0.05), p.Y(0.5),
                                p.X(bx + p.dice.range(-0.05, 0.05)), p.Y(top));
                 p.stroke(b % 2 ? p.c.thing1 : lighten(p.c.thing1, 0.15), p.W(0.08));
             }
         }},
        {"stalagmite",
         [](Painter& p) {
             p.poly({0.1, 1, 0.25, 0.65, 0.38, 0.3, 0.5, 0.0, 0.62, 0.3, 0.75, 0.65, 0.9, 1});
             p.fill(mix(p.c.sky, p.c.ground, 0.5));
             // A narrow pale ridge from the tip downwards catches the light and gives the cone a
             // front edge.
             p.poly({0.5, 0.0, 0.56, 0.3, 0.5, 0.8, 0.44, 0.3});
             p.flat(Colour{1, 1, 1}, 0.15);
         }},
        {"gold heap",
         [](Painter& p) {
             cairo_save(p.cr);
             // Cuts the heap at the foot of the box, as for the drift.
             cairo_rectangle(p.cr, p.x - 10, p.y - 10, p.w + 20, p.h + 10);
             cairo_clip(p.cr);
             cairo_new_path(p.cr);
             p.oval(0, 0.1, 1, 1.6);
             p.fill(p.c.thing1);
             // Unlike in the coin heap the clip still holds here. Coins may be rolled down to the
             // very foot, and their lower halves are cut off there.
             for (int c = 0; c < 30; ++c) {
                 cairo_new_path(p.cr);
                 ellipse(p.cr, p.X(p.dice.range(0.1, 0.9)), p.Y(p.dice.range(0.25, 1.0)), 9, 4.5);
                 p.fill(lighten(p.c.thing1, p.dice.range(0.0, 0.35)));
             }
             cairo_restore(p.cr);
             cairo_new_path(p.cr);
         }},
        {"tyre stack",
         [](Painter& p) {
             for (int t = 0; t < 4; ++t) {
                 // Four tyres of a quarter of the height, from the ground up, at 0.75, 0.50, 0.25
                 // and 0.
                 p.rect(0.05, 0.75 - t * 0.25, 0.9, 0.25, 14);
                 p.fill(tint(p.c, 0x2E2E30));
                 p.segment(0.15, 0.87 - t * 0.25, 0.85, 0.87 - t * 0.25, tint(p.c, 0x141416), 3);
             }
         }},
        {"big crate",
         [](Painter& p) {
             p.rect(0, 0, 1, 1, 2);
             p.fill(tint(p.c, 0xB08A50));
             p.rect(0.06, 0.06, 0.88, 0.88);
             p.stroke(darken(tint(p.c, 0xB08A50), 0.35), 3);
             p.segment(0.08, 0.08, 0.92, 0.92, darken(tint(p.c, 0xB08A50), 0.25), 8);
             p.rect(0.25, 0.35, 0.5, 0.22, 2);
             p.flat(tint(p.c, 0xE8DCC0));
             p.rect(0.3, 0.42, 0.4, 0.04);
             p.flat(p.c.thing1);
         }},
        {"pendulum",
         [](Painter& p) {
             p.rect(0.45, 0, 0.1, 0.72);
             p.fill(p.c.thing1);
             p.oval(0, 0.68, 1, 0.32);
             p.fill(p.c.thing1);
             // A ring set inside the bob as a plain stroke, which gives the flat disc some depth.
             p.oval(0.2, 0.74, 0.6, 0.2);
             p.stroke(darken(p.c.thing1, 0.3), 2);
         }},
        {"big cog",
         [](Painter& p) {
             // Lets the hub show what lies behind the wheel; the rule is set back right after the
             // fill.
             cairo_set_fill_rule(p.cr, CAIRO_FILL_RULE_EVEN_ODD);
             cogPath(p.cr, p.X(0.5), p.Y(0.5), p.W(0.5), 12);
             p.fill(p.c.thing1);
             cairo_set_fill_rule(p.cr, CAIRO_FILL_RULE_WINDING);
             for (int s = 0; s < 4; ++s) {
                 const double a = s * kPi / 2 + 0.4;
                 // The marks run from the hub, whose radius is 0.15 of the width, to just inside
                 // the gaps between the teeth at 0.42.
                 p.segment(0.5 + 0.14 * std::cos(a), 0.5 + 0.14 * std::sin(a), 0.5 + 0.36 * std::cos(a),
                           0.5 + 0.36 * std::sin(a), darken(p.c.thing1, 0.2), 6);
             }
         }},
        {"counter",
         [](Painter& p) {
             p.rect(0, 0.1, 1, 0.9);
             p.fill(wood(p.c));
             for (int d = 0; d < 4; ++d) {
                 // Four drawer fronts 0.2 wide at steps of 0.24, drawn as outlines alone so that
                 // the wood shows through.
                 p.rect(0.04 + d * 0.24, 0.3, 0.2, 0.55, 3);
                 p.stroke(darken(wood(p.c), 0.3), 2);
             }
             p.rect(0, 0, 1, 0.12, 3);
             p.fill(lighten(wood(p.c), 0.15));
             // Stands on the counter's top and so reaches above the box.
             p.rect(0.7, -0.1, 0.12, 0.12, 3);
             p.fill(p.c.thing2);
         }},
        {"lamp post",
         [](Painter& p) {
             p.rect(0.4, 0.2, 0.2, 0.8, 3);
             p.fill(tint(p.c, 0x2E3438));
             p.rect(0.3, 0.9, 0.4, 0.1, 3);
             p.fill(tint(p.c, 0x2E3438));
             p.poly({0.15, 0.2, 0.85, 0.2, 0.7, 0.02, 0.3, 0.02});
             p.fill(tint(p.c, 0x2E3438));
             // The glass is the lantern's outline drawn again a little smaller, which leaves the
             // metal as a frame round it.
             p.poly({0.24, 0.18, 0.76, 0.18, 0.66, 0.05, 0.34, 0.05});
             p.flat(p.c.night ? kLampLight : tint(p.c, 0xF8F0C8));
         }},
        {"flower box",
         [](Painter& p) {
             for (int f = 0; f < 9; ++f) {
                 // The heads roll their heights while the stems end at 0.5; the box, drawn
                 // afterwards, starts at 0.45 and hides the lower ends.
                 const double fx = 0.08 + f * 0.105, fy = p.dice.range(0.05, 0.3);
                 p.segment(fx, fy, fx, 0.5, tint(p.c, 0x3A7A2A), 3);
                 cairo_new_path(p.cr);
                 // Both radii come from the height, so that the flowers stay regular in a wide,
                 // low box.
                 star(p.cr, p.X(fx), p.Y(fy), p.H(0.12), p.H(0.05), 5);
                 p.fill(f % 2 ? p.c.thing1 : tint(p.c, 0xF2D23C));
             }
             p.rect(0, 0.45, 1, 0.55, 3);
             p.fill(p.c.thing2);
         }},
        {"curtain",
         [](Painter& p) {
             // Two parts in one path: three quarters of the curtain hang to the floor, and the
             // last quarter ends at 0.85, as if gathered up.
             p.rect(0, 0, 0.75, 1);
             p.poly({0.75, 0, 1, 0, 1, 0.85, 0.75, 0.85});
             p.fill(tint(p.c, 0x8A1A2A));
             for (int f = 0; f < 5; ++f)
                 p.segment(0.08 + f * 0.17, 0.0, 0.08 + f * 0.17, f == 4 ? 0.85 : 1, darken(tint(p.c, 0x8A1A2A), 0.3),
                           4);
             p.rect(0, 0.35, 1, 0.04, 2);
             p.fill(p.c.thing1);
         }},
        {"footlights",
         [](Painter& p) {
             p.rect(0, 0, 1, 1);
             p.fill(darken(wood(p.c), 0.3));
             for (int l = 0; l < 10; ++l) {
                 const double lx = 0.05 + l * 0.1;
                 // The lamps have a fixed size in canvas units and are spaced by shares of the
                 // width.
                 cairo_new_path(p.cr);
                 ellipse(p.cr, p.X(lx), p.Y(0.3), 14, 7);
                 p.flat(kLampLight, 0.95);
             }
         }},
        {"front chair",
         [](Painter& p) {
             for (double f : {0.05, 0.83})
                 p.rect(f, 0.6, 0.12, 0.4);
             p.fill(darken(wood(p.c), 0.15));
             p.rect(0.1, 0, 0.8, 0.55, 10);
             p.fill(wood(p.c));
             // Three dark slots make a plain back rest look like bars, without leaving real
             // openings.
             for (int s = 0; s < 3; ++s)
                 p.rect(0.22 + s * 0.2, 0.1, 0.1, 0.4, 3);
             p.flat(darken(wood(p.c), 0.45));
             p.rect(0, 0.5, 1, 0.16, 4);
             p.fill(lighten(wood(p.c), 0.1));
         }},
        {"front desk",
         [](Painter& p) {
             // The two side blocks share a fill and come first, so that the desk top covers their
             // upper ends.
             for (double f : {0.03, 0.77})
                 p.rect(f, 0.2, 0.2, 0.8);
             p.fill(darken(wood(p.c), 0.1));
             p.rect(0, 0, 1, 0.22, 3);
             p.fill(wood(p.c));
             p.rect(0.06, 0.34, 0.14, 0.2, 2);
             p.stroke(darken(wood(p.c), 0.4), 2);
         }},
        {"armchair back",
         [](Painter& p) {
             // An oval for the rounded top and a rectangle for the rest overlap in one path, so
             // that they get one common outline.
             p.oval(0, 0, 1, 0.7);
             p.rect(0, 0.35, 1, 0.65);
             p.fill(p.c.thing2);
             for (int b = 0; b < 3; ++b) {
                 p.oval(0.2 + b * 0.25, 0.25, 0.06, 0.06);
                 p.flat(darken(p.c.thing2, 0.4));
             }
         }},
        {"front books",
         [](Painter& p) {
             for (int b = 0; b < 6; ++b) {
                 // Stacked like the book pile, with a smaller shift to the side because the books
                 // are wider here.
                 const double bh = 1.0 / 6, by = 1 - (b + 1) * bh, off = p.dice.range(-0.05, 0.05);
                 p.rect(0.05 + off, by, 0.9, bh, 2);
                 p.fill(b % 3 == 0 ? p.c.thing2 : b % 3 == 1 ? tint(p.c, 0x8A3030) : p.c.thing3);
             }
         }},
        {"big plant",
         [](Painter& p) {
             for (int l = 0; l < 9; ++l) {
                 // Nine leaves from -0.9 to 0.9; the outermost end at 0.02 + 0.9 * 0.4 = 0.38,
                 // half a box width times 0.9 from the middle. The pot hides their common foot.
                 const double a = -0.9 + l * 0.225;
                 blade(p, 0.5, 0.7, 0.5 + a * 0.5, 0.02 + std::fabs(a) * 0.4, 12,
                       l % 2 ? tint(p.c, 0x2A6A3A) : tint(p.c, 0x3A8A4A));
             }
             p.rect(0.25, 0.62, 0.5, 0.38, 4);
             p.fill(p.c.thing3);
         }},
        {"sofa back",
         [](Painter& p) {
             p.rect(0, 0.15, 1, 0.85, 18);
             p.fill(p.c.thing2);
             // The two arm rests lie over the back and share one fill; the seams come after them.
             p.oval(0, 0, 0.2, 0.5);
             p.oval(0.8, 0, 0.2, 0.5);
             p.fill(darken(p.c.thing2, 0.1));
             for (int s = 0; s < 3; ++s)
                 p.segment(0.25 + s * 0.25, 0.25, 0.25 + s * 0.25, 0.95, darken(p.c.thing2, 0.25), 2);
         }},
        {"front column",
         [](Painter& p) {
             p.rect(0, 0, 1, 1);
             p.fill(lighten(p.c.sky, 0.1));
             for (int f = 1; f < 5; ++f)
                 p.segment(f * 0.2, 0.0, f * 0.2, 1, darken(p.c.sky, 0.15), 3);
             // The band is drawn over the grooves, which run the whole height of the box.
             p.rect(0, 0.02, 1, 0.05);
             p.fill(p.c.thing1);
         }},
        {"palm",
         [](Painter& p) {
             p.rect(0.4, 0.4, 0.2, 0.4);
             p.fill(wood(p.c));
             for (int l = 0; l < 8; ++l) {
                 // Eight leaves from -0.95 to 0.94, starting on the trunk at 0.45, just below its
                 // top at 0.4.
                 const double a = -0.95 + l * 0.27;
                 blade(p, 0.5, 0.45, 0.5 + a * 0.5, 0.02 + std::fabs(a) * 0.35, 11,
                       l % 2 ? tint(p.c, 0x2A7A3A) : tint(p.c, 0x3A9A4A));
             }
             p.rect(0.25, 0.78, 0.5, 0.22, 4);
             p.fill(p.c.thing1);
         }},
        {"platter",
         [](Painter& p) {
             p.oval(0.2, 0, 0.6, 0.7);
             p.fill(tint(p.c, 0xC87A3A));
             p.oval(0.28, 0.12, 0.16, 0.14);
             p.flat(Colour{1, 1, 1}, 0.35);
             // The dish comes after the food and covers its lower part, so that the food seems to
             // lie in it.
             p.oval(0, 0.3, 1, 0.7);
             p.fill(p.c.thing2);
             p.oval(0.12, 0.42, 0.76, 0.4);
             p.stroke(darken(p.c.thing2, 0.25), 2);
         }},
    };
    return table;
}

// The soft light round a prop that gives light: where it shines from (fractions of the box), how
// far (a fraction of the box's width, or of its height) and how strongly by day and by night.
struct Halo {
    double fx, fy, reach;
    // Says which side of the box the reach is measured by: a torch with a box of 40 x 100 shines
    // 1.4 * 100 = 140 units far, a campfire by its width.
    bool ofHeight;
    double day, night;
};

// The kinds that give light round themselves; a kind that is not listed gets no halo. The names
// are the keys of propDrawings, so a renamed recipe has to be renamed here too.
const std::map<std::string, Halo>& propHalos()
{
    static const std::map<std::string, Halo> halos = {
        {"torch", {0.5, 0.15, 1.4, true, 0.5, 0.5}},
        {"campfire", {0.5, 0.45, 1.1, false, 0.55, 0.55}},
        {"hanging bulb", {0.5, 0.65, 2.4, false, 0.6, 0.6}},
        {"floor lamp", {0.5, 0.15, 1.5, false, 0.25, 0.55}},
        {"lamp post", {0.5, 0.12, 1.6, false, 0.2, 0.6}},
    };
    return halos;
}

// A prop in its box; unclipped, it is drawn whole wherever it reaches (to see what a clip takes).
void drawProp(cairo_t* cr, const PlannedProp& prop, const PlaceColours& colours, bool clipped = true)
{
    // Fresh dice from the prop's own seed: the prop then looks the same in its layer, in a window
    // cut from it and alone, whatever was drawn before it.
    Dice dice(std::to_string(prop.seed));
    Painter painter{cr, prop.box.x, prop.box.y, prop.box.w, prop.box.h, colours, dice};
    cairo_save(cr);
    if (prop.flip) {
        // Mirrors about the middle of the box: x becomes 2 * box.x + box.w - x, so with a box at
        // 100 and 50 wide, 100 and 150 change places. The halo and the clip below are made in the
        // same mirrored frame and flip along.
        cairo_translate(cr, prop.box.x * 2 + prop.box.w, 0);
        cairo_scale(cr, -1, 1);
    }
    cairo_new_path(cr);
    // A light's halo fades out on its own, over whatever stands about the prop: the clip that keeps
    // the prop to its box or bodies would cut it off straight.
    auto halo = propHalos().find(prop.kind);
    if (halo != propHalos().end()) {
        const Halo& h = halo->second;
        glowAt(cr, painter.X(h.fx), painter.Y(h.fy), h.ofHeight ? painter.H(h.reach) : painter.W(h.reach), kLampLight,
               colours.night ? h.night : h.day);
    }
    // A middle prop keeps to its box (and its outline's width round it), a front prop to its
    // bodies: the placement counts on both.
    if (prop.layer == 1 && clipped) {
        // An outline reaches line() beyond its shape, as shadeFrom strokes twice that width and
        // half of it falls outside; the margin allows for double that.
        const double margin = painter.line() * 2;
        cairo_rectangle(cr, prop.box.x - margin, prop.box.y - margin, prop.box.w + 2 * margin, prop.box.h + 2 * margin);
        cairo_clip(cr);
        cairo_new_path(cr);
    }
    if (prop.layer == 2 && !prop.bodies.empty() && clipped) {
        // The bodies are gathered into one path before the clip. Clipping to them one after the
        // other would keep just what they have in common. Their numbers are shares of the prop's
        // box.
        for (const FarwanderData::PropBody& body : prop.bodies) {
            const double bx = prop.box.x + body.x * prop.box.w, by = prop.box.y + body.y * prop.box.h;
            const double bw = body.w * prop.box.w, bh = body.h * prop.box.h;
            if (body.round)
                ellipse(cr, bx + bw / 2, by + bh / 2, bw / 2, bh / 2);
            else
                cairo_rectangle(cr, bx, by, bw, bh);
        }
        cairo_clip(cr);
        cairo_new_path(cr);
    }
    const auto& table = propDrawings();
    auto found = table.find(prop.kind);
    // A kind without a recipe is passed over silently.
    if (found != table.end())
        found->second(painter);
    cairo_restore(cr);
    // The path is not part of what cairo saves and restores, so it is cleared apart from that.
    cairo_new_path(cr);
}

// The light of the place: a sun or a lamp's glow by day, a pale moon by night.
void glow(cairo_t* cr, const ScenePlan& plan, const PlaceColours& c, double radius, double strength)
{
    // The outer stop has no strength, and beyond the radius the gradient repeats it, so painting
    // the whole surface leaves the rest untouched. The source may lie outside the picture.
    cairo_pattern_t* g = cairo_pattern_create_radial(plan.lightX, plan.lightY, 0, plan.lightX, plan.lightY, radius);
    stop(g, 0, c.night ? Colour{0.85, 0.9, 1.0} : lighten(c.light, 0.4), strength);
    stop(g, 1, c.light, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

// The wall's pattern, from the motif.
void wallPattern(cairo_t* cr, const Location& location, const PlaceColours& c, double bottom, Dice& dice)
{
    // The lines of the wall are a darker form of the sky, which indoors is the wall's own colour.
    const Colour line = darken(c.sky, 0.18);
    const std::string& motif = location.motif;
    cairo_new_path(cr);
    if (motif == "boxes" || motif == "books" || motif == "banners") {
        // Stones or panels.
        const double rowH = motif == "books" ? 120 : 46;
        for (double y = 0; y < bottom; y += rowH) {
            // Moves every second row of stones by 40, half of a stone's 80, while the panels of
            // the books motif stay in line. The row then starts left of the picture, so that no
            // gap opens at the edge.
            const double shift = (static_cast<int>(y / rowH) % 2) * (motif == "books" ? 0 : 40);
            for (double x = -shift; x < kScreenW; x += motif == "books" ? 170 : 80)
                roundedRect(cr, x + 3, y + 3, (motif == "books" ? 170 : 80) - 6, rowH - 6, 4);
        }
        // One stroke for the whole pattern, so that the half-strength colour does not add up where
        // lines touch.
        source(cr, line, 0.5);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    } else if (motif == "chalk" || motif == "chandeliers") {
        for (double x = 20; x < kScreenW; x += 64) {
            cairo_move_to(cr, x, 0);
            cairo_line_to(cr, x, bottom);
        }
        source(cr, line, 0.35);
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
    } else if (motif == "gears" || motif == "skyline") {
        for (double y = 30; y < bottom; y += 70) {
            cairo_move_to(cr, 0, y);
            cairo_line_to(cr, kScreenW, y);
        }
        source(cr, line, 0.35);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    } else {
        // Curtains of a stage: deep folds.
        for (double x = 0; x < kScreenW; x += 48) {
            // The folds are the one pattern here that rolls dice; this branch also takes the
            // motifs not named above.
            cairo_move_to(cr, x, 0);
            cairo_line_to(cr, x + dice.range(-4, 4), bottom);
        }
        source(cr, line, 0.6);
        cairo_set_line_width(cr, 14);
        cairo_stroke(cr);
    }
}

// Small things over the ground, as the place's ground has them: sprinkles on toffee, sparkles on
// snow, grass, ripples in sand, cobbles, gravel.
void groundDetails(cairo_t* cr, const Location& location, const PlaceColours& c, double horizon, Dice& dice)
{
    const std::string& motif = location.motif;
    // The place's own colours, used for the sprinkles alone; the other details take shades of the
    // ground or white.
    const Colour things[] = {c.thing1, c.thing2, c.thing3};
    for (int t = 0; t < 140; ++t) {
        const double tx = dice.range(0, kScreenW), ty = dice.range(horizon + 6, kScreenH);
        // Nearer details are larger: just below the horizon s is about 2.6, and 270 further down
        // it is 2.5 + 6 = 8.5.
        const double s = 2.5 + (ty - horizon) / 45;
        cairo_new_path(cr);
        if (motif == "striped") {
            cairo_save(cr);
            cairo_translate(cr, tx, ty);
            // The turn holds while the path is made and is undone before the common fill at the
            // end.
            cairo_rotate(cr, dice.range(0, kPi));
            roundedRect(cr, -s * 1.2, -s * 0.3, s * 2.4, s * 0.6, s * 0.3);
            cairo_restore(cr);
            source(cr, things[t % 3], 0.85);
        } else if (motif == "flakes") {
            star(cr, tx, ty, s * 0.9, s * 0.25, 4);
            cairo_set_source_rgba(cr, 1, 1, 1, c.night ? 0.35 : 0.8);
        } else if (motif == "timber" || motif == "leaves") {
            polygon(cr, {tx - s, ty, tx - s * 0.3, ty - s * 2.6, tx, ty, tx + s * 0.4, ty - s * 2.2, tx + s, ty});
            source(cr, dice.chance(0.5) ? lighten(c.ground, 0.2) : darken(c.ground, 0.2), 0.7);
        } else if (motif == "waves") {
            cairo_move_to(cr, tx - s * 3, ty);
            cairo_curve_to(cr, tx - s, ty - s * 0.8, tx + s, ty + s * 0.8, tx + s * 3, ty);
            source(cr, darken(c.ground, 0.15), 0.5);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            // A ripple is a line and has been stroked already; it has to skip the fill below,
            // which the other details share.
            continue;
        } else if (motif == "bricks") {
            roundedRect(cr, tx, ty, s * 3.4, s * 1.4, s * 0.5);
            source(cr, dice.chance(0.5) ? lighten(c.ground, 0.12) : darken(c.ground, 0.12), 0.8);
        } else {
            ellipse(cr, tx, ty, s * 1.1, s * 0.6);
            source(cr, dice.chance(0.5) ? lighten(c.ground, 0.15) : darken(c.ground, 0.15), 0.6);
        }
        cairo_fill(cr);
    }
}

// One small thing of the place's clutter, centred on a point, as its motif has them: sweets,
// snowballs and pine cones, flowers, ladybirds, pebbles and starfish, coins and gems, nuts and
// bolts, little cogs, parcels, papers, petals, books, cushions, bread.
// A tinted thing takes the tint wherever the motif would give it a colour of its own.
void clutterThing(cairo_t* cr, const std::string& motif, double x, double y, double s, const PlaceColours& c,
                  Dice& dice, const Colour* tint = nullptr)
{
    const Colour things[] = {c.thing1, c.thing2, c.thing3};
    // Without a tint one of the three colours is rolled. With one no roll is made, so the rolls
    // that follow differ between a tinted and an untinted thing of the same seed.
    const Colour colour = tint ? *tint : things[dice.next() % 3];
    // The outline grows with the thing but is at least 1 unit wide.
    const double lw = std::max(1.0, s / 12);
    cairo_new_path(cr);
    // Fills what has been gathered so far and empties the path. The tint overrides the colour
    // asked for, and the light is spread over the square of s about the middle, whatever the
    // shape.
    auto lit = [&](const Colour& fill) {
        shadeFrom(cr, tint ? *tint : fill, c.lightAngle, x - s, y - s, 2 * s, 2 * s, lw);
        cairo_new_path(cr);
    };
    if (motif == "striped") {
        ellipse(cr, x, y, s * 0.6, s * 0.4);
        // The twisted ends of the wrapper are two triangles in the same path as the sweet, so that
        // the outline runs round the three of them.
        polygon(cr, {x - s * 0.5, y, x - s * 1.1, y - s * 0.4, x - s * 1.1, y + s * 0.4});
        polygon(cr, {x + s * 0.5, y, x + s * 1.1, y - s * 0.4, x + s * 1.1, y + s * 0.4});
        lit(colour);
    } else if (motif == "flakes") {
        ellipse(cr, x, y, s * 0.5, s * 0.5);
        lit(dice.chance(0.5) ? Colour{0.95, 0.97, 1} : darken(c.thing2, 0.1));
    } else if (motif == "leaves" && dice.chance(0.5)) {
        // A ladybird or a beetle.
        const bool ladybird = dice.chance(0.6);
        ellipse(cr, x, y, s * 0.55, s * 0.42);
        lit(ladybird ? Colour{0.85, 0.12, 0.1} : mix(c.thing1, Colour{0.1, 0.3, 0.5}, 0.5));
        ellipse(cr, x + s * 0.55, y, s * 0.22, s * 0.22);
        source(cr, Colour{0.08, 0.06, 0.06});
        cairo_fill(cr);
        cairo_move_to(cr, x - s * 0.5, y);
        cairo_line_to(cr, x + s * 0.4, y);
        cairo_set_line_width(cr, lw);
        cairo_stroke(cr);
        // The source is still the near black of the head, so the spots need no colour of their
        // own: two at -0.25 and two at 0.15, above and below the line.
        if (ladybird)
            for (int d = 0; d < 4; ++d) {
                ellipse(cr, x + (d % 2 ? 0.15 : -0.25) * s, y + (d / 2 ? 0.2 : -0.2) * s, s * 0.1, s * 0.1);
                cairo_fill(cr);
            }
    } else if (motif == "timber" || motif == "leaves") {
        for (int k = 0; k < 5; ++k)
            ellipse(cr, x + std::cos(k * 1.26) * s * 0.4, y + std::sin(k * 1.26) * s * 0.4, s * 0.3, s * 0.3);
        lit(colour);
        ellipse(cr, x, y, s * 0.22, s * 0.22);
        source(cr, Colour{0.95, 0.8, 0.2});
        cairo_fill(cr);
    } else if (motif == "waves") {
        if (dice.chance(0.5)) {
            ellipse(cr, x, y, s * 0.6, s * 0.4);
            lit(mix(c.thing3, c.ground, 0.3));
        } else {
            star(cr, x, y, s * 0.7, s * 0.3, 5);
            lit(c.thing1);
        }
    } else if (motif == "coins") {
        if (dice.chance(0.6)) {
            ellipse(cr, x, y, s * 0.5, s * 0.25);
            lit(c.thing1);
        } else {
            // A cut stone as a diamond, 0.8 of s wide and as high as s.
            polygon(cr, {x, y - s * 0.5, x + s * 0.4, y, x, y + s * 0.5, x - s * 0.4, y});
            lit(c.thing3);
        }
    } else if (motif == "rust" || motif == "gears") {
        // Rim and hole are drawn in the same direction here, unlike in cogPath, so the hole opens
        // only under the even-odd rule.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        for (int i = 0; i < 12; ++i) {
            // Twelve corners on alternating radii make six blunt teeth.
            const double a = i * kPi / 6, r = i % 2 ? s * 0.4 : s * 0.55;
            if (i == 0)
                cairo_move_to(cr, x + r * std::cos(a), y + r * std::sin(a));
            else
                cairo_line_to(cr, x + r * std::cos(a), y + r * std::sin(a));
        }
        cairo_close_path(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, s * 0.18, 0, 2 * kPi);
        lit(motif == "rust" ? mix(c.thing1, Colour{0.5, 0.5, 0.5}, 0.5) : c.thing1);
        // Put back at once, because the shapes that follow count on the winding rule when their
        // parts overlap.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    } else if (motif == "boxes") {
        roundedRect(cr, x - s * 0.6, y - s * 0.4, s * 1.2, s * 0.8, 2);
        lit(mix(Colour{0.78, 0.62, 0.4}, colour, 0.3));
    } else if (motif == "books" || motif == "chalk") {
        roundedRect(cr, x - s * 0.7, y - s * 0.2, s * 1.4, s * 0.4, 2);
        lit(colour);
    } else if (motif == "banners") {
        ellipse(cr, x, y, s * 0.6, s * 0.35);
        lit(Colour{0.82, 0.58, 0.3});
    } else {
        // Petals, confetti and cushions.
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, dice.range(0, kPi));
        ellipse(cr, 0, 0, s * 0.5, s * 0.25);
        // The turn is undone before the fill, so that the light falls from the same side however
        // the petal lies.
        cairo_restore(cr);
        lit(colour);
    }
}

// Paints the back layer: sky, water or wall down to the horizon, then the ground over the lower
// part. The order matters, as the sky's gradient covers the whole surface and the ground is laid
// over it.
void drawSetting(cairo_t* cr, const Location& location, const ScenePlan& plan, const PlaceColours& c, Dice& dice)
{
    const double horizon = plan.horizon;
    if (location.setting == "sky" || location.setting == "water") {
        cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, horizon);
        const bool water = location.setting == "water";
        stop(sky, 0,
             water     ? lighten(c.sky, 0.25)
             : c.night ? darken(c.sky, 0.62)
                       : mix(c.sky, Colour{0.3, 0.45, 0.85}, 0.2));
        stop(sky, 1, water ? darken(c.sky, 0.2) : c.night ? darken(c.sky, 0.3) : lighten(c.sky, 0.2));
        cairo_set_source(cr, sky);
        cairo_paint(cr);
        cairo_pattern_destroy(sky);
        // The glow goes before the stars, the moon and the clouds, so that they stand in front of
        // it.
        glow(cr, plan, c, 420, c.night ? 0.35 : 0.7);
        // A place that may list a moon or a star to find shows none in its sky, nor a pale sun to be
        // taken for a moon: its light is a glow behind the clouds.
        auto listed = [&location](const char* key) {
            return std::find(location.items.begin(), location.items.end(), key) != location.items.end();
        };
        const bool moonListed = listed("MOON");
        if (!water) {
            if (c.night) {
                // With a star listed the loop ends before its first roll, so the clouds after it
                // are rolled differently than in a place without one.
                for (int s = 0; s < 80 && !listed("STAR"); ++s) {
                    ellipse(cr, dice.range(0, kScreenW), dice.range(0, horizon - 40), dice.range(0.6, 1.8),
                            dice.range(0.6, 1.8));
                    cairo_set_source_rgba(cr, 0.9, 0.92, 1.0, dice.range(0.3, 0.8));
                    cairo_fill(cr);
                }
            }
            if (c.night && !moonListed) {
                // The moon's middle is kept at least 60 below the upper edge, so that its radius
                // of 40 fits into the picture even when the light comes from above it.
                ellipse(cr, plan.lightX, std::max(60.0, plan.lightY), 40, 40);
                cairo_set_source_rgba(cr, 0.94, 0.95, 0.86, 0.95);
                cairo_fill(cr);
                // A second disc in the sky's colour, 18 to the right and 8 higher, covers most of
                // the first and leaves a crescent.
                ellipse(cr, plan.lightX + 18, std::max(60.0, plan.lightY) - 8, 36, 36);
                source(cr, darken(c.sky, 0.3), 0.92);
                cairo_fill(cr);
            } else if (!c.night && !moonListed && plan.lightY > 0) {
                ellipse(cr, plan.lightX, plan.lightY, 38, 38);
                source(cr, lighten(c.light, 0.6));
                cairo_fill(cr);
            }
            for (int k = 0; k < 5; ++k) {
                const double cx = dice.range(0, kScreenW), cy = dice.range(60, horizon * 0.55), s = dice.range(40, 90);
                // Four puffs from 0.9 * s left to 0.9 * s right of the middle, every second one
                // raised. They share one fill, so the overlaps of the half-clear white do not
                // show.
                for (int p = 0; p < 4; ++p)
                    ellipse(cr, cx + (p - 1.5) * s * 0.6, cy - (p % 2) * s * 0.25, s * 0.55, s * 0.38);
                cairo_set_source_rgba(cr, 1, 1, 1, c.night ? 0.08 : 0.5);
                cairo_fill(cr);
            }
        } else {
            for (int b = 0; b < 40; ++b) {
                ellipse(cr, dice.range(0, kScreenW), dice.range(0, horizon), dice.range(2, 6), dice.range(2, 6));
                cairo_set_source_rgba(cr, 0.8, 0.95, 1.0, 0.35);
                cairo_fill(cr);
            }
        }
    } else {
        // Whatever is neither sky nor water gets a wall; a cave gets blotches of rock in place of
        // a pattern.
        const bool cave = location.setting == "cave";
        cairo_pattern_t* wall = cairo_pattern_create_linear(0, 0, 0, horizon);
        stop(wall, 0, darken(c.sky, 0.25));
        stop(wall, 1, c.sky);
        cairo_set_source(cr, wall);
        cairo_paint(cr);
        cairo_pattern_destroy(wall);
        if (cave) {
            for (int r = 0; r < 60; ++r) {
                ellipse(cr, dice.range(0, kScreenW), dice.range(0, horizon), dice.range(20, 70), dice.range(14, 40));
                source(cr, dice.chance(0.5) ? lighten(c.sky, 0.12) : darken(c.sky, 0.15), 0.5);
                cairo_fill(cr);
            }
        } else {
            wallPattern(cr, location, c, horizon, dice);
        }
        // Laid over the pattern or the rock, so that the light brightens them as well.
        glow(cr, plan, c, 520, c.night ? 0.3 : 0.55);
    }
    // The ground from the horizon to the front, lighter far away.
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, horizon, kScreenW, kScreenH - horizon);
    cairo_pattern_t* ground = cairo_pattern_create_linear(0, horizon, 0, kScreenH);
    // A wall's floor takes little of the sky's colour at its far end, since a room has no distance
    // to pale it.
    stop(ground, 0, mix(c.ground, c.sky, location.setting == "wall" ? 0.05 : 0.25));
    stop(ground, 1, darken(c.ground, 0.25));
    cairo_set_source(cr, ground);
    cairo_fill(cr);
    cairo_pattern_destroy(ground);
    if (location.setting == "wall") {
        // Floorboards running away to the back wall, and the skirting.
        for (int b = -12; b <= 12; ++b) {
            cairo_move_to(cr, 512 + b * 46, horizon);
            cairo_line_to(cr, 512 + b * 130, kScreenH);
        }
        source(cr, darken(c.ground, 0.3), 0.45);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // The skirting reaches 14 above the horizon and 2 below it, to hide the seam between wall
        // and floor.
        cairo_rectangle(cr, 0, horizon - 14, kScreenW, 16);
        source(cr, darken(c.thing2, 0.1));
        cairo_fill(cr);
    } else {
        groundDetails(cr, location, c, horizon, dice);
    }
}

} // namespace

// Gathers the colours of a place for one picture. The light's angle is measured with y downwards:
// with the horizon at 468 and the light at (212, 68) it is atan2(500, 300), about 1.03 radians,
// down and to the right.
PlaceColours placeColours(const Location& location, const ScenePlan& plan, bool night)
{
    // A palette with fewer than six colours repeats its last one: with four, pick(5) gives the
    // fourth. An empty one makes at() throw.
    auto pick = [&](size_t i) { return hex(location.palette.at(std::min(i, location.palette.size() - 1))); };
    PlaceColours c{pick(0), pick(1), pick(2), pick(3), pick(4), pick(5), {}, night, 0};
    // Taken from the day's colours and then turned to night once with the others.
    c.deep = darken(mix(c.ground, c.sky, 0.3), 0.55);
    if (night) {
        for (Colour* colour : {&c.sky, &c.ground, &c.thing1, &c.thing2, &c.thing3, &c.deep})
            *colour = nightOf(*colour);
        // The light is not darkened like the rest but drawn halfway to a pale blue.
        c.light = mix(c.light, Colour{0.75, 0.85, 1.0}, 0.5);
    }
    // The light travels from its source towards the middle of the ground.
    c.lightAngle = std::atan2(plan.horizon + 100 - plan.lightY, 512 - plan.lightX);
    return c;
}

// The colour of a thing as it looks in this place: 15 parts in a hundred of it are coloured by the
// place's light, and its saturation is kept from falling.
Colour placeInk(unsigned rgb, const PlaceColours& c)
{
    const Colour base = hex(rgb);
    const Colour lit = mix(base, Colour{base.r * c.light.r, base.g * c.light.g, base.b * c.light.b}, 0.15);
    // packed adds full alpha, which the mask takes off again before the saturation is measured.
    const double wanted = FarwanderData::hslSaturation(packed(base) & 0xFFFFFF);
    const double now = FarwanderData::hslSaturation(packed(lit) & 0xFFFFFF);
    // Only a loss is made good, a gain stays. The lower limit keeps near greys from being divided
    // by almost nothing.
    return now > 0.01 && now < wanted ? saturate(lit, wanted / now) : lit;
}

// By night: the lamps' light (in strengths summed) that makes a lit pool; out of it the light
// falls by up to a share and the colour greys by up to a share.
constexpr double kPoolLight = 0.24, kDimLight = 0.1, kDimGrey = 0.12;

// Multiplies finished pixels by the light that falls on them. x and y say where the picture's
// upper left corner lies on the screen, so that a window gets the same light as that part of the
// full layer. The alpha is kept.
void lightPicture(Pixels& picture, const Location& location, const ScenePlan& plan, int x, int y)
{
    // Here the sky above the horizon is spared: from 90 above it upwards it keeps its colours
    // fully, at 60 above it by half, and from 30 above it downwards not at all.
    const bool openSky = location.setting == "sky" || location.setting == "water";
    // By night the dark is cool and a little hazy; a lamp's light is warm, the moon's pale.
    const Colour ambientTint = plan.night ? Colour{0.9, 0.94, 1.0} : Colour{1, 1, 1};
    const Colour haze{0.1, 0.11, 0.2};
    // Haze belongs to the night; there is less of it in water, and by day none.
    const double hazeShare = !plan.night ? 0.0 : location.setting == "water" ? 0.03 : 0.06;
    for (int row = 0; row < picture.height; ++row) {
        // Light is measured at the middle of the pixel, hence the half.
        const double sy = y + row + 0.5;
        // The open sky keeps its own colours; the light takes over below the horizon.
        const double skyShare = openSky ? std::clamp((plan.horizon - 30 - sy) / 60.0, 0.0, 1.0) : 0.0;
        for (int col = 0; col < picture.width; ++col) {
            uint32_t& pixel = picture.argb[static_cast<size_t>(row) * picture.width + col];
            // Fully clear pixels hold nothing to light and stay 0.
            if ((pixel >> 24) == 0)
                continue;
            const double sx = x + col + 0.5;
            Colour light{ambientTint.r * plan.ambient, ambientTint.g * plan.ambient, ambientTint.b * plan.ambient};
            double pool = 0;
            for (const FarwanderData::Lamp& lamp : plan.lamps) {
                // The distance as a share of the lamp's radius; from 1 on the lamp adds nothing.
                const double t = std::hypot(sx - lamp.x, sy - lamp.y) / lamp.radius;
                if (t >= 1)
                    continue;
                // Falls off smoothly and reaches the rim without an edge: at half the radius 0.75
                // * 0.75 = 0.5625 of the strength is left.
                const double f = lamp.strength * (1 - t * t) * (1 - t * t);
                pool += f;
                const Colour tint = !plan.night ? Colour{1.0, 0.97, 0.9}
                                    : lamp.warm ? Colour{1.0, 0.86, 0.62}
                                                : Colour{0.82, 0.88, 1.0};
                light.r += f * tint.r;
                light.g += f * tint.g;
                light.b += f * tint.b;
            }
            // By night, out of the pools of light about the lamps and the moon, the dark takes more of
            // the light and some of the colour: what lies there shows as dimmer, greyer forms, while
            // what lies in a pool keeps its light.
            const double dim = plan.night ? std::clamp(1 - pool / kPoolLight, 0.0, 1.0) * (1 - skyShare) : 0.0;
            // With half the pool light, 0.12, dim is 0.5 below the sky: the light then drops to
            // 0.95, and 0.06 of the colour turns to grey.
            const double dimmed = 1 - kDimLight * dim, greyShare = kDimGrey * dim;
            const double grey =
                (0.3 * ((pixel >> 16) & 0xFF) + 0.59 * ((pixel >> 8) & 0xFF) + 0.11 * (pixel & 0xFF)) / 255.0;
            auto channel = [&](int shift, double lit, double hazeColour) {
                const double own = ((pixel >> shift) & 0xFF) / 255.0;
                // The greying comes before the light. The cap lets overlapping lamps brighten a
                // pixel by 15 parts in a hundred at most.
                double out = (own * (1 - greyShare) + grey * greyShare) * std::min(lit * dimmed, 1.15);
                out = out * (1 - hazeShare) + hazeColour * hazeShare;
                // Comes last, so that a fully spared sky gets its own value back and takes on
                // neither light nor haze.
                out = out * (1 - skyShare) + own * skyShare;
                return static_cast<uint32_t>(std::clamp(out, 0.0, 1.0) * 255 + 0.5);
            };
            // The three channels are read from the old pixel through the reference and joined
            // before the assignment, so none of them sees a half-changed value.
            pixel = (pixel & 0xFF000000u) | (channel(16, light.r, haze.r) << 16) | (channel(8, light.g, haze.g) << 8) |
                    channel(0, light.b, haze.b);
        }
    }
}

namespace {

// A thing of the place drawn as an item is, where the plan puts it, with a soft contact shadow
// where it rests.
void drawThing(cairo_t* cr, const FarwanderData::PlannedThing& thing, const PlaceColours& colours)
{
    cairo_new_path(cr);
    // The shadow lies 0.42 of the size below the middle and is nudged 3 units along the light; it
    // is drawn first so that the thing covers part of it.
    ellipse(cr, thing.x + std::cos(colours.lightAngle) * 3, thing.y + thing.size * 0.42, thing.size * 0.38,
            std::max(2.0, thing.size * 0.06));
    cairo_set_source_rgba(cr, 0.05, 0.03, 0.1, 0.3);
    cairo_fill(cr);
    // The place's things are as bright and as clearly drawn as its items, or a little more: an item
    // is never the most colourful thing about it. By night, where the items keep to the least
    // contrast that lets them be found, the things keep a little more colour and outline than that.
    ItemInk ink;
    const double richer = colours.night ? 1.5 : 1.12;
    ink.main = saturate(placeInk(thing.colour, colours), richer);
    ink.accent = saturate(placeInk(thing.accent, colours), richer);
    // The shape is drawn in a turned frame, so the turn is taken off the light's angle to keep the
    // light fixed on the screen: 1.0 radian with a turn of 30 degrees becomes about 0.48.
    ink.light = colours.lightAngle - thing.turn * kPi / 180;
    ink.outline = colours.night ? 0.72 : 0.56;
    cairo_save(cr);
    cairo_translate(cr, thing.x, thing.y);
    cairo_rotate(cr, thing.turn * kPi / 180);
    // The shape's 100 units fill 0.92 of the size: a thing of size 50 gets a box of 46.
    const double scale = thing.size * 0.92 / 100.0;
    cairo_scale(cr, scale, scale);
    // Moves the middle of the 100 x 100 box onto the thing's point. As the innermost step it is
    // applied to the shape first, so the thing is scaled and turned about its middle.
    cairo_translate(cr, -50, -50);
    drawItemShape(cr, thing.shape, ink);
    cairo_restore(cr);
    cairo_new_path(cr);
}

// The things of the middle layer deeper than a depth, each where the plan puts it, back to front:
// its props with their shadows on the ground, its clutter and its things at the items' scale.
// Drawn from the least depth, it is the whole layer; from an item's depth, what stands before that
// item. Only what reaches into the clip box (when given) is drawn.
void drawMiddleThings(cairo_t* cr, const Location& location, const ScenePlan& plan, const PlaceColours& colours,
                      double deeperThan, const FarwanderData::Box* clip = nullptr)
{
    // Without a clip box everything counts as within.
    auto within = [clip](const FarwanderData::Box& box) { return !clip || clip->intersects(box); };
    // Everything by depth; at one depth the clutter first, then the props, then the things (what
    // stands on a prop's top comes after the prop).
    struct Drawable {
        double depth;
        int kind; // 0 clutter, 1 prop, 2 thing
        // The place in the plan's own list for that kind; the plan's entries are not copied.
        size_t index;
    };
    std::vector<Drawable> order;
    for (size_t i = 0; i < plan.clutter.size(); ++i)
        order.push_back({plan.clutter[i].depth, 0, i});
    for (size_t i = 0; i < plan.props.size(); ++i)
        if (plan.props[i].layer == 1)
            order.push_back({plan.props[i].depth(), 1, i});
    for (size_t i = 0; i < plan.things.size(); ++i)
        order.push_back({plan.things[i].depth, 2, i});
    // Entries of equal depth and kind keep the order of the plan, so that a window and the full
    // layer stack them alike.
    std::stable_sort(order.begin(), order.end(), [](const Drawable& a, const Drawable& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.kind < b.kind;
    });
    for (const Drawable& next : order) {
        // What lies at the given depth itself is left out too: only what stands in front of it
        // counts.
        if (next.depth <= deeperThan)
            continue;
        if (next.kind == 0) {
            const FarwanderData::PlannedClutter& thing = plan.clutter[next.index];
            // The box is 1.3 times the size to either side, since the widest shape, the wrapped
            // sweet, reaches 1.1 times the size and has an outline besides.
            if (!within({thing.x - thing.size * 1.3, thing.y - thing.size * 1.3, thing.size * 2.6, thing.size * 2.6}))
                continue;
            Dice dice(std::to_string(thing.seed));
            Colour tint = hex(thing.tint);
            // A tint comes raw from the plan, while the colours in colours are in their night form
            // already, so it is brought in line here.
            if (thing.tinted && colours.night)
                tint = nightOf(tint);
            clutterThing(cr, location.motif, thing.x, thing.y, thing.size, colours, dice,
                         thing.tinted ? &tint : nullptr);
        } else if (next.kind == 1) {
            const PlannedProp& prop = plan.props[next.index];
            // The margins make room for the shadow on the ground, which lies partly outside the
            // prop's box.
            if (!within({prop.box.x - 40, prop.box.y - 10, prop.box.w + 80, prop.box.h + 30}))
                continue;
            // A soft shadow where the prop stands, away from the light.
            const double away = std::cos(colours.lightAngle) * 14;
            // Three ovals, the widest first, each at 0.12, add up to about 1 - 0.88 * 0.88 * 0.88
            // = 0.32 in the middle and fade outwards.
            for (int s = 3; s >= 1; --s) {
                ellipse(cr, prop.box.x + prop.box.w / 2 + away, prop.box.bottom() - 2, prop.box.w * (0.42 + s * 0.06),
                        6 + s * 3);
                cairo_set_source_rgba(cr, 0.05, 0.03, 0.1, 0.12);
                cairo_fill(cr);
            }
            drawProp(cr, prop, colours);
        } else {
            const FarwanderData::PlannedThing& thing = plan.things[next.index];
            // Leaves room for any turn: a drawing of 0.92 of the size, turned by 45 degrees,
            // reaches about 0.65 of the size from its middle.
            const double half = thing.size * 0.75;
            if (within({thing.x - half, thing.y - half, half * 2, half * 2 + thing.size * 0.1}))
                drawThing(cr, thing, colours);
        }
    }
}

} // namespace

// Draws a full-screen layer: 0 is the setting, 1 the middle things by depth, and for another
// number the props of that layer in the order of the plan. night picks the colours here, while
// lightPicture goes by plan.night, so the two should agree.
Pixels drawPlaceLayer(const Location& location, const ScenePlan& plan, int layer, bool night)
{
    Canvas canvas(kScreenW, kScreenH);
    cairo_t* cr = canvas.cr;
    const PlaceColours colours = placeColours(location, plan, night);
    // These dice serve the setting alone, as props and clutter bring their own seeds. The hour is
    // part of the seed, so day and night roll their own skies and grounds.
    Dice dice(location.name + "/" + std::to_string(layer) + (night ? "/night" : ""));
    if (layer == 0)
        drawSetting(cr, location, plan, colours, dice);
    if (layer == 1) {
        // The depth is far below any real one, so that nothing is left out.
        drawMiddleThings(cr, location, plan, colours, -1e18);
    } else {
        for (const PlannedProp& prop : plan.props)
            if (prop.layer == layer)
                drawProp(cr, prop, colours);
        // Painted into the layer itself, after its props, so the corners become partly opaque even
        // where nothing stands.
        if (layer == 2) {
            // A soft darkening of the corners.
            darkenEdges(cr, kScreenW, kScreenH, 320, 0.2);
        }
    }
    Pixels pixels = canvas.pixels();
    // The layer covers the whole screen, hence the offset of 0.
    lightPicture(pixels, location, plan, 0, 0);
    return pixels;
}

// Draws again what stands in front of the given depth, for the window at x, y of size w by h. It
// shares the drawing and the lighting of the middle layer, so that the result can cover something
// placed between the two.
Pixels drawNearThings(const Location& location, const ScenePlan& plan, bool night, double depth, int x, int y, int w,
                      int h)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    // Lets the drawing go on in screen coordinates: the point x, y of the screen falls on the
    // window's corner.
    cairo_translate(cr, -x, -y);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_new_path(cr);
    // The same window in screen coordinates, used to pass over things that cannot reach into it;
    // the cairo clip above cuts those that reach in partly.
    const FarwanderData::Box clip{double(x), double(y), double(w), double(h)};
    drawMiddleThings(cr, location, plan, placeColours(location, plan, night), depth, &clip);
    Pixels pixels = canvas.pixels();
    // The window's place on the screen is handed on, so that lamps and horizon lie where they do
    // in the full layer.
    lightPicture(pixels, location, plan, x, y);
    return pixels;
}

// Draws one prop on a canvas of its own with pad units of room on each side, without the shadow on
// the ground and without lightPicture. Unclipped, parts that reach outside the box show as far as
// the pad allows.
Pixels drawLoneProp(const Location& location, const PlannedProp& prop, int pad, bool night, bool clipped)
{
    // Rounded up so that a box with a fraction fits; the limit of 1 below keeps the canvas from
    // having no size.
    const int w = static_cast<int>(std::ceil(prop.box.w)), h = static_cast<int>(std::ceil(prop.box.h));
    Canvas canvas(std::max(w, 1) + 2 * pad, std::max(h, 1) + 2 * pad);
    // A bare plan with just the three values that placeColours reads, taken from the location. The
    // light's angle is thus the one those values give, wherever the prop stands.
    ScenePlan plan;
    plan.horizon = location.horizon;
    plan.lightX = location.lightX;
    plan.lightY = location.lightY;
    // A copy is moved to the pad. The bodies are shares of the box and move with it, and the seed
    // stays, so the details are the same as in the place.
    PlannedProp moved = prop;
    moved.box.x = pad;
    moved.box.y = pad;
    drawProp(canvas.cr, moved, placeColours(location, plan, night), clipped);
    return canvas.pixels();
}

} // namespace FarwanderArt
