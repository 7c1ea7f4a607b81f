// What a player sees and does in a level of the generated game: the clock, the item list and the
// HUD while a tutorial is up, the dialog's clouds, the sleeper's needle, power-up one's thought
// bubble, the wormholes with their runes and the clicks on their swirls, the dialogs kept on top,
// the zoom through a portal and the map's panel on the way into a level. Each run starts with a
// player from the player-store tool (most open one level through the developers' start hook),
// acts through window events only, and writes its pictures to build/playthrough/level-screens/.
#include "ScreenPixels.h"
#include "SeededRunSupport.h"

#include "app/Application.h"
#include "dialogs/DialogFarwander.h"
#include "gui/Button.h"
#include "gui/Dialog.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "render/Fans_t.h"
#include "render/GraphicsSettings.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/Renderer.h"
#include "scene/AnimTree.h"
#include "scene/GameNode.h"
#include "scene/ModifierGroup.h"
#include "scene/ParticleEffect.h"
#include "scene/Sprite.h"
#include "scenegame/SceneGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace VQ2Test;

namespace LevelScreensTest {
namespace {

constexpr int kLevelScreensFrameMs = 100;

struct ScreenBox {
    float left, top, right, bottom;
    float centreX() const { return (left + right) / 2.0f; }
    float centreY() const { return (top + bottom) / 2.0f; }
};

ScreenBox boxOf(const NodeView& node)
{
    return {node.x, node.y, node.x + node.width, node.y + node.height};
}

// Whether the boxes share more than a pixel's sliver.
bool overlap(const ScreenBox& a, const ScreenBox& b)
{
    return std::min(a.right, b.right) - std::max(a.left, b.left) > 1.0f &&
           std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > 1.0f;
}

bool within(const ScreenBox& inner, const ScreenBox& outer)
{
    return inner.left >= outer.left - 1.0f && inner.top >= outer.top - 1.0f && inner.right <= outer.right + 1.0f &&
           inner.bottom <= outer.bottom + 1.0f;
}

const ScreenBox kScreen{0.0f, 0.0f, 1024.0f, 768.0f};
// Half the height of a line's letters, capitals to descenders, in the item list's font.
constexpr float kLetterHalfHeight = 10.0f;

// Where a run's picture of that name goes.
std::string picture(const std::string& name)
{
    return (std::filesystem::path(VQ2_BUILD_DIR) / "playthrough" / "level-screens" / (name + ".png")).string();
}

// A level's run: every frame once the level stands (its HUD faded in) goes to the step with the
// game time since then, until the step answers false. The frames are not drawn: the pictures
// draw themselves.
class LevelRun : public GameDriver {
public:
    using Step = std::function<bool(GameView&, SceneGame&, int ms)>;
    LevelRun(Step step, int limitMs) : m_Step(std::move(step)), m_LimitMs(limitMs) {}

    bool onFrame(GameView& view, int frame) override
    {
        if (frame * kLevelScreensFrameMs > m_LimitMs) {
            timedOut = true;
            return false;
        }
        auto* scene = dynamic_cast<SceneGame*>(view.currentScene());
        if (!scene || scene->getState() != VQ2::Scene::kActive)
            return true;
        if (m_StoodAt < 0) {
            VQ2::GameNode* hud = scene->findChild("GAME_UI_BLUEPRINT", true);
            const VQ2::GraphicsSettings* look = hud ? hud->getGraphicsSettings() : nullptr;
            if (look && look->getAlpha() < 0.99f)
                return true;
            m_StoodAt = frame;
        }
        return m_Step(view, *scene, (frame - m_StoodAt) * kLevelScreensFrameMs);
    }
    bool drawsFrame(int) const override { return false; }

    bool timedOut = false;

private:
    Step m_Step;
    int m_LimitMs;
    int m_StoodAt = -1;
};

class LevelScreens : public SeededRunFixture {
protected:
    void SetUp() override
    {
        SeededRunFixture::SetUp();
        if (IsSkipped())
            return;
        environment.set("VQ2_FIXED_FRAME_MS", std::to_string(kLevelScreensFrameMs));
        std::filesystem::create_directories(std::filesystem::path(picture("")).parent_path());
    }

    // Opens the level ("level:<Location>:<mode>") for a player at the point and plays the step.
    void playLevel(const std::string& point, const std::string& level, const LevelRun::Step& step, int limitMs)
    {
        seedPlayer(point);
        environment.set("FARWANDER_START", level);
        ASSERT_TRUE(VQ2::Platform::setCurrentDirectory(VQ2_GAME_DATA_FOLDER));
        LevelRun run(step, limitMs);
        runGame(run);
        EXPECT_FALSE(run.timedOut) << "the run did not come to its end";
    }
};

// The visible nodes of the names below the scene, by name.
std::map<std::string, NodeView> shown(GameView& view, const std::vector<std::string>& names)
{
    std::map<std::string, NodeView> found;
    for (const std::string& name : names)
        if (VQ2::GameNode* node = view.find(name)) {
            const NodeView seen = view.describe(node);
            if (seen.visible)
                found[name] = seen;
        }
    return found;
}

// The HUD of a level as a player sees it: the clock shows the time, the item names stand apart in
// columns that fill from the left, clear of the clock and the power-ups; each pie rings its
// button; the buttons stand in the bar or along the top edge; the monocle's count is on its lens.
void expectTidyHud(GameView& view)
{
    for (const char* digit : {"LABEL_TIMER_MIN", "LABEL_TIMER_TenSec", "LABEL_TIMER_OneSec"}) {
        const std::string text = view.labelText(digit);
        EXPECT_TRUE(!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(c); }))
            << digit << " shows '" << text << "'";
    }

