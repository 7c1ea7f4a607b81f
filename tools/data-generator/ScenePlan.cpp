#include "ScenePlan.h"

#include "Dice.h"
#include "GameNames.h"
#include "PixelFigures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace FarwanderData {

namespace {

constexpr double kScreenW = 1024;
constexpr double kFieldBottom = 652; // an item's picture ends above the item list's strip
constexpr double kItemSize = 58;     // an item's usual size at the middle of the ground
// The least and the most an item's size may be: small enough that a crowd of its neighbours fits
// about it, never so small that what tells it no longer reads.
constexpr double kSmallestItem = 39, kLargestItem = 84;
// The same for the place's things at the items' scale.
constexpr double kSmallestThing = 30, kLargestThing = 86;
// The most an item's extent may be against the props about it: the check allows a little more,
// as the drawn extent of a turned item is less than its picture's.
constexpr double kLargestAmongProps = 1.0;

// How a prop stands: along the horizon over the whole width, hung on the far wall or in the sky,
// on the ground, on the field's bottom edge, at its left or right edge, or hanging from its top.
enum class Anchor { Band, Wall, Ground, Bottom, Side, Top };

// A place on a prop where an item may rest, in fractions of its box: the height of the surface
// and its left and right ends.
struct Surface {
    double y, x0, x1;
};

struct PropSpec {
    Anchor anchor;
    double w, h;
    std::vector<Surface> surfaces;
    std::vector<PropBody> bodies; // the outline of a front prop; empty: its box
};

PropBody rect(double x, double y, double w, double h)
{
    return {false, x, y, w, h};
}

PropBody oval(double x, double y, double w, double h)
{
    return {true, x, y, w, h};
}

// Every prop kind the picture maker draws, with its usual size.
const std::map<std::string, PropSpec>& propSpecs()
{
    using A = Anchor;
    static const std::map<std::string, PropSpec> specs = {
        // Along the horizon.
        {"hills", {A::Band, kScreenW, 190, {}, {}}},
        {"candy hills", {A::Band, kScreenW, 210, {}, {}}},
        {"peaks", {A::Band, kScreenW, 280, {}, {}}},
        {"far pines", {A::Band, kScreenW, 150, {}, {}}},
        {"reef", {A::Band, kScreenW, 170, {}, {}}},
        {"rooftops", {A::Band, kScreenW, 240, {}, {}}},
        {"scrap heap", {A::Band, kScreenW, 250, {}, {}}},
        {"giant grass", {A::Band, kScreenW, 330, {}, {}}},
        {"cave arches", {A::Band, kScreenW, 300, {}, {}}},
        {"balcony", {A::Band, kScreenW, 210, {{0.08, 0.0, 1.0}}, {}}},
        {"light rays", {A::Band, kScreenW, 440, {}, {}}},
        {"stalactites", {A::Band, kScreenW, 130, {}, {}}},
        // On the far wall or in the sky.
        {"window", {A::Wall, 190, 230, {{1.0, 0.0, 1.0}}, {}}},
        {"city window", {A::Wall, 300, 330, {{1.0, 0.02, 0.98}}, {}}},
        {"blackboard", {A::Wall, 380, 210, {{1.0, 0.03, 0.97}}, {}}},
        {"world map", {A::Wall, 210, 150, {}, {}}},
        {"clock face", {A::Wall, 250, 250, {}, {}}},
        {"painted moon", {A::Wall, 170, 170, {}, {}}},
        {"banner", {A::Wall, 110, 250, {}, {}}},
        {"torch", {A::Wall, 50, 120, {}, {}}},
        {"hanging bulb", {A::Wall, 60, 120, {}, {}}},
        {"chandelier", {A::Wall, 240, 190, {}, {}}},
        {"wall shelf", {A::Wall, 260, 40, {{0.1, 0.02, 0.98}}, {}}},
        // On the ground.
        {"sweet factory", {A::Ground, 300, 320, {{0.62, 0.15, 0.45}}, {}}},
        {"cottage", {A::Ground, 360, 300, {{0.62, 0.58, 0.86}}, {}}},
        {"campfire", {A::Ground, 110, 90, {}, {}}},
        {"shop front", {A::Ground, 300, 340, {{0.66, 0.06, 0.56}}, {}}},
        {"crane", {A::Ground, 220, 380, {}, {}}},
        {"flat tree", {A::Ground, 170, 320, {}, {}}},
        {"flat house", {A::Ground, 230, 260, {{0.6, 0.2, 0.8}}, {}}},
        {"tall shelves", {A::Ground, 230, 420, {{0.27, 0.04, 0.96}, {0.53, 0.04, 0.96}, {0.79, 0.04, 0.96}}, {}}},
        {"bookcase", {A::Ground, 210, 400, {{0.27, 0.05, 0.95}, {0.53, 0.05, 0.95}, {0.79, 0.05, 0.95}}, {}}},
        {"giant flower", {A::Ground, 150, 360, {}, {}}},
        {"pine", {A::Ground, 160, 290, {}, {}}},
        {"candy jar", {A::Ground, 120, 160, {{0.02, 0.22, 0.78}}, {}}},
        {"cupcake", {A::Ground, 140, 140, {}, {}}},
        {"gumdrops", {A::Ground, 220, 100, {{0.35, 0.2, 0.8}}, {}}},
        {"toffee vat", {A::Ground, 230, 200, {{0.14, 0.06, 0.94}}, {}}},
        {"snowman", {A::Ground, 130, 210, {}, {}}},
        {"sled", {A::Ground, 210, 90, {{0.3, 0.08, 0.9}}, {}}},
        {"drift", {A::Ground, 280, 90, {{0.3, 0.2, 0.8}}, {}}},
        {"log pile", {A::Ground, 230, 110, {{0.05, 0.15, 0.85}}, {}}},
        {"well", {A::Ground, 180, 210, {{0.55, 0.06, 0.94}}, {}}},
        {"haybale", {A::Ground, 190, 120, {{0.08, 0.06, 0.94}}, {}}},
        {"wheelbarrow", {A::Ground, 220, 120, {{0.2, 0.12, 0.66}}, {}}},
        {"flower bed", {A::Ground, 250, 80, {}, {}}},
        {"bench", {A::Ground, 230, 110, {{0.45, 0.04, 0.96}}, {}}},
        {"log", {A::Ground, 270, 100, {{0.08, 0.1, 0.9}}, {}}},
        {"pebble", {A::Ground, 150, 80, {{0.12, 0.25, 0.75}}, {}}},
        {"fern", {A::Ground, 190, 170, {}, {}}},
        {"clover", {A::Ground, 150, 130, {}, {}}},
        {"coral", {A::Ground, 190, 190, {}, {}}},
        {"rock", {A::Ground, 190, 110, {{0.12, 0.2, 0.8}}, {}}},
        {"amphora", {A::Ground, 90, 160, {}, {}}},
        {"shipwreck", {A::Ground, 340, 210, {{0.36, 0.08, 0.78}}, {}}},
        {"chest", {A::Ground, 190, 140, {{0.04, 0.04, 0.96}}, {}}},
        {"coin heap", {A::Ground, 240, 100, {{0.35, 0.25, 0.75}}, {}}},
        {"barrel", {A::Ground, 115, 150, {{0.04, 0.1, 0.9}}, {}}},
        {"sack", {A::Ground, 110, 130, {}, {}}},
        {"car wreck", {A::Ground, 330, 160, {{0.04, 0.3, 0.66}, {0.42, 0.03, 0.26}}, {}}},
        {"tyres", {A::Ground, 140, 150, {{0.02, 0.1, 0.9}}, {}}},
        {"crate", {A::Ground, 150, 130, {{0.02, 0.04, 0.96}}, {}}},
        {"oil drum", {A::Ground, 105, 150, {{0.03, 0.08, 0.92}}, {}}},
        {"scrap pile", {A::Ground, 250, 120, {{0.3, 0.25, 0.7}}, {}}},
        {"cogs", {A::Ground, 210, 220, {}, {}}},
        {"workbench", {A::Ground, 310, 150, {{0.18, 0.02, 0.98}}, {}}},
        {"beam", {A::Ground, 60, 440, {}, {}}},
        {"boxes", {A::Ground, 190, 230, {{0.0, 0.22, 0.78}, {0.44, 0.02, 0.98}}, {}}},
        {"suitcase", {A::Ground, 180, 120, {{0.1, 0.05, 0.95}}, {}}},
        {"coat rack", {A::Ground, 130, 340, {}, {}}},
        {"mailbox", {A::Ground, 80, 150, {{0.02, 0.1, 0.9}}, {}}},
        {"throne", {A::Ground, 170, 250, {{0.58, 0.14, 0.86}}, {}}},
        {"desk", {A::Ground, 230, 140, {{0.14, 0.0, 1.0}}, {}}},
        {"bookshelf", {A::Ground, 210, 220, {{0.02, 0.04, 0.96}, {0.36, 0.06, 0.94}, {0.69, 0.06, 0.94}}, {}}},
        {"reading table", {A::Ground, 290, 130, {{0.1, 0.02, 0.98}}, {}}},
        {"armchair", {A::Ground, 190, 170, {{0.55, 0.2, 0.8}}, {}}},
        {"book pile", {A::Ground, 130, 120, {{0.02, 0.15, 0.85}}, {}}},
        {"sofa", {A::Ground, 310, 150, {{0.5, 0.1, 0.9}, {0.05, 0.12, 0.88}}, {}}},
        {"side table", {A::Ground, 130, 130, {{0.1, 0.05, 0.95}}, {}}},
        {"floor lamp", {A::Ground, 100, 300, {}, {}}},
        {"piano", {A::Ground, 270, 200, {{0.04, 0.04, 0.7}}, {}}},
        {"column", {A::Ground, 110, 420, {}, {}}},
        {"chairs", {A::Ground, 130, 190, {{0.55, 0.1, 0.9}}, {}}},
        {"cake table", {A::Ground, 210, 200, {{0.45, 0.02, 0.98}}, {}}},
        {"dancers", {A::Ground, 170, 280, {}, {}}},
        {"long table", {A::Ground, 430, 150, {{0.2, 0.02, 0.98}}, {}}},
        {"potted plant", {A::Ground, 130, 230, {}, {}}},
        // In front: each keeps to its bodies.
        {"lollipop", {A::Bottom, 170, 430, {}, {oval(0, 0, 1, 0.4), rect(0.44, 0.36, 0.12, 0.64)}}},
        {"candy cane", {A::Side, 130, 470, {}, {oval(-0.02, 0, 1.04, 0.34), rect(0.72, 0.16, 0.3, 0.86)}}},
        {"pine branch", {A::Top, 380, 190, {}, {oval(0, 0, 1, 0.62), oval(0.15, 0.3, 0.7, 0.7)}}},
        {"icicle fence",
         {A::Bottom,
          420,
          170,
          {},
          {rect(0, 0.22, 1, 0.26), rect(0.04, 0, 0.1, 1), rect(0.45, 0, 0.1, 1), rect(0.86, 0, 0.1, 1),
           rect(0, 0.59, 1, 0.26)}}},
        {"snowbank", {A::Bottom, 320, 130, {}, {oval(0, 0.1, 0.6, 1.4), oval(0.35, 0, 0.65, 1.4)}}},
        {"garden gate",
         {A::Bottom,
          320,
          220,
          {},
          {rect(0, 0, 0.1, 1), rect(0.9, 0, 0.1, 1), rect(0, 0.2, 1, 0.1), rect(0, 0.65, 1, 0.1),
           rect(0.3, 0.1, 0.07, 0.9), rect(0.63, 0.1, 0.07, 0.9)}}},
        {"bush",
         {A::Bottom, 260, 180, {}, {oval(0, 0.3, 0.6, 0.9), oval(0.3, 0, 0.6, 1), oval(0.55, 0.25, 0.45, 0.9)}}},
        {"sunflower",
         {A::Bottom, 160, 430, {}, {oval(0, 0, 1, 0.36), rect(0.44, 0.3, 0.12, 0.7), oval(0.5, 0.5, 0.5, 0.14)}}},
        {"grass blades",
         {A::Bottom,
          280,
          300,
          {},
          {rect(0.05, 0.35, 0.3, 0.65), rect(0.35, 0.0, 0.25, 1), rect(0.65, 0.25, 0.3, 0.75)}}},
        {"big fern",
         {A::Bottom, 300, 260, {}, {oval(0, 0.2, 0.55, 0.8), oval(0.45, 0.1, 0.55, 0.9), oval(0.25, 0, 0.5, 0.6)}}},
        {"kelp",
         {A::Bottom, 150, 480, {}, {rect(0.06, 0.1, 0.22, 0.9), rect(0.39, 0, 0.22, 1), rect(0.72, 0.2, 0.22, 0.8)}}},
        {"front coral",
         {A::Bottom, 240, 220, {}, {oval(0, 0.25, 0.5, 0.75), oval(0.3, 0, 0.45, 1), oval(0.6, 0.3, 0.4, 0.7)}}},
        {"stalagmite",
         {A::Bottom, 150, 320, {}, {rect(0.38, 0, 0.24, 0.3), rect(0.25, 0.3, 0.5, 0.35), rect(0.1, 0.65, 0.8, 0.35)}}},
        {"gold heap", {A::Bottom, 320, 120, {}, {oval(0, 0.1, 1, 1.6)}}},
        {"tyre stack", {A::Bottom, 170, 230, {}, {rect(0.05, 0, 0.9, 1)}}},
        {"big crate", {A::Bottom, 200, 180, {}, {rect(0, 0, 1, 1)}}},
        {"pendulum", {A::Top, 150, 500, {}, {rect(0.45, 0, 0.1, 0.72), oval(0, 0.68, 1, 0.32)}}},
        {"big cog", {A::Side, 280, 280, {}, {oval(0, 0, 1, 1)}}},
        {"counter", {A::Bottom, 480, 170, {}, {rect(0, 0, 1, 1)}}},
        {"lamp post",
         {A::Bottom, 120, 580, {}, {rect(0.4, 0.2, 0.2, 0.8), oval(0.1, 0, 0.8, 0.24), rect(0.3, 0.9, 0.4, 0.1)}}},
        {"flower box", {A::Bottom, 280, 120, {}, {rect(0, 0.45, 1, 0.55), oval(0, 0, 1, 0.7)}}},
        {"curtain", {A::Side, 150, 660, {}, {rect(0, 0, 0.75, 1), rect(0.75, 0, 0.25, 0.85)}}},
        {"footlights", {A::Bottom, 1024, 44, {}, {rect(0, 0, 1, 1)}}},
        {"front desk",
         {A::Bottom, 300, 170, {}, {rect(0, 0, 1, 0.22), rect(0.03, 0.2, 0.2, 0.8), rect(0.77, 0.2, 0.2, 0.8)}}},
        {"armchair back", {A::Bottom, 250, 210, {}, {oval(0, 0, 1, 0.7), rect(0, 0.35, 1, 0.65)}}},
        {"front books", {A::Bottom, 170, 170, {}, {rect(0.05, 0, 0.9, 1)}}},
        {"big plant", {A::Bottom, 200, 360, {}, {oval(0, 0, 1, 0.7), rect(0.25, 0.62, 0.5, 0.38)}}},
        {"sofa back",
         {A::Bottom, 440, 150, {}, {rect(0, 0.15, 1, 0.85), oval(0, 0, 0.2, 0.5), oval(0.8, 0, 0.2, 0.5)}}},
        {"front column", {A::Side, 130, 660, {}, {rect(0, 0, 1, 1)}}},
        {"palm",
         {A::Bottom, 250, 420, {}, {oval(0, 0, 1, 0.55), rect(0.4, 0.4, 0.2, 0.4), rect(0.25, 0.78, 0.5, 0.22)}}},
        {"front chair",
         {A::Bottom,
          180,
          280,
          {},
          {rect(0.1, 0, 0.8, 0.55), rect(0, 0.5, 1, 0.16), rect(0.05, 0.6, 0.12, 0.4), rect(0.83, 0.6, 0.12, 0.4)}}},
        {"platter", {A::Bottom, 260, 110, {}, {oval(0, 0.3, 1, 0.7), oval(0.2, 0, 0.6, 0.7)}}},
    };
    return specs;
}

// The solid parts of props, in fractions of their boxes: where the picture maker's drawing of the
// prop is surely opaque, so that what stands behind them there is hidden. A front prop without an
// entry is solid over its bodies; a middle prop without one hides nothing the placement counts on
// (its drawing is too thin or too random for that).
const std::map<std::string, std::vector<PropBody>>& solidParts()
{
    static const std::map<std::string, std::vector<PropBody>> parts = {
        // The middle layer.
        {"candy jar", {rect(0.06, 0.15, 0.88, 0.8), rect(0.24, 0.01, 0.52, 0.12)}},
        {"cupcake", {rect(0.16, 0.36, 0.68, 0.6), oval(0.28, 0.06, 0.44, 0.4)}},
        {"gumdrops", {rect(0.11, 0.28, 0.78, 0.7), rect(0.06, 0.6, 0.88, 0.38)}},
        {"toffee vat", {rect(0.05, 0.07, 0.9, 0.9)}},
        {"pine", {rect(0.4, 0.22, 0.2, 0.58), rect(0.26, 0.52, 0.48, 0.26)}},
        {"snowman", {oval(0.07, 0.48, 0.86, 0.5), oval(0.22, 0.1, 0.56, 0.38), rect(0.3, 0.01, 0.4, 0.12)}},
        {"sled", {rect(0.08, 0.31, 0.78, 0.16)}},
        {"drift", {oval(0.02, 0.28, 0.56, 1.24), oval(0.37, 0.13, 0.61, 1.34)}},
        {"log pile", {rect(0.23, 0.17, 0.75, 0.36), rect(0.07, 0.56, 0.86, 0.38)}},
        {"well", {rect(0.05, 0.53, 0.9, 0.45), rect(0.12, 0.06, 0.76, 0.08)}},
        {"haybale", {rect(0.03, 0.07, 0.94, 0.9)}},
        {"wheelbarrow", {rect(0.13, 0.22, 0.48, 0.36), rect(0.02, 0.62, 0.28, 0.26)}},
        {"bench", {rect(0.02, 0.02, 0.96, 0.07), rect(0.02, 0.17, 0.96, 0.07), rect(0.02, 0.41, 0.96, 0.07)}},
        {"flower bed", {rect(0.08, 0.56, 0.84, 0.34)}},
        {"log", {rect(0.07, 0.09, 0.86, 0.82)}},
        {"pebble", {oval(0.03, 0.13, 0.94, 0.88)}},
        {"fern", {rect(0.42, 0.55, 0.16, 0.3)}},
        {"clover", {rect(0.05, 0.23, 0.9, 0.08), rect(0.22, 0.36, 0.56, 0.1)}},
        {"coral",
         {rect(0.11, 0.42, 0.08, 0.56), rect(0.29, 0.42, 0.08, 0.56), rect(0.47, 0.42, 0.08, 0.56),
          rect(0.65, 0.42, 0.08, 0.56), rect(0.83, 0.42, 0.08, 0.56)}},
        {"rock", {rect(0.04, 0.55, 0.93, 0.44), rect(0.1, 0.38, 0.84, 0.6), oval(0.2, 0.12, 0.66, 0.56)}},
        {"amphora", {oval(0.05, 0.2, 0.9, 0.78), rect(0.34, 0.01, 0.32, 0.22)}},
        {"shipwreck", {rect(0.06, 0.37, 0.84, 0.5)}},
        {"chest", {rect(0.05, 0.08, 0.9, 0.9)}},
        {"coin heap", {oval(0.02, 0.23, 0.96, 1.54)}},
        {"barrel", {rect(0.06, 0.08, 0.88, 0.86)}},
        {"sack", {oval(0.05, 0.26, 0.9, 0.73), rect(0.34, 0.03, 0.32, 0.24), oval(0.2, 0.16, 0.6, 0.3)}},
        {"car wreck",
         {rect(0.03, 0.46, 0.94, 0.33), rect(0.32, 0.1, 0.42, 0.38), oval(0.11, 0.76, 0.16, 0.22),
          oval(0.7, 0.76, 0.16, 0.22)}},
        {"tyres", {rect(0.06, 0.14, 0.88, 0.84)}},
        {"crate", {rect(0.02, 0.02, 0.96, 0.96)}},
        {"oil drum", {rect(0.03, 0.05, 0.94, 0.9)}},
        {"cogs", {rect(0.08, 0.47, 0.8, 0.13)}},
        {"workbench", {rect(0.02, 0.2, 0.96, 0.09)}},
        {"beam", {rect(0.12, 0.0, 0.76, 1.0)}},
        {"boxes", {rect(0.21, 0.02, 0.58, 0.4), rect(0.02, 0.44, 0.96, 0.56)}},
        {"suitcase", {rect(0.02, 0.12, 0.96, 0.86)}},
        {"coat rack", {rect(0.16, 0.12, 0.3, 0.46)}},
        {"shop front", {rect(0.0, 0.0, 1.0, 1.0)}},
        {"mailbox", {rect(0.06, 0.1, 0.88, 0.4), rect(0.36, 0.5, 0.28, 0.5)}},
        {"throne", {rect(0.12, 0.02, 0.76, 0.66), rect(0.02, 0.55, 0.96, 0.12)}},
        {"flat tree", {oval(0.06, 0.06, 0.88, 0.5), rect(0.46, 0.55, 0.1, 0.42)}},
        {"desk", {rect(0.02, 0.1, 0.96, 0.12), rect(0.06, 0.2, 0.26, 0.78)}},
        {"bookshelf", {rect(0.02, 0.02, 0.96, 0.96)}},
        {"reading table", {rect(0.02, 0.09, 0.96, 0.13)}},
        {"armchair",
         {rect(0.13, 0.04, 0.74, 0.4), rect(0.02, 0.33, 0.96, 0.36), rect(0.01, 0.66, 0.19, 0.2),
          rect(0.8, 0.66, 0.19, 0.2)}},
        {"book pile", {rect(0.05, 0.01, 0.78, 0.48), rect(0.15, 0.52, 0.8, 0.46)}},
        {"sofa",
         {rect(0.06, 0.06, 0.88, 0.6), rect(0.0, 0.3, 1.0, 0.36), rect(0.0, 0.6, 0.13, 0.28),
          rect(0.87, 0.6, 0.13, 0.28)}},
        {"side table", {rect(0.02, 0.1, 0.96, 0.09)}},
        {"floor lamp", {rect(0.22, 0.05, 0.56, 0.23)}},
        {"potted plant", {rect(0.27, 0.64, 0.46, 0.34)}},
        {"piano", {rect(0.0, 0.0, 1.0, 0.79)}},
        {"column", {rect(0.13, 0.0, 0.74, 1.0), rect(0.0, 0.0, 1.0, 0.07), rect(0.0, 0.93, 1.0, 0.07)}},
        {"chairs", {rect(0.16, 0.01, 0.68, 0.58), rect(0.06, 0.5, 0.88, 0.09)}},
        {"cake table", {rect(0.0, 0.46, 1.0, 0.54), rect(0.32, 0.08, 0.36, 0.36)}},
        {"dancers", {rect(0.21, 0.06, 0.16, 0.9), rect(0.55, 0.2, 0.25, 0.78)}},
        {"long table", {rect(0.0, 0.16, 1.0, 0.18)}},
        // The front layer, where its drawing leaves gaps in its bodies.
        {"candy cane", {rect(0.76, 0.14, 0.22, 0.86), rect(0.12, 0.05, 0.74, 0.05)}},
        {"pine branch", {oval(0.12, 0.32, 0.5, 0.3), rect(0.5, 0.45, 0.3, 0.25)}},
        {"big fern", {rect(0.39, 0.32, 0.2, 0.48)}},
        // Its blades stand where its details fall: nothing of it is surely solid.
        {"grass blades", {}},
        {"stalagmite", {rect(0.43, 0.12, 0.14, 0.18), rect(0.3, 0.32, 0.4, 0.33), rect(0.15, 0.66, 0.7, 0.34)}},
        {"flower box", {rect(0.0, 0.46, 1.0, 0.54)}},
        {"big plant", {rect(0.26, 0.64, 0.48, 0.36), oval(0.32, 0.18, 0.36, 0.4)}},
        {"palm", {rect(0.26, 0.79, 0.48, 0.21), rect(0.41, 0.42, 0.18, 0.38), oval(0.36, 0.18, 0.28, 0.26)}},
        {"big cog",
         {rect(0.12, 0.14, 0.76, 0.24), rect(0.12, 0.62, 0.76, 0.24), rect(0.05, 0.38, 0.24, 0.24),
          rect(0.71, 0.38, 0.24, 0.24)}},
    };
    return parts;
}

// The middle props whose drawing keeps close to their solid parts: their outline is those parts
// and a little round them. Any other middle prop may reach anywhere in its box.
bool isCompact(const std::string& kind)
{
    static const std::set<std::string> compact = {
        "candy jar", "gumdrops",  "toffee vat", "snowman", "drift",     "log pile", "haybale",    "log",
        "pebble",    "rock",      "amphora",    "chest",   "coin heap", "barrel",   "sack",       "car wreck",
        "tyres",     "crate",     "oil drum",   "beam",    "boxes",     "suitcase", "shop front", "bookshelf",
        "armchair",  "book pile", "sofa",       "piano",   "column"};
    return compact.count(kind) > 0;
}

const PropSpec& specOf(const std::string& kind)
{
    static const PropSpec fallback{Anchor::Ground, 150, 150, {}, {}};
    const auto& specs = propSpecs();
    auto found = specs.find(kind);
    return found == specs.end() ? fallback : found->second;
}

// The size an item takes where it rests: smaller far back, larger near the front.
double depthScale(double base, double horizon)
{
    const double t = std::clamp((base - horizon) / (kFieldBottom - horizon), 0.0, 1.0);
    return 0.8 + 0.38 * t;
}

PlannedProp makeProp(const std::string& kind, int layer, const Box& box, bool flip, Dice& dice)
{
    PlannedProp prop;
    prop.kind = kind;
    prop.layer = layer;
    prop.box = box;
    prop.flip = flip;
    prop.seed = dice.next();
    prop.bodies = specOf(kind).bodies;
    if (prop.bodies.empty() && layer == 2)
        prop.bodies.push_back(rect(0, 0, 1, 1));
    const auto& parts = solidParts();
    auto solid = parts.find(kind);
    if (solid != parts.end())
        prop.solid = solid->second;
    else if (layer == 2)
        prop.solid = prop.bodies;
    return prop;
}

// Whether a point lies in one of the bodies of a box, mirrored or not.
bool inBodies(const std::vector<PropBody>& bodies, const Box& box, bool flip, double px, double py)
{
    if (!box.contains(px, py))
        return false;
    double u = (px - box.x) / box.w;
    const double v = (py - box.y) / box.h;
    if (flip)
        u = 1 - u;
    for (const PropBody& body : bodies) {
        if (body.round) {
            const double dx = (u - body.x - body.w / 2) / (body.w / 2), dy = (v - body.y - body.h / 2) / (body.h / 2);
            if (dx * dx + dy * dy <= 1)
                return true;
        } else if (u >= body.x && u < body.x + body.w && v >= body.y && v < body.y + body.h) {
            return true;
        }
    }
    return false;
}

// Props of the back layer: bands across the whole width first, then things on the far wall or
// standing along the horizon, spread apart.
void planBack(ScenePlan& plan, const Layer& layer, Dice& dice)
{
    std::vector<std::string> spread;
    for (const std::string& kind : layer.props) {
        const PropSpec& spec = specOf(kind);
        if (spec.anchor == Anchor::Band) {
            const double h = spec.h * dice.range(0.9, 1.1);
            const double bottom = kind == "stalactites"  ? h
                                  : kind == "light rays" ? plan.horizon + 20
                                                         : plan.horizon + 12;
            plan.props.push_back(makeProp(kind, 0, {0, bottom - h, kScreenW, h}, dice.chance(0.5), dice));
        } else {
            spread.push_back(kind);
        }
    }
    if (spread.empty())
        return;
    const double slot = kScreenW / spread.size();
    for (size_t i = 0; i < spread.size(); ++i) {
        const PropSpec& spec = specOf(spread[i]);
        const double scale = dice.range(0.9, 1.1);
        const double w = spec.w * scale, h = spec.h * scale;
        const double cx = slot * (i + 0.5) + dice.range(-0.2, 0.2) * slot;
        double y = plan.horizon + 10 - h;
        if (spec.anchor == Anchor::Wall)
            y = std::clamp(dice.range(60.0, plan.horizon - h - 30), 40.0, std::max(40.0, plan.horizon - h - 10));
        plan.props.push_back(makeProp(spread[i], 0, {std::clamp(cx - w / 2, -w * 0.2, kScreenW - w * 0.8), y, w, h},
                                      dice.chance(0.5), dice));
    }
}

// Props of the middle layer stand on the ground in three rows over the whole width, the far ones
// higher and smaller, each row's props apart from one another and the rows staggered. They are
// kept by depth, the order the layer draws them in.
void planMiddle(ScenePlan& plan, const Layer& layer, Dice& dice)
{
    if (layer.props.empty())
        return;
    std::vector<PlannedProp> props;
    size_t next = dice.next() % layer.props.size();
    const double depth = kFieldBottom - plan.horizon;
    for (int row = 0; row < 3; ++row) {
        const int count = row == 2 ? 3 : 4;
        const double slot = kScreenW / count;
        for (int i = 0; i < count; ++i) {
            const std::string& kind = layer.props[next++ % layer.props.size()];
            const PropSpec& spec = specOf(kind);
            const double foot = plan.horizon + depth * (0.12 + row * 0.33) + dice.range(-0.06, 0.06) * depth;
            const double scale = depthScale(foot, plan.horizon) * dice.range(0.9, 1.05);
            const double w = spec.w * scale, h = spec.h * scale;
            const double cx = slot * (i + 0.5 + (row % 2 ? 0.5 : 0)) + dice.range(-0.2, 0.2) * slot;
            props.push_back(makeProp(kind, 1, {std::clamp(cx - w / 2, -w * 0.3, kScreenW - w * 0.7), foot - h, w, h},
                                     dice.chance(0.5), dice));
        }
    }
    std::stable_sort(props.begin(), props.end(),
                     [](const PlannedProp& a, const PlannedProp& b) { return a.depth() < b.depth(); });
    plan.props.insert(plan.props.end(), props.begin(), props.end());
}

bool hitsHud(const Box& box)
{
    for (const Box& hud : hudAreas())
        if (box.intersects(hud))
            return true;
    return false;
}

// Props of the front layer: at the left, the right and somewhere between, each standing on the
// bottom edge, at a side or hanging from the top, where it hides the portals of the middle layer
// least. A place with more front pieces sets two more between them, a little smaller and sunk a
// little below the field's edge, clear of every portal and of the other front pieces.
void planFront(ScenePlan& plan, const Layer& layer, Dice& dice)
{
    const double zones[5][2] = {{0.0, 0.14}, {0.84, 0.98}, {0.32, 0.62}, {0.17, 0.29}, {0.67, 0.8}};
    const size_t firstFront = plan.props.size();
    for (size_t i = 0; i < layer.props.size() && i < 5; ++i) {
        const std::string& kind = layer.props[i];
        const PropSpec& spec = specOf(kind);
        const bool extra = i >= 3;
        const double scale = extra ? dice.range(0.72, 0.88) : dice.range(0.9, 1.08);
        const double w = spec.w * scale, h = spec.h * scale;
        Box best{};
        double bestOverlap = 1e18;
        for (int attempt = 0; attempt < 12; ++attempt) {
            Box box{dice.range(zones[i][0], zones[i][1]) * kScreenW - w / 2, 0, w, h};
            if (spec.anchor == Anchor::Bottom)
                box.y = 668 - h * (extra ? dice.range(0.8, 0.92) : 1.0);
            else if (spec.anchor == Anchor::Side)
                box = {i == 1 ? kScreenW - w * 0.85 : -w * 0.15, kind == "big cog" ? dice.range(260, 420) : 668 - h, w,
                       h};
            else
                box = {dice.range(0.25, 0.75) * kScreenW - w / 2, -h * 0.08, w, h};
            if (spec.w >= kScreenW)
                box.x = 0;
            auto shared = [&box](const Box& other) {
                return box.intersects(other) ? (std::min(box.right(), other.right()) - std::max(box.x, other.x)) *
                                                   (std::min(box.bottom(), other.bottom()) - std::max(box.y, other.y))
                                             : 0.0;
            };
            double overlap = 0;
            for (int k = 0; k < 4; k += extra ? 1 : 2)
                overlap += shared(plan.portals[k]);
            if (extra)
                for (size_t k = firstFront; k < plan.props.size(); ++k)
                    overlap += 0.5 * shared(plan.props[k].box);
            if (overlap < bestOverlap) {
                bestOverlap = overlap;
                best = box;
            }
        }
        plan.props.push_back(makeProp(kind, 2, best, i == 1 || (extra && dice.chance(0.5)), dice));
    }
}

// The four portals: one in each quarter of the field, clear of the HUD.
void planPortals(ScenePlan& plan, Dice& dice)
{
    const Box zones[4] = {{150, 70, 220, 150}, {560, 80, 280, 140}, {30, 300, 280, 130}, {560, 290, 260, 130}};
    // The next location's portal is not always the one at the top left.
    const int turn = static_cast<int>(dice.next() % 4);
    for (int k = 0; k < 4; ++k) {
        const Box& zone = zones[(k + turn) % 4];
        Box box{std::round(zone.x + dice.range(0, zone.w - 160)), std::round(zone.y + dice.range(0, zone.h - 120)), 160,
                120};
        for (int tries = 0; tries < 20 && hitsHud(box); ++tries)
            box.y += 10;
        plan.portals[k] = box;
    }
}

// The clutter of the middle layer: small things spread evenly over the ground (a jittered grid,
// so that no stretch of it is bare and none a heap), the nearer lower and larger, and a few on the
// tops of the layer's props, lying on them.
void planClutter(ScenePlan& plan, Dice& dice)
{
    const double top = plan.horizon + 12, bottom = 652;
    const int rows = 8, columns = 16;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            if (dice.chance(0.25))
                continue;
            const double y = top + (bottom - top) * (row + dice.unit()) / rows;
            const double x = kScreenW * (column + dice.unit()) / columns;
            const double t = (y - plan.horizon) / (bottom - plan.horizon);
            PlannedClutter thing;
            thing.x = std::clamp(x, 12.0, kScreenW - 12);
            thing.y = y;
            thing.size = (6 + 11 * t) * dice.range(0.85, 1.25);
            thing.depth = y;
            thing.seed = dice.next();
            plan.clutter.push_back(thing);
        }
    for (const PlannedProp& prop : plan.props) {
        if (prop.layer != 1)
            continue;
        const double scale = depthScale(prop.box.bottom(), plan.horizon);
        for (const Surface& s : specOf(prop.kind).surfaces) {
            const double x0 = prop.flip ? 1 - s.x1 : s.x0, x1 = prop.flip ? 1 - s.x0 : s.x1;
            const double width = (x1 - x0) * prop.box.w;
            for (int k = 0; k < static_cast<int>(width / 55); ++k) {
                PlannedClutter thing;
                thing.x = prop.box.x + (x0 + (x1 - x0) * dice.range(0.1, 0.9)) * prop.box.w;
                thing.size = 8 * scale * dice.range(0.85, 1.2);
                thing.y = prop.box.y + s.y * prop.box.h - thing.size * 0.3;
                // Drawn over the prop, under what is put on it.
                thing.depth = prop.depth() + 0.25;
                thing.seed = dice.next();
                plan.clutter.push_back(thing);
            }
        }
    }
}

