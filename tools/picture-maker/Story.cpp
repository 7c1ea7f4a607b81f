/*
 * Paints the game's story art with cairo: sleeper portraits, the portal swirl, the bedroom with
 * its open window, and full vignette pages. A page goes through composePage, which picks one
 * setting from the page's fields and words, paints it back to front with the scene helpers here,
 * then lays the shadowy figure and darkened edges on top. Painting order decides what covers what,
 * so steps can't be swapped freely. Randomness comes from Dice seeded with text, so adding or
 * moving a roll changes what the later rolls give. The helpers share the cairo context's current
 * path, which cairo_save and cairo_restore don't cover, hence the many cairo_new_path calls.
 */
#include "Story.h"

#include "Items.h"
#include "Scenes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace FarwanderArt {

using FarwanderData::Item;
using FarwanderData::Location;
using FarwanderData::Sleeper;
using FarwanderData::World;

// Covers the whole surface with a vertical gradient from top to bottom, then stars if asked, then
// five clouds. The stars use up rolls, so the same seed gives different clouds with stars on and
// off.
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
            // There is one star for each 9000 square pixels, so a 900 by 600 sky gets 60. They
            // stay in the upper 60 percent, above where the roofs stand.
            ellipse(cr, dice.range(0, w), dice.range(0, h * 0.6), 1.2, 1.2);
            cairo_set_source_rgba(cr, 1, 0.97, 0.85, dice.range(0.3, 0.9));
            cairo_fill(cr);
        }
    for (int c = 0; c < 5; ++c) {
        // The three rolls are separate declarations, so they come in a fixed order. The last sets
        // the cloud's size s, between 0.5 and 1.2 tenths of the width.
        const double cx = dice.range(0, w), cy = dice.range(h * 0.15, h * 0.5), s = dice.range(0.5, 1.2) * w / 10;
        for (int p = 0; p < 4; ++p)
            ellipse(cr, cx + (p - 1.5) * s * 0.7, cy - (p % 2) * s * 0.3, s * 0.6, s * 0.45);
        // A cloud is the sky a little lighter, thin enough to let the stars through.
        source(cr, lighten(mix(top, bottom, 0.6), 0.25), 0.35);
        // The four puffs sit at -1.05, -0.35, 0.35 and 1.05 times s from the middle, the odd ones
        // raised by 0.3 s. They are filled as one path, so overlaps don't grow denser than the
        // cloud's 0.35 opacity.
        cairo_fill(cr);
    }
}

// Roofs of a little town along the bottom of a picture.
void town(cairo_t* cr, int w, int h, const Colour& colour, Dice& dice, bool litWindows)
{
    // The row starts left of the picture so that no house edge shows there, and it runs until a
    // house begins past the right edge.
    double x = -10;
    while (x < w) {
        const double bw = dice.range(50, 110), bh = dice.range(h * 0.12, h * 0.3);
        cairo_new_path(cr);
        cairo_rectangle(cr, x, h - bh, bw, bh);
        // The roof overhangs the walls by 4 pixels on each side and dips 1 pixel into them, so no
        // seam shows. It is wound the same way round as the rectangle, so the overlap fills
        // instead of cancelling out.
        polygon(cr, {x - 4, h - bh + 1, x + bw / 2, h - bh - bw * 0.45, x + bw + 4, h - bh + 1});
        source(cr, colour);
        cairo_fill(cr);
        if (litWindows)
            for (int k = 0; k < 3; ++k) {
                // A window is 9 by 11 pixels, and these ranges keep it inside the wall. The upper
                // bound bh - 20 must not drop below 10: the lowest house is 0.12 h, so h should be
                // at least 250, which gives a height of 30.
                cairo_rectangle(cr, x + dice.range(8, bw - 18), h - bh + dice.range(10, bh - 20), 9, 11);
                // About six windows in ten are lit. A dark one is still rolled for and painted at
                // zero opacity, so each house uses the same number of rolls.
                cairo_set_source_rgba(cr, 1, 0.85, 0.45, dice.unit() < 0.6 ? 0.85 : 0.0);
                cairo_fill(cr);
            }
        // The next house may overlap this one by up to 4 pixels or leave a gap of up to 8.
        x += bw + dice.range(-4, 8);
    }
}

namespace {

// The sleeper of a portrait's seed ("N_CHAR" for sleeper N); null for any other seed.
const Sleeper* sleeperOfSeed(const std::string& seed, const World& world)
{
    // atoi reads the leading digits and stops at the underscore, so "3_CHAR" gives 3 and the
    // sleeper at index 2. Text that doesn't start with a number gives 0 and is turned away below.
    const int number = std::atoi(seed.c_str());
    // The test for less than 1 comes before the cast, so a negative number can't turn into a huge
    // unsigned one.
    if (number < 1 || static_cast<size_t>(number) > world.sleepers.size())
        return nullptr;
    // This points into the world's own table, so it holds only while world.sleepers lives and
    // isn't changed.
    return &world.sleepers[static_cast<size_t>(number - 1)];
}

// The hair a style puts behind the head (long hair falling to the shoulders, a bun on the top),
// drawn before the face.
void hairBehind(cairo_t* cr, double cx, double cy, double r, const Colour& hair, const std::string& style)
{
    // Styles not named below, such as "short" or "bald", leave the path empty, and the fill at the
    // end then paints nothing.
    cairo_new_path(cr);
    if (style == "long") {
        roundedRect(cr, cx - r * 1.2, cy - r * 0.6, r * 2.4, r * 1.9, r * 0.5);
    } else if (style == "bun") {
        ellipse(cr, cx, cy - r * 1.25, r * 0.45, r * 0.38);
    } else if (style == "curls") {
        for (int c = 0; c < 7; ++c) {
            // Seven curls go from 1.05 pi to 1.95 pi. With y growing downwards that is the upper
            // half of the circle, so they arch over the head from one ear to the other.
            const double a = kPi * (1.05 + c * 0.15);
            ellipse(cr, cx + std::cos(a) * r * 1.02, cy - r * 0.2 + std::sin(a) * r * 1.0, r * 0.36, r * 0.36);
        }
    }
    source(cr, hair);
    cairo_fill(cr);
}

// The hair over the head's top: a cap of hair, or for a bald head a fringe over each ear.
void hairOnTop(cairo_t* cr, double cx, double cy, double r, const Colour& hair, const std::string& style)
{
    // This is painted before the face, which hides its lower part. The cap reaches 1.25 r above
    // the centre and the face 1.1 r, so a band of hair 0.15 r deep stays visible on top.
    cairo_new_path(cr);
    if (style == "bald") {
        // Each fringe reaches 1.15 r from the centre, so 0.15 r of it shows past the face's edge.
        ellipse(cr, cx - r * 0.95, cy - r * 0.05, r * 0.2, r * 0.4);
        ellipse(cr, cx + r * 0.95, cy - r * 0.05, r * 0.2, r * 0.4);
    } else {
        ellipse(cr, cx, cy - r * 0.25, r * 1.12, r * 1.0);
    }
    source(cr, hair);
    cairo_fill(cr);
}

} // namespace

