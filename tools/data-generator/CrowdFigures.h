#pragma once

#include "PixelFigures.h"
#include "ScenePlan.h"

#include <vector>

// How a level's items sit among the things of their place, from its picture as the player sees it
// and the place's plan (where each thing was drawn): how each item stands out from a ring round it
// beside the things of its scale, measured alike on the same picture, and how many things of its
// size stand round it.
namespace FarwanderData {

// screen: the level as the player sees it (its layers, items and what stands before them); cover:
// where what is drawn over the items hides them (a thing whose middle lies there is not counted).
// Fills each item's salience, its rank among the things of its scale and the things round it, and
// the level's median thing of its items' scale.
// Things are measured as items are, by the box round their drawing (their outlines, when given).
void measureCrowd(const ScenePlan& plan, const Raster& screen, const std::vector<LevelItem>& items, const Raster& cover,
                  const ItemOutlines* outlines, LevelFigures& figures);

// The salience of a thing, on the Lab picture of the place, measured as an item's is.
double thingSalience(const LabPicture& picture, const PlannedThing& thing, const ItemOutlines* outlines);
// Of a drawing whose solid box is w x h about (cx, cy).
double drawingSalience(const LabPicture& picture, double cx, double cy, double w, double h);

} // namespace FarwanderData