    std::vector<std::string> names;
    for (int k = 1; k <= 16; ++k)
        names.push_back("LIST_ITEMS_" + std::to_string(k));
    const std::map<std::string, NodeView> list = shown(view, names);
    ASSERT_FALSE(list.empty());
    const std::map<std::string, NodeView> hud =
        shown(view, {"TIMER", "FIRST_PIE", "SECOND_PIE", "THIRD_PIE", "BUTTON_POWERUP_1", "BUTTON_POWERUP_2",
                     "BUTTON_POWERUP_3", "BUTTON_HINT", "BUTTON_MENU", "BUTTON_MONOCLE", "LIST_PANE"});
    // A label's box is a line high; its letters take the middle of it.
    auto letters = [](const NodeView& label) {
        const ScreenBox box = boxOf(label);
        return ScreenBox{box.left, box.centreY() - kLetterHalfHeight, box.right, box.centreY() + kLetterHalfHeight};
    };
    std::map<int, int> columns; // x -> names in that column
    for (const auto& [name, label] : list) {
        SCOPED_TRACE(name + " '" + label.text + "'");
        ++columns[static_cast<int>(std::lround(label.x))];
        EXPECT_TRUE(within(letters(label), boxOf(hud.at("LIST_PANE"))));
        for (const auto& [other, node] : list)
            EXPECT_TRUE(other == name || !overlap(letters(label), letters(node))) << "over " << other;
        for (const auto& [other, node] : hud)
            EXPECT_TRUE(other == "LIST_PANE" || !overlap(letters(label), boxOf(node))) << "over " << other;
    }
    int above = 16;
    for (const auto& [x, count] : columns) {
        EXPECT_LE(count, above) << "the column at x " << x << " holds more names than the one left of it";
        above = count;
    }

    const char* rings[][2] = {
        {"FIRST_PIE", "BUTTON_POWERUP_1"}, {"SECOND_PIE", "BUTTON_POWERUP_2"}, {"THIRD_PIE", "BUTTON_POWERUP_3"}};
    for (const auto& ring : rings) {
        SCOPED_TRACE(ring[0]);
        ASSERT_TRUE(hud.count(ring[0]) && hud.count(ring[1]));
        const ScreenBox pie = boxOf(hud.at(ring[0])), button = boxOf(hud.at(ring[1]));
        EXPECT_NEAR(pie.centreX(), button.centreX(), 1.5f);
        EXPECT_NEAR(pie.centreY(), button.centreY(), 1.5f);
        EXPECT_TRUE(within(button, pie)) << "the pie rings its button";
    }
    const ScreenBox bar = boxOf(hud.at("LIST_PANE"));
    for (const auto& [name, node] : hud) {
        if (node.kind != "Button" && node.kind != "PortalButton")
            continue;
        SCOPED_TRACE(name);
        const ScreenBox box = boxOf(node);
        EXPECT_TRUE(within(box, bar) || box.bottom <= 60.0f) << "a button stands in the bar or along the top";
        EXPECT_TRUE(within(box, kScreen));
    }

    VQ2::GameNode* monocle = view.find("BUTTON_MONOCLE");
    ASSERT_TRUE(monocle && monocle->getLastChild());
    const NodeView count = view.describe(monocle->getLastChild());
    EXPECT_FALSE(count.text.empty());
    EXPECT_TRUE(within(boxOf(count), boxOf(view.describe(monocle)))) << "the count stands on the monocle's lens";
}

// The clouds of the dialog drift where the card is: wherever a cloud shows (its bounds cut by its
// clip rectangle), the card's picture is opaque.
void expectCloudsOnTheCard(GameView& view, VQ2::Dialog& dialog)
{
    std::shared_ptr<VQ2::Image>& card = dialog.getImageRef();
    ASSERT_TRUE(card);
    const std::shared_ptr<VQ2::ImageFrame> frame = card->getFirstFrame();
    ASSERT_TRUE(frame && frame->imageData && frame->imageData->lock(VQ2::kLockRead));
    const NodeView at = view.describe(&dialog);
    // The clouds stand beside the first star, among the dialog's components.
    VQ2::GameNode* star = dialog.findChild("STAR1", true);
    ASSERT_TRUE(star && star->getParent());
    int clouds = 0;
    for (VQ2::GameNode* child = star->getParent()->getFirstChild(); child; child = child->getSibling()) {
        const std::shared_ptr<VQ2::Fans_t>& clip = child->getClipShape();
        const NodeView cloud = view.describe(child);
        if (!clip || !clip->rect || !cloud.visible || !cloud.name.empty())
            continue;
        ++clouds;
        const float left = std::max(cloud.x - at.x, clip->rect->x);
        const float right = std::min(cloud.x + cloud.width - at.x, clip->rect->x + clip->rect->width);
        const float top = std::max(cloud.y - at.y, clip->rect->y);
        const float bottom = std::min(cloud.y + cloud.height - at.y, clip->rect->y + clip->rect->height);
        if (right <= left || bottom <= top)
            continue;
        for (const float x : {left, right - 1.0f})
            for (const float y : {top, bottom - 1.0f}) {
                const uint32_t* pixel = frame->getPixel(static_cast<int>(x), static_cast<int>(y));
                EXPECT_TRUE(pixel && (*pixel >> 24) == 0xFF)
                    << "a cloud shows at (" << x << ", " << y << ") of the card, off its picture";
            }
    }
    frame->imageData->unlock();
    EXPECT_EQ(clouds, 30) << "three rows of ten clouds";
}

// Where the node shows on the screen, in game pixels: the points where a picture drawn with it
// differs from one drawn without it.
std::vector<VQ2::PointF> pointsShownBy(GameView& view, VQ2::GameNode* node)
{
    ScreenPicture with, without;
    std::vector<VQ2::PointF> points;
    if (!node || !view.capture(with) || !view.capture(without, {node}) || with.width != without.width ||
        with.height != without.height || with.width == 0)
        return points;
    const float scaleX = kScreen.right / float(with.width), scaleY = kScreen.bottom / float(with.height);
    for (int y = 0; y < with.height; ++y)
        for (int x = 0; x < with.width; ++x) {
            const size_t at = size_t(y) * size_t(with.width) + size_t(x);
            if (with.pixels[at] != without.pixels[at])
                points.emplace_back((float(x) + 0.5f) * scaleX, (float(y) + 0.5f) * scaleY);
        }
    return points;
}

// The direction of the point from the centre in degrees, 0 to 360, clockwise from the right (the
// screen's y grows downwards).
float degreesFrom(const VQ2::PointF& centre, const VQ2::PointF& point)
{
    const float degrees = std::atan2(point.y - centre.y, point.x - centre.x) * 180.0f / 3.14159265f;
    return degrees < 0.0f ? degrees + 360.0f : degrees;
}

float turnInDegrees(VQ2::GameNode* node)
{
    const VQ2::GraphicsSettings* settings = node ? node->getGraphicsSettings() : nullptr;
    return settings ? settings->getRotation() * 180.0f / 3.14159265f : 0.0f;
}

