/*
 * Checks how an application runs its steps, finds its data folder, handles manifest commands,
 * loops over messages and tasks, and sets up process-wide state. Subclasses override the virtual
 * steps to record calls or to replace the window, so most tests need no real game. Two disabled
 * tests are child programs: other tests start this same executable with a filter for them and read
 * the result back from a file or a pipe. The working folder, the global application pointer and
 * the log callback belong to the whole process, so a test that changes one has to put it back.
 */
#include "app/Application.h"
#include "WindowTestSupport.h"
#include "app/GameWindow.h"
#include "app/TaskManager.h"
#include "core/Assert.h"
#include "core/Log.h"
#include "core/PropertyStore.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace VQ2;
using VQ2Test::CurrentDirGuard;
using VQ2Test::TempDir;

namespace {

// A relative path, resolved against the working folder; this is why the tests below change that
// folder before they load a manifest.
const char* kManifest = "properties/application.xml";
// An empty command list is enough for the folder search, which only needs a manifest that parses.
const char* kManifestXml = "<Node><Vector id=\"commands\"/></Node>";

// Records the order of the virtual steps; each step can be told to clear the running flag.
class RecordingApp : public Application {
public:
    RecordingApp() : Application(kManifest) {}
    std::vector<std::string> steps;
    // The step after which the running flag is cleared. "noDataDir" is no step's name, so note()
    // never matches it and locateDataDir() handles it itself.
    std::string stopAfter;
    // A folder that is not expected to exist, so that the real program's folder plays no part
    // unless a test sets one.
    std::string exeDir = "/nonexistent-vq2-exe-dir";

