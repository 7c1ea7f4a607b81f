// The opening of the game, run under the harness: the splash plays the opening animation and its
// pictures on the black backdrop, waits for "preloading", and hands over to the loading scene,
// which waits at least three seconds and until nothing is left to load before it opens the main
// menu "SCENE_SELECTION" in place of the one made at start.
#include "../GameTestSupport.h"

#include "app/TaskManager.h"
#include "gui/SceneManager.h"
#include "render/Image.h"
#include "render/ImageFrame.h"
#include "render/opengl/ImageDataOpenGL.h"
#include "resources/PngWriter.h"
#include "resources/ResourceManager.h"
#include "scene/Sprite.h"
#include "scenes/SceneLoad.h"
#include "scenes/SceneSplash.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// The game's opening scenes with quick transitions, and a plain main menu.
std::string openingData()
{
    // The shown ids and names are tied to the checks below: finish() looks up SCENE_SPLASH and
    // SCENE_SELECTION, and SKY and BACKGROUND must come back in the script's skyCalls. The 100 ms
    // transitions are counted in the time windows of both tests.
    return "<root><Node id=\"scenes\">"
           "<SceneSplash id=\"SCENE_SPLASH\"><Vector id=\"components\"><Sprite name=\"OPENING_ANIMATION\"/>"
           "</Vector></SceneSplash>"
           "<SceneLoad id=\"SCENE_LOAD\"><Vector id=\"components\"><Sprite name=\"SKY\"/><Sprite name=\"BACKGROUND\"/>"
           "</Vector></SceneLoad>"
           "<SceneFarwander id=\"SCENE_SELECTION\"/>"
           "<AlphaTransition id=\"TRANSITION_SPLASH\" time=\"100\"/>"
           "<AlphaTransition id=\"TRANSITION_ALPHA\" time=\"100\"/>"
           "</Node><Node id=\"dialogs\"/></root>";
}

std::string openingScript()
{
    // Each call of startSkyScrolling is kept as one "name,name" entry. A sprite that was not
    // handed over is written as "nil", so a wrong call still leaves a trace instead of raising a
    // Lua error.
    return R"(
function gotoSplashScene()
    vqx.startLoading("default")
    vqx.startLoading("splash")
    local scene = vqx.createScene("SCENE_SPLASH")
    if scene then vqx.gotoScene(scene) end
end
skyCalls = {}
function startSkyScrolling(sky, background)
    table.insert(skyCalls, (sky and sky:getName() or "nil") .. "," .. (background and background:getName() or "nil"))
end
)";
}

// What the driver saw in one frame.
struct Seen {
    // Milliseconds since the first frame the driver saw, so the first entry is at 0.
    int64_t at;
    std::string scene;
    float backdrop = -1.0f; // the splash backdrop's alpha, -1 without the splash
    bool waitCursor = false;
};

class SplashLoadTest : public ::testing::Test {
protected:
    // The display is checked first because GTEST_SKIP returns from here, and without a display
    // nothing else needs preparing. The resources, pictures and manifest are left to the tests,
    // which write them before run().
    void SetUp() override
    {
        if (!haveX11Display())
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
        ASSERT_TRUE(Platform::setCurrentDirectory(data.root()));
        // At 20 ms a frame, 600 ms are 30 frames, and the default limit of 400 frames in run() is
        // 8000 ms, well above the 4700 ms at which the menu must have appeared at the latest.
        environment.set("VQ2_FIXED_FRAME_MS", "20");
        data.write("properties/data.xml", openingData());
        data.write("script/FarwanderGame.lua", GameFixtureData::noteScript("script/FarwanderGame.lua") + openingScript());
    }
    void writeResources(bool withPreloading)
    {
        // Only the "preloading" section is optional. The others stay the same in both tests, so a
        // difference in the splash's length comes from that section and the branding.
        const std::string sections =
            std::string(withPreloading ? "<Section name=\"preloading\"/>" : "") +
            "<Section name=\"splash\"/><Section name=\"shared_selection_map\"/>"
            "<Section name=\"default\"><Image id=\"SHARED\" file=\"images/shared.png\"/></Section>";
        writePicture("images/shared.png", 64, 32);
        data.write("properties/resources.xml", "<Resources><Vector id=\"Sections\">" + sections + "</Vector></Resources>");
    }
    static std::string resourceCommand()
    {
        return "<Node name=\"resourcemanager\"><Vector id=\"files\"><Node file=\"properties/resources.xml\"/>"
               "</Vector></Node>";
    }
    // A picture of that size on disk in the data folder.
    void writePicture(const std::string& relative, int width, int height)
    {
        // One opaque colour fills the picture, and a row is width * 4 bytes because a pixel is one
        // 32-bit word. data.write() makes an empty file and gives the path that the PNG writer
        // then fills.
        const std::vector<uint32_t> pixels(static_cast<size_t>(width * height), 0xff3366ccu);
        ASSERT_TRUE(writePngFile(data.write(relative, ""), width, height, pixels.data(), width * 4));
    }

