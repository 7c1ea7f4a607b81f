/*
 * Maps a thing's name to the routine that draws it and hands the map out read-only. Each routine
 * takes a cairo context and a set of inks, and paints from back to front on a square of roughly
 * 100 by 100 units with y growing downwards, so the order of the calls decides what covers what.
 * Nothing is random: specks and chips come from fixed lists or plain arithmetic, so the same inks
 * give the same picture. The steps share the context's path, fill rule, line width and transform,
 * and a routine that changes the fill rule or the transform puts it back before it ends.
 */
#include "ItemStrokes.h"

#include <cmath>
#include <map>

// The places' own things at the items' scale: what stands on their shelves and lies on their
// floors (fruit and bread, crockery, books, tools, stones, clothes), drawn as the items are, so
// that nothing but its shape and its name in the list tells an item from the things about it.
namespace FarwanderArt {

namespace {

using namespace ItemStrokes;

// A round fruit: a body, a stalk and a leaf.
void fruit(cairo_t* cr, const ItemInk& k, double cx, double cy, double rx, double ry)
{
    // Everything is placed from the centre and the two radii, so one routine serves fruits of
    // different sizes. For the plum (50, 58, 33, 35) the top of the body is at y 23, the stalk
    // runs from y 30 inside the fruit up to y 13, and the leaf sits at (60, 17).
    cairo_new_path(cr);
    ellipse(cr, cx, cy, rx, ry);
    body(cr, k, k.main);
    glint(cr, cx - rx * 0.4, cy - ry * 0.3, rx * 0.18, ry * 0.28, 0.4);
    // The stalk starts at eight tenths of the upper radius, inside the body, so that no gap can
    // open between them; it has to come after the body or the fruit would hide its root.
    line(cr, kWood, 3.5, {cx, cy - ry * 0.8, cx + 2, cy - ry - 10});
    cairo_new_path(cr);
    turnedEllipse(cr, cx + 10, cy - ry - 6, 10, 4.5, -0.5);
    body(cr, k, k.accent, 2);
}

// A hexagon about a point, as a sub-path.
void hexagon(cairo_t* cr, double cx, double cy, double r, double turn = 0)
{
    // Opening a sub-path rather than a new path keeps what the caller has already traced, and
    // stops cairo from joining the last point to the first corner. A caller can therefore put the
    // hexagon and a hole into one path.
    cairo_new_sub_path(cr);
    for (int i = 0; i < 6; ++i) {
        // With no turn a corner points to the right and the top and bottom are flat: radius 42
        // about (50, 50) gives corners at x 8 and 92 and flats near y 14 and 86. A turn of a sixth
        // of pi brings a corner to the top instead.
        const double a = turn + i * kPi / 3;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    // Closing draws the sixth side, for the loop lays only five.
    cairo_close_path(cr);
}

// Builds the map on the first call and returns the same object ever after, so a reference or
// iterator taken from it stays good while the program runs. Keys are matched letter for letter,
// spaces included, as in "cake slice"; if two entries shared a key, the map would keep just one of
// them.
const std::map<std::string, ItemRecipe>& table()
{
    // The routines capture nothing and work only from their two arguments. Many open with
    // cairo_move_to, which adds to the current path instead of clearing it, so the caller must
    // hand over a context with an empty path, and with the winding fill rule that is cairo's
    // default.
    static const std::map<std::string, ItemRecipe> recipes = {
        // Fruit, bread and sweets.
        {"lemon",
         [](cairo_t* cr, const ItemInk& k) {
             // The outline ends on the point it started from, (8, 56), so closing it adds no
             // visible edge. Moving the start means moving the end of the last curve too.
             cairo_move_to(cr, 8, 56);
             cairo_curve_to(cr, 14, 30, 40, 24, 54, 26);
             cairo_curve_to(cr, 76, 28, 92, 40, 94, 50);
             cairo_curve_to(cr, 90, 70, 66, 82, 46, 80);
             cairo_curve_to(cr, 28, 78, 12, 70, 8, 56);
             cairo_close_path(cr);
             body(cr, k, k.main);
             glint(cr, 36, 42, 12, 5, 0.45);
             cairo_new_path(cr);
             turnedEllipse(cr, 62, 20, 11, 4.5, -0.3);
             body(cr, k, k.accent, 2);
         }},
        {"plum", [](cairo_t* cr, const ItemInk& k) { fruit(cr, k, 50, 58, 33, 35); }},
        {"cherries",
         [](cairo_t* cr, const ItemInk& k) {
             // Both stalks are one bent line through the joint at (48, 14). It is drawn first
             // because its ends, at y 62 and 66, lie inside the cherries, whose tops are at y 52,
             // and the fruit must cover them.
             line(cr, kWood, 3, {32, 62, 48, 14, 70, 66});
             cairo_new_path(cr);
             turnedEllipse(cr, 60, 18, 13, 5, 0.3);
             body(cr, k, k.accent, 2);
             // The cherries are 40 apart but 42 wide, so they overlap by 2 in the middle and the
             // right one, painted second, lies in front.
             for (double cx : {30.0, 70.0}) {
                 cairo_new_path(cr);
                 ellipse(cr, cx, 72, 21, 20);
                 body(cr, k, k.main);
                 glint(cr, cx - 7, 66, 4, 6, 0.45);
             }
         }},
        {"grapes",
         [](cairo_t* cr, const ItemInk& k) {
             // Listed row by row from the top, so that lower grapes lie over upper ones. Rows are
             // about 16 apart and neighbours 18, both less than the 22 of a grape's width, which
             // keeps the bunch closed; a new grape should stay within that spacing.
             const double at[][2] = {{34, 30}, {52, 28}, {70, 32}, {42, 46}, {60, 46}, {78, 46}, {32, 62},
                                     {50, 62}, {68, 62}, {42, 77}, {60, 77}, {51, 91}};
             for (const auto& p : at) {
                 cairo_new_path(cr);
                 ellipse(cr, p[0], p[1], 11, 11);
                 body(cr, k, k.main, 2.6);
                 glint(cr, p[0] - 3, p[1] - 3, 2.5, 3, 0.4);
             }
             line(cr, kWood, 3.5, {52, 20, 50, 6});
             cairo_new_path(cr);
             turnedEllipse(cr, 36, 12, 13, 6, 0.4);
             body(cr, k, k.accent, 2);
         }},
        {"loaf",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 6, 74);
             cairo_curve_to(cr, 4, 40, 28, 26, 50, 26);
             cairo_curve_to(cr, 72, 26, 96, 40, 94, 74);
             cairo_close_path(cr);
             body(cr, k, k.main);
             // Four slashes, the first from x 26 to 34 and the last from 71 to 79. The .0 matters:
             // a braced list of doubles refuses an int that isn't a constant, so the sum with i
             // has to be a double already, while the bare 38 and 50 pass as constants.
             for (int i = 0; i < 4; ++i)
                 line(cr, k.accent, 3.4, {26.0 + i * 15, 38, 34.0 + i * 15, 50});
             glint(cr, 30, 44, 10, 4, 0.3);
         }},
        {"cookie",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             ellipse(cr, 50, 52, 40, 38);
             body(cr, k, k.main);
             // The chips are placed by hand to stay within the cookie's 40 by 38 radii; one moved
             // outside would float beside it, since nothing clips them.
             const double chips[][2] = {{34, 38}, {58, 32}, {66, 56}, {42, 62}, {52, 74}, {28, 54}, {72, 40}};
             for (const auto& c : chips) {
                 cairo_new_path(cr);
                 ellipse(cr, c[0], c[1], 5, 4);
                 flat(cr, k.accent);
             }
         }},
        {"donut",
         [](cairo_t* cr, const ItemInk& k) {
             // Under the even-odd rule an area enclosed by two outlines counts as outside, which
             // is what keeps the middle of a ring open. The rule stays on the context until it is
             // set again.
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             ring(cr, 50, 52, 40, 13);
             body(cr, k, k.accent);
             // The icing is smaller than the dough and sits 2 higher, so more dough shows below it
             // than above.
             ring(cr, 50, 50, 34, 14);
             body(cr, k, k.main, 2);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
             // Nine steps of 0.7 end at 5.6 radians, and the gap left to a full turn of 6.28 is
             // about 0.68, so the sprinkles look evenly spread. Each runs 2 across and 4 down from
             // its point on a circle of radius 24, so they slant alike and don't turn with the
             // ring.
             for (int i = 0; i < 9; ++i) {
                 const double a = i * 0.7;
                 line(cr, i % 2 ? kWhite : hex(0x5FC8B8), 2.6,
                      {50 + std::cos(a) * 24, 50 + std::sin(a) * 24, 52 + std::cos(a) * 24, 54 + std::sin(a) * 24});
             }
         }},
        {"sweet",
         [](cairo_t* cr, const ItemInk& k) {
             polygon(cr, {30, 50, 6, 32, 10, 50, 6, 68});
             polygon(cr, {70, 50, 94, 32, 90, 50, 94, 68});
             body(cr, k, k.accent, 2.4);
             cairo_new_path(cr);
             ellipse(cr, 50, 50, 24, 20);
             body(cr, k, k.main);
             line(cr, k.accent, 3, {40, 34, 58, 66});
             glint(cr, 42, 42, 5, 3, 0.5);
         }},
        {"cake slice",
         [](cairo_t* cr, const ItemInk& k) {
             polygon(cr, {8, 58, 84, 30, 92, 44, 92, 82, 8, 86});
             body(cr, k, k.main);
             // The icing shares its top three corners, (8, 58), (84, 30) and (92, 44), with the
             // slice beneath it; move one of them in both lists or the slice will show past its
             // icing.
             polygon(cr, {8, 58, 84, 30, 92, 44, 10, 66});
             body(cr, k, k.accent, 2.4);
             line(cr, k.accent, 4, {10, 74, 92, 64});
             cairo_new_path(cr);
             ellipse(cr, 80, 26, 8, 8);
             // The cherry's colour is fixed rather than taken from the inks, so it stays the same
             // on a cake of another colour.
             body(cr, k, hex(0xC0182A), 2);
         }},
        {"egg",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 50, 8);
             cairo_curve_to(cr, 76, 8, 84, 56, 82, 66);
             cairo_curve_to(cr, 80, 86, 66, 94, 50, 94);
             cairo_curve_to(cr, 34, 94, 20, 86, 18, 66);
             cairo_curve_to(cr, 16, 56, 24, 8, 50, 8);
             cairo_close_path(cr);
             body(cr, k, k.main);
             glint(cr, 38, 36, 5, 10, 0.45);
             // The remainders scatter the speckles without dice: x comes out as 40, 57, 44, 61, 48
             // and y as 50, 61, 72, 83, 60. The moduli 30 and 34 keep them within x 40 to 69 and y
             // 50 to 83, on the broad part of the shell.
             for (int i = 0; i < 5; ++i) {
                 cairo_new_path(cr);
                 ellipse(cr, 40 + (i * 17) % 30, 50 + (i * 11) % 34, 2, 1.6);
                 flat(cr, k.accent);
             }
         }},
        {"drumstick",
         [](cairo_t* cr, const ItemInk& k) {
             // The bone comes before the meat, which covers its upper end at (60, 62); the two
             // knobs then hide the square lower end.
             bar(cr, k, k.accent, 60, 62, 90, 90, 10);
             cairo_new_path(cr);
             ellipse(cr, 88, 86, 7, 7);
             ellipse(cr, 93, 92, 7, 7);
             body(cr, k, k.accent, 2);
             cairo_move_to(cr, 66, 70);
             cairo_curve_to(cr, 40, 84, 6, 64, 10, 34);
             cairo_curve_to(cr, 14, 8, 52, 6, 62, 28);
             cairo_curve_to(cr, 68, 42, 74, 58, 66, 70);
             cairo_close_path(cr);
             body(cr, k, k.main);
             glint(cr, 28, 30, 8, 5, 0.35);
         }},
        {"carrot",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 34, 22);
             cairo_curve_to(cr, 50, 16, 66, 22, 70, 32);
             cairo_line_to(cr, 30, 94);
             cairo_curve_to(cr, 26, 70, 22, 40, 34, 22);
             cairo_close_path(cr);
             body(cr, k, k.main);
             for (int i = 0; i < 3; ++i)
                 line(cr, dark(k.main, 0.3), 2, {38.0 + i * 4, 40.0 + i * 14, 48.0 + i * 3, 42.0 + i * 14});
             // Each leaf leans by the same angle that shifts it sideways, so the three stand at x
             // 44, 54 and 64 and open outwards like a tuft.
             for (double a : {-0.5, 0.0, 0.5}) {
                 cairo_new_path(cr);
                 turnedEllipse(cr, 54 + a * 20, 12, 5, 13, a);
                 body(cr, k, k.accent, 2);
             }
         }},
        // Crockery and vessels.
        {"mug",
         [](cairo_t* cr, const ItemInk& k) {
             // The handle is two ellipses in one path, and the even-odd rule leaves the inner one
             // empty so that the background shows through. The band between them is 8 thick, 18
             // less 10 across and 20 less 12 down.
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             cairo_new_path(cr);
             ellipse(cr, 76, 52, 18, 20);
             ellipse(cr, 76, 52, 10, 12);
             body(cr, k, k.main);
             // Put back at once, for the rule would otherwise carry over into the shapes that
             // follow and to whoever draws next with this context.
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
             // The cup's right edge is at x 76, the handle's own centre, so painting it second
             // hides the handle's left half and leaves a D.
             roundedRect(cr, 14, 22, 62, 70, 8);
             body(cr, k, k.main);
             roundedRect(cr, 14, 44, 62, 10, 2);
             flat(cr, k.accent);
             cairo_new_path(cr);
             ellipse(cr, 45, 24, 30, 5);
             body(cr, k, dark(k.main, 0.3), 2);
             glint(cr, 26, 64, 4, 12, 0.35);
         }},
        {"bowl",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 6, 40);
             cairo_curve_to(cr, 8, 76, 30, 86, 50, 86);
             cairo_curve_to(cr, 70, 86, 92, 76, 94, 40);
             cairo_close_path(cr);
             body(cr, k, k.main);
             roundedRect(cr, 34, 84, 32, 8, 3);
             body(cr, k, dark(k.main, 0.2), 2);
             cairo_new_path(cr);
             // The dark mouth is 44 to either side of x 50, so it meets the bowl's upper corners
             // at x 6 and 94 exactly; a change of the bowl's width has to be made here as well.
             ellipse(cr, 50, 40, 44, 9);
             body(cr, k, dark(k.main, 0.35), 2.4);
             line(cr, k.accent, 4, {12, 56, 30, 62, 50, 64, 70, 62, 88, 56});
         }},
        {"jug",
         [](cairo_t* cr, const ItemInk& k) {
             // The handle is made as the mug's is, a ring 9 thick drawn before the body, which
             // covers its inner part.
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             cairo_new_path(cr);
             ellipse(cr, 74, 50, 18, 24);
             ellipse(cr, 74, 50, 9, 15);
             body(cr, k, k.main);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
             cairo_move_to(cr, 22, 14);
             cairo_line_to(cr, 70, 14);
             cairo_curve_to(cr, 66, 30, 80, 50, 76, 72);
             cairo_curve_to(cr, 74, 88, 64, 94, 46, 94);
             cairo_curve_to(cr, 28, 94, 18, 88, 16, 72);
             cairo_curve_to(cr, 12, 50, 26, 30, 22, 14);
             cairo_close_path(cr);
             body(cr, k, k.main);
             // The lip laps over the body's upper left corner at (22, 14), so it must follow the
             // body to hide the outline there.
             polygon(cr, {12, 8, 30, 12, 26, 22});
             body(cr, k, k.main, 2.4);
             // Open at the top, with no lid: the dark of its inside shows.
             cairo_new_path(cr);
             ellipse(cr, 46, 15, 22, 4);
             flat(cr, dark(k.main, 0.65));
             line(cr, k.accent, 4, {20, 62, 46, 66, 74, 62});
             glint(cr, 30, 44, 4, 12, 0.35);
         }},
        {"plate",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             ellipse(cr, 50, 50, 46, 44);
             body(cr, k, k.main);
             cairo_new_path(cr);
             // A ring in the accent is stroked rather than filled: 4 wide about radii 38 and 36,
             // it covers 36 to 40 across. cairo_stroke uses up the path, so the well of the plate
             // needs an ellipse of its own.
             ellipse(cr, 50, 50, 38, 36);
             cairo_set_line_width(cr, 4);
             source(cr, k.accent);
             cairo_stroke(cr);
             cairo_new_path(cr);
             ellipse(cr, 50, 50, 26, 24);
             flat(cr, dark(k.main, 0.08));
             glint(cr, 30, 30, 8, 4, 0.4);
         }},
        // A glass jar: see-through, so what stands behind it shows, but read as glass by its thick
        // bright rim, a dark outline round its sides, the shine running down them, its lid and its label.
        {"jar",
         [](cairo_t* cr, const ItemInk& k) {
             roundedRect(cr, 16, 26, 68, 68, 14);
             body(cr, k, k.main);
             // The contents stop at y 46 while the jar's body starts at 26, so the jar reads as
             // partly full; their sides stay 2 inside the glass.
             roundedRect(cr, 18, 46, 64, 40, 10);
             flat(cr, dark(k.main, 0.25), 0.6);
             // The sides are traced once more because the contents were painted after the body;
             // the stroke on top makes the outline dark again all the way round.
             roundedRect(cr, 16, 26, 68, 68, 14);
             source(cr, dark(k.main, 0.5));
             cairo_set_line_width(cr, 3);
             cairo_stroke(cr);
             roundedRect(cr, 18, 22, 64, 9, 4);
             body(cr, k, lighten(k.main, 0.35), 2.4);
             roundedRect(cr, 22, 8, 56, 16, 4);
             body(cr, k, k.accent);
             // The label's white doesn't depend on the inks. It spans y 54 to 74, within the
             // contents' 46 to 86, and is painted after them so that they don't tint it.
             roundedRect(cr, 28, 54, 44, 20, 3);
             body(cr, k, kWhite, 2);
             line(cr, kWhite, 4, {24, 38, 24, 80});
             glint(cr, 74, 40, 2.5, 8, 0.7);
         }},
        {"goblet",
         [](cairo_t* cr, const ItemInk& k) {
             // One outline runs down the right side, under the foot and up the left. The sides
             // mirror each other about x 50, so 84 pairs with 16, 76 with 24 and 56 with 44; a
             // point moved on one side needs its partner moved too, to keep the goblet even.
             cairo_move_to(cr, 16, 8);
             cairo_line_to(cr, 84, 8);
             cairo_curve_to(cr, 84, 40, 70, 52, 56, 54);
             cairo_line_to(cr, 56, 78);
             cairo_line_to(cr, 76, 88);
             cairo_line_to(cr, 76, 94);
             cairo_line_to(cr, 24, 94);
             cairo_line_to(cr, 24, 88);
             cairo_line_to(cr, 44, 78);
             cairo_line_to(cr, 44, 54);
             cairo_curve_to(cr, 30, 52, 16, 40, 16, 8);
             cairo_close_path(cr);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 50, 30, 7, 8);
             body(cr, k, k.accent, 2);
             glint(cr, 28, 22, 3, 9, 0.5);
         }},
        {"wine glass",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 24, 6);
             cairo_line_to(cr, 76, 6);
             // The bowl's curves and the stem mirror about x 50: controls at 80 and 66 answer to
             // 20 and 34, and the stem is 6 wide, from 47 to 53.
             cairo_curve_to(cr, 80, 36, 66, 50, 53, 52);
             cairo_line_to(cr, 53, 84);
             cairo_line_to(cr, 72, 90);
             cairo_line_to(cr, 72, 95);
             cairo_line_to(cr, 28, 95);
             cairo_line_to(cr, 28, 90);
             cairo_line_to(cr, 47, 84);
             cairo_line_to(cr, 47, 52);
             cairo_curve_to(cr, 34, 50, 20, 36, 24, 6);
             cairo_close_path(cr);
             body(cr, k, k.main, 2.4);
             // The wine is a smaller bowl laid inside the glass, level at y 22. To fill it more or
             // less, move the y of both upper ends together; their x values have to stay within
             // the glass's sides at that height.
             cairo_move_to(cr, 25, 22);
             cairo_line_to(cr, 75, 22);
             cairo_curve_to(cr, 74, 40, 62, 48, 50, 48);
             cairo_curve_to(cr, 38, 48, 26, 40, 25, 22);
             cairo_close_path(cr);
             flat(cr, k.accent);
             glint(cr, 34, 16, 2.5, 8, 0.6);
         }},
        {"flowerpot",
         [](cairo_t* cr, const ItemInk& k) {
             // The sine moves a leaf sideways, the cosine lifts it, and the same angle turns it,
             // so the leaves fan out. At 0.8 the centre is near (65.8, 21.6), at -0.7 near (35.8,
             // 20.8).
             for (double a : {-0.7, -0.2, 0.3, 0.8}) {
                 cairo_new_path(cr);
                 turnedEllipse(cr, 50 + std::sin(a) * 22, 30 - std::cos(a) * 12, 9, 20, a);
                 body(cr, k, k.accent, 2.4);
             }
             polygon(cr, {20, 50, 80, 50, 72, 94, 28, 94});
             body(cr, k, k.main);
             // The rim goes on after the pot because it hides the pot's upper edge at y 50, lying
             // from y 46 to 58.
             roundedRect(cr, 14, 46, 72, 12, 3);
             body(cr, k, dark(k.main, 0.1));
         }},
        // A low wicker basket, wider than it is tall, with a twisted rim and a loop at each end:
        // nothing arches over it as a pail's bail does.
        {"basket",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             for (double x : {9.0, 91.0}) {
                 cairo_new_path(cr);
                 // Each loop spans y 37 to 51 and the rim, painted later, covers y 42 to 52, so
                 // only the top 5 units of a loop stand out above it.
                 ellipse(cr, x, 44, 8, 7);
                 ellipse(cr, x, 44, 4, 3.5);
                 body(cr, k, k.accent, 2);
             }
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
             cairo_move_to(cr, 6, 48);
             cairo_line_to(cr, 94, 48);
             cairo_curve_to(cr, 92, 70, 80, 86, 50, 86);
             cairo_curve_to(cr, 20, 86, 8, 70, 6, 48);
             cairo_close_path(cr);
             body(cr, k, k.main);
             // The rows narrow by 4 on each side as they go down, from x 12 to 88 at y 58 to x 20
             // to 80 at y 76, which follows the taper of the basket.
             for (int i = 0; i < 3; ++i)
                 line(cr, dark(k.main, 0.3), 2.2, {12.0 + i * 4, 58.0 + i * 9, 88.0 - i * 4, 58.0 + i * 9});
             // The uprights are 10 apart at the top and 8 at the bottom, so they lean in towards
             // the base: the first goes from x 14 to 22, the last from 84 to 78.
             for (int i = 0; i < 8; ++i)
                 line(cr, dark(k.main, 0.3), 1.8, {14.0 + i * 10, 50, 22.0 + i * 8, 84});
             roundedRect(cr, 4, 42, 92, 10, 5);
             body(cr, k, k.accent, 2.4);
             // These short slants make the twist of the rim. They run from y 43 to 51, a unit
             // inside its edges at 42 and 52.
             for (int i = 0; i < 9; ++i)
                 line(cr, dark(k.accent, 0.35), 1.6, {10.0 + i * 10, 43, 14.0 + i * 10, 51});
         }},
        {"tin can",
         [](cairo_t* cr, const ItemInk& k) {
             roundedRect(cr, 20, 12, 60, 80, 4);
             body(cr, k, k.main);
             roundedRect(cr, 20, 30, 60, 42, 1);
             body(cr, k, k.accent, 2);
             cairo_new_path(cr);
             // The lid's radius of 30 matches the can's half width, x 20 to 80, so its ends meet
             // the sides; it is painted last to hide the straight top edge.
             ellipse(cr, 50, 13, 30, 6);
             body(cr, k, dark(k.main, 0.25), 2);
             line(cr, kWhite, 3, {30, 44, 70, 44});
             line(cr, kWhite, 3, {34, 54, 66, 54});
             glint(cr, 28, 50, 3, 14, 0.35);
         }},
        {"oil can",
         [](cairo_t* cr, const ItemInk& k) {
             bar(cr, k, k.accent, 60, 40, 94, 8, 6);
             polygon(cr, {14, 50, 44, 34, 68, 50, 68, 92, 14, 92});
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 41, 92, 28, 5);
             body(cr, k, dark(k.main, 0.2), 2);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             // Unlike the mug's, this handle is painted after the body: it reaches x 20 while the
             // body begins at 14, so it laps over the front.
             cairo_new_path(cr);
             ellipse(cr, 10, 66, 10, 14);
             ellipse(cr, 10, 66, 4, 8);
             body(cr, k, k.accent, 2.4);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
             glint(cr, 26, 70, 3, 10, 0.35);
         }},
        // Books, papers and small keeping things.
        {"book",
         [](cairo_t* cr, const ItemInk& k) {
             roundedRect(cr, 16, 10, 68, 84, 3);
             body(cr, k, k.main);
             roundedRect(cr, 20, 84, 62, 8, 1);
             flat(cr, hex(0xF2EAD6));
             // The spine comes after the pages' edge, which begins at x 20, and covers it up to x
             // 28, so the pages seem to start at the spine.
             roundedRect(cr, 16, 10, 12, 84, 2);
             body(cr, k, dark(k.main, 0.25), 2);
             roundedRect(cr, 38, 26, 36, 18, 2);
             body(cr, k, k.accent, 2);
             line(cr, k.accent, 2.4, {40, 56, 72, 56});
         }},
        {"scroll",
         [](cairo_t* cr, const ItemInk& k) {
             roundedRect(cr, 18, 20, 64, 60, 2);
             body(cr, k, k.main);
             // The rolls are 16 tall with corners of radius 8, half their height, which makes
             // their ends half circles. They are painted after the sheet to hide its upper and
             // lower edges at y 20 and 80.
             for (double y : {18.0, 82.0}) {
                 roundedRect(cr, 10, y - 8, 80, 16, 8);
                 body(cr, k, dark(k.main, 0.1));
             }
             // The remainder shortens every second line of writing, so the right ends go 72, 62,
             // 72, 62 like ragged text.
             for (int i = 0; i < 4; ++i)
                 line(cr, dark(k.main, 0.45), 2, {28, 36.0 + i * 9, 72.0 - (i % 2) * 10, 36.0 + i * 9});
             bar(cr, k, k.accent, 46, 40, 54, 94, 6, 2);
         }},
        {"inkpot",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 36, 22);
             cairo_line_to(cr, 64, 22);
             cairo_line_to(cr, 64, 34);
             cairo_curve_to(cr, 88, 40, 90, 56, 90, 70);
             // A curve doesn't reach its control points. Here both are at y 92, yet the lowest
             // point is a quarter of 70 plus three quarters of 92, or 86.5, and that is where the
             // pot stands.
             cairo_curve_to(cr, 90, 92, 10, 92, 10, 70);
             cairo_curve_to(cr, 10, 56, 12, 40, 36, 34);
             cairo_close_path(cr);
             body(cr, k, k.main);
             roundedRect(cr, 32, 12, 36, 12, 3);
             body(cr, k, k.accent, 2.4);
             glint(cr, 26, 62, 5, 10, 0.5);
         }},
        {"spectacles",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             for (double cx : {28.0, 72.0}) {
                 cairo_new_path(cr);
                 ellipse(cr, cx, 56, 21, 18);
                 ellipse(cr, cx, 56, 15, 12);
                 body(cr, k, k.main, 2.4);
                 // The frame's ring leaves its middle empty, so the lens is a path of its own with
                 // the inner radii again. A single ellipse fills alike under either rule, so
                 // even-odd can stay on until both sides are done.
                 cairo_new_path(cr);
                 ellipse(cr, cx, 56, 15, 12);
                 flat(cr, k.accent, 0.4);
             }
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
             line(cr, k.main, 4, {44, 52, 50, 46, 56, 52});
             line(cr, k.main, 3.6, {8, 50, 2, 30});
             line(cr, k.main, 3.6, {92, 50, 98, 30});
         }},
        {"padlock",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             cairo_new_path(cr);
             // With y downwards, angles from pi to two pi pass over the top. The path goes over at
             // radius 26, down the right leg, back under at radius 16 with the negative arc and
             // down the left leg, a band 10 thick.
             cairo_arc(cr, 50, 40, 26, kPi, 2 * kPi);
             cairo_line_to(cr, 76, 50);
             cairo_line_to(cr, 66, 50);
             cairo_arc_negative(cr, 50, 40, 16, 2 * kPi, kPi);
             cairo_line_to(cr, 34, 50);
             cairo_line_to(cr, 24, 50);
             cairo_close_path(cr);
             body(cr, k, k.accent, 2.6);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
             // The case begins at y 46 and the shackle's legs end at 50, so the case must come
             // second to swallow their ends.
             roundedRect(cr, 14, 46, 72, 48, 8);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 50, 64, 6, 6);
             flat(cr, kInk);
             polygon(cr, {47, 66, 53, 66, 55, 80, 45, 80});
             flat(cr, kInk);
             glint(cr, 24, 60, 3, 10, 0.4);
         }},
        {"coin stack",
         [](cairo_t* cr, const ItemInk& k) {
             // Painted from the top coin down. Coins are 12 tall and 11 apart, so each lower one
             // laps over the one above by 1.
             for (int i = 5; i >= 0; --i) {
                 // The remainder nudges the coins for an untidy pile: for i from 0 to 5 the
                 // centres are 46, 50, 54, 48, 52 and 46, never more than 4 from the middle.
                 const double y = 84 - i * 11, x = 50 + ((i * 7) % 5 - 2) * 2;
                 roundedRect(cr, x - 36, y - 6, 72, 12, 6);
                 body(cr, k, i % 2 ? k.main : dark(k.main, 0.12), 2.4);
             }
             // The face of the top coin goes last, over the highest edge at y 29, so that the pile
             // is seen a little from above.
             cairo_new_path(cr);
             ellipse(cr, 50, 24, 36, 9);
             body(cr, k, k.main, 2.4);
             cairo_new_path(cr);
             ellipse(cr, 50, 24, 22, 5);
             cairo_set_line_width(cr, 2);
             source(cr, k.accent);
             cairo_stroke(cr);
         }},
        {"gem",
         [](cairo_t* cr, const ItemInk& k) {
             polygon(cr, {24, 24, 76, 24, 94, 42, 50, 94, 6, 42});
             body(cr, k, k.main);
             polygon(cr, {6, 42, 94, 42, 76, 24, 24, 24});
             body(cr, k, lighten(k.main, 0.3), 2);
             // The facets meet at y 92, just above the gem's point at 94, and start at y 42, the
             // line where the lighter crown ends; the two short lines below continue them up to
             // the crown's top.
             line(cr, k.accent, 2, {30, 42, 50, 92, 70, 42});
             line(cr, k.accent, 2, {40, 24, 30, 42});
             line(cr, k.accent, 2, {60, 24, 70, 42});
             glint(cr, 34, 32, 6, 3, 0.7);
         }},
        {"spool",
         [](cairo_t* cr, const ItemInk& k) {
             roundedRect(cr, 22, 20, 56, 62, 4);
             body(cr, k, k.accent);
             for (int i = 0; i < 7; ++i)
                 line(cr, dark(k.accent, 0.25), 1.8, {22, 26.0 + i * 8, 78, 28.0 + i * 8});
             // The ends are painted over the thread, which reaches from y 20 to 82, while they
             // cover y 7 to 21 and 79 to 93; the overlap hides the thread's edges.
             for (double y : {14.0, 86.0}) {
                 roundedRect(cr, 12, y - 7, 76, 14, 4);
                 body(cr, k, k.main);
             }
         }},
        {"button",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             cairo_new_path(cr);
             // The disc and its four holes have to be in one path, for the even-odd rule cuts the
             // holes only out of shapes filled together. The holes are real gaps, so the
             // background shows in them.
             ellipse(cr, 50, 50, 40, 40);
             for (double dx : {-9.0, 9.0})
                 for (double dy : {-9.0, 9.0})
                     ellipse(cr, 50 + dx, 50 + dy, 5, 5);
             body(cr, k, k.main);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
             cairo_new_path(cr);
             ellipse(cr, 50, 50, 31, 31);
             cairo_set_line_width(cr, 3);
             source(cr, dark(k.main, 0.3));
             cairo_stroke(cr);
         }},
        {"ruler",
         [](cairo_t* cr, const ItemInk& k) {
             // The ruler is laid out flat about its own middle and turned by -0.6, some 34
             // degrees, which lifts its right end. Without the save and restore the shifted and
             // turned axes would stay on the context for later drawing.
             cairo_save(cr);
             cairo_translate(cr, 50, 50);
             cairo_rotate(cr, -0.6);
             roundedRect(cr, -46, -11, 92, 22, 2);
             body(cr, k, k.main);
             // Seventeen marks make sixteen gaps of 5.25, or 84 in all, from -42 to 42, leaving 4
             // bare at each end. Even marks are 10 long and odd ones 6.
             for (int i = 0; i < 17; ++i)
                 line(cr, k.accent, 1.6, {-42.0 + i * 5.25, -11, -42.0 + i * 5.25, i % 2 ? -5.0 : -1.0});
             cairo_restore(cr);
         }},
        {"eraser",
         [](cairo_t* cr, const ItemInk& k) {
             // The whole outline is painted first in the main colour and then the top and the
             // right face are laid over it, so the front left face is simply what remains. The
             // three faces meet at (38, 64), a point the later two must share.
             polygon(cr, {10, 44, 62, 24, 90, 44, 90, 70, 38, 90, 10, 70});
             body(cr, k, k.main);
             polygon(cr, {10, 44, 62, 24, 90, 44, 38, 64});
             body(cr, k, lighten(k.main, 0.2), 2);
             polygon(cr, {38, 64, 90, 44, 90, 70, 38, 90});
             body(cr, k, k.accent, 2);
         }},
        {"fan",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 50, 90);
             // As the path already has a point at the pivot, the arc draws the fan's right or left
             // straight side by itself, and closing the path draws the other. The spread, 0.64 of
             // pi or about 115 degrees, is centred on straight up at 1.5 pi.
             cairo_arc(cr, 50, 90, 82, kPi * 1.18, kPi * 1.82);
             cairo_close_path(cr);
             body(cr, k, k.main);
             for (int i = 0; i <= 8; ++i) {
                 // 0.64 * i is worked out first and is a double, so dividing by 8 loses nothing.
                 // The fourth step points straight up and ends at (50, 10). The 1.18 and 0.64
                 // repeat the arc's limits and must change with them.
                 const double a = kPi * (1.18 + 0.64 * i / 8);
                 line(cr, k.accent, 2.2, {50, 90, 50 + std::cos(a) * 80, 90 + std::sin(a) * 80});
             }
             cairo_new_path(cr);
             ellipse(cr, 50, 88, 6, 6);
             body(cr, k, k.accent, 2);
         }},
        {"tambourine",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             ellipse(cr, 50, 50, 44, 42);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 50, 50, 34, 32);
             flat(cr, hex(0xF0E6C8));
             for (int i = 0; i < 6; ++i) {
                 // Six jingles 60 degrees apart, the 0.3 turning the set off the level. Their
                 // radii of 39 and 37 lie midway between the skin's 34 and 32 and the hoop's 44
                 // and 42.
                 const double a = i * kPi / 3 + 0.3;
                 cairo_new_path(cr);
                 ellipse(cr, 50 + std::cos(a) * 39, 50 + std::sin(a) * 37, 6, 4);
                 body(cr, k, k.accent, 1.6);
             }
         }},
        {"ticket",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_save(cr);
             cairo_translate(cr, 50, 50);
             cairo_rotate(cr, -0.25);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             cairo_new_path(cr);
             roundedRect(cr, -44, -24, 88, 48, 3);
             ellipse(cr, -44, 0, 7, 7);
             ellipse(cr, 44, 0, 7, 7);
             body(cr, k, k.main);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
             // The tear line at x 18 parts a stub from the printed side; the two lines of print
             // end at 8 and 0, well short of it. These coordinates count from the ticket's centre,
             // as the axes are still shifted and turned.
             line(cr, k.accent, 2, {18, -22, 18, 22});
             line(cr, k.accent, 5, {-30, -6, 8, -6});
             line(cr, k.accent, 3, {-30, 8, 0, 8});
             cairo_restore(cr);
         }},
        {"cushion",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 10, 22);
             // Giving a curve the same control point twice pulls the edge towards it evenly. The
             // top dips from y 22 to 28 at its middle, a quarter of 22 plus three quarters of 30,
             // and the sides draw in from x 10 to 16.
             cairo_curve_to(cr, 50, 30, 50, 30, 90, 22);
             cairo_curve_to(cr, 82, 50, 82, 50, 90, 78);
             cairo_curve_to(cr, 50, 70, 50, 70, 10, 78);
             cairo_curve_to(cr, 18, 50, 18, 50, 10, 22);
             cairo_close_path(cr);
             body(cr, k, k.main);
             // The first corner has to name its type: the loop learns from it what the list holds,
             // and the bare braces after it are then read as pairs too. The corners repeat the
             // outline's own.
             for (const auto& c : {std::pair<double, double>{10, 22}, {90, 22}, {90, 78}, {10, 78}}) {
                 cairo_new_path(cr);
                 ellipse(cr, c.first, c.second, 6, 6);
                 body(cr, k, k.accent, 2);
             }
             cairo_new_path(cr);
             ellipse(cr, 50, 50, 7, 6);
             body(cr, k, k.accent, 2);
         }},
        // Clothes.
        // A low shoe, never a boot: no shaft, the open collar where the foot goes in, a heel
        // block at the back of its sole and the laces over the instep; turned on end it is still a
        // shoe lying on its side.
        {"shoe",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 8, 70);
             cairo_curve_to(cr, 8, 52, 14, 42, 30, 42);
             cairo_curve_to(cr, 44, 44, 56, 52, 76, 58);
             cairo_curve_to(cr, 92, 62, 96, 72, 94, 82);
             cairo_line_to(cr, 8, 82);
             cairo_close_path(cr);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 30, 47, 13, 3.6);
             flat(cr, dark(k.main, 0.7));
             roundedRect(cr, 6, 78, 90, 8, 3);
             flat(cr, k.accent);
             roundedRect(cr, 9, 70, 20, 10, 2);
             flat(cr, dark(k.accent, 0.2));
             // The laces step 7 across and 2.5 down, which is close to the slope of the instep, so
             // that they stay on it: the first starts at (46, 50), the last at (60, 55).
             for (int i = 0; i < 3; ++i)
                 line(cr, dark(k.main, 0.55), 2.2, {46.0 + i * 7, 50.0 + i * 2.5, 50.0 + i * 7, 58.0 + i * 2.5});
         }},
        {"sock",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 30, 6);
             cairo_line_to(cr, 62, 6);
             cairo_line_to(cr, 62, 56);
             cairo_curve_to(cr, 80, 62, 94, 70, 90, 84);
             cairo_curve_to(cr, 86, 96, 60, 94, 40, 84);
             cairo_curve_to(cr, 26, 78, 30, 64, 30, 56);
             cairo_close_path(cr);
             body(cr, k, k.main);
             // The bands lie at y 14, 26 and 38, on the straight leg that ends at 56; further down
             // they would stick out, for their ends are fixed at x 30 and 62.
             for (int i = 0; i < 3; ++i)
                 line(cr, k.accent, 5, {30, 14.0 + i * 12, 62, 14.0 + i * 12});
         }},
        {"bowler hat",
         [](cairo_t* cr, const ItemInk& k) {
             // A low round dome over a short brim curled up at both ends: never a tall crown.
             cairo_move_to(cr, 10, 60);
             cairo_curve_to(cr, 14, 74, 30, 76, 50, 76);
             cairo_curve_to(cr, 70, 76, 86, 74, 90, 60);
             cairo_curve_to(cr, 82, 68, 70, 68, 50, 68);
             cairo_curve_to(cr, 30, 68, 18, 68, 10, 60);
             cairo_close_path(cr);
             body(cr, k, k.main, 2.4);
             // The dome reaches down to y 70, past the brim's upper edge at 68 in the middle, and
             // comes after the brim so that no gap shows between them.
             cairo_move_to(cr, 20, 70);
             cairo_curve_to(cr, 18, 44, 32, 38, 50, 38);
             cairo_curve_to(cr, 68, 38, 82, 44, 80, 70);
             cairo_close_path(cr);
             body(cr, k, k.main);
             cairo_rectangle(cr, 21, 60, 58, 7);
             flat(cr, k.accent);
             glint(cr, 36, 48, 6, 4, 0.3);
         }},
        {"cap",
         [](cairo_t* cr, const ItemInk& k) {
             // The peak is drawn first and starts near x 48, well inside the crown, whose right
             // side is at x 70 and covers the join.
             cairo_move_to(cr, 52, 66);
             cairo_curve_to(cr, 72, 62, 90, 66, 96, 76);
             cairo_curve_to(cr, 80, 82, 62, 80, 48, 76);
             cairo_close_path(cr);
             body(cr, k, k.accent);
             cairo_move_to(cr, 8, 70);
             cairo_curve_to(cr, 6, 36, 26, 24, 44, 24);
             cairo_curve_to(cr, 64, 24, 72, 44, 70, 70);
             cairo_close_path(cr);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 40, 24, 5, 4);
             flat(cr, k.accent);
             line(cr, dark(k.main, 0.25), 2, {40, 26, 28, 68});
         }},
        {"handbag",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             cairo_new_path(cr);
             // The negative arc runs back along the inside, and cairo joins the two arcs with a
             // short line, so one closed path makes a band 6 thick. It ends at y 40, the height of
             // the bag's top.
             cairo_arc(cr, 50, 40, 24, kPi, 2 * kPi);
             cairo_arc_negative(cr, 50, 40, 18, 2 * kPi, kPi);
             cairo_close_path(cr);
             body(cr, k, dark(k.main, 0.2), 2.4);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
             cairo_move_to(cr, 14, 40);
             cairo_line_to(cr, 86, 40);
             cairo_line_to(cr, 92, 90);
             cairo_line_to(cr, 8, 90);
             cairo_close_path(cr);
             body(cr, k, k.main);
             roundedRect(cr, 42, 44, 16, 12, 3);
             body(cr, k, k.accent, 2);
         }},
        // Nature.
        // Long and slender, scaly all over: rows of pointed scales whose tips stand out of its
        // sides, and no cap, no stalk and no smooth part, which an acorn has.
        {"pine cone",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 50, 2);
             cairo_curve_to(cr, 70, 14, 72, 64, 50, 98);
             cairo_curve_to(cr, 28, 64, 30, 14, 50, 2);
             cairo_close_path(cr);
             body(cr, k, k.main);
             for (int row = 0; row < 8; ++row) {
                 const double y = 12 + row * 10.5;
                 // Half the cone's width at this row, greatest near row 3: about 8.8 at row 0,
                 // 18.4 at row 3 and 6.8 at row 7. The row minus 3.2 is a double, so std::abs from
                 // cmath keeps the fraction.
                 const double half = 19 - std::abs(row - 3.2) * 3.2;
                 for (int col = -1; col <= 1; ++col) {
                     // Odd rows move 3 to the right and even ones 3 to the left, so the scales are
                     // staggered. In row 3 the right scale is centred near x 68.6 and its flat
                     // edge reaches 75.6.
                     const double x = 50 + col * half * 0.85 + (row % 2 ? 3 : -3);
                     const double w = col == 0 ? 8 : 7;
                     cairo_new_path(cr);
                     cairo_move_to(cr, x - w, y);
                     cairo_line_to(cr, x + w, y);
                     // The tip leans 5 outwards in the side columns and hangs straight in the
                     // middle one. It is 10 deep and the rows are 10.5 apart, so it stops just
                     // short of the next row.
                     cairo_line_to(cr, x + col * 5, y + 10);
                     cairo_close_path(cr);
                     body(cr, k, dark(k.main, 0.12), 1.8);
                     line(cr, k.accent, 1.6, {x - w + 2, y + 1, x + col * 5, y + 9});
                 }
             }
         }},
        {"snail",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 6, 84);
             cairo_curve_to(cr, 10, 70, 30, 74, 60, 74);
             cairo_curve_to(cr, 80, 74, 84, 54, 92, 56);
             cairo_curve_to(cr, 98, 64, 90, 88, 70, 88);
             cairo_close_path(cr);
             body(cr, k, k.accent);
             line(cr, dark(k.accent, 0.3), 2.4, {86, 58, 84, 38});
             line(cr, dark(k.accent, 0.3), 2.4, {92, 58, 96, 40});
             cairo_new_path(cr);
             ellipse(cr, 44, 50, 32, 30);
             body(cr, k, k.main);
             cairo_new_path(cr);
             // Two turns inwards. The radius falls by 2 for each radian, from 26 to a little over
             // 1 at the last step; past t 13 it would go negative and the line would wind outwards
             // again, so more turns need a slower fall.
             for (double t = 0; t < 4 * kPi; t += 0.2) {
                 const double r = 26 - t * 2;
                 const double x = 44 + std::cos(t) * r, y = 50 + std::sin(t) * r * 0.95;
                 // The comparison with zero is exact because t starts as a plain 0, and only the
                 // first pass can match; it sets the starting point without a line leading to it.
                 if (t == 0)
                     cairo_move_to(cr, x, y);
                 else
                     cairo_line_to(cr, x, y);
             }
             cairo_set_line_width(cr, 3);
             source(cr, dark(k.main, 0.35));
             cairo_stroke(cr);
         }},
        {"beetle",
         [](cairo_t* cr, const ItemInk& k) {
             // The side factor mirrors the legs about x 50. They start 20 from the middle, inside
             // the wing cases, which are more than 24 wide on either side at those heights, so
             // painting the legs first hides their roots.
             for (int side : {-1, 1})
                 for (int leg = 0; leg < 3; ++leg)
                     line(cr, kInk, 3, {50.0 + side * 20, 40.0 + leg * 16, 50.0 + side * 40, 34.0 + leg * 20});
             cairo_new_path(cr);
             ellipse(cr, 50, 22, 14, 11);
             body(cr, k, k.accent);
             cairo_new_path(cr);
             ellipse(cr, 50, 58, 28, 36);
             body(cr, k, k.main);
             line(cr, dark(k.main, 0.45), 2.4, {50, 24, 50, 92});
             glint(cr, 38, 48, 4, 10, 0.45);
             line(cr, kInk, 2, {44, 12, 36, 2});
             line(cr, kInk, 2, {56, 12, 64, 2});
         }},
        {"pebble",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 10, 62);
             cairo_curve_to(cr, 8, 36, 34, 26, 56, 28);
             cairo_curve_to(cr, 82, 30, 94, 48, 90, 66);
             cairo_curve_to(cr, 86, 82, 60, 86, 40, 84);
             cairo_curve_to(cr, 20, 82, 12, 74, 10, 62);
             cairo_close_path(cr);
             body(cr, k, k.main);
             line(cr, k.accent, 3, {26, 50, 74, 64});
             glint(cr, 36, 42, 10, 4, 0.3);
         }},
        {"crab",
         [](cairo_t* cr, const ItemInk& k) {
             // Legs, arms and claws of both sides come before the shell, so that it covers where
             // they join. The side also multiplies the claw's turn, which makes the two claws lean
             // opposite ways.
             for (int side : {-1, 1}) {
                 for (int leg = 0; leg < 3; ++leg)
                     line(cr, dark(k.main, 0.2), 3.4,
                          {50.0 + side * 26, 60.0 + leg * 7, 50.0 + side * 44, 72.0 + leg * 9});
                 line(cr, dark(k.main, 0.2), 4, {50.0 + side * 22, 50, 50.0 + side * 34, 30});
                 cairo_new_path(cr);
                 turnedEllipse(cr, 50 + side * 36, 22, 12, 9, side * 0.5);
                 body(cr, k, k.main, 2.6);
                 polygon(cr, {50.0 + side * 36, 22, 50.0 + side * 44, 10, 50.0 + side * 46, 20});
                 flat(cr, dark(k.main, 0.5));
             }
             cairo_new_path(cr);
             ellipse(cr, 50, 62, 30, 20);
             body(cr, k, k.main);
             // The eyes need a second loop after the shell because their stalks begin at y 46,
             // below its top edge at about 43, and would otherwise lose their lower ends.
             for (int side : {-1, 1}) {
                 line(cr, kInk, 2, {50.0 + side * 8, 46, 50.0 + side * 10, 36});
                 cairo_new_path(cr);
                 ellipse(cr, 50 + side * 10, 35, 3.5, 3.5);
                 flat(cr, k.accent);
             }
         }},
        {"oyster",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 6, 60);
             cairo_curve_to(cr, 10, 30, 40, 20, 60, 26);
             cairo_curve_to(cr, 84, 32, 94, 48, 92, 60);
             cairo_close_path(cr);
             body(cr, k, k.main);
             // Both halves of the shell share the straight edge from (6, 60) to (92, 60). The
             // pearl is centred on that line, so it must follow both of them.
             cairo_move_to(cr, 6, 60);
             cairo_line_to(cr, 92, 60);
             cairo_curve_to(cr, 90, 80, 70, 90, 48, 90);
             cairo_curve_to(cr, 26, 90, 8, 80, 6, 60);
             cairo_close_path(cr);
             body(cr, k, dark(k.main, 0.15));
             cairo_new_path(cr);
             ellipse(cr, 52, 60, 9, 9);
             body(cr, k, k.accent, 2);
             glint(cr, 49, 57, 2.5, 2.5, 0.8);
             for (int i = 0; i < 4; ++i)
                 line(cr, dark(k.main, 0.35), 1.8, {20.0 + i * 18, 40.0 - (i % 2) * 6, 28.0 + i * 18, 54});
         }},
        {"snowball",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             ellipse(cr, 50, 54, 40, 38);
             body(cr, k, k.main);
             for (int i = 0; i < 6; ++i) {
                 cairo_new_path(cr);
                 ellipse(cr, 30 + (i * 23) % 44, 40 + (i * 17) % 34, 5, 3);
                 flat(cr, k.accent, 0.5);
             }
             glint(cr, 36, 38, 9, 7, 0.6);
         }},
        {"log slice",
         [](cairo_t* cr, const ItemInk& k) {
             roundedRect(cr, 8, 40, 84, 44, 6);
             body(cr, k, k.accent);
             cairo_new_path(cr);
             // The cut face has the width of the side block, x 8 to 92, and hides its flat top
             // edge; the block alone gives the log its thickness.
             ellipse(cr, 50, 40, 42, 22);
             body(cr, k, k.main);
             // Each factor scales both radii, giving rings of 12 by 6, 22 by 11 and 32 by 16,
             // which keep the proportions of a circle seen aslant.
             for (double r : {0.3, 0.55, 0.8}) {
                 cairo_new_path(cr);
                 ellipse(cr, 50, 40, 40 * r, 20 * r);
                 cairo_set_line_width(cr, 2);
                 source(cr, dark(k.main, 0.3));
                 cairo_stroke(cr);
             }
         }},
        // Tools and bits of metal.
        {"wrench",
         [](cairo_t* cr, const ItemInk& k) {
             // The shaft goes first because both its ends lie within the heads that are painted
             // over them.
             bar(cr, k, k.main, 22, 80, 66, 34, 12);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             cairo_new_path(cr);
             ellipse(cr, 74, 26, 20, 20);
             polygon(cr, {72, 20, 96, 0, 100, 16, 82, 32});
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 18, 84, 12, 12);
             ellipse(cr, 18, 84, 5, 5);
             body(cr, k, k.main);
             // Nothing else is drawn here, but the rule is still put back so that the next user of
             // the context doesn't inherit even-odd.
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
         }},
        {"screwdriver",
         [](cairo_t* cr, const ItemInk& k) {
             bar(cr, k, kSteel, 46, 54, 92, 8, 6, 1);
             polygon(cr, {88, 6, 96, 2, 94, 12});
             flat(cr, dark(kSteel, 0.3));
             // The grip lies along the same slanting line as the shaft and comes after it, hiding
             // the shaft's lower end at (46, 54).
             bar(cr, k, k.main, 10, 90, 50, 50, 20, 8);
             // The grooves step 9 along the grip and cross it at right angles: the first, from
             // (20, 72) to (28, 80), has its middle at (24, 76), on the grip's own axis.
             for (int i = 0; i < 3; ++i)
                 line(cr, dark(k.main, 0.3), 2, {20.0 + i * 9, 72.0 - i * 9, 28.0 + i * 9, 80.0 - i * 9});
         }},
        {"nut",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             hexagon(cr, 50, 50, 42);
             // Without a fresh sub-path cairo would draw a line from the hexagon's corner to the
             // start of the circle. The circle turns the same way as the hexagon, so only the
             // even-odd rule set above keeps it open as a hole.
             cairo_new_sub_path(cr);
             cairo_arc(cr, 50, 50, 16, 0, 2 * kPi);
             body(cr, k, k.main);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
             cairo_new_path(cr);
             cairo_arc(cr, 50, 50, 20, 0, 2 * kPi);
             cairo_set_line_width(cr, 2);
             source(cr, k.accent);
             cairo_stroke(cr);
         }},
        {"bolt",
         [](cairo_t* cr, const ItemInk& k) {
             bar(cr, k, k.main, 50, 30, 50, 96, 16, 2);
             for (int i = 0; i < 7; ++i)
                 line(cr, k.accent, 2, {42, 40.0 + i * 8, 58, 44.0 + i * 8});
             // The turn of 30 degrees puts corners at the top and bottom, so the head spans y -4
             // to 44 and about x 29 to 71. Painted last, it hides the shaft's top at y 30.
             hexagon(cr, 50, 20, 24, kPi / 6);
             body(cr, k, k.main);
         }},
        {"spring",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             // A hundred additions of 0.01 can come out a hair above 1, so the limit is set
             // slightly higher to keep the last point. The sine passes through 12 pi, which makes
             // six coils between x 20 and 80 while y goes from 10 to 90.
             for (double t = 0; t <= 1.0001; t += 0.01) {
                 const double y = 10 + t * 80, x = 50 + std::sin(t * 12 * kPi) * 30;
                 if (t == 0)
                     cairo_move_to(cr, x, y);
                 else
                     cairo_line_to(cr, x, y);
             }
             source(cr, dark(k.main, 0.5));
             cairo_set_line_width(cr, 9);
             // Preserving the path lets the same line be stroked twice. The dark stroke is 9 wide
             // and the lighter one 5, so 2 of the dark remain on each side as an outline.
             cairo_stroke_preserve(cr);
             source(cr, k.main);
             cairo_set_line_width(cr, 5);
             cairo_stroke(cr);
         }},
        {"cog",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             cairo_new_path(cr);
             const int teeth = 10;
             for (int i = 0; i < teeth * 4; ++i) {
                 // Four points make a tooth, 9 degrees apart. Halving i as a whole number is what
                 // pairs them: 0 and 1 lie at radius 46, 2 and 3 at 36, then 4 and 5 at 46 again,
                 // giving flat tips and flat gaps with slopes between.
                 const double a = i * kPi * 2 / (teeth * 4), r = (i / 2) % 2 ? 36 : 46;
                 if (i == 0)
                     cairo_move_to(cr, 50 + r * std::cos(a), 50 + r * std::sin(a));
                 else
                     cairo_line_to(cr, 50 + r * std::cos(a), 50 + r * std::sin(a));
             }
             cairo_close_path(cr);
             // The hole must start its own sub-path, or a line would join it to the first tooth;
             // being in the same path as the teeth is what lets even-odd cut it out.
             cairo_new_sub_path(cr);
             cairo_arc(cr, 50, 50, 12, 0, 2 * kPi);
             body(cr, k, k.main);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
             cairo_new_path(cr);
             cairo_arc(cr, 50, 50, 26, 0, 2 * kPi);
             cairo_set_line_width(cr, 3);
             source(cr, k.accent);
             cairo_stroke(cr);
         }},
        {"pliers",
         [](cairo_t* cr, const ItemInk& k) {
             bar(cr, k, k.accent, 46, 52, 16, 94, 11);
             bar(cr, k, k.accent, 54, 52, 84, 94, 11);
             bar(cr, k, k.main, 50, 50, 36, 6, 9);
             bar(cr, k, k.main, 50, 50, 64, 6, 9);
             // The pivot comes last because the handles and jaws all begin within a few units of
             // (50, 50), and its disc of radius 8 covers their joins.
             cairo_new_path(cr);
             ellipse(cr, 50, 50, 8, 8);
             body(cr, k, dark(k.main, 0.2), 2);
         }},
        {"brick",
         [](cairo_t* cr, const ItemInk& k) {
             polygon(cr, {6, 40, 34, 22, 94, 22, 94, 62, 66, 80, 6, 80});
             body(cr, k, k.main);
             // As with the eraser, the full outline is already down in the main colour, and the
             // top and the right end only cover their parts of it, sharing the corner (66, 40).
             polygon(cr, {6, 40, 34, 22, 94, 22, 66, 40});
             body(cr, k, lighten(k.main, 0.15), 2);
             polygon(cr, {66, 40, 94, 22, 94, 62, 66, 80});
             body(cr, k, dark(k.main, 0.15), 2);
             for (double x : {22.0, 44.0})
                 line(cr, k.accent, 2, {x, 46, x, 74});
         }},
        {"knife",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 46, 50);
             cairo_line_to(cr, 90, 8);
             cairo_curve_to(cr, 94, 14, 82, 34, 56, 60);
             cairo_close_path(cr);
             body(cr, k, k.main);
             bar(cr, k, k.accent, 12, 94, 50, 56, 13, 5);
             // The rivets are placed as fractions of the way along the handle, from (12, 94) to
             // (50, 56), 38 each way: 0.3 gives (23.4, 82.6) and 0.6 gives (34.8, 71.2).
             for (double t : {0.3, 0.6}) {
                 cairo_new_path(cr);
                 ellipse(cr, 12 + 38 * t, 94 - 38 * t, 2.2, 2.2);
                 flat(cr, kSteel);
             }
         }},
        {"ladle",
         [](cairo_t* cr, const ItemInk& k) {
             bar(cr, k, k.main, 30, 8, 56, 58, 8);
             cairo_move_to(cr, 34, 62);
             cairo_curve_to(cr, 34, 92, 80, 94, 84, 64);
             cairo_close_path(cr);
             body(cr, k, k.main);
             cairo_new_path(cr);
             // The mouth is 25 to either side of x 59, which meets the cup's corners at 34 and 84,
             // and it also covers the lower end of the handle.
             ellipse(cr, 59, 63, 25, 6);
             body(cr, k, dark(k.main, 0.3), 2);
             cairo_new_path(cr);
             ellipse(cr, 31, 10, 6, 6);
             flat(cr, k.accent);
         }},
        {"thimble",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 22, 86);
             cairo_line_to(cr, 28, 30);
             cairo_curve_to(cr, 30, 10, 70, 10, 72, 30);
             cairo_line_to(cr, 78, 86);
             cairo_close_path(cr);
             body(cr, k, k.main);
             roundedRect(cr, 18, 80, 64, 10, 4);
             body(cr, k, k.accent, 2);
             // Odd rows shift by 4, almost half the spacing of 9, so the dimples are staggered:
             // even rows run from x 36 to 63, odd ones from 40 to 67. The last row is at y 70,
             // clear of the band that starts at 80.
             for (int row = 0; row < 5; ++row)
                 for (int col = 0; col < 4; ++col) {
                     cairo_new_path(cr);
                     ellipse(cr, 36 + col * 9 + (row % 2) * 4, 30 + row * 10, 2, 2);
                     flat(cr, dark(k.main, 0.35));
                 }
         }},
    };
    return recipes;
}

} // namespace

// The only way to the table from outside, as the function that builds it is private to this
// source. The map is const, so look a name up with find or at; operator[] won't compile on it, and
// at throws for a name that isn't there.
const std::map<std::string, ItemRecipe>& thingRecipes()
{
    return table();
}

} // namespace FarwanderArt
