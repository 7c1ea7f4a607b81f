// Every location of the game in every game mode, opened through the developers' start hook on the
// game's own data with a player from the player-store tool: the play scene shows its location and
// its HUD, and a picture of each goes to build/scene-shots/<location>_<mode>.png.
//
// One run of the game opens all of them: once a level is pictured, the scene manager is given the
// starters' cross-fade and the hook is asked for the next level. The frames in between are ticked
// but not drawn; only the pictures draw the scene tree.
#include "SeededRunSupport.h"

#include "app/FrameTasks.h"
#include "gui/SceneManager.h"
#include "render/GraphicsSettings.h"
#include "resources/PngWriter.h"
#include "scene/GameNode.h"
#include "scenegame/SceneGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace LevelShotsTest {
namespace {

// Game time a frame; the HUD is pictured once it has faded in (1333 ms), or after kGiveUpMs.
constexpr int kLevelShotFrameMs = 100;
constexpr int kLevelShotGiveUpMs = 3000;

struct LevelShot {
    std::string location, mode;
    int modeNumber;
    std::string request() const { return "level:" + location + ":" + mode; }
    std::string picture() const { return location + "_" + mode + ".png"; }
};

std::vector<LevelShot> everyLevel()
{
    const struct {
        const char* name;
        int number;
    } modes[] = {{"story", SceneGame::kModeStory},
                 {"bonus", SceneGame::kModeBonus},
                 {"flashback", SceneGame::kModeFlashback},
                 {"transitions", SceneGame::kModeTransitions}};
    // Mode by mode, so that no level follows one at its own location: the scene that hides unloads
    // its location's sections after the next scene has loaded them.
    std::vector<LevelShot> levels;
    for (const auto& mode : modes)
        for (int location = 1; location <= 16; ++location)
            levels.push_back({SceneGame::locationName(location), mode.name, mode.number});
    return levels;
}

// What was seen of one level.
struct LevelSeen {
    bool opened = false;
    bool hudShown = false;
    std::string root; // the location root's name
    bool rootShown = false;
    bool screenCovered = false; // a visible layer of the location covers the screen
};

LevelSeen lookAt(GameView& view, SceneGame& scene, float hudAlpha)
{
    LevelSeen seen;
    seen.opened = true;
    GameNode* hud = scene.findChild("GAME_UI_BLUEPRINT", true);
    seen.hudShown = hud && view.describe(hud).visible && hudAlpha > 0.99f;
    if (GameNode* root = scene.getLocationRoot().get()) {
        seen.root = root->getName();
        seen.rootShown = view.describe(root).visible;
        for (const NodeView& node : view.describeTree(root))
            seen.screenCovered = seen.screenCovered || (node.visible && node.x <= 0 && node.y <= 0 &&
                                                        node.x + node.width >= 1024 && node.y + node.height >= 768);
    }
    return seen;
}

// Draws the scene tree once and reads the frame back; the PNG file is written by a worker while
// the game goes on. The future's value: the file was written.
std::future<bool> pictureOf(GameView& view, const std::string& path)
{
    auto frame = std::make_shared<DrawnFrame>(drawFrame(view));
    return std::async(std::launch::async, [=] {
        return !frame->pixels.empty() &&
               writePngFile(path, frame->width, frame->height, frame->pixels.data(), frame->width * 4);
    });
}

// The game with its frame drawing switched off.
class LevelShotsApp : public FixtureApp {
protected:
    void setupExtraTasks() override
    {
        FixtureApp::setupExtraTasks();
        if (m_TaskRender)
            m_TaskRender->setEnabled(false);
    }
};

class LevelShotsFixture : public SeededRunFixture {
protected:
    void SetUp() override
    {
        SeededRunFixture::SetUp();
        if (IsSkipped())
            return;
        environment.set("VQ2_FIXED_FRAME_MS", std::to_string(kLevelShotFrameMs));
        seedPlayer("bonus");
    }
};

} // namespace

TEST_F(LevelShotsFixture, EveryLocationInEveryModeShowsItsPlaceAndHud)
{
    if (kPlaythroughUnderSanitizers)
        GTEST_SKIP() << "the sanitizer pass plays the first sleeper's dream only";
    const std::vector<LevelShot> levels = everyLevel();
    const std::filesystem::path folder = std::filesystem::path(VQ2_BUILD_DIR) / "scene-shots";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    std::vector<LevelSeen> seen(levels.size());
    std::vector<std::future<bool>> pictures;
    size_t current = 0;
    int shownAt = -1;
    GameLog log;
    environment.set("FARWANDER_START", levels[0].request());
    ASSERT_TRUE(VQ2::Platform::setCurrentDirectory(VQ2_GAME_DATA_FOLDER));
    FunctionDriver driver(
        [&](GameView& view, int frame) {
            const LevelShot& level = levels[current];
            auto* scene = dynamic_cast<SceneGame*>(view.currentScene());
            if (!scene || scene->getState() != Scene::kActive ||
                scene->getLocationNumber() != SceneGame::locationNumberOf(level.location) ||
                scene->getGameMode() != level.modeNumber)
                return true;
            if (shownAt < 0)
                shownAt = frame;
            GameNode* hud = scene->findChild("GAME_UI_BLUEPRINT", true);
            const GraphicsSettings* settings = hud ? hud->getGraphicsSettings() : nullptr;
            const float hudAlpha = settings ? settings->getAlpha() : 1.0f;
            if (hudAlpha < 0.99f && (frame - shownAt) * kLevelShotFrameMs < kLevelShotGiveUpMs)
                return true;

            seen[current] = lookAt(view, *scene, hudAlpha);
            pictures.push_back(pictureOf(view, (folder / level.picture()).string()));
            if (++current == levels.size())
                return false;
            shownAt = -1;
            if (SceneManager* manager = view.application().getSceneManager())
                manager->setTransition("TRANSITION_DEFAULT");
            environment.set("FARWANDER_START", levels[current].request());
            return SceneGame::startFromEnvironment();
        },
        static_cast<int>(levels.size()) * 60);
    VQ2::runApplication([&] {
        auto app = std::make_unique<LevelShotsApp>();
        app->setDriver(&driver);
        return std::unique_ptr<VQ2::Application>(std::move(app));
    });

    EXPECT_FALSE(driver.timedOut) << "stopped at " << levels[current].request();
    for (size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(levels[i].request());
        const LevelSeen& what = seen[i];
        if (!what.opened) {
            ADD_FAILURE() << "the level was not opened";
            continue;
        }
        EXPECT_TRUE(what.hudShown);
        EXPECT_EQ(what.root.substr(0, what.root.find("ALT")), levels[i].location);
        EXPECT_TRUE(what.rootShown);
        EXPECT_TRUE(what.screenCovered);
        EXPECT_TRUE(pictures[i].get());
    }
    for (const char* mark : {"Lua runtime error", "ResourceManager: loading", "has no blueprint"})
        EXPECT_EQ(log.text().find(mark), std::string::npos) << mark;
}

} // namespace LevelShotsTest