    // Runs the game until the main menu is active (or the frame limit); what each frame showed.
    std::vector<Seen> run(int frameLimit = 400)
    {
        // The callback captures this vector and the fixture by reference and fills them while
        // runGame() is running, so both have to outlive that call.
        std::vector<Seen> seen;
        FunctionDriver driver(
            [&](GameView& view, int) {
                Application& app = view.application();
                // Both times come from the task manager. On the first frame startTime() stores the
                // current time and returns it.
                Seen now{static_cast<int64_t>(app.getTaskManager()->getCurrentTime()) - startTime(app), view.currentSceneName()};
                // The cast is null in other scenes, and the backdrop may not exist; in both cases
                // the field keeps its -1.
                if (auto* splash = dynamic_cast<SceneSplash*>(view.currentScene()))
                    if (splash->m_backdrop)
                        now.backdrop = splash->m_backdrop->getAlpha();
                const auto& requests = app.getGameWindow()->cursorRequests();
                // The key is looked up with count() first because at() throws when it is missing.
                // An entry with an empty value counts as no request.
                now.waitCursor = requests.count(SceneLoad::kWaitCursor) && !requests.at(SceneLoad::kWaitCursor).empty();
                if (auto* splash = dynamic_cast<SceneSplash*>(view.currentScene()))
                    inspectSplash(*splash);
                seen.push_back(now);
                Scene* scene = view.currentScene();
                // Remembers the first main menu found. The pointer is later only compared, not
                // followed, because that scene is expected to have been removed by then.
                if (!startSelection)
                    startSelection = app.getSceneManager()->getScene("SCENE_SELECTION");
                // Being current is not enough: the run ends when the menu is also active. The
                // frame was already pushed, so seen.back() describes exactly this last frame.
                // finish() has to run here, while the application still exists.
                if (scene && scene->getName() == "SCENE_SELECTION" && scene->getState() == Scene::kActive) {
                    finish(app);
                    return false;
                }
                return true;
            },
            frameLimit);
        // Both checks are non-fatal, so after a timeout the frames seen so far are still returned
        // and the caller's own checks add detail.
        EXPECT_EQ(runGame(driver), 0);
        EXPECT_FALSE(driver.timedOut) << "the main menu never became active";
        return seen;
    }
    // Fixes the zero point on the first call and returns the same value from then on. The flag is
    // separate because a first time of 0 is valid.
    int64_t startTime(Application& app)
    {
        if (!started) {
            started = true;
            firstTime = static_cast<int64_t>(app.getTaskManager()->getCurrentTime());
        }
        return firstTime;
    }
    void inspectSplash(SceneSplash& splash)
    {
        // Runs on each splash frame and keeps the last match, so the position survives after the
        // picture has gone. The backdrop is left out since it is a sprite as well, and so are
        // sprites without an image.
        for (GameNode* node = splash.getComponents()->getFirstChild(); node; node = node->getSibling())
            if (auto* sprite = dynamic_cast<Sprite*>(node); sprite && sprite != splash.m_backdrop.get() &&
                                                           sprite->getImageRef())
                pictureAt = {sprite->getX(), sprite->getY()};
    }
    void finish(Application& app)
    {
        SceneManager* manager = app.getSceneManager();
        splashGone = manager->getScene("SCENE_SPLASH") == nullptr;
        splashSectionGone = !app.getResourceManager()->findSection("splash");
        Scene* selection = manager->getScene("SCENE_SELECTION");
        freshSelection = selection && selection != startSelection;
        // Counts by name, because getScene() gives one scene and would not reveal an old menu
        // still in the list beside the new one.
        for (const SmartPtr<Scene>& scene : manager->getScenes())
            if (scene->getName() == "SCENE_SELECTION")
                ++selections;
        // Entries are joined with ';', so a second call would turn "SKY,BACKGROUND" into two pairs
        // and fail the comparison.
        skyCalls = app.getLuaState()->doString("return table.concat(skyCalls, ';')").toString();
        // If the image is missing or its data is of another type, the flag stays false and the
        // test fails on it.
        if (const std::shared_ptr<Image> shared = app.getResourceManager()->getImage("SHARED", "default"))
            if (auto* picture = dynamic_cast<ImageDataOpenGL*>(shared->frames.at(0)->imageData.get()))
                sharedPictureSent = picture->textureName != nullptr;
    }
    // The first frame time at which the scene was current.
    static int64_t firstAt(const std::vector<Seen>& seen, const std::string& scene)
    {
        // A scene that was never current gives -1, which the lower bounds on the loading scene's
        // time in both tests reject.
        for (const Seen& s : seen)
            if (s.scene == scene)
                return s.at;
        return -1;
    }

