// The game application on the tests' own data folder: its manifest commands, its scripts, its
// first scenes, the quit dialog of the game's scenes, and the end of a run.
#include "../GameTestSupport.h"

#include "app/TaskManager.h"
#include "core/PropertyNode.h"
#include "core/PropertyValue.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "gui/SceneTransition.h"
#include "scenes/SceneFarwander.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Drives whole runs of the game and checks what they leave behind. Most tests hand runGame a
// FunctionDriver whose lambda is called per frame: true keeps the run going, false ends it. The
// lambda acts as a small state machine, waiting for a scene to become active, acting once, then
// looking again some frames later. Lua globals and scene pointers are valid only during the run,
// so results are copied into locals of the test and compared after runGame returns. A lambda that
// never stops the run hits the frame limit, which sets timedOut.
std::string evalText(GameView& view, const std::string& expression)
{
    return view.application().getLuaState()->doString("return " + expression).toString();
}

// The members are built before SetUp runs, so the guard for the current folder exists before SetUp
// changes that folder, and the data files are already written. They are destroyed in reverse
// order, data first.
class FarwanderAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a failed assertion in SetUp keeps the test body from running, so no test of
        // this fixture starts the game without a display or in the wrong folder.
        if (!haveX11Display())
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
        ASSERT_TRUE(Platform::setCurrentDirectory(data.root()));
    }

    UserFoldersGuard folders;
    CurrentDirGuard guard;
    GameFixtureData data;
};

} // namespace

TEST(FarwanderAppCommands, CommandsForDevelopmentOrTheEditorAreSkipped)
{
    // A null leaves the property off the node, while "" adds it with an empty value. Both must
    // count as not set.
    struct Case {
        const char* onlydev;    // null: absent
        const char* onlyeditor; // null: absent
        bool accepted;
    };
    // One set attribute is enough to refuse the command: {"true", "false"} and {"false", "true"}
    // are both skipped. "yes" counts as set just as "true" does, while "false" and "" do not.
    const Case cases[] = {
        {nullptr, nullptr, true}, {"true", nullptr, false}, {"true", "false", false},
        {"yes", nullptr, false},  {"false", nullptr, true}, {"", nullptr, true},
        {nullptr, "true", false}, {"false", "true", false}, {"", "", true},
    };
    FarwanderApp app;
    for (const Case& c : cases) {
        PropertyNode node("Node", "Node");
        node.add(std::make_shared<PropertyValue>("name", std::string("loadLua")));
        if (c.onlydev)
            node.add(std::make_shared<PropertyValue>("onlydev", std::string(c.onlydev)));
        if (c.onlyeditor)
            node.add(std::make_shared<PropertyValue>("onlyeditor", std::string(c.onlyeditor)));
        EXPECT_EQ(app.acceptCommand(node), c.accepted) << "onlydev=" << (c.onlydev ? c.onlydev : "(none)")
                                                       << " onlyeditor=" << (c.onlyeditor ? c.onlyeditor : "(none)");
    }
}

