#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Figures of how a level reads to the eye, taken from its pixels: how far an item's colours lie
// from the ground under it, how colourful it is, how alike two items' outlines are, and whether
// the items of a level stand in rows and columns. The picture maker aims at them and the data
// check holds the made pictures to them.
namespace FarwanderData {

// The bounds a level's items are held to.
// - Contrast: the mean Lab distance of an item's seen pixels from the ground under them, between
//   these two: below, it melts into its ground; above, it glares out of it.
constexpr double kContrastLow = 20;
constexpr double kContrastHigh = 72;
// - Colour: the mean HSL saturation of an item's pixels, unless its own colour is grey.
constexpr double kMinSaturation = 0.25;
// - Its own colour counts as grey below this saturation.
constexpr double kGreyColour = 0.25;
// - Outlines: the likeness of two different names' silhouettes stays below this. Two compact
//   outlines of different things (an apple, a die) overlap by about 0.85; one outline twice by
//   0.95 or more.
constexpr double kMaxLikeness = 0.92;
// - Placement: the part of the items standing in rows and columns stays below this.
constexpr double kMaxGridScore = 0.25;
// - Cover: the part of an item hidden by what is drawn over it (the front layer, and the pieces of
//   the middle layer that stand before it), at most this for every item, and the least its seen
//   part measures across (pixels).
constexpr double kMaxCover = 0.7;
constexpr double kMinSeenAcross = 30;
// - And what is seen of a partly hidden item holds a part this far clear of everything that covers
//   it all round (pixels): a strip along a cover's edge, or a few points between a chair's legs,
//   show that something lies there but not what.
constexpr double kMinSeenDepth = 11;

// How far a point lies clear of cover, up to reach: the distance to the nearest covered point in
// the window of that reach round it. The data check counts it on a level's pixels, the planner on
// its outlines, by the same measure.
template <typename Covered>
double clearOfCover(int x, int y, double reach, const Covered& covered)
{
    const int r = static_cast<int>(std::ceil(reach));
    double nearest = reach;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const double d = std::sqrt(double(dx * dx + dy * dy));
            if (d < nearest && covered(x + dx, y + dy))
                nearest = d;
        }
    return nearest;
}
// - Over all levels together, the median item is hidden at least this much, and at least a
//   quarter of the items at least kWellHidden: a level is a search.
constexpr double kMinMedianCover = 0.15;
constexpr double kWellHidden = 0.3;
constexpr double kMinWellHiddenShare = 0.25;
// - In every level the median item is hidden at least this much: each level is a search.
constexpr double kMinLevelMedianCover = 0.09;
// - No item is larger across than this against the props about it (where that is known).
constexpr double kMaxScaleAmongProps = 1.1;
// - Crowd: every item has at least this many things of about its size (half to twice its extent)
//   within its own extent round it, and in every level the median item stands out from a ring
//   round it (its salience) no more than the median thing of its scale does.
constexpr int kMinThingsNear = 4;
// - Over all levels together, of the items that something partly hides, at least this share is
//   hidden across the part that tells what it is (no less there than elsewhere), not only on an
//   edge.
constexpr double kMinAcrossTellingShare = 0.5;
// - An item counts as partly hidden from this part on.
constexpr double kPartlyHidden = 0.03;

// A 0xRRGGBB colour in the CIE Lab space (1976), under D65.
struct Lab {
    double l, a, b;
};
Lab labOf(uint32_t rgb);

// The distance of two 0xRRGGBB colours in the CIE Lab space (1976): about 2 is the least a
// careful eye tells apart, 100 lies between black and white.
double labDistance(uint32_t a, uint32_t b);

// The HSL saturation of a 0xRRGGBB colour, 0 (grey) to 1.
double hslSaturation(uint32_t rgb);

// An item's outline, made comparable with another's: moved to its centre of mass and scaled so
// that its farthest solid point lies on the rim of a small square grid, in sixteen turns and
// their mirror images.
struct Silhouette {
    static constexpr int kSide = 40;
    static constexpr int kTurns = 16;
    static constexpr int kWords = kSide * kSide / 64;
    // 2 x kTurns grids of kSide x kSide cells, row by row, a bit set where solid.
    std::vector<std::vector<uint64_t>> views;
};

// solid: width x height flags, row by row. An empty outline gives an empty silhouette.
Silhouette silhouetteOf(const std::vector<uint8_t>& solid, int width, int height);

// How alike two outlines are: the overlap of their silhouettes (the cells solid in both over the
// cells solid in either), at the best of the ways one can be turned or mirrored over the other.
// 1 is one outline twice.
double likeness(const Silhouette& a, const Silhouette& b);

// The part of the items (by their middles) that stand both in a row and in a column of others:
// an item shares a row with two others whose middles lie within 18 pixels of its height, and a
// column with one other within 18 pixels of its middle's x. A grid of items gives about 1, a
// scatter little.
double gridScore(const std::vector<std::pair<double, double>>& middles);

