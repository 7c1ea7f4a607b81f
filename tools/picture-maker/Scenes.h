#pragma once

#include "Places.h"

// The pictures of one location as the play scene shows them: its layers, drawn once per form and
// kept, and every item of it drawn where the plan puts it, in its own colours brought to the
// place's light and to the ground under it, with its hit mask.
namespace FarwanderArt {

const FarwanderData::ScenePlan& planOf(const FarwanderData::World& world, size_t location, bool night);
const Pixels& layerOf(const FarwanderData::World& world, size_t location, bool night, int layer);
// The back and middle layers together: what an item lies on.
const Pixels& groundOf(const FarwanderData::World& world, size_t location, bool night);

// The picture of an item of the location; with mask, its hit mask instead: white where the item
// is drawn and the front layer leaves it to be seen (and a few pixels on under the front layer's
// edge), clear elsewhere.
Pixels drawPlacedItem(const FarwanderData::World& world, size_t location, bool night, const std::string& key,
                      bool mask);

} // namespace FarwanderArt
