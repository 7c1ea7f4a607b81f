#include "FrontPictures.h"

#include "Scenes.h"
#include "Story.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace FarwanderArt {

using FarwanderData::World;

void eveningSkyWindow(cairo_t* cr, double left, double top, double right, double bottom)
{
    cairo_new_path(cr);
    roundedRect(cr, left, top, right - left, bottom - top, 8);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, top, 0, bottom);
    stop(sky, 0, hex(0x3A3A78));
    stop(sky, 1, hex(0x8A6A9A));
    cairo_set_source(cr, sky);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(sky);
    source(cr, kGold, 0.8);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

namespace {

// ---------------------------------------------------------------------------------------------
// Words

enum class Face { Serif, Sans, Condensed };

void selectFace(cairo_t* cr, Face face, bool bold, double size)
{
    const char* family = face == Face::Serif  ? "DejaVu Serif"
                         : face == Face::Sans ? "DejaVu Sans"
                                              : "DejaVu Sans Condensed";
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// Words centred on cx with their baseline at y, outlined and dropped on a soft shadow; the size
// shrinks until they fit within room.
void centredLine(cairo_t* cr, const std::string& text, double cx, double y, Face face, bool bold, double size,
                 double room, const Colour& fill, const Colour& outline, double outlineWidth)
{
    cairo_text_extents_t extents;
    for (;; size -= 0.5) {
        selectFace(cr, face, bold, size);
        cairo_text_extents(cr, text.c_str(), &extents);
        if (extents.width <= room || size <= 6)
            break;
    }
    const double x = cx - extents.width / 2.0 - extents.x_bearing;
    cairo_new_path(cr);
    cairo_move_to(cr, x + size * 0.05, y + size * 0.08);
    cairo_text_path(cr, text.c_str());
    cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
    cairo_fill(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    if (outlineWidth > 0) {
        source(cr, outline);
        cairo_set_line_width(cr, outlineWidth);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    source(cr, fill);
    cairo_fill(cr);
    cairo_new_path(cr);
}

// The game's name in gold letters on a plum outline, lit from above.
void goldTitle(cairo_t* cr, const std::string& text, double cx, double y, double size, double room)
{
    cairo_text_extents_t extents;
    for (;; size -= 1) {
        selectFace(cr, Face::Serif, true, size);
        cairo_text_extents(cr, text.c_str(), &extents);
        if (extents.width <= room || size <= 10)
            break;
    }
    const double x = cx - extents.width / 2.0 - extents.x_bearing;
    glowAt(cr, cx, y - extents.height * 0.4, extents.width * 0.55, hex(0xFFE8B0), 0.15);
    cairo_new_path(cr);
    cairo_move_to(cr, x + 3, y + 5);
    cairo_text_path(cr, text.c_str());
    cairo_set_source_rgba(cr, 0.05, 0.02, 0.12, 0.5);
    cairo_fill(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    source(cr, hex(0x3A1E48));
    cairo_set_line_width(cr, size * 0.09);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* gold = cairo_pattern_create_linear(0, y - extents.height, 0, y);
    stop(gold, 0, hex(0xFFF4C8));
    stop(gold, 0.45, hex(0xF2C860));
    stop(gold, 1, hex(0xB07A28));
    cairo_set_source(cr, gold);
    cairo_fill(cr);
    cairo_pattern_destroy(gold);
    cairo_new_path(cr);
}

// ---------------------------------------------------------------------------------------------
// Emblems and skies

// The maker's emblem: a gold crescent moon in a ring, three stars in its hollow.
void makersMoon(cairo_t* cr, double cx, double cy, double r)
{
    cairo_new_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    ellipse(cr, cx, cy, r, r);
    ellipse(cr, cx, cy, r * 0.88, r * 0.88);
    shade(cr, kGold, cx - r, cy - r, 2 * r, 2 * r, 1.5);
    cairo_new_path(cr);
    ellipse(cr, cx - r * 0.08, cy, r * 0.7, r * 0.7);
    ellipse(cr, cx + r * 0.22, cy - r * 0.1, r * 0.6, r * 0.6);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    shade(cr, lighten(kGold, 0.25), cx - r, cy - r, 2 * r, 2 * r, 1.5);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (int s = 0; s < 3; ++s) {
        cairo_new_path(cr);
        star(cr, cx + r * (0.25 + s * 0.12), cy - r * (0.3 - s * 0.3), r * (0.13 - s * 0.02), r * 0.05, 5);
        source(cr, kCream);
        cairo_fill(cr);
    }
}

// The developers' lantern: a little gold lantern with a warm flame.
void lantern(cairo_t* cr, double cx, double cy, double h)
{
    const double w = h * 0.55;
    glowAt(cr, cx, cy + h * 0.05, h * 0.9, hex(0xFFD890), 0.55);
    cairo_new_path(cr);
    ellipse(cr, cx, cy - h * 0.5, w * 0.16, w * 0.16);
    source(cr, kGold);
    cairo_set_line_width(cr, h * 0.04);
    cairo_stroke(cr);
    cairo_new_path(cr);
    polygon(cr, {cx - w * 0.45, cy - h * 0.34, cx + w * 0.45, cy - h * 0.34, cx + w * 0.3, cy - h * 0.44, cx - w * 0.3,
                 cy - h * 0.44});
    shade(cr, kGold, cx - w / 2, cy - h / 2, w, h, 1.5);
    cairo_new_path(cr);
    roundedRect(cr, cx - w * 0.4, cy - h * 0.34, w * 0.8, h * 0.62, w * 0.1);
    source(cr, hex(0xFFF0C0), 0.9);
    cairo_fill_preserve(cr);
    source(cr, kGold);
    cairo_set_line_width(cr, h * 0.035);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy - h * 0.2);
    cairo_curve_to(cr, cx + w * 0.18, cy - h * 0.02, cx + w * 0.12, cy + h * 0.12, cx, cy + h * 0.16);
    cairo_curve_to(cr, cx - w * 0.12, cy + h * 0.12, cx - w * 0.18, cy - h * 0.02, cx, cy - h * 0.2);
    source(cr, hex(0xF29B1D));
    cairo_fill(cr);
    cairo_new_path(cr);
    roundedRect(cr, cx - w * 0.5, cy + h * 0.28, w, h * 0.1, h * 0.03);
    shade(cr, kGold, cx - w / 2, cy + h * 0.28, w, h * 0.1, 1.5);
    cairo_new_path(cr);
}

// A night sky from deep blue at the top to a dusky rose at the horizon, with stars and thin
// clouds, as wide as asked.
void nightSky(cairo_t* cr, int w, int h, Dice& dice)
{
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    stop(sky, 0, hex(0x0E1438));
    stop(sky, 0.55, hex(0x3A3A7A));
    stop(sky, 1, hex(0xB48AA0));
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    for (int s = 0; s < w * h / 2600; ++s) {
        const double y = dice.range(0, h * 0.7);
        cairo_new_path(cr);
        ellipse(cr, dice.range(0, w), y, 1.1, 1.1);
        cairo_set_source_rgba(cr, 1, 0.97, 0.88, dice.range(0.3, 0.95) * (1 - y / h));
        cairo_fill(cr);
    }
    for (int s = 0; s < w / 90; ++s) {
        cairo_new_path(cr);
        star(cr, dice.range(20, w - 20), dice.range(20, h * 0.45), dice.range(3, 6), 1.3, 4);
        cairo_set_source_rgba(cr, 1, 0.95, 0.8, 0.85);
        cairo_fill(cr);
    }
    for (int c = 0; c < w / 160; ++c) {
        const double cx = dice.range(0, w), cy = dice.range(h * 0.12, h * 0.55), s = dice.range(40, 90);
        cairo_new_path(cr);
        for (int p = 0; p < 5; ++p)
            ellipse(cr, cx + (p - 2) * s * 0.55, cy - (p % 2) * s * 0.22, s * 0.5, s * 0.28);
        cairo_set_source_rgba(cr, 0.78, 0.72, 0.92, 0.16);
        cairo_fill(cr);
    }
}

// The town of Farwander on its hill, from the left edge to the right, its windows lit; the hill's
// top at horizon.
void townOnHill(cairo_t* cr, int w, int h, double horizon, Dice& dice)
{
    cairo_new_path(cr);
    cairo_move_to(cr, 0, horizon + 40);
    cairo_curve_to(cr, w * 0.25, horizon - 10, w * 0.6, horizon - 30, w, horizon + 20);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    cairo_pattern_t* hill = cairo_pattern_create_linear(0, horizon - 30, 0, h);
    stop(hill, 0, hex(0x3A4A6A));
    stop(hill, 1, hex(0x141a30));
    cairo_set_source(cr, hill);
    cairo_fill(cr);
    cairo_pattern_destroy(hill);
    double x = 60;
    while (x < w - 60) {
        const double bw = dice.range(46, 92), bh = dice.range(60, 150);
        const double t = x / w;
        const double base = horizon + 40 - 4 * t * (1 - t) * 70 + 22;
        cairo_new_path(cr);
        cairo_rectangle(cr, x, base - bh, bw, bh + 40);
        polygon(cr, {x - 5, base - bh + 1, x + bw / 2, base - bh - bw * 0.5, x + bw + 5, base - bh + 1});
        source(cr, mix(hex(0x2A2448), hex(0x3A3060), dice.unit()));
        cairo_fill(cr);
        if (dice.chance(0.4)) {
            cairo_rectangle(cr, x + bw * 0.65, base - bh - bw * 0.45, 9, bw * 0.3);
            source(cr, hex(0x2A2448));
            cairo_fill(cr);
        }
        for (int k = 0; k < 4; ++k) {
            const double wx = x + dice.range(8, bw - 18), wy = base - bh + dice.range(12, bh - 10);
            if (!dice.chance(0.65))
                continue;
            glowAt(cr, wx + 5, wy + 6, 14, hex(0xFFD890), 0.35);
            cairo_new_path(cr);
            cairo_rectangle(cr, wx, wy, 10, 12);
            source(cr, hex(0xFFD890), 0.95);
            cairo_fill(cr);
        }
        x += bw + dice.range(-2, 10);
    }
}

// ---------------------------------------------------------------------------------------------
// The opening, the splash pictures and the loading scene

Pixels openingPicture()
{
    Canvas canvas(kScreenW, kScreenH);
    cairo_t* cr = canvas.cr;
    Dice dice("OPENING_ANIMATION");
    nightSky(cr, kScreenW, kScreenH, dice);
    cairo_rectangle(cr, 0, 0, kScreenW, kScreenH);
    cairo_set_source_rgba(cr, 0.02, 0.02, 0.08, 0.45);
    cairo_fill(cr);
    glowAt(cr, 512, 330, 300, hex(0xC8B0FF), 0.35);
    makersMoon(cr, 512, 320, 130);
    centredLine(cr, "ORVANTA", 512, 560, Face::Serif, true, 78, 700, kCream, hex(0x3A1E48), 3);
    centredLine(cr, "games for dreamers", 512, 610, Face::Serif, false, 28, 600, lighten(kGold, 0.3), hex(0x2A1438),
                1.5);
    return canvas.pixels();
}

Pixels splashPicture(const std::string& name)
{
    Canvas canvas(kScreenW, kScreenH);
    cairo_t* cr = canvas.cr;
    Dice dice(name);
    nightSky(cr, kScreenW, kScreenH, dice);
    if (contains(name, "1")) {
        // The developers' mark: their lantern over the town, their name under it.
        townOnHill(cr, kScreenW, kScreenH, 650, dice);
        lantern(cr, 512, 240, 220);
        centredLine(cr, "The Farwander team", 512, 430, Face::Serif, true, 56, 760, kCream, hex(0x3A1E48), 2.5);
        centredLine(cr, "made every picture, tune and word of this game", 512, 476, Face::Serif, false, 24, 760,
                    lighten(kGold, 0.3), hex(0x2A1438), 1.2);
    } else {
        // The title over the town at dusk.
        townOnHill(cr, kScreenW, kScreenH, 520, dice);
        for (int s = 0; s < 3; ++s) {
            cairo_new_path(cr);
            star(cr, 300 + s * 212.0, 150 + (s % 2) * 26.0, 30, 12, 5);
            shade(cr, kGold, 270 + s * 212.0, 120, 60, 90, 2);
        }
        goldTitle(cr, "Farwander", 512, 370, 150, 880);
    }
    return canvas.pixels();
}

// The loading scene's sky (the scene grows it wider than the window, by more than the script
// scrolls it).
Pixels loadingSky()
{
    const int w = kScreenW;
    Canvas canvas(w, kScreenH);
    Dice dice("SKY loading");
    nightSky(canvas.cr, w, kScreenH, dice);
    // The moon high in the corner that the scroll keeps in sight, clear of the game's name.
    glowAt(canvas.cr, w * 0.6, 70, 90, hex(0xFFF4D0), 0.4);
    cairo_new_path(canvas.cr);
    ellipse(canvas.cr, w * 0.6, 70, 34, 34);
    ellipse(canvas.cr, w * 0.6 + 14, 62, 30, 30);
    cairo_set_fill_rule(canvas.cr, CAIRO_FILL_RULE_EVEN_ODD);
    source(canvas.cr, hex(0xFFF4D0));
    cairo_fill(canvas.cr);
    return canvas.pixels();
}

// The loading scene's front: the town on its hill and the game's name over the sky, which shows
// through the rest.
Pixels loadingFront()
{
    Canvas canvas(kScreenW, kScreenH);
    cairo_t* cr = canvas.cr;
    Dice dice("BACKGROUND loading");
    townOnHill(cr, kScreenW, kScreenH, 580, dice);
    goldTitle(cr, "Farwander", 512, 250, 140, 860);
    centredLine(cr, "The dreams are on their way...", 512, 320, Face::Serif, false, 30, 700, kCream, hex(0x2A1438), 2);
    return canvas.pixels();
}

Pixels partnerLogo(const std::string& name, int w, int h)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    cairo_new_path(cr);
    roundedRect(cr, 3, 3, w - 6, h - 6, 16);
    source(cr, hex(0x1A1436), 0.82);
    cairo_fill_preserve(cr);
    source(cr, kGold, 0.9);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    if (name == "PARTNER_ORVANTA") {
        makersMoon(cr, 44, h / 2.0, 28);
        centredLine(cr, "ORVANTA", 144, h / 2.0 + 4, Face::Serif, true, 28, 128, kCream, hex(0x3A1E48), 1.5);
        centredLine(cr, "games for dreamers", 144, h / 2.0 + 24, Face::Sans, false, 12, 128, lighten(kGold, 0.3),
                    hex(0x2A1438), 0);
    } else {
        lantern(cr, 42, h / 2.0, 56);
        centredLine(cr, "Farwander", 136, h / 2.0 + 2, Face::Serif, true, 28, 144, kCream, hex(0x3A1E48), 1.5);
        centredLine(cr, "team", 136, h / 2.0 + 24, Face::Sans, false, 14, 140, lighten(kGold, 0.3), hex(0x2A1438), 0);
    }
    return canvas.pixels();
}

// ---------------------------------------------------------------------------------------------
// The level summary

// The number of the sleeper whose dream begins at the place, 0 when none does.
int sleeperAt(const World& world, int place)
{
    if (place < 1 || static_cast<size_t>(place) > world.locations.size())
        return 0;
    for (size_t s = 0; s < world.sleepers.size(); ++s)
        if (world.sleepers[s].startLevel == world.locations[static_cast<size_t>(place - 1)].name)
            return static_cast<int>(s) + 1;
    return 0;
}

// The number after the prefix of a name ("SUMM_UNLOCK_SH_12" gives 12), 0 when there is none.
int numberAfter(const std::string& name, const std::string& prefix)
{
    if (!startsWith(name, prefix) || name.size() == prefix.size())
        return 0;
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return 0;
    return std::atoi(name.c_str() + prefix.size());
}

// The summary's card: the dialogs' plum under a gold rim, the strip of evening sky that the clouds
// drift through along the bottom, framed all round in the middle of the card (772 wide, the
// strip the dialog clips its clouds to).
Pixels scoringCard(int w, int h)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    softShadow(
        cr, [&] { roundedRect(cr, 5, 6, w - 10, h - 12, 28); }, 6, 0.3);
    cairo_new_path(cr);
    roundedRect(cr, 5, 6, w - 10, h - 12, 28);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, h);
    stop(fill, 0, lighten(hex(0x4A3060), 0.2));
    stop(fill, 1, darken(hex(0x4A3060), 0.15));
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    source(cr, kGold);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    roundedRect(cr, 11, 12, w - 22, h - 24, 23);
    source(cr, lighten(kGold, 0.4), 0.5);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // The row's shelf: a darker band the places' panels stand on.
    cairo_new_path(cr);
    roundedRect(cr, 28, 304, w - 56, 242, 18);
    source(cr, darken(hex(0x4A3060), 0.35), 0.55);
    cairo_fill(cr);
    const double left = (w - 772) / 2.0, top = h - 94, right = w - left, bottom = h - 26;
    eveningSkyWindow(cr, left, top, right, bottom);
    return canvas.pixels();
}

// The glow behind the woken dreamer: pale cream, so that the dialog's warm tint turns it gold.
Pixels summaryGlow(int w, int h)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    cairo_new_path(cr);
    roundedRect(cr, 2, 2, w - 4, h - 4, 18);
    cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2.0, h * 0.42, 4, w / 2.0, h * 0.42, h * 0.7);
    stop(glow, 0, hex(0xFFFDF4));
    stop(glow, 1, hex(0xC8C0D8));
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    for (int r = 0; r < 12; ++r) {
        const double a = r * kPi / 6;
        cairo_new_path(cr);
        cairo_move_to(cr, w / 2.0, h * 0.42);
        cairo_arc(cr, w / 2.0, h * 0.42, h, a, a + kPi / 18);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
        cairo_fill(cr);
    }
    return canvas.pixels();
}