void sortClutter(ScenePlan& plan)
{
    std::stable_sort(plan.clutter.begin(), plan.clutter.end(),
                     [](const PlannedClutter& a, const PlannedClutter& b) { return a.depth < b.depth; });
}

// A clutter thing's box: it is drawn about its point, a little wider than high.
Box clutterBox(const PlannedClutter& thing)
{
    return {thing.x - thing.size * 1.2, thing.y - thing.size, thing.size * 2.4, thing.size * 2};
}

// A thing's box: the square its drawing keeps to.
Box thingBox(const PlannedThing& thing)
{
    const double half = itemSide(thing.size, thing.turn) / 2.0;
    return {thing.x - half, thing.y - half, half * 2, half * 2};
}

// An item or a thing as the placement sees it: its outline at its size and turn, or a disc about
// as large when its outline is not known.
struct Figure {
    const std::vector<uint8_t>* outline = nullptr;
    double size = 0, turn = 0;
    double turnCos = 1, turnSin = 0; // of the turn back from the screen

    Figure(const std::vector<uint8_t>* outline_, double size_, double turn_)
        : outline(outline_), size(size_), turn(turn_), turnCos(std::cos(-turn_ * 3.14159265358979323846 / 180)),
          turnSin(std::sin(-turn_ * 3.14159265358979323846 / 180))
    {
    }

