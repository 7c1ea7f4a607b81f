// The quit question, run under the harness: closing the window opens it, it fades in over the
// fade time with its clouds and stars, and its YES ends the program with code 0.
#include "../GameTestSupport.h"

#include "app/TaskManager.h"
#include "dialogs/DialogYesNo.h"
#include "gui/Scene.h"
#include "scene/Sprite.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

std::string quitData()
{
    std::string decoration;
    // The sprite names are numbered from 1: CLOUD_1 to CLOUD_3 and STAR1 to STAR15.
    for (int row = 1; row <= 3; ++row)
        decoration += "<Sprite name=\"CLOUD_" + std::to_string(row) + "\" width=\"80\" height=\"30\"/>";
    for (int star = 1; star <= 15; ++star)
        decoration += "<Sprite name=\"STAR" + std::to_string(star) + "\"/>";
    // YES carries the quitApp command, which is what ends the program in this test. NO has no
    // command.
    return "<root><Node id=\"scenes\">"
           "<SceneFarwander id=\"SCENE_LOAD\"/><SceneFarwander id=\"SCENE_SELECTION\"/>"
           "<SceneFarwander id=\"SCENE_A\"/>"
           "</Node><Node id=\"dialogs\">"
           "<DialogYesNo id=\"DIALOG_QUIT\" width=\"537\" height=\"420\" dodarkenbackground=\"true\">"
           "<Vector id=\"components\">"
           "<Button name=\"BUTTON_YES\" command=\"quitApp\" x=\"100\" y=\"300\" width=\"100\" height=\"50\"/>"
           "<Button name=\"BUTTON_NO\" x=\"300\" y=\"300\" width=\"100\" height=\"50\"/>" +
           decoration + "</Vector></DialogYesNo></Node></root>";
}

class QuitDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a display the test is skipped before the working directory or the environment is
        // touched.
        if (!haveX11Display())
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
        ASSERT_TRUE(Platform::setCurrentDirectory(data.root()));
        // A fixed frame length turns the fade time into a number of frames, whatever the speed of
        // the machine.
        environment.set("VQ2_FIXED_FRAME_MS", "10");
        data.write("properties/data.xml", quitData());
        // The script counts the calls for twinkling stars in a global that the test reads later,
        // and sends the game straight to SCENE_A in place of a splash scene.
        data.write("script/FarwanderGame.lua", GameFixtureData::noteScript("script/FarwanderGame.lua") + R"(
DIALOG_FADE_TIME = 250.7
twinkles = 0
function twinkleDialogStar(star, shimmer) twinkles = twinkles + 1 end
function gotoSplashScene() vqx.gotoScene(vqx.createScene("SCENE_A")) end
)");
    }

    UserFoldersGuard folders;
    CurrentDirGuard guard;
    EnvironmentGuard environment;
    GameFixtureData data;
};

} // namespace

TEST_F(QuitDialogTest, ClosingTheWindowAsksFadingInAndYesEndsTheProgram)
{
    // A frame number of 0 means not yet, so these two also tell the callback which phase the run
    // is in.
    int closedAt = 0, clickedAt = 0, lastFrame = 0;
    std::vector<float> alphas;
    size_t clouds = 0;
    bool inputDuringFade = false;
    double twinkles = 0;
    FunctionDriver driver([&](GameView& view, int frame) {
        lastFrame = frame;
        Scene* scene = view.currentScene();
        if (!closedAt) {
            if (scene && scene->getName() == "SCENE_A" && scene->getState() == Scene::kActive) {
                EXPECT_TRUE(view.closeWindow());
                closedAt = frame;
            }
            return true;
        }
        auto* quit = dynamic_cast<DialogYesNo*>(scene ? scene->getDialog("DIALOG_QUIT") : nullptr);
        // If the question does not open within five frames, the run is ended here. The click frame
        // then stays 0 and the assertion after the run reports it.
        if (!quit)
            return frame < closedAt + 5;
        if (!clickedAt) {
            alphas.push_back(quit->getAlpha());
            // The flag is gathered over the frames of the fade, so a single frame with input open
            // is enough to fail the test.
            if (quit->getAlpha() < 1.0f)
                inputDuringFade = inputDuringFade || quit->childrenInputActive;
            // Thirty samples reach past the end of the fade and cover index 25, which is checked
            // below.
            if (alphas.size() < 30)
                return true;
            clouds = quit->m_cloudRows[0].size() + quit->m_cloudRows[1].size() + quit->m_cloudRows[2].size();
            // The counter is read before YES is clicked, while the Lua state is still there to be
            // asked.
            twinkles = view.application().getLuaState()->doString("return twinkles").toNumber();
            EXPECT_EQ(view.openDialogs(), std::vector<std::string>{"DIALOG_QUIT"});
            EXPECT_TRUE(view.clickNode("BUTTON_YES"));
            clickedAt = frame;
        }
        return true;
    });
    EXPECT_EQ(runGame(driver), 0);
    EXPECT_FALSE(driver.timedOut) << "YES did not end the program";
    // Both frames must be real before the end of the loop is compared with them.
    ASSERT_GT(closedAt, 0);
    ASSERT_GT(clickedAt, 0);
    EXPECT_LE(lastFrame, clickedAt + 2) << "the main loop ends at the end of the frame";
    // 10 ms frames: the fade of 250 ms reaches 1 with the 25th frame, not before.
    ASSERT_GE(alphas.size(), 26u);
    // Twenty-four frames of 10 ms are 240 of 250 ms, an alpha of 0.96.
    EXPECT_LT(alphas[23], 1.0f);
    EXPECT_FLOAT_EQ(alphas[25], 1.0f);
    EXPECT_FALSE(inputDuringFade);
    // Three cloud rows of ten clouds make 30.
    EXPECT_EQ(clouds, 30u);
    EXPECT_GE(twinkles, 1.0);
}
