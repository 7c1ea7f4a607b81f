#include "CrowdFigures.h"

#include <algorithm>
#include <cmath>

namespace FarwanderData {

// How each item stands out from a ring round it, beside the things of its scale (the plan's
// things, measured alike on the same picture), and how many things of its size stand round it.
double drawingSalience(const LabPicture& picture, double cx, double cy, double w, double h)
{
    // Its disc: nine tenths of the mean of the box's sides across.
    return salienceAt(picture, cx, cy, (w + h) / 2 * 0.9 / 2);
}

double thingSalience(const LabPicture& picture, const PlannedThing& thing, const ItemOutlines* outlines)
{
    const Box box = thingDrawnBox(thing, outlines);
    return drawingSalience(picture, box.x + box.w / 2, box.y + box.h / 2, box.w, box.h);
}

void measureCrowd(const ScenePlan& plan, const Raster& screen, const std::vector<LevelItem>& items,
                  const Raster& cover, const ItemOutlines* outlines, LevelFigures& figures)
{
    const LabPicture lab = labPictureOf(screen);
    auto hiddenByFront = [&cover](double x, double y) {
        const int px = static_cast<int>(x), py = static_cast<int>(y);
        return px >= 0 && py >= 0 && px < cover.width && py < cover.height && (cover.at(px, py) >> 24) >= 128;
    };
    // A thing's size is taken as an item's: nine tenths of the mean of its box's sides.
    std::vector<double> thingExtent, thingSaliences;
    for (const PlannedThing& thing : plan.things) {
        const Box box = thingDrawnBox(thing, outlines);
        thingExtent.push_back((box.w + box.h) / 2 * 0.9);
        thingSaliences.push_back(thingSalience(lab, thing, outlines));
    }
    struct Seen {
        double cx, cy, extent;
        Box box;
    };
    std::vector<Seen> seen;
    for (const LevelItem& item : items) {
        const auto [left, top, right, bottom] = solidBounds(item.picture);
        const double w = std::max(0, right - left + 1), h = std::max(0, bottom - top + 1);
        seen.push_back({item.x + (left + right + 1) / 2.0, item.y + (top + bottom + 1) / 2.0, (w + h) / 2 * 0.9,
                        Box{double(item.x + left), double(item.y + top), w, h}});
    }
    // A thing counts where it is seen: not behind the front layer, nor under an item.
    std::vector<char> counted(thingSaliences.size(), 1);
    for (size_t k = 0; k < counted.size(); ++k) {
        const PlannedThing& thing = plan.things[k];
        counted[k] = !hiddenByFront(thing.x, thing.y);
        for (const Seen& s : seen)
            counted[k] = counted[k] && !s.box.contains(thing.x, thing.y);
    }
    std::vector<double> itemExtents;
    for (size_t i = 0; i < seen.size() && i < figures.items.size(); ++i) {
        ItemFigures& f = figures.items[i];
        const Seen& s = seen[i];
        itemExtents.push_back(s.extent);
        f.salience = drawingSalience(lab, s.cx, s.cy, s.box.w, s.box.h);
        int below = 0, among = 0;
        for (size_t k = 0; k < thingSaliences.size(); ++k)
            if (counted[k] && thingExtent[k] >= s.extent * 0.5 && thingExtent[k] <= s.extent * 2) {
                ++among;
                below += thingSaliences[k] < f.salience;
            }
        f.salienceRank = among ? double(below) / among : 0;
        f.near = thingsNear(plan, s.box, std::max(s.box.w, s.box.h), hiddenByFront);
        for (size_t j = 0; j < seen.size(); ++j) {
            const Seen& o = seen[j];
            const double reach = std::max(s.box.w, s.box.h);
            const Box around{s.box.x - reach, s.box.y - reach, s.box.w + 2 * reach, s.box.h + 2 * reach};
            f.near += j != i && o.extent >= s.extent * 0.5 && o.extent <= s.extent * 2 &&
                      around.contains(o.cx, o.cy) && !s.box.contains(o.cx, o.cy);
        }
    }
    // The things of the items' scale: about the median item's size.
    const double scale = spreadOf(itemExtents).median;
    std::vector<double> ofScale;
    for (size_t k = 0; k < thingSaliences.size(); ++k)
        if (counted[k] && thingExtent[k] >= scale * 0.5 && thingExtent[k] <= scale * 2)
            ofScale.push_back(thingSaliences[k]);
    figures.thingSalience = ofScale.empty() ? -1 : spreadOf(ofScale).median;
}

} // namespace FarwanderData