    // The cell of the outline under the point, this far from the middle on the screen; -1 off it.
    int cellAt(double dx, double dy) const
    {
        // The picture maker turns the shape about its middle and scales 100 units to 0.92 of its
        // size: back from the screen into those units.
        const double unit = size * 0.92 / 100;
        const double u = (dx * turnCos - dy * turnSin) / unit + 50, v = (dx * turnSin + dy * turnCos) / unit + 50;
        const int side = ItemOutlines::kSide;
        const int col = static_cast<int>(std::floor(u * side / 100)),
                  row = static_cast<int>(std::floor(v * side / 100));
        return col >= 0 && row >= 0 && col < side && row < side ? row * side + col : -1;
    }

    // Whether the point, this far from the middle on the screen, is solid.
    bool solidAt(double dx, double dy) const
    {
        if (!outline)
            return dx * dx + dy * dy <= size * size * 0.42 * 0.42;
        const int cell = cellAt(dx, dy);
        return cell >= 0 && (*outline)[static_cast<size_t>(cell)];
    }
};

bool hiddenAt(const ScenePlan& plan, double x, double y, double depth);

// The box round an item's drawing on the screen, its middle at (cx, cy): as the check finds it
// round the solid pixels of its picture.
Box drawnBox(const Figure& figure, double cx, double cy)
{
    if (!figure.outline) {
        const double r = figure.size * 0.42;
        return {cx - r, cy - r, 2 * r, 2 * r};
    }
    const int side = ItemOutlines::kSide;
    const double unit = figure.size * 0.92 / 100 * (100.0 / side);
    const double c = std::cos(figure.turn * 3.14159265358979323846 / 180),
                 s = std::sin(figure.turn * 3.14159265358979323846 / 180);
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (int row = 0; row < side; ++row)
        for (int col = 0; col < side; ++col) {
            if (!(*figure.outline)[static_cast<size_t>(row) * side + col])
                continue;
            for (double du : {0.0, 1.0})
                for (double dv : {0.0, 1.0}) {
                    const double u = (col + du - side / 2.0) * unit, v = (row + dv - side / 2.0) * unit;
                    const double x = cx + u * c - v * s, y = cy + u * s + v * c;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        }
    return right >= left ? Box{left, top, right - left, bottom - top} : Box{cx, cy, 0, 0};
}

// The things of about its size round an item, as the check counts them round its drawing.
int thingsRound(const ScenePlan& plan, const Figure& figure, double cx, double cy)
{
    const Box box = drawnBox(figure, cx, cy);
    return thingsNear(plan, box, std::max(box.w, box.h), [&plan](double x, double y) { return hiddenAt(plan, x, y, 1e9); });
}

// How much of an item what stands before it hides, from a grid of points over its outline: surely
// (on the solid parts of the front props and of the middle layer's props deeper than it, and on
// the things deeper than it) and at most (anywhere within the props' outlines); how much of the
// part that tells what it is is surely hidden; whether its middle is clear; and how far across its
// part outside every outline reaches.
struct CoverEstimate {
    double sure = 0, most = 0, clearAcross = 0, telling = 0;
    double tellingMost = 0; // the part of what tells what it is within what may stand before it
    bool middleClear = true;
};

struct Coverers {
    std::vector<const PlannedProp*> props;
    std::vector<std::pair<const PlannedThing*, Figure>> things;
};

Coverers coverersOf(const ScenePlan& plan, const Box& square, double depth, const ItemOutlines* outlines,
                    const std::vector<size_t>& cleared)
{
    Coverers out;
    for (const PlannedProp& prop : plan.props)
        if ((prop.layer == 2 || (prop.layer == 1 && prop.depth() > depth)) && prop.box.intersects(square))
            out.props.push_back(&prop);
    for (const PlannedThing& thing : plan.things)
        if (thing.depth > depth && thingBox(thing).intersects(square) &&
            std::find(cleared.begin(), cleared.end(), static_cast<size_t>(&thing - plan.things.data())) ==
                cleared.end())
            out.things.push_back(
                {&thing, Figure{outlines ? &outlines->outlineOf(thing.shape) : nullptr, thing.size, thing.turn}});
    return out;
}

// The grid the cover of an item is counted on: finer for an item shown whole, whose telling part
// may be small (a key's bit).
int coverSteps(bool shown)
{
    return shown ? 27 : 15;
}

CoverEstimate estimateCover(const ScenePlan& plan, double cx, double cy, const Figure& figure, double depth,
                            const ItemOutlines* outlines = nullptr, const std::vector<uint8_t>* telling = nullptr,
                            const std::vector<size_t>& cleared = {}, int steps = coverSteps(false))
{
    CoverEstimate out;
    const double half = itemSide(figure.size, figure.turn) / 2.0;
    const Coverers before = coverersOf(plan, {cx - half, cy - half, half * 2, half * 2}, depth, outlines, cleared);
    auto underThing = [&](double px, double py) {
        for (const auto& [thing, shape] : before.things)
            if (shape.solidAt(px - thing->x, py - thing->y))
                return true;
        return false;
    };
    auto reaches = [&](double px, double py) {
        for (const PlannedProp* prop : before.props)
            if (prop->mayCover(px, py))
                return true;
        return underThing(px, py);
    };
    auto hides = [&](double px, double py) {
        for (const PlannedProp* prop : before.props)
            if (prop->covers(px, py))
                return true;
        return underThing(px, py);
    };
    int total = 0, sure = 0, most = 0, tells = 0, toldHidden = 0, toldReached = 0;
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    const double pad = steps > coverSteps(false) ? 3.0 : 0.0;
    for (int i = 0; i < steps; ++i)
        for (int j = 0; j < steps; ++j) {
            const double dx = half * ((i + 0.5) * 2.0 / steps - 1), dy = half * ((j + 0.5) * 2.0 / steps - 1);
            if (!figure.solidAt(dx, dy))
                continue;
            const double px = cx + dx, py = cy + dy;
            ++total;
            const bool hidden = hides(px, py);
            const bool reached = hidden || reaches(px, py);
            sure += hidden;
            if (telling && figure.outline) {
                const int cell = figure.cellAt(dx, dy);
                if (cell >= 0 && (*telling)[static_cast<size_t>(cell)]) {
                    // On the finer grid, what covers the telling part's edge counts too: a
                    // thing's outline is a little larger drawn than counted.
                    bool told = hidden;
                    for (const auto& [ox, oy] : {std::pair{-pad, 0.0}, {pad, 0.0}, {0.0, -pad}, {0.0, pad}})
                        told = told || hides(px + ox, py + oy);
                    ++tells;
                    toldHidden += told;
                    toldReached += told || reached;
                }
            }
            if (reached) {
                ++most;
            } else {
                left = std::min(left, px);
                right = std::max(right, px);
                top = std::min(top, py);
                bottom = std::max(bottom, py);
            }
        }
    out.sure = total ? double(sure) / total : 0;
    out.most = total ? double(most) / total : 0;
    out.telling = tells ? double(toldHidden) / tells : 0;
    out.tellingMost = tells ? double(toldReached) / tells : 0;
    out.clearAcross = right >= left ? std::max(right - left, bottom - top) + half * 2 / steps : 0;
    out.middleClear = !hides(cx, cy);
    return out;
}

// How far, at most, a seen point of an item lies clear all round of what stands before it (up to
// reach), counted as the check counts it on the pixels: over a grid of whole pixels round the
// item, each marked where a solid part of a thing before it lies or anywhere within a front
// prop's outline, the seen points of the item's outline are measured to the nearest marked one.
// What shows of an item that reaches little is a strip along a cover's edge or a few points
// between a chair's legs, not a part a careful look can name.
double seenReach(const ScenePlan& plan, double cx, double cy, const Figure& figure, double depth,
                 const ItemOutlines* outlines, double reach)
{
    const int half = static_cast<int>(std::ceil(itemSide(figure.size, figure.turn) / 2.0));
    const int r = static_cast<int>(std::ceil(reach));
    const int side = 2 * (half + r) + 1;
    const double left = std::floor(cx) - half - r, top = std::floor(cy) - half - r;
    const Coverers before = coverersOf(plan, {left, top, double(side), double(side)}, depth, outlines, {});
    std::vector<uint8_t> covered(static_cast<size_t>(side) * side, 0);
    for (int row = 0; row < side; ++row)
        for (int col = 0; col < side; ++col) {
            const double px = left + col + 0.5, py = top + row + 0.5;
            bool hit = false;
            for (const PlannedProp* prop : before.props)
                if (prop->layer == 2 ? prop->mayCover(px, py) : prop->covers(px, py)) {
                    hit = true;
                    break;
                }
            for (size_t k = 0; !hit && k < before.things.size(); ++k)
                hit = before.things[k].second.solidAt(px - before.things[k].first->x, py - before.things[k].first->y);
            covered[static_cast<size_t>(row) * side + col] = hit;
        }
    double best = 0;
    for (int row = r; row < side - r; ++row)
        for (int col = r; col < side - r; ++col) {
            const double px = left + col + 0.5, py = top + row + 0.5;
            if (covered[static_cast<size_t>(row) * side + col] || !figure.solidAt(px - cx, py - cy))
                continue;
            const double nearest = clearOfCover(col, row, reach, [&](int c, int rr) {
                return covered[static_cast<size_t>(rr) * side + c] != 0;
            });
            best = std::max(best, nearest);
            if (best >= reach)
                return best;
        }
    return best;
}

// The depth the planner gives what is seen of an item: a notch over what the check holds, as the
// outlines it counts on are not quite the drawn ones.
constexpr double kWantedSeenDepth = kMinSeenDepth + 1;

bool seenDeep(const ScenePlan& plan, double cx, double cy, const Figure& figure, double depth,
              const ItemOutlines* outlines, double reach)
{
    return seenReach(plan, cx, cy, figure, depth, outlines, reach) >= reach;
}

Box pictureBox(double cx, double cy, double size, double turn)
{
    const double side = itemSide(size, turn);
    return {std::round(cx - side / 2), std::round(cy - side / 2), side, side};
}

// Where things and items may rest besides the open ground: the tops of props, wide enough and
// below the top of the screen. Depth: the item's place among the middle layer's things, just
// before the prop it rests on (behind everything for the back layer's props).
constexpr double kBehindAll = -1;

struct Surface2 {
    double x0, x1, y; // on the screen
    double scale;     // the size of what rests there against the usual size
    double depth;
    int prop;         // its index among the plan's props
};

// The props whose tops stand before a window pane, which glows at night: an item there would
// stand out against the light.
bool beforePane(const std::string& kind)
{
    return kind == "window" || kind == "city window" || kind == "shop front";
}

std::vector<Surface2> surfacesOf(const ScenePlan& plan)
{
    std::vector<Surface2> out;
    for (size_t i = 0; i < plan.props.size(); ++i) {
        const PlannedProp& prop = plan.props[i];
        if (prop.layer == 2 || (plan.night && beforePane(prop.kind)))
            continue;
        for (const Surface& s : specOf(prop.kind).surfaces) {
            const double x0 = prop.flip ? 1 - s.x1 : s.x0, x1 = prop.flip ? 1 - s.x0 : s.x1;
            const double y = prop.box.y + s.y * prop.box.h;
            const double scale = prop.layer == 0 ? 0.8 : std::min(depthScale(prop.box.bottom(), plan.horizon), 1.05);
            if ((x1 - x0) * prop.box.w > 50 && y > 70)
                out.push_back({prop.box.x + x0 * prop.box.w, prop.box.x + x1 * prop.box.w, y, scale,
                               prop.layer == 0 ? kBehindAll : prop.depth() + 0.5, static_cast<int>(i)});
        }
    }
    return out;
}

bool hitsPortal(const ScenePlan& plan, const Box& box, double margin)
{
    return std::any_of(std::begin(plan.portals), std::end(plan.portals), [&](const Box& portal) {
        return box.intersects({portal.x - margin, portal.y - margin, portal.w + 2 * margin, portal.h + 2 * margin});
    });
}

// Whether a point of the screen lies under the solid part of a front prop, or of a middle prop
// that stands before that depth.
bool hiddenAt(const ScenePlan& plan, double x, double y, double depth)
{
    for (const PlannedProp& prop : plan.props)
        if ((prop.layer == 2 || (prop.layer == 1 && prop.depth() > depth)) && prop.covers(x, y))
            return true;
    return false;
}

// The looks of the place's things, in the order it names them.
std::vector<const ThingLook*> looksOf(const World& world, const Location& place)
{
    std::vector<const ThingLook*> looks;
    for (const std::string& shape : place.things)
        if (const ThingLook* look = world.thingLook(shape))
            looks.push_back(look);
    return looks;
}

// The place's things at the items' scale: rows of them along the tops of its props (shelves,
// tables, sills) and a floor strewn with them, the nearer lower and larger, none where the portals
// open, the HUD stands or a prop before it would hide it. Each takes one of the place's shapes.
void planThings(ScenePlan& plan, const World& world, const Location& place, Dice& dice)
{
    const std::vector<const ThingLook*> looks = looksOf(world, place);
    if (looks.empty())
        return;
    // The shapes are dealt in turn from a shuffled deck, so that each comes up about as often.
    std::vector<size_t> deck;
    size_t dealt = 0;
    auto nextLook = [&]() -> const ThingLook& {
        if (dealt == deck.size()) {
            deck.resize(looks.size());
            for (size_t i = 0; i < deck.size(); ++i)
                deck[i] = i;
            for (size_t i = deck.size(); i > 1; --i)
                std::swap(deck[i - 1], deck[dice.next() % i]);
            dealt = 0;
        }
        return *looks[deck[dealt++]];
    };
    auto lay = [&](double x, double foot, double scale, double depth, int support) {
        const ThingLook& look = nextLook();
        PlannedThing thing;
        thing.shape = look.shape;
        thing.size = std::clamp(kItemSize * scale * look.size * dice.range(0.85, 1.15), kSmallestThing, kLargestThing);
        thing.turn = dice.chance(0.2) ? dice.range(30, 70) * (dice.chance(0.5) ? 1 : -1) : dice.range(-20, 20);
        thing.x = x;
        thing.y = foot - thing.size * 0.42;
        thing.depth = depth;
        thing.support = support;
        thing.colour = look.colours[dice.next() % look.colours.size()];
        thing.accent = look.accent;
        const Box box = thingBox(thing);
        const Box core{thing.x - thing.size * 0.25, thing.y - thing.size * 0.25, thing.size * 0.5, thing.size * 0.5};
        if (box.x < -box.w * 0.3 || box.right() > kScreenW + box.w * 0.3 || thing.y < 40 || thing.y > 650 ||
            hitsHud(core) || hitsPortal(plan, core, 6) || hiddenAt(plan, thing.x, thing.y, depth))
            return;
        plan.things.push_back(thing);
    };
    // Along the tops of the props, side by side and now and then one before another.
    for (const Surface2& top : surfacesOf(plan)) {
        double x = top.x0 + dice.range(0, 14);
        while (x < top.x1 - 12) {
            const double size = kItemSize * top.scale;
            if (!dice.chance(0.12))
                lay(x + size * 0.3, top.y + dice.range(-2, 4), top.scale, top.depth - 0.2 + dice.range(0, 0.4),
                    top.prop);
            x += size * dice.range(0.5, 0.8);
        }
    }
    // The floor, row by row from the back; each row a little before the one behind it.
    const double first = plan.horizon + 26, last = kFieldBottom - 4;
    for (double foot = first; foot <= last;) {
        const double scale = depthScale(foot, plan.horizon);
        const double step = kItemSize * scale * 0.72;
        for (double x = dice.range(0, step); x < kScreenW; x += step * dice.range(0.75, 1.1))
            if (!dice.chance(0.1)) {
                const double at = foot + dice.range(-6, 6);
                lay(x, at, scale, at, -1);
            }
        foot += kItemSize * scale * dice.range(0.34, 0.44);
    }
    std::stable_sort(plan.things.begin(), plan.things.end(),
                     [](const PlannedThing& a, const PlannedThing& b) { return a.depth < b.depth; });
}

// The props that give light at night, and where: a flame, a bulb or a lit window.
struct Glow {
    const char* kind;
    double x, y, radius, strength;
};

// The lights of the place: by day the sun (or its lamp) over an ambient daylight; by night the
// moon (or the place's lamp) and the props that glow, over a dark ambient light.
void planLamps(ScenePlan& plan, const Location& place)
{
    if (!plan.night) {
        plan.ambient = 0.92;
        plan.lamps.push_back({plan.lightX, std::max(plan.lightY, 0.0), 700, 0.16, true});
        return;
    }
    // Under water the water dims the night already: its things keep a little more light.
    plan.ambient = place.setting == "water" ? 0.5 : 0.46;
    plan.lamps.push_back({plan.lightX, std::max(plan.lightY, 40.0), 640, 0.2, false});
    static const Glow glows[] = {{"torch", 0.5, 0.2, 240, 0.5},         {"lamp post", 0.5, 0.12, 280, 0.55},
                                 {"floor lamp", 0.5, 0.14, 260, 0.5},   {"chandelier", 0.5, 0.5, 320, 0.45},
                                 {"window", 0.5, 0.6, 250, 0.3},        {"city window", 0.5, 0.6, 280, 0.3},
                                 {"shop front", 0.3, 0.45, 230, 0.4},   {"cottage", 0.72, 0.55, 220, 0.4},
                                 {"sweet factory", 0.5, 0.4, 220, 0.35}, {"footlights", 0.5, 0.0, 300, 0.4}};
    for (const PlannedProp& prop : plan.props)
        for (const Glow& glow : glows)
            if (prop.kind == glow.kind) {
                const double fx = prop.flip ? 1 - glow.x : glow.x;
                if (prop.kind == "footlights") {
                    for (double at : {0.15, 0.5, 0.85})
                        plan.lamps.push_back({prop.box.x + at * prop.box.w, prop.box.y, glow.radius, glow.strength,
                                              true});
                } else {
                    plan.lamps.push_back({prop.box.x + fx * prop.box.w, prop.box.y + glow.y * prop.box.h, glow.radius,
                                          glow.strength, true});
                }
            }
}

// A light for a place that has none of its own near the ground at night, in the half of the field
// away from the moon: a campfire on the ground out of doors, a bulb hanging from the ceiling
// within; clear of the portals.
void addNightLantern(ScenePlan& plan, const Location& place, Dice& dice)
{
    if (!plan.night)
        return;
    for (const Lamp& lamp : plan.lamps)
        if (lamp.warm && lamp.y > plan.horizon - 150)
            return;
    const bool outdoors = place.setting == "sky" || place.setting == "water";
    const std::string kind = outdoors ? "campfire" : "hanging bulb";
    const PropSpec& spec = specOf(kind);
    for (int attempt = 0; attempt < 50; ++attempt) {
        const double x = plan.lightX > kScreenW / 2 ? dice.range(180, 440) : dice.range(580, 840);
        const double y = outdoors ? dice.range(plan.horizon + 80, kFieldBottom - 60) - spec.h : dice.range(20, 90);
        const Box box{x - spec.w / 2, y, spec.w, spec.h};
        if ((hitsPortal(plan, box, 10) || hitsHud(box)) && attempt < 49)
            continue;
        plan.props.push_back(makeProp(kind, outdoors ? 1 : 0, box, false, dice));
        // The middle layer keeps its props by depth.
        std::stable_sort(plan.props.begin(), plan.props.end(), [](const PlannedProp& a, const PlannedProp& b) {
            return a.layer != b.layer ? a.layer < b.layer : a.layer == 1 && a.depth() < b.depth();
        });
        plan.lamps.push_back({x, outdoors ? y + spec.h * 0.45 : y + spec.h * 0.65 + 60, outdoors ? 260.0 : 360.0, 0.5,
                              true});
        return;
    }
}

// The middle part of an item's picture, where it is solid: no two items share theirs.
Box innerBox(double cx, double cy, double size)
{
    return Box{cx - size * 0.36, cy - size * 0.36, size * 0.72, size * 0.72};
}

// How much of an item is to hide behind what stands before it: well over a quarter, a part, or
// a little. The parts of a level's items are mixed.
enum class Hide { Much, Part, Little };

struct HideRange {
    double low, high;
};

HideRange rangeOf(Hide hide)
{
    switch (hide) {
    case Hide::Much:
        return {0.36, 0.52};
    case Hide::Part:
        return {0.25, 0.38};
    default:
        return {0.12, 0.23};
    }
}

// What an item is to be besides hidden: turned well over, hidden across the part that tells
// what it is, and by night in the dark or in the light.
struct ItemWish {
    Hide hide = Hide::Little;
    bool turned = false;
    bool acrossTelling = false;
    int light = 0; // -1 in the dark, 1 in the light, 0 either
};

struct Candidate {
    double cx = 0, cy = 0, size = 0, turn = 0, depth = 0;
    CoverEstimate cover;
    int near = 0;
    std::vector<size_t> cleared; // the things before it that make room for it
    const PlannedProp* restsOn = nullptr;
};

// The part of a disc beyond a chord at the height h (in radii) from its rim.
double segmentPart(double h)
{
    h = std::clamp(h, 0.0, 2.0);
    return (std::acos(1 - h) - (1 - h) * std::sqrt(2 * h - h * h)) / 3.14159265358979323846;
}

// The height (in radii) from the rim at which a chord cuts off that part of a disc.
double segmentHeight(double part)
{
    double low = 0, high = 2;
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2;
        (segmentPart(mid) < part ? low : high) = mid;
    }
    return (low + high) / 2;
}