// A pie shows the wedge of its ring that its turn has brought above its middle: nothing below its
// middle, and from the ring's left end (180 degrees) clockwise to 180 degrees and its turn, its
// front edge there. The wedge's size in pixels; -1 when the pie is missing.
int expectPieWedge(GameView& view, const std::string& name)
{
    SCOPED_TRACE(name);
    VQ2::GameNode* pie = view.find(name);
    if (!pie) {
        ADD_FAILURE() << "no pie";
        return -1;
    }
    const VQ2::PointF centre = pie->getScreenPoint();
    const float turn = turnInDegrees(pie);
    const std::vector<VQ2::PointF> shown = pointsShownBy(view, pie);
    float front = 0.0f;
    for (const VQ2::PointF& point : shown) {
        EXPECT_LE(point.y, centre.y + 1.0f) << "the pie shows below its middle at " << point.x << ", " << point.y;
        const float degrees = point.y > centre.y ? 180.0f : degreesFrom(centre, point);
        EXPECT_GE(degrees, 178.0f) << "the wedge is turned " << turn << " degrees";
        EXPECT_LE(degrees, 182.0f + turn) << "the wedge is turned " << turn << " degrees";
        front = std::max(front, degrees);
    }
    if (turn > 10.0f) {
        EXPECT_NEAR(front, 180.0f + turn, 6.0f) << "the wedge's front edge follows the pie's turn";
    } else {
        EXPECT_LT(shown.size(), 40u) << "a pie hardly turned shows hardly anything";
    }
    return static_cast<int>(shown.size());
}

// The sleeper's needle shows only inside the dial's half-disc below the middle of its top edge,
// where it turns, and points where its turn says: from the dial's left end towards its right.
void expectNeedleOnItsDial(GameView& view)
{
    VQ2::GameNode* needle = view.find("FILL_CHAR");
    VQ2::GameNode* dial = view.find("LEVEL_NOTCH");
    ASSERT_TRUE(needle && dial);
    const NodeView face = view.describe(dial);
    const VQ2::PointF pivot = needle->getScreenPoint();
    EXPECT_NEAR(pivot.x, face.x + face.width / 2.0f, 1.0f) << "the needle turns in the middle of the dial's top edge";
    EXPECT_NEAR(pivot.y, face.y, 1.0f);
    const std::vector<VQ2::PointF> shown = pointsShownBy(view, needle);
    ASSERT_GT(shown.size(), 40u) << "the needle shows";
    // Its tip: the point farthest from where it turns.
    VQ2::PointF tip = pivot;
    float farthest = 0.0f;
    for (const VQ2::PointF& point : shown) {
        EXPECT_GE(point.y, pivot.y - 1.0f) << "the needle shows above its dial at " << point.x << ", " << point.y;
        EXPECT_LE(std::hypot(point.x - pivot.x, point.y - pivot.y), face.width / 2.0f + 1.0f);
        const float distance = std::hypot(point.x - pivot.x, point.y - pivot.y);
        if (distance > farthest) {
            farthest = distance;
            tip = point;
        }
    }
    // At rest it points at the dial's left end, 167 degrees; a whole sleeper's levels turn it by
    // 2.7 radians towards the right end.
    const float rest = (180.0f + 2.7f * 180.0f / 3.14159265f) / 2.0f;
    EXPECT_NEAR(degreesFrom(pivot, tip), rest + turnInDegrees(needle), 5.0f) << "turned " << turnInDegrees(needle);
    EXPECT_GT(farthest, face.width * 0.35f) << "the whole blade shows";
}

} // namespace

TEST_F(LevelScreens, TheFirstLevelOpensWithItsTutorialOverATidyHudAndAClockThatShowsTheTime)
{
    bool seen = false;
    playLevel(
        "new", "level:Candy:story",
        [&](GameView& view, SceneGame&, int ms) {
            auto* dialog = dynamic_cast<VQ2::Dialog*>(view.find("DIALOG_TUTORIAL_FIRSTSCENE_START"));
            if (!dialog || ms < 2000)
                return ms < 10000;
            seen = true;
            EXPECT_TRUE(view.screenshot(picture("first-level-tutorial")));
            expectTidyHud(view);
            expectCloudsOnTheCard(view, *dialog);
            return false;
        },
        60000);
    EXPECT_TRUE(seen) << "the first level's tutorial was not shown";
}

TEST_F(LevelScreens, PowerUpOneShowsAThoughtBubbleWithTheItemsPictureAndTheNeedleStaysOnScreen)
{
    // A later level of the first sleeper: its progress needle has turned, and no tutorial opens.
    int clickedAt = -1;
    bool shownBubble = false;
    playLevel(
        "story:Snow", "level:Snow:story",
        [&](GameView& view, SceneGame&, int ms) {
            if (ms == 0) {
                const NodeView needle = view.describe(view.find("FILL_CHAR"));
                EXPECT_TRUE(needle.visible);
                EXPECT_TRUE(within(boxOf(needle), kScreen)) << "the needle stands at " << needle.x << ", " << needle.y;
                expectTidyHud(view);
                EXPECT_TRUE(view.screenshot(picture("later-level")));
            }
            if (clickedAt < 0) {
                // The button takes the click once its pie is full.
                auto* powerup = dynamic_cast<VQ2::Button*>(view.find("BUTTON_POWERUP_1"));
                if (powerup && powerup->isEnabled()) {
                    EXPECT_TRUE(view.clickNode("BUTTON_POWERUP_1"));
                    clickedAt = ms;
                }
                return true;
            }
            if (ms - clickedAt < 2500)
                return true;
            shownBubble = true;
            EXPECT_TRUE(view.screenshot(picture("power-up-one")));
            const std::map<std::string, NodeView> bubble =
                shown(view, {"BUBBLE_1", "BUBBLE_2", "BUBBLE_3", "BUBBLE_4", "BUBBLE_5", "BUBBLE_LAST", "BUBBLE_HINT"});
            EXPECT_EQ(bubble.size(), 7u) << "every part of the thought bubble shows";
            for (const auto& [name, node] : bubble) {
                SCOPED_TRACE(name);
                EXPECT_GT(node.alpha, 0.95f);
                EXPECT_TRUE(within(boxOf(node), {0.0f, 0.0f, 1024.0f, 660.0f})) << "above the bar";
            }
            if (bubble.count("BUBBLE_HINT") && bubble.count("BUBBLE_LAST")) {
                const ScreenBox hint = boxOf(bubble.at("BUBBLE_HINT"));
                EXPECT_NEAR(std::max(hint.right - hint.left, hint.bottom - hint.top), 125.0f, 8.0f)
                    << "the item's picture is 125 across";
                EXPECT_TRUE(within(hint, boxOf(bubble.at("BUBBLE_LAST")))) << "the picture is in the bubble";
            }
            return false;
        },
        150000);
    EXPECT_TRUE(shownBubble) << "power-up one was never ready";
}