// The dreamer's frame: a gold ring clear inside, with stars on two corners.
Pixels portraitFrame(int w, int h)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    cairo_new_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    roundedRect(cr, 2, 2, w - 4, h - 4, 18);
    roundedRect(cr, 11, 14, w - 22, h - 28, 12);
    shade(cr, kGold, 0, 0, w, h, 1.5);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    const double corners[2][2] = {{12.0, 12.0}, {w - 12.0, h - 12.0}};
    for (const auto& corner : corners) {
        cairo_new_path(cr);
        star(cr, corner[0], corner[1], 11, 4, 4);
        source(cr, lighten(kGold, 0.5));
        cairo_fill(cr);
    }
    return canvas.pixels();
}

// The skin of sleeper n's portrait, as the portrait draws it.
Colour skinOf(const World& world, int number)
{
    if (number >= 1 && static_cast<size_t>(number) <= world.sleepers.size())
        return hex(world.sleepers[static_cast<size_t>(number - 1)].looks.skin);
    Dice dice(std::to_string(number) + "_CHAR");
    return mix(hex(0xF1C9A5), hex(0x8D5A3B), dice.unit() * 0.8);
}

// Closed lids over the eyes of sleeper n's portrait of that size.
Pixels blinkLids(const World& world, int number, int w, int h)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    const Colour skin = skinOf(world, number);
    const double cx = w / 2.0, cy = h * 0.42, r = w * 0.26;
    for (int side = -1; side <= 1; side += 2) {
        const double ex = cx + side * r * 0.4, ey = cy - r * 0.05;
        cairo_new_path(cr);
        ellipse(cr, ex, ey, r * 0.19, r * 0.21);
        source(cr, darken(skin, 0.06));
        cairo_fill(cr);
        cairo_new_path(cr);
        cairo_arc(cr, ex, ey - r * 0.05, r * 0.14, 0.2, kPi - 0.2);
        source(cr, darken(skin, 0.6));
        cairo_set_line_width(cr, 2.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    return canvas.pixels();
}

// A place's panel on the summary: a plum card with a view of the place in a thin gold frame.
Pixels placePanel(const World& world, int place, int w, int h)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    softShadow(
        cr, [&] { roundedRect(cr, 2, 2, w - 6, h - 6, 14); }, 4, 0.35);
    cairo_new_path(cr);
    roundedRect(cr, 2, 2, w - 6, h - 6, 14);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, h);
    stop(fill, 0, lighten(kPlum, 0.12));
    stop(fill, 1, darken(kPlum, 0.3));
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    source(cr, kGold);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    const double vx = 8, vy = 8, vw = w - 16, vh = 78;
    cairo_new_path(cr);
    roundedRect(cr, vx, vy, vw, vh, 9);
    cairo_save(cr);
    cairo_clip(cr);
    if (place >= 1 && static_cast<size_t>(place) <= world.locations.size()) {
        const size_t at = static_cast<size_t>(place - 1);
        Pixels view = groundOf(world, at, false);
        composite(view, layerOf(world, at, false, 2), 0, 0);
        // The middle of the place, where most of it happens.
        const double scale = vw / 620.0;
        paintPixels(cr, view, vx - 200 * scale, vy - 170 * scale, kScreenW * scale, kScreenH * scale);
    }
    cairo_restore(cr);
    cairo_new_path(cr);
    roundedRect(cr, vx, vy, vw, vh, 9);
    source(cr, lighten(kGold, 0.2));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    return canvas.pixels();
}

