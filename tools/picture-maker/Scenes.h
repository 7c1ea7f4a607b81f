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

// The pictures of an item of the location: the item itself; what stands before it (the middle
// layer's things deeper than it, over the item's own pixels only); and its hit mask, white over
// the item's filled outline and a few pixels round it, less what lies deep under what stands
// before it (a few pixels on under that one's edge still take a click), clear elsewhere.
enum class ItemPicture { Item, Near, HitMask };

Pixels drawPlacedItem(const FarwanderData::World& world, size_t location, bool night, const std::string& key,
                      ItemPicture what);

} // namespace FarwanderArt