// Draws the frames one below another, each h tall, so the surface must be frames * h high.
// Sleeping and waking frames alternate. A seed that names no sleeper still gets a portrait, with
// rolled skin and hair and stock colours for the rest.
void portrait(cairo_t* cr, int w, int h, int frames, const std::string& seed, const World& world, bool awakeFirst)
{
    Dice dice(seed);
    // The backdrop follows the place the sleeper's story starts in; the sleeper's own looks the
    // world gives.
    const Sleeper* sleeper = sleeperOfSeed(seed, world);
    const int home = sleeper ? world.locationIndex(sleeper->startLevel) : -1;
    // locationIndex may give a negative number for a start level it doesn't find, and the dusk
    // colour then stands in. A location needs at least one palette colour, since at(0) throws on
    // an empty list.
    const Colour back = home >= 0 ? hex(world.locations[static_cast<size_t>(home)].palette.at(0)) : kDusk;
    const Colour coat = sleeper ? hex(sleeper->looks.shirt) : kPlum;
    // The dice are rolled for skin first and hair second, and only without a sleeper. looksOf
    // rolls in the same order from the same form of seed, so such a number has the same skin and
    // hair on both kinds of picture.
    const Colour skin = sleeper ? hex(sleeper->looks.skin) : mix(hex(0xF1C9A5), hex(0x8D5A3B), dice.unit() * 0.8);
    const Colour hair = sleeper ? hex(sleeper->looks.hair) : mix(hex(0x2B1B10), hex(0xE8D8A0), dice.unit());
    const std::string style = sleeper ? sleeper->looks.hairStyle : std::string("short");
    for (int f = 0; f < frames; ++f) {
        // With awakeFirst false, frame 0 sleeps and frame 1 is awake; with it true the two swap.
        const bool awake = (f % 2 == 1) != awakeFirst;
        // The save and restore pair undoes this frame's shift and clip. Without it the shifts
        // would add up, and the next frame would be cut by this frame's clip.
        cairo_save(cr);
        cairo_translate(cr, 0, f * h);
        roundedRect(cr, 3, 3, w - 6, h - 6, 14);
        shade(cr, awake ? lighten(back, 0.15) : darken(back, 0.25), 0, 0, w, h, 3);
        cairo_new_path(cr);
        const double cx = w / 2.0, cy = h * 0.42, r = w * 0.26;
        // Everything stays inside the card's rounded frame.
        roundedRect(cr, 4, 4, w - 8, h - 8, 13);
        cairo_clip(cr);
        cairo_new_path(cr);
        hairBehind(cr, cx, cy, r, hair, style);
        // The shoulders are an ellipse reaching down to 1.25 h, so the clip is what keeps them out
        // of the next frame below.
        ellipse(cr, cx, h * 0.95, w * 0.42, h * 0.3);
        shade(cr, coat, 0, h * 0.65, w, h * 0.5, 2);
        // The cap of hair goes over the shoulders but under the face, so that only its rim is left
        // showing.
        hairOnTop(cr, cx, cy, r, hair, style);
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
                // Cairo's angles grow clockwise on screen, so an arc from just past 0 to just
                // short of pi runs through the lowest point and sags like a shut eyelid. The
                // waking smile uses the same kind of arc.
                cairo_arc(cr, ex, ey - r * 0.05, r * 0.14, 0.2, kPi - 0.2);
                cairo_stroke(cr);
            }
        }
        if (awake)
            cairo_arc(cr, cx, cy + r * 0.35, r * 0.3, 0.3, kPi - 0.3);
        else
            ellipse(cr, cx, cy + r * 0.45, r * 0.08, r * 0.06);
        // This strokes whichever mouth was laid out: the wide smile, or a small ring for a
        // sleeping face.
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