// Rays of light from (cx, cy) behind a portrait whose dream has opened.
Pixels unlockRays(int w, int h, double cx, double cy)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    for (int r = 0; r < 16; ++r) {
        const double a = r * kPi / 8;
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, w / 2.0, a, a + kPi / 16);
        cairo_close_path(cr);
    }
    cairo_pattern_t* fade = cairo_pattern_create_radial(cx, cy, 0, cx, cy, w / 2.0);
    cairo_pattern_add_color_stop_rgba(fade, 0, 1, 0.93, 0.6, 0.95);
    cairo_pattern_add_color_stop_rgba(fade, 1, 1, 0.93, 0.6, 0);
    cairo_set_source(cr, fade);
    cairo_fill(cr);
    cairo_pattern_destroy(fade);
    return canvas.pixels();
}

// The plate of a place's time: a little clock, then room for the minutes and seconds (the
// colon and the digits are labels over it).
Pixels timePlate(int w, int h)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    cairo_new_path(cr);
    roundedRect(cr, 1, 1, w - 2, h - 2, h / 2.0 - 1);
    source(cr, hex(0x1E1636), 0.85);
    cairo_fill_preserve(cr);
    source(cr, kGold, 0.9);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    const double cx = h / 2.0 + 2, cy = h / 2.0, r = h * 0.32;
    cairo_new_path(cr);
    ellipse(cr, cx, cy, r, r);
    source(cr, kCream);
    cairo_fill_preserve(cr);
    source(cr, kGold);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx, cy - r * 0.7);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + r * 0.55, cy);
    source(cr, hex(0x3A1E48));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return canvas.pixels();
}