TEST_F(FarwanderAppTest, StartsRunningTheEightScriptsInOrderAndCallsTheSplashFunction)
{
    GameLog log;
    std::string ran, scene, settings, startScenes;
    int splashCalls = 0;
    std::vector<std::string> remembered;
    // Waits until frame 3, so that the splash function's switch to SCENE_A has taken place before
    // the state is read, then collects everything in one frame and ends the run.
    FunctionDriver driver([&](GameView& view, int frame) {
        if (frame < 3)
            return true;
        ran = evalText(view, "table.concat(ran, ',')");
        splashCalls = static_cast<int>(view.application().getLuaState()->doString("return splashCalls").toNumber());
        scene = view.currentSceneName();
        settings = evalText(view, "type(vqx.settings)");
        SceneManager* manager = view.application().getSceneManager();
        // Each start-up scene adds its word only if it exists and is a SceneFarwander. With both
        // present the text is "load " plus "selection"; a missing one shows up in the failure
        // message by its absent word.
        startScenes = std::string(dynamic_cast<SceneFarwander*>(manager->getScene("SCENE_LOAD")) ? "load " : "") +
                      (dynamic_cast<SceneFarwander*>(manager->getScene("SCENE_SELECTION")) ? "selection" : "");
        remembered = view.application().getLuaState()->getRunScripts();
        return false;
    });
    EXPECT_EQ(runGame(driver), 0);
    EXPECT_FALSE(driver.timedOut);
    std::string expected;
    // Builds the text that table.concat gives for the same list: a comma before each path but the
    // first.
    for (const char* script : FarwanderApp::kGameScripts)
        expected += std::string(expected.empty() ? "" : ",") + script;
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(log.lines("Game script: "),
              std::vector<std::string>(FarwanderApp::kGameScripts.begin(), FarwanderApp::kGameScripts.end()));
    EXPECT_EQ(remembered,
              std::vector<std::string>(FarwanderApp::kGameScripts.begin(), FarwanderApp::kGameScripts.end()));
    // The game script sets the counter to 0 when it loads and gotoSplashScene adds 1, so 1 means
    // exactly one call.
    EXPECT_EQ(splashCalls, 1);
    EXPECT_EQ(scene, "SCENE_A");
    EXPECT_EQ(settings, "table");
    EXPECT_EQ(startScenes, "load selection");
    // Comparing the whole list also proves that there was no second switch.
    EXPECT_EQ(log.lines("Scene switch: "), std::vector<std::string>{"(none) -> SCENE_A"});
}

TEST_F(FarwanderAppTest, FailingScriptsAreLoggedAndTheRestStillRun)
{
    // "loadLua" twice, a nameless command, one script that fails and one that is missing.
    data.write("properties/application.xml",
               GameFixtureData::manifest("<Node nameless=\"yes\"/><Node name=\"loadLua\"/>"));
    // The new text replaces the script's note, so Map.lua fails without adding itself to `ran`.
    // The deleted SleeperData.lua cannot add itself either, which leaves six of the eight paths
    // per load.
    data.write("script/Map.lua", "error('the map is broken')\n");
    std::remove((data.dataDir() + "/script/SleeperData.lua").c_str());
    GameLog log;
    std::string ran;
    FunctionDriver driver([&](GameView& view, int) {
        ran = evalText(view, "table.concat(ran, ',')");
        return false;
    });
    EXPECT_EQ(runGame(driver), 0);
    const std::string once = "script/Constants.lua,script/Dialogs.lua,script/FarwanderVignettes.lua,"
                             "script/FarwanderGame.lua,script/bonus_progressiveHints.lua,script/FarwanderAmbients.lua";
    // Each script starts with `ran = ran or {}`, so the second "loadLua" appends to the list of
    // the first: 6 + 6 = 12 paths.
    EXPECT_EQ(ran, once + "," + once);
    const std::vector<std::string> failures = log.lines("The game script ");
    // Two failing scripts in two loads make 2 x 2 = 4 lines. This must be an ASSERT, since the
    // lines below index into the vector.
    ASSERT_EQ(failures.size(), 4u) << log.text();
    EXPECT_NE(failures[0].find("script/Map.lua failed: "), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("the map is broken"), std::string::npos) << failures[0];
    EXPECT_NE(failures[1].find("script/SleeperData.lua failed: "), std::string::npos) << failures[1];
    EXPECT_NE(failures[1].find("SleeperData"), failures[1].rfind("failed")) << failures[1];
    EXPECT_EQ(log.lines("The manifest has a command without a name").size(), 1u);
}

