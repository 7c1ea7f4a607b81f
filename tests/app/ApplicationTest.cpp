#include "app/Application.h"
#include "app/GameWindow.h"
#include "app/TaskManager.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace VQ2;
using VQ2Test::CurrentDirGuard;
using VQ2Test::TempDir;

namespace {

const char* kManifest = "properties/application.xml";
const char* kManifestXml = "<Node><Vector id=\"commands\"/></Node>";

// Records the order of the virtual steps; each step can be told to clear the running flag.
class RecordingApp : public Application {
public:
    RecordingApp() : Application(kManifest) {}
    std::vector<std::string> steps;
    std::string stopAfter;
    std::string exeDir = "/nonexistent-vq2-exe-dir";

    void note(const std::string& step)
    {
        steps.push_back(step);
        if (step == stopAfter)
            m_Running = false;
    }
    void locateDataDir() override
    {
        note("locateDataDir");
        if (stopAfter == "noDataDir")
            m_Running = false;
    }
    void initScripting() override { note("initScripting"); }
    void loadEngineScripts() override { note("loadEngineScripts"); }
    bool runManifestCommands() override
    {
        note("runManifestCommands");
        return true;
    }
    void setupTasks() override { note("setupTasks"); }
    void startGame() override { note("startGame"); }
    void mainLoop() override { note("mainLoop"); }
    void shutdown() override { note("shutdown"); }
    void teardown() override
    {
        note("teardown");
        Application::teardown();
    }

    // For the data-folder search.
    std::string executableDir() const override { return exeDir; }
    using Application::locateDataDir;
    void search() { Application::locateDataDir(); }
};

const std::vector<std::string> kFullRun = {"locateDataDir", "initScripting", "loadEngineScripts",
                                           "runManifestCommands", "setupTasks", "startGame",
                                           "mainLoop", "shutdown", "teardown"};

} // namespace

TEST(ApplicationRun, CallsTheStepsInOrder)
{
    RecordingApp app;
    app.run();
    EXPECT_EQ(app.steps, kFullRun);
}

TEST(ApplicationRun, AClearedRunningFlagSkipsTheRemainingStepsButNotTeardown)
{
    struct Case {
        std::string stopAfter;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"noDataDir", {"locateDataDir", "initScripting", "teardown"}},
        {"loadEngineScripts", {"locateDataDir", "initScripting", "loadEngineScripts", "teardown"}},
        {"runManifestCommands",
         {"locateDataDir", "initScripting", "loadEngineScripts", "runManifestCommands", "teardown"}},
        {"startGame",
         {"locateDataDir", "initScripting", "loadEngineScripts", "runManifestCommands", "setupTasks", "startGame",
          "teardown"}},
    };
    for (const Case& c : cases) {
        RecordingApp app;
        app.stopAfter = c.stopAfter;
        app.run();
        EXPECT_EQ(app.steps, c.expected) << c.stopAfter;
    }
}

class DataDirSearch : public ::testing::Test {
protected:
    CurrentDirGuard guard;
    TempDir root;
};

TEST_F(DataDirSearch, FindsTheParentsDataFolderFromABinFolder)
{
    root.write("data/properties/application.xml", kManifestXml);
    const std::string bin = root.mkdir("bin");
    ASSERT_TRUE(Platform::setCurrentDirectory(bin));
    RecordingApp app;
    app.exeDir = bin;
    app.search();
    EXPECT_TRUE(app.isRunning());
    EXPECT_EQ(app.getDataDir(), "../data");
    EXPECT_EQ(std::filesystem::canonical(Platform::currentDirectory()),
              std::filesystem::canonical(root.path() + "/data"));
}

TEST_F(DataDirSearch, AnExistingCandidateBecomesTheBaseOfTheNext)
{
    root.write("data/properties/application.xml", kManifestXml);
    const std::string bin = root.mkdir("bin");
    root.mkdir("bin/data");
    ASSERT_TRUE(Platform::setCurrentDirectory(bin));
    RecordingApp app;
    app.exeDir = bin;
    app.search();
    EXPECT_TRUE(app.isRunning());
    EXPECT_EQ(app.getDataDir(), "../../data");
}