// The portrait's frame on a panel, clear inside; its top and bottom bars in two frames, plain
// and gold (a new dream opened here).
Pixels portraitCel(int w, int h)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    cairo_new_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    roundedRect(cr, 1, 1, w - 2, h - 2, 8);
    roundedRect(cr, 4, 4, w - 8, h - 8, 6);
    shade(cr, darken(kGold, 0.1), 0, 0, w, h, 1);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    return canvas.pixels();
}

Pixels celBar(int w, int h, int frames, bool top)
{
    Canvas canvas(w, h * frames);
    cairo_t* cr = canvas.cr;
    for (int f = 0; f < frames; ++f) {
        const bool gold = f == 1;
        const double y0 = f * h;
        cairo_new_path(cr);
        roundedRect(cr, 0, y0 + (top ? 0 : 2), w, h - 2, 4);
        shade(cr, gold ? lighten(kGold, 0.25) : darken(kPlum, 0.15), 0, y0, w, h, 1);
        cairo_new_path(cr);
        star(cr, w / 2.0, y0 + h / 2.0, h * 0.45, h * 0.17, 4);
        source(cr, gold ? hex(0xFFF8E0) : lighten(kGold, 0.1));
        cairo_fill(cr);
    }
    return canvas.pixels();
}

// A ribbon across a panel, its words a label on it.
Pixels ribbon(int w, int h, const Colour& colour)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    cairo_new_path(cr);
    polygon(cr, {0, 1, double(w), 1, w - 8.0, h / 2.0, double(w), h - 1.0, 0, h - 1.0, 8, h / 2.0});
    shade(cr, colour, 0, 0, w, h, 1.5);
    return canvas.pixels();
}