TEST_F(FarwanderAppTest, ClosingTheWindowOnAGameSceneOpensOneQuitDialogAndTheGameGoesOn)
{
    GameLog log;
    std::vector<std::string> afterFirst, afterSecond;
    bool quitAtTop = false;
    int closedAt = 0;
    FunctionDriver driver([&](GameView& view, int frame) {
        Scene* scene = view.currentScene();
        // closedAt is both the flag and the time mark: 0 means that the window has not been closed
        // yet.
        if (!closedAt) {
            if (scene && scene->getName() == "SCENE_A" && scene->getState() == Scene::kActive) {
                EXPECT_TRUE(view.closeWindow());
                closedAt = frame;
            }
            return true;
        }
        // The dialog gets two frames to appear before it is looked for. With the first close at
        // frame 10, this check and the second close come at frame 12 and the last check at frame
        // 14.
        if (frame == closedAt + 2) {
            afterFirst = view.openDialogs();
            // Children form a linked list, so the last one is found by following the siblings to
            // the end.
            GameNode* last = scene->getFirstChild();
            while (last && last->getSibling())
                last = last->getSibling();
            quitAtTop = last && last->getName() == "DIALOG_QUIT";
            EXPECT_TRUE(view.closeWindow());
        }
        if (frame == closedAt + 4) {
            afterSecond = view.openDialogs();
            return false;
        }
        return true;
    });
    EXPECT_EQ(runGame(driver), 0);
    EXPECT_FALSE(driver.timedOut);
    EXPECT_EQ(afterFirst, std::vector<std::string>{"DIALOG_QUIT"});
    EXPECT_TRUE(quitAtTop) << "the dialog is linked as the scene's last child";
    EXPECT_EQ(afterSecond, std::vector<std::string>{"DIALOG_QUIT"});
    // The log covers the whole run, so a dialog that was shown twice would be caught here even if
    // only one were open at the check.
    EXPECT_EQ(log.lines("Dialog shown: "), std::vector<std::string>{"DIALOG_QUIT"});
}

TEST_F(FarwanderAppTest, ACloseDuringATransitionPutsTheQuitDialogOnItsTargetScene)
{
    std::vector<std::string> onTarget;
    bool sourceHasNone = false;
    int closedAt = 0, startedAt = 0;
    // Holding the source scene keeps it alive, so its dialogs can still be read after the game has
    // begun to leave it.
    SmartPtr<Scene> source;
    FunctionDriver driver([&](GameView& view, int frame) {
        SceneManager* manager = view.application().getSceneManager();
        Scene* scene = view.currentScene();
        if (!startedAt) {
            if (scene && scene->getName() == "SCENE_A" && scene->getState() == Scene::kActive) {
                source = scene;
                view.application().getLuaState()->doString("goTo('SCENE_B', 'TRANSITION_ALPHA')");
                startedAt = frame;
            }
            return true;
        }
        if (!closedAt) {
            // The switch need not take effect in the frame that asked for it, so this polls until
            // a transition fills the current slot. By then the current scene's name is already
            // that of the target.
            if (dynamic_cast<SceneTransition*>(manager->getCurrentSlot())) {
                EXPECT_EQ(view.currentSceneName(), "SCENE_B");
                EXPECT_TRUE(view.closeWindow());
                closedAt = frame;
            }
            return true;
        }
        // TRANSITION_ALPHA takes 3000 ms, about 180 frames at the manifest's 60 per second, so two
        // frames later it is still playing.
        if (frame == closedAt + 2) {
            EXPECT_NE(dynamic_cast<SceneTransition*>(manager->getCurrentSlot()), nullptr)
                << "the transition still plays";
            onTarget = view.openDialogs();
            sourceHasNone = source->getDialogs().size() == 0;
            // The pointer lives outside the lambda and would outlast the application, so it is
            // released while the game is still running.
            source.reset();
            return false;
        }
        return true;
    });
    EXPECT_EQ(runGame(driver), 0);
    EXPECT_FALSE(driver.timedOut);
    EXPECT_EQ(onTarget, std::vector<std::string>{"DIALOG_QUIT"});
    EXPECT_TRUE(sourceHasNone);
}