TEST_F(DataDirSearch, TheExecutablesOwnFolderComesFirst)
{
    const std::string exe = root.mkdir("game");
    root.write("game/properties/application.xml", kManifestXml);
    root.write("data/properties/application.xml", kManifestXml);
    ASSERT_TRUE(Platform::setCurrentDirectory(root.path()));
    RecordingApp app;
    app.exeDir = exe;
    app.search();
    EXPECT_EQ(app.getDataDir(), exe);
}

TEST_F(DataDirSearch, AManifestThatDoesNotParseIsPassedOver)
{
    root.write("data/properties/application.xml", "<Node><unclosed></Node>");
    const std::string bin = root.mkdir("bin");
    ASSERT_TRUE(Platform::setCurrentDirectory(bin));
    RecordingApp app;
    app.exeDir = bin;
    testing::internal::CaptureStderr();
    app.search();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(app.isRunning());
    EXPECT_EQ(log, "Error: Couldn't find or failed to parse application manifest file properties/application.xml\n");
    EXPECT_EQ(app.getDataDir(), "../../data");
}

namespace {

// A window whose message queue and state the test controls.
class ScriptedWindow : public GameWindow {
public:
    int pendingMessages = 0;
    int dispatched = 0;
    std::function<void()> onDispatch;
    bool dispatchPendingMessage() override
    {
        if (pendingMessages == 0)
            return false;
        --pendingMessages;
        ++dispatched;
        if (onDispatch)
            onDispatch();
        return true;
    }
    // Reports itself minimised for the given number of looks at it.
    mutable int minimisedLooks = 0;
    mutable int looks = 0;
    bool isMinimized() const override { return looks++ < minimisedLooks; }
};

struct CountingTask : iTask {
    std::function<void(int)> onRun;
    int runs = 0;
    void run(int elapsed) override
    {
        ++runs;
        if (onRun)
            onRun(elapsed);
    }
};

class LoopApp : public Application {
public:
    LoopApp() : Application(kManifest)
    {
        m_GameWindow.reset(window = new ScriptedWindow());
        m_TaskManager.reset(new TaskManagerTimed());
    }
    ScriptedWindow* window;
    TaskManager* tasks() { return m_TaskManager.get(); }
};

} // namespace

TEST(MainLoop, HandlesAllPendingMessagesBeforeAFrame)
{
    CountingTask task;
    LoopApp app;
    app.tasks()->addTask(&task);
    app.window->pendingMessages = 3;
    task.onRun = [&](int) {
        EXPECT_EQ(app.window->dispatched, 3);
        app.setRunning(false);
    };
    app.mainLoop();
    EXPECT_EQ(task.runs, 1);
}

TEST(MainLoop, RunsNoTaskWhileMinimisedAndWakesEvery40Ms)
{
    CountingTask task;
    LoopApp app;
    app.tasks()->addTask(&task);
    app.window->minimisedLooks = 3;
    task.onRun = [&](int) {
        EXPECT_EQ(app.window->looks, 4);
        app.setRunning(false);
    };
    const uint64_t start = Platform::milliseconds();
    app.mainLoop();
    EXPECT_EQ(task.runs, 1);
    EXPECT_GE(Platform::milliseconds() - start, 120u);
}

TEST(MainLoop, WithoutWindowOrTaskManagerStopsAtOnce)
{
    Application app(kManifest);
    testing::internal::CaptureStderr();
    app.mainLoop();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("gamewindow"), std::string::npos);
    EXPECT_FALSE(app.isRunning());
}

TEST(Application, GlobalPointerIsSetOnlyAroundRun)
{
    Application* seenInConstructor = reinterpret_cast<Application*>(1);
    Application* seenInRun = nullptr;
    struct App : Application {
        std::function<void()> onRun;
        App(Application** seen) : Application(kManifest) { *seen = getApplication(); }
        void run() override { onRun(); }
    };
    const int code = runApplication([&] {
        auto app = std::make_unique<App>(&seenInConstructor);
        App* raw = app.get();
        raw->onRun = [&, raw] { seenInRun = getApplication() == raw ? raw : nullptr; };
        return std::unique_ptr<Application>(std::move(app));
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(seenInConstructor, nullptr);
    EXPECT_NE(seenInRun, nullptr);
    EXPECT_EQ(getApplication(), nullptr);
}