// A bonus dream's picture on the map: the place of the sleeper's dream on a card, a gold star in
// its corner.
Pixels bonusCard(const World& world, int sleeper, int w, int h)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    cairo_new_path(cr);
    roundedRect(cr, 3, 3, w - 6, h - 6, 14);
    cairo_save(cr);
    cairo_clip(cr);
    const int place = sleeper >= 1 && static_cast<size_t>(sleeper) <= world.sleepers.size()
                          ? world.locationIndex(world.sleepers[static_cast<size_t>(sleeper - 1)].startLevel)
                          : -1;
    if (place >= 0) {
        Pixels view = groundOf(world, static_cast<size_t>(place), false);
        composite(view, layerOf(world, static_cast<size_t>(place), false, 2), 0, 0);
        const double scale = h / 520.0;
        paintPixels(cr, view, w / 2.0 - 512 * scale, h / 2.0 - 400 * scale, kScreenW * scale, kScreenH * scale);
    } else {
        source(cr, kDusk);
        cairo_paint(cr);
    }
    cairo_restore(cr);
    cairo_new_path(cr);
    roundedRect(cr, 3, 3, w - 6, h - 6, 14);
    source(cr, kGold);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_new_path(cr);
    star(cr, w - 20, 20, 13, 5.5, 5);
    shade(cr, lighten(kGold, 0.2), w - 34, 6, 28, 28, 1.5);
    return canvas.pixels();
}

