#pragma once

#include "ScenePlan.h"
#include "World.h"

#include <string>
#include <vector>

namespace FarwanderData {

// The levels of a data folder as the player sees them, read from their pictures: for every
// location in both forms, the figures of its items (their contrast with the ground under them,
// their colour, the likeness of their outlines, whether they stand on a grid, how much of them the
// front layer hides), and the faults: figures out of their bounds, an item under the HUD or on
// another item, a hit mask that takes clicks where the item cannot be seen or refuses them where
// it can. With the world, an item whose own colour is grey is not held to the colour bound.
struct LevelReport {
    std::vector<std::string> figures;
    std::vector<std::string> faults;
};

// With the items' outlines as the picture maker draws them, the levels are held to their places'
// plans too: how each item stands out beside the things of its scale, and how many stand round it.
LevelReport checkLevels(const std::string& dataFolder, const World* world, const ItemOutlines* outlines = nullptr);

} // namespace FarwanderData