    void note(const std::string& step)
    {
        // The step is recorded before the flag is cleared, so the stopping step itself appears in
        // the list.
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
    // Returns true so that nothing but the running flag can end the recorded run early.
    bool runManifestCommands() override
    {
        note("runManifestCommands");
        return true;
    }
    void setupTasks() override { note("setupTasks"); }
    void startGame() override { note("startGame"); }
    void mainLoop() override { note("mainLoop"); }
    void shutdown() override { note("shutdown"); }
    // Unlike the other steps, this one also does the real work after recording itself.
    void teardown() override
    {
        note("teardown");
        Application::teardown();
    }

    // For the data-folder search.
    std::string executableDir() const override { return exeDir; }
    using Application::locateDataDir;
    // Calls the base class's search directly, past the override above that only records the step.
    void search() { Application::locateDataDir(); }
};

// The full order that run() must keep when nothing clears the running flag.
const std::vector<std::string> kFullRun = {"locateDataDir", "initScripting", "loadEngineScripts", "runManifestCommands",
                                           "setupTasks",    "startGame",     "mainLoop",          "shutdown",
                                           "teardown"};

} // namespace

TEST(ApplicationRun, CallsTheStepsInOrder)
{
    RecordingApp app;
    app.run();
    EXPECT_EQ(app.steps, kFullRun);
}

TEST(ApplicationRun, AClearedRunningFlagSkipsTheRemainingStepsButNotTeardown)
{
    // Each expected list ends with "teardown", and "shutdown" is in none of them: a run that stops
    // early skips shutdown but still tears down.
    struct Case {
        std::string stopAfter;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        // Without a data folder there is nothing to script.
        {"noDataDir", {"locateDataDir", "teardown"}},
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

// A successful search leaves the process inside the folder it found, hence the guard on the
// working folder.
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
    // The stored name stays as the candidate was written, relative to the folder the search
    // started in. After the move it no longer leads to the data folder, so the working folder is
    // compared separately.
    EXPECT_EQ(app.getDataDir(), "../data");
    // Both sides are made canonical because the temporary path may contain symbolic links.
    EXPECT_EQ(std::filesystem::canonical(Platform::currentDirectory()),
              std::filesystem::canonical(root.path() + "/data"));
}

TEST_F(DataDirSearch, AnExistingCandidateBecomesTheBaseOfTheNext)
{
    root.write("data/properties/application.xml", kManifestXml);
    const std::string bin = root.mkdir("bin");
    // This folder exists but holds no manifest. The search enters it, so "../data" then leads back
    // to bin/data, and only "../../data" reaches the root's data folder.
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
    // From here "./data" would also give a valid manifest, so the result shows that the
    // executable's folder is tried before it.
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
    // The whole text is compared, so the manifest that failed to parse must not add a message of
    // its own.
    EXPECT_EQ(log, "Error: Couldn't find or failed to parse application manifest file properties/application.xml\n");
    // After a failed search the name of the last candidate tried remains.
    EXPECT_EQ(app.getDataDir(), "../../data");
}

namespace {

// Records the commands it is given.
class CommandApp : public Application {
public:
    CommandApp() : Application(kManifest) {}
    std::vector<std::string> handled;
    std::string stopAt;
    // Records the name instead of carrying the command out, so manifests here can use made-up
    // commands. The name is stored before the flag is cleared, so the command that stops the run
    // is still listed.
    void handleCommand(PropertyNode& command) override
    {
        handled.push_back(command.getString("name"));
        if (handled.back() == stopAt)
            m_Running = false;
    }
};

// Commands with every kind of "onlyeditor"; only "one", "four" and "five" run. An element that is
// not a node is passed over.
const char* kCommandsXml = "<Node><Vector id=\"commands\">"
                           "<Node name=\"one\"/>"
                           "<Node name=\"two\" onlyeditor=\"1\"/>"
                           "<Node name=\"three\" onlyeditor=\"yes\"/>"
                           "<Node name=\"four\" onlyeditor=\"false\"/>"
                           "<Node name=\"five\" onlyeditor=\"\"/>"
                           "<Node name=\"six\"><Boolean id=\"onlyeditor\">true</Boolean></Node>"
                           "<Integer>7</Integer>"
                           "</Vector></Node>";

} // namespace

TEST(ManifestCommands, AcceptCommandSkipsOnlyEditorCommands)
{
    struct Case {
        const char* xml;
        bool accepted;
    };
    // A command is accepted when "onlyeditor" is missing, empty or exactly "false". The comparison
    // respects case, so "False" counts as set and the command is skipped.
    const Case cases[] = {{"<r><Node id=\"c\"/></r>", true},
                          {"<r><Node id=\"c\" onlyeditor=\"1\"/></r>", false},
                          {"<r><Node id=\"c\" onlyeditor=\"yes\"/></r>", false},
                          {"<r><Node id=\"c\" onlyeditor=\"False\"/></r>", false},
                          {"<r><Node id=\"c\" onlyeditor=\"false\"/></r>", true},
                          {"<r><Node id=\"c\" onlyeditor=\"\"/></r>", true}};
    Application app(kManifest);
    for (const Case& c : cases) {
        PropertyStore store;
        ASSERT_TRUE(store.parse(c.xml));
        EXPECT_EQ(app.acceptCommand(*store.getNode("c")), c.accepted) << c.xml;
    }
}

TEST(ManifestCommands, RunsTheAcceptedCommandsInOrderUntilTheRunningFlagClears)
{
    CurrentDirGuard guard;
    TempDir root;
    root.write(kManifest, kCommandsXml);
    ASSERT_TRUE(Platform::setCurrentDirectory(root.path()));
    CommandApp app;
    // The result says whether the manifest loaded, not whether the run goes on: the second
    // application below is stopped at "four" and still gets true.
    EXPECT_TRUE(app.runManifestCommands());
    EXPECT_EQ(app.handled, (std::vector<std::string>{"one", "four", "five"}));

    CommandApp stopping;
    stopping.stopAt = "four";
    EXPECT_TRUE(stopping.runManifestCommands());
    EXPECT_EQ(stopping.handled, (std::vector<std::string>{"one", "four"}));
}

TEST(ManifestCommands, AManifestThatDoesNotLoadGivesFalse)
{
    CurrentDirGuard guard;
    TempDir root;
    ASSERT_TRUE(Platform::setCurrentDirectory(root.path()));
    CommandApp app;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app.runManifestCommands());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("XML file not found."), std::string::npos);
    EXPECT_TRUE(app.handled.empty());
}