void drawPortal(cairo_t* cr, int w, int h, const Colour& light, bool night, Dice& dice)
{
    // Drawn in a square and squeezed to the portal's height.
    cairo_save(cr);
    // These three steps map the square from (0, 0) to (w, w) onto the rectangle from (0, 0) to (w,
    // h), keeping the centre at the centre. Cairo applies the last one to a point first. w must
    // not be zero, as it divides.
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_scale(cr, 1, double(h) / w);
    cairo_translate(cr, -w / 2.0, -w / 2.0);
    cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2.0, w / 2.0, 0, w / 2.0, w / 2.0, w / 2.0);
    stop(glow, 0, Colour{1, 1, 1}, 0.95);
    stop(glow, 0.35, mix(light, Colour{0.7, 0.6, 1.0}, 0.5), 0.85);
    stop(glow, 0.8, night ? Colour{0.3, 0.2, 0.6} : Colour{0.5, 0.4, 0.85}, 0.6);
    // The last stop is fully transparent, and a gradient carries its last stop on outwards, so the
    // paint call below adds nothing beyond the portal's rim and the corners stay as they were.
    stop(glow, 1, Colour{0.3, 0.2, 0.6}, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    // The pen is squeezed too, because the scale is still in force when the arms are stroked. They
    // come out thinner or thicker where h differs from w.
    cairo_set_line_width(cr, 3);
    // A single roll turns the whole swirl, and it is the one use of dice here.
    const double turn = dice.range(0, kPi);
    for (int arm = 0; arm < 4; ++arm) {
        cairo_new_path(cr);
        // Each arm is 40 short straight steps that wind 1.3 turns outwards, from 0.05 w to 0.45 w,
        // just inside the glow's radius of 0.5 w. The four arms start a quarter turn apart.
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

namespace {

// The sun, or the moon, in its glow.
void sun(cairo_t* cr, double x, double y, double r, const Colour& disc, double glow, const Colour& light,
         double strength)
{
    // The glow goes down first so that the disc keeps its full colour on top of it.
    glowAt(cr, x, y, glow, light, strength);
    cairo_new_path(cr);
    ellipse(cr, x, y, r, r);
    source(cr, disc);
    cairo_fill(cr);
}

// A curtain hanging from the top in folds, gathered by a tie at the height tie.
void drape(cairo_t* cr, double x, double top, double w, double bottom, double tie, bool left, const Colour& colour)
{
    cairo_new_path(cr);
    // The outer edge hangs straight, while the inner one is pulled in at the tie. With x = 0 and w
    // = 130, a left curtain has its inner edge at 130 and its gathered point at 45.5; a right one
    // has them at 0 and 84.5.
    const double inner = left ? x + w : x, outer = left ? x : x + w, gathered = left ? x + w * 0.35 : x + w * 0.65;
    cairo_move_to(cr, outer, top);
    cairo_line_to(cr, inner, top);
    cairo_curve_to(cr, inner, tie - 60, gathered, tie - 20, gathered, tie);
    cairo_curve_to(cr, gathered, tie + 40, inner + (left ? 20 : -20), bottom - 40, inner + (left ? 10 : -10), bottom);
    cairo_line_to(cr, outer, bottom);
    cairo_close_path(cr);
    shade(cr, colour, x, top, w, bottom - top, 2);
    cairo_new_path(cr);
    for (int f = 1; f < 4; ++f) {
        // The folds start at 22, 44 and 67 percent of the way from the outer edge to the inner. At
        // the tie each keeps a fifth of its distance from the gathered point, so the lines bunch
        // up there and spread again below.
        const double fx = outer + (inner - outer) * f / 4.5;
        cairo_move_to(cr, fx, top + 4);
        cairo_curve_to(cr, fx, tie - 40, gathered + (fx - gathered) * 0.2, tie - 10, gathered + (fx - gathered) * 0.2,
                       tie);
        cairo_curve_to(cr, gathered + (fx - gathered) * 0.2, tie + 40, fx, bottom - 60, fx, bottom - 4);
    }
    source(cr, darken(colour, 0.35), 0.7);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    roundedRect(cr, gathered - 16, tie - 6, 32, 12, 5);
    shade(cr, kGold, gathered - 16, tie - 6, 32, 12, 1.5);
    // Leaves an empty path, so the caller's next shape doesn't join on to the tie's outline.
    cairo_new_path(cr);
}

// The sleeper's face colours, as the portraits have them.
struct Looks {
    // The coat holds the sleeper's shirt colour, used for the quilt, the nightcap and the
    // nightgown. The home colour is the first palette colour of the place the sleeper starts in,
    // and it tints the bedroom. Hair style isn't carried, so head gives everyone the same cap of
    // hair.
    Colour skin, hair, coat, home;
};

// Fills in rolled and stock colours first, then overwrites them if the number is in the table. A
// number of 0, as sleeperNumber returns for an unknown name, therefore still gives a complete set.
Looks looksOf(const World& world, int number)
{
    Dice dice(std::to_string(number) + "_CHAR");
    Looks looks;
    looks.skin = mix(hex(0xF1C9A5), hex(0x8D5A3B), dice.unit() * 0.8);
    looks.hair = mix(hex(0x2B1B10), hex(0xE8D8A0), dice.unit());
    looks.coat = kPlum;
    looks.home = kDusk;
    if (number >= 1 && static_cast<size_t>(number) <= world.sleepers.size()) {
        const Sleeper& sleeper = world.sleepers[static_cast<size_t>(number - 1)];
        looks.skin = hex(sleeper.looks.skin);
        looks.hair = hex(sleeper.looks.hair);
        looks.coat = hex(sleeper.looks.shirt);
        const int at = world.locationIndex(sleeper.startLevel);
        // If the start level matches no location, home keeps the dusk colour set above.
        if (at >= 0)
            looks.home = hex(world.locations[static_cast<size_t>(at)].palette.at(0));
    }
    return looks;
}

// A head: asleep (eyes shut, mouth small), awake (eyes open, smiling) or troubled (brows up, mouth
// turned down).
enum class Mood { Asleep, Awake, Troubled };

// Draws hair, face, features and cap in that order around the centre (cx, cy). Line widths follow
// r but have a lower limit, so a small head keeps visible features: r = 45 gives a 5 pixel line,
// while r = 9 is held at 1.4.
void head(cairo_t* cr, double cx, double cy, double r, const Looks& looks, Mood mood, bool nightcap)
{
    cairo_new_path(cr);
    ellipse(cr, cx, cy - r * 0.25, r * 1.12, r * 1.0);
    source(cr, looks.hair);
    cairo_fill(cr);
    ellipse(cr, cx, cy, r, r * 1.08);
    shade(cr, looks.skin, cx - r, cy - r, 2 * r, 2 * r, std::max(1.0, r / 14));
    cairo_new_path(cr);
    source(cr, darken(looks.skin, 0.6));
    cairo_set_line_width(cr, std::max(1.4, r / 9));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int side = -1; side <= 1; side += 2) {
        const double ex = cx + side * r * 0.4, ey = cy - r * 0.05;
        cairo_new_path(cr);
        // A troubled face shares the shut lids of the sleeping one, since this figure is dreaming;
        // its brows and mouth make the difference.
        if (mood == Mood::Awake) {
            ellipse(cr, ex, ey, r * 0.12, r * 0.15);
            cairo_fill(cr);
        } else {
            cairo_arc(cr, ex, ey - r * 0.05, r * 0.14, 0.2, kPi - 0.2);
            cairo_stroke(cr);
        }
        if (mood == Mood::Troubled) {
            // The sign of side tilts the two brows as mirror images. In both cases the end nearer
            // the nose is 0.12 r higher than the outer end, which gives the worried look.
            cairo_move_to(cr, ex - r * 0.18, ey - r * 0.22 - side * r * 0.06);
            cairo_line_to(cr, ex + r * 0.18, ey - r * 0.22 + side * r * 0.06);
            cairo_stroke(cr);
        }
    }
    cairo_new_path(cr);
    // The troubled mouth runs from just past pi to just short of 2 pi, over the top of its circle,
    // so it arches into a frown where the smile sags.
    if (mood == Mood::Awake)
        cairo_arc(cr, cx, cy + r * 0.35, r * 0.3, 0.3, kPi - 0.3);
    else if (mood == Mood::Troubled)
        cairo_arc(cr, cx, cy + r * 0.62, r * 0.22, kPi + 0.4, 2 * kPi - 0.4);
    else
        ellipse(cr, cx, cy + r * 0.45, r * 0.08, r * 0.06);
    cairo_stroke(cr);
    if (nightcap) {
        // The cap is drawn last, so it covers the hair and the forehead down to 0.35 r above the
        // centre. Its tip flops to the right and ends at the point where the pompom is centred.
        cairo_new_path(cr);
        cairo_move_to(cr, cx - r * 1.1, cy - r * 0.35);
        cairo_curve_to(cr, cx - r * 0.8, cy - r * 1.6, cx + r * 0.6, cy - r * 1.5, cx + r * 1.9, cy - r * 0.6);
        cairo_curve_to(cr, cx + r * 0.8, cy - r * 0.9, cx + r * 0.6, cy - r * 0.6, cx + r * 1.1, cy - r * 0.35);
        cairo_close_path(cr);
        shade(cr, looks.coat, cx - r, cy - r * 1.6, r * 3, r * 1.4, 1.5);
        cairo_new_path(cr);
        ellipse(cr, cx + r * 1.9, cy - r * 0.6, r * 0.25, r * 0.25);
        source(cr, kCream);
        cairo_fill(cr);
    }
}

// A sleeper in bed seen from the side: the headboard at the left, the head in its nightcap on the
// pillow, the quilt over the body up to the chin, the footboard at the right.
void sleeperInBed(cairo_t* cr, double x, double y, double w, const Looks& looks, Mood mood)
{
    // The width sets every other measure. A bed 340 wide is 170 high, with its mattress starting
    // about 105 below y.
    const double h = w * 0.5, mattress = y + h * 0.62;
    cairo_new_path(cr);
    roundedRect(cr, x, y + h * 0.1, w * 0.07, h * 0.9, w * 0.03);
    roundedRect(cr, x + w * 0.93, y + h * 0.4, w * 0.07, h * 0.6, w * 0.03);
    shade(cr, hex(0x8A5A34), x, y, w, h, 2);
    cairo_new_path(cr);
    roundedRect(cr, x + w * 0.06, mattress, w * 0.88, h * 0.2, 6);
    shade(cr, hex(0xE8E0D0), x, mattress, w, h * 0.2, 1.5);
    cairo_new_path(cr);
    ellipse(cr, x + w * 0.2, mattress - h * 0.02, w * 0.13, h * 0.1);
    shade(cr, kCream, x + w * 0.07, mattress - h * 0.12, w * 0.26, h * 0.2, 1.5);
    cairo_new_path(cr);
    // The head comes before the quilt, so the bedding lies over its edge. For a bed 340 wide the
    // head spans 46 to 104 from the left, and the turned-down band drawn last begins at 95.
    head(cr, x + w * 0.22, mattress - h * 0.15, h * 0.17, looks, mood, true);
    // The quilt, humped over the sleeper's body, with its patches.
    cairo_new_path(cr);
    cairo_move_to(cr, x + w * 0.3, mattress + h * 0.2);
    cairo_line_to(cr, x + w * 0.3, mattress - h * 0.06);
    cairo_curve_to(cr, x + w * 0.45, mattress - h * 0.32, x + w * 0.7, mattress - h * 0.28, x + w * 0.93,
                   mattress - h * 0.06);
    cairo_line_to(cr, x + w * 0.93, mattress + h * 0.22);
    cairo_close_path(cr);
    shade(cr, looks.coat, x + w * 0.3, mattress - h * 0.3, w * 0.63, h * 0.5, 2);
    cairo_new_path(cr);
    for (int q = 1; q < 4; ++q) {
        cairo_move_to(cr, x + w * (0.3 + q * 0.16), mattress - h * 0.25);
        cairo_line_to(cr, x + w * (0.3 + q * 0.16), mattress + h * 0.2);
    }
    source(cr, lighten(looks.coat, 0.3), 0.6);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_new_path(cr);
    roundedRect(cr, x + w * 0.28, mattress - h * 0.09, w * 0.08, h * 0.3, 4);
    shade(cr, lighten(looks.coat, 0.35), x + w * 0.28, mattress - h * 0.09, w * 0.08, h * 0.3, 1.5);
}

// A picture clipped to a cloud of puffs: a dream.
void dreamCloud(cairo_t* cr, double cx, double cy, double rx, double ry, const Pixels& picture, double alpha = 1.0)
{
    // The lambda only lays out the outline, ten puffs 36 degrees apart round a filled middle; the
    // caller fills it. It is one path, so overlapping puffs don't show as denser patches.
    auto cloud = [&] {
        cairo_new_path(cr);
        for (int p = 0; p < 10; ++p) {
            const double a = p * kPi / 5;
            ellipse(cr, cx + std::cos(a) * rx * 0.82, cy + std::sin(a) * ry * 0.78, rx * 0.32, ry * 0.36);
        }
        ellipse(cr, cx, cy, rx * 0.86, ry * 0.84);
    };
    cloud();
    source(cr, Colour{0.98, 0.95, 1.0}, 0.9 * alpha);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_new_path(cr);
    ellipse(cr, cx, cy, rx * 0.84, ry * 0.8);
    cairo_clip(cr);
    // The picture covers the cloud's middle, its shape kept.
    const double scale = std::max(rx * 1.8 / picture.width, ry * 1.7 / picture.height);
    // Taking the larger of the two ratios makes the picture cover the oval in both directions, and
    // the clip trims the surplus. With rx 62, ry 48 and a 1000 by 700 picture, the scale is about
    // 0.117 and it lands at roughly 117 by 82. Neither picture side may be zero.
    paintPixels(cr, picture, cx - picture.width * scale / 2, cy - picture.height * scale / 2, picture.width * scale,
                picture.height * scale, alpha);
    cairo_restore(cr);
    // The rim is stroked after the restore, because the clip would otherwise cut away the outer
    // half of its 5 pixel line.
    cairo_new_path(cr);
    ellipse(cr, cx, cy, rx * 0.84, ry * 0.8);
    source(cr, Colour{0.98, 0.95, 1.0}, 0.9 * alpha);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
}

// An item of the world drawn small on a page.
void itemOnPage(cairo_t* cr, const World& world, const std::string& key, double cx, double cy, double size, double turn)
{
    // A key the world doesn't know draws nothing and leaves the context as it was.
    const Item* item = world.findItem(key);
    if (!item)
        return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, turn);
    // The item shape is laid out in a square of 100 units, so a size of 64 scales it by 0.64. The
    // shift by -50 puts the square's centre on the origin, which makes the item turn about its own
    // middle and land centred on (cx, cy).
    cairo_scale(cr, size / 100, size / 100);
    cairo_translate(cr, -50, -50);
    ItemInk ink;
    ink.main = hex(item->picture.colour);
    ink.accent = hex(item->picture.accent);
    drawItemShape(cr, item->picture.shape, ink);
    cairo_restore(cr);
    // Restoring the context doesn't bring back the old path, so whatever the shape left is dropped
    // here.
    cairo_new_path(cr);
}

// The number of a sleeper in the table (from 1), by internal name; 0 when there is none.
int sleeperNumber(const World& world, const std::string& internal)
{
    // The first match wins. One is added so that the result fits the numbering in portrait seeds
    // and leaves 0 free to mean no match.
    for (size_t i = 0; i < world.sleepers.size(); ++i)
        if (world.sleepers[i].internalName == internal)
            return static_cast<int>(i) + 1;
    return 0;
}

// The night town seen from above the roofs: a row of houses with windows, some lit.
void nightTown(cairo_t* cr, int w, int h, Dice& dice, double lit, const Colour& houses)
{
    // The houses stand on the line h, which need not be the picture's bottom: callers pass a
    // smaller h to seat the row on a street or behind a window sill.
    double x = -20;
    while (x < w) {
        const double bw = dice.range(90, 160), bh = dice.range(h * 0.18, h * 0.34);
        const double top = h - bh;
        cairo_new_path(cr);
        cairo_rectangle(cr, x, top, bw, bh);
        polygon(cr, {x - 6, top + 1, x + bw / 2, top - bw * 0.42, x + bw + 6, top + 1});
        // The chimney's foot lies 0.1 bw above the wall, inside the roof's slope at that point, so
        // it never seems to float.
        cairo_rectangle(cr, x + bw * 0.66, top - bw * 0.4, bw * 0.12, bw * 0.3);
        source(cr, mix(houses, hex(0x000010), dice.range(0, 0.3)));
        cairo_fill(cr);
        for (int k = 0; k < 4; ++k) {
            // The remainder picks the column and the whole division the row, making two by two
            // windows. In a house 100 wide they start at 14 and 68, and as each is 18 wide, both
            // sides keep a margin of 14.
            const double wx = x + 14 + (k % 2) * (bw - 46), wy = top + 16 + (k / 2) * (bh * 0.4);
            cairo_rectangle(cr, wx, wy, 18, 22);
            // lit is the chance of a bright window: 0.2 lights about one in five. Dark panes keep
            // a faint tint and so can still be made out.
            cairo_set_source_rgba(cr, 1, 0.84, 0.45, dice.unit() < lit ? 0.9 : 0.12);
            cairo_fill(cr);
        }
        // Neighbouring houses touch or overlap by up to 8 pixels, so the sky never shows between
        // their walls.
        x += bw - dice.range(0, 8);
    }
}

// The town in the morning sun: bright houses, every window open, a neighbour waving from some.
void morningTown(cairo_t* cr, int w, int h, Dice& dice)
{
    double x = -20;
    const Colour walls[] = {hex(0xE8A07A), hex(0xF0D08A), hex(0x9AC0A0), hex(0xC8A0C8), hex(0xA8C0E0)};
    int k = 0;
    while (x < w) {
        const double bw = dice.range(110, 170), bh = dice.range(h * 0.3, h * 0.48), top = h - bh;
        cairo_new_path(cr);
        cairo_rectangle(cr, x, top, bw, bh);
        // The wall colours are taken in turn, not rolled, so two houses side by side never share
        // one.
        shade(cr, walls[k++ % 5], x, top, bw, bh, 2);
        cairo_new_path(cr);
        polygon(cr, {x - 8, top + 1, x + bw / 2, top - bw * 0.42, x + bw + 8, top + 1});
        shade(cr, hex(0xB0503A), x, top - bw * 0.42, bw, bw * 0.42, 2);
        for (int wnd = 0; wnd < 2; ++wnd) {
            // The second window ends 16 pixels short of the right wall, matching the left margin.
            // In a house 120 wide the two start at 16 and 80, which leaves room for the shutters.
            const double wx = x + 16 + wnd * (bw - 56), wy = top + 26;
            cairo_new_path(cr);
            cairo_rectangle(cr, wx, wy, 24, 30);
            source(cr, hex(0x3A4A6A));
            cairo_fill(cr);
            // The shutters stand open.
            cairo_rectangle(cr, wx - 10, wy, 9, 30);
            cairo_rectangle(cr, wx + 25, wy, 9, 30);
            source(cr, hex(0x4A7A4A));
            cairo_fill(cr);
            if (dice.chance(0.5)) {
                cairo_new_path(cr);
                ellipse(cr, wx + 12, wy + 12, 6, 7);
                source(cr, mix(hex(0xF1C9A5), hex(0x8D5A3B), dice.unit() * 0.8));
                cairo_fill(cr);
                // The raised arm takes the skin colour still set from the face, since a fill uses
                // up the path but not the source.
                cairo_move_to(cr, wx + 18, wy + 18);
                cairo_line_to(cr, wx + 26, wy + 4);
                cairo_set_line_width(cr, 3);
                cairo_stroke(cr);
            }
        }
        x += bw - dice.range(0, 10);
    }
}

// A sleeper standing in a dream: legs, a nightgown in the colours of the sleeper's place, arms,
// and the head; feet on the line foot.
void figure(cairo_t* cr, double cx, double foot, double height, const Looks& looks, Mood mood)
{
    // The body is measured in tenths of the height, counted up from the foot line. At a height of
    // 360, u is 36, so the shoulders are about 250 above the feet.
    const double u = height / 10;
    cairo_new_path(cr);
    roundedRect(cr, cx - u * 1.0, foot - u * 2.6, u * 0.8, u * 2.6, u * 0.3);
    roundedRect(cr, cx + u * 0.2, foot - u * 2.6, u * 0.8, u * 2.6, u * 0.3);
    shade(cr, looks.skin, cx - u, foot - u * 2.6, u * 2, u * 2.6, 1.5);
    // The nightgown, wider at its curved hem.
    cairo_new_path(cr);
    cairo_move_to(cr, cx - u * 1.2, foot - u * 7.0);
    cairo_curve_to(cr, cx - u * 0.4, foot - u * 7.3, cx + u * 0.4, foot - u * 7.3, cx + u * 1.2, foot - u * 7.0);
    cairo_curve_to(cr, cx + u * 1.6, foot - u * 5, cx + u * 2.0, foot - u * 3.2, cx + u * 2.2, foot - u * 2.2);
    cairo_curve_to(cr, cx + u * 0.8, foot - u * 1.8, cx - u * 0.8, foot - u * 1.8, cx - u * 2.2, foot - u * 2.2);
    cairo_curve_to(cr, cx - u * 2.0, foot - u * 3.2, cx - u * 1.6, foot - u * 5, cx - u * 1.2, foot - u * 7.0);
    cairo_close_path(cr);
    shade(cr, looks.coat, cx - u * 2.2, foot - u * 7.3, u * 4.4, u * 5.4, 2);
    // The arms, sleeved, hanging at the sides or raised in fright, the hands bare.
    for (double side : {-1.0, 1.0}) {
        const double sx = cx + side * u * 1.15, sy = foot - u * 6.7;
        // Frightened hands go up to 8.2 u, level with the face; calm ones hang at 3.9 u, beside
        // the gown.
        const double hx = cx + side * (mood == Mood::Troubled ? u * 2.2 : u * 1.9);
        const double hy = mood == Mood::Troubled ? foot - u * 8.2 : foot - u * 3.9;
        cairo_new_path(cr);
        cairo_move_to(cr, sx, sy);
        cairo_line_to(cr, hx, hy);
        source(cr, darken(looks.coat, 0.5));
        cairo_set_line_width(cr, u * 0.85);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The path is kept for a second, narrower stroke in a lighter shade. The darker one stays
        // visible as an outline 0.125 u wide along each side of the sleeve.
        cairo_stroke_preserve(cr);
        source(cr, darken(looks.coat, 0.08));
        cairo_set_line_width(cr, u * 0.6);
        cairo_stroke(cr);
        cairo_new_path(cr);
        ellipse(cr, hx, hy, u * 0.38, u * 0.38);
        shade(cr, looks.skin, hx - u * 0.4, hy - u * 0.4, u * 0.8, u * 0.8, 1.2);
    }
    cairo_new_path(cr);
    // The head goes on last so that the chin overlaps the neckline, leaving no gap where a neck
    // would be.
    head(cr, cx, foot - u * 8.1, u * 1.3, looks, mood, true);
}

// A house's front with four windows, a bedroom in each: a sleeper in bed, asleep under a dark
// swirl by night, awake in the sun by day, a keepsake on the sill.
void bedrooms(cairo_t* cr, const World& world, const std::vector<std::string>& sleepers, bool night, Dice& dice)
{
    const int w = kScreenW, h = kScreenH;
    cairo_pattern_t* wall = cairo_pattern_create_linear(0, 0, 0, h);
    stop(wall, 0, night ? hex(0x2A2238) : hex(0xE8B890));
    stop(wall, 1, night ? hex(0x3A2E44) : hex(0xD89A78));
    cairo_set_source(cr, wall);
    cairo_paint(cr);
    cairo_pattern_destroy(wall);
    // The rows are 28 pixels apart, and odd rows begin 30 further right, half of the 60 pixel
    // step, so the joints are staggered as in a brick wall.
    for (double y = 12; y < h; y += 28)
        for (double x = (static_cast<int>(y / 28) % 2) * 30; x < w; x += 60) {
            cairo_rectangle(cr, x + 2, y, 56, 24);
            source(cr, night ? hex(0x302840) : hex(0xE0A882), 0.6);
            cairo_fill(cr);
        }
    for (size_t i = 0; i < sleepers.size() && i < 4; ++i) {
        // The first four sleepers fill a two by two grid and further ones are left out. Index 3
        // lands at (540, 340), so its window ends at (960, 600). These are fixed pixels that don't
        // follow the screen's size.
        const double wx = 60 + (i % 2) * 480.0, wy = 40 + (i / 2) * 300.0, ww = 420, wh = 260;
        // An unknown name gives 0: the bed is still drawn in the fallback colours, and the
        // keepsake is skipped.
        const int number = sleeperNumber(world, sleepers[i]);
        const Looks looks = looksOf(world, number);
        cairo_new_path(cr);
        roundedRect(cr, wx - 14, wy - 14, ww + 28, wh + 28, 8);
        shade(cr, hex(0x7A5A3A), wx - 14, wy - 14, ww + 28, wh + 28, 2);
        cairo_new_path(cr);
        cairo_rectangle(cr, wx, wy, ww, wh);
        cairo_pattern_t* room = cairo_pattern_create_linear(0, wy, 0, wy + wh);
        stop(room, 0, night ? darken(looks.home, 0.55) : lighten(looks.home, 0.2));
        stop(room, 1, night ? darken(looks.home, 0.35) : looks.home);
        cairo_set_source(cr, room);
        cairo_fill(cr);
        cairo_pattern_destroy(room);
        cairo_save(cr);
        // The fill above used up the rectangle, so it is laid out again for the clip, which keeps
        // glow, bed and dream inside the window.
        cairo_rectangle(cr, wx, wy, ww, wh);
        cairo_clip(cr);
        if (night) {
            glowAt(cr, wx + ww * 0.85, wy + wh * 0.35, 120, hex(0xFFD890), 0.25);
        } else {
            glowAt(cr, wx + ww * 0.9, wy, 260, hex(0xFFF0C0), 0.7);
        }
        sleeperInBed(cr, wx + 30, wy + wh - 190, 340, looks, night ? Mood::Troubled : Mood::Awake);
        if (night) {
            // The bad dream over the sleeper's head.
            for (int puff = 0; puff < 6; ++puff) {
                cairo_new_path(cr);
                ellipse(cr, wx + 110 + puff * 22 + dice.range(-6, 6), wy + 50 + (puff % 2) * 14, 26, 20);
                cairo_set_source_rgba(cr, 0.08, 0.05, 0.14, 0.75);
                cairo_fill(cr);
            }
            cairo_new_path(cr);
            // The swirl makes about 2.4 turns over 30 steps, its radius growing from 4 to 37, and
            // is flattened to half its height.
            for (int s = 0; s <= 30; ++s) {
                const double a = s * 0.5, r = 4 + s * 1.1;
                cairo_line_to(cr, wx + 170 + std::cos(a) * r, wy + 58 + std::sin(a) * r * 0.5);
            }
            cairo_set_source_rgba(cr, 0.7, 0.5, 0.9, 0.7);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
        // The sill, with what the sleeper holds dear on it.
        cairo_new_path(cr);
        roundedRect(cr, wx - 24, wy + wh + 4, ww + 48, 18, 4);
        shade(cr, hex(0x9A7A5A), wx - 24, wy + wh + 4, ww + 48, 18, 1.5);
        // The keepsake is drawn once the clip is gone, because it reaches past the window onto the
        // sill: it is 64 high and centred 22 above the window's bottom, so it ends 10 below.
        // Number and list are both checked before the first entry is read.
        if (number > 0 && !world.sleepers[static_cast<size_t>(number - 1)].keepsakes.empty())
            itemOnPage(cr, world, world.sleepers[static_cast<size_t>(number - 1)].keepsakes.front(), wx + ww - 40,
                       wy + wh - 22, 64, 0);
    }
}

// The ring of sixteen dreams over the sleeping town, each joined to the next by a thread of light.
void dreamRing(cairo_t* cr, const World& world)
{
    // The spacing follows the number of locations, which must not be zero as it divides.
    const size_t n = world.locations.size();
    auto at = [n](size_t i) {
        // The ring starts at the top and runs clockwise. With 16 places they are 22.5 degrees
        // apart, and index 4 is at the far right.
        const double a = -kPi / 2 + i * 2 * kPi / n;
        return std::make_pair(kScreenW / 2.0 + std::cos(a) * 380, 300 + std::sin(a) * 215);
    };
    cairo_new_path(cr);
    // The loop goes one step beyond the last place, and the remainder brings it back to the first,
    // which closes the thread.
    for (size_t i = 0; i <= n; ++i)
        cairo_line_to(cr, at(i % n).first, at(i % n).second);
    source(cr, hex(0xE8E0FF), 0.55);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // The clouds come after the thread and cover its joints, so the light seems to run from one
    // dream to the next.
    for (size_t i = 0; i < n; ++i)
        dreamCloud(cr, at(i).first, at(i).second, 62, 48, groundOf(world, i, false));
}

// The first location whose name or title the words name; -1 when none.
int placeNamedIn(const World& world, const std::string& words)
{
    // A name must be followed by a space to count, so it isn't found at the start of a longer
    // word; a title matches anywhere. If the words name several places, the one earliest in the
    // table wins.
    for (size_t i = 0; i < world.locations.size(); ++i)
        if (contains(words, world.locations[i].title) || contains(words, world.locations[i].name + " "))
            return static_cast<int>(i);
    return -1;
}

// The shadowy figure, tall and dark, its eyes glowing.
void shadowFigure(cairo_t* cr, double cx, double foot, double height, bool turned)
{
    const double u = height / 10;
    cairo_new_path(cr);
    ellipse(cr, cx, foot - u * 8.8, u * 0.9, u * 1.1);
    // A cloak from round shoulders to a ragged hem.
    cairo_move_to(cr, cx - u * 0.5, foot - u * 8.0);
    cairo_curve_to(cr, cx - u * 1.8, foot - u * 8.0, cx - u * 2.2, foot - u * 7.4, cx - u * 2.3, foot - u * 6.6);
    cairo_curve_to(cr, cx - u * 2.8, foot - u * 4, cx - u * 3, foot - u * 1, cx - u * 2.8, foot);
    // The hem is six points from left to right, alternately half a unit above the foot line and on
    // it, which makes the ragged edge.
    for (int rag = 0; rag < 6; ++rag)
        cairo_line_to(cr, cx - u * 2.8 + u * (rag + 0.5) * 5.6 / 6, foot - (rag % 2 ? 0 : u * 0.5));
    cairo_line_to(cr, cx + u * 2.8, foot);
    cairo_curve_to(cr, cx + u * 3, foot - u * 1, cx + u * 2.8, foot - u * 4, cx + u * 2.3, foot - u * 6.6);
    cairo_curve_to(cr, cx + u * 2.2, foot - u * 7.4, cx + u * 1.8, foot - u * 8.0, cx + u * 0.5, foot - u * 8.0);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 0.04, 0.02, 0.1, 0.92);
    cairo_fill(cr);
    if (turned) {
        // It holds out an open hand.
        cairo_new_path(cr);
        cairo_move_to(cr, cx + u * 1.6, foot - u * 6);
        cairo_line_to(cr, cx + u * 4.2, foot - u * 5.4);
        cairo_set_source_rgba(cr, 0.04, 0.02, 0.1, 0.92);
        cairo_set_line_width(cr, u * 0.7);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        // Four fingers fan out from the end of the arm, their tips going from 6.1 u down to 4.9 u
        // above the foot.
        for (int f = 0; f < 4; ++f) {
            cairo_move_to(cr, cx + u * 4.2, foot - u * 5.4);
            cairo_line_to(cr, cx + u * (4.8 + f * 0.1), foot - u * (6.1 - f * 0.4));
        }
        cairo_set_line_width(cr, u * 0.22);
        cairo_stroke(cr);
    }
    // The eyes are painted after the dark body, which would otherwise cover them.
    for (int side = -1; side <= 1; side += 2) {
        glowAt(cr, cx + side * u * 0.35, foot - u * 8.9, u * 0.6, hex(0xC8FFB0), 0.6);
        cairo_new_path(cr);
        ellipse(cr, cx + side * u * 0.35, foot - u * 8.9, u * 0.16, u * 0.1);
        source(cr, hex(0xD8FFC0));
        cairo_fill(cr);
    }
}

// The swirl of a portal, with a place seen through it.
void portalWith(cairo_t* cr, double cx, double cy, double rx, double ry, const Pixels* place)
{
    // The glow is laid before the clip is set, so that it can spread beyond the portal's rim.
    glowAt(cr, cx, cy, std::max(rx, ry) * 1.6, hex(0xC8B0FF), 0.5);
    cairo_save(cr);
    cairo_new_path(cr);
    ellipse(cr, cx, cy, rx, ry);
    cairo_clip(cr);
    // The place is stretched to 1.2 times the oval each way, without keeping its proportions, so
    // it fills the opening to the edge.
    if (place)
        paintPixels(cr, *place, cx - rx * 1.2, cy - ry * 1.2, rx * 2.4, ry * 2.4);
    // The swirl gets its own canvas because drawPortal paints from the origin over the whole area
    // it may reach.
    Canvas swirl(static_cast<int>(rx * 2), static_cast<int>(ry * 2));
    // The fixed seed gives each portal the same turn, and the page's own dice aren't touched.
    Dice dice("vignette portal");
    drawPortal(swirl.cr, static_cast<int>(rx * 2), static_cast<int>(ry * 2), hex(0xF0E0FF), false, dice);
    // Over a place the swirl is laid on at 0.55 so that the place shows through; alone it is
    // painted in full.
    paintPixels(cr, swirl.pixels(), cx - rx, cy - ry, rx * 2, ry * 2, place ? 0.55 : 1.0);
    cairo_restore(cr);
    cairo_new_path(cr);
    ellipse(cr, cx, cy, rx, ry);
    source(cr, hex(0xE8D8FF), 0.9);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
}

// The picture of a vignette's page, composed from what the world says of it: the place it is set
// in (or the town, or the main menu's room when it shows the room's window), by night or by day,
// the sleepers in it (one in the dream, or four in their bedrooms), the shadowy figure, and what
// the words it depicts name: a portal, dreams rising, the ring of dreams, dawn.
Pixels composePage(const World& world, const FarwanderData::VignettePage& spec)
{
    const int w = kScreenW, h = kScreenH;
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    // Seeding with the page's picture name makes the same page come out the same each time, while
    // different pages get different skies and houses.
    Dice dice(spec.picture);
    const std::string& words = spec.depicts;
    const int place = spec.place.empty() ? -1 : world.locationIndex(spec.place);
    // The place the page sets wins over one its words mention. The result is used just for the
    // view in the window's portal; the branches below test place itself.
    const int named = place >= 0 ? place : placeNamedIn(world, words);
    const bool portal = contains(words, "portal") || contains(words, "swirl");
    const bool room = contains(words, "main menu's room") || contains(words, "room's window");
    // The first test that fits decides the setting, in this order: room, two or more sleepers,
    // ring of bubbles, a known place, night town, morning town. A page with a place and two
    // sleepers therefore shows the bedrooms, and its place isn't drawn.
    if (room) {
        // The main menu's room, the window open: the night town, dreams rising from its chimneys,
        // or a portal in the pane.
        skyScene(cr, w, h, hex(0x141840), hex(0x3A3A7A), dice, true);
        // The houses stand at 0.64 h because drawRoom ends its window there: it starts at 0.12 h
        // and is 0.52 h tall. Change one and the other must follow.
        nightTown(cr, w, static_cast<int>(h * 0.64), dice, 0.2, hex(0x20203A));
        if (portal)
            portalWith(cr, w / 2.0, h * 0.34, 200, 150,
                       named >= 0 ? &groundOf(world, static_cast<size_t>(named), false) : nullptr);
        else
            for (int d = 0; d < 7; ++d) {
                const double x = 300 + d * 70.0;
                cairo_new_path(cr);
                cairo_move_to(cr, x, h * 0.55);
                // Each trail climbs 360 pixels in 12 steps, swaying by up to 18 to either side.
                // Adding d shifts the sway, so the seven trails don't move in step.
                for (int s = 1; s <= 12; ++s)
                    cairo_line_to(cr, x + std::sin(s * 0.8 + d) * 18, h * 0.55 - s * 30);
                source(cr, hex(0xE8E0FF), 0.45);
                cairo_set_line_width(cr, 10);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_stroke(cr);
            }
        // The room stands over what its window shows.
        Canvas roomCanvas(w, h);
        // The room needs a canvas of its own, since drawRoom cuts its window by erasing pixels.
        // Drawn straight onto the page, it would erase the town and the portal as well.
        drawRoom(roomCanvas.cr, w, h);
        paintPixels(cr, roomCanvas.pixels(), 0, 0, w, h);
    } else if (spec.sleepers.size() >= 2) {
        bedrooms(cr, world, spec.sleepers, spec.night, dice);
    } else if (contains(words, "ring") && contains(words, "bubble")) {
        skyScene(cr, w, h, hex(0x141840), hex(0x3A3A7A), dice, true);
        nightTown(cr, w, h, dice, 0.15, hex(0x20203A));
        dreamRing(cr, world);
    } else if (place >= 0) {
        // This takes a copy, because groundOf hands out a picture that is kept for later use, and
        // the next step paints layer 2 onto it.
        Pixels scene = groundOf(world, static_cast<size_t>(place), spec.night);
        composite(scene, layerOf(world, static_cast<size_t>(place), spec.night, 2), 0, 0);
        paintPixels(cr, scene, 0, 0, w, h);
        if (contains(words, "dawn")) {
            glowAt(cr, w * 0.8, h * 0.4, 420, hex(0xFFD8A0), 0.6);
        }
        // A violet wash dims the place, more by night than by day. It comes before the figure and
        // the items, so they stand out in full colour.
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_set_source_rgba(cr, 0.06, 0.03, 0.16, spec.night ? 0.25 : 0.1);
        cairo_fill(cr);
        // Just one sleeper can be meant here, as two or more were handled above. An unknown name
        // still gets a figure in fallback colours, but without keepsakes or terrors.
        if (spec.sleepers.size() == 1) {
            const int number = sleeperNumber(world, spec.sleepers.front());
            const FarwanderData::Sleeper* sleeper =
                number > 0 ? &world.sleepers[static_cast<size_t>(number - 1)] : nullptr;
            glowAt(cr, w * 0.36, h * 0.5, 260, hex(0xFFF0C8), spec.night ? 0.45 : 0.3);
            figure(cr, w * 0.36, h * 0.82, 360, looksOf(world, number), Mood::Troubled);
            if (sleeper) {
                // What the sleeper holds dear shines beside them; what they fear lurks across.
                for (size_t k = 0; k < sleeper->keepsakes.size(); ++k) {
                    // Keepsakes step down to the right: the first is at 0.14 w and 0.46 h, the
                    // second at 0.24 w and 0.58 h, tilted the opposite way.
                    const double kx = w * (0.14 + k * 0.1), ky = h * (0.46 + k * 0.12);
                    glowAt(cr, kx, ky, 80, hex(0xFFF4C0), 0.7);
                    itemOnPage(cr, world, sleeper->keepsakes[k], kx, ky, 96, k ? 0.2 : -0.2);
                }
                // Terrors step down to the right on the other side and shrink as they go: the
                // first is 200 across at 0.66 w, the second 170 at 0.82 w.
                for (size_t t = 0; t < sleeper->terrors.size(); ++t)
                    itemOnPage(cr, world, sleeper->terrors[t], w * (0.66 + t * 0.16), h * (0.34 + t * 0.2),
                               200 - t * 30.0, t ? 0.25 : -0.15);
            }
        }
    } else if (spec.night) {
        // The town at dusk, its windows going dark.
        skyScene(cr, w, h, hex(0x2A2A6A), hex(0xE09070), dice, false);
        sun(cr, w * 0.72, h * 0.62, 70, hex(0xFFD090), 360, hex(0xFFC080), 0.7);
        // The sky was asked for without stars, so these are added here and kept to the upper 35
        // percent, clear of the bright horizon.
        for (int s = 0; s < 40; ++s) {
            ellipse(cr, dice.range(0, w), dice.range(0, h * 0.35), 1.4, 1.4);
            cairo_set_source_rgba(cr, 1, 1, 0.9, 0.8);
            cairo_fill(cr);
        }
        // The houses end at 0.9 h, exactly where the street below begins. They also cover whatever
        // of the low sun they stand in front of.
        nightTown(cr, w, static_cast<int>(h * 0.9), dice, 0.55, hex(0x3A2A4A));
        cairo_rectangle(cr, 0, h * 0.9, w, h * 0.1);
        source(cr, hex(0x2A2030));
        cairo_fill(cr);
        for (int lamp = 0; lamp < 5; ++lamp) {
            const double lx = 80 + lamp * 215.0;
            glowAt(cr, lx, h * 0.78, 60, hex(0xFFD890), 0.7);
            cairo_new_path(cr);
            cairo_rectangle(cr, lx - 3, h * 0.78, 6, h * 0.14);
            source(cr, hex(0x1A1420));
            cairo_fill(cr);
        }
    } else {
        skyScene(cr, w, h, hex(0x7AB0E8), hex(0xE8F4FF), dice, false);
        sun(cr, w * 0.18, h * 0.18, 56, hex(0xFFF0A0), 240, hex(0xFFF4C0), 0.8);
        morningTown(cr, w, static_cast<int>(h * 0.92), dice);
        cairo_rectangle(cr, 0, h * 0.92, w, h * 0.08);
        source(cr, hex(0xA09088));
        cairo_fill(cr);
    }
    if (spec.shadow) {
        // In the room the portal is already in the window, so a second one isn't added. Elsewhere
        // it goes to the left of the figure and shows the swirl alone.
        if (portal && !room)
            portalWith(cr, w * 0.38, h * 0.42, 170, 200, nullptr);
        shadowFigure(cr, w * 0.72, h * 0.84, 420, contains(words, "hand"));
    }
    // A soft darkening of the edges, as an old picture book's.
    darkenEdges(cr, w, h, h * 0.45, 0.45);
    // The edges are darkened after everything else, so the shading also falls on the figure and
    // the portal.
    return canvas.pixels();
}

} // namespace