// A body of a prop on the screen, mirrored as the prop is.
Box bodyBox(const PlannedProp& prop, const PropBody& body)
{
    const double x = prop.flip ? 1 - body.x - body.w : body.x;
    return {prop.box.x + x * prop.box.w, prop.box.y + body.y * prop.box.h, body.w * prop.box.w, body.h * prop.box.h};
}

// Where an item stands so that one of the solid parts of a prop before it hides about the part
// of it: behind the part's top edge, or beside its left or right edge. Chosen once, the aim gives
// the item's middle for any size.
struct Aim {
    Box body;
    bool round = false;
    int edge = 0;       // 0 the top, -1 the left side, 1 the right side
    double along = 0.5; // where along the edge, from its start to its end
    double part = 0;
    double cutHeight = 0; // the chord's height for that part, in radii

    bool middle(double size, double& cx, double& cy) const
    {
        const double r = size * 0.42, cut = cutHeight * r;
        if (edge == 0) {
            if (body.w < size * 0.8)
                return false;
            cx = body.x + body.w * along;
            double top = body.y;
            if (round) {
                const double t = 2 * along - 1;
                top = body.y + body.h / 2 - body.h / 2 * std::sqrt(std::max(0.0, 1 - t * t));
            }
            cy = top + cut - r;
            return true;
        }
        // Beside a side: the part must reach above and below the item.
        if (body.h < size * 1.05 || round)
            return false;
        cy = body.y + r + (body.h - 2 * r) * along;
        cx = edge < 0 ? body.x - r + cut : body.right() + r - cut;
        return true;
    }
};