// The child side of the end-to-end search: started by the tests below from a copy of this program
// placed in a folder layout, it runs a whole application and writes what it found to a file.
TEST(DataDirProbe, DISABLED_RunsAWholeApplication)
{
    // Without the variable there is nowhere to write the report, as when the disabled tests are
    // run by hand.
    const char* out = std::getenv("VQ2_PROBE_OUT");
    ASSERT_NE(out, nullptr);
    std::string log;
    // The log is collected here because the parent sends the child's output to /dev/null. The
    // callback refers to a local string, so the previous one is restored before this test ends.
    LogCallback previous = setLogCallback([&](const std::string& text) { log += text; });
    std::string dataDir;
    std::vector<std::string> handled;
    // The application is handed over to runApplication(), so its results are copied into variables
    // of the test through these pointers. The pointer named handled hides the base class's list,
    // which is why run() names CommandApp::handled in full.
    struct ProbeApp : CommandApp {
        std::string* dataDir;
        std::vector<std::string>* handled;
        // The layouts hold a manifest of made-up commands: no engine scripts, no window to run.
        void loadEngineScripts() override {}
        void mainLoop() override {}
        void run() override
        {
            // The results are copied once the base run has returned, by which time the search and
            // the commands are done.
            CommandApp::run();
            *dataDir = getDataDir();
            *this->handled = CommandApp::handled;
        }
    };
    const int code = runApplication([&] {
        auto app = std::make_unique<ProbeApp>();
        app->dataDir = &dataDir;
        app->handled = &handled;
        return std::unique_ptr<Application>(std::move(app));
    });
    setLogCallback(previous);
    std::string commands;
    for (const std::string& name : handled)
        commands += name + ";";
    // Each value ends with a line break so that the parent can match whole lines. The log comes
    // last because it may itself have several lines.
    std::ofstream(out) << "exit=" << code << "\ndatadir=" << dataDir << "\ncwd=" << Platform::currentDirectory()
                       << "\ncommands=" << commands << "\nlog=" << log;
}

namespace {

// started stays false when the program could not be placed in the folder or the child ended with a
// failure; the report is then possibly empty.
struct ProbeResult {
    std::string report;
    bool started = false;
};

// Starts a copy of this program placed at bin/app and returns its report.
ProbeResult startFrom(const TempDir& root, const std::string& bin)
{
    namespace fs = std::filesystem;
    // The program itself has to lie in bin, since the search begins with the executable's own
    // folder.
    const std::string exe = bin + "/app";
    std::error_code error;
    // A hard link may fail, for example across file systems, and then the file is copied. A
    // successful copy clears the error, so the next check gives up only when both ways failed.
    fs::create_hard_link("/proc/self/exe", exe, error);
    if (error)
        fs::copy_file(fs::read_symlink("/proc/self/exe"), exe, error);
    ProbeResult result;
    if (error)
        return result;
    const std::string out = root.path() + "/probe.txt";
    // The child starts with bin as its working folder too. The probe is a disabled test, so it
    // needs the flag that runs those, and the filter keeps all other tests out of the child.
    const std::string command = "cd '" + bin + "' && VQ2_NONINTERACTIVE=1 VQ2_PROBE_OUT='" + out +
                                "' ./app --gtest_also_run_disabled_tests"
                                " --gtest_filter=DataDirProbe.DISABLED_RunsAWholeApplication >/dev/null 2>&1";
    // Zero means that the probe test passed; the application's own status is the "exit=" value in
    // the report.
    result.started = std::system(command.c_str()) == 0;
    result.report = VQ2Test::readFileText(out);
    fs::remove(exe);
    return result;
}

// Resolves symbolic links so that paths can be compared as text. The path must exist, or this
// throws.
std::string canonical(const std::string& path)
{
    return std::filesystem::canonical(path).string();
}

} // namespace

