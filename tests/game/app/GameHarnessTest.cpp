// The harness later game tests drive the game with: input through the window's event queue, what
// a driver reads of the scene tree, screenshots, and repeatable runs (fixed frame steps, seeds).
#include "../GameTestSupport.h"

#include "app/TaskManager.h"
#include "core/Rand.h"
#include "gui/Scene.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Runs the whole game against a small fixture data set and drives it from a callback that is
// called with each frame. A callback returns true to let the game go on and false to end the run,
// after which runGame returns and the test checks what the callback stored. The tests with input
// or a screenshot first wait for SCENE_A to be active, since its nodes can't be relied on before
// that. Environment variables are set before runGame starts, because they shape the run as a
// whole.
class GameHarnessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so the current
        // directory stays unchanged in that case.
        if (!haveX11Display())
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
        ASSERT_TRUE(Platform::setCurrentDirectory(data.root()));
    }

    // True once SCENE_A is the active scene.
    static bool sceneAActive(GameView& view)
    {
        Scene* scene = view.currentScene();
        return scene && scene->getName() == "SCENE_A" && scene->getState() == Scene::kActive;
    }

    // Members are destroyed in reverse order, so data goes first and folders last; keep this in
    // mind when reordering them.
    UserFoldersGuard folders;
    CurrentDirGuard guard;
    EnvironmentGuard environment;
    GameFixtureData data;
};

// The width and height in a PNG file's header; 0 when it is no PNG.
std::pair<int, int> pngSize(const std::string& path)
{
    // A missing file or one shorter than 24 bytes leaves the stream failed, which the check below
    // turns into {0, 0}.
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof(header));
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!in || std::memcmp(header, signature, 8) != 0)
        return {0, 0};
    // PNG stores numbers with the high byte first: 800 is 00 00 03 20, so 3 << 8 | 0x20. The width
    // stands at byte 16 and the height at byte 20, behind the signature and the first chunk's
    // length and type.
    auto big = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
    return {big(16), big(20)};
}

} // namespace

TEST_F(GameHarnessTest, AClickMadeOfWindowEventsReachesTheButtonsScene)
{
    std::string commands, caption;
    NodeView button;
    int clickedAt = 0;
    FunctionDriver driver([&](GameView& view, int frame) {
        // clickedAt doubles as the state: 0 means still waiting for the scene, any other value is
        // the frame of the click.
        if (!clickedAt) {
            if (sceneAActive(view)) {
                button = view.describe(view.find("BUTTON_GO"));
                caption = view.labelText("CAPTION");
                EXPECT_TRUE(view.clickNode("BUTTON_GO"));
                clickedAt = frame;
            }
            return true;
        }
        // The click travels through the event queue, so its effect is read two frames later: a
        // click in frame 5 is checked in frame 7.
        if (frame < clickedAt + 2)
            return true;
        commands = view.application().getLuaState()->doString("return table.concat(commands, ',')").toString();
        return false;
    });
    EXPECT_EQ(runGame(driver), 0);
    EXPECT_FALSE(driver.timedOut);
    EXPECT_EQ(commands, "SCENE_A:Go");
    EXPECT_EQ(button.name, "BUTTON_GO");
    EXPECT_EQ(button.kind, "Button");
    EXPECT_TRUE(button.visible);
    EXPECT_FLOAT_EQ(button.x, 300.0f);
    EXPECT_FLOAT_EQ(button.y, 250.0f);
    EXPECT_FLOAT_EQ(button.width, 200.0f);
    EXPECT_FLOAT_EQ(button.height, 100.0f);
    EXPECT_EQ(caption, "Scene A");
}

TEST_F(GameHarnessTest, AClickOutsideTheButtonSendsNothingAndAKeyReachesNoButton)
{
    // The start value differs from the expected empty string, so the test can't pass when the
    // callback never reaches the reading.
    std::string commands = "unset";
    int actedAt = 0;
    FunctionDriver driver([&](GameView& view, int frame) {
        if (!actedAt) {
            if (sceneAActive(view)) {
                // The button's left edge is at x = 300, so 295 misses it by 5 units while y stays
                // the same as the button's.
                EXPECT_TRUE(view.click(295.0f, 250.0f)); // just left of it
                EXPECT_TRUE(view.pressKey("Return"));
                EXPECT_FALSE(view.pressKey("NoSuchKey"));
                actedAt = frame;
            }
            return true;
        }
        if (frame < actedAt + 2)
            return true;
        commands = view.application().getLuaState()->doString("return table.concat(commands, ',')").toString();
        return false;
    });
    EXPECT_EQ(runGame(driver), 0);
    EXPECT_EQ(commands, "");
}

TEST_F(GameHarnessTest, AScreenshotIsTheDrawnFrameAsPng)
{
    const std::string path = data.root() + "/shot.png";
    bool written = false;
    FunctionDriver driver([&](GameView& view, int) {
        if (!sceneAActive(view))
            return true;
        written = view.screenshot(path);
        return false;
    });
    EXPECT_EQ(runGame(driver), 0);
    EXPECT_TRUE(written);
    EXPECT_EQ(pngSize(path), std::make_pair(800, 600));
}

TEST_F(GameHarnessTest, WithAFixedStepEveryFrameAdvancesExactlyThatMuch)
{
    environment.set("VQ2_FIXED_FRAME_MS", "40");
    std::vector<int> steps;
    FunctionDriver driver([&](GameView& view, int frame) {
        TaskManager* tasks = view.application().getTaskManager();
        steps.push_back(static_cast<int>(tasks->getCurrentTime() - tasks->getPreviousTime()));
        // The step is stored before this decides, so frames 1 to 20 give twenty entries and frame
        // 20 ends the run.
        return frame < 20;
    });
    EXPECT_EQ(runGame(driver), 0);
    ASSERT_EQ(steps.size(), 20u);
    EXPECT_EQ(steps, std::vector<int>(20, 40));
}

TEST_F(GameHarnessTest, TwoRunsWithTheSameSeedMakeTheSameRandomChoices)
{
    // Draws of the shared generator and shuffles of the process-wide one, logged as they happen.
    auto run = [&](const std::string& seed) {
        // Both variables are set anew for each run, so the only thing that differs between runs is
        // the seed.
        environment.set("VQ2_RANDOM_SEED", seed);
        environment.set("VQ2_FIXED_FRAME_MS", "16");
        GameLog log;
        FunctionDriver driver([&](GameView&, int frame) {
            std::ostringstream line;
            for (int i = 0; i < 4; ++i)
                line << getRandom()->randomInt(0, 1000) << ' ';
            std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8};
            shuffleProcessWide(list);
            for (int v : list)
                line << v;
            logFormat("Draws: %s\n", line.str().c_str());
            return frame < 3;
        });
        EXPECT_EQ(runGame(driver), 0);
        return log.lines("Draws: ");
    };
    const std::vector<std::string> first = run("20261214");
    const std::vector<std::string> second = run("20261214");
    const std::vector<std::string> other = run("-7");
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    // Two frames of one run must differ too, which rules out a generator that is seeded again
    // every frame.
    EXPECT_NE(first[0], first[1]);
}
