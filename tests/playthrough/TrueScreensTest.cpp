// What the screens around and in a level show, on the generated data and through the window's own
// events: every dreamer's own portrait; the longest list a level asks for inside its pane; tips
// whose words are so (the monocle's, the bonus modes', the help's, a level's run-out clock) and
// point where they say; pictures and effects that leave the ribbons, labels and cards of others
// alone (the level's end, the map's name ribbon, the last find's tip, a bonus find's name, the
// summary's places, the dialogs' clouds); and the waits the player sees move (the loading sky, the
// map's panel until its level comes in). Pictures go to build/playthrough/true-screens/.
#include "ScreenPixels.h"
#include "SeededRunSupport.h"

#include "app/Application.h"
#include "app/GameWindow.h"
#include "gui/Dialog.h"
#include "gui/Label.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "profile/FarwanderPlayer.h"
#include "render/GraphicsSettings.h"
#include "scene/GameNode.h"
#include "scene/Sprite.h"
#include "scenegame/SceneGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace VQ2Test;

namespace TrueScreensTest {
namespace {

constexpr int kTrueScreensFrameMs = 40;

// The node's screen bounds, whole pixels around them.
PixelBox boxOf(const NodeView& node)
{
    return {int(std::floor(node.x)), int(std::floor(node.y)), int(std::ceil(node.x + node.width)),
            int(std::ceil(node.y + node.height))};
}

std::string trueScreensPicture(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(VQ2_BUILD_DIR) / "playthrough" / "true-screens";
    std::filesystem::create_directories(folder);
    return (folder / (name + ".png")).string();
}

// The mean colour of the picture within the area.
std::array<double, 3> meanColour(const ScreenPicture& picture, const PixelBox& area)
{
    std::array<double, 3> sum{0, 0, 0};
    long count = 0;
    for (int y = std::max(0, area.top); y < std::min(picture.height, area.bottom); ++y)
        for (int x = std::max(0, area.left); x < std::min(picture.width, area.right); ++x) {
            const uint32_t p = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
            for (int c = 0; c < 3; ++c)
                sum[size_t(c)] += (p >> (16 - 8 * c)) & 0xff;
            ++count;
        }
    for (double& channel : sum)
        channel /= std::max(1L, count);
    return sum;
}

double colourDistance(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// A run from a player at a point of the game and the start hook's request (empty for the game's
// own start): every frame goes to the step with the game time since the first frame, until the
// step answers false or the time is up. Only the frames the step asks for are drawn.
class TrueScreensRun : public GameDriver {
public:
    using Step = std::function<bool(GameView&, int ms)>;
    TrueScreensRun(Step step, int limitMs) : m_Step(std::move(step)), m_LimitMs(limitMs) {}
    bool onFrame(GameView& view, int frame) override
    {
        const int ms = frame * kTrueScreensFrameMs;
        if (ms > m_LimitMs) {
            timedOut = true;
            return false;
        }
        return m_Step(view, ms);
    }
    bool drawsFrame(int frame) const override { return frame % 10 == 0; }
    bool timedOut = false;

private:
    Step m_Step;
    int m_LimitMs;
};

class TrueScreens : public SeededRunFixture {
protected:
    void SetUp() override
    {
        SeededRunFixture::SetUp();
        if (IsSkipped())
            return;
        environment.set("VQ2_FIXED_FRAME_MS", std::to_string(kTrueScreensFrameMs));
    }

    // Plays from a player at the point (none for a first start), opened by the start hook's
    // request, until the step ends the run; the run must end before the limit.
    void playFrom(const std::string& point, const std::string& start, const TrueScreensRun::Step& step, int limitMs)
    {
        if (!point.empty())
            seedPlayer(point);
        environment.set("FARWANDER_START", start);
        ASSERT_TRUE(VQ2::Platform::setCurrentDirectory(VQ2_GAME_DATA_FOLDER));
        TrueScreensRun run(step, limitMs);
        runGame(run);
        EXPECT_FALSE(run.timedOut) << "the run did not come to its end";
    }
};

// The scene stands: no transition plays into it and nothing is pending.
bool standing(GameView& view)
{
    VQ2::Scene* scene = view.currentScene();
    VQ2::SceneManager* manager = view.application().getSceneManager();
    return scene && scene->getState() == VQ2::Scene::kActive && manager && !manager->getPendingScene() &&
           !manager->getTransition();
}

} // namespace

// Every dreamer on the map has a portrait of their own: of any two, the faces (the head with its
// hair) or the shirts differ plainly in colour.
TEST_F(TrueScreens, EveryDreamerOnTheMapHasTheirOwnFaceOrShirt)
{
    int since = -1;
    playFrom(
        "end", "scene:SCENE_MAP",
        [&](GameView& view, int ms) {
            if (view.currentSceneName() != "SCENE_MAP" || !standing(view))
                return true;
            if (since < 0)
                since = ms;
            if (ms - since < 4000)
                return true;
            // The portraits whole: without the ribbons across their feet and the blinking lids.
            std::vector<VQ2::GameNode*> over;
            for (int n = 1; n <= 16; ++n)
                if (VQ2::GameNode* button = view.find("BTN_CHAR_" + std::to_string(n)))
                    for (const char* part : {"BANNER_COMPLETE", "CHAR_BLINK"})
                        if (VQ2::GameNode* node = button->findChild(part, true))
                            over.push_back(node);
            ScreenPicture picture;
            EXPECT_TRUE(view.capture(picture, over));
            view.screenshot(trueScreensPicture("map-portraits"));
            struct Looks {
                std::string name;
                std::array<double, 3> face, shirt;
            };
            std::vector<Looks> looks;
            for (int n = 1; n <= 16; ++n) {
                VQ2::GameNode* button = view.find("BTN_CHAR_" + std::to_string(n));
                VQ2::GameNode* portrait = button ? button->findChild("PORTRAIT_BTN", true) : nullptr;
                if (!portrait) {
                    ADD_FAILURE() << "no portrait on BTN_CHAR_" << n;
                    continue;
                }
                const PixelBox at = boxOf(view.describe(portrait));
                const int w = at.width(), h = at.height(), cx = at.left + w / 2, cy = at.top + h * 42 / 100;
                const int r = w * 26 / 100;
                looks.push_back({"BTN_CHAR_" + std::to_string(n),
                                 meanColour(picture, {cx - r, cy - r * 6 / 5, cx + r, cy + r * 11 / 10}),
                                 meanColour(picture, {cx - w / 4, at.top + h * 84 / 100, cx + w / 4,
                                                      at.top + h * 95 / 100})});
            }
            for (size_t a = 0; a < looks.size(); ++a)
                for (size_t b = a + 1; b < looks.size(); ++b) {
                    const double face = colourDistance(looks[a].face, looks[b].face);
                    const double shirt = colourDistance(looks[a].shirt, looks[b].shirt);
                    EXPECT_TRUE(face >= 50.0 || shirt >= 50.0)
                        << looks[a].name << " and " << looks[b].name << " look alike: faces " << face
                        << " apart, shirts " << shirt;
                }
            return false;
        },
        60000);
}

// The longest list the data ask for (sixteen names: a story level once four dreamers are awake)
// stands inside its pane: every name's letters, outline and shadow between the pane's frame lines,
// none over another.
TEST_F(TrueScreens, TheLongestListStandsInsideItsPane)
{
    int since = -1;
    playFrom(
        "story:Snow:4", "level:Snow:story",
        [&](GameView& view, int ms) {
            auto* game = dynamic_cast<SceneGame*>(view.currentScene());
            VQ2::GameNode* hud = view.find("GAME_UI_BLUEPRINT");
            if (!game || !standing(view) || !hud || view.describe(hud).alpha < 0.99f)
                return true;
            if (since < 0)
                since = ms;
            if (ms - since < 1000)
                return true;
            ScreenPicture screen;
            EXPECT_TRUE(view.capture(screen));
            view.screenshot(trueScreensPicture("longest-list"));
            const PixelBox face = faceOf(view, view.find("LIST_PANE"));
            EXPECT_FALSE(face.empty()) << "the list's pane draws nothing";
            std::vector<PixelMask> names;
            for (int k = 1; k <= 16; ++k) {
                VQ2::GameNode* label = view.find("LIST_ITEMS_" + std::to_string(k));
                const NodeView seen = label ? view.describe(label) : NodeView();
                if (!seen.visible || seen.text.empty())
                    continue;
                const PixelMask ink = inkOf(view, label, screen);
                EXPECT_TRUE(ink.box.within(face)) << "\"" << seen.text << "\" " << ink.box.text()
                                                  << " runs out of the pane's face " << face.text();
                for (const PixelMask& other : names) {
                    int shared = 0;
                    for (int y = ink.box.top; y < ink.box.bottom; ++y)
                        for (int x = ink.box.left; x < ink.box.right; ++x)
                            shared += ink.at(x, y) && other.at(x, y) ? 1 : 0;
                    EXPECT_LE(shared, 4) << "\"" << seen.text << "\" runs into another name";
                }
                names.push_back(ink);
            }
            EXPECT_EQ(names.size(), 16u) << "the list of a level once four dreamers are awake";
            return false;
        },
        60000);
}

} // namespace TrueScreensTest
