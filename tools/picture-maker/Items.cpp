/*
 * Paints small pictures of things by name with cairo, and turns the same pictures into coarse
 * solid-or-empty grids. A table maps each name to a recipe, a function that lays bodies, lines and
 * glints over one another in a 100 x 100 square, taking its two main colours from the ink it is
 * given. Drawing looks the name up in this table first and then in the one thingRecipes gives, and
 * falls back to a plain rounded square. The grid maker sends a name through that same drawing,
 * counts the covered pixels and keeps the result for the next request, so a grid follows its
 * recipe.
 */
#include "Items.h"
#include "ItemStrokes.h"

#include <cmath>
#include <functional>
#include <map>

namespace FarwanderArt {

namespace {

using namespace ItemStrokes;

using Recipe = ItemRecipe;

// A recipe works with y growing downwards, so an arc from pi to 2 pi runs over the top and one
// around pi / 2 hangs below. Parts are painted back to front: a later part hides the ends of those
// before it, so moving a block within a recipe changes what shows. Many shapes are mirrored about
// x 50, where a point and its twin have x values that add up to 100; move one and its twin must
// follow.
const std::map<std::string, Recipe>& recipes()
{
    // Built on the first call and then kept, so a pointer or iterator into it stays good for the
    // rest of the run. A name must stand here once: of two entries with equal keys the map keeps
    // only one. The recipes capture nothing; the context and the ink come in with each call.
    static const std::map<std::string, Recipe> table = {
        // A smooth, glossy nut with a small point, under a cup-shaped cap of criss-cross scales
        // with a short curved stalk: the cap and stalk tell it from a pine cone, scaly all over.
        {"acorn",
         [](cairo_t* cr, const ItemInk& k) {
             // The nut goes down first with its flat top at y 44. The cap, whose lower edge sags
             // to about y 55, is painted over that top, so the seam between them needs no exact
             // fit.
             cairo_move_to(cr, 27, 44);
             cairo_curve_to(cr, 26, 72, 42, 88, 48, 92);
             cairo_line_to(cr, 50, 97);
             cairo_line_to(cr, 52, 92);
             cairo_curve_to(cr, 58, 88, 74, 72, 73, 44);
             cairo_close_path(cr);
             body(cr, k, k.main);
             glint(cr, 38, 64, 5, 11, 0.5);
             cairo_move_to(cr, 16, 50);
             cairo_curve_to(cr, 14, 28, 34, 20, 50, 20);
             cairo_curve_to(cr, 66, 20, 86, 28, 84, 50);
             cairo_curve_to(cr, 64, 57, 36, 57, 16, 50);
             cairo_close_path(cr);
             // body uses the path up, and the cap's shape is needed again as a clip, so a copy is
             // taken before the fill. The copy belongs to this recipe and has to be destroyed
             // after its last use.
             cairo_path_t* cap = cairo_copy_path(cr);
             body(cr, k, k.accent);
             cairo_save(cr);
             // The clip holds until the restore below. It is needed because the criss-cross lines
             // run past the cap: with i at 7 a line goes from (74, 20) to (94, 58), while the cap
             // ends at x 84.
             cairo_append_path(cr, cap);
             cairo_clip(cr);
             for (int i = -3; i < 8; ++i) {
                 line(cr, dark(k.accent, 0.5), 1.5, {4.0 + i * 10, 20, 24.0 + i * 10, 58});
                 line(cr, dark(k.accent, 0.5), 1.5, {24.0 + i * 10, 20, 4.0 + i * 10, 58});
             }
             cairo_restore(cr);
             cairo_path_destroy(cap);
             cairo_new_path(cr);
             cairo_move_to(cr, 49, 23);
             cairo_curve_to(cr, 49, 14, 52, 8, 59, 4);
             // One path stroked twice makes an edged stalk: 9 wide in the darker shade, then 5
             // wide in the lighter, which leaves (9 - 5) / 2 = 2 units of dark on either side. The
             // first stroke must preserve the path or the second would have nothing to draw.
             source(cr, dark(k.accent, 0.55));
             cairo_set_line_width(cr, 9);
             cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
             cairo_stroke_preserve(cr);
             source(cr, dark(k.accent, 0.15));
             cairo_set_line_width(cr, 5);
             cairo_stroke(cr);
         }},
        {"anchor",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             ring(cr, 50, 13, 10, 5);
             body(cr, k, k.main);
             // The shank ends at y 84. The arms below are a band about (50, 50) with radii 31 and
             // 40, so at the middle they cover y 81 to 90 and take in the shank's end without a
             // gap.
             bar(cr, k, k.main, 50, 20, 50, 84, 11, 3);
             bar(cr, k, k.main, 24, 32, 76, 32, 8);
             cairo_new_sub_path(cr);
             // Out along the lower arc from right to left, then back along the inner one in the
             // opposite sense; the joining lines make the two blunt ends. The outer ends come to
             // about (86, 68) and (14, 68), where the flukes are then laid over them.
             cairo_arc(cr, 50, 50, 40, 0.15 * kPi, 0.85 * kPi);
             cairo_arc_negative(cr, 50, 50, 31, 0.85 * kPi, 0.15 * kPi);
             cairo_close_path(cr);
             body(cr, k, k.main);
             polygon(cr, {3, 58, 22, 54, 16, 76});
             polygon(cr, {97, 58, 78, 54, 84, 76});
             body(cr, k, k.main);
             glint(cr, 47, 52, 2, 10, 0.35);
         }},
        {"apple",
         [](cairo_t* cr, const ItemInk& k) {
             // Both halves start and end in the dimple at (50, 28). The second half mirrors the
             // first: control point (62, 16) answers to (38, 16), and (93, 22) to (7, 22).
             cairo_move_to(cr, 50, 28);
             cairo_curve_to(cr, 62, 16, 93, 22, 91, 52);
             cairo_curve_to(cr, 89, 80, 70, 95, 58, 93);
             cairo_curve_to(cr, 54, 91, 46, 91, 42, 93);
             cairo_curve_to(cr, 30, 95, 11, 80, 9, 52);
             cairo_curve_to(cr, 7, 22, 38, 16, 50, 28);
             cairo_close_path(cr);
             body(cr, k, k.main);
             glint(cr, 30, 46, 7, 11);
             // The stalk starts at y 30, just inside the dimple, and is painted after the fruit so
             // that its foot stands in front of the skin.
             line(cr, kWood, 4.5, {50, 30, 53, 9});
             cairo_new_path(cr);
             turnedEllipse(cr, 66, 14, 13, 6, -0.4);
             body(cr, k, k.accent, 2.4);
             line(cr, dark(k.accent), 1.5, {55, 17, 77, 11});
         }},
        {"bell",
         [](cairo_t* cr, const ItemInk& k) {
             // The wooden yoke reaches down to y 26 while the bell starts at y 22, so the bell
             // covers its lower end and the two look joined.
             bar(cr, k, kWood, 50, 4, 50, 26, 11, 5);
             cairo_move_to(cr, 50, 22);
             cairo_curve_to(cr, 71, 22, 75, 40, 77, 60);
             cairo_line_to(cr, 90, 78);
             cairo_line_to(cr, 10, 78);
             cairo_line_to(cr, 23, 60);
             cairo_curve_to(cr, 25, 40, 29, 22, 50, 22);
             cairo_close_path(cr);
             body(cr, k, k.main);
             roundedRect(cr, 8, 73, 84, 9, 4);
             body(cr, k, dark(k.main, 0.15));
             cairo_new_path(cr);
             // The clapper spans y 80 to 96 and the rim above it ends at y 82. Painted after the
             // rim, it shows as a full ball in front of it.
             ellipse(cr, 50, 88, 8, 8);
             body(cr, k, k.accent);
             glint(cr, 36, 46, 4, 12);
         }},
        {"boot",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 28, 6);
             cairo_line_to(cr, 62, 6);
             cairo_line_to(cr, 62, 56);
             cairo_curve_to(cr, 74, 60, 92, 64, 93, 80);
             cairo_line_to(cr, 93, 88);
             cairo_line_to(cr, 44, 88);
             // From here the outline drops from the sole at y 88 to the heel's foot at y 95, which
             // sets the heel off from the arch. The accent band painted next runs across both at y
             // 84 to 90.
             cairo_line_to(cr, 42, 95);
             cairo_line_to(cr, 26, 95);
             cairo_line_to(cr, 26, 60);
             cairo_curve_to(cr, 24, 40, 30, 24, 28, 6);
             cairo_close_path(cr);
             body(cr, k, k.main);
             roundedRect(cr, 24, 84, 71, 6, 3);
             flat(cr, k.accent);
             roundedRect(cr, 26, 6, 37, 9, 3);
             body(cr, k, dark(k.main, 0.2), 2);
             // Four laces nine units apart, the last from (52, 49) to (60, 54). Their right ends
             // stay just inside the shaft's front edge at x 62, and the last one ends above the
             // place at y 56 where the shaft turns into the foot.
             for (int i = 0; i < 4; ++i)
                 line(cr, hex(0xE8D8B0), 2.4, {52, 22.0 + i * 9, 60, 27.0 + i * 9});
             glint(cr, 36, 40, 3, 12, 0.35);
         }},
        // A glass bottle: a narrow neck with its cork over round shoulders, a label, and the shine
        // of its glass down its shoulder and neck (by night too: it is told by its gleam).
        {"bottle",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 42, 14);
             cairo_line_to(cr, 58, 14);
             cairo_line_to(cr, 58, 32);
             cairo_curve_to(cr, 74, 38, 74, 46, 74, 56);
             cairo_line_to(cr, 74, 88);
             cairo_curve_to(cr, 74, 95, 26, 95, 26, 88);
             cairo_line_to(cr, 26, 56);
             cairo_curve_to(cr, 26, 46, 26, 38, 42, 32);
             cairo_close_path(cr);
             body(cr, k, k.main);
             // The cork covers y 4 to 17 and the glass begins at y 14, so three units of it lie
             // over the mouth. At 14 wide it sits within the neck, which runs from x 42 to 58.
             roundedRect(cr, 43, 4, 14, 13, 3);
             body(cr, k, kWood, 2.4);
             roundedRect(cr, 28, 56, 44, 22, 3);
             body(cr, k, k.accent, 2);
             line(cr, dark(k.main, 0.3), 2, {34, 64, 66, 64});
             line(cr, dark(k.main, 0.3), 2, {38, 70, 62, 70});
             glint(cr, 34, 46, 3, 8);
             glint(cr, 46.5, 25, 1.8, 6, 0.5);
         }},
        {"paintbrush",
         [](cairo_t* cr, const ItemInk& k) {
             // The handle, the steel sleeve and the hole at (17, 83) share one slanting axis on
             // which x + y = 100. Keep to that sum when moving a part along the brush, or it will
             // sit off the line.
             bar(cr, k, k.main, 12, 88, 60, 40, 9);
             bar(cr, k, kSteel, 56, 44, 70, 30, 14, 3);
             cairo_move_to(cr, 66, 26);
             cairo_curve_to(cr, 76, 14, 86, 10, 94, 6);
             cairo_curve_to(cr, 90, 14, 86, 24, 74, 34);
             cairo_close_path(cr);
             body(cr, k, hex(0xD8B888), 2.4);
             // The paint shares the bristles' tip at (94, 6) and is laid flat, without an outline
             // of its own, so it reads as colour on the hair and not as another part.
             cairo_move_to(cr, 80, 18);
             cairo_curve_to(cr, 86, 12, 90, 9, 94, 6);
             cairo_curve_to(cr, 92, 12, 90, 16, 85, 22);
             cairo_close_path(cr);
             flat(cr, k.accent);
             cairo_new_path(cr);
             ellipse(cr, 17, 83, 3, 3);
             flat(cr, dark(k.main, 0.5));
         }},
        // A pail: tapered sides under an open rim, two hoops, and a thin wire bail over the top
        // from ear to ear with a wooden grip: the bail tells it from a basket or a can.
        {"bucket",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             // The bail is nearly a half circle over the top, ending near x 15 and 85, where the
             // ears are set. Its highest point is 42 - 35 = y 7, the middle of the grip that is
             // drawn from y 3 to 11.
             cairo_arc(cr, 50, 42, 35, kPi * 1.02, kPi * 1.98);
             source(cr, dark(k.accent, 0.45));
             cairo_set_line_width(cr, 4);
             cairo_stroke(cr);
             roundedRect(cr, 40, 3, 20, 8, 3);
             body(cr, k, kWood, 2);
             polygon(cr, {14, 40, 86, 40, 76, 94, 24, 94});
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 50, 40, 36, 7);
             body(cr, k, lighten(k.main, 0.15), 2.4);
             cairo_new_path(cr);
             ellipse(cr, 50, 41, 30, 4.5);
             flat(cr, dark(k.main, 0.55));
             for (double x : {15.0, 85.0}) {
                 cairo_new_path(cr);
                 ellipse(cr, x, 46, 4, 4);
                 body(cr, k, dark(k.accent, 0.3), 1.6);
             }
             // The hoops are cut to the tapering side, which moves in from x 14 at y 40 to x 24 at
             // y 94. At y 61 it stands at 14 + 10 * 21 / 54, about 17.9, hence the start at 18; at
             // y 84.5 it is about 22.2, hence 22 for the lower hoop. A hoop moved up or down needs
             // a new width.
             roundedRect(cr, 18, 58, 64, 6, 2);
             flat(cr, k.accent);
             roundedRect(cr, 22, 82, 56, 5, 2);
             flat(cr, k.accent);
             glint(cr, 30, 68, 3, 9, 0.4);
         }},
        {"butterfly",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             // Both upper wings go into one path, since body lights a path across its whole
             // extent: the pair shares one light. Given to body one at a time, each wing would be
             // lit as a thing by itself.
             turnedEllipse(cr, 29, 33, 25, 18, -0.6);
             turnedEllipse(cr, 71, 33, 25, 18, 0.6);
             body(cr, k, k.main);
             cairo_new_path(cr);
             turnedEllipse(cr, 33, 68, 16, 13, 0.5);
             turnedEllipse(cr, 67, 68, 16, 13, -0.5);
             body(cr, k, darken(k.main, 0.1));
             for (double side : {-1.0, 1.0}) {
                 cairo_new_path(cr);
                 ellipse(cr, 50 + side * 24, 28, 6, 6);
                 ellipse(cr, 50 + side * 17, 70, 4, 4);
                 flat(cr, k.accent);
                 cairo_new_path(cr);
                 ellipse(cr, 50 + side * 24, 28, 2.5, 2.5);
                 flat(cr, kWhite);
             }
             // The trunk comes after the wings and their spots and hides the places where the
             // wings meet in the middle.
             bar(cr, k, k.accent, 50, 24, 50, 82, 8);
             line(cr, k.accent, 2, {48, 26, 40, 8, 34, 6});
             line(cr, k.accent, 2, {52, 26, 60, 8, 66, 6});
         }},
        {"candle",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             ellipse(cr, 50, 86, 36, 9);
             // Without a new sub-path cairo would draw a straight line from where the dish ends to
             // the start of the handle's arc. The arc is left open; filling closes it to a half
             // disc at the dish's right edge.
             cairo_new_sub_path(cr);
             cairo_arc(cr, 86, 80, 8, -kPi / 2, kPi / 2);
             body(cr, k, hex(0xC89A3A));
             cairo_move_to(cr, 37, 36);
             cairo_line_to(cr, 63, 36);
             cairo_line_to(cr, 63, 84);
             cairo_line_to(cr, 37, 84);
             cairo_close_path(cr);
             body(cr, k, k.main);
             // The melted wax follows the candle's top edge from (37, 36) to (63, 36) and hangs
             // down from it in uneven tongues, the longest to about y 54. It is flat, so the
             // candle's own outline stays the only strong edge.
             cairo_move_to(cr, 37, 36);
             cairo_curve_to(cr, 40, 44, 44, 48, 44, 54);
             cairo_curve_to(cr, 46, 56, 48, 44, 52, 40);
             cairo_curve_to(cr, 58, 44, 58, 50, 60, 46);
             cairo_line_to(cr, 63, 36);
             cairo_close_path(cr);
             flat(cr, lighten(k.main, 0.35));
             // The wick reaches up to y 28 and the flame's foot lies at y 30, so the flame,
             // painted next, closes over the wick's end.
             line(cr, kInk, 2.4, {50, 36, 50, 28});
             cairo_move_to(cr, 50, 4);
             cairo_curve_to(cr, 58, 14, 60, 22, 50, 30);
             cairo_curve_to(cr, 40, 22, 42, 14, 50, 4);
             cairo_close_path(cr);
             body(cr, k, k.accent, 2);
             cairo_move_to(cr, 50, 14);
             cairo_curve_to(cr, 54, 19, 54, 24, 50, 27);
             cairo_curve_to(cr, 46, 24, 46, 19, 50, 14);
             flat(cr, hex(0xFFF4A0));
         }},
        {"cheese",
         [](cairo_t* cr, const ItemInk& k) {
             // The three faces share corners: (10, 66) belongs to all of them and (94, 40) to the
             // top and the front. A corner has to be moved in each face that names it, or a gap
             // opens. The light top, plain front and accent side give the wedge its depth.
             polygon(cr, {6, 52, 90, 26, 94, 40, 10, 66});
             body(cr, k, lighten(k.main, 0.2));
             polygon(cr, {10, 66, 94, 40, 94, 80, 10, 90});
             body(cr, k, k.main);
             polygon(cr, {6, 52, 10, 66, 10, 90, 6, 84});
             body(cr, k, k.accent, 2);
             const double holes[][3] = {{30, 72, 6}, {54, 62, 5}, {76, 66, 7}, {64, 80, 4}, {40, 84, 3.5}};
             for (const auto& h : holes) {
                 cairo_new_path(cr);
                 // The holes are flattened to 0.8 of their width; the one on the top face is drawn
                 // apart, twice as wide as it is high, since that face is seen at a slant.
                 ellipse(cr, h[0], h[1], h[2], h[2] * 0.8);
                 flat(cr, k.accent);
             }
             cairo_new_path(cr);
             ellipse(cr, 60, 40, 5, 2.5);
             flat(cr, k.accent);
         }},
        {"compass",
         [](cairo_t* cr, const ItemInk& k) {
             // Open: the lid stands up behind the case on its hinge, a mirror inside it.
             cairo_new_path(cr);
             // The lid reaches down to y 51 and the case up to y 44. The case is painted later, so
             // the lid appears to stand behind it.
             ellipse(cr, 50, 27, 26, 24);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 50, 27, 19, 17);
             source(cr, hex(0xC8E0F0));
             cairo_fill(cr);
             glint(cr, 44, 22, 6, 3, 0.8);
             roundedRect(cr, 42, 46, 16, 8, 2);
             body(cr, k, dark(k.main, 0.2), 2);
             cairo_new_path(cr);
             ellipse(cr, 50, 70, 30, 26);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 50, 70, 23, 19);
             flat(cr, hex(0xF6EED8));
             // A rose of four long points across the whole face, its needle over it: no hands, no
             // hours, nothing of a watch.
             polygon(cr, {50, 52, 54, 66, 72, 70, 54, 74, 50, 88, 46, 74, 28, 70, 46, 66});
             flat(cr, dark(k.main, 0.3), 0.55);
             for (int t = 0; t < 8; ++t) {
                 const double a = t * kPi / 4;
                 // Even steps are the four main directions and get marks from 16 to 22, six long;
                 // the odd ones between them start at 19 and are three long. The factor 0.83
                 // squashes the circle of marks to the face, whose radii are 23 and 19: 22 * 0.83
                 // is about 18.3 and stays inside 19.
                 const double inner = t % 2 ? 19 : 16;
                 line(cr, dark(k.main, 0.45), 2, {50 + inner * std::cos(a), 70 + inner * std::sin(a) * 0.83,
                                                  50 + 22 * std::cos(a), 70 + 22 * std::sin(a) * 0.83});
             }
             // The needle is two triangles on one base, x 42 to 58 at y 70, with tips at y 52 and
             // 88, each 18 from the middle. The pin painted last covers the middle of the seam
             // between the two colours.
             polygon(cr, {50, 52, 58, 70, 42, 70});
             body(cr, k, k.accent, 1.4);
             polygon(cr, {50, 88, 58, 70, 42, 70});
             body(cr, k, hex(0x404850), 1.4);
             cairo_new_path(cr);
             ellipse(cr, 50, 70, 3, 3);
             flat(cr, dark(k.main, 0.4));
         }},
        {"crown",
         [](cairo_t* cr, const ItemInk& k) {
             polygon(cr, {14, 66, 8, 26, 30, 48, 50, 14, 70, 48, 92, 26, 86, 66});
             body(cr, k, k.main);
             // The first entry is spelled with make_pair because the loop takes the list's type
             // from it; bare braces alone would give the compiler nothing to deduce. Each knob
             // sits two units above the tip it belongs to, as (50, 12) does above (50, 14).
             for (const auto& p : {std::make_pair(8.0, 24.0), {50.0, 12.0}, {92.0, 24.0}}) {
                 cairo_new_path(cr);
                 ellipse(cr, p.first, p.second, 6, 6);
                 body(cr, k, k.main, 2);
             }
             // The band lies over the crown's straight lower edge at y 66. Its middle is y 62 + 12
             // = 74, the height at which the jewels are set, at x 28, 50 and 72.
             roundedRect(cr, 12, 62, 76, 24, 5);
             body(cr, k, darken(k.main, 0.08));
             for (int j = 0; j < 3; ++j) {
                 cairo_new_path(cr);
                 ellipse(cr, 28 + j * 22, 74, j == 1 ? 7 : 5, j == 1 ? 7 : 5);
                 body(cr, k, j == 1 ? k.accent : hex(0x3A7AD8), 1.6);
             }
             glint(cr, 26, 52, 3, 8, 0.5);
         }},
        {"teacup",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             ellipse(cr, 50, 86, 44, 9);
             body(cr, k, k.main);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             // The handle spans x 69 to 95. The cup is painted after it and hides the part that
             // would lie inside the wall, which leaves the visible loop joined to the cup.
             ring(cr, 82, 52, 13, 6);
             body(cr, k, k.main);
             cairo_move_to(cr, 16, 34);
             cairo_line_to(cr, 84, 34);
             cairo_curve_to(cr, 84, 66, 70, 82, 50, 82);
             cairo_curve_to(cr, 30, 82, 16, 66, 16, 34);
             cairo_close_path(cr);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 50, 34, 34, 6);
             // The drink fills the rim's full width of 34 to each side and is painted over the
             // cup's straight top edge, turning it into a round opening.
             body(cr, k, hex(0xA0602A), 2);
             cairo_move_to(cr, 20, 48);
             cairo_curve_to(cr, 40, 56, 60, 56, 81, 48);
             cairo_set_line_width(cr, 6);
             source(cr, k.accent);
             cairo_stroke(cr);
             for (int d = 0; d < 4; ++d) {
                 cairo_new_path(cr);
                 ellipse(cr, 30 + d * 13, 66, 3, 3);
                 flat(cr, k.accent);
             }
         }},
        {"die",
         [](cairo_t* cr, const ItemInk& k) {
             // The three faces meet at (50, 44) and share their edges, so a corner is to be moved
             // in each face that uses it. The top is lightest, the left darker by 0.12 and the
             // right by 0.22, as if lit from above.
             polygon(cr, {50, 8, 90, 26, 50, 44, 10, 26});
             body(cr, k, lighten(k.main, 0.1));
             polygon(cr, {10, 26, 50, 44, 50, 93, 10, 74});
             body(cr, k, darken(k.main, 0.12));
             polygon(cr, {50, 44, 90, 26, 90, 74, 50, 93});
             body(cr, k, darken(k.main, 0.22));
             // A pip lies on its face: squashed on the top, slanted on the sides.
             auto pip = [&](double x, double y, int face) {
                 cairo_matrix_t m;
                 // The second number lets y change with x. On the left face the upper edge falls
                 // from (10, 26) to (50, 44), 18 / 40 = 0.45, and on the right it climbs by the
                 // same amount, so a pip slants exactly as its face does. The top face has no
                 // slant and is widened by 1.25 and flattened to 0.55 instead.
                 cairo_matrix_init(&m, face == 0 ? 1.25 : 1, face == 1 ? 0.45 : face == 2 ? -0.45 : 0, 0,
                                   face == 0 ? 0.55 : 1, x, y);
                 cairo_new_path(cr);
                 cairo_save(cr);
                 cairo_transform(cr, &m);
                 ellipse(cr, 0, 0, 4.2, 4.2);
                 // The path keeps the slanted shape after the restore, as cairo turns points into
                 // device space when they are added. The fill then runs in the plain coordinates
                 // again.
                 cairo_restore(cr);
                 flat(cr, k.accent);
             };
             pip(50, 26, 0);
             pip(20, 40, 1);
             pip(30, 59, 1);
             pip(40, 78, 1);
             for (const auto& p : {std::make_pair(60.0, 42.0), {80.0, 33.0}, {70.0, 57.0}, {60.0, 80.0}, {80.0, 71.0}})
                 pip(p.first, p.second, 2);
         }},
        {"drum",
         [](cairo_t* cr, const ItemInk& k) {
             // The sticks cross and end at y 34. The drumhead, painted much later, reaches up to
             // about y 26 there and hides those ends, so the sticks seem to lie behind it.
             bar(cr, k, kWood, 22, 6, 58, 34, 5);
             bar(cr, k, kWood, 80, 6, 44, 34, 5);
             roundedRect(cr, 12, 36, 76, 48, 4);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 50, 84, 38, 9);
             body(cr, k, dark(k.main, 0.2));
             roundedRect(cr, 12, 36, 76, 48, 4);
             cairo_new_path(cr);
             cairo_move_to(cr, 14, 42);
             // The cord starts at (14, 42) and goes to x 20, 32, 44, 56, 68 and 80: even steps run
             // down to y 80, odd ones back up to y 42. The drumhead is painted afterwards and
             // covers the upper turns at x 32 and 56.
             for (int z = 0; z < 6; ++z)
                 cairo_line_to(cr, 20 + z * 12, z % 2 ? 42 : 80);
             cairo_line_to(cr, 86, 42);
             source(cr, k.accent);
             cairo_set_line_width(cr, 2.6);
             cairo_stroke(cr);
             cairo_new_path(cr);
             ellipse(cr, 50, 36, 38, 10);
             body(cr, k, k.accent);
             for (double x : {22.0, 78.0}) {
                 cairo_new_path(cr);
                 ellipse(cr, x, 6, 5, 5);
                 body(cr, k, lighten(kWood, 0.2), 2);
             }
         }},
        {"feather",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 22, 84);
             cairo_curve_to(cr, 18, 56, 40, 22, 88, 6);
             cairo_curve_to(cr, 80, 40, 62, 74, 30, 88);
             cairo_close_path(cr);
             body(cr, k, k.main);
             // Clearing takes away what is on the surface within a notch, the feather and whatever
             // lies behind it alike. The operator has to go back to OVER before the shaft is
             // drawn, as it stays set and the shaft would otherwise be rubbed out too.
             cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
             const double notches[][4] = {{28, 60, 18, 58}, {44, 34, 36, 30}, {70, 52, 78, 56}, {54, 72, 62, 78}};
             for (const auto& n : notches) {
                 // Each notch is a triangle opening towards its own side, chosen by whether its
                 // inner tip lies left of x 50. The first has corners (28, 60), (18, 58) and (12,
                 // 66), the third (70, 52), (78, 56) and (84, 64).
                 polygon(cr, {n[0], n[1], n[2], n[3], n[2] + (n[0] < 50 ? -6 : 6), n[3] + 8});
                 cairo_fill(cr);
             }
             cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
             cairo_move_to(cr, 12, 96);
             // The shaft starts at (12, 96), outside the vane whose lowest point is y 88, and so
             // leaves a bare end. Coming after the notches, it is not cut by them.
             cairo_curve_to(cr, 30, 70, 50, 40, 86, 8);
             source(cr, k.accent);
             cairo_set_line_width(cr, 3);
             cairo_stroke(cr);
             for (int b = 0; b < 6; ++b)
                 line(cr, lighten(k.accent, 0.3), 1.2,
                      {34.0 + b * 8, 60.0 - b * 8, 26.0 + b * 8, 52.0 - b * 9});
         }},
        {"fish",
         [](cairo_t* cr, const ItemInk& k) {
             // Tail and fins come first and reach into the body's area, so the body covers their
             // roots and they need not meet its curve exactly.
             polygon(cr, {70, 50, 94, 26, 88, 50, 94, 74});
             body(cr, k, k.main);
             polygon(cr, {38, 30, 56, 16, 62, 34});
             polygon(cr, {44, 70, 54, 84, 60, 68});
             body(cr, k, darken(k.main, 0.1), 2.4);
             cairo_move_to(cr, 6, 50);
             cairo_curve_to(cr, 22, 24, 58, 24, 74, 48);
             cairo_curve_to(cr, 58, 76, 22, 76, 6, 50);
             cairo_close_path(cr);
             body(cr, k, k.main);
             for (int s = 0; s < 3; ++s) {
                 cairo_new_path(cr);
                 // Three short arcs of 0.9 radians to either side of straight right make the
                 // scales. Their centres at x 38, 48 and 58 with radius 12 put the last one's edge
                 // at x 70, still inside the body, which ends at 74.
                 cairo_arc(cr, 38 + s * 10, 50, 12, -0.9, 0.9);
                 source(cr, k.accent);
                 cairo_set_line_width(cr, 2.4);
                 cairo_stroke(cr);
             }
             cairo_new_path(cr);
             ellipse(cr, 20, 45, 5, 5);
             flat(cr, kWhite);
             cairo_new_path(cr);
             // The pupil sits one unit to the right of the white's middle, which leaves more white
             // on the side of the mouth.
             ellipse(cr, 21, 45, 2.6, 2.6);
             flat(cr, kInk);
             line(cr, dark(k.main), 1.8, {10, 55, 16, 56});
         }},
        {"daisy",
         [](cairo_t* cr, const ItemInk& k) {
             line(cr, kGreen, 5, {50, 50, 52, 96});
             cairo_new_path(cr);
             turnedEllipse(cr, 64, 78, 12, 5, -0.6);
             turnedEllipse(cr, 38, 84, 11, 5, 0.6);
             body(cr, k, kGreen, 2);
             cairo_new_path(cr);
             for (int p = 0; p < 10; ++p) {
                 const double a = p * kPi / 5;
                 // Ten petals a tenth of a turn apart, each turned to its own angle so that its
                 // length points outwards. With the middle at 21 and half a length of 14 they
                 // reach from 7 to 35; the disc of radius 11 then hides the inner ends.
                 turnedEllipse(cr, 50 + std::cos(a) * 21, 38 + std::sin(a) * 21, 14, 7, a);
             }
             body(cr, k, k.main, 2.6);
             cairo_new_path(cr);
             ellipse(cr, 50, 38, 11, 11);
             body(cr, k, k.accent, 2);
             glint(cr, 46, 34, 3, 2, 0.6);
         }},
        {"fork",
         [](cairo_t* cr, const ItemInk& k) {
             // The handle begins at y 48 and the head narrows to x 45 to 55 at y 56. The head is
             // painted over the handle's top, so the neck runs on into it.
             bar(cr, k, k.main, 50, 48, 50, 95, 11);
             cairo_move_to(cr, 30, 6);
             // Four prongs of six units, at x 30, 41, 53 and 64, with gaps of 5, 6 and 5 that end
             // at y 28. The figures are even about x 50, so a changed prong needs the same change
             // on the other side.
             cairo_line_to(cr, 36, 6);
             cairo_line_to(cr, 36, 28);
             cairo_line_to(cr, 41, 28);
             cairo_line_to(cr, 41, 6);
             cairo_line_to(cr, 47, 6);
             cairo_line_to(cr, 47, 28);
             cairo_line_to(cr, 53, 28);
             cairo_line_to(cr, 53, 6);
             cairo_line_to(cr, 59, 6);
             cairo_line_to(cr, 59, 28);
             cairo_line_to(cr, 64, 28);
             cairo_line_to(cr, 64, 6);
             cairo_line_to(cr, 70, 6);
             cairo_line_to(cr, 70, 34);
             cairo_curve_to(cr, 70, 44, 58, 46, 55, 56);
             cairo_line_to(cr, 45, 56);
             cairo_curve_to(cr, 42, 46, 30, 44, 30, 34);
             cairo_close_path(cr);
             body(cr, k, k.main);
             roundedRect(cr, 46, 70, 8, 20, 4);
             flat(cr, k.accent, 0.8);
             glint(cr, 36, 38, 2, 6, 0.6);
         }},
        {"globe",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             ellipse(cr, 50, 91, 24, 6);
             body(cr, k, kWood);
             bar(cr, k, hex(0xC8A048), 50, 72, 50, 90, 8, 2);
             cairo_new_path(cr);
             ellipse(cr, 50, 42, 33, 33);
             body(cr, k, k.main);
             cairo_save(cr);
             // The land is clipped to a circle two units smaller than the ball, which keeps its
             // coasts off the ball's outline. Without the restore further down the brass arc and
             // the glint would be cut to the ball as well.
             ellipse(cr, 50, 42, 31, 31);
             cairo_clip(cr);
             cairo_new_path(cr);
             cairo_move_to(cr, 28, 22);
             cairo_curve_to(cr, 44, 14, 52, 30, 44, 40);
             cairo_curve_to(cr, 38, 48, 42, 60, 30, 62);
             cairo_curve_to(cr, 20, 54, 18, 30, 28, 22);
             // A move starts a second sub-path, so both lands are one path and share one fill and
             // one light.
             cairo_move_to(cr, 60, 30);
             cairo_curve_to(cr, 76, 26, 84, 40, 78, 52);
             cairo_curve_to(cr, 70, 66, 58, 68, 60, 54);
             cairo_curve_to(cr, 62, 46, 54, 38, 60, 30);
             body(cr, k, k.accent, 1.6);
             cairo_restore(cr);
             cairo_new_path(cr);
             // The arc starts just left of the lowest point, runs up the left side and over the
             // top and stops 36 degrees below the right end, leaving the lower right open. Its
             // radius of 39 against the ball's 33 keeps a gap between them.
             cairo_arc(cr, 50, 42, 39, 0.55 * kPi, 2.2 * kPi);
             source(cr, hex(0xC8A048));
             cairo_set_line_width(cr, 5);
             cairo_stroke(cr);
             glint(cr, 38, 30, 6, 9, 0.45);
         }},
        {"glove",
         [](cairo_t* cr, const ItemInk& k) {
             const double tips[4][2] = {{22, 16}, {38, 6}, {56, 6}, {72, 14}};
             const double roots[4][2] = {{34, 46}, {44, 42}, {56, 42}, {66, 46}};
             cairo_new_path(cr);
             // The fingers run from the roots inside the palm out to the tips. They, the thumb and
             // the palm are gathered in one path and lit as one hand; the tips are round because a
             // bar without a given radius takes half its width, here 6.
             for (int f = 0; f < 4; ++f)
                 barPath(cr, roots[f][0], roots[f][1], tips[f][0], tips[f][1], 12);
             barPath(cr, 30, 64, 8, 44, 12);
             roundedRect(cr, 26, 38, 48, 42, 12);
             body(cr, k, k.main);
             // The creases start at finger 1 because each stands midway between a root and the one
             // before it: (34 + 44) / 2 = 39, then 50 and 61.
             for (int f = 1; f < 4; ++f)
                 line(cr, dark(k.main, 0.35), 1.6, {(roots[f - 1][0] + roots[f][0]) / 2, 44, (roots[f - 1][0] + roots[f][0]) / 2, 52});
             roundedRect(cr, 26, 76, 50, 18, 4);
             body(cr, k, k.accent);
             line(cr, lighten(k.accent, 0.4), 2, {30, 85, 72, 85});
         }},
        {"guitar",
         [](cairo_t* cr, const ItemInk& k) {
             // The neck ends at y 44, under the body, which starts at y 36 and is painted over it.
             bar(cr, k, dark(k.accent, 0.1), 50, 4, 50, 44, 9, 2);
             roundedRect(cr, 43, 2, 14, 12, 3);
             body(cr, k, k.accent, 2);
             for (int p = 0; p < 3; ++p)
                 for (double side : {-1.0, 1.0}) {
                     cairo_new_path(cr);
                     // The pegs stand at x 41 and 59 at heights 4, 8 and 12. With a half width of
                     // 2 they just touch the head, which runs from x 43 to 57.
                     ellipse(cr, 50 + side * 9, 4 + p * 4, 2, 1.6);
                     flat(cr, kSteel);
                 }
             cairo_move_to(cr, 50, 36);
             cairo_curve_to(cr, 70, 36, 72, 52, 64, 58);
             cairo_curve_to(cr, 80, 62, 82, 96, 50, 96);
             cairo_curve_to(cr, 18, 96, 20, 62, 36, 58);
             cairo_curve_to(cr, 28, 52, 30, 36, 50, 36);
             cairo_close_path(cr);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 50, 64, 8, 8);
             flat(cr, hex(0x2A1A10));
             roundedRect(cr, 40, 82, 20, 5, 2);
             flat(cr, k.accent);
             for (int s = 0; s < 4; ++s)
                 line(cr, hex(0xE8E0C8), 0.9, {47.0 + s * 2, 8, 47.0 + s * 2, 84});
             glint(cr, 36, 76, 4, 8, 0.35);
         }},
        {"hammer",
         [](cairo_t* cr, const ItemInk& k) {
             // The handle's top at y 26 goes under the head, which ends at y 30, so the shaft
             // seems to be set into it.
             bar(cr, k, k.accent, 50, 26, 50, 95, 11, 4);
             cairo_move_to(cr, 30, 10);
             cairo_line_to(cr, 90, 10);
             cairo_line_to(cr, 90, 30);
             cairo_line_to(cr, 30, 30);
             // The left end is drawn as two curves that part at (22, 22): one prong runs down to
             // (8, 42), the other up to (8, 6), and the notch between them makes the claw.
             cairo_curve_to(cr, 22, 30, 14, 36, 8, 42);
             cairo_curve_to(cr, 10, 30, 16, 24, 22, 22);
             cairo_curve_to(cr, 14, 20, 8, 12, 8, 6);
             cairo_curve_to(cr, 14, 10, 22, 10, 30, 10);
             cairo_close_path(cr);
             body(cr, k, k.main);
             // The striking face is two units taller than the head on either side, y 8 to 32
             // against 10 to 30, and so shows as a collar.
             roundedRect(cr, 82, 8, 10, 24, 2);
             body(cr, k, darken(k.main, 0.15), 2);
             for (int g = 0; g < 3; ++g)
                 line(cr, dark(k.accent, 0.3), 1.4, {47, 60.0 + g * 10, 53, 56.0 + g * 10});
             glint(cr, 52, 15, 14, 2, 0.5);
         }},
        {"top hat",
         [](cairo_t* cr, const ItemInk& k) {
             // A tall straight crown, flat on top, over a flat brim: no other hat stands so tall.
             cairo_new_path(cr);
             // The brim's middle is y 82, exactly where the crown ends. The crown is painted over
             // the brim's back half, so the front half shows as the rim before it.
             ellipse(cr, 50, 82, 42, 9);
             body(cr, k, k.main);
             cairo_move_to(cr, 28, 8);
             cairo_line_to(cr, 72, 8);
             cairo_line_to(cr, 72, 82);
             cairo_line_to(cr, 28, 82);
             cairo_close_path(cr);
             body(cr, k, k.main);
             cairo_new_path(cr);
             // The lid has the crown's own half width, 22 about x 50, and hides the straight top
             // edge from x 28 to 72, which gives the flat top a round edge.
             ellipse(cr, 50, 8, 22, 4.5);
             body(cr, k, lighten(k.main, 0.18), 2);
             cairo_rectangle(cr, 28, 64, 44, 12);
             body(cr, k, k.accent, 2);
             glint(cr, 37, 36, 3, 20, 0.3);
         }},
        {"horseshoe",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             // The outer arc covers 1.4 pi over the top and leaves the gap below. The line steps
             // in to the same angle on the inner circle and the second arc runs backwards; run
             // forwards, it would go round the gap and spoil the shape.
             cairo_arc(cr, 50, 46, 40, 0.8 * kPi, 2.2 * kPi);
             cairo_line_to(cr, 50 + 24 * std::cos(2.2 * kPi), 46 + 24 * std::sin(2.2 * kPi));
             cairo_arc_negative(cr, 50, 46, 24, 2.2 * kPi, 0.8 * kPi);
             cairo_close_path(cr);
             body(cr, k, k.main);
             for (double side : {-1.0, 1.0}) {
                 roundedRect(cr, 50 + side * 32 - 9, 70, 18, 12, 3);
                 body(cr, k, darken(k.main, 0.15), 2.4);
             }
             for (int n = 0; n < 6; ++n) {
                 const double a = 0.9 * kPi + n * 0.26 * kPi;
                 cairo_new_path(cr);
                 // The radius of 32 lies halfway between the shoe's edges at 24 and 40, which
                 // keeps the nails in the middle of the iron.
                 ellipse(cr, 50 + 32 * std::cos(a), 46 + 32 * std::sin(a), 2.2, 2.2);
                 flat(cr, k.accent);
             }
             glint(cr, 30, 22, 6, 3, 0.4);
         }},
        {"hourglass",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 28, 12);
             cairo_line_to(cr, 72, 12);
             cairo_curve_to(cr, 72, 36, 54, 42, 54, 50);
             cairo_curve_to(cr, 54, 58, 72, 64, 72, 88);
             cairo_line_to(cr, 28, 88);
             cairo_curve_to(cr, 28, 64, 46, 58, 46, 50);
             cairo_curve_to(cr, 46, 42, 28, 36, 28, 12);
             cairo_close_path(cr);
             // The glass is filled and stroked by hand, as it has to stay partly clear at 0.75.
             // The fill preserves the path so that the stroke can follow the same shape.
             source(cr, hex(0xD8F0F8), 0.75);
             cairo_fill_preserve(cr);
             source(cr, hex(0x6A8A98));
             cairo_set_line_width(cr, 2.4);
             cairo_stroke(cr);
             // The heap, the rest in the upper bulb and the thin stream are painted over the
             // glass. The stream falls from y 48 in the neck to y 72, just inside the heap, whose
             // peak is at y 70.
             polygon(cr, {32, 88, 68, 88, 62, 76, 50, 70, 38, 76});
             flat(cr, k.main);
             polygon(cr, {38, 30, 62, 30, 52, 46, 48, 46});
             flat(cr, k.main);
             line(cr, k.main, 1.6, {50, 48, 50, 72});
             for (double x : {22.0, 78.0})
                 bar(cr, k, k.accent, x, 10, x, 90, 7, 2);
             // The two plates cover y 4 to 14 and 86 to 96, and with them the ends of the posts at
             // y 10 and 90 and of the glass at 12 and 88. They must therefore come last.
             roundedRect(cr, 14, 4, 72, 10, 3);
             body(cr, k, k.accent);
             roundedRect(cr, 14, 86, 72, 10, 3);
             body(cr, k, k.accent);
         }},
        {"kettle",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             cairo_move_to(cr, 28, 40);
             // A curve does not reach its control points: with ends at y 40 and controls at y 6
             // the top of the handle is (40 + 18 + 18 + 40) / 8 = y 14.5. The same sum gives the
             // height of the other symmetrical curves here.
             cairo_curve_to(cr, 30, 6, 70, 6, 72, 40);
             source(cr, dark(k.accent, 0.1));
             cairo_set_line_width(cr, 7);
             cairo_stroke(cr);
             // The spout's root between (74, 62) and (78, 76) lies inside the belly, which is
             // painted next and covers it, so only the part that sticks out is seen.
             cairo_move_to(cr, 74, 62);
             cairo_curve_to(cr, 84, 56, 86, 44, 97, 34);
             cairo_line_to(cr, 97, 42);
             cairo_curve_to(cr, 90, 52, 88, 66, 78, 76);
             cairo_close_path(cr);
             body(cr, k, k.main, 2.6);
             cairo_move_to(cr, 14, 86);
             cairo_curve_to(cr, 10, 52, 30, 36, 50, 36);
             cairo_curve_to(cr, 70, 36, 90, 52, 86, 86);
             cairo_close_path(cr);
             body(cr, k, k.main);
             roundedRect(cr, 12, 84, 76, 8, 3);
             body(cr, k, dark(k.main, 0.25), 2);
             cairo_new_path(cr);
             ellipse(cr, 50, 38, 14, 4);
             body(cr, k, lighten(k.main, 0.1), 2);
             cairo_new_path(cr);
             ellipse(cr, 50, 32, 5, 4);
             body(cr, k, k.accent, 2);
             glint(cr, 30, 60, 5, 12, 0.45);
         }},
        {"key",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             cairo_new_path(cr);
             ellipse(cr, 22, 50, 17, 17);
             ellipse(cr, 10, 38, 7, 7);
             ellipse(cr, 10, 62, 7, 7);
             // The fill rule counts at the moment of filling. With the winding rule the three
             // overlapping circles of the bow fill as one clover shape, and no holes appear where
             // they cross.
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 22, 50, 7, 7);
             // The hole is cut right through, taking away anything already on the surface under
             // it. The operator must return to OVER before the next stroke, or that stroke would
             // erase as well.
             cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
             cairo_fill(cr);
             cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
             cairo_new_sub_path(cr);
             // The cut leaves a bare edge, so the same circle is drawn again as a thin dark line
             // to give the hole its outline.
             cairo_arc(cr, 22, 50, 7, 0, 2 * kPi);
             source(cr, dark(k.main, 0.5));
             cairo_set_line_width(cr, 2);
             cairo_stroke(cr);
             cairo_move_to(cr, 38, 44);
             cairo_line_to(cr, 94, 44);
             cairo_line_to(cr, 94, 70);
             cairo_line_to(cr, 86, 70);
             cairo_line_to(cr, 86, 60);
             cairo_line_to(cr, 80, 60);
             cairo_line_to(cr, 80, 66);
             cairo_line_to(cr, 72, 66);
             cairo_line_to(cr, 72, 56);
             cairo_line_to(cr, 38, 56);
             cairo_close_path(cr);
             body(cr, k, k.main);
             // The collar from x 36 to 44 lies over the joint: the bow ends at x 39 and the shank
             // begins at x 38.
             roundedRect(cr, 36, 41, 8, 18, 2);
             body(cr, k, k.accent, 2);
             glint(cr, 60, 47, 14, 1.5, 0.55);
         }},
        {"kite",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 50, 74);
             cairo_curve_to(cr, 40, 82, 58, 88, 46, 98);
             source(cr, kInk);
             cairo_set_line_width(cr, 1.8);
             cairo_stroke(cr);
             for (const auto& b : {std::make_pair(47.0, 82.0), {51.0, 92.0}}) {
                 // Two triangles meet in the point on the string, 8 units to the side and 4 up and
                 // down, which makes a small bow at each of the two places.
                 polygon(cr, {b.first, b.second, b.first - 8, b.second - 4, b.first - 8, b.second + 4});
                 polygon(cr, {b.first, b.second, b.first + 8, b.second - 4, b.first + 8, b.second + 4});
                 body(cr, k, k.accent, 1.4);
             }
             polygon(cr, {50, 4, 86, 38, 50, 76, 14, 38});
             body(cr, k, k.main);
             // The upper right and the lower left quarters get the second colour. Being flat fills
             // that reach to the kite's edge, they cover part of the outline drawn before them.
             polygon(cr, {50, 4, 86, 38, 50, 38});
             flat(cr, k.accent);
             polygon(cr, {50, 38, 14, 38, 50, 76});
             flat(cr, k.accent);
             // For that reason the whole diamond is outlined once more after the quarters, at the
             // usual width and in a darker shade of the main colour.
             polygon(cr, {50, 4, 86, 38, 50, 76, 14, 38});
             source(cr, dark(k.main, 0.5));
             cairo_set_line_width(cr, kOutline);
             cairo_stroke(cr);
             line(cr, hex(0xE8D8A8), 2.2, {50, 6, 50, 74});
             line(cr, hex(0xE8D8A8), 2.2, {16, 38, 84, 38});
         }},
        {"ladder",
         [](cairo_t* cr, const ItemInk& k) {
             for (int r = 0; r < 5; ++r) {
                 // The rungs stand at y 14, 32, 50, 68 and 86. They are painted first so that the
                 // two rails, which spread from 40 apart at the top to 56 at the foot, lie in
                 // front of them.
                 const double y = 14 + r * 18;
                 bar(cr, k, k.accent, 28, y, 72, y, 7, 2);
             }
             bar(cr, k, k.main, 30, 3, 22, 97, 9, 3);
             bar(cr, k, k.main, 70, 3, 78, 97, 9, 3);
         }},
        {"oil lamp",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             cairo_move_to(cr, 32, 28);
             cairo_curve_to(cr, 32, 2, 68, 2, 68, 28);
             source(cr, dark(k.main, 0.3));
             cairo_set_line_width(cr, 4);
             cairo_stroke(cr);
             roundedRect(cr, 26, 80, 48, 14, 5);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 50, 74, 26, 11);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 50, 48, 19, 22);
             // The glass is filled at 0.75 so that what is behind it shines through faintly. The
             // flame comes later and is therefore not dimmed by it.
             source(cr, k.accent, 0.75);
             cairo_fill_preserve(cr);
             source(cr, dark(k.main, 0.35));
             cairo_set_line_width(cr, 2.6);
             cairo_stroke(cr);
             cairo_move_to(cr, 50, 34);
             cairo_curve_to(cr, 58, 44, 58, 52, 50, 58);
             cairo_curve_to(cr, 42, 52, 42, 44, 50, 34);
             flat(cr, hex(0xF59B1D));
             cairo_move_to(cr, 50, 42);
             cairo_curve_to(cr, 54, 47, 54, 52, 50, 55);
             cairo_curve_to(cr, 46, 52, 46, 47, 50, 42);
             flat(cr, hex(0xFFF4B0));
             // The cap covers y 22 to 30 and so hides the glass's top at y 26 as well as the two
             // ends of the bow at y 28.
             roundedRect(cr, 36, 22, 28, 8, 3);
             body(cr, k, k.main, 2);
             for (double x : {31.0, 69.0})
                 line(cr, dark(k.main, 0.3), 2, {x, 30, x, 68});
             glint(cr, 42, 42, 2.5, 8, 0.6);
         }},
        {"maple leaf",
         [](cairo_t* cr, const ItemInk& k) {
             line(cr, dark(k.main, 0.25), 4, {50, 70, 52, 96});
             // From the top point the corners go down the right side to the stalk at (50, 66) and
             // back up the left in mirrored order: (58, 20) pairs with (42, 20), (94, 38) with (6,
             // 38). The stalk is already there, and the leaf covers its upper end.
             polygon(cr, {50, 4, 58, 20, 66, 16, 64, 34, 80, 24, 78, 36, 94, 38, 82, 50, 88, 56, 68, 62, 70, 72,
                          50, 66, 30, 72, 32, 62, 12, 56, 18, 50, 6, 38, 22, 36, 20, 24, 36, 34, 34, 16, 42, 20});
             body(cr, k, k.main);
             line(cr, k.accent, 2, {50, 66, 50, 12});
             line(cr, k.accent, 1.6, {50, 52, 80, 32});
             line(cr, k.accent, 1.6, {50, 52, 20, 32});
             line(cr, k.accent, 1.4, {50, 60, 78, 54});
             line(cr, k.accent, 1.4, {50, 60, 22, 54});
         }},
        {"locket",
         [](cairo_t* cr, const ItemInk& k) {
             for (int side = -1; side <= 1; side += 2)
                 for (int b = 0; b < 6; ++b) {
                     cairo_new_path(cr);
                     // Six links on each side climb outwards from (56, 20) to (91, 4) on the right
                     // and to (9, 4) on the left. They come before the small ring at the middle,
                     // which closes the chain over the locket.
                     ellipse(cr, 50 + side * (6 + b * 7), 20 - b * 3.2, 3, 2.4);
                     body(cr, k, k.main, 1.2);
                 }
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             ring(cr, 50, 24, 7, 3.5);
             body(cr, k, k.main, 2);
             cairo_new_path(cr);
             ellipse(cr, 50, 62, 26, 32);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 50, 62, 19, 25);
             source(cr, dark(k.main, 0.3));
             cairo_set_line_width(cr, 1.6);
             cairo_stroke(cr);
             // The heart starts at its lower point, goes up the left side into the notch at (50,
             // 57) and comes down the right with mirrored control points.
             cairo_move_to(cr, 50, 74);
             cairo_curve_to(cr, 36, 64, 38, 52, 46, 52);
             cairo_curve_to(cr, 48, 52, 50, 55, 50, 57);
             cairo_curve_to(cr, 50, 55, 52, 52, 54, 52);
             cairo_curve_to(cr, 62, 52, 64, 64, 50, 74);
             body(cr, k, k.accent, 1.6);
             glint(cr, 40, 46, 3, 7, 0.5);
         }},
        {"magnifier",
         [](cairo_t* cr, const ItemInk& k) {
             bar(cr, k, k.main, 58, 58, 93, 93, 13);
             bar(cr, k, hex(0xC8A048), 56, 56, 66, 66, 15, 3);
             cairo_new_path(cr);
             ellipse(cr, 40, 40, 24, 24);
             // The lens is filled at 0.6 to stay see-through and has the same radius, 24, as the
             // frame's inner edge. The frame painted afterwards borders it.
             source(cr, k.accent, 0.6);
             cairo_fill(cr);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             ring(cr, 40, 40, 31, 24);
             body(cr, k, hex(0xC8A048));
             glint(cr, 32, 30, 7, 4, 0.7);
         }},
        {"mask",
         [](cairo_t* cr, const ItemInk& k) {
             bar(cr, k, kWood, 86, 56, 96, 96, 5);
             // Under this rule the eyes, lying inside the mask's outline in the same path, become
             // holes. With the winding rule they would be filled if they ran the same way round as
             // the outline.
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             cairo_new_path(cr);
             cairo_move_to(cr, 4, 26);
             cairo_curve_to(cr, 22, 30, 36, 30, 50, 40);
             cairo_curve_to(cr, 64, 30, 78, 30, 96, 26);
             cairo_curve_to(cr, 96, 50, 86, 68, 66, 68);
             cairo_curve_to(cr, 58, 68, 54, 62, 50, 58);
             cairo_curve_to(cr, 46, 62, 42, 68, 34, 68);
             cairo_curve_to(cr, 14, 68, 4, 50, 4, 26);
             cairo_close_path(cr);
             turnedEllipse(cr, 30, 48, 11, 7, 0.2);
             turnedEllipse(cr, 70, 48, 11, 7, -0.2);
             body(cr, k, k.main);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
             for (double side : {-1.0, 1.0}) {
                 cairo_new_path(cr);
                 // The trims are three units larger each way than the eye holes, 14 and 10 against
                 // 11 and 7. Multiplying the turn by the side gives 0.2 on the left and -0.2 on
                 // the right, the same tilt as the holes.
                 turnedEllipse(cr, 50 + side * 20, 48, 14, 10, side * -0.2);
                 source(cr, k.accent);
                 cairo_set_line_width(cr, 2.6);
                 cairo_stroke(cr);
             }
             polygon(cr, {50, 40, 54, 34, 50, 22, 46, 34});
             flat(cr, k.accent);
         }},
        {"mitten",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 30, 70);
             cairo_line_to(cr, 30, 52);
             cairo_curve_to(cr, 20, 52, 10, 40, 14, 30);
             cairo_curve_to(cr, 18, 22, 28, 26, 32, 36);
             cairo_line_to(cr, 32, 28);
             cairo_curve_to(cr, 32, 2, 78, 2, 78, 30);
             cairo_line_to(cr, 78, 70);
             cairo_close_path(cr);
             body(cr, k, k.main);
             // The cuff lies over the hand's open lower edge at y 70 and is a little wider than
             // the hand on both sides.
             roundedRect(cr, 26, 68, 56, 26, 5);
             body(cr, k, k.accent);
             for (int s = 0; s < 6; ++s)
                 line(cr, dark(k.accent, 0.15), 1.6, {32.0 + s * 9, 72, 32.0 + s * 9, 90});
             for (int s = 0; s < 3; ++s) {
                 cairo_new_path(cr);
                 // The middle one of the three flakes is raised: they stand at (46, 44), (57, 34)
                 // and (68, 44).
                 star(cr, 46 + s * 11, 44 - (s % 2) * 10, 4.5, 2, 6);
                 flat(cr, k.accent);
             }
         }},
        {"crescent moon",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             // The crescent is what lies between two circles that are not concentric. On the left
             // the outer edge is at 52 - 44 = x 8 and the inner at 74 - 36 = x 38, so the moon is
             // about 30 thick there and narrows towards the horns.
             cairo_arc(cr, 52, 50, 44, 0.42 * kPi, 1.58 * kPi);
             cairo_arc_negative(cr, 74, 44, 36, 1.36 * kPi, 0.7 * kPi);
             cairo_close_path(cr);
             body(cr, k, k.main);
             const double craters[][3] = {{22, 50, 5}, {30, 74, 3.5}, {28, 28, 3}};
             for (const auto& c : craters) {
                 cairo_new_path(cr);
                 ellipse(cr, c[0], c[1], c[2], c[2]);
                 flat(cr, k.accent);
             }
             line(cr, dark(k.main, 0.45), 2, {36, 56, 40, 60});
             cairo_new_path(cr);
             // The angles from 0.1 pi to 0.9 pi take the lower side of the small circle, so the
             // line sags and reads as a closed eye.
             cairo_arc(cr, 34, 44, 4, 0.1 * kPi, 0.9 * kPi);
             source(cr, dark(k.main, 0.5));
             cairo_set_line_width(cr, 2);
             cairo_stroke(cr);
         }},
        {"mushroom",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 36, 50);
             cairo_curve_to(cr, 34, 70, 30, 86, 34, 94);
             cairo_line_to(cr, 66, 94);
             cairo_curve_to(cr, 70, 86, 66, 70, 64, 50);
             cairo_close_path(cr);
             body(cr, k, k.accent);
             // The stem reaches up to y 50 and the cap's underside hangs to y 60 at the middle, so
             // the cap painted here covers the stem's top.
             cairo_move_to(cr, 6, 54);
             cairo_curve_to(cr, 6, 10, 94, 10, 94, 54);
             cairo_curve_to(cr, 70, 62, 30, 62, 6, 54);
             cairo_close_path(cr);
             body(cr, k, k.main);
             const double spots[][3] = {{30, 32, 7}, {56, 24, 6}, {74, 40, 6}, {46, 46, 5}, {18, 48, 4}};
             for (const auto& s : spots) {
                 cairo_new_path(cr);
                 ellipse(cr, s[0], s[1], s[2], s[2] * 0.8);
                 flat(cr, k.accent);
             }
         }},
        {"needle",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             cairo_move_to(cr, 76, 18);
             cairo_curve_to(cr, 96, 30, 90, 66, 66, 72);
             cairo_curve_to(cr, 44, 78, 30, 66, 44, 58);
             cairo_curve_to(cr, 56, 52, 70, 84, 50, 96);
             source(cr, k.accent);
             cairo_set_line_width(cr, 4.5);
             cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
             cairo_stroke(cr);
             cairo_move_to(cr, 16, 92);
             cairo_line_to(cr, 78, 8);
             cairo_line_to(cr, 88, 15);
             cairo_close_path(cr);
             // The thread is already on the surface when the needle is built, so the metal lies
             // over it. The tapering shaft and the rounded head are two sub-paths of one body,
             // which gives them a common light.
             cairo_new_sub_path(cr);
             barPath(cr, 70, 24, 86, 6, 10, 5);
             body(cr, k, k.main, 2.4);
             cairo_new_path(cr);
             barPath(cr, 74, 19, 82, 10, 3.4, 1.7);
             flat(cr, kInk);
             glint(cr, 50, 50, 1.2, 1.2, 0.9);
         }},
        {"pear",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 50, 12);
             cairo_curve_to(cr, 62, 12, 64, 30, 66, 40);
             cairo_curve_to(cr, 86, 56, 88, 94, 50, 94);
             cairo_curve_to(cr, 12, 94, 14, 56, 34, 40);
             cairo_curve_to(cr, 36, 30, 38, 12, 50, 12);
             cairo_close_path(cr);
             body(cr, k, k.main);
             glint(cr, 34, 62, 5, 11, 0.45);
             line(cr, k.accent, 4, {50, 14, 46, 2});
             cairo_new_path(cr);
             turnedEllipse(cr, 60, 8, 10, 4.5, -0.3);
             body(cr, k, kGreen, 2);
             for (int d = 0; d < 5; ++d) {
                 cairo_new_path(cr);
                 // The remainder alternates between 0 and 13, so the specks step from x 40 to 53
                 // and back while they go down from y 58 to 82. It looks scattered without using
                 // chance, and the pear comes out the same each time.
                 ellipse(cr, 40 + (d * 13) % 26, 58 + d * 6, 1.3, 1.3);
                 flat(cr, dark(k.main, 0.35));
             }
         }},
        {"pencil",
         [](cairo_t* cr, const ItemInk& k) {
             // The shaft, rubber, sleeve and point share the axis x + y = 100. The sleeve runs
             // from (17, 83) to (25, 75) and covers the small gap between the rubber's end at x 20
             // and the shaft's start at x 22.
             bar(cr, k, k.main, 22, 78, 66, 34, 17, 1);
             bar(cr, k, hex(0xF0A0A8), 8, 92, 20, 80, 17, 5);
             bar(cr, k, kSteel, 17, 83, 25, 75, 19, 1);
             // The cone's base from (60, 28) to (72, 40) is about 17 long, the width of the shaft,
             // and its middle (66, 34) is the shaft's end. A change to the shaft's width has to be
             // made here too.
             cairo_move_to(cr, 60, 28);
             cairo_line_to(cr, 72, 40);
             cairo_line_to(cr, 95, 5);
             cairo_close_path(cr);
             body(cr, k, hex(0xE8C898), 2.4);
             polygon(cr, {86, 11, 89, 14, 95, 5});
             flat(cr, hex(0x404048));
             line(cr, dark(k.main, 0.3), 1.6, {24, 76, 64, 36});
         }},
        {"pipe",
         [](cairo_t* cr, const ItemInk& k) {
             // A long bent stem with a black mouthpiece, a gold band where it meets a round-bottomed
             // bowl, and the bowl's rim open on its dark, glowing tobacco.
             cairo_move_to(cr, 16, 24);
             cairo_curve_to(cr, 30, 30, 40, 56, 58, 58);
             cairo_line_to(cr, 58, 70);
             cairo_curve_to(cr, 36, 70, 24, 42, 12, 34);
             cairo_close_path(cr);
             body(cr, k, lighten(k.main, 0.12));
             cairo_move_to(cr, 2, 18);
             cairo_line_to(cr, 18, 24);
             cairo_line_to(cr, 13, 34);
             cairo_line_to(cr, 0, 27);
             cairo_close_path(cr);
             body(cr, k, k.accent);
             cairo_move_to(cr, 54, 30);
             cairo_line_to(cr, 92, 30);
             cairo_curve_to(cr, 92, 60, 86, 86, 72, 86);
             cairo_curve_to(cr, 58, 86, 54, 62, 54, 30);
             cairo_close_path(cr);
             body(cr, k, k.main);
             // The stem's end spans y 58 to 70 under the bowl's side. The band from y 56 to 72
             // stands out a little on either side and covers the joint, so it must come after
             // both.
             roundedRect(cr, 51, 56, 7, 16, 2);
             body(cr, k, hex(0xD4AF37), 1.5);
             cairo_new_path(cr);
             ellipse(cr, 73, 30, 19, 6);
             body(cr, k, lighten(k.main, 0.25), 2);
             cairo_new_path(cr);
             ellipse(cr, 73, 30, 14, 3.5);
             flat(cr, dark(k.main, 0.6));
             cairo_new_path(cr);
             ellipse(cr, 75, 30, 5, 1.6);
             flat(cr, hex(0xE8602A), 0.85);
             glint(cr, 62, 50, 2.5, 12, 0.35);
         }},
        {"quill",
         [](cairo_t* cr, const ItemInk& k) {
             // A pen: a bare shaft out of the ink bottle, then a narrow striped plume.
             line(cr, dark(k.main, 0.3), 4.5, {50, 58, 60, 42});
             // The lighter line over a wider dark one leaves about one unit of edge along each
             // side of the shaft. Its lower end at (50, 58) disappears behind the bottle, which is
             // painted later.
             line(cr, hex(0xF0E8D8), 2.4, {50, 58, 60, 42});
             cairo_move_to(cr, 58, 46);
             cairo_curve_to(cr, 60, 26, 74, 8, 97, 2);
             cairo_curve_to(cr, 94, 24, 82, 40, 62, 48);
             cairo_close_path(cr);
             body(cr, k, k.main, 2.4);
             for (int b = 0; b < 4; ++b)
                 line(cr, dark(k.main, 0.4), 1.6, {66.0 + b * 7, 36.0 - b * 7, 74.0 + b * 7, 38.0 - b * 7});
             line(cr, dark(k.main, 0.35), 1.6, {60, 46, 95, 4});
             roundedRect(cr, 38, 46, 24, 12, 3);
             body(cr, k, k.accent, 2.4);
             cairo_move_to(cr, 36, 56);
             cairo_line_to(cr, 64, 56);
             cairo_curve_to(cr, 84, 60, 84, 94, 64, 94);
             cairo_line_to(cr, 36, 94);
             cairo_curve_to(cr, 16, 94, 16, 60, 36, 56);
             cairo_close_path(cr);
             body(cr, k, k.accent);
             roundedRect(cr, 30, 68, 40, 16, 2);
             flat(cr, hex(0xE8DCC0));
             line(cr, k.accent, 1.4, {36, 74, 62, 74});
             glint(cr, 30, 64, 3, 6, 0.5);
         }},
        {"ribbon bow",
         [](cairo_t* cr, const ItemInk& k) {
             // The two tails cross just under the knot and come first, so that the loops and the
             // knot hide their upper ends.
             polygon(cr, {46, 54, 28, 94, 36, 88, 42, 96, 54, 56});
             polygon(cr, {54, 54, 72, 94, 64, 88, 58, 96, 46, 56});
             body(cr, k, darken(k.main, 0.08));
             cairo_move_to(cr, 50, 46);
             cairo_curve_to(cr, 30, 16, 4, 18, 8, 42);
             cairo_curve_to(cr, 10, 62, 34, 62, 50, 52);
             cairo_close_path(cr);
             cairo_move_to(cr, 50, 46);
             cairo_curve_to(cr, 70, 16, 96, 18, 92, 42);
             cairo_curve_to(cr, 90, 62, 66, 62, 50, 52);
             cairo_close_path(cr);
             body(cr, k, k.main);
             line(cr, k.accent, 2.2, {20, 34, 40, 48});
             line(cr, k.accent, 2.2, {80, 34, 60, 48});
             // The knot covers x 41 to 59 and y 40 to 58, and with it the straight inner edges of
             // both loops between (50, 46) and (50, 52).
             roundedRect(cr, 41, 40, 18, 18, 6);
             body(cr, k, k.accent);
         }},
        {"ring",
         [](cairo_t* cr, const ItemInk& k) {
             // The hoop is two ellipses in one path, and this rule leaves the inner one open. Both
             // run the same way round, so the winding rule would fill the hole; it is set back
             // below for the plain shapes that follow.
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             cairo_new_path(cr);
             ellipse(cr, 50, 62, 32, 30);
             ellipse(cr, 50, 62, 23, 21);
             body(cr, k, k.main);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
             polygon(cr, {38, 34, 62, 34, 56, 42, 44, 42});
             body(cr, k, k.main, 2);
             polygon(cr, {36, 20, 64, 20, 70, 26, 50, 42, 30, 26});
             body(cr, k, k.accent, 2.2);
             // The lighter table and the two lines from its corners to the gem's lowest point (50,
             // 42) share the gem's own corners. Reshaping the stone means changing them as well.
             polygon(cr, {36, 20, 64, 20, 58, 26, 42, 26});
             flat(cr, lighten(k.accent, 0.5));
             line(cr, lighten(k.accent, 0.6), 1.2, {42, 26, 50, 42});
             line(cr, lighten(k.accent, 0.6), 1.2, {58, 26, 50, 42});
             glint(cr, 28, 58, 2.5, 8, 0.5);
         }},
        {"rose",
         [](cairo_t* cr, const ItemInk& k) {
             bar(cr, k, k.accent, 50, 50, 52, 96, 6);
             for (const auto& t : {std::make_pair(48.0, 66.0), {54.0, 80.0}})
                 polygon(cr, {t.first, t.second, t.first - 6, t.second - 2, t.first, t.second + 3});
             flat(cr, dark(k.accent, 0.3));
             cairo_new_path(cr);
             turnedEllipse(cr, 66, 70, 12, 6, -0.5);
             turnedEllipse(cr, 36, 80, 11, 5, 0.5);
             body(cr, k, k.accent, 2);
             cairo_new_path(cr);
             ellipse(cr, 50, 32, 26, 24);
             ellipse(cr, 34, 46, 12, 10);
             ellipse(cr, 66, 46, 12, 10);
             body(cr, k, k.main);
             for (int s = 0; s < 3; ++s) {
                 cairo_new_path(cr);
                 // The arcs grow from radius 6 to 12 and 18, each 1.4 pi long. Adding s to both
                 // angles turns the gap by one radian from ring to ring, and the middle shifts a
                 // little, so they read as furled petals and not as circles.
                 cairo_arc(cr, 50 + s * 2, 30 + s, 6 + s * 6, 0.9 * kPi + s, 2.3 * kPi + s);
                 source(cr, dark(k.main, 0.35));
                 cairo_set_line_width(cr, 2.2);
                 cairo_stroke(cr);
             }
             glint(cr, 40, 22, 4, 3, 0.4);
         }},
        {"scissors",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             for (double side : {-1.0, 1.0}) {
                 cairo_new_path(cr);
                 // With side at 1 the blade goes from the pivot up to the right, while the handle
                 // below goes down to the left: 50 + 20 for the tip, 50 - 20 for the loop. That
                 // opposite sign is what makes the halves cross.
                 cairo_move_to(cr, 50 - side * 6, 56);
                 cairo_line_to(cr, 50 + side * 20, 4);
                 cairo_line_to(cr, 50 + side * 8, 54);
                 cairo_close_path(cr);
                 body(cr, k, k.main, 2.6);
             }
             for (double side : {-1.0, 1.0}) {
                 cairo_new_path(cr);
                 barPath(cr, 50, 52, 50 - side * 16, 72, 8);
                 body(cr, k, k.accent, 2.4);
                 ring(cr, 50 - side * 20, 80, 14, 7);
                 body(cr, k, k.accent);
             }
             cairo_new_path(cr);
             // The screw is painted last over the crossing at (50, 52), where both blades and both
             // handle arms come together.
             ellipse(cr, 50, 52, 5, 5);
             body(cr, k, kSteel, 2);
         }},
        // A scallop shell: a tall fan of ribs under a wavy edge, fluted in pale and deeper pink,
        // over the two small ears of its hinge; no fan of a lady's, no clam or pebble has both.
        {"scallop",
         [](cairo_t* cr, const ItemInk& k) {
             polygon(cr, {38, 90, 24, 97, 26, 82});
             polygon(cr, {62, 90, 76, 97, 74, 82});
             body(cr, k, k.main, 2);
             const int ribs = 9;
             // Gives a point of the fan from an angle and a distance about the hinge at (50, 90),
             // with heights stretched by 1.25. At 1.5 pi and distance 49 it is (50, 90 - 61.25),
             // the top of the shell at y 28.75.
             auto edge = [](double a, double r) { return std::make_pair(50 + r * std::cos(a), 90 + r * std::sin(a) * 1.25); };
             cairo_new_path(cr);
             cairo_move_to(cr, 50, 92);
             for (int b = 0; b <= ribs; ++b) {
                 const double a = kPi * (1.08 + 0.84 * b / ribs);
                 const auto [x, y] = edge(a, 43);
                 cairo_line_to(cr, x, y);
                 // There are ten valleys at distance 43 and nine bumps at 49, each bump halfway
                 // between two valleys. The test leaves out a bump after the last valley, which
                 // would lie beyond the fan's end.
                 if (b < ribs) {
                     const auto [mx, my] = edge(kPi * (1.08 + 0.84 * (b + 0.5) / ribs), 49);
                     cairo_line_to(cr, mx, my);
                 }
             }
             cairo_close_path(cr);
             cairo_path_t* fan = cairo_copy_path(cr);
             body(cr, k, k.main);
             cairo_save(cr);
             // The coloured wedges reach out to distance 60, past the wavy edge at 49, and are cut
             // to the shell by the copied path. Each covers the middle 0.6 of a rib, and the step
             // of two leaves every other rib plain.
             cairo_append_path(cr, fan);
             cairo_clip(cr);
             for (int b = 0; b < ribs; b += 2) {
                 const auto [x0, y0] = edge(kPi * (1.08 + 0.84 * (b + 0.2) / ribs), 60);
                 const auto [x1, y1] = edge(kPi * (1.08 + 0.84 * (b + 0.8) / ribs), 60);
                 polygon(cr, {50, 90, x0, y0, x1, y1});
                 flat(cr, k.accent, 0.45);
             }
             cairo_restore(cr);
             cairo_path_destroy(fan);
             for (int r = 0; r <= ribs; ++r) {
                 const auto [x, y] = edge(kPi * (1.08 + 0.84 * r / ribs), 44);
                 line(cr, dark(k.accent, 0.25), 1.8, {50, 89, x, y});
             }
             glint(cr, 38, 52, 4, 9, 0.5);
         }},
        {"spoon",
         [](cairo_t* cr, const ItemInk& k) {
             bar(cr, k, k.main, 50, 44, 50, 95, 10);
             cairo_new_path(cr);
             // The bowl reaches down to y 49 and covers the handle's start at y 44. The darker
             // ellipse inside it makes the hollow.
             ellipse(cr, 50, 26, 19, 23);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 50, 26, 13, 17);
             source(cr, darken(k.main, 0.12));
             cairo_fill(cr);
             glint(cr, 44, 20, 4, 8, 0.6);
             roundedRect(cr, 46, 74, 8, 16, 4);
             flat(cr, k.accent, 0.8);
         }},
        {"star",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             star(cr, 50, 54, 46, 22, 5);
             cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
             body(cr, k, k.main, 4);
             cairo_new_path(cr);
             // The inner star has about the same proportion between its points and notches as the
             // outer one, so it reads as a raised middle and not as a second star.
             star(cr, 50, 54, 24, 11, 5);
             flat(cr, lighten(k.main, 0.35), 0.7);
             glint(cr, 40, 40, 4, 2.5, 0.7);
         }},
        {"teapot",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 26, 62);
             cairo_curve_to(cr, 14, 60, 14, 36, 4, 30);
             cairo_line_to(cr, 10, 26);
             cairo_curve_to(cr, 22, 34, 24, 46, 30, 50);
             cairo_close_path(cr);
             body(cr, k, k.main, 2.6);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             cairo_new_path(cr);
             ellipse(cr, 80, 58, 15, 18);
             ellipse(cr, 80, 58, 8, 11);
             body(cr, k, k.main);
             // The rule is put back after the handle, whose opening needed the other one. The
             // belly reaches to x 80 and covers the inner half of the handle and the root of the
             // spout, so both seem to grow out of it.
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
             cairo_new_path(cr);
             ellipse(cr, 48, 62, 32, 28);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 48, 36, 18, 6);
             body(cr, k, lighten(k.main, 0.1), 2);
             cairo_new_path(cr);
             ellipse(cr, 48, 28, 6, 5);
             body(cr, k, k.accent, 2);
             cairo_move_to(cr, 20, 62);
             cairo_curve_to(cr, 36, 70, 60, 70, 76, 62);
             source(cr, k.accent);
             cairo_set_line_width(cr, 5);
             cairo_stroke(cr);
             glint(cr, 34, 50, 5, 8, 0.45);
         }},
        {"trumpet",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             cairo_move_to(cr, 22, 52);
             cairo_curve_to(cr, 20, 72, 64, 72, 62, 52);
             source(cr, dark(k.main, 0.4));
             cairo_set_line_width(cr, 9);
             cairo_stroke(cr);
             // The first stroke used the path up, so the same curve is built again for the lighter
             // one. The two must stay alike for the dark edge, (9 - 5) / 2 = 2 units, to be even.
             cairo_move_to(cr, 22, 52);
             cairo_curve_to(cr, 20, 72, 64, 72, 62, 52);
             source(cr, k.main);
             cairo_set_line_width(cr, 5);
             cairo_stroke(cr);
             cairo_move_to(cr, 8, 47);
             cairo_line_to(cr, 64, 47);
             cairo_curve_to(cr, 78, 44, 86, 30, 94, 24);
             cairo_line_to(cr, 94, 78);
             cairo_curve_to(cr, 86, 72, 78, 58, 64, 56);
             cairo_line_to(cr, 8, 56);
             cairo_close_path(cr);
             body(cr, k, k.main);
             roundedRect(cr, 4, 43, 8, 18, 3);
             body(cr, k, dark(k.main, 0.15), 2);
             for (int v = 0; v < 3; ++v) {
                 // The valves stand at x 34, 42 and 50, six wide with gaps of two, and reach down
                 // to y 50, over the tube's upper edge at y 47. Each cap is centred three units
                 // in, at x 37, 45 and 53.
                 roundedRect(cr, 34 + v * 8, 34, 6, 16, 2);
                 body(cr, k, k.main, 2);
                 cairo_new_path(cr);
                 ellipse(cr, 37 + v * 8, 33, 4, 2.5);
                 body(cr, k, k.accent, 1.6);
             }
             glint(cr, 84, 44, 2.5, 12, 0.5);
         }},
        {"umbrella",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             cairo_move_to(cr, 50, 46);
             cairo_line_to(cr, 50, 84);
             cairo_curve_to(cr, 50, 96, 68, 96, 68, 84);
             source(cr, dark(k.accent, 0.4));
             cairo_set_line_width(cr, 8);
             cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
             cairo_stroke(cr);
             // The shaft is built a second time because the stroke used it up. Its top at y 46 is
             // later hidden by the canopy, so the order has to stay shaft first.
             cairo_move_to(cr, 50, 46);
             cairo_line_to(cr, 50, 84);
             cairo_curve_to(cr, 50, 96, 68, 96, 68, 84);
             source(cr, k.accent);
             cairo_set_line_width(cr, 4.5);
             cairo_stroke(cr);
             cairo_new_path(cr);
             cairo_arc(cr, 50, 52, 45, kPi, 2 * kPi);
             // The arc ends at (95, 52) and four scallops of 90 / 4 = 22.5 lead back to (5, 52),
             // so the loop counts down. With s at 4 the curve runs from x 95 to 72.5; the control
             // points at y 44 lift its middle to y 46.
             for (int s = 4; s > 0; --s)
                 cairo_curve_to(cr, 5 + s * 22.5 - 6, 44, 5 + (s - 1) * 22.5 + 6, 44, 5 + (s - 1) * 22.5, 52);
             cairo_close_path(cr);
             body(cr, k, k.main);
             // The ribs end at x 27.5 and 72.5, where two of the scallops meet. Another number of
             // scallops would need other ribs.
             for (double x : {27.5, 72.5})
                 line(cr, dark(k.main, 0.35), 2, {50, 8, x, 50});
             bar(cr, k, k.accent, 50, 2, 50, 10, 4);
         }},
        // A tall vase: a flared lip on a long narrow neck, high shoulders and a slender body on a
        // small foot; the wide-mouthed pots, jugs and jars about it have no such neck.
        {"vase",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 33, 3);
             cairo_line_to(cr, 67, 3);
             cairo_curve_to(cr, 60, 8, 56, 12, 56, 18);
             cairo_line_to(cr, 56, 29);
             cairo_curve_to(cr, 72, 36, 76, 52, 72, 66);
             cairo_curve_to(cr, 68, 80, 60, 85, 60, 89);
             cairo_line_to(cr, 66, 97);
             cairo_line_to(cr, 34, 97);
             cairo_line_to(cr, 40, 89);
             cairo_curve_to(cr, 40, 85, 32, 80, 28, 66);
             cairo_curve_to(cr, 24, 52, 28, 36, 44, 29);
             cairo_line_to(cr, 44, 18);
             cairo_curve_to(cr, 44, 12, 40, 8, 33, 3);
             cairo_close_path(cr);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 50, 4.5, 15, 2.6);
             flat(cr, dark(k.main, 0.55));
             roundedRect(cr, 28, 53, 44, 10, 3);
             flat(cr, k.accent, 0.9);
             for (int d = 0; d < 4; ++d) {
                 cairo_new_path(cr);
                 // The small four-pointed stars sit at x 35, 45, 55 and 65, on the middle of the
                 // band, which covers y 53 to 63. They take the vase's own colour and so look left
                 // open in the band.
                 star(cr, 35 + d * 10, 58, 3.6, 1.6, 4);
                 flat(cr, k.main);
             }
             line(cr, k.accent, 2.4, {44, 24, 56, 24});
             glint(cr, 36, 44, 3, 9, 0.45);
         }},
        {"pocket watch",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             cairo_move_to(cr, 44, 12);
             cairo_curve_to(cr, 20, 4, 8, 20, 16, 36);
             cairo_curve_to(cr, 20, 44, 10, 54, 4, 56);
             // Dashes of 3.5 with gaps of 2.5 turn the curve into a chain of links. The dash
             // pattern stays set on the context until it is cleared below; left on, the outlines
             // and hands that follow would be broken up too.
             const double links[] = {3.5, 2.5};
             cairo_set_dash(cr, links, 2, 0);
             source(cr, dark(k.main, 0.25));
             cairo_set_line_width(cr, 3.6);
             cairo_stroke(cr);
             cairo_set_dash(cr, nullptr, 0, 0);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             ring(cr, 50, 11, 8, 4);
             body(cr, k, k.main, 2.2);
             roundedRect(cr, 44, 17, 12, 9, 2);
             body(cr, k, k.main, 2);
             cairo_new_path(cr);
             ellipse(cr, 50, 58, 36, 36);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 50, 58, 28, 28);
             body(cr, k, k.accent, 1.6);
             for (int t = 0; t < 12; ++t) {
                 const double a = t * kPi / 6;
                 // Twelve marks 30 degrees apart; each third one, t at 0, 3, 6 and 9, is drawn
                 // twice as thick to mark the quarters.
                 line(cr, kInk, t % 3 ? 1.2 : 2.4,
                      {50 + std::cos(a) * 22, 58 + std::sin(a) * 22, 50 + std::cos(a) * 26, 58 + std::sin(a) * 26});
             }
             line(cr, kInk, 2.6, {50, 58, 50, 40});
             line(cr, kInk, 2.6, {50, 58, 63, 64});
         }},
        {"wheel",
         [](cairo_t* cr, const ItemInk& k) {
             for (int s = 0; s < 8; ++s) {
                 const double a = s * kPi / 4 + 0.2;
                 // The spokes run from the middle out to 40. The rim lies between 37 and 46 and
                 // the hub within 11, both painted later, so the two ends of each spoke are
                 // hidden.
                 bar(cr, k, k.accent, 50, 50, 50 + std::cos(a) * 40, 50 + std::sin(a) * 40, 7, 2);
             }
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             ring(cr, 50, 50, 46, 37);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 50, 50, 11, 11);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 50, 50, 4, 4);
             flat(cr, dark(k.main, 0.4));
             for (int b = 0; b < 8; ++b) {
                 const double a = b * kPi / 4 + 0.6;
                 cairo_new_path(cr);
                 // The distance of 41.5 is the middle of the rim, (37 + 46) / 2. The starting
                 // angle is 0.4 more than that of the spokes, about half a step, so the rivets
                 // fall between them.
                 ellipse(cr, 50 + std::cos(a) * 41.5, 50 + std::sin(a) * 41.5, 1.8, 1.8);
                 flat(cr, kSteel);
             }
         }},
        {"yarn",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             cairo_move_to(cr, 28, 78);
             cairo_curve_to(cr, 16, 88, 30, 96, 8, 96);
             source(cr, k.main);
             cairo_set_line_width(cr, 3.4);
             cairo_stroke(cr);
             // The needles are painted before the ball and pass behind it; their coloured knobs
             // are added at the very end.
             bar(cr, k, hex(0xC8A068), 10, 16, 72, 60, 5);
             bar(cr, k, hex(0xC8A068), 90, 16, 36, 62, 5);
             cairo_new_path(cr);
             ellipse(cr, 50, 56, 34, 34);
             body(cr, k, k.main);
             cairo_save(cr);
             ellipse(cr, 50, 56, 32, 32);
             cairo_clip(cr);
             cairo_new_path(cr);
             for (int w = 0; w < 5; ++w) {
                 // Each strand needs its own sub-path, as cairo would otherwise join the end of
                 // one arc to the start of the next with a straight line. They are gathered and
                 // stroked together, clipped two units inside the ball.
                 cairo_new_sub_path(cr);
                 cairo_arc(cr, 20 + w * 6, 40 + w * 4, 34 + w * 2, -0.3, 1.4);
             }
             for (int w = 0; w < 4; ++w) {
                 cairo_new_sub_path(cr);
                 cairo_arc(cr, 84 - w * 5, 30 + w * 8, 30, 1.8, 3.2);
             }
             source(cr, k.accent);
             cairo_set_line_width(cr, 2.2);
             cairo_stroke(cr);
             cairo_restore(cr);
             for (double x : {10.0, 90.0}) {
                 cairo_new_path(cr);
                 ellipse(cr, x, 16, 5, 5);
                 body(cr, k, hex(0xE04040), 1.6);
             }
         }},
        {"claw",
         [](cairo_t* cr, const ItemInk& k) {
             for (int t = 0; t < 3; ++t) {
                 const double x = 20 + t * 26;
                 cairo_move_to(cr, x - 9, 70);
                 // The talons stand at x 20, 46 and 72, each tip 18 to the right of its middle and
                 // three units lower than the one before: (38, 4), (64, 7), (90, 10). The paler
                 // streak below ends in the same tip, so the two formulas belong together.
                 cairo_curve_to(cr, x - 12, 40, x + 6, 16, x + 18, 4 + t * 3);
                 cairo_curve_to(cr, x + 10, 24, x + 8, 46, x + 11, 70);
                 cairo_close_path(cr);
                 body(cr, k, k.accent, 2.6);
                 cairo_move_to(cr, x + 4, 28);
                 cairo_curve_to(cr, x + 8, 20, x + 12, 14, x + 18, 4 + t * 3);
                 cairo_curve_to(cr, x + 14, 16, x + 10, 24, x + 9, 30);
                 flat(cr, lighten(k.accent, 0.4));
             }
             // The paw comes last and lies over the talons' straight lower ends at y 70.
             cairo_move_to(cr, 6, 96);
             cairo_curve_to(cr, 6, 70, 18, 62, 30, 64);
             cairo_curve_to(cr, 40, 58, 62, 58, 72, 64);
             cairo_curve_to(cr, 86, 60, 96, 70, 94, 96);
             cairo_close_path(cr);
             body(cr, k, k.main);
             for (int f = 0; f < 6; ++f)
                 line(cr, lighten(k.main, 0.25), 1.6, {16.0 + f * 13, 92, 20.0 + f * 13, 78});
         }},
        {"eye",
         [](cairo_t* cr, const ItemInk& k) {
             for (int l = 0; l < 7; ++l) {
                 // Seven lashes spread from 1.15 pi to about 1.85 pi, evenly to both sides of
                 // straight up. The middle one runs from y 28 to y 16; the lid's highest point is
                 // y 26.5, so the eyeball painted next covers the lashes' roots.
                 const double a = kPi * (1.15 + l * 0.117);
                 line(cr, kInk, 3, {50 + std::cos(a) * 40, 62 + std::sin(a) * 34, 50 + std::cos(a) * 50,
                                     62 + std::sin(a) * 46});
             }
             cairo_move_to(cr, 4, 52);
             cairo_curve_to(cr, 28, 18, 72, 18, 96, 52);
             cairo_curve_to(cr, 72, 86, 28, 86, 4, 52);
             cairo_close_path(cr);
             body(cr, k, k.main);
             for (int v = 0; v < 4; ++v)
                 line(cr, hex(0xD04040), 1.2, {8.0 + v * 2, 50.0 + v * 3, 22.0 + v, 48.0 + v * 4, 28, 52});
             cairo_new_path(cr);
             ellipse(cr, 50, 52, 19, 19);
             body(cr, k, k.accent, 2);
             cairo_new_path(cr);
             ellipse(cr, 50, 52, 8, 9);
             flat(cr, kInk);
             glint(cr, 44, 45, 4, 3, 0.9);
         }},
        {"shadow hand",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 36, 96);
             cairo_curve_to(cr, 34, 82, 30, 76, 32, 64);
             const double tips[5][2] = {{6, 30}, {26, 6}, {50, 2}, {72, 8}, {94, 40}};
             const double bases[5][2] = {{30, 58}, {40, 46}, {52, 44}, {62, 46}, {70, 60}};
             // The hand is one unbroken outline, so the fingers have to come from left to right.
             // Each adds a curve up to its tip and one back to four units right of its base, where
             // the next starts: the thumb goes up to (6, 30) and returns to (34, 58).
             for (int f = 0; f < 5; ++f) {
                 cairo_curve_to(cr, bases[f][0] - 4, bases[f][1] - 6, tips[f][0] - 2, tips[f][1] + 6, tips[f][0],
                                tips[f][1]);
                 cairo_curve_to(cr, tips[f][0] + 5, tips[f][1] + 8, bases[f][0] + 2, bases[f][1] - 10,
                                bases[f][0] + 4, bases[f][1]);
             }
             cairo_curve_to(cr, 74, 70, 66, 80, 64, 96);
             cairo_close_path(cr);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 50, 66, 14, 10);
             flat(cr, k.accent, 0.7);
         }},
        {"spider",
         [](cairo_t* cr, const ItemInk& k) {
             for (int side = -1; side <= 1; side += 2)
                 for (int l = 0; l < 4; ++l) {
                     // Hip, knee and foot follow from the leg's number. The first on the right
                     // runs from (58, 36) up to (76, 14) and down to (94, 44); later legs start
                     // lower and bend less. The wider dark pass comes before the coloured one, and
                     // the body then hides the hips.
                     const double y = 36 + l * 9;
                     for (const auto& [colour, width] : {std::pair{dark(k.main, 0.6), 7.0}, std::pair{k.main, 4.5}})
                         line(cr, colour, width,
                              {50.0 + side * 8, y, 50.0 + side * (26 + l * 2), y - 22 + l * 6, 50.0 + side * (44 + l),
                               y + 8 + l * 10});
                 }
             cairo_new_path(cr);
             ellipse(cr, 50, 62, 21, 24);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 50, 32, 12, 11);
             body(cr, k, k.main);
             polygon(cr, {50, 52, 58, 62, 50, 72, 42, 62});
             flat(cr, k.accent);
             for (double side : {-1.0, 1.0}) {
                 cairo_new_path(cr);
                 ellipse(cr, 50 + side * 5, 30, 3, 3);
                 flat(cr, k.accent);
             }
         }},
        {"storm cloud",
         [](cairo_t* cr, const ItemInk& k) {
             // A dark cloud cut flat along its belly, heavy rain slanting from it and a yellow bolt
             // striking down out of it: no mist puff is flat below, dark, or rains.
             for (int r = 0; r < 6; ++r) {
                 // The drops stand at x 14, 27 and 40, then at 61, 74 and 87: the extra 8 from the
                 // fourth on opens a space for the bolt, which comes down at the middle.
                 const double x = 14.0 + r * 13 + (r >= 3 ? 8 : 0);
                 line(cr, dark(hex(0x5A8AD0), 0.3), 5, {x, 62, x - 7, 88});
                 line(cr, hex(0x8ABCF0), 3, {x, 62, x - 7, 88});
             }
             cairo_new_path(cr);
             ellipse(cr, 26, 40, 18, 16);
             ellipse(cr, 50, 28, 24, 22);
             ellipse(cr, 74, 38, 20, 18);
             // The rectangle joins the three puffs into one shape and gives it the straight lower
             // edge at y 60; the ellipses alone would leave a bumpy one.
             cairo_rectangle(cr, 8, 40, 86, 20);
             body(cr, k, k.main);
             cairo_rectangle(cr, 10, 50, 82, 9);
             flat(cr, dark(k.main, 0.4), 0.7);
             polygon(cr, {46, 52, 68, 52, 60, 66, 74, 66, 44, 99, 52, 73, 38, 73});
             body(cr, k, k.accent, 2.4);
             glint(cr, 44, 16, 8, 4, 0.25);
         }},
        {"teeth",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_move_to(cr, 4, 30);
             cairo_curve_to(cr, 30, 50, 70, 50, 96, 30);
             cairo_curve_to(cr, 88, 90, 12, 90, 4, 30);
             cairo_close_path(cr);
             body(cr, k, k.accent, 4.5);
             cairo_new_path(cr);
             for (int t = 0; t < 7; ++t) {
                 const double x = 12 + t * 12.5;
                 // The upper teeth hang from the lip, which sags in the middle, so their height
                 // follows a sine: about y 37.8 for the first and 44 for the fourth. Their tips
                 // lie 14 below that.
                 const double top = 36 + 8 * std::sin(kPi * (t + 0.5) / 7);
                 polygon(cr, {x - 6, top - 4, x + 6, top - 4, x, top + 14});
             }
             for (int t = 0; t < 6; ++t) {
                 // Six lower teeth start at x 19, seven units from the first upper one, and so
                 // point up into the gaps. Upper and lower teeth are in one path and share one
                 // light.
                 const double x = 19 + t * 12.5;
                 const double bottom = 76 - 4 * std::sin(kPi * (t + 0.5) / 6);
                 polygon(cr, {x - 6, bottom + 4, x + 6, bottom + 4, x, bottom - 13});
             }
             body(cr, k, k.main, 1.6);
         }},
        {"thorn",
         [](cairo_t* cr, const ItemInk& k) {
             const double spikes[][4] = {{30, 78, -1, 1}, {40, 62, 1, -1}, {48, 50, -1, -1}, {58, 40, 1, 1},
                                         {66, 28, -1, -1}, {76, 18, 1, -1}};
             cairo_new_path(cr);
             for (const auto& s : spikes)
                 polygon(cr, {s[0] - 5, s[1] + 3, s[0] + 5, s[1] - 3, s[0] + s[2] * 16, s[1] + s[3] * 12});
             body(cr, k, k.accent, 2);
             cairo_new_path(cr);
             cairo_move_to(cr, 14, 96);
             cairo_curve_to(cr, 40, 74, 36, 48, 56, 40);
             cairo_curve_to(cr, 72, 32, 70, 14, 90, 4);
             source(cr, dark(k.main, 0.5));
             cairo_set_line_width(cr, 11);
             cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
             cairo_stroke_preserve(cr);
             source(cr, k.main);
             cairo_set_line_width(cr, 7);
             cairo_stroke(cr);
             cairo_new_path(cr);
             turnedEllipse(cr, 76, 46, 12, 5, 0.5);
             body(cr, k, dark(k.main, 0.1), 2);
         }},
        {"wolf",
         [](cairo_t* cr, const ItemInk& k) {
             // The ears are painted before the head, which covers their lower corners. Their dark
             // insides are added at the very end and would otherwise be partly hidden by the brow.
             polygon(cr, {14, 6, 40, 26, 22, 44});
             polygon(cr, {86, 6, 60, 26, 78, 44});
             body(cr, k, k.main);
             cairo_move_to(cr, 50, 20);
             cairo_curve_to(cr, 74, 20, 90, 34, 92, 50);
             cairo_line_to(cr, 82, 56);
             cairo_line_to(cr, 86, 64);
             cairo_curve_to(cr, 74, 74, 62, 92, 50, 96);
             cairo_curve_to(cr, 38, 92, 26, 74, 14, 64);
             cairo_line_to(cr, 18, 56);
             cairo_line_to(cr, 8, 50);
             cairo_curve_to(cr, 10, 34, 26, 20, 50, 20);
             cairo_close_path(cr);
             body(cr, k, k.main);
             cairo_move_to(cr, 40, 58);
             cairo_curve_to(cr, 40, 80, 60, 80, 60, 58);
             cairo_curve_to(cr, 58, 48, 42, 48, 40, 58);
             flat(cr, lighten(k.main, 0.4));
             cairo_new_path(cr);
             ellipse(cr, 50, 74, 7, 5);
             flat(cr, kInk);
             for (double side : {-1.0, 1.0}) {
                 // The eyes slant because the outer corner at y 40 lies higher than the inner one
                 // at y 46; the side mirrors the same three points.
                 polygon(cr, {50 + side * 8, 46, 50 + side * 24, 40, 50 + side * 20, 50});
                 flat(cr, k.accent);
             }
             polygon(cr, {20, 14, 34, 26, 24, 36});
             polygon(cr, {80, 14, 66, 26, 76, 36});
             flat(cr, dark(k.main, 0.35));
         }},
        {"teddy bear",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             ellipse(cr, 30, 90, 12, 8);
             ellipse(cr, 70, 90, 12, 8);
             ellipse(cr, 18, 58, 9, 14);
             ellipse(cr, 82, 58, 9, 14);
             ellipse(cr, 50, 68, 24, 24);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 30, 12, 9, 9);
             ellipse(cr, 70, 12, 9, 9);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 30, 12, 4.5, 4.5);
             ellipse(cr, 70, 12, 4.5, 4.5);
             flat(cr, k.accent);
             cairo_new_path(cr);
             // The head follows the body and the ears and hides the lower part of the ears. It
             // ends at y 50, six units below the top of the trunk, and the red bow at y 50 is set
             // on that seam.
             ellipse(cr, 50, 30, 22, 20);
             body(cr, k, k.main);
             cairo_new_path(cr);
             ellipse(cr, 50, 36, 9, 7);
             flat(cr, lighten(k.main, 0.35));
             cairo_new_path(cr);
             ellipse(cr, 50, 33, 3.5, 2.5);
             ellipse(cr, 42, 25, 2.5, 2.5);
             ellipse(cr, 58, 25, 2.5, 2.5);
             flat(cr, kInk);
             cairo_new_path(cr);
             ellipse(cr, 50, 70, 12, 13);
             flat(cr, lighten(k.main, 0.3));
             polygon(cr, {50, 50, 38, 44, 38, 56});
             polygon(cr, {50, 50, 62, 44, 62, 56});
             body(cr, k, hex(0xC83040), 1.6);
         }},
        {"letter",
         [](cairo_t* cr, const ItemInk& k) {
             // The sheet comes first, so the envelope covers its lower part from y 30 on and the
             // paper seems to stick out of it.
             polygon(cr, {26, 34, 34, 8, 84, 18, 76, 44});
             body(cr, k, hex(0xFAF4E4), 2);
             for (int l = 0; l < 3; ++l)
                 line(cr, hex(0x6A6A8A), 1.4, {38.0 + l * 1.5, 16.0 + l * 6, 74.0 + l * 1.5, 23.0 + l * 6});
             roundedRect(cr, 6, 30, 88, 56, 3);
             body(cr, k, k.main);
             polygon(cr, {6, 86, 50, 56, 94, 86});
             flat(cr, darken(k.main, 0.1));
             polygon(cr, {6, 30, 50, 62, 94, 30});
             body(cr, k, lighten(k.main, 0.1), 2.4);
             cairo_new_path(cr);
             // The seal is centred two units above the flap's tip at (50, 62) and covers it, as if
             // it held the flap down.
             star(cr, 50, 60, 11, 8, 8);
             body(cr, k, k.accent, 2);
             cairo_new_path(cr);
             ellipse(cr, 50, 60, 5, 5);
             flat(cr, dark(k.accent, 0.3));
         }},
        {"medal",
         [](cairo_t* cr, const ItemInk& k) {
             // The two bands cross on their way down and end at y 50. The disc reaches up to 68 -
             // 27 = y 41 and hides those ends together with those of the white stripes at y 47.
             polygon(cr, {24, 4, 42, 4, 58, 46, 44, 50});
             polygon(cr, {76, 4, 58, 4, 42, 46, 56, 50});
             body(cr, k, k.accent, 2.4);
             line(cr, kWhite, 3, {33, 5, 50, 47});
             line(cr, kWhite, 3, {67, 5, 50, 47});
             cairo_new_path(cr);
             ellipse(cr, 50, 68, 27, 27);
             body(cr, k, k.main);
             cairo_new_path(cr);
             star(cr, 50, 69, 16, 7, 5);
             body(cr, k, lighten(k.main, 0.2), 1.6);
             cairo_new_path(cr);
             ellipse(cr, 50, 68, 22, 22);
             source(cr, dark(k.main, 0.25));
             cairo_set_line_width(cr, 1.6);
             cairo_stroke(cr);
         }},
        {"photograph",
         [](cairo_t* cr, const ItemInk& k) {
             polygon(cr, {60, 60, 84, 96, 72, 96});
             body(cr, k, dark(k.main, 0.3), 2);
             roundedRect(cr, 14, 4, 72, 86, 6);
             body(cr, k, k.main);
             roundedRect(cr, 24, 15, 52, 64, 3);
             body(cr, k, hex(0xE8D8B8), 2);
             cairo_save(cr);
             // The shoulders are an ellipse that would reach down to y 104, so the figure is
             // clipped to the picture, which ends at y 79. The restore frees the corner knobs from
             // that clip.
             roundedRect(cr, 24, 15, 52, 64, 3);
             cairo_clip(cr);
             cairo_new_path(cr);
             ellipse(cr, 50, 40, 11, 13);
             ellipse(cr, 50, 82, 24, 22);
             flat(cr, k.accent);
             cairo_restore(cr);
             for (const auto& c : {std::make_pair(14.0, 4.0), {86.0, 4.0}, {14.0, 90.0}, {86.0, 90.0}}) {
                 cairo_new_path(cr);
                 ellipse(cr, c.first, c.second, 6, 6);
                 body(cr, k, lighten(k.main, 0.15), 2);
             }
         }},
        {"scarf",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             cairo_move_to(cr, 14, 14);
             cairo_curve_to(cr, 60, 0, 100, 30, 56, 50);
             cairo_curve_to(cr, 10, 70, 40, 100, 88, 86);
             // Flat ends matter for the stripes: round ones would lengthen each dash by half the
             // width, 8.5 on either side, and close the gaps of 7.
             cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
             source(cr, dark(k.main, 0.5));
             cairo_set_line_width(cr, 22);
             cairo_stroke_preserve(cr);
             source(cr, k.main);
             cairo_set_line_width(cr, 17);
             // The path is kept once more, as a third stroke of the same width follows in the
             // accent colour with dashes of 7, which shows as stripes across the cloth. The 22
             // wide stroke beneath leaves 2.5 of dark edge on each side.
             cairo_stroke_preserve(cr);
             const double dash[] = {7, 7};
             cairo_set_dash(cr, dash, 2, 0);
             source(cr, k.accent);
             cairo_stroke(cr);
             // Dashes stay on the context until cleared; the short lines of the fringe would be
             // broken up by them.
             cairo_set_dash(cr, nullptr, 0, 0);
             for (int f = 0; f < 4; ++f) {
                 line(cr, k.main, 2.4, {12.0 - f * 1.0, 6.0 + f * 5, 4.0 - f * 0.5, 5.0 + f * 6});
                 line(cr, k.main, 2.4, {88.0 + f * 0.5, 78.0 + f * 5, 96.0, 80.0 + f * 5.5});
             }
         }},
        {"dancing shoe",
         [](cairo_t* cr, const ItemInk& k) {
             // The heel is painted first, and the shoe's back covers its top edge at y 56.
             polygon(cr, {74, 56, 86, 56, 84, 96, 78, 96});
             body(cr, k, dark(k.main, 0.3), 2);
             cairo_move_to(cr, 4, 76);
             cairo_curve_to(cr, 4, 64, 18, 58, 36, 56);
             cairo_curve_to(cr, 50, 54, 64, 40, 76, 26);
             cairo_curve_to(cr, 86, 22, 92, 30, 90, 46);
             cairo_curve_to(cr, 90, 58, 84, 62, 76, 64);
             cairo_curve_to(cr, 60, 70, 48, 80, 30, 84);
             cairo_curve_to(cr, 16, 86, 4, 84, 4, 76);
             cairo_close_path(cr);
             body(cr, k, k.main);
             cairo_move_to(cr, 38, 58);
             cairo_curve_to(cr, 54, 56, 66, 44, 78, 32);
             cairo_curve_to(cr, 84, 34, 84, 44, 80, 50);
             cairo_curve_to(cr, 66, 54, 56, 62, 42, 64);
             cairo_close_path(cr);
             flat(cr, dark(k.main, 0.55));
             line(cr, k.accent, 3.4, {50, 58, 62, 74});
             cairo_new_path(cr);
             ellipse(cr, 20, 70, 7, 5);
             ellipse(cr, 32, 70, 7, 5);
             body(cr, k, k.accent, 1.6);
         }},
        // A spinning top: a knobbed spindle on a domed crown, a wide banded shoulder and a cone
        // narrowing straight down to its steel point.
        {"spinning top",
         [](cairo_t* cr, const ItemInk& k) {
             bar(cr, k, kWood, 50, 4, 50, 32, 9, 4);
             cairo_new_path(cr);
             ellipse(cr, 50, 6, 7, 5);
             body(cr, k, kWood, 2);
             polygon(cr, {45, 84, 55, 84, 50, 98});
             body(cr, k, kSteel, 2);
             // The shape is needed twice, for the body and for the clip, and body uses the path
             // up. Calling the same code again keeps the two alike.
             auto outline = [cr]() {
                 cairo_move_to(cr, 6, 42);
                 cairo_curve_to(cr, 8, 26, 92, 26, 94, 42);
                 cairo_curve_to(cr, 94, 50, 62, 72, 52, 88);
                 cairo_line_to(cr, 48, 88);
                 cairo_curve_to(cr, 38, 72, 6, 50, 6, 42);
                 cairo_close_path(cr);
             };
             outline();
             body(cr, k, k.main);
             cairo_save(cr);
             outline();
             cairo_clip(cr);
             cairo_new_path(cr);
             for (int s = 0; s < 2; ++s) {
                 // The stripes start at x 4 and end at x 96, outside the cone, and sag by their
                 // control points to look wrapped round it. The clip cuts them at the cone's edge.
                 cairo_move_to(cr, 4, 44 + s * 13);
                 cairo_curve_to(cr, 30, 54 + s * 13, 70, 54 + s * 13, 96, 44 + s * 13);
             }
             source(cr, k.accent);
             cairo_set_line_width(cr, 5);
             cairo_stroke(cr);
             cairo_restore(cr);
             cairo_new_path(cr);
             ellipse(cr, 50, 34, 22, 6);
             body(cr, k, lighten(k.main, 0.18), 2);
             glint(cr, 26, 40, 7, 3, 0.5);
         }},
        {"tin whistle",
         [](cairo_t* cr, const ItemInk& k) {
             cairo_new_path(cr);
             cairo_move_to(cr, 16, 86);
             cairo_curve_to(cr, 2, 92, 8, 70, 4, 62);
             cairo_curve_to(cr, 2, 74, 22, 78, 22, 94);
             source(cr, hex(0xC83A3A));
             cairo_set_line_width(cr, 3);
             cairo_stroke(cr);
             // The tube, the mouthpiece and the six holes lie on the line x + y = 100, from the
             // first hole at (26, 74) to the last at (58.5, 41.5). The mouthpiece starts at x 64
             // and so covers the tube's end at x 68.
             bar(cr, k, k.main, 16, 84, 68, 32, 12, 2);
             bar(cr, k, k.accent, 64, 36, 90, 10, 16, 5);
             polygon(cr, {66, 26, 72, 20, 78, 26, 72, 32});
             flat(cr, kInk);
             for (int h = 0; h < 6; ++h) {
                 cairo_new_path(cr);
                 ellipse(cr, 26 + h * 6.5, 74 - h * 6.5, 2.2, 2.2);
                 flat(cr, kInk);
             }
             line(cr, lighten(k.main, 0.5), 1.4, {20, 76, 62, 34});
         }},
    };
    return table;
}

} // namespace

