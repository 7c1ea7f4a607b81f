// Clicks on hidden items through the window, on the game's own data: a click in a ring's hole,
// in the open hollow of a pair of scissors, a horseshoe or a scarf's curl finds the item, and a
// click on the prop that stands before a hidden item, well within it, does not. The places to
// click are read from the pictures of the data folder alone (the item, what of its layer stands
// before it, the front layer), never from the item's hit mask, which is what is tried.
#include "SeededRunSupport.h"

#include "resources/ImageLoader.h"
#include "scene/GameNode.h"
#include "scenegame/SceneGame.h"
#include "scenes/FindableItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace VQ2Test;

namespace FairClicksTest {
namespace {

// A picture of the data folder, its pixels' alpha only; empty when it does not load.
struct AlphaPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;
    int at(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height ? alpha[static_cast<size_t>(y) * width + x] : 0;
    }
};

AlphaPicture alphaOf(const std::string& file)
{
    AlphaPicture out;
    VQ2::ImageLoader loader(std::string(VQ2_GAME_DATA_FOLDER) + "/" + file);
    if (!loader.load() || !loader.getSize(out.width, out.height) || !loader.getPixels())
        return {};
    for (int i = 0; i < out.width * out.height; ++i)
        out.alpha.push_back(static_cast<uint8_t>(loader.getPixels()[i] >> 24));
    return out;
}

// An item's picture and what is drawn over it, in the item's own pixels: the picture of what of
// its layer stands before it (when it has one) and the front layer.
struct ItemPictures {
    AlphaPicture item, near, front;
    int x = 0, y = 0; // the item's place on the screen
    int cover(int px, int py) const { return std::max(near.at(px, py), front.at(x + px, y + py)); }
};

// The clear pixels of a picture that its border cannot reach through clear pixels: the holes.
std::vector<uint8_t> enclosed(const AlphaPicture& picture)
{
    const int w = picture.width, h = picture.height;
    std::vector<uint8_t> outside(static_cast<size_t>(w) * h, 0);
    std::vector<int> todo;
    auto visit = [&](int x, int y) {
        const size_t i = static_cast<size_t>(y) * w + x;
        if (picture.alpha[i] < 128 && !outside[i]) {
            outside[i] = 1;
            todo.push_back(static_cast<int>(i));
        }
    };
    for (int x = 0; x < w; ++x) {
        visit(x, 0);
        visit(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        visit(0, y);
        visit(w - 1, y);
    }
    while (!todo.empty()) {
        const int i = todo.back();
        todo.pop_back();
        const int x = i % w, y = i / w;
        if (x > 0)
            visit(x - 1, y);
        if (x + 1 < w)
            visit(x + 1, y);
        if (y > 0)
            visit(x, y - 1);
        if (y + 1 < h)
            visit(x, y + 1);
    }
    std::vector<uint8_t> holes(outside.size());
    for (size_t i = 0; i < holes.size(); ++i)
        holes[i] = picture.alpha[i] < 128 && !outside[i];
    return holes;
}

// Whether every pixel within the distance of a point answers true.
bool allAround(int x, int y, int distance, const std::function<bool(int, int)>& test)
{
    for (int dy = -distance; dy <= distance; ++dy)
        for (int dx = -distance; dx <= distance; ++dx)
            if (!test(x + dx, y + dy))
                return false;
    return true;
}

// The part of the directions round a point in which the item's drawing lies: a ray from the point
// meets one of its solid pixels before it leaves the picture.
double embrace(const AlphaPicture& item, int x, int y)
{
    constexpr int kRays = 32;
    int blocked = 0;
    for (int r = 0; r < kRays; ++r) {
        const double a = r * 2 * 3.14159265358979323846 / kRays;
        const double dx = std::cos(a), dy = std::sin(a);
        for (double t = 1;; t += 0.5) {
            const int px = static_cast<int>(std::floor(x + 0.5 + dx * t)),
                      py = static_cast<int>(std::floor(y + 0.5 + dy * t));
            if (px < 0 || py < 0 || px >= item.width || py >= item.height)
                break;
            if (item.at(px, py) >= 128) {
                ++blocked;
                break;
            }
        }
    }
    return static_cast<double>(blocked) / kRays;
}

// A point of an item's picture to click, and whether one was found.
struct Spot {
    bool found = false;
    int x = 0, y = 0;
};

// Well away from what covers the item: a click there lands on the item's own place.
bool uncovered(const ItemPictures& p, int x, int y)
{
    return allAround(x, y, 4, [&](int px, int py) { return p.cover(px, py) < 64; });
}

// In a hole of the item (a ring's middle), clear of its drawing by a few pixels.
Spot holeSpot(const ItemPictures& p)
{
    const std::vector<uint8_t> holes = enclosed(p.item);
    for (int y = 0; y < p.item.height; ++y)
        for (int x = 0; x < p.item.width; ++x)
            if (holes[static_cast<size_t>(y) * p.item.width + x] &&
                allAround(x, y, 3, [&](int px, int py) { return p.item.at(px, py) < 64; }) && uncovered(p, x, y))
                return {true, x, y};
    return {};
}

// How far each pixel of the picture lies from the item's drawing (alpha 64 or more), counted in
// squares round it: 0 on the drawing, k when the square of k pixels round it is clear of it.
std::vector<int> clearance(const AlphaPicture& item)
{
    const int w = item.width, h = item.height;
    const int far = w + h;
    std::vector<int> d(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = item.alpha[i] >= 64 ? 0 : far;
    auto relax = [&](int x, int y, int nx, int ny) {
        if (nx >= 0 && ny >= 0 && nx < w && ny < h)
            d[static_cast<size_t>(y) * w + x] =
                std::min(d[static_cast<size_t>(y) * w + x], d[static_cast<size_t>(ny) * w + nx] + 1);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (const auto& n : {std::make_pair(-1, -1), {0, -1}, {1, -1}, {-1, 0}})
                relax(x, y, x + n.first, y + n.second);
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x)
            for (const auto& n : {std::make_pair(1, 1), {0, 1}, {-1, 1}, {1, 0}})
                relax(x, y, x + n.first, y + n.second);
    for (int& value : d)
        value = std::max(0, value - 1);
    return d;
}

// In an open hollow of the item (between a pair of scissors' blades, a horseshoe's middle, the
// inside of a scarf's curl): a point its border reaches, round which the item lies in most
// directions, as far from the item's drawing as such a point lies (and farther than a few pixels
// of slack reach).
Spot hollowSpot(const ItemPictures& p)
{
    const std::vector<uint8_t> holes = enclosed(p.item);
    const std::vector<int> clear = clearance(p.item);
    Spot best;
    int bestClearance = 3; // beyond the slack round the item
    for (int y = 0; y < p.item.height; ++y)
        for (int x = 0; x < p.item.width; ++x) {
            const size_t i = static_cast<size_t>(y) * p.item.width + x;
            if (!holes[i] && clear[i] > bestClearance && embrace(p.item, x, y) >= 0.6 && uncovered(p, x, y)) {
                best = {true, x, y};
                bestClearance = clear[i];
            }
        }
    return best;
}

// Where the item is drawn but what stands before it hides it, well within that: a click there
// lands on the prop before it.
Spot coveredSpot(const ItemPictures& p)
{
    for (int y = 0; y < p.item.height; ++y)
        for (int x = 0; x < p.item.width; ++x)
            if (p.item.at(x, y) >= 200 && allAround(x, y, 5, [&](int px, int py) { return p.cover(px, py) >= 200; }))
                return {true, x, y};
    return {};
}

enum class Aim { Hole, Hollow, Cover };

struct Probe {
    std::string item; // the item's node name
    Aim aim = Aim::Hole;
    int x = 0, y = 0; // where the click goes
    bool clicked = false;
    int clickedAt = 0;
    int foundBefore = 0;   // items found in the place before the click
    bool found = false;    // the item was found by the click
    bool anyFound = false; // some item was
    bool judged = false;   // what the click did has been looked at
    bool shouldFind() const { return aim != Aim::Cover; }
};

FindableItem* itemNamed(GameView& view, const std::string& name)
{
    return dynamic_cast<FindableItem*>(view.find(name));
}

// The items of the place found so far (a found item leaves the place for the scene itself).
int foundItems(GameView& view)
{
    int found = 0;
    std::function<void(VQ2::GameNode*)> count = [&](VQ2::GameNode* node) {
        for (; node; node = node->getSibling()) {
            if (auto* item = dynamic_cast<FindableItem*>(node))
                found += item->m_found;
            count(node->getFirstChild());
        }
    };
    if (view.currentScene())
        count(view.currentScene()->getFirstChild());
    return found;
}

// The items whose open hollows are clicked.
const std::set<std::string>& hollowItems()
{
    static const std::set<std::string> names = {"SCISSORS", "HORSESHOE", "KEEPSAKE_SCARF"};
    return names;
}

class FairClicks : public SeededRunFixture {
protected:
    // Plays the story levels of the places one after another, opened by the start hook for the
    // seeded player of the point, and clicks in each: in the open hollow of every listed item of
    // hollowItems, in the hole of one other listed item, and on the prop before one. Every
    // probe made, clicked and judged.
    std::vector<Probe> playPlaces(const std::string& run, const std::string& point,
                                  const std::vector<std::string>& places)
    {
        seedPlayer(point);
        environment.set("FARWANDER_START", "level:" + places[0] + ":story");
        auto knowledge = std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER);
        size_t place = 0;
        std::vector<Probe> probes; // of the present place
        std::vector<Probe> done;   // of every place
        bool probesMade = false;
        ScriptedPlayer::Options options = runOptions(run, kSeededRunFrameMs, 3 * 60 * 1000);
        options.actionGapMs = 200;
        ScriptedPlayer player(options, [&](GameView&, ScriptedPlayer&) { return place >= places.size(); });
        player.addTactic(confirmDialogs());
        player.addTactic([&](GameView& view, ScriptedPlayer& self) {
            auto* scene = dynamic_cast<SceneGame*>(view.currentScene());
            if (place >= places.size() || !scene || scene->getState() != VQ2::Scene::kActive ||
                !view.openDialogs().empty() || scene->getLocationNumber() != SceneGame::locationNumberOf(places[place]))
                return false;
            const std::vector<NodeView> nodes = ScriptedPlayer::visibleNodes(view);
            std::set<std::string> listed;
            for (const NodeView& node : nodes)
                if (node.name.rfind("LIST_ITEMS_", 0) == 0 && !node.text.empty() && node.alpha > 0.99f)
                    listed.insert(node.text);
            if (listed.empty())
                return false; // the list has not come in yet
            if (!probesMade) {
                probesMade = true;
                const std::string root = scene->getLocationRoot()->getName();
                const std::string folder = "images/scenegame_" + root + "/";
                const AlphaPicture front = alphaOf(folder + root.substr(0, root.find("ALT")) + "_FRONT.png");
                bool hole = false, covered = false;
                for (const NodeView& node : nodes) {
                    if (node.kind != "FindableItem" || !knowledge->isListed(node.name, listed))
                        continue;
                    // The thing laid before an item is a sprite of the scene; a picture of that name
                    // that an earlier data build left in the folder belongs to no level.
                    const std::string nearName = node.name + "_NEAR";
                    const bool laidBefore = std::any_of(nodes.begin(), nodes.end(),
                                                        [&](const NodeView& other) { return other.name == nearName; });
                    ItemPictures p{alphaOf(folder + node.name + ".png"),
                                   laidBefore ? alphaOf(folder + nearName + ".png") : AlphaPicture(), front,
                                   static_cast<int>(node.x), static_cast<int>(node.y)};
                    if (p.item.width == 0)
                        continue;
                    auto aimAt = [&](Aim aim, const Spot& spot) {
                        probes.push_back({node.name, aim, p.x + spot.x, p.y + spot.y});
                    };
                    if (hollowItems().count(node.name)) {
                        if (const Spot spot = hollowSpot(p); spot.found)
                            aimAt(Aim::Hollow, spot);
                        continue;
                    }
                    if (const Spot spot = hole ? Spot() : holeSpot(p); spot.found) {
                        aimAt(Aim::Hole, spot);
                        hole = true;
                        continue;
                    }
                    if (const Spot spot = covered ? Spot() : coveredSpot(p); spot.found) {
                        aimAt(Aim::Cover, spot);
                        covered = true;
                    }
                }
            }
            // One click at a time: each is looked at half a second on.
            for (Probe& probe : probes) {
                if (probe.judged)
                    continue;
                if (probe.clicked && self.nowMs() - probe.clickedAt < 500)
                    return false;
                if (probe.clicked) {
                    if (FindableItem* item = itemNamed(view, probe.item))
                        probe.found = item->m_found;
                    probe.anyFound = foundItems(view) > probe.foundBefore;
                    probe.judged = true;
                    continue;
                }
                if (FindableItem* item = itemNamed(view, probe.item); !item || item->m_found)
                    continue;
                probe.clicked = true;
                probe.clickedAt = self.nowMs();
                probe.foundBefore = foundItems(view);
                return view.click(static_cast<float>(probe.x) + 0.5f, static_cast<float>(probe.y) + 0.5f);
            }
            // Every probe of the place is done: on to the next place.
            done.insert(done.end(), probes.begin(), probes.end());
            probes.clear();
            probesMade = false;
            if (++place < places.size()) {
                environment.set("FARWANDER_START", "level:" + places[place] + ":story");
                return SceneGame::startFromEnvironment();
            }
            return true;
        });
        play(player, VQ2_GAME_DATA_FOLDER);
        EXPECT_EQ(player.failure(), "");
        EXPECT_TRUE(player.reachedGoal()) << "stopped in " << (place < places.size() ? places[place] : "the end");
        for (const Probe& probe : done) {
            SCOPED_TRACE(probe.item + " at " + std::to_string(probe.x) + ", " + std::to_string(probe.y));
            EXPECT_TRUE(probe.clicked);
            EXPECT_EQ(probe.found, probe.shouldFind());
            // A click on the prop before an item finds no other item either.
            EXPECT_EQ(probe.anyFound, probe.shouldFind());
        }
        return done;
    }

    static int count(const std::vector<Probe>& probes, Aim aim, const std::string& item = "")
    {
        return static_cast<int>(std::count_if(probes.begin(), probes.end(), [&](const Probe& probe) {
            return probe.aim == aim && (item.empty() || probe.item == item);
        }));
    }
};

} // namespace

TEST_F(FairClicks, AClickInAHoleOrOpenHollowFindsTheItemAndOneOnThePropBeforeAnItemDoesNot)
{
    // Places whose lists may hold a ring, a pair of scissors or a horseshoe.
    const std::vector<Probe> probes =
        playPlaces("fair-clicks", "bonus", {"Candy", "Cottage", "Aquatic", "School", "Junk", "Treasure", "Stage"});
    EXPECT_GE(count(probes, Aim::Hole), 3) << "few listed items with a hole to click";
    EXPECT_GE(count(probes, Aim::Hollow, "SCISSORS"), 1) << "no listed pair of scissors to click between its blades";
    EXPECT_GE(count(probes, Aim::Hollow, "HORSESHOE"), 1) << "no listed horseshoe to click in its middle";
    EXPECT_GE(count(probes, Aim::Cover), 3) << "few listed items behind a prop to click on";
}

TEST_F(FairClicks, AClickInsideAScarfsCurlFindsIt)
{
    // The skater's dream begins in the snowfield's other form, where his scarf lies among the
    // things he holds dear.
    const std::vector<Probe> probes = playPlaces("fair-clicks-scarf", "story:Snow:15", {"Snow"});
    EXPECT_GE(count(probes, Aim::Hollow, "KEEPSAKE_SCARF"), 1) << "no listed scarf to click inside its curl";
}

} // namespace FairClicksTest
