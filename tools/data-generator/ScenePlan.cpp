#include "ScenePlan.h"

#include "Dice.h"
#include "GameNames.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace FarwanderData {

namespace {

constexpr double kScreenW = 1024;
constexpr double kFieldBottom = 652; // an item's picture ends above the item list's strip
constexpr double kItemSize = 72;     // an item's usual size at the middle of the ground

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
        {"chandelier", {A::Wall, 240, 190, {}, {}}},
        {"wall shelf", {A::Wall, 260, 40, {{0.1, 0.02, 0.98}}, {}}},
        // On the ground.
        {"sweet factory", {A::Ground, 300, 320, {{0.62, 0.15, 0.45}}, {}}},
        {"cottage", {A::Ground, 360, 300, {{0.62, 0.58, 0.86}}, {}}},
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
    return prop;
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
// higher and smaller, each row's props apart from one another and the rows staggered.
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
                     [](const PlannedProp& a, const PlannedProp& b) { return a.box.bottom() < b.box.bottom(); });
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
// least.
void planFront(ScenePlan& plan, const Layer& layer, Dice& dice)
{
    const double zones[3][2] = {{0.0, 0.14}, {0.84, 0.98}, {0.32, 0.62}};
    for (size_t i = 0; i < layer.props.size() && i < 3; ++i) {
        const std::string& kind = layer.props[i];
        const PropSpec& spec = specOf(kind);
        const double scale = dice.range(0.9, 1.08);
        const double w = spec.w * scale, h = spec.h * scale;
        Box best{};
        double bestOverlap = 1e18;
        for (int attempt = 0; attempt < 12; ++attempt) {
            Box box{dice.range(zones[i][0], zones[i][1]) * kScreenW - w / 2, 0, w, h};
            if (spec.anchor == Anchor::Bottom)
                box.y = 668 - h;
            else if (spec.anchor == Anchor::Side)
                box = {i == 1 ? kScreenW - w * 0.85 : -w * 0.15, kind == "big cog" ? dice.range(260, 420) : 668 - h, w,
                       h};
            else
                box = {dice.range(0.25, 0.75) * kScreenW - w / 2, -h * 0.08, w, h};
            if (spec.w >= kScreenW)
                box.x = 0;
            double overlap = 0;
            for (int k = 0; k < 4; k += 2)
                if (plan.portals[k].intersects(box))
                    overlap += (std::min(box.right(), plan.portals[k].right()) - std::max(box.x, plan.portals[k].x)) *
                               (std::min(box.bottom(), plan.portals[k].bottom()) - std::max(box.y, plan.portals[k].y));
            if (overlap < bestOverlap) {
                bestOverlap = overlap;
                best = box;
            }
        }
        plan.props.push_back(makeProp(kind, 2, best, i == 1, dice));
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

struct Candidate {
    double cx, cy, size, turn, cover;
};

// The part of an item's disc that the front props hide, from a grid of points over it.
double coverOf(const ScenePlan& plan, double cx, double cy, double size)
{
    int hidden = 0, total = 0;
    const double r = size * 0.42;
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
            const double px = cx + r * (i / 4.0 - 1), py = cy + r * (j / 4.0 - 1);
            if ((px - cx) * (px - cx) + (py - cy) * (py - cy) > r * r)
                continue;
            ++total;
            for (const PlannedProp& prop : plan.props)
                if (prop.layer == 2 && prop.covers(px, py)) {
                    ++hidden;
                    break;
                }
        }
    return total ? double(hidden) / total : 0;
}

bool middleCovered(const ScenePlan& plan, double cx, double cy, double size)
{
    const double r = std::max(6.0, size * 0.14);
    for (const PlannedProp& prop : plan.props)
        if (prop.layer == 2)
            for (double dx : {-r, 0.0, r})
                for (double dy : {-r, 0.0, r})
                    if (prop.covers(cx + dx, cy + dy))
                        return true;
    return false;
}

Box pictureBox(double cx, double cy, double size, double turn)
{
    const double side = itemSide(size, turn);
    return {std::round(cx - side / 2), std::round(cy - side / 2), side, side};
}

// Where items may rest: the ground, the tops of props, and for what flies, the air.
struct RestingPlace {
    double x0, x1, y0, y1; // the range of the item's foot
    double scale;
};

std::vector<RestingPlace> restingPlaces(const ScenePlan& plan)
{
    std::vector<RestingPlace> places;
    places.push_back({20, kScreenW - 20, plan.horizon + 30, kFieldBottom - 8, 0});
    for (const PlannedProp& prop : plan.props) {
        if (prop.layer == 2)
            continue;
        // The ground at the foot of a prop of the middle layer: among the clutter.
        if (prop.layer == 1)
            places.push_back({prop.box.x - 30, prop.box.right() + 30, prop.box.bottom() - 10,
                              std::min(prop.box.bottom() + 40, kFieldBottom - 8), 0});
        for (const Surface& s : specOf(prop.kind).surfaces) {
            const double x0 = prop.flip ? 1 - s.x1 : s.x0, x1 = prop.flip ? 1 - s.x0 : s.x1;
            const double y = prop.box.y + s.y * prop.box.h;
            const double scale = prop.layer == 0 ? 0.8 : std::min(depthScale(prop.box.bottom(), plan.horizon), 1.05);
            // A prop's top takes an item only where it is wide enough.
            if ((x1 - x0) * prop.box.w > 50 && y > 70)
                places.push_back({prop.box.x + x0 * prop.box.w, prop.box.x + x1 * prop.box.w, y, y, scale});
        }
    }
    return places;
}

// The middle part of an item's picture, where it is solid: no two items share theirs.
Box innerBox(double cx, double cy, double size)
{
    return Box{cx - size * 0.36, cy - size * 0.36, size * 0.72, size * 0.72};
}

// The best of many tries at a place for an item: on the ground, on a prop's top or at its foot,
// or in the air for what flies; clear of the HUD, the screen's edges and the item list; never
// more than about a quarter hidden by the front props (the drawn outline may hide a little more
// than the plan's disc), never in its middle, where a click should find it; apart from the
// items placed so far and out of their rows and columns; partly behind a front prop when it is
// to hide there. A place given to the item is taken as it is.
Candidate placeItem(const ScenePlan& plan, const std::vector<RestingPlace>& places, const std::vector<Box>& taken,
                    const ItemRequest& request, bool flies, bool behind, bool turned, Dice& dice)
{
    Candidate best{};
    double bestScore = -1e18;
    for (int attempt = 0; attempt < 160; ++attempt) {
        Candidate c{};
        double scale, foot = -1;
        if (request.fixed) {
            c.cx = request.x;
            c.cy = request.y;
            scale = depthScale(c.cy, plan.horizon);
        } else if (flies && attempt % 3 == 0) {
            c.cx = dice.range(60, kScreenW - 60);
            c.cy = dice.range(90, plan.horizon - 20);
            scale = 0.9;
        } else {
            // Now and then the open ground, mostly the props' tops and feet.
            const RestingPlace& at = places[attempt % 4 == 0 ? 0 : dice.next() % places.size()];
            // What rests on a prop's top sinks a little into it or sits a little back.
            foot = dice.range(at.y0, at.y1) + (at.y0 == at.y1 ? dice.range(-3, 8) : 0);
            scale = at.scale > 0 ? at.scale : depthScale(foot, plan.horizon);
            c.cx = dice.range(at.x0, at.x1);
        }
        c.size = std::clamp(kItemSize * scale * dice.range(0.88, 1.12), kItemSize * 0.72, kItemSize * 1.28);
        if (foot >= 0)
            c.cy = foot - c.size * 0.42;
        c.turn = turned ? dice.range(18, 52) * (dice.chance(0.5) ? 1 : -1) : dice.range(-7, 7);
        c.cover = coverOf(plan, c.cx, c.cy, c.size);
        if (request.fixed)
            return c;
        const Box box = pictureBox(c.cx, c.cy, c.size, c.turn);
        if (box.x < 6 || box.right() > kScreenW - 6 || box.y < 6 || box.bottom() > kFieldBottom ||
            hitsHud({box.x + 6, box.y + 6, box.w - 12, box.h - 12}) || c.cover > 0.28 ||
            middleCovered(plan, c.cx, c.cy, c.size))
            continue;
        const Box core = innerBox(c.cx, c.cy, c.size);
        double nearest = 1e9;
        double score = dice.range(0, 40);
        for (const Box& other : taken) {
            if (core.intersects(other))
                score -= 5000;
            const double dx = (other.x + other.w / 2) - c.cx, dy = (other.y + other.h / 2) - c.cy;
            nearest = std::min(nearest, std::sqrt(dx * dx + dy * dy));
            if (std::fabs(dx) < 20 || std::fabs(dy) < 20)
                score -= 160;
        }
        score += std::min(nearest, 220.0);
        if (behind)
            score += c.cover >= 0.08 ? 300 : -120;
        else
            score -= c.cover * 400;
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

bool PlannedProp::covers(double px, double py) const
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

const std::vector<Box>& hudAreas()
{
    // The sleeper's portrait and moons, the monocle and menu buttons, the hint button and the
    // pies, and the clock.
    static const std::vector<Box> areas = {
        {0, 0, 136, 206}, {700, 0, 324, 62}, {800, 580, 224, 188}, {20, 634, 124, 134}};
    return areas;
}

std::string hitMaskName(const std::string& itemKey)
{
    return itemKey + "_HIT";
}

int itemSide(double size, double turn)
{
    const double a = turn * 3.14159265358979323846 / 180;
    // The item's drawing fills about nine tenths of its square; the rest is its outline and
    // shadow.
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

ScenePlan planLocation(const World& world, size_t location, bool alternate)
{
    return planLocation(world, location, alternate, itemRequests(world, location, alternate));
}

ScenePlan planLocation(const World& world, size_t location, bool alternate, const std::vector<ItemRequest>& requests)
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

    const std::vector<RestingPlace> places = restingPlaces(plan);
    // A quarter of the items hide partly behind a front prop, and four in ten are turned well
    // over; the rest stand nearly upright in the open or among the props.
    std::vector<char> behind(requests.size()), turned(requests.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        behind[i] = i % 4 == 1;
        turned[i] = i % 5 == 0 || i % 5 == 3;
    }
    for (size_t i = requests.size(); i > 1; --i) {
        std::swap(behind[i - 1], behind[dice.next() % i]);
        std::swap(turned[i - 1], turned[dice.next() % i]);
    }
    std::vector<Box> taken; // the middle parts of the items placed so far
    for (const Box& portal : plan.portals)
        taken.push_back({portal.x - 4, portal.y - 4, portal.w + 8, portal.h + 8});
    for (size_t i = 0; i < requests.size(); ++i) {
        const ItemRequest& request = requests[i];
        const Item* item = world.findItem(request.image);
        const Candidate best =
            placeItem(plan, places, taken, request, item && item->picture.flies, behind[i] != 0, turned[i] != 0, dice);
        PlannedItem placed;
        placed.name = request.name;
        placed.image = request.image;
        placed.type = request.type;
        placed.data1 = request.data1;
        placed.size = best.size;
        placed.turn = best.turn;
        placed.cover = best.cover;
        const Box box = pictureBox(best.cx, best.cy, best.size, best.turn);
        placed.x = static_cast<int>(box.x);
        placed.y = static_cast<int>(box.y);
        placed.side = static_cast<int>(box.w);
        plan.items.push_back(placed);
        taken.push_back(innerBox(best.cx, best.cy, best.size));
    }
    // The sheep grazes on open ground.
    for (int attempt = 0; attempt < 200; ++attempt) {
        const Box sheep{std::round(dice.range(160, 760)), std::round(dice.range(plan.horizon + 40, kFieldBottom - 60)),
                        64, 48};
        bool clear = !hitsHud(sheep) && coverOf(plan, sheep.x + 32, sheep.y + 24, 48) == 0;
        for (const Box& other : taken)
            clear = clear && !other.intersects(sheep);
        if (clear || attempt == 199) {
            plan.sheep = sheep;
            break;
        }
    }
    return plan;
}

} // namespace FarwanderData