// Says whether a name has a recipe in either table. drawItemShape draws something for an unknown
// name as well, so this is the way to tell a misspelt name beforehand.
bool knowsItemShape(const std::string& shape)
{
    return recipes().count(shape) > 0 || thingRecipes().count(shape) > 0;
}

// Expects a context scaled to the 100 x 100 square and without a path begun, as many recipes add
// to the current path from their first call. The state is not saved here: a fill rule, line width
// or line cap that a recipe sets is still set on return.
void drawItemShape(cairo_t* cr, const std::string& shape, const ItemInk& ink)
{
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The order decides which recipe wins: a name found in both tables is drawn by the one in this
    // file.
    for (const auto* table : {&recipes(), &thingRecipes()}) {
        auto found = table->find(shape);
        if (found != table->end()) {
            found->second(cr, ink);
            return;
        }
    }
    // An unknown name gives a rounded square from 12 to 88 in the main colour, not an error.
    roundedRect(cr, 12, 12, 76, 76, 20);
    body(cr, ink, ink.main);
}

namespace {

// Turns a shape into a grid of kSide x kSide cells, worked out when it is first asked for and then
// remembered under its name. The ink plays no part in the key because it hardly matters here: the
// cells depend on how opaque the drawing is and not on its colours.
class DrawnOutlines : public FarwanderData::ItemOutlines {
public:
    // The reference stays good as long as this object lives, since a map does not move its entries
    // when others are added and nothing is removed here. A name without a recipe gets the outline
    // of the fallback square.
    const std::vector<uint8_t>& outlineOf(const std::string& shape) const override
    {
        auto found = m_Outlines.find(shape);
        if (found != m_Outlines.end())
            return found->second;
        // Drawn at four pixels a cell; a cell is solid where most of its pixels are.
        constexpr int kPixels = 4;
        const int side = kSide * kPixels;
        Canvas canvas(side, side);
        // Fits the 100 units of an item to the small canvas, line widths included, so recipes need
        // not know the size they are drawn at.
        cairo_scale(canvas.cr, side / 100.0, side / 100.0);
        // The two greys are stand-by colours, as only coverage is read below. Holes cut by a
        // recipe, such as the one in the key's bow, count as empty.
        drawItemShape(canvas.cr, shape, ItemInk{hex(0x808080), hex(0x404040)});
        const Pixels drawn = canvas.pixels();
        std::vector<uint8_t> outline(static_cast<size_t>(kSide) * kSide, 0);
        for (int row = 0; row < kSide; ++row)
            for (int col = 0; col < kSide; ++col) {
                int solid = 0;
                for (int y = 0; y < kPixels; ++y)
                    for (int x = 0; x < kPixels; ++x)
                        solid += (drawn.at(col * kPixels + x, row * kPixels + y) >> 24) >= 128;
                // Cells are stored row by row. Of the 16 pixels in a cell at least 9 must be
                // covered: 8 * 2 is not greater than 16, so an exact half stays empty.
                outline[static_cast<size_t>(row) * kSide + col] = solid * 2 > kPixels * kPixels;
            }
        return m_Outlines.emplace(shape, std::move(outline)).first->second;
    }

private:
    // Changed from the const lookup, as it is a store of results and not part of what the object
    // stands for. It grows by one entry for each different name and is never emptied.
    mutable std::map<std::string, std::vector<uint8_t>> m_Outlines;
};

} // namespace

const FarwanderData::ItemOutlines& itemOutlines()
{
    // One object for the whole program, made on the first call, so that all callers share the same
    // remembered outlines and a shape is drawn for its outline only once.
    static const DrawnOutlines outlines;
    return outlines;
}

} // namespace FarwanderArt