TEST(DataDirEndToEnd, FolderLayouts)
{
    struct Case {
        const char* what;
        std::vector<const char*> manifests; // folders below the root that hold the manifest
        std::vector<const char*> folders;   // other folders to make
        const char* dataDir;                // empty: the executable's folder
        const char* cwd;                    // below the root
        bool found;
    };
    // Together the layouts fix the search order: the executable's folder, "./data", "../data",
    // "../../data". In the fourth one both bin/data and data hold a manifest, and "./data" wins.
    const Case cases[] = {
        {"the parent's data folder from bin", {"data"}, {}, "../data", "data", true},
        {"bin/data moves the base, so ../../data is the parent's", {"data"}, {"bin/data"}, "../../data", "data", true},
        {"the executable's own folder first", {"bin", "data"}, {}, "", "bin", true},
        {"./data inside bin", {"bin/data", "data"}, {}, "./data", "bin/data", true},
        {"no manifest anywhere", {}, {}, "../../data", "", false},
    };
    for (const Case& c : cases) {
        TempDir root;
        const std::string bin = root.mkdir("bin");
        for (const char* folder : c.folders)
            root.mkdir(folder);
        for (const char* folder : c.manifests)
            root.write(std::string(folder) + "/" + kManifest, kCommandsXml);
        const ProbeResult result = startFrom(root, bin);
        ASSERT_TRUE(result.started) << c.what << "\n" << result.report;
        // When the executable's own folder is chosen, the name is its full path, not a relative
        // one.
        const std::string dataDir = *c.dataDir ? c.dataDir : canonical(bin);
        // A fatal error ends the program with a status that says so.
        EXPECT_NE(result.report.find(c.found ? "exit=0\n" : "exit=1\n"), std::string::npos) << c.what;
        // The closing line break matters: without it a report of ".../bin/data" would also satisfy
        // a search for ".../bin".
        EXPECT_NE(result.report.find("\ndatadir=" + dataDir + "\n"), std::string::npos) << c.what << "\n"
                                                                                        << result.report;
        if (c.found) {
            const std::string cwd = canonical(root.path() + "/" + c.cwd);
            EXPECT_NE(result.report.find("\ncwd=" + cwd + "\n"), std::string::npos) << c.what << "\n" << result.report;
            // The names and their order show that the real manifest was read and its editor-only
            // commands were left out.
            EXPECT_NE(result.report.find("\ncommands=one;four;five;\n"), std::string::npos) << c.what;
            EXPECT_EQ(result.report.find("Couldn't find"), std::string::npos) << c.what;
        } else {
            // A failed search clears the running flag, so no command is reached and the list is
            // empty.
            EXPECT_NE(result.report.find("\ncommands=\n"), std::string::npos) << c.what;
            EXPECT_NE(result.report.find("Error: Couldn't find or failed to parse application manifest file "
                                         "properties/application.xml\n"),
                      std::string::npos)
                << c.what << "\n"
                << result.report;
        }
    }
}

namespace {

// A window whose message queue and state the test controls.
class ScriptedWindow : public GameWindow {
public:
    int pendingMessages = 0;
    int dispatched = 0;
    std::function<void()> onDispatch;
    // Returns false once the queue is empty, which tells the main loop to go on to a frame.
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
    // Counts every call, including those made by the const isMinimized(). With minimisedLooks at 3
    // the calls see 0, 1 and 2 and report minimised; the fourth sees 3 and does not.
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

// Gives the main loop just a window and a task manager. The application owns both, and window is a
// plain pointer for the test to steer by.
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
    // The task is declared before the application, so it outlives the task manager that was given
    // its address.
    CountingTask task;
    LoopApp app;
    app.tasks()->addTask(&task);
    app.window->pendingMessages = 3;
    // The check is made inside the first frame, when all three messages must already be handled.
    // Clearing the flag there ends the loop after that one frame.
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
        // Each pass of the loop looks once: three looks find the window minimised and the fourth
        // lets the task run.
        EXPECT_EQ(app.window->looks, 4);
        app.setRunning(false);
    };
    const uint64_t start = Platform::milliseconds();
    app.mainLoop();
    EXPECT_EQ(task.runs, 1);
    // Three waits of 40 ms make 120 ms. Only the lower bound is tested, since a wait may last
    // longer on a busy machine.
    EXPECT_GE(Platform::milliseconds() - start, 120u);
}