Aim aimBehind(const PlannedProp& prop, double part, Dice& dice)
{
    Aim aim;
    const PropBody& body = prop.solid[dice.next() % prop.solid.size()];
    aim.body = bodyBox(prop, body);
    aim.round = body.round;
    aim.edge = dice.chance(0.6) ? 0 : dice.chance(0.5) ? -1 : 1;
    aim.along = aim.edge == 0 ? dice.range(0.2, 0.8) : dice.unit();
    aim.part = part;
    aim.cutHeight = segmentHeight(part);
    return aim;
}

// What the placement knows of an item while it looks for its place.
struct ItemToPlace {
    const ItemRequest* request = nullptr;
    const std::vector<uint8_t>* outline = nullptr;
    const std::vector<uint8_t>* telling = nullptr;
    std::vector<std::string> kin; // its look-alikes' shapes
    bool amongKin = false;        // laid beside one of its look-alikes
    double usualSize = 1;
    double solidShare = 0.5; // the part of its drawing's square that its outline fills
    bool shown = false;      // what tells it from its look-alikes stays whole in sight
    unsigned colour = 0;     // its own main colour
    unsigned heapColour = 0; // the colour of the place's coin heaps
    ItemWish wish;
    bool inSight = false; // placed again where a part of it shows, taking away none of the things
};

// Whether a thing's colour is near an item's own: laid on it, the item would melt into it there.
bool nearColour(unsigned a, unsigned b)
{
    return labDistance(a, b) < 30;
}

// The props heaped with coins, drawn in the first colour of the place's things.
bool isCoinHeap(const std::string& kind)
{
    return kind == "coin heap" || kind == "gold heap";
}

// The part of an item's outline that tells what it is. Mostly its thin parts standing out of its
// body; for a few shapes another part, in fractions of the picture's square: the top hat's crown
// and the middle of its brim, the umbrella's tip, shaft and hooked handle (not its canopy's
// sides), the key's bow and bit (not its shaft), the spoon's bowl and most of its handle, the
// teacup's rim and handle (not its saucer), the quill's plume, the ribbon's loops and knot, the storm cloud's belly with its bolt and rain, the locket's ring and the heart on its
// face (not the rim of its case, which a coin's edge matches), the crescent moon's two horns and
// the hollow between their tips (not its round back), the acorn's cap and stalk (not the nut below),
// the bell's lip with its clapper and the handle on its top, the boot's shaft with its instep
// (not its sole and toe, which a shoe has as well), the scallop's ribbed fan (not the ears of its
// hinge), the compass's face (not its lid), the fork's tines and neck (not its handle, which a
// knife's matches), the spinning top's spindle, shoulder and point, the vase's lip, neck and
// shoulders (not its body, which a jug's matches), the apple's stalk, leaf and dimpled top, and
// the bends of the scarf's curl with the hollows inside them (not its fringed ends).
std::vector<uint8_t> shownPart(const std::string& shape, const std::vector<uint8_t>& outline)
{
    static const std::map<std::string, std::vector<Box>> parts = {
        {"top hat", {{0, 0, 1, 0.62}, {0.3, 0.62, 0.4, 0.38}}},
        {"umbrella", {{0.3, 0, 0.4, 1}}},
        {"key", {{0, 0, 0.42, 1}, {0.66, 0.57, 0.34, 0.43}}},
        {"spoon", {{0, 0, 1, 0.78}}},
        {"teacup", {{0, 0.2, 1, 0.44}}},
        {"quill", {{0.5, 0, 0.5, 0.5}}},
        {"ribbon bow", {{0, 0.1, 1, 0.52}}},
        {"storm cloud", {{0, 0.58, 1, 0.42}}},
        {"locket", {{0.3, 0.14, 0.4, 0.66}}},
        {"crescent moon", {{0.36, 0, 0.4, 0.32}, {0.36, 0.68, 0.4, 0.32}}},
        {"acorn", {{0.1, 0, 0.8, 0.58}}},
        {"bell", {{0, 0.66, 1, 0.34}, {0.4, 0, 0.2, 0.22}}},
        {"boot", {{0.2, 0, 0.45, 0.74}, {0.6, 0.5, 0.3, 0.26}}},
        {"scallop", {{0.04, 0.3, 0.92, 0.5}}},
        {"compass", {{0.2, 0.44, 0.6, 0.52}}},
        {"fork", {{0.28, 0, 0.44, 0.58}}},
        {"spinning top", {{0.4, 0, 0.2, 0.3}, {0, 0.3, 1, 0.22}, {0.42, 0.78, 0.16, 0.22}}},
        {"vase", {{0.25, 0, 0.5, 0.42}}},
        {"apple", {{0.3, 0, 0.6, 0.36}}},
        {"scarf", {{0.2, 0.12, 0.66, 0.76}}},
    };
    const int side = ItemOutlines::kSide;
    const auto own = parts.find(shape);
    if (own == parts.end())
        return tellingPart(outline, side, side);
    std::vector<uint8_t> part(outline.size(), 0);
    for (int row = 0; row < side; ++row)
        for (int col = 0; col < side; ++col) {
            const double u = (col + 0.5) / side, v = (row + 0.5) / side;
            const size_t cell = static_cast<size_t>(row) * side + col;
            for (const Box& box : own->second)
                part[cell] = part[cell] || (outline[cell] && box.contains(u, v));
        }
    return part;
}

