// The first-look kit: twelve levels of the generated game (six places, each by day and by night)
// opened as a player first meets them, for testers who have never seen the data. For each level
// it writes the picture of the level's first moment with its HUD and item list, the list as the
// player reads it, and apart from them the key: where each listed item is seen on that picture,
// pixel by pixel, read from the game itself (the picture drawn once with and once without the
// item). The levels go to two sets of six, so that no tester sees one place twice.
//
// The kit goes to $FARWANDER_FIRSTLOOK_OUT, else to build/firstlook; tools/firstlook/make-kit.sh
// makes a round of it and tools/firstlook/score.py counts a tester's answers against the key.
// The run also holds the game to what the kit promises: every listed item is seen on the picture,
// in the play field, at least 30 pixels across, and a click on what is seen of it finds it.
#include "FirstLookLevels.h"
#include "SeededRunSupport.h"

#include "app/Application.h"
#include "resources/BasicProperties.h"
#include "render/GraphicsSettings.h"
#include "resources/PngWriter.h"
#include "scene/GameNode.h"
#include "scenegame/SceneGame.h"
#include "scenes/FindableItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace VQ2Test;

namespace FirstLookKitTest {
namespace {

constexpr int kKitFrameMs = 100;
// Once its HUD has faded in, the level is pictured; a level that does not stand by then fails.
constexpr int kKitGiveUpMs = 20000;
// A pixel of the picture belongs to an item when leaving the item out changes it by more than
// this (the three channels' differences summed).
constexpr int kKitSeenDifference = 30;

std::string kitFolder()
{
    const char* out = std::getenv("FARWANDER_FIRSTLOOK_OUT");
    return out && *out ? std::string(out) : (std::filesystem::path(VQ2_BUILD_DIR) / "firstlook").string();
}

// What the kit knows of a listed item.
struct SeenItem {
    std::string label, node;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    std::vector<uint8_t> seen; // over the picture, row by row
    int count = 0;
    int clickable = 0; // seen pixels the item's own hit test takes
};

struct KitShot {
    bool taken = false;
    std::string root;
    ScreenPicture picture;
    std::vector<std::string> list;
    std::vector<SeenItem> items;
};

void findItems(VQ2::GameNode* node, std::vector<FindableItem*>& out)
{
    for (VQ2::GameNode* child = node ? node->getFirstChild() : nullptr; child; child = child->getSibling()) {
        if (child->isRemoved())
            continue;
        if (auto* item = dynamic_cast<FindableItem*>(child))
            if ((item->m_kind == FindableItem::kNormal || item->m_kind == FindableItem::kTerror) && item->isVisible())
                out.push_back(item);
        findItems(child, out);
    }
}

// The level as the player first sees it, and each listed item's seen pixels.
KitShot takeShot(GameView& view, SceneGame& scene)
{
    KitShot shot;
    shot.root = scene.getLocationRoot() ? scene.getLocationRoot()->getName() : "";
    if (!view.capture(shot.picture) || shot.picture.width != 1024 || shot.picture.height != 768)
        return shot;
    for (int i = 1; i <= 16; ++i) {
        VQ2::GameNode* label = view.find("LIST_ITEMS_" + std::to_string(i));
        if (!label)
            continue;
        const NodeView seen = view.describe(label);
        if (seen.visible && seen.alpha > 0.99f && !seen.text.empty())
            shot.list.push_back(seen.text);
    }
    std::vector<FindableItem*> items;
    findItems(scene.getLocationRoot().get(), items);
    const auto& texts = view.application().getBasicProperties();
    for (const std::string& name : shot.list) {
        auto found = std::find_if(items.begin(), items.end(), [&](FindableItem* item) {
            return texts && texts->getString(item->m_nameId) == name;
        });
        SeenItem item;
        item.label = name;
        if (found == items.end()) {
            shot.items.push_back(item);
            continue;
        }
        item.node = (*found)->getName();
        ScreenPicture without;
        if (!view.capture(without, {*found}) || without.pixels.size() != shot.picture.pixels.size()) {
            shot.items.push_back(item);
            continue;
        }
        item.seen.assign(shot.picture.pixels.size(), 0);
        for (int y = 0; y < shot.picture.height; ++y)
            for (int x = 0; x < shot.picture.width; ++x) {
                const size_t i = static_cast<size_t>(y) * shot.picture.width + x;
                const uint32_t a = shot.picture.pixels[i], b = without.pixels[i];
                int difference = 0;
                for (int shift : {0, 8, 16})
                    difference += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
                if (difference <= kKitSeenDifference)
                    continue;
                item.seen[i] = 1;
                ++item.count;
                item.left = std::min(item.left, x);
                item.right = std::max(item.right, x);
                item.top = std::min(item.top, y);
                item.bottom = std::max(item.bottom, y);
                item.clickable += (*found)->isInside(x + 0.5f, y + 0.5f);
            }
        shot.items.push_back(std::move(item));
    }
    shot.taken = true;
    return shot;
}

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// The tester's files: the picture and the list. The key: each item's box and seen pixels (a row
// of 0 and 1 a line of its box), and which level is which.
void writeKit(const std::string& folder, const KitLevel& level, const KitShot& shot)
{
    namespace fs = std::filesystem;
    const fs::path tester = fs::path(folder) / ("tester-" + level.id.substr(0, 1));
    const fs::path key = fs::path(folder) / "key";
    VQ2::writePngFile((tester / ("level-" + level.id + ".png")).string(), shot.picture.width, shot.picture.height,
                      shot.picture.pixels.data(), shot.picture.width * 4);
    std::ofstream list(tester / ("level-" + level.id + "-list.txt"));
    for (const std::string& name : shot.list)
        list << name << "\n";
    std::ofstream out(key / ("level-" + level.id + ".json"));
    out << "{\n  \"level\": " << quoted(level.id) << ",\n  \"place\": " << quoted(level.place)
        << ",\n  \"form\": " << quoted(level.night ? "night" : "day") << ",\n  \"root\": " << quoted(shot.root)
        << ",\n  \"items\": [";
    for (size_t n = 0; n < shot.items.size(); ++n) {
        const SeenItem& item = shot.items[n];
        out << (n ? ",\n" : "\n") << "    {\"name\": " << quoted(item.label) << ", \"node\": " << quoted(item.node)
            << ", \"box\": [" << item.left << ", " << item.top << ", " << item.right << ", " << item.bottom
            << "], \"pixels\": " << item.count << ", \"rows\": [";
        for (int y = item.top; y <= item.bottom && item.count > 0; ++y) {
            std::string row;
            for (int x = item.left; x <= item.right; ++x)
                row += item.seen[static_cast<size_t>(y) * shot.picture.width + x] ? '1' : '0';
            out << (y > item.top ? ", " : "") << quoted(row);
        }
        out << "]}";
    }
    out << "\n  ]\n}\n";
}

void writeReadme(const std::string& folder)
{
    namespace fs = std::filesystem;
    for (const char* set : {"A", "B"}) {
        std::ofstream readme(fs::path(folder) / (std::string("tester-") + set) / "README.txt");
        readme << "Six pictures of a hidden-object game, each with the list of things to find in it.\n"
                  "\n"
                  "For each picture in turn: open level-<N>.png at full size (1024 x 768, not zoomed in),\n"
                  "read level-<N>-list.txt (the same names as the list at the bottom of the picture), and\n"
                  "look at the picture once, as a player would at the start of the level, for about as\n"
                  "long as it takes to read the list and look over the picture once (half a minute).\n"
                  "Write down every listed thing you found in that first look, one a line, as\n"
                  "\n"
                  "    name, x, y\n"
                  "\n"
                  "with x, y a pixel on the thing (from the picture's top left corner), into\n"
                  "answers/level-<N>.txt. Leave out what you did not find; do not guess. Then, if asked,\n"
                  "go on looking closer and write the later finds into answers/level-<N>-later.txt the\n"
                  "same way, with the number of the look (2, 3, ...) as a fourth field.\n";
    }
}

class FirstLookKit : public SeededRunFixture {
protected:
    void SetUp() override
    {
        SeededRunFixture::SetUp();
        if (IsSkipped())
            return;
        environment.set("VQ2_FIXED_FRAME_MS", std::to_string(kKitFrameMs));
    }