// The map's large picture of a mode before a sleeper or a bonus dream is chosen: a night card
// with the moon (story) or a star (bonus).
Pixels choiceCard(int w, int h, bool bonus)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    cairo_new_path(cr);
    roundedRect(cr, 3, 3, w - 6, h - 6, 14);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    stop(sky, 0, hex(0x141A3A));
    stop(sky, 1, bonus ? hex(0x6A3A6E) : hex(0x3A3A7A));
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    cairo_new_path(cr);
    if (bonus) {
        star(cr, w / 2.0, h * 0.45, w * 0.3, w * 0.13, 5);
        shade(cr, kGold, 0, 0, w, h, 2);
    } else {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        ellipse(cr, w * 0.45, h * 0.42, w * 0.26, w * 0.26);
        ellipse(cr, w * 0.58, h * 0.37, w * 0.22, w * 0.22);
        source(cr, lighten(kGold, 0.35));
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
    return canvas.pixels();
}

// ---------------------------------------------------------------------------------------------
// The monocle's views

// Where a portal leads, as the monocle shows it: the place in a round window with its name on a
// ribbon across the lower middle, which the lens takes in whole.
Pixels monocleView(const World& world, int place, int w, int h)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    const size_t at = static_cast<size_t>(std::max(place, 1) - 1);
    if (at < world.locations.size()) {
        Pixels view = groundOf(world, at, false);
        composite(view, layerOf(world, at, false, 2), 0, 0);
        cairo_new_path(cr);
        roundedRect(cr, 4, 4, w - 8, h - 8, 14);
        cairo_save(cr);
        cairo_clip(cr);
        const double scale = (w - 8) / 700.0;
        paintPixels(cr, view, 4 - 160 * scale, 4 - 150 * scale, kScreenW * scale, kScreenH * scale);
        cairo_restore(cr);
        cairo_new_path(cr);
        roundedRect(cr, 4, 4, w - 8, h - 8, 14);
        source(cr, kGold);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        const double ry = h * 0.62, rh = h * 0.2;
        cairo_new_path(cr);
        polygon(cr, {10, ry, w - 10.0, ry, w - 18.0, ry + rh / 2, w - 10.0, ry + rh, 10, ry + rh, 18, ry + rh / 2});
        shade(cr, kPlum, 0, ry, w, rh, 1.5, 0.92);
        centredLine(cr, world.locations[at].title, w / 2.0, ry + rh * 0.72, Face::Condensed, true, rh * 0.66, w - 40,
                    kCream, hex(0x2A1438), 1.5);
    }
    return canvas.pixels();
}

// ---------------------------------------------------------------------------------------------
// The HUD's plates and the tips' pointers

// The riddle's clock on the bonus console: a bar that the scene stretches from nothing to its
// whole length while the riddle's hints come.
Pixels riddleMeter(int w, int h)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    cairo_new_path(cr);
    roundedRect(cr, 0, 0, w, h, h / 2.0);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, w, 0);
    stop(fill, 0, hex(0xF2D060));
    stop(fill, 1, kRose);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    source(cr, hex(0x3A1E48), 0.8);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return canvas.pixels();
}

// The plate over the sleeper's corner where no sleeper dreams (bonus and flashback): a framed
// night window with the moon and stars of the power-ups' plate.
Pixels cornerPlate(int w, int h)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    cairo_new_path(cr);
    roundedRect(cr, 3, 3, w - 6, h - 6, 18);
    shade(cr, kPlum, 0, 0, w, h, 3);
    cairo_new_path(cr);
    roundedRect(cr, 12, 12, w - 24, h * 0.62, 12);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 12, 0, 12 + h * 0.62);
    stop(sky, 0, hex(0x141A3A));
    stop(sky, 1, hex(0x4A3A7A));
    cairo_set_source(cr, sky);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(sky);
    source(cr, kGold, 0.9);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_new_path(cr);
    ellipse(cr, w * 0.42, h * 0.3, w * 0.2, w * 0.2);
    ellipse(cr, w * 0.52, h * 0.26, w * 0.17, w * 0.17);
    source(cr, lighten(kGold, 0.35));
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    Dice dice("corner plate");
    for (int s = 0; s < 6; ++s) {
        cairo_new_path(cr);
        star(cr, dice.range(24, w - 24), dice.range(22, h * 0.62), dice.range(3, 6), 1.5, 4);
        source(cr, kCream, 0.9);
        cairo_fill(cr);
    }
    for (int s = 0; s < 3; ++s) {
        cairo_new_path(cr);
        star(cr, w * (0.25 + s * 0.25), h * 0.84, 9, 3.5, 4);
        source(cr, kCream, 0.8);
        cairo_fill(cr);
    }
    return canvas.pixels();
}

// Flashback mode's name on a ribbon over the corner plate.
Pixels flashbackRibbon(int w, int h)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    cairo_new_path(cr);
    polygon(cr, {0, 2, double(w), 2, w - 12.0, h / 2.0, double(w), h - 2.0, 0, h - 2.0, 12, h / 2.0});
    shade(cr, kRose, 0, 0, w, h, 2);
    centredLine(cr, "Flashback", w / 2.0, h * 0.7, Face::Serif, true, h * 0.55, w - 34, kCream, hex(0x3A1E48), 2);
    return canvas.pixels();
}