// The best of many tries at a place for an item among the place's things: beside one of them (one
// of its look-alikes when the place has some) on the ground or on a prop's top, behind a solid
// part of a prop, or anywhere on the ground; clear of the HUD, the screen's edges, the item list
// and the portals; with things of about its size all about it; hidden about as much as asked by
// what stands before it (the props and the things nearer than it), now across what tells what it
// is, never more than about half of it; apart from the items placed so far and out of their rows
// and columns; by night in the dark or in the light as wished; about as large as the usual item at
// its depth. A place given to the item is taken as it is.
Candidate placeItem(const ScenePlan& plan, const std::vector<Surface2>& surfaces, const std::vector<Box>& taken,
                    const std::vector<Box>& pictures, const std::vector<const PlannedProp*>& supports,
                    const ItemToPlace& item, const ItemOutlines& outlines, Dice& dice)
{
    const ItemRequest& request = *item.request;
    const HideRange range = rangeOf(item.wish.hide);
    std::vector<const PlannedProp*> coverers;
    for (const PlannedProp& prop : plan.props)
        if (!prop.solid.empty() && (prop.layer == 2 || (prop.layer == 1 && isCompact(prop.kind))))
            coverers.push_back(&prop);
    // The things it may lie beside: those in the open, where no prop before them may reach.
    std::vector<size_t> kinThings, openThings;
    for (size_t i = 0; i < plan.things.size(); ++i) {
        const PlannedThing& thing = plan.things[i];
        bool open = true;
        for (const PlannedProp& prop : plan.props)
            open = open && !((prop.layer == 2 || (prop.layer == 1 && prop.depth() > thing.depth)) &&
                             prop.mayCover(thing.x, thing.y));
        if (!open)
            continue;
        openThings.push_back(i);
        if (std::find(item.kin.begin(), item.kin.end(), thing.shape) != item.kin.end())
            kinThings.push_back(i);
    }
    std::vector<std::pair<double, double>> middles;
    for (const Box& other : pictures)
        middles.push_back({other.x + other.w / 2, other.y + other.h / 2});
    const double grid = gridScore(middles) * middles.size();
    Candidate best{};
    double bestScore = -1e18;
    // First among plenty of things and apart from the other items; should no such place be left,
    // smaller and among fewer things; then anywhere at all, though beside another item; and last
    // larger than the props about it.
    constexpr int kTries = 900;
    for (int attempt = 0; attempt < 4 * kTries; ++attempt) {
        const int phase = attempt / kTries;
        if (attempt % kTries == 0 && phase > 0 && bestScore > -1e17)
            break;
        const bool apart = phase < 2;
        Candidate c{};
        double scale = 1;
        bool sized = false;
        const PlannedProp* restsOn = nullptr;
        // Where there is no room, smaller.
        const double own = item.usualSize * dice.range(0.82, 1.2) * (phase == 0 ? 1.0 : 0.8);
        const int way = static_cast<int>(dice.next() % 20);
        if (request.fixed) {
            c.cx = request.x;
            c.cy = request.y;
            scale = depthScale(c.cy, plan.horizon);
        } else if (way < 12 && !openThings.empty()) {
            // Beside a thing, at its depth: among its look-alikes when it has some.
            const bool toKin = !item.wish.acrossTelling && !kinThings.empty() && way < 6;
            const PlannedThing& by = plan.things[toKin ? kinThings[dice.next() % kinThings.size()]
                                                       : openThings[dice.next() % openThings.size()]];
            const double side = (dice.chance(0.5) ? 1 : -1) * by.size * dice.range(0.35, 0.9);
            c.cx = by.x + side;
            if (by.support >= 0) {
                const PlannedProp& prop = plan.props[static_cast<size_t>(by.support)];
                restsOn = &prop;
                const double foot = by.y + by.size * 0.42 + dice.range(-2, 3);
                scale = prop.layer == 0 ? 0.8 : std::min(depthScale(prop.box.bottom(), plan.horizon), 1.05);
                c.size = std::clamp(kItemSize * scale * own, kSmallestItem, kLargestItem);
                c.cy = foot - c.size * 0.42;
                c.depth = by.depth + dice.range(-0.2, 0.2);
                sized = true;
            } else {
                const double foot = std::clamp(by.y + by.size * 0.42 + dice.range(-22, 22), plan.horizon + 30,
                                               kFieldBottom - 6);
                scale = depthScale(foot, plan.horizon);
                c.size = std::clamp(kItemSize * scale * own, kSmallestItem, kLargestItem);
                c.cy = foot - c.size * 0.42;
                c.depth = foot;
                sized = true;
            }
        } else if (way < 16 && item.wish.hide != Hide::Little && !coverers.empty()) {
            // Behind a prop that stands before it, about as much of it hidden as wanted.
            const double pick = std::sqrt(dice.unit());
            const PlannedProp& prop = *coverers[std::min(coverers.size() - 1, size_t(pick * coverers.size()))];
            const Aim aim = aimBehind(prop, dice.range(range.low + 0.02, range.high - 0.02), dice);
            c.size = std::clamp(kItemSize * own, kSmallestItem, kLargestItem);
            bool aimed = true;
            for (int round = 0; round < 3 && aimed; ++round) {
                aimed = aim.middle(c.size, c.cx, c.cy);
                c.size = std::clamp(kItemSize * own * depthScale(c.cy + c.size * 0.42, plan.horizon), kSmallestItem,
                                    kLargestItem);
            }
            if (!aimed || !aim.middle(c.size, c.cx, c.cy))
                continue;
            c.depth = c.cy + c.size * 0.42;
            if (c.depth < plan.horizon + 24 || c.depth > kFieldBottom - 8 ||
                (prop.layer == 1 && c.depth > prop.depth() - 3))
                continue;
            sized = true;
        } else if (way < 18 && !surfaces.empty()) {
            const Surface2& top = surfaces[dice.next() % surfaces.size()];
            restsOn = &plan.props[static_cast<size_t>(top.prop)];
            c.cx = dice.range(top.x0, top.x1);
            c.size = std::clamp(kItemSize * top.scale * own, kSmallestItem, kLargestItem);
            c.cy = top.y + dice.range(-3, 5) - c.size * 0.42;
            c.depth = top.depth + dice.range(-0.2, 0.2);
            sized = true;
        } else {
            const double foot = dice.range(plan.horizon + 30, kFieldBottom - 6);
            c.cx = dice.range(30, kScreenW - 30);
            scale = depthScale(foot, plan.horizon);
            c.size = std::clamp(kItemSize * scale * own, kSmallestItem, kLargestItem);
            c.cy = foot - c.size * 0.42;
            c.depth = foot;
            sized = true;
        }
        if (!sized)
            c.size = std::clamp(kItemSize * scale * own, kSmallestItem, kLargestItem);
        if (request.fixed)
            c.depth = c.cy + c.size * 0.42;
        c.turn = item.wish.turned ? dice.range(15, 58) * (dice.chance(0.5) ? 1 : -1) : dice.range(-8, 8);
        const Box box = pictureBox(c.cx, c.cy, c.size, c.turn);
        // Counted where it is drawn: its picture stands on whole pixels.
        if (!request.fixed) {
            c.cx = box.x + box.w / 2;
            c.cy = box.y + box.h / 2;
        }
        if (!request.fixed) {
            if (box.x < 6 || box.right() > kScreenW - 6 || box.y < 6 || box.bottom() > kFieldBottom ||
                hitsHud({box.x + 6, box.y + 6, box.w - 12, box.h - 12}))
                continue;
            // Never over a portal: the place beyond it shows there, and the portal takes the
            // clicks there (one between an item's blades too).
            if (hitsPortal(plan, {box.x + 5, box.y + 5, box.w - 10, box.h - 10}, 4))
                continue;
        }
        // Two items' drawings never overlap: neither is drawn over the other, nor over what
        // stands before the other.
        const Box drawn{box.x + 5, box.y + 5, box.w - 10, box.h - 10};
        double overlap = 0;
        for (const Box& other : pictures)
            if (drawn.intersects(other))
                overlap += (std::min(drawn.right(), other.right()) - std::max(drawn.x, other.x)) *
                           (std::min(drawn.bottom(), other.bottom()) - std::max(drawn.y, other.y));
        if (overlap > 0 && apart && !request.fixed)
            continue;
        // Things of its size about it, seen (not behind the props before them), counted as the check
        // counts them round what is drawn of it.
        const double extent = box.w - 10;
        c.near = thingsRound(plan, Figure{item.outline, c.size, c.turn}, c.cx, c.cy);
        if (c.near < (phase == 0 ? 5 : phase == 1 ? 2 : 0) && !request.fixed)
            continue;
        const Figure figure{item.outline, c.size, c.turn};
        const int steps = coverSteps(item.shown);
        c.cover = estimateCover(plan, c.cx, c.cy, figure, c.depth, &outlines, item.telling, {}, steps);
        if (request.fixed)
            return c;
        // Where the things before it would hide too much of it, it makes room among them: the
        // nearest of them over its middle go.
        const Box middle{c.cx - c.size * 0.32, c.cy - c.size * 0.32, c.size * 0.64, c.size * 0.64};
        for (int round = 0;
             round < 6 && (c.cover.sure > range.high + 0.04 || c.cover.most > 0.6 || c.cover.clearAcross < 40 ||
                           (item.shown && c.cover.telling > 0.04));
             ++round) {
            size_t nearest = plan.things.size();
            double distance = 1e9;
            for (size_t k = 0; k < plan.things.size(); ++k) {
                const PlannedThing& thing = plan.things[k];
                if (thing.depth <= c.depth || !thingBox(thing).intersects(middle) ||
                    std::find(c.cleared.begin(), c.cleared.end(), k) != c.cleared.end())
                    continue;
                // What hides an item placed before stays.
                if (std::any_of(pictures.begin(), pictures.end(),
                                [&thing](const Box& other) { return thingBox(thing).intersects(other); }))
                    continue;
                const double d = std::hypot(thing.x - c.cx, thing.y - c.cy);
                if (d < distance) {
                    distance = d;
                    nearest = k;
                }
            }
            if (nearest == plan.things.size())
                break;
            c.cleared.push_back(nearest);
            c.cover = estimateCover(plan, c.cx, c.cy, figure, c.depth, &outlines, item.telling, c.cleared, steps);
        }
        // Enough of what tells what it is stays in sight for a careful look to know it; all of it,
        // for an item told by that part alone.
        if (c.cover.most > (phase == 0 ? 0.66 : phase == 1 ? 0.7 : 0.75) || c.cover.clearAcross < 36 ||
            c.cover.sure > 0.5 || c.cover.telling > (phase < 2 ? 0.66 : 0.76))
            continue;
        if (item.shown && phase < 3 && (c.cover.telling > 0.04 || c.cover.tellingMost > 0.2))
            continue;
        if (item.inSight &&
            (!c.cleared.empty() || !seenDeep(plan, c.cx, c.cy, figure, c.depth, &outlines, kWantedSeenDepth + 2)))
            continue;
        // What is seen of it is no sliver of its picture: a thin thing hides less, the thinnest (a
        // brush, a needle) less again, as their outline drawn is wider than their solid grid says.
        if ((1 - c.cover.sure) * item.solidShare * std::pow(c.size * 0.92, 2) <
            std::pow(box.w, 2) / (item.solidShare < 0.3 ? 10 : 12))
            continue;
        const Box core = innerBox(c.cx, c.cy, c.size);
        double nearest = 1e9;
        double score = dice.range(0, 40) - (overlap > 0 ? 6000 + 20 * overlap : 0);
        for (const Box& other : taken) {
            if (core.intersects(other))
                score -= 5000;
            const double dx = (other.x + other.w / 2) - c.cx, dy = (other.y + other.h / 2) - c.cy;
            nearest = std::min(nearest, std::sqrt(dx * dx + dy * dy));
        }
        // Out of rows and columns: the items it would set in a row and a column with others.
        middles.push_back({box.x + box.w / 2, box.y + box.h / 2});
        const double aligned = gridScore(middles) * middles.size() - grid;
        middles.pop_back();
        if (aligned > 0.5 && apart)
            continue;
        score -= 6000 * aligned;
        score += std::min(nearest, 200.0);
        score += 150 * std::min(c.near, 10);
        const double sure = c.cover.sure;
        score += sure >= range.low && sure <= range.high
                     ? 1600
                     : -4000 * (sure < range.low ? range.low - sure : sure - range.high);
        // Hidden across what tells what it is, or on an edge, as wished.
        if (sure > 0.05) {
            const bool across = c.cover.telling >= sure;
            score += across == item.wish.acrossTelling ? 2000 : 0;
        }
        // Among its look-alikes when it keeps what tells it from them in sight, else away from
        // them.
        for (size_t k : kinThings) {
            const PlannedThing& like = plan.things[k];
            if (std::hypot(like.x - c.cx, like.y - c.cy) < c.size * 2.2) {
                score += item.wish.acrossTelling ? -800 : 500;
                break;
            }
        }
        // One told by a part alone lies on no ground of its own colour (a gold key on gold coins):
        // the things behind its middle are of other colours.
        if (item.shown) {
            for (const PlannedProp& prop : plan.props)
                if (prop.layer == 1 && isCoinHeap(prop.kind) && prop.depth() < c.depth && prop.box.intersects(core) &&
                    nearColour(item.heapColour, item.colour))
                    score -= 4000;
            for (const PlannedThing& thing : plan.things) {
                const Box under{thing.x - thing.size * 0.3, thing.y - thing.size * 0.3, thing.size * 0.6,
                                thing.size * 0.6};
                if (thing.depth < c.depth && under.intersects(core) && nearColour(thing.colour, item.colour))
                    score -= 2500;
            }
        }
        if (item.wish.light != 0) {
            const double light = lightAt(plan, c.cx, c.cy);
            const bool dark = light < plan.ambient + 0.2, lit = light > plan.ambient + 0.35;
            score += (item.wish.light < 0 ? dark : lit) ? 1400 : -1000;
        }
        // The far wall's shelves stand against a plain wall: few items go there, and one a shelf;
        // on any prop's top the items keep apart.
        if (restsOn && restsOn->layer == 0)
            score -= 2500;
        if (restsOn)
            score -= 3000 * static_cast<double>(std::count(supports.begin(), supports.end(), restsOn));
        c.restsOn = restsOn;
        // An item is not larger than the prop it rests on, nor than the props about it.
        if (restsOn && restsOn->layer == 1)
            score -= 20 * std::max(0.0, c.size - 0.8 * std::min(restsOn->box.w, restsOn->box.h));
        double largest = 0;
        for (const double dx : {-10.0, 0.0, 10.0})
            for (const double dy : {-10.0, 0.0, 10.0}) {
                const double nearSize = nearPropSize(plan, c.cx + dx, c.cy + dy, extent + 10 * (dx != 0 || dy != 0));
                largest = std::max(largest, nearSize > 0 ? extent / nearSize : 0.0);
            }
        if (largest > kLargestAmongProps) {
            if (phase < 3)
                continue;
            score -= 30000 * (largest - kLargestAmongProps);
        }
        if (score > bestScore) {
            bestScore = score;
            best = c;
        }
    }
    return best;
}

} // namespace

bool isPropKind(const std::string& kind)
{
    return propSpecs().count(kind) > 0;
}

PlannedProp usualProp(const std::string& kind, int layer, const std::string& variant)
{
    const PropSpec& spec = specOf(kind);
    Dice dice("usual/" + kind + variant);
    return makeProp(kind, layer, {0, 0, spec.w, spec.h}, !variant.empty() && dice.chance(0.5), dice);
}

double nearPropSize(const ScenePlan& plan, double cx, double cy, double extent)
{
    std::vector<double> sizes;
    for (const PlannedProp& prop : plan.props) {
        if (prop.layer == 2 || prop.box.w >= 1000)
            continue;
        const Box near{prop.box.x - extent / 2, prop.box.y - extent / 2, prop.box.w + extent, prop.box.h + extent};
        if (near.contains(cx, cy))
            sizes.push_back(std::min(prop.box.w, prop.box.h));
    }
    return sizes.empty() ? 0 : spreadOf(sizes).median;
}

bool PlannedProp::covers(double px, double py) const
{
    return inBodies(solid, box, flip, px, py);
}

bool PlannedProp::mayCover(double px, double py) const
{
    if (layer == 2)
        return inBodies(bodies, box, flip, px, py);
    if (!isCompact(kind))
        return box.contains(px, py);
    const double gx = box.w * 0.08, gy = box.h * 0.08;
    return covers(px, py) || covers(px - gx, py) || covers(px + gx, py) || covers(px, py - gy) || covers(px, py + gy);
}

const std::vector<Box>& hudAreas()
{
    // The sleeper's portrait and moons, the monocle and menu buttons, the hint button and the
    // pies, and the clock.
    static const std::vector<Box> areas = {
        {0, 0, 136, 222}, {700, 0, 324, 62}, {800, 580, 224, 188}, {20, 634, 124, 134}};
    return areas;
}

std::string hitMaskName(const std::string& itemKey)
{
    return itemKey + "_HIT";
}

std::string nearName(const std::string& itemKey)
{
    return itemKey + "_NEAR";
}

std::string nearMaskName(const std::string& itemKey)
{
    return itemKey + "_NEAR_HIT";
}

int itemSide(double size, double turn)
{
    const double a = turn * 3.14159265358979323846 / 180;
    // The item's drawing fills about nine tenths of its square; the rest is its outline and
    // contact shadow.
    return static_cast<int>(std::ceil(size * (std::fabs(std::cos(a)) + std::fabs(std::sin(a))) * 0.92 + 10));
}

std::vector<ItemRequest> itemRequests(const World& world, size_t location, bool alternate)
{
    std::vector<ItemRequest> requests;
    // A place the world gives an item wins over the placement.
    auto request = [&requests](const std::string& key, const char* type, const std::string& data1,
                               const std::map<std::string, Position>& positions) {
        ItemRequest r{key, key, type, data1};
        auto at = positions.find(key);
        if (at != positions.end()) {
            r.fixed = true;
            r.x = at->second.x;
            r.y = at->second.y;
        }
        requests.push_back(r);
    };
    const Location& place = world.locations.at(location);
    if (alternate)
        for (const Sleeper& sleeper : world.sleepers)
            if (sleeper.startLevel == place.name) {
                for (const std::string& key : sleeper.keepsakes)
                    request(key, "normal", sleeper.internalName, sleeper.positions);
                for (const std::string& key : sleeper.terrors)
                    request(key, "terror", sleeper.internalName, sleeper.positions);
            }
    const size_t count = alternate ? static_cast<size_t>(kMinAltItems + 2) : place.items.size();
    for (size_t i = 0; i < place.items.size() && i < count; ++i)
        request(place.items[i], "normal", "", place.positions);
    return requests;
}

ScenePlan planScene(const World& world, size_t location, bool alternate)
{
    const Location& place = world.locations.at(location);
    Dice dice(place.name + (alternate ? "/night" : "/day"));
    ScenePlan plan;
    plan.horizon = place.horizon + dice.range(-12, 12);
    plan.lightX = place.lightX;
    plan.lightY = place.lightY;
    // The portals stand in the same places in both forms: the wormhole of a story level is
    // placed by the location's name alone.
    Dice portalDice(place.name + "/portals");
    planPortals(plan, portalDice);
    for (const Layer& layer : place.layers) {
        if (layer.depth <= 0)
            planBack(plan, layer, dice);
        else if (&layer == &place.layers.back())
            planFront(plan, layer, dice);
        else
            planMiddle(plan, layer, dice);
    }
    planClutter(plan, dice);
    sortClutter(plan);
    plan.night = alternate;
    planLamps(plan, place);
    Dice lanternDice(place.name + "/lantern");
    addNightLantern(plan, place, lanternDice);
    Dice thingDice(place.name + (alternate ? "/night things" : "/day things"));
    planThings(plan, world, place, thingDice);
    return plan;
}