TEST_F(LevelScreens, ThePiesFillAsWedgesAboveTheirButtonsAndTheNeedleRestsOnItsDial)
{
    // The pies charge from the level's start; each is checked while it charges and once full.
    std::map<std::string, std::vector<int>> wedges;
    bool pictured = false;
    playLevel(
        "story:Snow", "level:Snow:story",
        [&](GameView& view, SceneGame&, int ms) {
            if (ms == 0)
                expectNeedleOnItsDial(view);
            if (ms % 15000 != 0)
                return true;
            for (const char* name : {"FIRST_PIE", "SECOND_PIE", "THIRD_PIE"})
                wedges[name].push_back(expectPieWedge(view, name));
            const float second = turnInDegrees(view.find("SECOND_PIE"));
            if (!pictured && second > 40.0f && second < 90.0f) {
                pictured = true;
                EXPECT_TRUE(view.screenshot(picture("pies-charging")));
            }
            if (turnInDegrees(view.find("THIRD_PIE")) < 118.0f)
                return true;
            EXPECT_TRUE(view.screenshot(picture("pies-full")));
            return false;
        },
        200000);
    EXPECT_TRUE(pictured) << "the second pie was never pictured half charged";
    for (const auto& [name, sizes] : wedges) {
        SCOPED_TRACE(name);
        ASSERT_GE(sizes.size(), 4u);
        EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end())) << "the wedge grows as the pie charges";
        EXPECT_GT(sizes.back(), 3 * sizes[1]);
    }
}

