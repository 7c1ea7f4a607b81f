#pragma once

#include "Paint.h"
#include "ScenePlan.h"

#include <functional>
#include <map>
#include <string>

// The items' own drawings: every shape name of the world description is drawn by a recipe of its
// own, in a box of 100 x 100 units, lit from one side, outlined a shade darker than its fill, with
// its details in its accent colour.
namespace FarwanderArt {

struct ItemInk {
    Colour main;
    Colour accent;
    double light = 0.8; // the way the light travels, radians, in the item's own turn
    double outline = 0.5; // how much darker than its fill a body's outline is (0 none, 1 black)
    // How much lighter than its fill a body's outline is instead (0: the outline is darker): a rim
    // of light that keeps a dark shape's contour on a darker ground.
    double rim = 0;
};

// A shape's drawing in the 100 x 100 units of an item.
using ItemRecipe = std::function<void(cairo_t*, const ItemInk&)>;

// The places' own things (fruit, crockery, books, tools, stones ...), drawn as the items are: their
// shapes are shapes the picture maker knows like the items'.
const std::map<std::string, ItemRecipe>& thingRecipes();

// Whether the picture maker knows how to draw an item or a thing of that shape.
bool knowsItemShape(const std::string& shape);

// Draws the item; a shape it does not know comes out a plain rounded square.
void drawItemShape(cairo_t* cr, const std::string& shape, const ItemInk& ink);

// The items' outlines as drawn here, each shape drawn once when first asked for: what the
// placement of the items counts with.
const FarwanderData::ItemOutlines& itemOutlines();

} // namespace FarwanderArt