    // The guards are members, so they exist before SetUp() changes the directory and the
    // environment. Members are destroyed in reverse order, which means the data goes before the
    // guards.
    UserFoldersGuard folders;
    CurrentDirGuard guard;
    EnvironmentGuard environment;
    GameFixtureData data;
    bool started = false;
    int64_t firstTime = 0;
    // Stays at -1, -1 when no picture was seen, which cannot be taken for the expected position.
    std::pair<float, float> pictureAt{-1.0f, -1.0f};
    Scene* startSelection = nullptr;
    bool splashGone = false, splashSectionGone = false, freshSelection = false, sharedPictureSent = false;
    int selections = 0;
    std::string skyCalls;
};

} // namespace

// The splash should last 600 ms of animation, 100 ms of darkening and 400 ms of picture, 1100 ms
// in total. The upper bound of 1300 leaves 200 ms for frame steps and the change of scene.
TEST_F(SplashLoadTest, TheSplashLeadsToTheLoadingSceneAndThatToTheMainMenu)
{
    writeResources(true);
    // The picture's 400 ms are 100 fading in, 200 shown and 100 fading out.
    data.write("splash/branding.xml", "<root><String id=\"SPLASH_FADE_TIME\">100</String>"
                                      "<String id=\"SPLASH_DISPLAY_TIME\">200</String></root>");
    writePicture("splash/splash1.png", 200, 100);
    data.write("properties/application.xml", GameFixtureData::manifest(resourceCommand()));
    const std::vector<Seen> seen = run();

    // The opening animation shows through for 600 ms, then the backdrop turns black in 100 ms,
    // the picture fades in, stays and fades out in 400 ms.
    int transparent = 0, black = 0;
    for (const Seen& s : seen) {
        if (s.scene != "SCENE_SPLASH")
            continue;
        if (s.at < 600) {
            EXPECT_FLOAT_EQ(s.backdrop, 0.0f) << "at " << s.at;
            ++transparent;
        } else if (s.at >= 700) {
            EXPECT_FLOAT_EQ(s.backdrop, 1.0f) << "at " << s.at;
            ++black;
        } else {
            // During the 100 ms of darkening only a start is required, since the exact alpha
            // depends on where the frame falls.
            EXPECT_GT(s.backdrop, 0.0f) << "at " << s.at;
        }
    }
    // The counts keep the loop from passing on too few frames: 600 ms give about 30 transparent
    // frames and the 400 ms from 700 to 1100 about 20 black ones.
    EXPECT_GE(transparent, 25);
    EXPECT_GE(black, 15);
    // (800 - 200) / 2 = 300 and (600 - 100) / 2 = 250.
    EXPECT_EQ(pictureAt, std::make_pair(300.0f, 250.0f)) << "the picture is centred in the 800 x 600 window";
    const int64_t load = firstAt(seen, "SCENE_LOAD");
    const int64_t menu = firstAt(seen, "SCENE_SELECTION");
    EXPECT_GE(load, 1100);
    EXPECT_LE(load, 1300);
    // At least three seconds of loading, even with everything loaded already.
    EXPECT_GE(menu, load + 3000);
    EXPECT_LE(menu, load + 3400);
    bool cursorWhileLoading = false;
    // The first and last 100 ms are left out because the transitions overlap them. One frame with
    // the cursor requested is enough.
    for (const Seen& s : seen)
        if (s.scene == "SCENE_LOAD" && s.at > load + 100 && s.at < load + 2900)
            cursorWhileLoading = cursorWhileLoading || s.waitCursor;
    EXPECT_TRUE(cursorWhileLoading);
    EXPECT_FALSE(seen.back().waitCursor);

    EXPECT_TRUE(splashGone);
    EXPECT_TRUE(splashSectionGone);
    EXPECT_TRUE(freshSelection) << "a new main menu";
    EXPECT_EQ(selections, 1) << "the one made at start was removed";
    EXPECT_EQ(skyCalls, "SKY,BACKGROUND");
    // The shared section's pictures, drawn by no scene so far, are on the device by then.
    EXPECT_TRUE(sharedPictureSent);
}

// With no animation, no picture and nothing to wait for, the loading scene must come within 200
// ms. The missing section is reported once, not on each frame, and the three seconds of loading
// still apply.
TEST_F(SplashLoadTest, WithoutAnimationPicturesOrPreloadingSectionTheSplashMovesOnAtOnce)
{
    writeResources(false);
    data.write("splash/branding.xml", "<root><String id=\"SHOW_ORVANTA_ANIMATION\">false</String></root>");
    data.write("properties/application.xml", GameFixtureData::manifest(resourceCommand()));
    // Created before the run so that the line logged during the splash can be found afterwards.
    GameLog log;
    const std::vector<Seen> seen = run();
    const int64_t load = firstAt(seen, "SCENE_LOAD");
    EXPECT_GE(load, 0);
    EXPECT_LE(load, 200);
    EXPECT_EQ(log.lines("The data has no resource section \"preloading\"").size(), 1u);
    EXPECT_GE(firstAt(seen, "SCENE_SELECTION"), load + 3000);
}