// A picture as 0xAARRGGBB pixels, not premultiplied, row by row.
struct Raster {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
    uint32_t at(int x, int y) const
    {
        return argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// Where a picture's solid pixels (alpha at least half) lie: the first and last column and row
// that hold one; right and bottom are -1 (left and top the width and height) when none does.
struct SolidBounds {
    int left = 0, top = 0, right = -1, bottom = -1;
};
SolidBounds solidBounds(const Raster& picture);

// What a player takes for an item: the solid pixels of its picture (alpha at least half) with
// their holes filled (a ring's middle, a key's bow) and their gaps and open hollows closed
// (between a fork's tines or scissor blades, a horseshoe's middle, the inside of a scarf's curl):
// every bay whose mouth is narrower than twice kHollowReach of the item's larger side. It never
// reaches beyond the convex hull of the solid pixels. Flags row by row.
constexpr double kHollowReach = 0.3;
std::vector<uint8_t> filledOutline(const Raster& item);

// The part of an outline that tells what it is: the thin parts standing out of its body (a cup's
// handle, a key's bit, a fork's tines, a stalk), which an opening with a disc of about an eighth of
// its extent takes away; for a compact outline with hardly any such part, the middle of its body
// (a die's face, a globe's lands). Flags row by row, over the outline's grid.
std::vector<uint8_t> tellingPart(const std::vector<uint8_t>& solid, int width, int height);

// Flags grown by a disc of the radius: every pixel within it of a set one is set.
std::vector<uint8_t> grownFlags(const std::vector<uint8_t>& flags, int width, int height, int radius);

// A picture's CIE Lab values and how much its lightness changes per pixel: what an object's
// salience is measured on.
struct LabPicture {
    int width = 0, height = 0;
    std::vector<float> l, a, b, change;
};
LabPicture labPictureOf(const Raster& picture);

// How much an object whose drawing lies about (cx, cy), r across from its middle to its rim,
// stands out: the Lab distance of the mean colour of its disc (within 0.8 r) from the mean colour
// of a ring round it (r to 1.6 r), and four times the mean change of lightness per pixel within r
// (its outline and details). Two things drawn alike on one ground score alike.
double salienceAt(const LabPicture& picture, double cx, double cy, double r);

// An item of a level as the player sees it: its node name, the name the list shows, where its
// picture lies and the picture, and whether its own colour is grey.
struct LevelItem {
    std::string name;
    std::string label;
    int x = 0, y = 0;
    Raster picture;
    bool grey = false;
};

struct ItemFigures {
    std::string name;
    double contrast = 0;   // mean Lab distance of its seen pixels from the ground under them
    double saturation = 0; // mean HSL saturation of its pixels
    double cover = 0;      // the part of it hidden by what is drawn over it
    double seenAcross = 0; // the larger side of the box round its seen pixels
    double seenDepth = 0;  // how far its seen part reaches clear of what covers it, at most kMinSeenDepth
    double scale = 0;      // its size against the props near it; 0: not known
    int holes = 0;         // seen pixels within its filled outline that its hit mask refuses
    bool grey = false;
    double tellingCover = 0; // the part of what tells what it is that is hidden
    double salience = -1;    // how it stands out from a ring round it; -1: not known
    double salienceRank = 0; // the part of the things of its scale that stand out less
    int near = -1;           // things of about its size round it; -1: not known
};

struct LevelFigures {
    std::vector<ItemFigures> items;
    double likeness = 0; // of the most alike pair of different names
    std::string likePair;
    double grid = 0;
    bool masksRead = false; // the items' holes were taken from their hit masks
    double thingSalience = -1; // the median salience of the level's things of its items' scale
};

// The figures of a level: ground is what the items lie on (the back and middle layers together),
// cover what is drawn over them (the front layer and the middle layer's pieces before them).
LevelFigures levelFigures(const Raster& ground, const Raster& cover, const std::vector<LevelItem>& items);

// The median, least and most of a list of figures (all 0 for none).
struct Spread {
    double median = 0, low = 0, high = 0;
};
Spread spreadOf(std::vector<double> values);

// Where the level's figures leave the bounds above, one line each.
std::vector<std::string> levelFaults(const std::string& level, const LevelFigures& figures);

// Where the level is no search of its own, one line each: its median item hidden less than
// kMinLevelMedianCover, an item larger than kMaxScaleAmongProps against the props about it, an item
// with fewer than kMinThingsNear things of its size round it, or a median item that stands out more
// than the median thing of its scale (where those are known).
std::vector<std::string> searchFaults(const std::string& level, const LevelFigures& figures);

// One line of the level's figures: how much its items are hidden (median and range, the most
// hidden, and the least seen part of one across), their contrast with their ground (median and
// range), their size against the props near them (median and range, when known), the items whose
// hit masks have holes, the least saturation of a colourful item, the most alike pair and the grid
// score; then, where known, the median item's salience beside the median thing's and its rank among
// the things of its scale, the things round an item (median and least), and the share of the
// partly hidden items hidden across what tells what they are.
std::string describeFigures(const std::string& level, const LevelFigures& figures);

// The cover of the items of all levels together and the least seen part of one, one line, and the
// faults when the levels are no search: a median item hidden less than kMinMedianCover, fewer
// than kMinWellHiddenShare of the items hidden kWellHidden or more, or fewer than
// kMinAcrossTellingShare of the partly hidden items hidden across what tells what they are.
std::string describeCover(const std::vector<LevelFigures>& levels);
std::vector<std::string> coverFaults(const std::vector<LevelFigures>& levels);

} // namespace FarwanderData