TEST_F(FarwanderAppTest, AGameSceneLeftIsRemovedAndAVisitBuildsItAnew)
{
    // The game switches scenes through transitions, which put away the scene they leave.
    SmartPtr<Scene> first; // held, so that no new scene can take its address
    // Both flags start at the failing value, so a run that never gets to the checks cannot pass.
    bool firstStillKept = true, secondIsNew = false;
    int step = 0;
    FunctionDriver driver([&](GameView& view, int) {
        SceneManager* manager = view.application().getSceneManager();
        Scene* scene = view.currentScene();
        // Acting only on an active scene waits out the transitions between the steps.
        if (!scene || scene->getState() != Scene::kActive)
            return true;
        if (step == 0 && scene->getName() == "SCENE_A") {
            first = scene;
            view.application().getLuaState()->doString("goTo('SCENE_B', 'TRANSITION_QUICK')");
            step = 1;
        } else if (step == 1 && scene->getName() == "SCENE_B") {
            firstStillKept = false;
            // Looks for the held pointer itself, not for the name, among the scenes the manager
            // keeps.
            for (const SmartPtr<Scene>& kept : manager->getScenes())
                firstStillKept = firstStillKept || kept == first;
            view.application().getLuaState()->doString("goTo('SCENE_A', 'TRANSITION_QUICK')");
            step = 2;
        } else if (step == 2 && scene->getName() == "SCENE_A") {
            // The new SCENE_A must be another object than the held one, and SCENE_B, left in its
            // turn, must be gone. The comparison has to come before the reset.
            secondIsNew = scene != first.get() && manager->getScene("SCENE_B") == nullptr;
            first.reset();
            return false;
        }
        return true;
    });
    EXPECT_EQ(runGame(driver), 0);
    EXPECT_FALSE(driver.timedOut);
    EXPECT_FALSE(firstStillKept) << "the hidden scene left the manager";
    EXPECT_TRUE(secondIsNew);
}

TEST_F(FarwanderAppTest, OnASceneOfTheFrameworkTheCloseEndsTheRun)
{
    bool closed = false;
    // This driver never answers false, so only the close can end the run before the frame limit.
    // closeWindow also answers true where a quit dialog opens, which is why timedOut decides the
    // test.
    FunctionDriver driver([&](GameView& view, int) {
        Scene* scene = view.currentScene();
        if (!scene || scene->getState() != Scene::kActive)
            return true;
        if (scene->getName() == "SCENE_A")
            view.application().getLuaState()->doString("goTo('SCENE_PLAIN')");
        if (scene->getName() == "SCENE_PLAIN" && !closed)
            closed = view.closeWindow();
        return true;
    });
    EXPECT_EQ(runGame(driver), 0);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(driver.timedOut) << "the close was not cancelled";
}

TEST_F(FarwanderAppTest, TeardownMayRunAgainAfterTheRun)
{
    FunctionDriver driver([](GameView&, int frame) { return frame < 2; });
    // Built by hand instead of through runGame, because the test needs the application object
    // after run() has returned.
    auto app = std::make_unique<FixtureApp>();
    app->setDriver(&driver);
    setApplication(app.get());
    app->run();
    app->teardown();
    app->teardown();
    // The application is destroyed while it is still the registered one, and the registration is
    // cleared after that.
    app.reset();
    setApplication(nullptr);
    // The driver stops at frame 2; a higher number would mean that it was asked for more frames
    // after its answer.
    EXPECT_EQ(driver.frames, 2);
}

TEST(FarwanderAppStart, WithoutADataFolderTheErrorIsAllThatIsSaidAndTheStatusIsAFailure)
{
    // The program in a folder of its own, deep enough that ../../data stays inside the
    // temporary folder.
    class HomelessApp : public FarwanderApp {
    public:
        // With the program in a/b/bin, ../../data leads to a/data, which does not exist in the new
        // temporary folder.
        explicit HomelessApp(std::string dir) : m_Dir(std::move(dir)) {}
        std::string executableDir() const override { return m_Dir; }

    private:
        std::string m_Dir;
    };
    TempDir root;
    CurrentDirGuard guard;
    const std::string bin = root.mkdir("a/b/bin");
    // Both streams are captured around the run and compared in full, so any extra line of output
    // fails the test.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = runApplication([&bin] { return std::unique_ptr<Application>(new HomelessApp(bin)); });
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, Application::kFatalExitCode);
    EXPECT_EQ(out, "");
    const std::string error =
        "Error: Couldn't find or failed to parse application manifest file properties/application.xml\n";
    EXPECT_EQ(err, error) << "the search's line alone";
}
