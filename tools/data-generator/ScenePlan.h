#pragma once

#include "World.h"

#include <string>
#include <vector>

// The composition of a location's picture, worked out once from the world description and shared
// by the data generator (which places the nodes) and the picture maker (which draws them): where
// the props of each layer stand, where the four portals open, and where every item to find lies,
// how large and how turned. The same world always gives the same plan.
namespace FarwanderData {

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double right() const { return x + w; }
    double bottom() const { return y + h; }
    bool intersects(const Box& o) const { return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom(); }
    bool contains(double px, double py) const { return px >= x && px < right() && py >= y && py < bottom(); }
};

// A part of a prop's outline, in fractions of its box: an ellipse or a rectangle.
struct PropBody {
    bool round = false;
    double x = 0, y = 0, w = 1, h = 1;
};

// A thing of the location's picture: what it is (a kind the picture maker draws), its layer
// (0 back, 1 middle, 2 front), its box on the screen, whether it is mirrored and the seed of its
// details. Props of the front layer keep to the outline of their bodies, which the placement
// takes to tell how much of an item they hide.
struct PlannedProp {
    std::string kind;
    int layer = 0;
    Box box;
    bool flip = false;
    unsigned seed = 0;
    std::vector<PropBody> bodies;
    // Whether a screen point lies within the outline.
    bool covers(double px, double py) const;
};

// An item of the location: its node name, picture and kind, and where its picture lies. The
// picture is a square box holding the item drawn at its own size, turned about the box's middle,
// with room around it for its shadow.
struct PlannedItem {
    std::string name;  // the node name
    std::string image; // the item key
    std::string type;  // "normal" or "terror"
    std::string data1; // the sleeper an item belongs to
    int x = 0, y = 0, side = 0;
    double size = 0;  // the item's own size, pixels
    double turn = 0;  // degrees, clockwise
    double cover = 0; // the part of the item the front props were planned to hide
};

struct ScenePlan {
    std::vector<PlannedProp> props; // back to front
    Box portals[4];                 // by destination, the next location first
    std::vector<PlannedItem> items;
    Box sheep;
    double horizon = 440;          // where the far ground meets the sky or the far wall
    double lightX = 0, lightY = 0; // where the light comes from, on or above the screen
};

// Where an item of the location is wanted before the placement: a fixed place (the middle of its
// picture) wins over the computed one.
struct ItemRequest {
    std::string name, image, type, data1;
    bool fixed = false;
    double x = 0, y = 0;
};

// The items a location shows in its normal or alternate form, in node order.
std::vector<ItemRequest> itemRequests(const World& world, size_t location, bool alternate);

// The location's plan with its own items, or with the items asked for.
ScenePlan planLocation(const World& world, size_t location, bool alternate);
ScenePlan planLocation(const World& world, size_t location, bool alternate, const std::vector<ItemRequest>& requests);

// Whether the picture maker knows how to draw a prop of that kind.
bool isPropKind(const std::string& kind);

// The parts of the play field the HUD stands over: no item is placed there.
const std::vector<Box>& hudAreas();

// The name of an item's hit mask, in the section of its picture.
std::string hitMaskName(const std::string& itemKey);

// The picture box of an item of its own size turned by turn degrees.
int itemSide(double size, double turn);

} // namespace FarwanderData
