#include "Art.h"

#include "FrontPictures.h"
#include "Paint.h"
#include "PngWriter.h"
#include "Scenes.h"
#include "Story.h"

#include <cairo.h>
#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace FarwanderArt {

using FarwanderData::Item;
using FarwanderData::Location;
using FarwanderData::World;

namespace {

// ---------------------------------------------------------------------------------------------
// The front end, the HUD and the dialogs

// The pale light of a dream, behind a place and along the dream skirt's edges.
const Colour kDreamLight = hex(0xF4EEFF);

// The play scene turns the sleeper's needle by up to 2.7 radians towards smaller angles (the
// screen's y grows downwards): it rests at this angle from the right, so that its sweep lies
// evenly in the dial's lower half-disc.
constexpr double kNeedleSweep = 2.7;
constexpr double kNeedleRestAngle = (kPi + kNeedleSweep) / 2.0;
// A full power-up pie has turned by this much (0.66 pi) from empty.
constexpr double kPieFullTurn = 2.0734513;

Colour pieColour(const std::string& name)
{
    return name == "FIRST_PIE" ? kRose : name == "SECOND_PIE" ? kGold : hex(0x7AA8D8);
}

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

void panel(cairo_t* cr, double x, double y, double w, double h, const Colour& colour, double radius,
           double inset = 6)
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
    roundedRect(cr, x + inset, y + inset, w - 2 * inset, h - 2 * inset, std::max(2.0, radius - inset + 1));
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
        {"BUTTON_CLOSE", "Close"}, {"BUTTON_CLOSE_FLASHBACKHIGHSCORES", "Continue"},
        {"BUTTON_CONTINUE", "Continue"}, {"BUTTON_CREDITS", "Credits"}, {"BUTTON_EXIT_LEVEL", "Exit level"},
        {"BUTTON_EXTRAS", "Extras"}, {"BUTTON_FLASHBACK_STARTMODE", "Flashback"}, {"BUTTON_GLOBAL", "Online scores"},
        {"BUTTON_HIGHSCORES", "High scores"}, {"BUTTON_HOWTOPLAY", "How to play"}, {"BUTTON_LOCAL", "Local scores"},
        {"BUTTON_MAINMENU", "Main menu"}, {"BUTTON_MAP", "Map"}, {"BUTTON_MENU", "Menu"},
        {"BUTTON_MOREGAMES", "More games"}, {"BUTTON_NEXT", "Next"},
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

// The second line of a button's disabled frame, saying when it opens; null when it has none.
const char* lockedReason(const std::string& name)
{
    // Bonus mode opens once more than three dreamers are awake.
    return name == "BUTTON_BONUS_MODE" ? "when 4 are awake" : nullptr;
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

// Words in the current font with their baseline's start at x, y, on a soft shadow.
void shadowedWords(cairo_t* cr, const char* words, double x, double y, const Colour& colour)
{
    cairo_move_to(cr, x + 1, y + 1.5);
    cairo_text_path(cr, words);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, words);
    source(cr, colour, 1.0);
    cairo_fill(cr);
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
            shadowedWords(cr, caption, box + 18, (h - extents.height) / 2.0 - extents.y_bearing,
                          state == 3   ? Colour{0.72, 0.72, 0.74}
                          : state == 1 ? lighten(kGold, 0.5)
                                       : kCream);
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
    shadowedWords(cr, words, (w - extents.width) / 2.0 - extents.x_bearing,
                  (h - extents.height) / 2.0 - extents.y_bearing + dy, colour);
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
        if (name == "BUTTON_MONOCLE") {
            // A lens in a gold rim; the button writes the count of monocles in its middle.
            cairo_new_path(cr);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            ellipse(cr, w / 2.0, h / 2.0, w * 0.44, w * 0.44);
            ellipse(cr, w / 2.0, h / 2.0, w * 0.34, w * 0.34);
            shade(cr, f == 3 ? Colour{0.6, 0.6, 0.62} : f == 1 ? lighten(kGold, 0.2) : kGold, 0, 0, w, h, 1.5);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        } else if (const char* caption = buttonCaption(name)) {
            // The button's word, centred, a little lower when pressed; a disabled button that
            // opens later says when under it.
            const char* reason = f == 3 ? lockedReason(name) : nullptr;
            if (reason) {
                centredWords(cr, caption, w, h, h * 0.3, w - 2 * inset - 16, -8, Colour{0.72, 0.72, 0.74});
                centredWords(cr, reason, w, h, h * 0.24, w - 2 * inset - 20, 11, Colour{0.85, 0.85, 0.88});
            } else {
                centredWords(cr, caption, w, h, h * 0.36, w - 2 * inset - 16, f == 2 ? 1 : 0,
                             f == 3 ? Colour{0.72, 0.72, 0.74} : kCream);
            }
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
        {"BUTTON_HINT", {64, 64}}, {"BUTTON_MENU", {150, 48}}, {"BUTTON_MONOCLE", {94, 98}},
        // The plate the three power-ups stand on, power-up one's thought bubble with the dots that
        // rise to it, and the sleeper's progress needle.
        {"PWRUP_COVER", {192, 76}}, {"BUBBLE_LAST", {260, 180}}, {"BUBBLE_1", {14, 14}}, {"BUBBLE_2", {20, 20}},
        {"BUBBLE_3", {27, 27}}, {"BUBBLE_4", {35, 35}}, {"BUBBLE_5", {44, 44}}, {"FILL_CHAR", {92, 92}},
        {"DIALOG_PANEL", {537, 420}}, {"DIALOG_TIP_PANEL", {537, 570}}, {"VIGNETTE_CAPTION_FRAME", {760, 88}}, {"NAME_SLOT", {250, 38}}, {"BG_2", {120, 150}}, {"LEVEL_NOTCH", {100, 50}}, {"INPUT_FIELD", {449, 52}},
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
        return {60, 60};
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
    } else if (name == "Scenegame White BG") {
        // The dream's light behind a place, bared where a zoom moves the place aside: the colour
        // the dream skirt fades the place's edges into.
        cairo_set_source_rgb(cr, kDreamLight.r, kDreamLight.g, kDreamLight.b);
        cairo_paint(cr);
    } else if (name == "iCameraFlash") {
        cairo_pattern_t* flash = cairo_pattern_create_radial(w / 2.0, h / 2.0, 0, w / 2.0, h / 2.0, w * 0.7);
        cairo_pattern_add_color_stop_rgba(flash, 0, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(flash, 1, 1, 0.97, 0.92, 0.85);
        cairo_set_source(cr, flash);
        cairo_paint(cr);
        cairo_pattern_destroy(flash);
    } else if (name == "Room") {
        drawRoom(cr, w, h);
    } else if (name == "Town" || name == "TownCut" || name == "SelectionTownSkyCover") {
        if (name == "SelectionTownSkyCover")
            skyScene(cr, w, h, hex(0x1E2450), hex(0x6A5A9A), dice, true);
        else
            town(cr, w, h, name == "Town" ? hex(0x2A2440) : hex(0x3A3050), dice, true);
    } else if (name == "DIALOG_PANEL" || name == "DIALOG_TIP_PANEL") {
        // Every dialog's card (a tip that shows a picture of its own has a taller one): deep plum
        // under a gold rim, lighter towards the top.
        panel(cr, 5, 6, w - 10, h - 12, hex(0x4A3060), 26);
        // The window of evening sky below the buttons that the clouds drift through, framed all
        // round in the middle of the card (432 wide, the strip the dialog clips its clouds to),
        // so a cloud enters and leaves at a frame.
        const double left = (w - 432) / 2.0, top = h - 94, right = w - left, bottom = h - 26;
        eveningSkyWindow(cr, left, top, right, bottom);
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
        // The dream skirt: the dream's light along the edges of the screen, fading out towards the
        // middle, so that a place's edge melts into the light bared behind it in a zoom. A corner
        // is its quarter of the screen (SKIRT_TL the top left one, at 0, 0 of the blueprint): the
        // four meet without a seam.
        const double offsetX = name == "SKIRT_TR" || name == "SKIRT_BR" ? w : 0;
        const double offsetY = name == "SKIRT_BL" || name == "SKIRT_BR" ? h : 0;
        const double screenW = startsWith(name, "SKIRT_") ? 2.0 * w : w,
                     screenH = startsWith(name, "SKIRT_") ? 2.0 * h : h;
        cairo_surface_t* target = cairo_get_target(cr);
        cairo_surface_flush(target);
        unsigned char* data = cairo_image_surface_get_data(target);
        const int stride = cairo_image_surface_get_stride(target);
        auto smooth = [](double t) {
            t = std::clamp(t, 0.0, 1.0);
            return t * t * (3 - 2 * t);
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double gx = offsetX + x + 0.5, gy = offsetY + y + 0.5;
                const double edge = std::min(std::min(gx, screenW - gx), std::min(gy, screenH - gy));
                const double alpha = 1.0 - smooth(edge / 150.0);
                auto channel = [alpha](double c) { return static_cast<uint32_t>(std::lround(alpha * c * 255.0)); };
                const uint32_t pixel = channel(1.0) << 24 | channel(kDreamLight.r) << 16 | channel(kDreamLight.g) << 8 |
                                       channel(kDreamLight.b);
                std::memcpy(data + y * stride + x * 4, &pixel, 4);
            }
        cairo_surface_mark_dirty(target);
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
        // The charge: the lower half of a ring around the power-up's button (which covers its
        // middle). The play scene shows only the upper half of the pie and turns it clockwise as
        // it charges, so the ring comes up from the left as a growing wedge, its front edge lit.
        // Its edges stay a little below the middle line, so that an empty pie shows nothing.
        const Colour colour = pieColour(name);
        const double cx = w / 2.0, cy = h / 2.0, outer = w / 2.0 - 1.5, inner = w * 0.2, edge = 0.06;
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, outer, edge, kPi - edge);
        cairo_arc_negative(cr, cx, cy, inner, kPi - edge, edge);
        cairo_close_path(cr);
        shade(cr, colour, 0, 0, w, h, 1.5);
        cairo_new_path(cr);
        const double front = kPi - 2 * edge;
        cairo_move_to(cr, cx + std::cos(front) * inner, cy + std::sin(front) * inner);
        cairo_line_to(cr, cx + std::cos(front) * (outer - 1), cy + std::sin(front) * (outer - 1));
        source(cr, lighten(colour, 0.7));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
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
    } else if (name == "BUBBLE_LAST") {
        // The thought bubble: a cloud of puffs round a wide middle that holds an item's picture,
        // outlined once around the whole (the outline drawn first, the cloud over its inner half).
        cairo_new_path(cr);
        ellipse(cr, w / 2.0, h / 2.0, w * 0.4, h * 0.36);
        for (int p = 0; p < 10; ++p) {
            const double a = p * 2 * kPi / 10;
            ellipse(cr, w / 2.0 + std::cos(a) * w * 0.36, h / 2.0 + std::sin(a) * h * 0.32, w * 0.1, h * 0.13);
        }
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        source(cr, darken(kCream, 0.45));
        cairo_set_line_width(cr, 5);
        cairo_stroke_preserve(cr);
        source(cr, kCream);
        cairo_fill(cr);
    } else if (name.size() == 8 && startsWith(name, "BUBBLE_")) {
        // A dot of the thought bubble's trail.
        cairo_new_path(cr);
        ellipse(cr, w / 2.0, h / 2.0, w * 0.42, h * 0.42);
        shade(cr, kCream, 0, 0, w, h, 1.5);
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
    } else if (name == "FILL_CHAR") {
        // The progress needle: a gold blade from the middle of the top edge, where it turns, to
        // the left end of the dial below it (LEVEL_NOTCH). The play scene turns it towards the
        // right end as the sleeper's levels are done, and shows only the upper half of the
        // picture, the dial's half-disc.
        const double cx = w / 2.0, length = w / 2.0 - 6, a = kNeedleRestAngle;
        const double dx = std::cos(a), dy = std::sin(a), nx = -dy, ny = dx;
        cairo_new_path(cr);
        polygon(cr, {cx + nx * 3.5, ny * 3.5, cx + dx * length, dy * length, cx - nx * 3.5, -ny * 3.5});
        shade(cr, kGold, 0, 0, w, h / 2.0, 1);
    } else if (contains(name, "_CHAR") || contains(name, "PORTRAIT") || name == "CHAR_LG" || name == "LEVEL_LG" ||
               name == "CHAR_IMAGE" || name == "SLEEPER" ||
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
        // A page of the help: a little picture on the left; the page's words stand on the right,
        // a label of the dialog's.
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
            const char* pies[] = {"FIRST_PIE", "SECOND_PIE", "THIRD_PIE"};
            for (int pie = 0; pie < 3; ++pie) {
                cairo_new_path(cr);
                ellipse(cr, cx - 34 + pie * 34, cy, 17, 17);
                shade(cr, pieColour(pies[pie]), cx - 51 + pie * 34, cy - 17, 34, 34, 2);
            }
        }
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
        // The bow the clock hangs from on its winding crown, which stands on the clock's rim below:
        // one piece with the clock, outlined as the frame is, not a ring lying on the scene.
        cairo_new_path(cr);
        roundedRect(cr, w * 0.36, h * 0.5, w * 0.28, h * 0.5 + 2, 2);
        shade(cr, kGold, 0, 0, w, h, 1.5);
        for (int groove = 1; groove < 4; ++groove) {
            cairo_move_to(cr, w * (0.36 + groove * 0.07), h * 0.58);
            cairo_line_to(cr, w * (0.36 + groove * 0.07), h - 1.0);
        }
        cairo_set_line_width(cr, 1);
        source(cr, darken(kGold, 0.35));
        cairo_stroke(cr);
        cairo_new_path(cr);
        ellipse(cr, w / 2.0, h * 0.36, w * 0.26, h * 0.3);
        cairo_set_line_width(cr, 5);
        source(cr, darken(kPlum, 0.2));
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 3);
        source(cr, kGold);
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
        // The dial of the sleeper's progress under the portrait, one frame for each number of
        // levels a sleeper has (2 to 5): a half-disc hanging from the middle of its top edge,
        // where the needle turns, cut into that many parts from its left end to its right.
        const double fh = h / std::max(1, frames), cx = w / 2.0, r = w / 2.0 - 4;
        for (int f = 0; f < frames; ++f) {
            const int parts = f + 2;
            const double top = f * fh;
            cairo_save(cr);
            cairo_rectangle(cr, 0, top, w, fh);
            cairo_clip(cr);
            cairo_new_path(cr);
            cairo_arc(cr, cx, top, r, 0, kPi);
            cairo_close_path(cr);
            source(cr, darken(kPlum, 0.35), 0.92);
            cairo_fill_preserve(cr);
            source(cr, kGold);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            for (int k = 0; k < parts; ++k) {
                // From the needle's rest towards its last turn: the angle falls.
                const double from = kNeedleRestAngle - kNeedleSweep * k / parts;
                const double to = kNeedleRestAngle - kNeedleSweep * (k + 1) / parts;
                cairo_new_path(cr);
                cairo_arc_negative(cr, cx, top, r - 4, from - 0.03, to + 0.03);
                cairo_arc(cr, cx, top, r * 0.62, to + 0.03, from - 0.03);
                cairo_close_path(cr);
                source(cr, lighten(kPlum, k % 2 ? 0.15 : 0.3), 0.95);
                cairo_fill(cr);
            }
            for (int k = 0; k <= parts; ++k) {
                const double a = kNeedleRestAngle - kNeedleSweep * k / parts;
                cairo_move_to(cr, cx + std::cos(a) * r * 0.55, top + std::sin(a) * r * 0.55);
                cairo_line_to(cr, cx + std::cos(a) * (r - 1), top + std::sin(a) * (r - 1));
            }
            source(cr, kGold, 0.9);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            // The hub the needle turns on.
            cairo_new_path(cr);
            cairo_arc(cr, cx, top, 6, 0, kPi);
            cairo_close_path(cr);
            shade(cr, darken(kGold, 0.2), cx - 6, top, 12, 6, 1);
            cairo_restore(cr);
        }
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
    } else if (name == "LIST_PANE") {
        // The HUD's bar along the bottom of the screen: its face, inside the inner line, as tall
        // as the item list's four rows of names (their middles 23 apart from 17.5 below its top)
        // with their outlines and shadows.
        panel(cr, 3, 1.5, w - 10, h - 3.5, kPlum, std::min(w, h) / 5.0, 3);
    } else if (name == "PWRUP_COVER") {
        // The plate the three power-ups stand on, with the groove each pie charges along: the
        // upper half of a ring round its button, from the left up to where a full pie's wedge
        // ends, marked there.
        panel(cr, 3, 3, w - 10, h - 10, kPlum, std::min(w, h) / 5.0);
        const char* pies[] = {"FIRST_PIE", "SECOND_PIE", "THIRD_PIE"};
        for (int pie = 0; pie < 3; ++pie) {
            const double cx = 38 + 58 * pie, cy = h / 2.0, outer = 29, inner = 19;
            const double end = kPi + kPieFullTurn;
            cairo_new_path(cr);
            cairo_arc(cr, cx, cy, outer, kPi, end);
            cairo_arc_negative(cr, cx, cy, inner, end, kPi);
            cairo_close_path(cr);
            source(cr, darken(kPlum, 0.55), 0.9);
            cairo_fill(cr);
            cairo_move_to(cr, cx + std::cos(end) * (inner - 1), cy + std::sin(end) * (inner - 1));
            cairo_line_to(cr, cx + std::cos(end) * (outer + 2), cy + std::sin(end) * (outer + 2));
            source(cr, lighten(pieColour(pies[pie]), 0.5));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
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

Pixels drawPicture(const World& world, const Placements&, const PictureJob& job)
{
    Pixels screen;
    if (drawScreenPicture(world, job, screen))
        return screen;
    const int frames = std::max(1, job.frames);
    bool night = false;
    const int location = locationOfSection(world, job.section, night);
    if (location >= 0) {
        const size_t at = static_cast<size_t>(location);
        const Location& place = world.locations[at];
        for (size_t layer = 0; layer < place.layers.size(); ++layer)
            if (job.name == place.name + "_" + place.layers[layer].name)
                return layerOf(world, at, night, static_cast<int>(std::min<size_t>(layer, 2)));
        // An item's picture, its hit mask, and what stands before it, whose own picture is its
        // hit mask too.
        for (const auto& suffix : {std::make_pair(FarwanderData::nearMaskName(""), ItemPicture::Near),
                                   std::make_pair(FarwanderData::hitMaskName(""), ItemPicture::HitMask),
                                   std::make_pair(FarwanderData::nearName(""), ItemPicture::Near)})
            if (job.name.size() > suffix.first.size() &&
                job.name.compare(job.name.size() - suffix.first.size(), suffix.first.size(), suffix.first) == 0)
                return drawPlacedItem(world, at, night, job.name.substr(0, job.name.size() - suffix.first.size()),
                                      suffix.second);
        if (world.findItem(job.name))
            return drawPlacedItem(world, at, night, job.name, ItemPicture::Item);
        const PlaceColours colours = placeColours(place, planOf(world, at, night), night);
        if (startsWith(job.name, "PORTAL_")) {
            Canvas canvas(160, 120);
            Dice dice(job.section + job.name);
            drawPortal(canvas.cr, 160, 120, colours.light, night, dice);
            return canvas.pixels();
        }
        if (startsWith(job.name, "COVER_")) {
            // The cover keeps where its portal leads to itself: the monocle shows it.
            Canvas canvas(160, 120);
            Dice dice(job.section + job.name);
            // By night the mist is as dim as the place about it.
            const Colour mist = night ? darken(mix(colours.sky, colours.light, 0.3), 0.3)
                                      : mix(colours.sky, colours.light, 0.4);
            drawMistCover(canvas.cr, 160, 120, mist, mix(colours.deep, mist, 0.3), dice);
            return canvas.pixels();
        }
        if (contains(job.name, "curtain")) {
            // The theatre's curtain, which the level opens: deep folds and a scalloped hem.
            Canvas canvas(512, 660);
            cairo_t* cr = canvas.cr;
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, 512, 0);
            cairo_line_to(cr, 512, 620);
            for (int s = 6; s >= 1; --s)
                cairo_curve_to(cr, 512.0 * (s - 0.25) / 6, 664, 512.0 * (s - 0.75) / 6, 664, 512.0 * (s - 1) / 6, 620);
            cairo_close_path(cr);
            shade(cr, mix(colours.sky, Colour{0.6, 0.1, 0.15}, 0.5), 0, 0, 512, 660, 3);
            cairo_new_path(cr);
            for (double x = 20; x < 512; x += 42) {
                cairo_move_to(cr, x, 0);
                cairo_line_to(cr, x, 630);
            }
            cairo_set_source_rgba(cr, 0, 0, 0, 0.22);
            cairo_set_line_width(cr, 10);
            cairo_stroke(cr);
            return canvas.pixels();
        }
    }
    // A page of a story vignette, as the world describes it.
    for (const FarwanderData::Vignette& vignette : world.vignettes)
        for (const FarwanderData::VignettePage& page : vignette.pages)
            if (page.picture == job.name)
                return drawVignettePage(world, page);
    const UiSize size = uiSize(job.name, frames);
    Canvas canvas(size.w, size.h * frames);
    drawUi(canvas.cr, world, job.name, job.section, size.w, size.h * frames, frames);
    return canvas.pixels();
}

bool readPictureJobs(const std::string& dataFolder, std::vector<PictureJob>& jobs, std::string& error)
{
    std::set<std::string> files;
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
            for (const TiXmlElement* image = section->FirstChildElement(); image; image = image->NextSiblingElement()) {
                const bool mask = image->ValueStr() == "Mask";
                if (!mask && image->ValueStr() != "Image")
                    continue;
                PictureJob job;
                job.section = section->Attribute("name") ? section->Attribute("name") : "";
                job.name = image->Attribute("id") ? image->Attribute("id") : "";
                const char* file = image->Attribute(mask ? "alphamask" : "file");
                job.file = file ? file : "";
                // A mask made from a picture of its own is drawn with that picture.
                if (!files.insert(job.file).second)
                    continue;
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
            walk(child);
        }
    };
    walk(document.RootElement());
    return placements;
}

bool writePicture(const std::string& path, const Pixels& pixels, bool temporary)
{
    return ToolPng::writePng(path, pixels.width, pixels.height, false, [&](int y, uint8_t* row) {
        for (int x = 0; x < pixels.width; ++x) {
            const uint32_t p = pixels.at(x, y);
            row[x * 4 + 0] = static_cast<uint8_t>(p >> 16);
            row[x * 4 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 4 + 2] = static_cast<uint8_t>(p);
            row[x * 4 + 3] = static_cast<uint8_t>(p >> 24);
        }
    }, temporary);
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