// The cloud the level's end stands its words on.
Pixels levelEndCloud(int w, int h)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    Dice dice("LEVEL_COMPLETE_CLOUD");
    cairo_new_path(cr);
    for (int p = 0; p < 7; ++p) {
        const double t = p / 6.0;
        ellipse(cr, w * (0.14 + 0.72 * t), h * (0.45 - 0.15 * std::sin(t * kPi) + dice.range(-0.03, 0.03)),
                w * dice.range(0.1, 0.13), h * (0.26 + 0.1 * std::sin(t * kPi)));
    }
    ellipse(cr, w * 0.5, h * 0.58, w * 0.44, h * 0.3);
    // The rim first, the fill over its inner half: only the cloud's outline shows.
    cairo_set_source_rgba(cr, 0.45, 0.35, 0.6, 0.7);
    cairo_set_line_width(cr, 5);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, h);
    stop(fill, 0, hex(0xFFF6FA));
    stop(fill, 1, hex(0xD0C2E6));
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    return canvas.pixels();
}

// A gold ribbon for words (a label on it).
Pixels goldRibbon(int w, int h)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    cairo_new_path(cr);
    polygon(cr, {0, 4, double(w), 4, w - 26.0, h / 2.0, double(w), h - 4.0, 0, h - 4.0, 26, h / 2.0});
    shade(cr, kPlum, 0, 0, w, h, 2.5);
    cairo_new_path(cr);
    cairo_rectangle(cr, 32, 10, w - 64, h - 20);
    source(cr, kGold, 0.7);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    return canvas.pixels();
}

// A tip's pointer: a fat gold arrow with a dark rim pointing up (down when asked), clear around.
Pixels arrow(int w, int h, bool down)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    if (down) {
        cairo_translate(cr, 0, h);
        cairo_scale(cr, 1, -1);
    }
    cairo_new_path(cr);
    polygon(cr, {w / 2.0, 4, w - 6.0, h * 0.48, w * 0.66, h * 0.48, w * 0.66, h - 6.0, w * 0.34, h - 6.0, w * 0.34,
                 h * 0.48, 6, h * 0.48});
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    shade(cr, hex(0xF6C840), 0, 0, w, h, 3.5);
    cairo_new_path(cr);
    polygon(cr, {w / 2.0, 16, w * 0.3, h * 0.42, w * 0.46, h * 0.42});
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_fill(cr);
    return canvas.pixels();
}

// A hand pointing up and to the left with its index finger, in a white glove.
Pixels pointingHand(int w, int h)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_rotate(cr, -0.6);
    cairo_translate(cr, -w / 2.0, -h / 2.0);
    cairo_new_path(cr);
    roundedRect(cr, w * 0.42, h * 0.06, w * 0.16, h * 0.5, w * 0.08);
    roundedRect(cr, w * 0.3, h * 0.42, w * 0.44, h * 0.44, w * 0.12);
    for (int k = 0; k < 3; ++k)
        roundedRect(cr, w * (0.58 + k * 0.0), h * (0.44 + k * 0.12), w * 0.2, h * 0.12, h * 0.06);
    shade(cr, hex(0xFBF8F2), 0, 0, w, h, 2.5);
    cairo_new_path(cr);
    roundedRect(cr, w * 0.3, h * 0.82, w * 0.44, h * 0.12, w * 0.04);
    shade(cr, kRose, 0, h * 0.82, w, h * 0.12, 2);
    return canvas.pixels();
}

// A map portrait's ribbon, its word written on it.
Pixels wordRibbon(int w, int h, const std::string& word, const Colour& colour)
{
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr;
    cairo_new_path(cr);
    polygon(cr, {0, 2, double(w), 2, w - 10.0, h / 2.0, double(w), h - 2.0, 0, h - 2.0, 10, h / 2.0});
    shade(cr, colour, 0, 0, w, h, 1.5);
    centredLine(cr, word, w / 2.0, h * 0.7, Face::Sans, true, h * 0.55, w - 30, kCream, hex(0x3A1E48), 1.5);
    return canvas.pixels();
}

} // namespace

void drawMistCover(cairo_t* cr, int w, int h, const Colour& mist, const Colour& edge, Dice& dice)
{
    // A drift of the dream's mist lying over the spot: a solid middle over the portal's glow and
    // puffs of uneven size round it, lit from above, with the soft outline the place's things have,
    // so that it reads as a cloud come down among them, not as a panel.
    const double cx = w / 2.0, cy = h / 2.0;
    auto shape = [&](double grow) {
        cairo_new_path(cr);
        ellipse(cr, cx, cy + 2, w * 0.4 + grow, h * 0.36 + grow);
        cairo_new_sub_path(cr);
        Dice puffs(dice);
        const int count = 11;
        const double turn = puffs.range(0, 2 * kPi);
        for (int k = 0; k < count; ++k) {
            const double a = turn + k * 2 * kPi / count + puffs.range(-0.15, 0.15);
            const double r = puffs.range(0.13, 0.19) * w + grow;
            const double px = cx + std::cos(a) * w * 0.31, py = cy + 2 + std::sin(a) * h * 0.28;
            ellipse(cr, px, std::min(py, h - r - 2.0), r, std::min(r, h * 0.3));
            cairo_new_sub_path(cr);
        }
    };
    cairo_save(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // A faint halo, the outline round the whole drift (not round each puff), then the drift.
    shape(4);
    source(cr, mist, 0.3);
    cairo_fill(cr);
    shape(1.8);
    source(cr, edge, 0.6);
    cairo_fill(cr);
    shape(0);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, h);
    stop(body, 0, lighten(mist, 0.55));
    stop(body, 0.55, lighten(mist, 0.2));
    stop(body, 1, darken(mist, 0.18));
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    // Wisps curling within it, lighter than the mist.
    shape(-4);
    cairo_clip(cr);
    const double turn = dice.range(0, 2 * kPi);
    for (int arm = 0; arm < 3; ++arm) {
        cairo_new_path(cr);
        for (int s = 0; s <= 24; ++s) {
            const double t = s / 24.0;
            const double a = turn + arm * 2 * kPi / 3 + t * 1.6 * kPi;
            const double r = 8 + t * w * 0.3;
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a) * 0.7);
        }
        cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
        cairo_set_line_width(cr, 5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    cairo_new_path(cr);
}