namespace {

// The running particle effects of the emitter below the node.
std::vector<VQ2::ParticleEffect*> runningEffects(VQ2::GameNode* node, const std::string& emitter)
{
    std::vector<VQ2::ParticleEffect*> found;
    for (VQ2::GameNode* child = node ? node->getFirstChild() : nullptr; child; child = child->getSibling()) {
        auto* effect = dynamic_cast<VQ2::ParticleEffect*>(child);
        if (effect && effect->isRunning() && effect->getEmitterName() == emitter && !effect->isRemoved())
            found.push_back(effect);
        const std::vector<VQ2::ParticleEffect*> below = runningEffects(child, emitter);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

} // namespace

TEST_F(LevelScreens, PowerUpTwosShootingStarDrawsItsTrailFromWhereItFlies)
{
    // The star's effect follows the place it flies over, so that its trail stays on the place:
    // its particles are born where the star is. The star flies from item to item, each leg at its
    // own speed; it is judged where it has flown the same step for the last three frames, so that
    // one frame's flight is known.
    int clickedAt = -1, seen = 0;
    std::vector<std::pair<int, VQ2::PointF>> flown;  // (ms, where) of the star, frame by frame
    playLevel(
        "story:Snow", "level:Snow:story",
        [&](GameView& view, SceneGame& scene, int ms) {
            if (clickedAt < 0) {
                auto* powerup = dynamic_cast<VQ2::Button*>(view.find("BUTTON_POWERUP_2"));
                if (powerup && powerup->isEnabled()) {
                    EXPECT_TRUE(view.clickNode("BUTTON_POWERUP_2"));
                    clickedAt = ms;
                }
                return true;
            }
            const std::vector<VQ2::ParticleEffect*> stars = runningEffects(&scene, "superstar");
            if (stars.size() != 1) {
                flown.clear();
                return ms - clickedAt < 8000;
            }
            VQ2::ParticleEffect* star = stars.front();
            const VQ2::PointF at = star->getScreenPoint();
            flown.emplace_back(ms, at);
            if (flown.size() < 4 || (ms - clickedAt) % 300 != 0 ||
                !within({at.x, at.y, at.x, at.y}, {40.0f, 40.0f, 984.0f, 620.0f}))
                return true;
            // The last three frames' steps, one after another, with nothing missed between them.
            const size_t n = flown.size();
            VQ2::PointF step[3];
            bool steady = flown[n - 4].first == ms - 3 * kLevelScreensFrameMs;
            for (int k = 0; k < 3; ++k) {
                const VQ2::PointF& from = flown[n - 4 + k].second;
                const VQ2::PointF& to = flown[n - 3 + k].second;
                step[k] = {to.x - from.x, to.y - from.y};
            }
            for (int k = 1; k < 3; ++k)
                steady = steady && std::hypot(step[k].x - step[0].x, step[k].y - step[0].y) < 0.5f;
            const float flight = std::hypot(step[2].x, step[2].y);
            if (!steady || flight < 1.0f)
                return true;
            const std::vector<VQ2::PointF> trail = pointsShownBy(view, star);
            if (trail.empty())
                return true;
            // Its head glows where it is; its trail lies behind it, on the way it came.
            const float backX = -step[2].x / flight;
            const float backY = -step[2].y / flight;
            // Just in from off the screen (it sets out beyond the left edge), the star's trail
            // still lies past the edge, where no picture shows it.
            if (!within({at.x + 70.0f * backX, at.y + 70.0f * backY, at.x + 70.0f * backX, at.y + 70.0f * backY},
                        {0.0f, 0.0f, kScreen.right, kScreen.bottom}))
                return true;
            float nearest = 1e9f, behind = 0.0f;
            for (const VQ2::PointF& point : trail) {
                nearest = std::min(nearest, std::hypot(point.x - at.x, point.y - at.y));
                behind = std::max(behind, (point.x - at.x) * backX + (point.y - at.y) * backY);
            }
            // Particles are born in the tick, before the star's move of the frame: the newest
            // stand at most one frame's flight behind it.
            EXPECT_LT(nearest, flight + 12.0f) << "the star at " << at.x << ", " << at.y << " shows " << nearest
                                               << " pixels away, flying " << flight << " a frame";
            EXPECT_GT(behind, 60.0f) << "the star at " << at.x << ", " << at.y << " leaves no trail";
            if (++seen == 3) {
                EXPECT_TRUE(view.screenshot(picture("shooting-star")));
            }
            return seen < 6 && ms - clickedAt < 8000;
        },
        200000);
    EXPECT_GE(clickedAt, 0) << "power-up two was never ready";
    EXPECT_GE(seen, 3) << "the shooting star was not seen flying over the place";
}

TEST_F(LevelScreens, WormholeRunesStandOnTheirCoversAndTheWholeSwirlTakesTheClick)
{
    bool clicked = false;
    bool taken = false;
    int clickedAt = -1;
    playLevel(
        "story:Snow", "level:Snow:transitions",
        [&](GameView& view, SceneGame&, int ms) {
            // The tutorial on portals comes first.
            if (!view.openDialogs().empty()) {
                if (ms % 1000 == 0)
                    ScriptedPlayer::clickFirst(view, {"BUTTON_TUTORIAL"});
                return ms < 20000;
            }
            // A wormhole taken fades every rune.
            if (clickedAt >= 0) {
                taken = true;
                for (int k = 1; k <= 4; ++k) {
                    const NodeView rune = view.describe(view.find("RUNE_" + std::to_string(k)));
                    taken = taken && (!rune.visible || rune.alpha < 0.5f);
                }
                return !taken && ms - clickedAt < 3000;
            }
            std::vector<NodeView> covers;
            for (const NodeView& node : view.describeTree(view.currentScene()))
                if (node.visible && node.name.rfind("COVER_", 0) == 0)
                    covers.push_back(node);
            std::vector<NodeView> runes, swirls;
            for (const NodeView& node : view.describeTree(view.currentScene())) {
                if (node.visible && node.name.rfind("RUNE_", 0) == 0)
                    runes.push_back(node);
                if (node.visible && node.name == "PARTICLE_PORTAL_WORMHOLE")
                    swirls.push_back(node);
            }
            if (runes.size() < 4 || runes[0].alpha < 0.85f)
                return ms < 20000;
            EXPECT_TRUE(view.screenshot(picture("wormholes")));
            for (const NodeView& rune : runes) {
                SCOPED_TRACE(rune.name);
                const ScreenBox box = boxOf(rune);
                EXPECT_TRUE(within(box, kScreen));
                const bool onCover = std::any_of(covers.begin(), covers.end(), [&](const NodeView& cover) {
                    const ScreenBox under = boxOf(cover);
                    return std::fabs(under.centreX() - box.centreX()) < 2.0f &&
                           std::fabs(under.centreY() - box.centreY()) < 2.0f;
                });
                EXPECT_TRUE(onCover) << "the rune is centred at " << box.centreX() << ", " << box.centreY();
            }
            // A click on the outer part of a swirl, beside its cover, takes the wormhole.
            EXPECT_EQ(swirls.size(), 4u);
            if (swirls.empty() || covers.empty())
                return false;
            // An effect's bounds start at its place, the middle of its swirl.
            const NodeView& swirl = swirls.back();
            const float x = swirl.x + swirl.width * 0.4f * (swirl.x < 512.0f ? 1.0f : -1.0f);
            const bool offCover = std::none_of(covers.begin(), covers.end(), [&](const NodeView& cover) {
                return within({x, swirl.y, x, swirl.y}, boxOf(cover));
            });
            EXPECT_TRUE(offCover) << "the click goes beside the cover";
            EXPECT_TRUE(view.click(x, swirl.y));
            clicked = true;
            clickedAt = ms;
            return true;
        },
        60000);
    EXPECT_TRUE(clicked) << "the wormholes never stood";
    EXPECT_TRUE(taken) << "the click on the swirl did not take the wormhole";
}

TEST_F(LevelScreens, APowerUpWhosePieIsEmptyTakesNoClick)
{
    // Portal hopping fills no pie, so its power-up buttons never come ready.
    bool looked = false;
    playLevel(
        "story:Snow", "level:Snow:transitions",
        [&](GameView& view, SceneGame&, int ms) {
            if (!view.openDialogs().empty()) {
                if (ms % 1000 == 0)
                    ScriptedPlayer::clickFirst(view, {"BUTTON_TUTORIAL"});
                return ms < 20000;
            }
            if (!view.describe(view.find("BUTTON_POWERUP_1")).visible)
                return ms < 20000;
            looked = true;
            EXPECT_TRUE(view.screenshot(picture("empty-pies")));
            for (const char* name : {"BUTTON_POWERUP_1", "BUTTON_POWERUP_2", "BUTTON_POWERUP_3"}) {
                auto* button = dynamic_cast<VQ2::Button*>(view.find(name));
                EXPECT_TRUE(button && !button->isEnabled()) << name << " takes clicks with its pie empty";
            }
            return false;
        },
        40000);
    EXPECT_TRUE(looked) << "the power-up buttons never showed";
}

namespace {

// Whether a node of the current scene that is no shown dialog stands after a shown modal dialog
// among the scene's children: it would draw over the dialog. Its name, or empty.
std::string nodeOverADialog(GameView& view)
{
    VQ2::Scene* scene = view.currentScene();
    if (!scene)
        return std::string();
    bool dialogBelow = false;
    for (VQ2::GameNode* child = scene->getFirstChild(); child; child = child->getSibling()) {
        if (!child->isVisible() || child->isRemoved())
            continue;
        auto* dialog = dynamic_cast<VQ2::Dialog*>(child);
        if (dialog && dialog->modal)
            dialogBelow = true;
        else if (dialogBelow)
            return child->getName().empty() ? std::string("an unnamed ") + view.describe(child).kind : child->getName();
    }
    return std::string();
}

// A zoom through a portal under way: what it bares behind the place is the dream's light, which
// fills the screen; the dream skirt's four corners meet in one frame.
void expectWholeZoom(GameView& view)
{
    EXPECT_TRUE(view.screenshot(picture("zoom")));
    const ScreenBox light = boxOf(view.describe(view.find("Scenegame White BG")));
    EXPECT_TRUE(within(light, kScreen) && within(kScreen, light)) << "the light behind the place fills the screen";
    VQ2::GameNode* skirt = view.find("Dream Skirt");
    ASSERT_NE(skirt, nullptr);
    std::map<std::string, ScreenBox> corner;
    for (const char* name : {"SKIRT_TL", "SKIRT_TR", "SKIRT_BL", "SKIRT_BR"}) {
        VQ2::GameNode* part = skirt->findChild(name, true);
        ASSERT_NE(part, nullptr) << name;
        corner[name] = boxOf(view.describe(part));
    }
    const float tolerance = 1.0f;
    EXPECT_NEAR(corner["SKIRT_TL"].right, corner["SKIRT_TR"].left, tolerance);
    EXPECT_NEAR(corner["SKIRT_BL"].right, corner["SKIRT_BR"].left, tolerance);
    EXPECT_NEAR(corner["SKIRT_TL"].bottom, corner["SKIRT_BL"].top, tolerance);
    EXPECT_NEAR(corner["SKIRT_TR"].bottom, corner["SKIRT_BR"].top, tolerance);
    EXPECT_NEAR(corner["SKIRT_TL"].left, corner["SKIRT_BL"].left, tolerance);
    EXPECT_NEAR(corner["SKIRT_TL"].top, corner["SKIRT_TR"].top, tolerance);
}

} // namespace

TEST_F(LevelScreens, TheFirstDreamKeepsItsDialogsOnTopItsNeedleAndRunesOnScreenAndItsZoomWhole)
{
    if (kPlaythroughUnderSanitizers)
        GTEST_SKIP() << "the sanitizer pass plays the first sleeper's dream in the story run";
    seedPlayer("new");
    environment.set("FARWANDER_START", "level:Candy:story");
    ScriptedPlayer::Options options = runOptions("level-screens-first-dream", kLevelScreensFrameMs, 5 * 60 * 1000);
    options.actionGapMs = 100;
    int zoomSeenAt = -1;
    ScriptedPlayer player(options, [&](GameView& view, ScriptedPlayer& self) {
        if (VQ2::GameNode* zoom = view.find("PARTICLE_ZOOM"); zoomSeenAt < 0 && zoom && view.describe(zoom).visible)
            zoomSeenAt = self.nowMs();
        if (zoomSeenAt >= 0 && self.nowMs() - zoomSeenAt == 1500)
            expectWholeZoom(view);
        return met(self, "SCENE_GAME+DIALOG_SCORING");
    });
    player.addFault([](GameView& view, ScriptedPlayer&) {
        const std::string over = nodeOverADialog(view);
        return over.empty() ? over : over + " draws over a dialog";
    });
    player.addFault([](GameView& view, ScriptedPlayer&) {
        VQ2::GameNode* needle = view.find("FILL_CHAR");
        const NodeView seen = needle ? view.describe(needle) : NodeView();
        return !seen.visible || within(boxOf(seen), kScreen) ? std::string()
                                                             : std::string("the needle leaves the screen");
    });
    // A finished level turns the sleeper's needle on its dial, where the player sees it.
    float lastTurn = 0.0f;
    bool needleSeenTurned = false;
    player.addFault([&](GameView& view, ScriptedPlayer&) {
        VQ2::GameNode* needle = view.find("FILL_CHAR");
        const float turn = turnInDegrees(needle);
        const bool resting = turn < -20.0f && std::fabs(turn - lastTurn) < 0.01f;
        lastTurn = turn;
        if (needleSeenTurned || !resting || !view.describe(needle).visible)
            return std::string();
        needleSeenTurned = true;
        expectNeedleOnItsDial(view);
        EXPECT_TRUE(view.screenshot(picture("needle-turned")));
        return std::string();
    });
    player.addFault([](GameView& view, ScriptedPlayer&) {
        for (int k = 1; k <= 4; ++k) {
            VQ2::GameNode* rune = view.find("RUNE_" + std::to_string(k));
            const NodeView seen = rune ? view.describe(rune) : NodeView();
            const ScreenBox box = boxOf(seen);
            if (seen.visible && seen.alpha > 0.5f &&
                !within({box.centreX(), box.centreY(), box.centreX(), box.centreY()}, {0, 0, 1024, 660}))
                return "a rune stands at " + std::to_string(box.centreX()) + ", " + std::to_string(box.centreY());
        }
        return std::string();
    });
    addStoryTactics(player, std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER), "Tester");
    play(player, VQ2_GAME_DATA_FOLDER);
    EXPECT_EQ(player.failure(), "");
    EXPECT_TRUE(player.reachedGoal()) << "the first dream did not reach its summary";
    EXPECT_GE(zoomSeenAt, 0) << "no portal was taken";
    EXPECT_TRUE(needleSeenTurned) << "no finished level turned the needle";
}

namespace {

// The map's panel that the transition into a level slides up and takes off the screen: the
// portrait, the banner, the frame and the buttons, with the chosen sleeper's portrait and name.
std::vector<std::string> mapPanel()
{
    std::vector<std::string> names = {"CHAR_LG",         "CHAR_BANNER",  "CHAR_FOCUS_FRAME", "BUTTON_PLAY",
                                      "BUTTON_CONTINUE", "BANNER_LABEL", "BUTTON_BONUS_MODE"};
    for (int n = 1; n <= 16; ++n)
        names.push_back(std::to_string(n) + "_CHAR");
    return names;
}

} // namespace

TEST_F(LevelScreens, TheMapsPanelLeavesTheScreenOnTheWayIntoTheFirstLevel)
{
    seedPlayer("new");
    ScriptedPlayer::Options options =
        runOptions("level-screens-into-the-first-level", kLevelScreensFrameMs, 3 * 60 * 1000);
    int transitionAt = -1; // when the play scene came in under the map
    int levelAt = -1;      // when the level stood with its tutorial
    ScriptedPlayer player(options, [&](GameView& view, ScriptedPlayer& self) {
        VQ2::GameNode* play = view.find("BUTTON_PLAY");
        if (transitionAt < 0 && view.currentSceneName() == "SCENE_GAME" && play && view.describe(play).visible)
            transitionAt = self.nowMs();
        if (transitionAt >= 0 && self.nowMs() - transitionAt == 3000) {
            EXPECT_TRUE(view.screenshot(picture("into-the-first-level")));
        }
        if (levelAt < 0 && met(self, "SCENE_GAME+DIALOG_TUTORIAL_FIRSTSCENE_START"))
            levelAt = self.nowMs();
        if (levelAt < 0 || self.nowMs() - levelAt < 3000)
            return false;
        EXPECT_TRUE(view.screenshot(picture("first-level-start")));
        return true;
    });
    // Once the portrait's frame has slid and come to rest, every node of the panel stands above
    // the screen.
    float frameStartY = 0.0f, frameLastY = 0.0f;
    bool frameSeen = false;
    player.addFault([&](GameView& view, ScriptedPlayer&) {
        VQ2::GameNode* frame = transitionAt < 0 ? nullptr : view.find("CHAR_FOCUS_FRAME");
        if (!frame)
            return std::string();
        const float y = view.describe(frame).y;
        const bool rests = frameSeen && y != frameStartY && y == frameLastY;
        if (!frameSeen)
            frameStartY = y;
        frameSeen = true;
        frameLastY = y;
        if (!rests)
            return std::string();
        for (const std::string& name : mapPanel()) {
            VQ2::GameNode* node = view.find(name);
            const NodeView seen = node ? view.describe(node) : NodeView();
            if (seen.visible && seen.alpha > 0.0f && seen.y + seen.height > 0.0f)
                return name + " stays on the screen at " + std::to_string(seen.x) + ", " + std::to_string(seen.y);
        }
        return std::string();
    });
    // The level's pictures (its places', its fonts' and its particles') reach the device a band a
    // frame while the map still stands, not all in the frame that first shows the level under it
    // or the one that first draws them in the level.
    uint64_t lastSent = 0, mostSent = 0;
    player.addFault([&](GameView&, ScriptedPlayer&) {
        const VQ2::Application* application = VQ2::getApplication();
        const VQ2::Renderer* renderer = application ? application->getRenderer() : nullptr;
        const uint64_t sent = renderer ? renderer->textureBytesUploaded : 0;
        if (transitionAt >= 0)
            mostSent = std::max(mostSent, sent - lastSent);
        lastSent = sent;
        return std::string();
    });
    addStoryTactics(player, std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER), "Tester");
    play(player, VQ2_GAME_DATA_FOLDER);
    EXPECT_EQ(player.failure(), "");
    // A whole place's layers are 9 MB and more, the particles' picture four; a band is one.
    EXPECT_LE(mostSent, 3u << 19) << "texture bytes sent in one frame on the way into the level";
    EXPECT_GE(transitionAt, 0) << "the map never led into a level";
    EXPECT_TRUE(player.reachedGoal()) << "the first level did not stand";
}

