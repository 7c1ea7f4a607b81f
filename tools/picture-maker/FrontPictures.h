#pragma once

#include "Art.h"
#include "Paint.h"

// The pictures of the screens around the levels: the maker's opening picture and the splash
// pictures, the loading scene's sky, town and partners' logos, the level summary's card, glow,
// portraits and place panels, the monocle's views of the places and the misty portal covers that
// hide them, the map's ribbons, the HUD's plates and meter and the tips' pointers.
namespace FarwanderArt {

// Draws the picture the job names when it is one of these; false (and out untouched) otherwise.
bool drawScreenPicture(const FarwanderData::World& world, const PictureJob& job, Pixels& out);

// A portal's cover: a drift of dream mist in the colours of the place it lies in, puffed at its
// edge like a cloud come down, the same whatever lies behind it (the monocle shows where it leads).
void drawMistCover(cairo_t* cr, int w, int h, const Colour& mist, const Colour& edge, Dice& dice);

// A window of evening sky framed in gold on its left, top and bottom, its right side open to the
// card's rim, where the tips' clouds drift through.
void eveningSkyWindow(cairo_t* cr, double left, double top, double right, double bottom);

} // namespace FarwanderArt