void drawRoom(cairo_t* cr, int w, int h)
{
    // The strip between these two heights is the panelling. The wallpaper's rectangle runs down to
    // floorTop as well, so no gap can open behind it.
    const double wallBottom = h * 0.62, floorTop = h * 0.72;
    // The wallpaper: dusky rose with a small pattern, darker at the top.
    cairo_pattern_t* wall = cairo_pattern_create_linear(0, 0, 0, wallBottom);
    stop(wall, 0, hex(0x3A2840));
    stop(wall, 1, hex(0x6A4A62));
    cairo_set_source(cr, wall);
    cairo_rectangle(cr, 0, 0, w, floorTop);
    cairo_fill(cr);
    cairo_pattern_destroy(wall);
    for (double y = 20; y < wallBottom; y += 46)
        for (double x = (static_cast<int>(y / 46) % 2) * 32; x < w; x += 64) {
            cairo_new_path(cr);
            star(cr, x, y, 7, 3, 4);
            source(cr, hex(0xC89AB0), 0.22);
            cairo_fill(cr);
        }
    // Panelling under the wallpaper, and the floorboards running away to the wall.
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, wallBottom, w, floorTop - wallBottom);
    shade(cr, hex(0x5A3A2A), 0, wallBottom, w, floorTop - wallBottom, 0);
    cairo_new_path(cr);
    for (double x = 10; x < w; x += 120) {
        roundedRect(cr, x, wallBottom + 10, 100, floorTop - wallBottom - 20, 4);
    }
    source(cr, hex(0x3A2418), 0.6);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, wallBottom - 6, w, 10);
    source(cr, hex(0x7A5038));
    cairo_fill(cr);
    cairo_pattern_t* floor = cairo_pattern_create_linear(0, floorTop, 0, h);
    stop(floor, 0, hex(0x6A4430));
    stop(floor, 1, hex(0x8A5A3A));
    cairo_set_source(cr, floor);
    cairo_rectangle(cr, 0, floorTop, w, h - floorTop);
    cairo_fill(cr);
    cairo_pattern_destroy(floor);
    // The floorboards' lines are 40 apart at the wall and 120 apart at the front, so they seem to
    // run away from the viewer.
    for (int b = -14; b <= 14; ++b) {
        cairo_move_to(cr, w / 2.0 + b * 40, floorTop);
        cairo_line_to(cr, w / 2.0 + b * 120, h);
    }
    source(cr, hex(0x3A2418), 0.5);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Moonlight falls from the window onto the floor; the lamp by the bed glows warm.
    cairo_new_path(cr);
    polygon(cr, {w * 0.3, floorTop, w * 0.7, floorTop, w * 0.78, double(h), w * 0.22, double(h)});
    cairo_pattern_t* moon = cairo_pattern_create_linear(0, floorTop, 0, h);
    stop(moon, 0, hex(0xC8D0FF), 0.28);
    stop(moon, 1, hex(0xC8D0FF), 0.05);
    cairo_set_source(cr, moon);
    cairo_fill(cr);
    cairo_pattern_destroy(moon);
    // A round rug in the middle of the floor.
    for (int ring = 0; ring < 4; ++ring) {
        cairo_new_path(cr);
        // The largest ellipse is painted first and the smaller ones on top, with half-widths of
        // 300, 240, 180 and 120, so each leaves a ring of the one before.
        ellipse(cr, w * 0.52, h * 0.9, 300 - ring * 60, 62 - ring * 13);
        source(cr, ring % 2 ? kGold : mix(kPlum, kRose, 0.3));
        cairo_fill(cr);
    }
    // The window's moulding, its sill with a plant and a candle, and the curtains tied back.
    const double wx = w * 0.25, wy = h * 0.12, ww = w * 0.5, wh = h * 0.52;
    // wx, wy, ww and wh place the moulding, the sill, the curtains and the opening cut at the end,
    // so the window moves as a whole when they change.
    cairo_new_path(cr);
    roundedRect(cr, wx - 18, wy - 18, ww + 36, wh + 36, 10);
    shade(cr, hex(0x8A5A3A), wx - 18, wy - 18, ww + 36, wh + 36, 2);
    cairo_new_path(cr);
    roundedRect(cr, wx - 34, wy + wh - 4, ww + 68, 22, 4);
    shade(cr, hex(0x9A6A48), wx - 34, wy + wh - 4, ww + 68, 22, 2);
    cairo_new_path(cr);
    polygon(cr, {wx + 20, wy + wh - 4, wx + 60, wy + wh - 4, wx + 54, wy + wh - 40, wx + 26, wy + wh - 40});
    shade(cr, hex(0xB0603A), wx + 20, wy + wh - 40, 40, 36, 1.5);
    for (int l = 0; l < 5; ++l) {
        cairo_new_path(cr);
        const double a = -kPi / 2 + (l - 2) * 0.5;
        ellipse(cr, wx + 40 + std::cos(a) * 22, wy + wh - 52 + std::sin(a) * 16, 10, 6);
        source(cr, hex(0x4A8A4A));
        cairo_fill(cr);
    }
    drape(cr, wx - 110, wy - 40, 130, floorTop + 10, wy + wh * 0.55, true, hex(0x7A2A4A));
    drape(cr, wx + ww - 20, wy - 40, 130, floorTop + 10, wy + wh * 0.55, false, hex(0x7A2A4A));
    cairo_new_path(cr);
    // The pelmet goes on after the curtains and hides their top edge, which lies 14 pixels below
    // its own.
    roundedRect(cr, wx - 130, wy - 54, ww + 260, 34, 8);
    shade(cr, hex(0x8A3A5A), wx - 130, wy - 54, ww + 260, 34, 2);
    // The bed at the right, someone already asleep in it, and the lamp on its table.
    Looks dreamer;
    // The room is drawn without a World, so this sleeper has fixed colours instead of any from the
    // table.
    dreamer.skin = hex(0xE8B890);
    dreamer.hair = hex(0x6A4A2A);
    dreamer.coat = hex(0x3A5A8A);
    dreamer.home = kDusk;
    glowAt(cr, w * 0.9, h * 0.62, 260, hex(0xFFD890), 0.45);
    cairo_new_path(cr);
    roundedRect(cr, w * 0.8, h * 0.66, 80, 110, 4);
    shade(cr, hex(0x6A4430), w * 0.8, h * 0.66, 80, 110, 2);
    cairo_new_path(cr);
    polygon(cr, {w * 0.8 + 14, h * 0.66 - 50, w * 0.8 + 66, h * 0.66 - 50, w * 0.8 + 56, h * 0.66 - 86, w * 0.8 + 24,
                 h * 0.66 - 86});
    shade(cr, hex(0xF0D8A0), w * 0.8, h * 0.66 - 86, 80, 36, 1.5);
    cairo_new_path(cr);
    cairo_rectangle(cr, w * 0.8 + 37, h * 0.66 - 50, 6, 50);
    source(cr, hex(0x3A2A1A));
    cairo_fill(cr);
    // The bed is meant to run off the picture's right side. With w = 1000 it goes from 860 to
    // 1200, and the head, about 75 in from its left, stays in view.
    sleeperInBed(cr, w * 0.86, h * 0.6, 340, dreamer, Mood::Asleep);
    // A cat asleep on the rug, and a pair of slippers.
    cairo_new_path(cr);
    ellipse(cr, w * 0.4, h * 0.9, 44, 20);
    ellipse(cr, w * 0.4 + 36, h * 0.88, 16, 14);
    shade(cr, hex(0xC88A4A), w * 0.4 - 44, h * 0.86, 100, 40, 1.5);
    cairo_new_path(cr);
    polygon(cr, {w * 0.4 + 28, h * 0.87, w * 0.4 + 30, h * 0.84, w * 0.4 + 34, h * 0.86});
    polygon(cr, {w * 0.4 + 40, h * 0.86, w * 0.4 + 44, h * 0.84, w * 0.4 + 46, h * 0.87});
    source(cr, hex(0xA86A3A));
    cairo_fill(cr);
    for (int s = 0; s < 2; ++s) {
        cairo_new_path(cr);
        ellipse(cr, w * 0.66 + s * 34, h * 0.94, 15, 8);
        shade(cr, kRose, w * 0.66 + s * 34 - 15, h * 0.94 - 8, 30, 16, 1.5);
    }
    // The window is an opening: the sky and the town behind the room show through it.
    cairo_save(cr);
    // The clear operator makes the pixels transparent whatever the source is, so the surface needs
    // an alpha channel. This has to be the last step: it erases whatever was painted inside the
    // rectangle before. The 8 pixel inset leaves a frame 26 wide, and the restore brings back the
    // caller's operator.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, wx + 8, wy + 8, ww - 16, wh - 16);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Gives other files a way to composePage, which the unnamed namespace keeps private to this one.
// The picture comes back at kScreenW by kScreenH.
Pixels drawVignettePage(const World& world, const FarwanderData::VignettePage& page)
{
    return composePage(world, page);
}

} // namespace FarwanderArt