ScenePlan planLocation(const World& world, size_t location, bool alternate, const ItemOutlines& outlines)
{
    return planLocation(world, location, alternate, outlines, itemRequests(world, location, alternate));
}

namespace {

// A thing laid among the plan's things where its depth puts it.
void insertByDepth(ScenePlan& plan, const PlannedThing& thing)
{
    auto at = std::upper_bound(plan.things.begin(), plan.things.end(), thing.depth,
                               [](double depth, const PlannedThing& other) { return depth < other.depth; });
    plan.things.insert(at, thing);
}

// Whether a thing laid by an item (whose picture is own) in the box lies within the field, its top
// no higher than top; its middle clear of the HUD and the portals, and it a little apart from the
// pictures of the other items.
bool clearForThing(const ScenePlan& plan, const Box& box, double top, const std::vector<Box>& pictures, const Box& own)
{
    const Box core{box.x + box.w * 0.2, box.y + box.h * 0.2, box.w * 0.6, box.h * 0.6};
    if (box.x < 0 || box.right() > kScreenW || box.y < top || box.bottom() > kFieldBottom + 10 || hitsHud(core) ||
        hitsPortal(plan, core, 4))
        return false;
    for (const Box& other : pictures)
        if (!(other.x == own.x && other.y == own.y) &&
            Box{other.x - 5, other.y - 5, other.w + 10, other.h + 10}.intersects(box))
            return false;
    return true;
}

// The picture box of a placed item, less the margin round its drawing.
Box drawnPart(const PlannedItem& item)
{
    return {double(item.x + 5), double(item.y + 5), double(item.side - 10), double(item.side - 10)};
}

// Where an item stands with fewer things of its size about it than a search wants, more are laid
// there: beside it and behind it at its depth, of about its size, clear of the other items, the
// portals and the HUD. What is laid there is the place's own (the shapes of its things).
void crowdAround(ScenePlan& plan, const World& world, const Location& place, const PlannedItem& item,
                 const ItemToPlace& wishes, const std::vector<Box>& pictures, const ItemOutlines& outlines, Dice& dice)
{
    const std::vector<const ThingLook*> looks = looksOf(world, place);
    if (looks.empty())
        return;
    const double cx = item.x + item.side / 2.0, cy = item.y + item.side / 2.0;
    const Item* known = world.findItem(item.image);
    const Figure figure{known ? &outlines.outlineOf(known->picture.shape) : nullptr, item.size, item.turn};
    const Box seenBox = drawnBox(figure, cx, cy);
    const double extent = std::max(seenBox.w, seenBox.h);
    const Box own = drawnPart(item);
    auto hiddenFront = [&plan](double x, double y) { return hiddenAt(plan, x, y, 1e9); };
    auto make = [&](double x, double foot, double depth) {
        const ThingLook& look = *looks[dice.next() % looks.size()];
        PlannedThing thing;
        thing.shape = look.shape;
        thing.size = std::clamp(extent / 0.92 * dice.range(0.75, 1.3) * std::sqrt(look.size), kSmallestThing,
                                kLargestThing);
        thing.turn = dice.range(-25, 25);
        thing.x = x;
        thing.y = foot - thing.size * 0.42;
        thing.depth = depth;
        thing.colour = look.colours[dice.next() % look.colours.size()];
        thing.accent = look.accent;
        return thing;
    };
    const double foot = cy + item.size * 0.42;
    for (int attempt = 0; attempt < 80 && thingsNear(plan, seenBox, extent, hiddenFront) < 7; ++attempt) {
        // Beside it, a little behind: at its side it leans on it, above it it stands behind it.
        const double angle = dice.range(0, 2 * 3.14159265358979323846);
        const double distance = extent * dice.range(0.75, 1.3);
        const double x = cx + std::cos(angle) * distance;
        const double thingFoot = std::min(foot + std::sin(angle) * distance * 0.6, double(kFieldBottom - 4));
        const PlannedThing thing = make(x, thingFoot, std::min(item.depth - 0.05, thingFoot - 0.5 * (item.depth > 0)));
        const Box box = thingBox(thing);
        if (!clearForThing(plan, box, 30, pictures, own) || seenBox.contains(thing.x, thing.y) ||
            hiddenFront(thing.x, thing.y) || (wishes.shown && nearColour(thing.colour, wishes.colour)))
            continue;
        insertByDepth(plan, thing);
    }
}

// An item that nothing stands before gets a thing of the place before its lower half, to one side
// or the other, that hides a part of it (across what tells what it is where one can, but on an
// edge for an item among its look-alikes): no item
// stands whole and alone. Done once all items have their places, so that no later one makes room
// by taking it away.
void coverBareItem(ScenePlan& plan, const World& world, const Location& place, const PlannedItem& item,
                   const ItemToPlace& wishes, const std::vector<Box>& pictures, const ItemOutlines& outlines, Dice& dice)
{
    const Item* known = world.findItem(item.image);
    const std::vector<const ThingLook*> looks = looksOf(world, place);
    if (!known || looks.empty())
        return;
    const double cx = item.x + item.side / 2.0, cy = item.y + item.side / 2.0;
    const Figure figure{&outlines.outlineOf(known->picture.shape), item.size, item.turn};
    if (estimateCover(plan, cx, cy, figure, item.depth, &outlines, wishes.telling).sure >= 0.06)
        return;
    const Box own = drawnPart(item);
    // One shown whole is hidden on its other parts only, which may be small (a key's shaft, a top
    // hat's brim): smaller things try longer there, a little of it hidden is enough, and at last
    // a thing that reaches a little over what tells it.
    for (int attempt = 0; attempt < (wishes.shown ? 900 : 300); ++attempt) {
        const ThingLook& look = *looks[dice.next() % looks.size()];
        const double angle = dice.range(-0.15, 1.15) * 3.14159265358979323846;
        const double distance = item.size * dice.range(0.3, 0.85);
        PlannedThing thing;
        thing.shape = look.shape;
        thing.size = std::max(kSmallestThing, item.size * (dice.range(0.55, 0.9) - (wishes.shown ? 0.15 : 0)));
        thing.turn = dice.range(-25, 25);
        thing.x = cx + std::cos(angle) * distance;
        thing.y = cy + std::sin(angle) * distance * 0.8;
        thing.depth = item.depth + dice.range(1, 8);
        thing.colour = look.colours[dice.next() % look.colours.size()];
        thing.accent = look.accent;
        const Box box = thingBox(thing);
        if (!clearForThing(plan, box, -1e9, pictures, own))
            continue;
        plan.things.push_back(thing);
        const CoverEstimate covered =
            estimateCover(plan, cx, cy, figure, item.depth, &outlines, wishes.telling, {}, coverSteps(wishes.shown));
        plan.things.pop_back();
        const bool late = attempt >= 600;
        const bool telling = wishes.shown ? covered.telling <= (late ? 0.08 : 0.02) &&
                                                covered.tellingMost <= (late ? 0.35 : 0.25)
                             : (wishes.amongKin ? covered.telling < covered.sure : covered.telling >= covered.sure) ||
                                   attempt >= 150;
        // The estimate keeps a little more clear across the item than the check asks of its drawing.
        if (covered.sure >= (wishes.shown ? 0.04 : 0.06) && covered.sure <= 0.35 &&
            covered.clearAcross >= kMinSeenAcross + 2 && telling) {
            insertByDepth(plan, thing);
            return;
        }
    }
}

// An item of which only slivers would show gets a part of it in sight that names it, and nothing
// else of the level moves: the nearest thing before it that hides it and stands before no other
// item moves a few pixels aside, or else the item itself moves a few pixels along its ground, as
// little as will do. It stays as hidden as the level wants where it can (never bare when it was
// not, never hidden across what tells it when it is to be shown whole), and among as many things.
bool showAPart(ScenePlan& plan, size_t index, const ItemToPlace& wishes, const PlannedProp* restsOn,
               const ItemOutlines& outlines)
{
    PlannedItem& item = plan.items[index];
    if (!wishes.outline)
        return true;
    const Figure figure{wishes.outline, item.size, item.turn};
    constexpr double kReach = kWantedSeenDepth + 2;
    auto middleOf = [](const PlannedItem& it) { return std::pair{it.x + it.side / 2.0, it.y + it.side / 2.0}; };
    {
        const auto [cx, cy] = middleOf(item);
        if (seenDeep(plan, cx, cy, figure, item.depth, &outlines, kWantedSeenDepth))
            return true;
    }
    const int steps = coverSteps(wishes.shown);
    const auto [cx0, cy0] = middleOf(item);
    const CoverEstimate was = estimateCover(plan, cx0, cy0, figure, item.depth, &outlines, wishes.telling, {}, steps);
    const int nearWas = thingsRound(plan, figure, cx0, cy0);
    std::vector<Box> others, otherPictures;
    std::vector<std::pair<double, double>> middles;
    for (size_t k = 0; k < plan.items.size(); ++k) {
        const PlannedItem& other = plan.items[k];
        if (k != index) {
            others.push_back(drawnPart(other));
            otherPictures.push_back({double(other.x), double(other.y), double(other.side), double(other.side)});
        }
        middles.push_back(middleOf(other));
    }
    auto reachesOther = [&otherPictures](const Box& box) {
        return std::any_of(otherPictures.begin(), otherPictures.end(),
                           [&box](const Box& other) { return box.intersects(other); });
    };
    const double gridWas = gridScore(middles);
    auto scaleAt = [&](double cx, double cy) {
        const Box drawn = drawnBox(figure, cx, cy);
        const double extent = std::max(drawn.w, drawn.h);
        const double props = nearPropSize(plan, drawn.x + drawn.w / 2, drawn.y + drawn.h / 2, extent);
        return props > 0 ? extent / props : 0.0;
    };
    const double scaleWas = scaleAt(cx0, cy0);
    // Whether the item, its middle there, shows a part of it and keeps what the level wants of it.
    auto holds = [&](double cx, double cy) {
        if (!seenDeep(plan, cx, cy, figure, item.depth, &outlines, kReach))
            return false;
        const CoverEstimate now = estimateCover(plan, cx, cy, figure, item.depth, &outlines, wishes.telling, {}, steps);
        if (now.sure < std::min(was.sure, 0.03) || (now.sure <= 0 && was.sure > 0) ||
            now.sure > std::max(was.sure, 0.5) || now.most > std::max(was.most, 0.75) ||
            now.clearAcross < std::min(was.clearAcross, kMinSeenAcross + 2) ||
            (wishes.shown && now.telling > std::max(was.telling, 0.04)))
            return false;
        if (thingsRound(plan, figure, cx, cy) < std::min(nearWas, kMinThingsNear + 2))
            return false;
        const double scale = scaleAt(cx, cy);
        return scale <= std::max(scaleWas, kMaxScaleAmongProps - 0.05);
    };
    const Box own{double(item.x), double(item.y), double(item.side), double(item.side)};
    // The things before it that reach near it, nearest first.
    std::vector<std::pair<double, size_t>> before;
    const Box reach{own.x - kReach, own.y - kReach, own.w + 2 * kReach, own.h + 2 * kReach};
    for (size_t k = 0; k < plan.things.size(); ++k) {
        const PlannedThing& thing = plan.things[k];
        const Box box = thingBox(thing);
        if (thing.depth <= item.depth || !box.intersects(reach) || reachesOther(box))
            continue;
        before.push_back({std::hypot(thing.x - cx0, thing.y - cy0), k});
    }
    std::sort(before.begin(), before.end());
    const Box ownPart = drawnPart(item);
    for (const auto& [distance, k] : before) {
        const PlannedThing kept = plan.things[k];
        // Aside, along the ground it stands on: away from the item's middle.
        const double away = kept.x >= cx0 ? 1 : -1;
        for (double step = 2; step <= item.size * 0.6; step += 2) {
            PlannedThing moved = kept;
            moved.x += away * step;
            if (moved.support >= 0) {
                const Box& prop = plan.props[static_cast<size_t>(moved.support)].box;
                if (moved.x < prop.x + moved.size * 0.3 || moved.x > prop.right() - moved.size * 0.3)
                    break;
            }
            const Box box = thingBox(moved);
            if (!clearForThing(plan, box, -1e9, others, ownPart) || reachesOther(box))
                break;
            plan.things[k] = moved;
            if (holds(cx0, cy0))
                return true;
            plan.things[k] = kept;
        }
    }
    // Else the item moves along its ground, as little as will do.
    for (int step = 1; step <= std::max(6, static_cast<int>(item.size * 0.25)); ++step)
        for (const int way : {-1, 1}) {
            const double x = item.x + way * step;
            const Box box{x, double(item.y), double(item.side), double(item.side)};
            if (box.x < 6 || box.right() > kScreenW - 6 || hitsHud({box.x + 6, box.y + 6, box.w - 12, box.h - 12}) ||
                hitsPortal(plan, {box.x + 5, box.y + 5, box.w - 10, box.h - 10}, 4))
                continue;
            const Box part{box.x + 5, box.y + 5, box.w - 10, box.h - 10};
            if (std::any_of(others.begin(), others.end(), [&part](const Box& other) { return part.intersects(other); }))
                continue;
            const double cx = x + item.side / 2.0;
            if (restsOn && (cx < restsOn->box.x + item.size * 0.3 || cx > restsOn->box.right() - item.size * 0.3))
                continue;
            middles[index].first = cx;
            const bool apart = gridScore(middles) <= std::max(gridWas, kMaxGridScore - 0.05);
            middles[index].first = cx0;
            if (!apart || !holds(cx, cy0))
                continue;
            item.x = static_cast<int>(x);
            return true;
        }
    return false;
}

// The items of a location placed in its plan, and the places where a sheep may peek in.
void planItems(ScenePlan& plan, const World& world, const Location& place, const ItemOutlines& outlines,
               const std::vector<ItemRequest>& requests, Dice& dice, bool showParts)
{
    const std::vector<Surface2> surfaces = surfacesOf(plan);
    // Two in five of the items hide well over a quarter behind what stands before them (by night,
    // when a first look over the dim picture takes in less, nine in twenty), a third by a part, the
    // rest a little; four in ten are turned well over; two in three are hidden across
    // what tells what they are; by night four in five lie in the dark, the rest anywhere. Only the
    // others are laid among their look-alikes, upright and with what tells them from them in
    // sight: among other hats, a top hat hidden across its crown would be one more hat.
    const size_t n = requests.size();
    std::vector<ItemWish> wishes(n);
    const size_t much = (n * (plan.night ? 45 : 40) + 99) / 100, part = (n * 35 + 50) / 100;
    std::vector<Hide> hides(n);
    std::vector<char> turned(n), across(n), dark(n);
    for (size_t i = 0; i < n; ++i) {
        hides[i] = i < much ? Hide::Much : i < much + part ? Hide::Part : Hide::Little;
        turned[i] = i % 5 == 0 || i % 5 == 3;
        across[i] = i % 3 != 2;
        dark[i] = i % 5 != 4;
    }
    for (size_t i = n; i > 1; --i) {
        std::swap(hides[i - 1], hides[dice.next() % i]);
        std::swap(turned[i - 1], turned[dice.next() % i]);
        std::swap(across[i - 1], across[dice.next() % i]);
        std::swap(dark[i - 1], dark[dice.next() % i]);
    }
    // An item shown whole is never hidden across what tells it: another takes its turn.
    for (size_t i = 0; i < n; ++i) {
        const Item* known = world.findItem(requests[i].image);
        if (!known || !known->picture.shown || !across[i])
            continue;
        across[i] = 0;
        for (size_t k = 0; k < n; ++k) {
            const Item* other = world.findItem(requests[k].image);
            if (!across[k] && other && !other->picture.shown) {
                across[k] = 1;
                break;
            }
        }
    }
    std::map<std::string, std::vector<uint8_t>> tellings;
    std::vector<ItemToPlace> items(n);
    for (size_t i = 0; i < n; ++i) {
        ItemToPlace& item = items[i];
        item.request = &requests[i];
        item.wish = {hides[i], turned[i] != 0, across[i] != 0, plan.night && dark[i] ? -1 : 0};
        if (const Item* known = world.findItem(requests[i].image)) {
            item.outline = &outlines.outlineOf(known->picture.shape);
            auto telling = tellings.find(known->picture.shape);
            if (telling == tellings.end())
                telling = tellings
                              .emplace(known->picture.shape,
                                       shownPart(known->picture.shape, *item.outline))
                              .first;
            item.telling = &telling->second;
            item.shown = known->picture.shown;
            item.colour = known->picture.colour;
            item.heapColour = place.palette.size() > 3 ? place.palette[3] : 0;
            item.solidShare = static_cast<double>(std::count(item.outline->begin(), item.outline->end(), 1)) /
                              static_cast<double>(item.outline->size());
            item.usualSize = known->picture.size;
            auto kin = world.kin.find(known->key);
            if (kin != world.kin.end())
                item.kin = kin->second;
            // One that seeks its look-alikes stands upright among them.
            if (!item.wish.acrossTelling)
                item.wish.turned = false;
        }
    }
    std::vector<Box> taken;    // the middle parts of the items placed so far, and the portals
    std::vector<Box> pictures; // the drawn parts of the items' pictures
    std::vector<const PlannedProp*> supports; // the props the items placed so far rest on
    for (const Box& portal : plan.portals)
        taken.push_back({portal.x - 4, portal.y - 4, portal.w + 8, portal.h + 8});
    // The items given a place take it first, then those that are to hide most choose theirs; they
    // keep their order in the plan.
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return requests[a].fixed != requests[b].fixed ? requests[a].fixed : hides[a] < hides[b];
    });
    plan.items.resize(n);
    std::vector<const PlannedProp*> restsOn(n, nullptr);
    for (size_t i : order) {
        const ItemRequest& request = requests[i];
        const Candidate best = placeItem(plan, surfaces, taken, pictures, supports, items[i], outlines, dice);
        supports.push_back(best.restsOn);
        restsOn[i] = best.restsOn;
        PlannedItem placed;
        placed.name = request.name;
        placed.image = request.image;
        placed.type = request.type;
        placed.data1 = request.data1;
        placed.size = best.size;
        placed.turn = best.turn;
        placed.depth = best.depth;
        placed.cover = best.cover.sure;
        placed.tellingCover = best.cover.telling;
        placed.near = best.near;
        placed.rests = true;
        const Box box = pictureBox(best.cx, best.cy, best.size, best.turn);
        placed.x = static_cast<int>(box.x);
        placed.y = static_cast<int>(box.y);
        placed.side = static_cast<int>(box.w);
        plan.items[i] = placed;
        std::vector<size_t> cleared = best.cleared;
        std::sort(cleared.rbegin(), cleared.rend());
        for (size_t k : cleared)
            plan.things.erase(plan.things.begin() + static_cast<long>(k));
        taken.push_back(innerBox(best.cx, best.cy, best.size));
        pictures.push_back({box.x + 5, box.y + 5, box.w - 10, box.h - 10});
        if (!request.fixed)
            crowdAround(plan, world, place, placed, items[i], pictures, outlines, dice);
    }
    for (size_t i = 0; i < n; ++i) {
        const PlannedItem& placed = plan.items[i];
        const double cx = placed.x + placed.side / 2.0, cy = placed.y + placed.side / 2.0;
        for (const PlannedThing& thing : plan.things)
            items[i].amongKin = items[i].amongKin ||
                                (std::count(items[i].kin.begin(), items[i].kin.end(), thing.shape) &&
                                 std::hypot(thing.x - cx, thing.y - cy) < placed.size * 2.2);
    }
    for (size_t i = 0; i < n; ++i)
        if (!requests[i].fixed)
            coverBareItem(plan, world, place, plan.items[i], items[i], pictures, outlines, dice);
    for (size_t i = 0; i < n; ++i) {
        if (!showParts || requests[i].fixed || showAPart(plan, i, items[i], restsOn[i], outlines))
            continue;
        // Where nothing near will do, it is placed again by a stream of its own, among the others
        // as they stand.
        std::vector<Box> othersTaken, othersPictures;
        std::vector<const PlannedProp*> othersSupports;
        for (const Box& portal : plan.portals)
            othersTaken.push_back({portal.x - 4, portal.y - 4, portal.w + 8, portal.h + 8});
        for (size_t k = 0; k < n; ++k) {
            if (k == i)
                continue;
            const PlannedItem& other = plan.items[k];
            othersTaken.push_back(innerBox(other.x + other.side / 2.0, other.y + other.side / 2.0, other.size));
            othersPictures.push_back(drawnPart(other));
            othersSupports.push_back(restsOn[k]);
        }
        ItemToPlace again = items[i];
        again.inSight = true;
        Dice own(plan.items[i].name + "/in sight");
        const Candidate best =
            placeItem(plan, surfaces, othersTaken, othersPictures, othersSupports, again, outlines, own);
        // Nor does it stand there with hardly a thing of its size round it.
        if (best.size <= 0 ||
            thingsRound(plan, Figure{again.outline, best.size, best.turn}, best.cx, best.cy) < kMinThingsNear + 2)
            continue;
        PlannedItem& placed = plan.items[i];
        placed.size = best.size;
        placed.turn = best.turn;
        placed.depth = best.depth;
        const Box box = pictureBox(best.cx, best.cy, best.size, best.turn);
        placed.x = static_cast<int>(box.x);
        placed.y = static_cast<int>(box.y);
        placed.side = static_cast<int>(box.w);
        restsOn[i] = best.restsOn;
        // Nor does it stand bare there.
        othersPictures.push_back(drawnPart(placed));
        coverBareItem(plan, world, place, placed, again, othersPictures, outlines, own);
    }
    pictures.clear();
    for (const PlannedItem& placed : plan.items)
        pictures.push_back(drawnPart(placed));
    // What the items finally are: their cover and the things round them, after all were laid.
    for (size_t i = 0; i < n; ++i) {
        PlannedItem& placed = plan.items[i];
        if (!items[i].outline)
            continue;
        const double cx = placed.x + placed.side / 2.0, cy = placed.y + placed.side / 2.0;
        const CoverEstimate cover = estimateCover(plan, cx, cy, Figure{items[i].outline, placed.size, placed.turn},
                                                  placed.depth, &outlines, items[i].telling);
        placed.cover = cover.sure;
        placed.tellingCover = cover.telling;
        const Figure figure{items[i].outline, placed.size, placed.turn};
        placed.near = thingsRound(plan, figure, cx, cy);
        const Box drawn = drawnBox(figure, cx, cy);
        const double extent = std::max(drawn.w, drawn.h);
        const double props = nearPropSize(plan, drawn.x + drawn.w / 2, drawn.y + drawn.h / 2, extent);
        placed.scale = props > 0 ? extent / props : 0;
    }
    // An item has a near picture when something of the middle layer deeper than it reaches over
    // its picture.
    for (PlannedItem& item : plan.items) {
        const Box box{double(item.x), double(item.y), double(item.side), double(item.side)};
        for (const PlannedProp& prop : plan.props)
            item.behind = item.behind || (prop.layer == 1 && prop.depth() > item.depth && prop.box.intersects(box));
        for (const PlannedClutter& thing : plan.clutter)
            item.behind = item.behind || (thing.depth > item.depth && clutterBox(thing).intersects(box));
        for (const PlannedThing& thing : plan.things)
            item.behind = item.behind || (thing.depth > item.depth && thingBox(thing).intersects(box));
    }
    // Two places where a sheep may peek in (the game lets in one of them): on the floor among the
    // things, clear of the front props, the items, the portals and the HUD, apart from each other.
    for (int attempt = 0; attempt < 400 && plan.sheep.size() < 2; ++attempt) {
        const Box sheep{std::round(dice.range(150, 810)), std::round(dice.range(plan.horizon + 30, kFieldBottom - 56)),
                        64, 48};
        bool clear = !hitsHud(sheep) && !hitsPortal(plan, sheep, 6);
        for (const PlannedProp& prop : plan.props)
            for (double fx : {0.1, 0.5, 0.9})
                for (double fy : {0.1, 0.5, 0.9})
                    clear = clear && !(prop.layer == 2 && prop.covers(sheep.x + fx * sheep.w, sheep.y + fy * sheep.h));
        for (const Box& other : pictures)
            clear = clear && !other.intersects(sheep);
        for (const Box& other : plan.sheep)
            clear = clear && std::fabs(other.x - sheep.x) > 200;
        if (clear || attempt >= 398)
            plan.sheep.push_back(sheep);
    }
}