namespace {

// Pixels inside the box where the two pictures differ by more than a faint glow.
int changedPixels(const ScreenPicture& a, const ScreenPicture& b, const ScreenBox& box)
{
    int count = 0;
    for (int y = std::max(0, int(box.top)); y < std::min(a.height, int(std::ceil(box.bottom))); ++y)
        for (int x = std::max(0, int(box.left)); x < std::min(a.width, int(std::ceil(box.right))); ++x) {
            const uint32_t p = a.pixels[size_t(y) * size_t(a.width) + size_t(x)];
            const uint32_t q = b.pixels[size_t(y) * size_t(b.width) + size_t(x)];
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)) > 24) {
                    ++count;
                    break;
                }
        }
    return count;
}

} // namespace

// The first dream's last find opens the tip that shows the swirl to click: the swirl turns on the
// tip's card and nowhere else, clear of its words and its controls, and whole on the card's face,
// above the strip its clouds drift through and clear of the card's rim.
TEST_F(LevelScreens, TheFirstDreamsLastFindShowsItsTipWithItsSwirlOnItsCard)
{
    seedPlayer("story:Cottage");
    environment.set("FARWANDER_START", "level:Cottage:story");
    ScriptedPlayer::Options options = runOptions("level-screens-first-dream-tip", kLevelScreensFrameMs, 5 * 60 * 1000);
    options.actionGapMs = 100;
    // The player reads the tip for a while before closing it.
    options.pictureDelayMs = 5000;
    int tipAt = -1, looks = 0, outside = 0, overWords = 0, onCard = 0;
    PixelBox swirlDrawn{100000, 100000, -1, -1}, face;
    ScriptedPlayer player(options, [&](GameView& view, ScriptedPlayer& self) {
        const int since = self.dialogStoodMs(view, "DIALOG_TUTORIAL_FIRSTSCENE_END", tipAt);
        if (since <= 0 || since % 1000 != 0)
            return false;
        VQ2::Dialog* tip = view.currentScene()->getDialog("DIALOG_TUTORIAL_FIRSTSCENE_END");
        // A second, two and three after the tip stands.
        VQ2::GameNode* swirl = tip->findChild("PARTICLE_PORTAL_WORMHOLE_TUTORIAL", true);
        EXPECT_NE(swirl, nullptr);
        ScreenPicture all, without;
        if (!swirl || !view.capture(all) || !view.capture(without, {swirl}))
            return true;
        const ScreenBox card = boxOf(view.describe(tip));
        onCard = std::max(onCard, changedPixels(all, without, card));
        outside = std::max(outside, changedPixels(all, without, {0, 0, 1024, card.top}) +
                                        changedPixels(all, without, {0, card.bottom, 1024, 768}) +
                                        changedPixels(all, without, {0, card.top, card.left, card.bottom}) +
                                        changedPixels(all, without, {card.right, card.top, 1024, card.bottom}));
        int over = 0;
        for (const NodeView& node : view.describeTree(tip))
            if (node.visible &&
                ((node.kind == "Label" && !node.text.empty()) || node.kind == "Button" || node.kind == "Switch"))
                over += changedPixels(all, without, boxOf(node));
        overWords = std::max(overWords, over);
        const PixelBox drawn = pixelsThatDiffer(all, without).box;
        swirlDrawn = {std::min(swirlDrawn.left, drawn.left), std::min(swirlDrawn.top, drawn.top),
                      std::max(swirlDrawn.right, drawn.right), std::max(swirlDrawn.bottom, drawn.bottom)};
        face = faceOf(view, tip);
        if (++looks == 1)
            view.screenshot(picture("first-dream-tip"));
        return looks == 3;
    });
    addStoryTactics(player, std::make_shared<const GameKnowledge>(VQ2_GAME_DATA_FOLDER), "Tester");
    play(player, VQ2_GAME_DATA_FOLDER);
    EXPECT_EQ(player.failure(), "");
    ASSERT_TRUE(player.reachedGoal()) << "the tip of the first dream's last find did not stand";
    EXPECT_GT(onCard, 200) << "the swirl shows on the tip";
    EXPECT_LE(outside, 20) << "pixels of the swirl outside the tip's card";
    EXPECT_LE(overWords, 20) << "pixels of the swirl over the tip's words and controls";
    EXPECT_FALSE(face.empty());
    EXPECT_TRUE(swirlDrawn.within({face.left + 4, face.top + 4, face.right - 4, face.bottom - 4}))
        << "the swirl " << swirlDrawn.text() << " leaves the card's face " << face.text();
}

