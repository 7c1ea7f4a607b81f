#include "SceneTestSupport.h"

#include "scenes/ScenesScript.h"

#include "app/EngineFactories.h"
#include "gui/Label.h"
#include "gui/SceneTransitionAlpha.h"
#include "gui/SceneTransitionFadeBlack.h"
#include "resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// The scenes example run by its own script and data folder (the one the build made, with the
// drawn images and the fonts) on the recording renderer, as its manifest builds it; what the
// script says is collected.
class ScenesExampleTest : public SceneFixture {
public:
    void SetUp() override
    {
        SceneFixture::SetUp();
        registerRendererFactories(*app->getObjectFactory(), renderer);
        ScenesExample::registerFactories(*app->getObjectFactory());
        ASSERT_EQ(chdir(VQ2_BUILD_DIR "/examples/scenes/data"), 0);
        app->createResourceManager();
        app->getResourceManager()->addResourceFile("properties/resources.xml");
        app->getResourceManager()->loadResourceFiles();
        app->loadData({"properties/scenes.xml"});
        makeManager();
        ScenesExample::start(*app, *lua, [this](std::string text) { said.push_back(text); });
        manager->gotoSceneByName("SCENE_DAWN");
        step();
    }
    // Steps until the script says the text; the number of frames, or -1 when it does not within
    // the limit.
    int framesUntilSaid(const std::string& text, int limit)
    {
        for (int frame = 1; frame <= limit; ++frame) {
            step();
            if (std::find(said.begin(), said.end(), text) != said.end())
                return frame;
        }
        return -1;
    }
    // A click as the window sends it, and a frame for the scene manager to act on it.
    void clickAt(float x, float y)
    {
        click(x, y);
        step();
    }
    Scene* current() const { return manager->getCurrentScene(); }

    std::vector<std::string> said;
};

// The buttons that every scene shows, by their centres.
constexpr float kButtonsY = 524.0f;
constexpr float kPlainX = 190.0f, kFadeX = 400.0f, kBlackX = 610.0f;

} // namespace

TEST_F(ScenesExampleTest, TheScenesSwitchPlainlyByACrossFadeAndThroughBlackWithALoadingLabel)
{
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->getName(), "SCENE_DAWN");
    EXPECT_EQ(said, std::vector<std::string>{"SCENE_DAWN is active"});
    ASSERT_TRUE(current()->getImageRef()) << "its backdrop";
    EXPECT_FLOAT_EQ(current()->getWidth(), 800.0f);

    // Plain: the next frame shows the new scene, and the old one is put away and forgotten.
    SmartPtr<Scene> dawn(current());
    clickAt(kPlainX, kButtonsY);
    EXPECT_EQ(current()->getName(), "SCENE_DAY");
    EXPECT_EQ(said.back(), "SCENE_DAY is active");
    EXPECT_EQ(dawn->getState(), Scene::kInitialized);
    EXPECT_FALSE(dawn->isVisible());
    EXPECT_EQ(manager->getScene("SCENE_DAWN"), nullptr);
    dawn.reset();

    // Cross-fade: 800 ms of frames.
    said.clear();
    clickAt(kFadeX, kButtonsY);
    EXPECT_EQ(said, std::vector<std::string>{"SCENE_DAY: Fade to SCENE_NIGHT"});
    EXPECT_NE(dynamic_cast<SceneTransitionAlpha*>(manager->getCurrentSlot()), nullptr);
    EXPECT_EQ(current()->getName(), "SCENE_NIGHT");
    const int fadeFrames = framesUntilSaid("SCENE_NIGHT is active", 100);
    EXPECT_GE(fadeFrames, 800 / 16);
    EXPECT_LE(fadeFrames, 800 / 16 + 4);
    EXPECT_EQ(manager->getScene("SCENE_DAY"), nullptr);

    // Through black: the loading label shows at once and stays at least 1.2 s on black.
    said.clear();
    clickAt(kBlackX, kButtonsY);
    auto* black = dynamic_cast<SceneTransitionFadeBlack*>(manager->getCurrentSlot());
    ASSERT_NE(black, nullptr);
    Label* label = black->getLoadingLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->getAlpha(), 1.0f);
    int blackFrames = 0;
    while (black->getPhase() != SceneTransitionFadeBlack::kFadingFromBlack && blackFrames < 300) {
        step();
        if (black->getPhase() == SceneTransitionFadeBlack::kBlack)
            ++blackFrames;
    }
    EXPECT_GE(blackFrames, 1200 / 16);
    EXPECT_NE(framesUntilSaid("SCENE_DAWN is active", 100), -1);
    EXPECT_EQ(current()->getName(), "SCENE_DAWN");
    EXPECT_EQ(manager->getScenes().size(), 1) << "one scene at a time, made anew on each visit";
}

TEST_F(ScenesExampleTest, ClosingTheWindowAsksAndLeavesOnlyWhenTold)
{
    Scene* dawn = current();
    ASSERT_NE(dawn, nullptr);
    EXPECT_FALSE(window()->handleCloseRequest());
    EXPECT_FALSE(window()->handleCloseRequest()) << "asked again, the same question stays";
    ASSERT_NE(dawn->getDialog("DIALOG_QUIT"), nullptr);
    EXPECT_EQ(dawn->getDialogs().size(), 1);
    step();
    // The question is modal: the scene's buttons do nothing meanwhile.
    said.clear();
    clickAt(kPlainX, kButtonsY);
    EXPECT_TRUE(said.empty());

    // 400 x 190 (whole stone tiles) in the middle of the window: Stay, then Leave.
    clickAt(490.0f, 341.0f);
    EXPECT_EQ(said, std::vector<std::string>{"quit dialog: Stay"});
    EXPECT_EQ(dawn->getDialog("DIALOG_QUIT"), nullptr);
    EXPECT_TRUE(app->isRunning());
    EXPECT_FALSE(window()->handleCloseRequest());
    step();
    clickAt(310.0f, 341.0f);
    EXPECT_EQ(said.back(), "quit dialog: Quit");
    EXPECT_FALSE(app->isRunning());
}