// The median of the parts of a plan's items that its props surely hide.
double medianCover(const ScenePlan& plan)
{
    std::vector<double> covers;
    for (const PlannedItem& item : plan.items)
        covers.push_back(item.cover);
    return spreadOf(covers).median;
}

} // namespace

Box thingDrawnBox(const PlannedThing& thing, const ItemOutlines* outlines)
{
    if (!outlines) {
        const double half = thing.extent() * 0.85 / 2;
        return {thing.x - half, thing.y - half, 2 * half, 2 * half};
    }
    return drawnBox(Figure{&outlines->outlineOf(thing.shape), thing.size, thing.turn}, thing.x, thing.y);
}

double lightAt(const ScenePlan& plan, double x, double y)
{
    double light = plan.ambient;
    for (const Lamp& lamp : plan.lamps) {
        const double t = std::hypot(x - lamp.x, y - lamp.y) / lamp.radius;
        if (t < 1)
            light += lamp.strength * (1 - t * t) * (1 - t * t);
    }
    return std::min(light, 1.15);
}

int thingsNear(const ScenePlan& plan, const Box& box, double extent, const std::function<bool(double, double)>& hidden)
{
    const Box around{box.x - extent, box.y - extent, box.w + 2 * extent, box.h + 2 * extent};
    auto counts = [&](double x, double y, double size) {
        return size >= extent * 0.5 && size <= extent * 2 && around.contains(x, y) && !box.contains(x, y) &&
               !(hidden && hidden(x, y));
    };
    int count = 0;
    for (const PlannedThing& thing : plan.things)
        count += counts(thing.x, thing.y, thing.extent());
    for (const PlannedProp& prop : plan.props)
        if (prop.layer == 1)
            count += counts(prop.box.x + prop.box.w / 2, prop.box.y + prop.box.h / 2, std::min(prop.box.w, prop.box.h));
    return count;
}

ScenePlan planLocation(const World& world, size_t location, bool alternate, const ItemOutlines& outlines,
                       const std::vector<ItemRequest>& requests)
{
    const ScenePlan scene = planScene(world, location, alternate);
    const std::string seed = world.locations.at(location).name + (alternate ? "/night items" : "/day items");
    // Where the items before took the places that hide well, the middle item of a level may hide
    // hardly at all: the items are placed again, a few times, until the level is a search.
    // So too where an item found no place among enough things of its size, or none among props as
    // large as it, or stands with nothing before it.
    constexpr double kWantedMedianCover = 0.14;
    constexpr int kWantedNear = kMinThingsNear + 2;
    double bestMedian = -1;
    int bestShort = 1 << 30, bestRound = 0;
    auto diceOf = [&seed](int round) { return Dice(round == 0 ? seed : seed + " again " + std::to_string(round)); };
    for (int round = 0; round < 8 && (bestMedian < kWantedMedianCover || bestShort > 0); ++round) {
        ScenePlan plan = scene;
        Dice dice = diceOf(round);
        planItems(plan, world, world.locations.at(location), outlines, requests, dice, false);
        const double median = medianCover(plan);
        int shortOf = 0;
        for (const PlannedItem& item : plan.items) {
            const Item* known = world.findItem(item.image);
            shortOf += std::max(0, kWantedNear - item.near) + (item.scale > kMaxScaleAmongProps - 0.05 ? 3 : 0) +
                       (item.cover < 0.03 ? 2 : 0) +
                       (known && known->picture.shown && item.tellingCover > 0.08 ? 3 : 0);
        }
        if (shortOf < bestShort || (shortOf == bestShort && median > bestMedian)) {
            bestMedian = median;
            bestShort = shortOf;
            bestRound = round;
        }
    }
    // The round chosen, its items of which only slivers would show given a part in sight.
    ScenePlan best = scene;
    Dice dice = diceOf(bestRound);
    planItems(best, world, world.locations.at(location), outlines, requests, dice, true);
    return best;
}

} // namespace FarwanderData