namespace {

// The animations below one, itself included: a group's contents and every step's followers.
int countAnimations(const VQ2::Modifier& modifier)
{
    int count = 1;
    for (const VQ2::ModifierPtr& child : modifier.getChildren())
        count += countAnimations(*child);
    if (const auto* group = dynamic_cast<const VQ2::ModifierGroup*>(&modifier))
        for (const VQ2::ModifierPtr& content : group->getContents())
            count += countAnimations(*content);
    return count;
}

} // namespace

// A tip left open for minutes (the player gone from the screen) keeps its clouds drifting at their
// pace, each row on its endless lap, and the game's animations as many as they were.
TEST_F(LevelScreens, ATipLeftOpenForMinutesKeepsItsCloudsAtTheirPace)
{
    int firstCount = -1, mostCount = 0, nextSample = 10000;
    float cloudX = 0.0f;
    bool paced = false;
    playLevel(
        "story:Cottage", "level:Cottage:story",
        [&](GameView& view, SceneGame& scene, int ms) {
            DialogFarwander* tip = nullptr;
            for (const VQ2::SmartPtr<VQ2::Dialog>& dialog : scene.getDialogs())
                if (dialog->getName() == "DIALOG_TUTORIAL_FIRSTSCENE_START" && dialog->isVisible())
                    tip = dynamic_cast<DialogFarwander*>(dialog.get());
            if (!tip || tip->m_cloudRows[0].empty()) {
                EXPECT_LT(ms, 5000) << "the first tip is not open";
                return ms < 5000;
            }
            VQ2::Sprite& cloud = *tip->m_cloudRows[0][0];
            if (ms >= nextSample) {
                nextSample += 10000;
                const int count = countAnimations(*view.application().getAnimTree());
                if (firstCount < 0)
                    firstCount = count;
                mostCount = std::max(mostCount, count);
            }
            // Over one second near the end, the first row's cloud moves at its row's pace (18
            // units a second), unless it was put back at the row's left end meanwhile.
            if (ms == 5 * 60 * 1000)
                cloudX = cloud.getX();
            if (ms == 5 * 60 * 1000 + 1000 && cloud.getX() > cloudX) {
                EXPECT_NEAR(cloud.getX() - cloudX, 18.0f, 1.0f);
                paced = true;
            }
            return mostCount < 20 * std::max(firstCount, 100) && ms < 5 * 60 * 1000 + 2000;
        },
        6 * 60 * 1000);
    EXPECT_TRUE(paced) << "the cloud was not seen drifting";
    EXPECT_GT(firstCount, 0);
    EXPECT_LT(mostCount, 2 * firstCount) << "the animations grew from " << firstCount << " to " << mostCount;
}
// A level opened by the start hook keeps nothing of the main menu made at start, which it never
// showed; its menu's way out leads to a main menu made anew, whose pictures are all there.
TEST_F(LevelScreens, TheStartHooksLevelLeadsBackToAWholeMainMenu)
{
    seedPlayer("bonus");
    environment.set("FARWANDER_START", "level:Library:flashback");
    ASSERT_TRUE(VQ2::Platform::setCurrentDirectory(VQ2_GAME_DATA_FOLDER));
    bool levelSeen = false, menuKeptInLevel = true, wayOutClicked = false, menuSeen = false;
    int menuSince = -1;
    auto visible = [](GameView& view, const char* name) {
        VQ2::GameNode* node = view.find(name);
        return node && view.describe(node).visible;
    };
    FunctionDriver driver(
        [&](GameView& view, int frame) {
            VQ2::Scene* scene = view.currentScene();
            if (!scene || scene->getState() != VQ2::Scene::kActive)
                return true;
            if (scene->getName() == "SCENE_GAME") {
                // Asked as the level first stands, before its way out makes the new menu.
                if (!levelSeen)
                    menuKeptInLevel = view.application().getSceneManager()->getScene("SCENE_SELECTION") != nullptr;
                levelSeen = true;
                // A dialog takes clicks once it has come in: each button is pressed again until
                // the next stands.
                if (frame % 10 != 0)
                    return true;
                if (visible(view, "BUTTON_YES")) {
                    view.clickNode("BUTTON_YES");
                } else if (visible(view, "BUTTON_MAINMENU")) {
                    wayOutClicked = view.clickNode("BUTTON_MAINMENU");
                } else if (visible(view, "BUTTON_TUTORIAL")) {
                    view.clickNode("BUTTON_TUTORIAL"); // the flashback's opening words
                } else if (frame % 20 == 0) {
                    view.clickNode("BUTTON_MENU");
                }
                return true;
            }
            if (scene->getName() != "SCENE_SELECTION")
                return true;
            if (menuSince < 0)
                menuSince = frame;
            if (frame - menuSince < 20)
                return true;
            menuSeen = true;
            for (const char* name : {"Room", "Town", "WINDOW"}) {
                auto* sprite = dynamic_cast<VQ2::Sprite*>(view.find(name));
                EXPECT_TRUE(sprite && sprite->getImageRef() && view.describe(sprite).visible) << name;
            }
            EXPECT_TRUE(view.screenshot(picture("main-menu-after-start-hook")));
            return false;
        },
        1500);
    runGame(driver);
    EXPECT_FALSE(menuKeptInLevel) << "the level kept the main menu made at start";
    EXPECT_TRUE(wayOutClicked) << "the level's menu did not offer its way out";
    EXPECT_TRUE(menuSeen) << "the main menu did not come";
}
} // namespace LevelScreensTest
