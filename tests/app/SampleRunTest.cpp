// Whole runs of the application on a copy of the sample data folder, with a real window (under
// the test run's X server), closed through the window's close box.
#include "AppTestSupport.h"

#include "app/Application.h"
#include "app/CheatManager.h"
#include "app/GameSettings.h"
#include "app/TaskManager.h"
#include "core/Log.h"
#include "core/Task.h"
#include "gui/Dialog.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "platform/EventInjection.h"
#include "platform/GameWindowSdl.h"
#include "platform/Platform.h"
#include "render/Renderer.h"
#include "render/direct3d/RendererD3D.h"
#include "resources/Sound.h"
#include "scene/AnimTree.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace VQ2;
using VQ2Test::CurrentDirGuard;
using VQ2Test::readFileText;
using VQ2Test::SampleDataCopy;
using VQ2Test::UserFoldersGuard;

namespace {

// The tests start the whole application inside this process and check what it did, mostly through
// runSample, which hands runApplication a SampleApp carrying the test's hook. A frame task calls
// that hook from within the live loop, where it reads state, queues SDL events and at last pushes
// the window's close event. Exit code, log and settings file are checked once runSample has
// returned, when the end of the run has done its writing. Tests that need another start-up rewrite
// the manifest in the data copy before the run. The screen size test alone skips the loop and runs
// manifest commands by hand.
const char* kGameId = "Farwander";

// Asks the game window to close, as its close box does.
void pushCloseBox(GameWindow* window)
{
    auto* sdl = dynamic_cast<GameWindowSdl*>(window);
    // A fatal assertion leaves only this helper, not the hook that called it. With no close event
    // queued, the run then goes on until the frame limit in FrameTask stops it.
    ASSERT_NE(sdl, nullptr);
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = sdl->getWindowId();
    // SDL returns 1 for a queued event, 0 for one dropped by an event filter and a negative number
    // on error, so a filtered event fails here too.
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// The application of the sample data, with one more frame task that hands each frame to the test.
class SampleApp : public Application {
public:
    using FrameHook = std::function<void(SampleApp& app, int frame)>;
    explicit SampleApp(FrameHook hook) : Application("properties/application.xml"), m_Hook(std::move(hook)) {}

    // Holds a borrowed pointer to its application, which setupExtraTasks sets before the task is
    // listed; run uses it without a check.
    struct FrameTask : iTask {
        SampleApp* app = nullptr;
        int frames = 0;
        void run(int) override
        {
            // Counted before the hook is called, so the first frame a test sees is 1 and the last
            // possible one is 600. Call 601 ends the run without reaching the hook.
            ++frames;
            // A run that never ends would hang the test: it is stopped and reported.
            if (frames > 600) {
                app->timedOut = true;
                *app->stopped = true;
                // Ends the loop without the close box, so the exit code alone may not tell such a
                // run from a normal one; the flags set above do.
                app->setRunning(false);
                return;
            }
            app->m_Hook(*app, frames);
        }
    };

    // A folder that does not exist, so files lying beside the test program cannot stand in for
    // those of the data copy.
    std::string executableDir() const override { return "/nonexistent-vq2-exe-dir"; }
    // Lists the frame task last among the set-up steps shown here. A manifest without a task
    // manager leaves m_TaskManager null; the hook is then never called and a test's frame count
    // stays 0.
    void setupExtraTasks() override
    {
        m_Frames.app = this;
        if (m_TaskManager)
            m_TaskManager->addTask(&m_Frames);
    }
    // Takes one Lua expression, not statements, because "return " is put in front:
    // "type(anim.animtree)" runs as "return type(anim.animtree)". The script state must exist
    // already, so call it from a hook.
    LuaVar eval(const std::string& expression) { return m_LuaState->doString("return " + expression); }
    int frames() const { return m_Frames.frames; }

    bool timedOut = false;
    // Borrowed from runSample, whose local variable outlives the application. It must be set
    // before the loop starts, since the frame limit writes through it unchecked.
    bool* stopped = nullptr;

private:
    FrameHook m_Hook;
    FrameTask m_Frames;
};

// Runs the program's start-up, loop and end in this process; the exit code. A run whose loop
// had to be stopped by the test sets timedOut.
int runSample(const SampleApp::FrameHook& hook, bool* timedOut = nullptr)
{
    // Lives here rather than in the application, because the application is handed over to
    // runApplication and cannot be asked once that call has returned.
    bool stopped = false;
    const int code = runApplication([&] {
        // Kept as a SampleApp pointer until its test fields are set; the conversion on return
        // gives the lambda the base pointer type as its result.
        auto app = std::make_unique<SampleApp>(hook);
        app->timedOut = false;
        app->stopped = &stopped;
        return std::unique_ptr<Application>(std::move(app));
    });
    // A caller that passes no flag learns nothing of a forced stop and sees only the exit code.
    if (timedOut)
        *timedOut = stopped;
    return code;
}

class SampleRunTest : public ::testing::Test {
protected:
    // The skip returns from SetUp at once, so without a display the directory is left alone and
    // the test body does not run.
    void SetUp() override
    {
        if (!VQ2Test::haveX11Display())
            GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and an X display";
        // The root of the copy, not its data folder: these runs go through the full start-up. The
        // screen size test, which skips that start-up, changes to the data folder itself.
        ASSERT_TRUE(Platform::setCurrentDirectory(data.root()));
    }

    // Members are built in this order before SetUp runs, so the directory guard exists before the
    // directory changes. They are destroyed in reverse, the data copy first.
    UserFoldersGuard folders;
    CurrentDirGuard guard;
    SampleDataCopy data;
};

} // namespace

TEST_F(SampleRunTest, RunsIntoTheMainLoopAndEndsOnTheCloseBoxKeepingTheSettings)
{
    const std::string settingsFile = UserFoldersGuard::settingsFile(kGameId);
    std::string whileRunning, title;
    // The starting values of cursorWithdrawn, fullscreen and hasRenderer are the opposite of what
    // is expected below, so a hook that never reached frame 3 cannot pass by accident.
    bool cursorWithdrawn = false, fullscreen = true, timedOut = false, hasRenderer = false;
    uint64_t period = 0;
    std::string scriptTitle, animTree;
    const int code = runSample(
        [&](SampleApp& app, int frame) {
            if (frame != 3)
                return;
            // Read in mid-run, because the end of the run rewrites the file and turns the flag
            // checked below from false to true.
            whileRunning = readFileText(settingsFile);
            GameWindow* window = app.getGameWindow();
            title = window->getTitle();
            fullscreen = window->isFullscreen();
            // A missing entry and an empty one both count as withdrawn. The count comes first
            // because at() throws for a key that is not there.
            cursorWithdrawn = window->cursorRequests().count(5) == 0 || window->cursorRequests().at(5).empty();
            period = app.getTaskManager()->getFramePeriod();
            hasRenderer = app.getRenderer() != nullptr;
            scriptTitle = app.eval("vqx.getString('GAME_TITLE')").toString();
            animTree = app.eval("type(anim.animtree)").toString();
            // Changed before the close event is queued, so that the settings written at the end
            // hold it. A quarter is exact in binary, which gives the text 0.250000 and the same
            // number when read back.
            app.getGameSettings()->setSoundVolume(0.25f);
            pushCloseBox(window);
        },
        &timedOut);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(timedOut);
    EXPECT_NE(whileRunning.find("shutdowncorrect=boolean:false"), std::string::npos) << whileRunning;
    EXPECT_EQ(title, "Farwander");
    EXPECT_FALSE(fullscreen) << "the sample's window is made before the settings, windowed";
    EXPECT_TRUE(cursorWithdrawn) << "the starting cursor goes once the manifest has run";
    // In whole milliseconds, 1000 / 60 gives 16, the fraction being dropped.
    EXPECT_EQ(period, 16u);
    EXPECT_TRUE(hasRenderer);
    EXPECT_EQ(scriptTitle, "Farwander");
    EXPECT_EQ(animTree, "table");
    const std::string after = readFileText(settingsFile);
    EXPECT_NE(after.find("shutdowncorrect=boolean:true"), std::string::npos) << after;
    EXPECT_NE(after.find("soundvolume=number:0.250000"), std::string::npos) << after;

    // The second run reads what the first one stored, and marks itself running again.
    float volume = 0.0f;
    // whileRunning still holds the first run's text here and would satisfy the check below by
    // itself. The volume, which starts at 0, shows that this hook really ran.
    const int second = runSample([&](SampleApp& app, int frame) {
        if (frame != 1)
            return;
        volume = app.getGameSettings()->getSoundVolume();
        whileRunning = readFileText(settingsFile);
        pushCloseBox(app.getGameWindow());
    });
    EXPECT_EQ(second, 0);
    EXPECT_FLOAT_EQ(volume, 0.25f);
    EXPECT_NE(whileRunning.find("shutdowncorrect=boolean:false"), std::string::npos) << whileRunning;
    EXPECT_NE(readFileText(settingsFile).find("shutdowncorrect=boolean:true"), std::string::npos);
}

// The driver frees a context's textures only when the context can be made current at its end,
// which needs its window: a run that ended without it left every texture of the run behind, and
// each run in the same process added its own.
TEST_F(SampleRunTest, TheRendererEndsWhileItsWindowStillExists)
{
    // Made before the run and kept until after it, since the message looked for belongs to the end
    // of the run.
    VQ2Test::LogCapture log;
    const int code = runSample([](SampleApp& app, int frame) {
        if (frame == 2)
            pushCloseBox(app.getGameWindow());
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(log.contains("outlived its window")) << "the window was gone before the renderer";
}

TEST_F(SampleRunTest, TheManifestCanChooseTheDirect3DBackEndAfterTheHardwareCheck)
{
    // The sample's manifest with the renderer switched and the hardware check before it.
    std::string manifest = readFileText(data.dataDir() + "/properties/application.xml");
    const std::string openGL = "<Node name=\"renderer\" win_opengl=\"true\"/>";
    // The node is matched as plain text, so any change to its spacing or attributes in the
    // sample's manifest has to be repeated here. The assertion prints the manifest when they
    // differ.
    const size_t at = manifest.find(openGL);
    ASSERT_NE(at, std::string::npos) << manifest;
    // Leaving out win_opengl is what selects the other back end. The hardware check goes in front
    // because manifest commands run in order.
    manifest.replace(at, openGL.size(),
                     "<Node name=\"hardwarecheck\" using_buffering=\"true\"/><Node name=\"renderer\"/>");
    data.write("properties/application.xml", manifest);
    bool direct3D = false, ready = false, windowTarget = false;
    const int code = runSample([&](SampleApp& app, int frame) {
        // The cast gives null for any other back end. The three flags are set anew each frame, so
        // the checks see the state of the last frame run.
        auto* renderer = dynamic_cast<RendererD3D*>(app.getRenderer());
        direct3D = renderer != nullptr;
        ready = renderer && renderer->isDeviceReady() && renderer->getDevice();
        windowTarget = renderer && renderer->getWindowGraphics();
        // With the wrong renderer there is nothing to wait for, so the window closes at once
        // instead of at frame 3.
        if (frame == 3 || !renderer)
            pushCloseBox(app.getGameWindow());
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(direct3D);
    EXPECT_TRUE(ready);
    EXPECT_TRUE(windowTarget);
}

TEST_F(SampleRunTest, AManifestThatFailsPartWayEndsCleanly)
{
    // One broken manifest: a label for failure messages, the commands placed after the application
    // node, and a piece of text the error output must contain.
    struct Case {
        const char* what;
        const char* commands;
        const char* logged;
    };
    const Case cases[] = {
        {"no task manager", "<Node name=\"gametree\"/><Node name=\"gamewindow\" width=\"320\" height=\"200\"/>",
         "task manager"},
        {"no window", "<Node name=\"gametree\"/><Node name=\"taskmanager\"/><Node name=\"inputhandler\"/>",
         "game window"},
        {"a renderer before the window",
         "<Node name=\"taskmanager\"/><Node name=\"renderer\" win_opengl=\"true\"/>"
         "<Node name=\"gamewindow\" width=\"320\" height=\"200\"/>",
         "Graphics initialization failed: No window handle. [3]."},
    };
    for (const Case& c : cases) {
        data.write("properties/application.xml", std::string("<root><Vector id=\"commands\">") +
                                                     "<Node name=\"application\" gameid=\"Broken\"/>" + c.commands +
                                                     "</Vector></root>");
        int frames = 0;
        // Capture starts anew for each case and is fetched right after the run, so a message from
        // one case cannot satisfy the next.
        testing::internal::CaptureStderr();
        // The hook only notes the frame and never closes the window. If start-up wrongly
        // succeeded, the frame limit would end the run and the count would no longer be 0.
        const int code = runSample([&](SampleApp&, int frame) { frames = frame; });
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, Application::kFatalExitCode) << c.what;
        EXPECT_EQ(frames, 0) << c.what;
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << "\n" << log;
    }
}

namespace {

// Runs the commands of a manifest on an application that keeps running afterwards.
class WindowCommandApp : public Application {
public:
    WindowCommandApp() : Application("properties/application.xml") {}
    bool cursorDuringCommands = false;
    // The base class runs the command first, so the window is looked at as that command left it.
    // Each later command overwrites the flag while the cursor has an entry; the value left is the
    // one seen after the last such command.
    void handleCommand(PropertyNode& command) override
    {
        Application::handleCommand(command);
        if (m_GameWindow && m_GameWindow->cursorRequests().count(kStartCursorId))
            cursorDuringCommands = !m_GameWindow->cursorRequests().at(kStartCursorId).empty();
    }
};

} // namespace

TEST_F(SampleRunTest, TheScreenSizeRuleOfTheWindow)
{
    struct Case {
        const char* what;
        const char* window; // the gamewindow command's attributes
        bool settings;      // the settings exist, with "fullscreen" stored false
        bool fullscreen;
    };
    // The test display is 1280 x 1024.
    const Case cases[] = {
        {"as large as the screen: full screen whatever the settings say", "width=\"1280\" height=\"1024\"", true, true},
        {"as wide as the screen", "width=\"1280\" height=\"600\" fullscreen=\"false\"", false, true},
        {"smaller: the settings decide", "width=\"800\" height=\"600\" fullscreen=\"true\"", true, false},
        {"smaller, no settings: the command decides", "width=\"800\" height=\"600\" fullscreen=\"false\"", false,
         false},
        {"smaller, no settings, no key: full screen", "width=\"800\" height=\"600\"", false, true},
    };
    // No start-up code runs in this test, so the relative manifest path has to resolve from the
    // data folder directly.
    ASSERT_TRUE(Platform::setCurrentDirectory(data.dataDir()));
    for (const Case& c : cases) {
        WindowCommandApp app;
        // The global pointer has to be in place before scripting and commands start, and is
        // cleared below before this stack object goes out of scope.
        setApplication(&app);
        app.initScripting();
        // The settings come from a manifest of their own, run on the same application, so that
        // they exist and hold false before the window command asks for them. In the third case the
        // command says true and the stored false wins.
        if (c.settings) {
            data.write("properties/application.xml", "<root><Vector id=\"commands\">"
                                                     "<Node name=\"application\" gameid=\"ScreenRule\"/>"
                                                     "<Node name=\"settingsmanager\"/></Vector></root>");
            app.runManifestCommands();
            app.getGameSettings()->setFullscreen(false);
        }
        data.write("properties/application.xml", std::string("<root><Vector id=\"commands\">") +
                                                     "<Node name=\"gamewindow\" " + c.window + "/></Vector></root>");
        app.runManifestCommands();
        EXPECT_EQ(app.isFullscreen(), c.fullscreen) << c.what;
        ASSERT_NE(app.getGameWindow(), nullptr) << c.what;
        // Together with the check after it, this shows both halves: the starting cursor was
        // requested while the commands ran and was gone once runManifestCommands had returned.
        EXPECT_TRUE(app.cursorDuringCommands) << c.what;
        const auto& requests = app.getGameWindow()->cursorRequests();
        EXPECT_TRUE(requests.count(5) == 0 || requests.at(5).empty()) << c.what;
        EXPECT_EQ(app.getGameWindow()->getTitle(), "Orvanta Application") << c.what;
        // Torn down while still the registered application; only then is the global pointer
        // cleared.
        app.teardown();
        setApplication(nullptr);
    }
}

TEST_F(SampleRunTest, ManagersMadeBeforeWhatTheyUseStillRun)
{
    // The input and cheat managers come before the tree and the window they use; there is no
    // renderer, animation tree or settings.
    data.write("properties/application.xml", "<root><Vector id=\"commands\">"
                                             "<Node name=\"application\" gameid=\"OddOrder\"/>"
                                             "<Node name=\"taskmanager\" max_fps=\"1000\"/>"
                                             "<Node name=\"inputhandler\"/><Node name=\"cheatmanager\"/>"
                                             "<Node name=\"gamewindow\" width=\"320\" height=\"200\"/>"
                                             "</Vector></root>");
    // Follows the last frame seen. The close event is only queued at frame 5, and more frames may
    // run before it is handled, hence the "at least 5" below.
    int frames = 0;
    bool timedOut = false;
    const int code = runSample(
        [&](SampleApp& app, int frame) {
            frames = frame;
            if (frame == 5)
                pushCloseBox(app.getGameWindow());
        },
        &timedOut);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(timedOut);
    EXPECT_GE(frames, 5);
}

namespace {

// A sound that counts its plays.
struct SampleRunSound : Sound {
    int plays = 0;
    // The comma operator counts the play first and then yields -1 as the result.
    int play(float, float, float, bool) override { return ++plays, -1; }
};

// Keys put into the window's event queue, as the keyboard sends them.
void pushKeys(GameWindow* window, const std::vector<std::pair<std::string, bool>>& keys)
{
    auto* sdl = dynamic_cast<GameWindowSdl*>(window);
    ASSERT_NE(sdl, nullptr);
    // True presses a key and false releases it. The order of the list is the order in the queue,
    // and the first key refused ends the helper.
    for (const auto& key : keys)
        ASSERT_TRUE(Platform::pushKey(sdl->getWindowId(), key.first, key.second)) << key.first;
}

// Each letter is pressed and released before the next one, so "WIN" becomes six events.
void pushTyped(GameWindow* window, const std::string& letters)
{
    for (char letter : letters)
        pushKeys(window, {{std::string(1, letter), true}, {std::string(1, letter), false}});
}

} // namespace

TEST_F(SampleRunTest, TypedCheatsRunOnTheCurrentSceneOrOnTheirDialogWhileItIsShown)
{
    data.write("properties/cheats.xml", "<root><Node id=\"scenes\"><Scene id=\"SCENE_CHEATS\"/></Node>"
                                        "<Node id=\"dialogs\"><Dialog id=\"DIALOG_CHEAT\" width=\"100\" "
                                        "height=\"80\"/></Node></root>");
    data.write("properties/application.xml",
               "<root><Vector id=\"commands\">"
               "<Node name=\"application\" gameid=\"Cheats\"/><Node name=\"basicproperties\"/>"
               "<Node name=\"gametree\"/><Node name=\"animtree\"/><Node name=\"imagemanager\"/>"
               "<Node name=\"taskmanager\" max_fps=\"60\"/>"
               "<Node name=\"datamanager\"><Vector id=\"files\"><Node file=\"properties/cheats.xml\"/></Vector>"
               "</Node><Node name=\"gamewindow\" width=\"320\" height=\"200\" fullscreen=\"false\"/>"
               "<Node name=\"renderer\" win_opengl=\"true\"/><Node name=\"inputhandler\"/>"
               "<Node name=\"scenemanager\"/><Node name=\"cheatmanager\" playsound=\"true\"/>"
               "</Vector></root>");
    std::vector<std::string> calls;
    auto success = std::make_shared<SampleRunSound>();
    auto fail = std::make_shared<SampleRunSound>();
    std::vector<std::string> statuses;
    // Stays at -1 until the scene is active, then counts frames from 0. The script below goes by
    // this number, not by the frame, because the scene may take several frames to become active.
    int step = -1;
    bool timedOut = false;
    const int code = runSample(
        [&](SampleApp& app, int frame) {
            GameWindow* window = app.getGameWindow();
            CheatManager* cheats = app.getCheatManager();
            SceneManager* scenes = app.getSceneManager();
            ASSERT_TRUE(window && cheats && scenes);
            if (frame == 1) {
                ASSERT_NE(scenes->createSceneByClass("SCENE_CHEATS", ""), nullptr);
                scenes->gotoSceneByName("SCENE_CHEATS");
            }
            Scene* scene = scenes->getCurrentScene();
            if (step < 0) {
                if (!scene || scene->getState() != Scene::kActive)
                    return;
                Dialog* dialog = scene->createDialogByName("DIALOG_CHEAT");
                ASSERT_NE(dialog, nullptr);
                // Builds a cheat action that records its name, target and extra text. The inner
                // function copies the name, since it is called in later frames when this one's
                // locals are gone; the list belongs to the test and is held by reference.
                auto note = [&](const std::string& name) {
                    return [&calls, name](GameNode* target, void*, const std::string& extra) {
                        calls.push_back(name + "(" + (target ? target->getName() : "none") + "," + extra + ")");
                        return true;
                    };
                };
                // Given no target of its own, this cheat is expected to receive the current scene;
                // the next one is bound to the dialog.
                cheats->addCheat("gold", 0, nullptr, note("gold"));
                cheats->addCheat("win", 0, dialog, note("win"));
                cheats->setFeedbackSounds(success, fail);
                // No return follows, so the first keys are pushed in this same frame.
                step = 0;
            }
            // Ctrl is held over F8 and let go in the next frame, when the handler has seen it; the
            // name is typed then.
            const std::string typed[] = {"GOLD", "WIN", "WIN"};
            // Steps 0 to 5 form three rounds of two frames: even steps press Ctrl and F8, odd ones
            // release Ctrl and type the name. Step 3, for example, is round 1 and types the first
            // "WIN".
            const int round = step / 2;
            if (round < 3 && step % 2 == 0) {
                // Shown only before the third round, so the same name is refused in round 1 and
                // accepted in round 2.
                if (round == 2)
                    scene->showDialog(dynamic_cast<Dialog*>(scene->getDialog("DIALOG_CHEAT")));
                pushKeys(window, {{"Left Ctrl", true}, {"F8", true}, {"F8", false}});
            } else if (round < 3) {
                pushKeys(window, {{"Left Ctrl", false}});
                pushTyped(window, typed[round]);
            } else if (step == 6) {
                pushCloseBox(window);
            }
            // Steps 2, 4 and 6 each read the outcome of the name typed one frame earlier. Keys
            // pushed in this frame are still waiting in the queue and cannot have changed it.
            if (step > 0 && step % 2 == 0)
                statuses.push_back(cheats->getStatus());
            ++step;
        },
        &timedOut);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(calls, (std::vector<std::string>{"gold(SCENE_CHEATS,gold)", "win(DIALOG_CHEAT,win)"}));
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses[0], "Cheat \"gold\" activated with \"gold\" as extra parameter.");
    EXPECT_EQ(statuses[1], "Cheat \"win\" not valid here.") << "the dialog is not shown yet";
    EXPECT_EQ(statuses[2], "Cheat \"win\" activated with \"win\" as extra parameter.");
    // The refused "WIN" accounts for the one failure sound, "GOLD" and the second "WIN" for the
    // two others.
    EXPECT_EQ(fail->plays, 1);
    EXPECT_EQ(success->plays, 2);
}

TEST_F(SampleRunTest, EngineScriptsShippedPrecompiledRunInPlaceOfTheirSource)
{
    // Each engine script compiled with the interpreter's own compiler, its source left out.
    for (const char* script : {"engine/core", "engine/sprites", "engine/modifiers"}) {
        LuaState compiler;
        const std::string path = data.dataDir() + "/" + script;
        // loadfile returns nil and a message on failure, which assert turns into a script error.
        // The dumped chunk can contain zero bytes, so it has to travel as a counted string up to
        // the file.
        const std::string compiled =
            compiler.doString("return string.dump(assert(loadfile('" + path + ".lua')))").toString();
        ASSERT_FALSE(compiled.empty()) << script;
        data.write(std::string(script) + ".luac", compiled);
        // With the source gone, only the compiled file can supply the script. remove returns false
        // when there was no such file, which also catches a wrong path.
        ASSERT_TRUE(std::filesystem::remove(path + ".lua")) << script;
    }
    std::string classes;
    const int code = runSample([&](SampleApp& app, int frame) {
        if (frame != 2)
            return;
        // One expression joins the four type names with spaces, so a single string shows them all;
        // a missing applyProperties or fadeTo would appear as "nil".
        classes = app.eval("type(getClass) .. ' ' .. type(getClass('Sprite')) .. ' ' .. type(applyProperties) .. ' ' "
                           ".. type(fadeTo)")
                      .toString();
        pushCloseBox(app.getGameWindow());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(classes, "function table function function");
}