TEST(MainLoop, WithoutWindowOrTaskManagerStopsAtOnce)
{
    Application app(kManifest);
    testing::internal::CaptureStderr();
    // The loop must report the problem and clear the flag instead of using a null window.
    app.mainLoop();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("gamewindow"), std::string::npos);
    EXPECT_FALSE(app.isRunning());
}

TEST(Application, GlobalPointerIsSetOnlyAroundRun)
{
    // Starts as a value that is not null, so that a null seen later proves the constructor really
    // wrote it.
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
        // raw is captured by value because it is a local of the factory, which has returned by the
        // time run() is called; seenInRun belongs to the test and can be captured by reference.
        raw->onRun = [&, raw] { seenInRun = getApplication() == raw ? raw : nullptr; };
        return std::unique_ptr<Application>(std::move(app));
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(seenInConstructor, nullptr);
    EXPECT_NE(seenInRun, nullptr);
    EXPECT_EQ(getApplication(), nullptr);
}

// The child side of the seed test: a fresh process makes an application and prints the first
// number of the runtime's random generator.
TEST(RandomSeedProbe, DISABLED_PrintsTheFirstRandomNumber)
{
    // Making the application is what seeds the generator. An unseeded std::rand() acts as if
    // seeded with 1 and would print the same number in every process.
    Application app(kManifest);
    // The leading line break puts the marker on a line of its own, apart from the test framework's
    // output.
    std::printf("\nfirst-random=%d\n", std::rand());
}

TEST(Application, TheRandomGeneratorDiffersBetweenRuns)
{
    auto firstRandom = [] {
        // The link is resolved here, because inside the command /proc/self/exe would name the
        // shell or the program it runs.
        const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() +
                                    "' --gtest_also_run_disabled_tests"
                                    " --gtest_filter=RandomSeedProbe.DISABLED_PrintsTheFirstRandomNumber 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        std::string text;
        char buffer[256];
        while (pipe && std::fgets(buffer, sizeof(buffer), pipe))
            text += buffer;
        if (pipe)
            pclose(pipe);
        const size_t at = text.find("first-random=");
        // Cuts out the marker with its number, up to the end of the line. It gives an empty string
        // when the child did not start or printed no marker, which the check on the first run
        // catches.
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    };
    const std::string first = firstRandom();
    const std::string second = firstRandom();
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
}

TEST(Application, AFailedCheckLeavesFullScreenSoThatItsMessageCanBeSeen)
{
    struct App : Application {
        // The base class is built first, so its message sender is already there to be passed to
        // the window.
        App() : Application(kManifest) { m_GameWindow.reset(window = new VQ2Test::FakeWindow(m_MessageSender.get())); }
        VQ2Test::FakeWindow* window;
    } app;
    // reportAssertion() is given no application, so the current one has to be set for its window
    // to be reached.
    setApplication(&app);
    app.window->setFullscreen(true);
    ASSERT_TRUE(app.window->isFullscreen());
    // The message is captured only to keep it out of the test output; its text is not checked.
    testing::internal::CaptureStderr();
    reportAssertion("x.cpp", "f", "p != 0", "a failed check", 1);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(app.window->isFullscreen());
    // Cleared while the local application still exists, so that the global pointer never outlives
    // it.
    setApplication(nullptr);
}
