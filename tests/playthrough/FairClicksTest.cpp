// Clicks on hidden items through the window, on the game's own data: a click in a ring's hole or
// between a pair of scissors' blades finds the item, and a click on the prop that stands before
// a hidden item, well within it, does not. The places are read from the item's pictures in the
// data folder: the item, its hit mask and the picture of what stands before it.
#include "SeededRunSupport.h"

#include "resources/ImageLoader.h"
#include "scene/GameNode.h"
#include "scenegame/SceneGame.h"
#include "scenes/FindableItem.h"

#include <gtest/gtest.h>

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

// A point of an item's picture to click, and whether one was found.
struct Spot {
    bool found = false;
    int x = 0, y = 0;
};

// Where the item is not drawn but its mask takes a click, away from its drawn pixels: in a hole
// of it (a ring's middle), or in a gap its outline closes that its border reaches (between a
// pair of scissors' blades).
Spot clearSpotTaken(const AlphaPicture& item, const AlphaPicture& mask, bool inHole)
{
    const std::vector<uint8_t> holes = enclosed(item);
    for (int y = 0; y < item.height; ++y)
        for (int x = 0; x < item.width; ++x)
            if (mask.at(x, y) >= 128 && holes[static_cast<size_t>(y) * item.width + x] == inHole &&
                allAround(x, y, inHole ? 3 : 2, [&](int px, int py) { return item.at(px, py) < 64; }))
                return {true, x, y};
    return {};
}

// Where the item is drawn but what stands before it hides it, well within that: a click there
// lands on the prop before it.
Spot coveredSpot(const AlphaPicture& item, const AlphaPicture& near, const AlphaPicture& mask)
{
    for (int y = 0; y < item.height; ++y)
        for (int x = 0; x < item.width; ++x)
            if (item.at(x, y) >= 200 && mask.at(x, y) < 128 &&
                allAround(x, y, 5, [&](int px, int py) { return near.at(px, py) >= 200; }))
                return {true, x, y};
    return {};
}

struct Probe {
    std::string item; // the item's node name
    int x = 0, y = 0; // where the click goes
    bool shouldFind = false;
    bool clicked = false;
    int clickedAt = 0;
    int foundBefore = 0;   // items found in the place before the click
    bool found = false;    // the item was found by the click
    bool anyFound = false; // some item was
    bool judged = false;   // what the click did has been looked at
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

class FairClicks : public SeededRunFixture {};

} // namespace

TEST_F(FairClicks, AClickInARingsHoleOrBetweenScissorBladesFindsItAndOneOnThePropBeforeAnItemDoesNot)
{
    // Places whose lists may hold a ring and a pair of scissors; each is played until it gave a
    // hole to click, or its list held none.
    const std::vector<std::string> places = {"Candy", "Cottage", "Aquatic", "School", "Treasure", "Stage"};
    seedPlayer("bonus");
    environment.set("FARWANDER_START", "level:" + places[0] + ":story");
    auto knowledge = std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER);
    size_t place = 0;
    std::vector<Probe> probes; // of the present place
    std::vector<Probe> done;   // of every place
    bool probesMade = false;
    ScriptedPlayer::Options options = runOptions("fair-clicks", kSeededRunFrameMs, 3 * 60 * 1000);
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
            const std::string section = "scenegame_" + scene->getLocationRoot()->getName();
            bool hole = false, covered = false;
            for (const NodeView& node : nodes) {
                if (node.kind != "FindableItem" || !knowledge->isListed(node.name, listed))
                    continue;
                const std::string images = "images/" + section + "/" + node.name;
                const AlphaPicture item = alphaOf(images + ".png"), mask = alphaOf(images + "_HIT.png");
                if (item.width == 0 || mask.width != item.width)
                    continue;
                const bool blades = node.name == "SCISSORS";
                const Spot clear = clearSpotTaken(item, mask, !blades);
                if (clear.found && (!hole || blades)) {
                    probes.push_back(
                        {node.name, static_cast<int>(node.x) + clear.x, static_cast<int>(node.y) + clear.y, true});
                    hole = hole || !blades;
                    continue;
                }
                const AlphaPicture near = alphaOf(images + "_NEAR.png");
                const Spot behind = near.width == item.width ? coveredSpot(item, near, mask) : Spot();
                if (behind.found && !covered) {
                    probes.push_back(
                        {node.name, static_cast<int>(node.x) + behind.x, static_cast<int>(node.y) + behind.y, false});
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

    int holes = 0, blades = 0, covers = 0;
    for (const Probe& probe : done) {
        SCOPED_TRACE(probe.item + " at " + std::to_string(probe.x) + ", " + std::to_string(probe.y));
        EXPECT_TRUE(probe.clicked);
        EXPECT_EQ(probe.found, probe.shouldFind);
        // A click on the prop before an item finds no other item either.
        EXPECT_EQ(probe.anyFound, probe.shouldFind);
        holes += probe.shouldFind && probe.item != "SCISSORS";
        blades += probe.item == "SCISSORS";
        covers += !probe.shouldFind;
    }
    EXPECT_GE(holes, 3) << "few listed items with a hole to click";
    EXPECT_GE(blades, 1) << "no listed pair of scissors to click between its blades";
    EXPECT_GE(covers, 3) << "few listed items behind a prop to click on";
}

} // namespace FairClicksTest
