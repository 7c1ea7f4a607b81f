#pragma once

#include "World.h"

#include <cstdint>
#include <functional>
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
// details. A front prop keeps to the outline of its bodies. Its solid parts (for a front prop, its
// bodies unless it has solid parts of its own) are where its drawing surely hides what stands
// behind it: the placement counts on them to tell how much of an item it hides.
struct PlannedProp {
    std::string kind;
    int layer = 0;
    Box box;
    bool flip = false;
    unsigned seed = 0;
    std::vector<PropBody> bodies;
    std::vector<PropBody> solid;
    // Whether a screen point lies within the solid parts.
    bool covers(double px, double py) const;
    // Whether its drawing may reach the screen point: a front prop's within its bodies, a compact
    // middle prop's (one whose drawing keeps to its solid parts) within a little of them, any
    // other's within its box.
    bool mayCover(double px, double py) const;
    // Where the middle layer draws it among its things, back to front: by its foot.
    double depth() const { return box.bottom(); }
};

// A small thing of the middle layer's clutter (a sweet, a pebble, a coin ...), centred on a point
// and about size across, drawn among the props by its depth. A tinted one lies beside an item in
// that item's own colour, so that the colour alone does not give the item away.
struct PlannedClutter {
    double x = 0, y = 0, size = 0;
    double depth = 0;
    unsigned seed = 0;
    bool tinted = false;
    unsigned tint = 0; // 0xRRGGBB
};

// A thing of the location at the items' scale (fruit, crockery, books, tools ...), drawn as an item
// is: its shape, the middle of its drawing, its own size (pixels) and turn (degrees, clockwise),
// its place among the middle layer's things and its colours. It rests on the ground or on a prop.
struct PlannedThing {
    std::string shape;
    double x = 0, y = 0, size = 0, turn = 0;
    double depth = 0;
    unsigned colour = 0, accent = 0;
    int support = -1; // the prop it stands on (its index among the plan's props); -1: the ground
    // How far its drawing reaches across, about: what the checks measure it by.
    double extent() const { return size * 0.92; }
};

// A light of the location: a pool of light about a point that fades out at its radius.
struct Lamp {
    double x = 0, y = 0, radius = 0, strength = 0;
    bool warm = true; // a flame or a bulb; else the moon's cool light
};

// An item of the location: its node name, picture and kind, and where its picture lies. The
// picture is a square box holding the item drawn at its own size, turned about the box's middle,
// with room around it for its outline. The middle layer's things deeper than the item stand
// before it: when one of them reaches over its box, a piece of the middle layer (that item's
// "near" picture) is drawn over the item, holding what stands before it.
struct PlannedItem {
    std::string name;  // the node name
    std::string image; // the item key
    std::string type;  // "normal" or "terror"
    std::string data1; // the sleeper an item belongs to
    int x = 0, y = 0, side = 0;
    double size = 0;     // the item's own size, pixels
    double turn = 0;     // degrees, clockwise
    double depth = 0;    // its place among the middle layer's things
    double cover = 0;    // the part of it the planned solid parts hide, at least
    bool rests = true;   // it lies on something and casts a contact shadow; else it hangs in the air
    bool behind = false; // something of the middle layer stands before it: it has a near picture
    double tellingCover = 0; // the part of what tells what it is (its handle, bit, tines ...) hidden
    int near = 0;            // the things of about its size round it, as the placement counts them
    double scale = 0;        // its extent against the props about it; 0: none near
};

struct ScenePlan {
    std::vector<PlannedProp> props;      // back to front; the middle layer's by depth
    std::vector<PlannedClutter> clutter; // the middle layer's, by depth
    std::vector<PlannedThing> things;    // the middle layer's, by depth
    Box portals[4];                      // by destination, the next location first
    std::vector<PlannedItem> items;
    std::vector<Box> sheep; // where a sheep may peek in: the game lets in one of them
    double horizon = 440;          // where the far ground meets the sky or the far wall
    double lightX = 0, lightY = 0; // where the light comes from, on or above the screen
    bool night = false;
    // The light over the picture: the ambient light and the pools of the lamps, the moon or the
    // sun (by night the place is dark but for them).
    double ambient = 1;
    std::vector<Lamp> lamps;
};

// How much light falls on a point of the screen: about 1 in full daylight, less in the dark.
double lightAt(const ScenePlan& plan, double x, double y);

// The things and props about an item of that extent across whose box is given: those of
// about its size (half to twice its extent) whose middle lies within its extent of the box,
// outside the box itself. A thing for which hidden answers true is not counted.
int thingsNear(const ScenePlan& plan, const Box& box, double extent,
               const std::function<bool(double, double)>& hidden = nullptr);

// Where an item of the location is wanted before the placement: a fixed place (the middle of its
// picture) wins over the computed one.
struct ItemRequest {
    std::string name, image, type, data1;
    bool fixed = false;
    double x = 0, y = 0;
};

// The items a location shows in its normal or alternate form, in node order.
std::vector<ItemRequest> itemRequests(const World& world, size_t location, bool alternate);

// The outlines of the items as the picture maker draws them, over the square of 100 x 100 units an
// item's shape is drawn in (before it is scaled and turned). The placement counts with them how
// much of an item what stands before it hides.
class ItemOutlines {
public:
    static constexpr int kSide = 50; // cells along each side of an outline
    virtual ~ItemOutlines() = default;
    // The outline of a shape: kSide x kSide flags, row by row, set where the drawing is solid.
    virtual const std::vector<uint8_t>& outlineOf(const std::string& shape) const = 0;
};

// The location's composition without its items: its layers' props, the middle layer's clutter and
// the portals.
ScenePlan planScene(const World& world, size_t location, bool alternate);

// The location's plan with its own items, or with the items asked for.
ScenePlan planLocation(const World& world, size_t location, bool alternate, const ItemOutlines& outlines);
ScenePlan planLocation(const World& world, size_t location, bool alternate, const ItemOutlines& outlines,
                       const std::vector<ItemRequest>& requests);

// Where a thing's drawing lies on the screen: the box round its outline, as the check finds it round
// an item's solid pixels (about its square when its outline is not known).
Box thingDrawnBox(const PlannedThing& thing, const ItemOutlines* outlines);

// The size of the props about a point: the median shorter side of the props of the middle layer,
// and of the back layer's that do not span the screen, whose box reaches within half the extent
// of the point; 0 when none does. An item is measured against it: extent across over this.
double nearPropSize(const ScenePlan& plan, double cx, double cy, double extent);

// Whether the picture maker knows how to draw a prop of that kind.
bool isPropKind(const std::string& kind);

// A prop of the kind at its usual size with its top left corner at the origin, as a layer would
// place it (0 back, 1 middle, 2 front), with its outline; the variant seeds its details.
PlannedProp usualProp(const std::string& kind, int layer, const std::string& variant = "");

// The parts of the play field the HUD stands over: no item is placed there.
const std::vector<Box>& hudAreas();

// The name of an item's hit mask, in the section of its picture.
std::string hitMaskName(const std::string& itemKey);

// The name of the picture of what stands before an item (its near picture), and of that picture's
// hit mask, in the section of the item's picture.
std::string nearName(const std::string& itemKey);
std::string nearMaskName(const std::string& itemKey);

// How many pixels an item's hit mask reaches beyond its outline, and under what covers its edge.
constexpr int kHitSlack = 3;

// The picture box of an item of its own size turned by turn degrees.
int itemSide(double size, double turn);

} // namespace FarwanderData
