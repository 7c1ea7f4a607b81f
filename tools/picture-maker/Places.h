#pragma once

#include "Paint.h"
#include "ScenePlan.h"

// The locations' pictures: the setting behind everything, the props of each layer where the
// location's plan puts them, all in the location's palette and light, by day or by night.
namespace FarwanderArt {

// The colours of a location in one of its forms.
struct PlaceColours {
    Colour sky, ground, light, thing1, thing2, thing3;
    Colour deep; // the darkest shade of the place, for outlines and shadows
    bool night = false;
    double lightAngle = 0.8; // the way the light travels, radians
};

PlaceColours placeColours(const FarwanderData::Location& location, const FarwanderData::ScenePlan& plan, bool night);

// A thing's or an item's own colour (0xRRGGBB) brought into the place's light: a little of the
// light's cast over it, its hue and saturation kept so that it does not turn grey. The darkness
// of the night comes from the plan's light, which falls on everything alike (lightPicture).
Colour placeInk(unsigned rgb, const PlaceColours& colours);

// The plan's light laid over a picture whose top left corner stands at (x, y) on the screen:
// each pixel takes the light that falls on its point, by night with the dimness and the haze of
// the dark. In a place under the open sky the sky itself keeps its own colours.
void lightPicture(Pixels& picture, const FarwanderData::Location& location, const FarwanderData::ScenePlan& plan,
                  int x, int y);

// A layer (0 back, 1 middle, 2 front) of the location as its plan places it.
Pixels drawPlaceLayer(const FarwanderData::Location& location, const FarwanderData::ScenePlan& plan, int layer,
                      bool night);

// What of the location's middle layer stands before a depth (the things deeper than it), as the
// layer draws it, in the box (x, y, w, h) of the screen.
Pixels drawNearThings(const FarwanderData::Location& location, const FarwanderData::ScenePlan& plan, bool night,
                      double depth, int x, int y, int w, int h);

// A prop drawn alone on a clear picture of its box with pad pixels round it, in the location's
// colours by day or by night; unclipped, whole wherever it reaches, not kept to its box or bodies.
Pixels drawLoneProp(const FarwanderData::Location& location, const FarwanderData::PlannedProp& prop, int pad = 0,
                    bool night = false, bool clipped = true);

} // namespace FarwanderArt