bool drawScreenPicture(const World& world, const PictureJob& job, Pixels& out)
{
    const std::string& name = job.name;
    const bool dialogs = job.section == "dialog_backgrounds";
    if (name == "OPENING_ANIMATION") {
        out = openingPicture();
    } else if (startsWith(name, "splash/")) {
        out = splashPicture(name);
    } else if (job.section == "preloading" && name == "SKY") {
        out = loadingSky();
    } else if (job.section == "preloading" && name == "BACKGROUND") {
        out = loadingFront();
    } else if (startsWith(name, "PARTNER_")) {
        out = partnerLogo(name, 220, 90);
    } else if (name == "DIALOG_SCORING_PANEL") {
        out = scoringCard(875, 720);
    } else if (name == "SUMMARY_GLOW") {
        out = summaryGlow(144, 180);
    } else if (dialogs && name == "BG_2") {
        out = portraitFrame(144, 180);
    } else if (const int n = numberAfter(name, "CHARACTER_PORTRAIT_")) {
        Canvas canvas(120, 300);
        portrait(canvas.cr, 120, 150, 2, std::to_string(n) + "_CHAR", world, true);
        out = canvas.pixels();
    } else if (const int n = numberAfter(name, "SUMMARY_BLINK_")) {
        out = blinkLids(world, n, 120, 150);
    } else if (const int place = numberAfter(name, "SUMM_UNLOCK_SH_")) {
        out = placePanel(world, place, 150, 222);
    } else if (const int place = numberAfter(name, "SUMM_PORTRAIT_")) {
        Canvas canvas(54, 136);
        portrait(canvas.cr, 54, 68, 2, std::to_string(sleeperAt(world, place)) + "_CHAR", world, true);
        out = canvas.pixels();
    } else if (dialogs && name == "UNLOCK_RAY") {
        // Its rays spring from the portrait's middle, low in the picture, which stays within the
        // panel.
        out = unlockRays(150, 150, 75, 112);
    } else if (name == "SUMM_UNLOCK_OV") {
        out = timePlate(76, 26);
    } else if (dialogs && name == "CHAR_CEL") {
        out = portraitCel(62, 76);
    } else if (dialogs && (name == "FRAME_TOP" || name == "FRAME_BOTTOM")) {
        out = celBar(62, 12, 2, name == "FRAME_TOP");
    } else if (dialogs && name == "CHAR_BANNER_NEW") {
        out = wordRibbon(140, 26, "New dreamer!", kRose);
    } else if (dialogs && name == "LOCATION_INDEX") {
        // Only the row's middle place: nothing to see.
        Canvas canvas(128, 8);
        out = canvas.pixels();
    } else if (name.size() == 10 && name.compare(2, 8, "_MONOCLE") == 0 &&
               std::isdigit(static_cast<unsigned char>(name[0])) && std::isdigit(static_cast<unsigned char>(name[1]))) {
        out = monocleView(world, (name[0] - '0') * 10 + (name[1] - '0'), 160, 120);
    } else if (name == "BONUS_METER") {
        out = riddleMeter(360, 8);
    } else if (name == "HUD_CORNER_PLATE") {
        out = cornerPlate(132, 252);
    } else if (name == "MOON_COVER") {
        out = flashbackRibbon(140, 40);
    } else if (name == "LEVEL_COMPLETE_CLOUD") {
        out = levelEndCloud(600, 200);
    } else if (name == "LEVEL_COMPLETE") {
        out = goldRibbon(520, 84);
    } else if (name == "CLICK_PORTAL") {
        out = ribbon(360, 40, kRose);
    } else if (name == "TUTORIAL_ARROW_INGAME") {
        out = arrow(64, 80, false);
    } else if (name == "TUTORIAL_ARROW_SELECTIONSCREEN") {
        out = arrow(64, 80, true);
    } else if (name == "TUTORIAL_HAND_CURSOR") {
        out = pointingHand(72, 80);
    } else if (const int n = numberAfter(name, "BONUS_BTN_")) {
        out = bonusCard(world, n, 120, 150);
    } else if (job.section == "scenemap" && name.size() > 6 && name.compare(name.size() - 6, 6, "_BONUS") == 0 &&
               std::atoi(name.c_str()) > 0) {
        out = bonusCard(world, std::atoi(name.c_str()), 120, 150);
    } else if (job.section == "scenemap" && (name == "CHAR_LG" || name == "LEVEL_LG")) {
        out = choiceCard(120, 150, name == "LEVEL_LG");
    } else if (job.section == "scenemap" && name == "BANNER_COMPLETE") {
        out = wordRibbon(112, 28, "Awake", kGold);
    } else if (name == "IMAGE_BONUS_COMPLETE_BANNER") {
        out = wordRibbon(112, 28, "Played", kRose);
    } else {
        return false;
    }
    return true;
}

} // namespace FarwanderArt
