#pragma once

#include "Paint.h"

#include <string>

// The storybook pieces of the front end: its palette, skies and little towns, the sleepers'
// portraits, the portals' swirl, the main menu's room and the pictures of the story's vignettes.
namespace FarwanderArt {

// The storybook palette of the front end: dusk blue, plum, cream and a warm gold.
inline const Colour kDusk = hex(0x2E3A6E);
inline const Colour kPlum = hex(0x6A3A6E);
inline const Colour kCream = hex(0xF4E8CC);
inline const Colour kGold = hex(0xD9A83E);
inline const Colour kRose = hex(0xD98AA0);

void skyScene(cairo_t* cr, int w, int h, const Colour& top, const Colour& bottom, Dice& dice, bool stars);
// Roofs of a little town along the bottom of a picture.
void town(cairo_t* cr, int w, int h, const Colour& colour, Dice& dice, bool litWindows);
// A sleeper's portrait card in its frames, asleep and awake by turns (awake first when asked);
// seed is "N_CHAR" for sleeper N.
void portrait(cairo_t* cr, int w, int h, int frames, const std::string& seed, const FarwanderData::World& world,
              bool awakeFirst = false);
void drawPortal(cairo_t* cr, int w, int h, const Colour& light, bool night, Dice& dice);

// The main menu's room, with its window open onto the town behind it.
void drawRoom(cairo_t* cr, int w, int h);

// The picture of a vignette's page as the world describes it: the screen's size.
Pixels drawVignettePage(const FarwanderData::World& world, const FarwanderData::VignettePage& page);

} // namespace FarwanderArt