    KitShot shoot(const KitLevel& level)
    {
        KitShot shot;
        seedPlayer(level.point);
        environment.set("FARWANDER_START", "level:" + level.place + ":story");
        EXPECT_TRUE(VQ2::Platform::setCurrentDirectory(VQ2_GAME_DATA_FOLDER));
        int stoodAt = -1;
        FunctionDriver driver(
            [&](GameView& view, int frame) {
                auto* scene = dynamic_cast<SceneGame*>(view.currentScene());
                if (!scene || scene->getState() != VQ2::Scene::kActive)
                    return true;
                VQ2::GameNode* hud = scene->findChild("GAME_UI_BLUEPRINT", true);
                const VQ2::GraphicsSettings* look = hud ? hud->getGraphicsSettings() : nullptr;
                if ((look && look->getAlpha() < 0.99f) || !view.openDialogs().empty())
                    return true;
                // A few frames more, so that the list has settled.
                if (stoodAt < 0)
                    stoodAt = frame;
                if (frame - stoodAt < 5)
                    return true;
                shot = takeShot(view, *scene);
                return false;
            },
            kKitGiveUpMs / kKitFrameMs);
        runGame(driver);
        EXPECT_FALSE(driver.timedOut) << level.id << ": the level did not stand";
        return shot;
    }
};

} // namespace

TEST_F(FirstLookKit, TwelveLevelsPicturedWithTheirListsAndWhereEachItemIsSeen)
{
    if (kPlaythroughUnderSanitizers)
        GTEST_SKIP() << "the sanitizer pass plays the first sleeper's dream only";
    const std::string folder = kitFolder();
    std::filesystem::remove_all(folder);
    for (const char* part : {"tester-A", "tester-B", "key"})
        std::filesystem::create_directories(std::filesystem::path(folder) / part);
    writeReadme(folder);
    std::ofstream index(std::filesystem::path(folder) / "key" / "levels.txt");
    for (const KitLevel& level : kitLevels()) {
        SCOPED_TRACE(level.id + " " + level.place + (level.night ? " by night" : " by day"));
        const KitShot shot = shoot(level);
        ASSERT_TRUE(shot.taken);
        EXPECT_EQ(shot.root, level.place + (level.night ? "ALT" : ""));
        // A start level lists ten things, another first visit twelve.
        EXPECT_EQ(shot.list.size(), level.night ? 10u : 12u);
        for (const SeenItem& item : shot.items) {
            SCOPED_TRACE(item.label);
            EXPECT_FALSE(item.node.empty()) << "no item of the place has this name";
            EXPECT_GE(std::max(item.right - item.left, item.bottom - item.top) + 1, 30) << "hardly seen";
            EXPECT_LT(item.bottom, 660) << "seen on the item list's strip";
            EXPECT_GE(item.clickable * 10, item.count * 9) << "a click on what is seen of it misses";
        }
        writeKit(folder, level, shot);
        index << level.id << " " << level.place << " " << (level.night ? "night" : "day") << "\n";
    }
}

} // namespace FirstLookKitTest
