// The manifest's commands one by one, without a window (the window commands are in
// SampleRunTest.cpp).
#include "AppTestSupport.h"

#include "app/Application.h"
#include "app/CheatManager.h"
#include "app/DataManager.h"
#include "app/GameSettings.h"
#include "app/TaskManager.h"
#include "core/MessageSender.h"
#include "core/PropertyNode.h"
#include "core/PropertyStore.h"
#include "core/Rand.h"
#include "gui/Dialog.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "platform/Platform.h"
#include "resources/BasicProperties.h"
#include "resources/FileArchive.h"
#include "scene/AnimTree.h"
#include "scene/GameTree.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierRoot.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace VQ2;
using VQ2Test::CurrentDirGuard;
using VQ2Test::SampleDataCopy;
using VQ2Test::UserFoldersGuard;

namespace {

// The application under test. It notes each command handed to it before the real handling runs,
// counts scene creation instead of doing it, and forwards a few inherited values so that the tests
// can read them.
class ManifestCommandApp : public Application {
public:
    // The path is relative, so it resolves against the current directory that SetUp selects. It
    // has to stay the same path that run() writes, or the commands of a test would not be the ones
    // executed.
    ManifestCommandApp() : Application("properties/application.xml") {}
    int scenesCreated = 0;
    std::vector<std::string> handled;
    void createScenes() override { ++scenesCreated; }
    void handleCommand(PropertyNode& command) override
    {
        // Recorded before the base class acts, so a command that fails or ends the game is still
        // in the list. The renderer test depends on this: its failing command must be the one
        // entry.
        handled.push_back(command.getString("name"));
        Application::handleCommand(command);
    }
    bool startCursorActive() const { return m_StartCursor.active; }
    std::string text(const std::string& key) const { return basicText(key); }
    std::string title() const { return windowTitle(); }
};

// Gives each test a copy of the sample data as current directory and an application with scripting
// ready. A test writes its commands through run(), then looks at the application, the returned
// log, or Lua values fetched with eval().
class ManifestCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before freshApp() because the application works with relative paths. If this
        // fails, the fatal assertion leaves SetUp and GoogleTest does not run the test body,
        // though TearDown still runs and copes with an empty app.
        ASSERT_TRUE(Platform::setCurrentDirectory(data.dataDir()));
        freshApp();
    }
    void TearDown() override
    {
        // The application is destroyed while it is still the registered one, and the registration
        // is cleared afterwards, so code running during destruction does not find a null
        // application.
        app.reset();
        setApplication(nullptr);
        // The default mode is static and outlives the application. A test that ran a filearchive
        // command would otherwise pass its mode on to the next test in the same process.
        FileArchive::s_DefaultMode = 0;
    }

    // A new application in place of the test's, with its Lua state and class registry.
    void freshApp()
    {
        // The old application goes first. With only the reset below, the new one would be
        // constructed while the old one was still alive, and the two would overlap in whatever
        // global state they touch.
        app.reset();
        app.reset(new ManifestCommandApp());
        setApplication(app.get());
        app->initScripting();
    }

    // Runs a manifest of these command elements; the log and message text it wrote.
    std::string run(const std::string& commands)
    {
        // Overwrites the manifest of the previous call but keeps the application, so several run()
        // calls in one test build on each other. Call freshApp() in between when a case must start
        // from nothing.
        data.write("properties/application.xml", "<root><Vector id=\"commands\">" + commands + "</Vector></root>");
        // GoogleTest allows one stderr capture at a time, and fetching the text below ends it.
        // Calls to run() therefore cannot be nested, nor placed inside another capture.
        testing::internal::CaptureStderr();
        app->runManifestCommands();
        return testing::internal::GetCapturedStderr();
    }
    // The text is put behind "return", so it must be a Lua expression, not a statement. It runs in
    // the current application's state, and a value obtained before freshApp() belongs to the
    // earlier state.
    LuaVar eval(const std::string& expression) { return app->getLuaState()->doString("return " + expression); }

    // The order of these members matters: the two guards are constructed before the data copy and
    // before SetUp changes the directory, and they are destroyed after the copy and the
    // application.
    UserFoldersGuard folders;
    CurrentDirGuard guard;
    SampleDataCopy data{false};
    std::unique_ptr<ManifestCommandApp> app;
};

// Every manager the application holds, to see that a command changed none.
std::vector<const void*> managers(const Application& app)
{
    // Plain addresses let managers of unrelated types sit in one vector and be compared in one
    // step. A manager that is null both before and after counts as unchanged. A new manager of the
    // application has to be added here to be covered.
    return {app.getDataManager(),     app.getHighScoreManager(), app.getPlayerManager(), app.getResourceManager(),
            app.getImageManager(),    app.getTaskManager(),      app.getGameWindow(),    app.getInputHandler(),
            app.getSoundManager(),    app.getGameSettings(),     app.getRenderer(),      app.getCheatManager(),
            app.getParticleManager(), app.getSceneManager(),     app.getFileArchive(),   app.getBasicProperties().get(),
            app.getAnimTree().get(),  app.getGameTree().get(),   app.getObjectFactory(), app.getLuaState()};
}

} // namespace

// Twelve commands go in and ten reach the handler, since the two marked onlyeditor are filtered
// out earlier. Names are matched by case, so "Taskmanager" makes no task manager, and a command
// nobody knows is passed over without a log line.
TEST_F(ManifestCommandTest, UnknownSkippedAndDoNothingCommandsChangeNothing)
{
    const std::vector<const void*> before = managers(*app);
    const std::string log =
        run("<Node name=\"nosuchcommand\"/>"
            "<Node name=\"Taskmanager\"/>"
            "<Node name=\"taskmanager\" onlyeditor=\"true\"/>"
            "<Node name=\"gamewindow\" onlyeditor=\"1\" width=\"10\" height=\"10\"/>"
            "<Node name=\"appstartcursor\"/><Node name=\"betametrics\"/>"
            "<Node name=\"debugmenu\"/><Node name=\"componentmover\"/>"
            "<Node name=\"log\"/><Node name=\"betafilearchive\"/><Node name=\"lua\"/>"
            "<Node name=\"classproperties\"><Vector id=\"files\"><Node file=\"x.xml\"/></Vector></Node>");
    EXPECT_EQ(managers(*app), before);
    EXPECT_EQ(app->handled.size(), 10u) << "the two editor-only commands are not handed over";
    // This is the id an application has before any command sets one. Later tests use the same
    // value as proof that a trailing gameid command did not run.
    EXPECT_EQ(app->getGameId(), "<untitled>");
    EXPECT_TRUE(app->isRunning());
    EXPECT_EQ(log, "");
}

TEST_F(ManifestCommandTest, ACommandWithoutANameIsReportedAndSkipped)
{
    // The first element carries a gameid but no name, so its id must not be taken. The second
    // shows that the manifest goes on after the report.
    const std::string log = run("<Node gameid=\"x\"/><Node name=\"gameid\" gameid=\"after\"/>");
    EXPECT_NE(log.find("lacks its key 'name'"), std::string::npos) << log;
    EXPECT_EQ(app->getGameId(), "after");
}

TEST_F(ManifestCommandTest, ApplicationAndGameId)
{
    run("<Node name=\"application\" gameid=\"First\" widescreencontent=\"1\"/>");
    EXPECT_EQ(app->getGameId(), "First");
    EXPECT_TRUE(app->isWidescreenContent());
    run("<Node name=\"gameid\" gameid=\"Second\"/>");
    EXPECT_EQ(app->getGameId(), "Second");
    // The gameid command has no widescreencontent attribute here, and that switches the flag off;
    // the value from the earlier application command is not kept.
    EXPECT_FALSE(app->isWidescreenContent());
    const std::string log = run("<Node name=\"application\"/>");
    EXPECT_NE(log.find("lacks its key 'gameid'"), std::string::npos) << log;
    // A command that lacks its required key leaves the earlier id in place instead of emptying it.
    EXPECT_EQ(app->getGameId(), "Second");
}

TEST_F(ManifestCommandTest, BasicPropertiesAreTheFactoryOfTheSevenValueTypes)
{
    run("<Node name=\"basicproperties\"/>");
    // Holding this shared pointer keeps the first object alive past its replacement. The second
    // object therefore cannot be given the same address, which makes the inequality check further
    // down reliable.
    const std::shared_ptr<BasicProperties> first = app->getBasicProperties();
    ASSERT_TRUE(first);
    for (const char* type : {"Integer", "Double", "Float", "Boolean", "String", "Node", "Vector"})
        EXPECT_TRUE(app->getObjectFactory()->hasFactory(type)) << type;
    // A text handed to the registry lands in the text table.
    PropertyStore store;
    ASSERT_TRUE(store.parse("<root><String id=\"GAME_TITLE\">Title</String></root>"));
    app->getObjectFactory()->createFromNodeByName("String", store.getProperty("GAME_TITLE").get());
    EXPECT_EQ(first->getString("GAME_TITLE"), "Title");
    // A second command replaces the object, and the factories with it.
    run("<Node name=\"basicproperties\"/>");
    EXPECT_NE(app->getBasicProperties(), first);
    // The same node is handed over again. That the text arrives in the new object shows that the
    // registered factories write to the replacement and not to the object they were first made
    // for.
    app->getObjectFactory()->createFromNodeByName("String", store.getProperty("GAME_TITLE").get());
    EXPECT_TRUE(app->getBasicProperties()->hasString("GAME_TITLE"));
}

TEST_F(ManifestCommandTest, GameTreeAndAnimationTree)
{
    run("<Node name=\"gametree\"/><Node name=\"animtree\"/>");
    ASSERT_TRUE(app->getGameTree());
    EXPECT_TRUE(eval("gameTree ~= nil and gameTree.__cpp ~= nil").toBoolean()) << "scripts reach the game tree";
    // Kept for the comparison after the second animtree command: while this pointer lives, a new
    // tree cannot reuse the old address.
    const std::shared_ptr<AnimTree> tree = app->getAnimTree();
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->getRoot(), tree) << "the tree is its own root";
    EXPECT_TRUE(eval("anim.animtree ~= nil and anim.animtree.__cpp ~= nil").toBoolean());
    EXPECT_TRUE(eval("getClass('AnimTree') ~= nil and getClass('ModifierRoot') ~= nil").toBoolean());
    // A second command replaces the tree and its script face.
    run("<Node name=\"animtree\"/>");
    EXPECT_NE(app->getAnimTree(), tree);
    // Compares the new tree's own Lua value with what scripts find under anim.animtree. A stale
    // entry for the first tree would fail here even though the C++ side had been replaced.
    EXPECT_TRUE(app->getAnimTree()->getLuaVar() == eval("anim.animtree"));
}

TEST_F(ManifestCommandTest, TheRegistryMakesTheModifierKindsByName)
{
    // No manifest command has run at this point, so these registrations must come with the fresh
    // application itself. These kinds are looked up among the shared factories, while Blueprint
    // below is looked up among the ordinary ones.
    for (const char* name : {"AnimTree", "Modifier", "ModifierGroup", "ModifierDelay", "ModifierAlpha",
                             "ModifierFraction", "ModifierFrame"})
        EXPECT_TRUE(app->getObjectFactory()->hasSharedFactory(name)) << name;
    EXPECT_TRUE(app->getObjectFactory()->hasFactory("Blueprint"));
    // Made from a Lua description, the delay reads its settings.
    const LuaVar delay = eval("{ class = 'ModifierDelay', name = 'wait' }");
    // The "class" entry of the table picks the factory. The cast then checks that the object
    // really is a ModifierDelay and not just some shared object.
    std::shared_ptr<BaseObject> made = app->getObjectFactory()->createSharedFromTable(delay);
    ASSERT_TRUE(std::dynamic_pointer_cast<ModifierDelay>(made));
    EXPECT_TRUE(eval("getClass('ModifierGroup') ~= nil and getClass('ModifierDelay') ~= nil").toBoolean());
}

TEST_F(ManifestCommandTest, RandomSeeds)
{
    run("<Node name=\"random\"><Node id=\"seed\" value=\"-1\"/></Node>");
    ASSERT_TRUE(getRandom());
    // The text "-1" has to become the unsigned 64-bit value with all bits set,
    // 18446744073709551615. Comparing generator states avoids drawing numbers, which would advance
    // the generator.
    EXPECT_EQ(getRandom()->getState(), Rand(static_cast<uint64_t>(-1)).getState());
    // A seed meant for the editor: the clock seeds, so two such generators differ from the
    // seeded one.
    run("<Node name=\"random\"><Node id=\"seed\" value=\"-1\" onlyeditor=\"true\"/></Node>");
    // The check is for inequality only, because a state seeded from the clock cannot be predicted.
    EXPECT_NE(getRandom()->getState(), Rand(static_cast<uint64_t>(-1)).getState());
    const std::string log = run("<Node name=\"random\"><Node id=\"seed\"/></Node>");
    EXPECT_NE(log.find("lacks its key 'value'"), std::string::npos) << log;
}

TEST_F(ManifestCommandTest, TaskManagerFramePeriods)
{
    struct Case {
        const char* attribute;
        uint64_t period;
        bool refused;
    };
    // The period is 1000 divided by max_fps, cut to a whole number: 1000/60 gives 16, 1000/30
    // gives 33, and 1000/2000 gives 0. Zero and negative rates are refused with a log line and
    // leave the period at 16, the same as when the attribute is absent.
    const Case cases[] = {{"", 16, false},
                          {" max_fps=\"60\"", 16, false},
                          {" max_fps=\"30\"", 33, false},
                          {" max_fps=\"1000\"", 1, false},
                          {" max_fps=\"2000\"", 0, false},
                          {" max_fps=\"0\"", 16, true},
                          {" max_fps=\"-5\"", 16, true}};
    // All cases share one application, so each command replaces the task manager of the case
    // before; that is allowed while nothing holds it. The rate 0 follows a case that left period
    // 0, so its 16 is a fresh default and not a carried-over value.
    for (const Case& c : cases) {
        const std::string log = run(std::string("<Node name=\"taskmanager\"") + c.attribute + "/>");
        ASSERT_NE(app->getTaskManager(), nullptr);
        EXPECT_NE(dynamic_cast<TaskManagerTimed*>(app->getTaskManager()), nullptr);
        EXPECT_EQ(app->getTaskManager()->getFramePeriod(), c.period) << c.attribute;
        EXPECT_EQ(log.find("refused") != std::string::npos, c.refused) << c.attribute << ": " << log;
    }
}

TEST_F(ManifestCommandTest, LuaCommandSetsTheInterpretersMemoryLimit)
{
    EXPECT_EQ(app->getLuaState()->getMemoryLimit(), LuaState::kDefaultMemoryLimit);
    run("<Node name=\"lua\" memorylimit=\"64\"/>");
    // The attribute counts in units of 2^20 bytes: 64 becomes 67108864.
    EXPECT_EQ(app->getLuaState()->getMemoryLimit(), size_t(64) << 20);
    run("<Node name=\"lua\" memorylimit=\"0\"/>");
    // Zero does not mean "no limit" here. It is raised to the smallest limit, one unit or 1048576
    // bytes.
    EXPECT_EQ(app->getLuaState()->getMemoryLimit(), size_t(1) << 20);
}

TEST_F(ManifestCommandTest, FileArchiveModesAndTheDefaultMode)
{
    struct Case {
        const char* type;
        int mode;
    };
    // The type is matched by case, so "ZIP" gets mode 0 just like "file" or an empty type. The
    // mode for "encryptzip" is the sum of those for "zip" and "encryptfile", 2 + 4 = 6.
    const Case cases[] = {{"", 0}, {"file", 0}, {"zip", 2}, {"encryptfile", 4}, {"encryptzip", 6}, {"ZIP", 0}};
    for (const Case& c : cases) {
        // An application that already has an archive refuses a second filearchive command, so
        // every case needs a new one. freshApp() does not itself clear the static default mode, so
        // the final "ZIP" case also shows the command bringing it from 6 back to 0.
        freshApp();
        run(std::string("<Node name=\"filearchive\" file=\"pack.zip\" type=\"") + c.type + "\"/>");
        ASSERT_NE(app->getFileArchive(), nullptr);
        EXPECT_EQ(app->getFileArchive()->getMode(), c.mode) << c.type;
        EXPECT_EQ(FileArchive::s_DefaultMode, c.mode) << c.type;
    }
    // Without a file name, a "data.dat" in the data folder is the zip archive whatever the type.
    data.write("data.dat", "");
    freshApp();
    run("<Node name=\"filearchive\" type=\"file\"/>");
    EXPECT_EQ(app->getFileArchive()->getArchivePath(), "data.dat");
    EXPECT_EQ(FileArchive::s_DefaultMode, 2);
}

TEST_F(ManifestCommandTest, SettingsArePublishedAndMarkedRunning)
{
    // The id has to be set before the settings manager is made, because the settings file is
    // looked up below under that game's name.
    run("<Node name=\"application\" gameid=\"SettingsGame\"/><Node name=\"settingsmanager\"/>");
    ASSERT_NE(app->getGameSettings(), nullptr);
    EXPECT_TRUE(app->getGameSettings()->getTable() == eval("vqx.settings"));
    EXPECT_TRUE(eval("vqx.settings.fullscreen == true").toBoolean());
    // Read back from disk while the application is still running: the false value must be stored
    // as soon as the command has run, not when the game closes.
    const std::string stored = VQ2Test::readFileText(UserFoldersGuard::settingsFile("SettingsGame"));
    EXPECT_NE(stored.find("shutdowncorrect=boolean:false"), std::string::npos) << stored;
}

TEST_F(ManifestCommandTest, ManagersMadeFromEarlierOnes)
{
    // The order follows what each manager holds: the input handler needs the game tree, the scene
    // manager needs both trees, and the cheat manager needs the input handler and scene manager.
    // The doubled createscenes shows that the command acts each time it appears.
    run("<Node name=\"gametree\"/><Node name=\"animtree\"/><Node name=\"inputhandler\"/><Node name=\"scenemanager\"/>"
        "<Node name=\"cheatmanager\" playsound=\"true\"/><Node name=\"imagemanager\"/>"
        "<Node name=\"highscoremanager\"/><Node name=\"playermanager\"/><Node name=\"soundmanager\"/>"
        "<Node name=\"particlemanager\"/><Node name=\"hardwarecheck\"/><Node name=\"createscenes\"/>"
        "<Node name=\"createscenes\"/>");
    EXPECT_NE(app->getInputHandler(), nullptr);
    EXPECT_NE(app->getSceneManager(), nullptr);
    ASSERT_NE(app->getCheatManager(), nullptr);
    EXPECT_TRUE(app->getCheatManager()->getPlaySound());
    EXPECT_NE(app->getImageManager(), nullptr);
    EXPECT_NE(app->getHighScoreManager(), nullptr);
    EXPECT_NE(app->getPlayerManager(), nullptr);
    EXPECT_NE(app->getSoundManager(), nullptr);
    EXPECT_NE(app->getParticleManager(), nullptr);
    EXPECT_EQ(app->scenesCreated, 2);
    EXPECT_TRUE(app->isRunning());
    // Without "playsound" the flag stays as the cheat manager made it.
    run("<Node name=\"cheatmanager\"/>");
    // The second command makes a new cheat manager, so the true set by the first command does not
    // carry over.
    EXPECT_FALSE(app->getCheatManager()->getPlaySound());
}

TEST_F(ManifestCommandTest, DialogsScenesAndTransitionsGetTheSceneManagerOfTheMomentAsOwner)
{
    // Makes an object of the class from Lua and returns its owner. The object itself is released
    // on return, so only the owner pointer may be used afterwards. The check inside is an EXPECT
    // because GoogleTest's ASSERT macros need a function returning void.
    auto ownerOf = [this](const std::string& className) {
        SmartPtr<GameNode> made = app->getObjectFactory()->createFromTable(eval("{class = '" + className + "'}"));
        auto* dialog = dynamic_cast<Dialog*>(made.get());
        EXPECT_NE(dialog, nullptr) << className;
        return dialog ? dialog->getOwner() : nullptr;
    };
    // A null result alone would also come from an object that is no Dialog; the check inside the
    // lambda tells the two apart.
    EXPECT_EQ(ownerOf("Dialog"), nullptr) << "no scene manager yet";
    run("<Node name=\"gametree\"/><Node name=\"animtree\"/><Node name=\"scenemanager\"/>");
    ASSERT_NE(app->getSceneManager(), nullptr);
    // "Dialog" was already made once without an owner. That it now gets one shows that the factory
    // asks for the scene manager when it makes an object, not when it is registered.
    for (const char* className : {"Dialog", "Scene", "AlphaTransition"})
        EXPECT_EQ(ownerOf(className), app->getSceneManager()) << className;
}

TEST_F(ManifestCommandTest, TheSceneCommandsBuildTheManagerAndMakeTheNamedScenePending)
{
    data.write("scenes.xml", "<root><Node id=\"scenes\"><Scene id=\"FIRST\"/></Node></root>");
    run("<Node name=\"gametree\"/><Node name=\"animtree\"/><Node name=\"scenemanager\"/>"
        "<Node name=\"datamanager\"><Vector id=\"files\"><Node file=\"scenes.xml\"/></Vector></Node>");
    SceneManager* manager = app->getSceneManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getScenesNode()->getParent(), app->getGameTree().get());
    EXPECT_EQ(manager->getModifierRoot()->getParent(), app->getAnimTree());
    // A data manager made after the scene manager is the one it makes scenes from.
    EXPECT_EQ(manager->getDataManager(), app->getDataManager());
    // The scene is created first, so that the activatescene command below has a scene of that name
    // to find.
    Scene* first = manager->createSceneByClass("FIRST", std::string());
    ASSERT_NE(first, nullptr);
    run("<Node name=\"activatescene\" scene=\"FIRST\"/>");
    EXPECT_EQ(manager->getPendingScene(), first);
    run("<Node name=\"activatescene\" scene=\"NOT_THERE\"/>");
    // An unknown name clears the pending scene; FIRST does not stay pending from the command
    // before.
    EXPECT_EQ(manager->getPendingScene(), nullptr);

    // The scene manager is the first frame task and hears the window's messages.
    run("<Node name=\"inputhandler\"/><Node name=\"taskmanager\"/>");
    // Called only after the task manager exists, since the tasks are entered in its list.
    app->setupTasks();
    // Must be fatal, because calling front() on an empty list is undefined.
    ASSERT_FALSE(app->getTaskManager()->tasks().items().empty());
    // The casts here and below turn the manager into the base class pointer that the list stores.
    // With several base classes that address can differ from the manager's own, so it should not
    // be compared as a raw address.
    EXPECT_EQ(app->getTaskManager()->tasks().items().front(), static_cast<iTask*>(manager));
    const std::vector<iMessageListener*>& listeners = app->getMessageSender()->listeners();
    EXPECT_NE(std::find(listeners.begin(), listeners.end(), static_cast<iMessageListener*>(manager)), listeners.end());
}

TEST_F(ManifestCommandTest, ASceneManagerWithoutAnAnimationTreeIsReported)
{
    // The missing animtree command is reported but does not stop the scene manager from being
    // made. Its modifier root simply has no parent, where the full manifest of the previous test
    // attaches it to the animation tree.
    const std::string log = run("<Node name=\"gametree\"/><Node name=\"scenemanager\"/>");
    EXPECT_NE(log.find("px != 0"), std::string::npos) << log;
    ASSERT_NE(app->getSceneManager(), nullptr);
    EXPECT_EQ(app->getSceneManager()->getModifierRoot()->getParent(), nullptr);
}

TEST_F(ManifestCommandTest, DataManagerLoadsTheAcceptedFiles)
{
    data.write("a.xml", "<root><Node id=\"blueprints\"><GameNode id=\"A\"/></Node></root>");
    data.write("b.xml", "<root><Node id=\"blueprints\"><GameNode id=\"B\"/></Node></root>");
    // The onlyeditor mark works on single file entries as it does on whole commands: b.xml exists
    // and is well formed, yet it is neither listed nor loaded.
    run("<Node name=\"datamanager\"><Vector id=\"files\">"
        "<Node file=\"a.xml\"/><Node file=\"b.xml\" onlyeditor=\"true\"/></Vector></Node>");
    ASSERT_NE(app->getDataManager(), nullptr);
    EXPECT_EQ(app->getDataManager()->getFiles().size(), 1);
    EXPECT_NE(app->getDataManager()->getBlueprint("A"), nullptr);
    EXPECT_EQ(app->getDataManager()->getBlueprint("B"), nullptr);
}

// A data or resource file that cannot be read would leave the game to fail later at what it lacks,
// with a message that does not name the file: it is said once, by its name, and the game ends.
TEST_F(ManifestCommandTest, AnUnreadableDataOrResourceFileEndsTheGameSayingItOnce)
{
    // Both the blueprints node and the root are left open, so the file exists and can be opened
    // but fails in the parser. This separates the "Error loading" case from the "not found" case.
    const std::string half = "<root><Node id=\"blueprints\"><GameNode id=\"A\"/>";
    const struct {
        const char* command;
        const char* file;
        const char* text; // what the file holds; null: it is missing
        const char* why;
    } cases[] = {
        {"datamanager", "half.xml", half.c_str(), "Error loading XML file. "},
        {"datamanager", "missing.xml", nullptr, "XML file not found. missing.xml"},
        {"resourcemanager", "half.xml", half.c_str(), "Error loading XML file. "},
    };
    for (const auto& c : cases) {
        // Each case ends its application with a fatal exit code, so the next one cannot go on with
        // it.
        freshApp();
        if (c.text)
            data.write(c.file, c.text);
        // The gameid command behind the failing one is a marker: if the id is still "<untitled>"
        // afterwards, the manifest stopped at the unreadable file.
        const std::string log = run(std::string("<Node name=\"") + c.command + "\"><Vector id=\"files\"><Node file=\"" +
                                    c.file + "\"/></Vector></Node><Node name=\"gameid\" gameid=\"after\"/>");
        // For the half-written file the expected reason is only the opening of the message, so the
        // check does not depend on the parser's own details after it.
        const std::string said = std::string("Broken data file: The data file ") + c.file +
                                 " could not be read; the game cannot run without it. " + c.why;
        EXPECT_NE(log.find(said), std::string::npos) << c.command << " " << c.file << ": " << log;
        // Counts lines and not occurrences, since the message for missing.xml names the file twice
        // within one line. Each line adds 0 or 1.
        size_t linesNamingIt = 0;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);)
            linesNamingIt += line.find(c.file) != std::string::npos;
        EXPECT_EQ(linesNamingIt, 1u) << c.command << " " << c.file << ": " << log;
        EXPECT_FALSE(app->isRunning()) << c.command << " " << c.file;
        EXPECT_EQ(app->getExitCode(), Application::kFatalExitCode) << c.command << " " << c.file;
        EXPECT_EQ(app->getGameId(), "<untitled>") << c.command << " " << c.file;
    }
}

TEST_F(ManifestCommandTest, FileListsThatAreMissingAreRefusedWithALogLine)
{
    // Unlike an unreadable file, a missing list or a missing file key is not fatal. Both managers
    // are still made, and the messages of all three commands appear in one log because the
    // manifest carries on after each.
    const std::string log = run("<Node name=\"datamanager\"/><Node name=\"resourcemanager\"/>"
                                "<Node name=\"datamanager\"><Vector id=\"files\"><Node/></Vector></Node>");
    EXPECT_NE(log.find("datamanager: the command has no vector 'files'"), std::string::npos) << log;
    EXPECT_NE(log.find("resourcemanager: the command has no vector 'files'"), std::string::npos) << log;
    EXPECT_NE(log.find("lacks its key 'file'"), std::string::npos) << log;
    EXPECT_NE(app->getDataManager(), nullptr);
    EXPECT_NE(app->getResourceManager(), nullptr);
    EXPECT_TRUE(app->isRunning());
}

TEST_F(ManifestCommandTest, ARendererWithoutAWindowFailsAndEndsTheManifest)
{
    const std::string log = run("<Node name=\"renderer\" win_opengl=\"true\"/><Node name=\"taskmanager\"/>");
    EXPECT_NE(log.find("Graphics initialization failed: No window handle. [3]."), std::string::npos) << log;
    EXPECT_FALSE(app->isRunning());
    EXPECT_EQ(app->getTaskManager(), nullptr) << "no later command runs";
    // The failing command is in the list because it is recorded before it is handled; the
    // taskmanager command behind it was never handed over.
    EXPECT_EQ(app->handled, std::vector<std::string>{"renderer"});
}

TEST_F(ManifestCommandTest, AManagerThatOthersHoldIsNotReplaced)
{
    const char* const window = "<Node name=\"gamewindow\" width=\"320\" height=\"240\" fullscreen=\"false\"/>";
    const char* const driver = std::getenv("SDL_VIDEODRIVER");
    // The window case runs only with the x11 video driver and a display. The pointer is tested
    // first because getenv returns null for an unset variable, and a std::string must not be built
    // from null.
    const bool haveWindows = driver && std::string(driver) == "x11" && std::getenv("DISPLAY");
    const struct {
        const char* command;
        std::string before; // makes the manager and what holds it
        // Lambdas without captures convert to this plain function pointer, and the common const
        // void* result lets one table cover managers of different types.
        const void* (*held)(const Application&);
        bool needsWindow;
    } cases[] = {
        {"gamewindow", std::string(window) + "<Node name=\"gametree\"/><Node name=\"inputhandler\"/>",
         [](const Application& a) -> const void* { return a.getGameWindow(); }, true},
        {"taskmanager", "<Node name=\"taskmanager\"/><Node name=\"imagemanager\"/>",
         [](const Application& a) -> const void* { return a.getTaskManager(); }, false},
        {"gametree", "<Node name=\"gametree\"/><Node name=\"inputhandler\"/>",
         [](const Application& a) -> const void* { return a.getGameTree().get(); }, false},
        {"inputhandler",
         "<Node name=\"gametree\"/><Node name=\"animtree\"/><Node name=\"inputhandler\"/>"
         "<Node name=\"scenemanager\"/><Node name=\"cheatmanager\"/>",
         [](const Application& a) -> const void* { return a.getInputHandler(); }, false},
        {"scenemanager",
         "<Node name=\"gametree\"/><Node name=\"animtree\"/><Node name=\"scenemanager\"/>"
         "<Node name=\"cheatmanager\"/>",
         [](const Application& a) -> const void* { return a.getSceneManager(); }, false},
        {"imagemanager", "<Node name=\"taskmanager\"/><Node name=\"imagemanager\"/>",
         [](const Application& a) -> const void* { return a.getImageManager(); }, false},
    };
    for (const auto& c : cases) {
        // Without a usable display this case is left out and the remaining ones still run.
        if (c.needsWindow && !haveWindows)
            continue;
        freshApp();
        run(c.before);
        const void* first = c.held(*app);
        ASSERT_NE(first, nullptr) << c.command;
        // The conditional covers the whole expression: either the full window command, which needs
        // its width and height, or a bare element with the command's name. Without the two keys
        // the window command would be reported for a missing key and never reach the refusal.
        const std::string log =
            run(c.needsWindow ? std::string(window) : std::string("<Node name=\"") + c.command + "\"/>");
        EXPECT_EQ(c.held(*app), first) << c.command;
        EXPECT_NE(log.find(std::string("Manifest command '") + c.command + "' refused"), std::string::npos)
            << c.command << ": " << log;
        // Some of the cases make no task manager, so the pointer can be null here.
        if (app->getTaskManager())
            app->getTaskManager()->tick(); // the tasks of the holders still run on what they hold
    }
}

TEST_F(ManifestCommandTest, TheDataArchiveIsMadeOnceAndNeverUnderTheResourceLoader)
{
    // The loader's thread reads through the archive: one made or replaced beside it could be
    // read while it is made, or after it is gone.
    const char* const archive = "<Node name=\"filearchive\" file=\"pack.zip\" type=\"zip\"/>";
    // The file list is present but empty, so the resource manager is made without complaint and
    // with nothing to load.
    const char* const loader = "<Node name=\"resourcemanager\"><Vector id=\"files\"/></Node>";
    const struct {
        const char* before;
        bool refused;
    } cases[] = {{"", false}, {archive, true}, {loader, true}};
    for (const auto& c : cases) {
        freshApp();
        run(c.before);
        // May be null. A refused command must leave the pointer as it was, whatever it was, while
        // the accepted first command must change it.
        const FileArchive* first = app->getFileArchive();
        const std::string log = run(archive);
        EXPECT_EQ(log.find("Manifest command 'filearchive' refused") != std::string::npos, c.refused) << c.before;
        EXPECT_EQ(app->getFileArchive() == first, c.refused) << c.before;
    }
}

TEST_F(ManifestCommandTest, RequiredKeysOfTheWindowAndSceneCommands)
{
    // Both messages are expected in one log, so the missing height does not keep the second
    // command from running. A missing key is only reported, unlike a malformed number, which ends
    // the game.
    const std::string log = run("<Node name=\"gamewindow\" width=\"800\"/><Node name=\"activatescene\"/>");
    EXPECT_NE(log.find("lacks its key 'height'"), std::string::npos) << log;
    EXPECT_NE(log.find("lacks its key 'scene'"), std::string::npos) << log;
    EXPECT_EQ(app->getGameWindow(), nullptr);
    EXPECT_FALSE(app->startCursorActive());
}

// A number of a command that is not one ("1O24" read as 1 made a window one pixel wide): the game
// says which command, key and text, and ends before the command does anything.
TEST_F(ManifestCommandTest, ANumberThatIsNotOneEndsTheGameNamingTheCommandKeyAndText)
{
    // "1O24" and "6O" contain the letter O. "6e2" is refused although it could be read as 600, and
    // an empty value is refused as well. 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits, so
    // digits alone are not enough: the value must also fit.
    const struct {
        const char* command;
        const char* said;
    } cases[] = {
        {"<Node name=\"gamewindow\" width=\"1O24\" height=\"768\"/>", "'gamewindow' has width=\"1O24\""},
        {"<Node name=\"gamewindow\" width=\"abc\" height=\"768\"/>", "'gamewindow' has width=\"abc\""},
        {"<Node name=\"gamewindow\" width=\"800\" height=\"\"/>", "'gamewindow' has height=\"\""},
        {"<Node name=\"gamewindow\" width=\"800\" height=\"6e2\"/>", "'gamewindow' has height=\"6e2\""},
        {"<Node name=\"gamewindow\" width=\"4294967297\" height=\"600\"/>", "'gamewindow' has width=\"4294967297\""},
        {"<Node name=\"random\"><Node id=\"seed\" value=\"12 monkeys\"/></Node>", "'random' has value=\"12 monkeys\""},
        {"<Node name=\"taskmanager\" max_fps=\"6O\"/>", "'taskmanager' has max_fps=\"6O\""},
        {"<Node name=\"lua\" memorylimit=\"64MB\"/>", "'lua' has memorylimit=\"64MB\""},
        {"<Node name=\"renderer\" win_opengl=\"true\" vertices=\"many\"/>", "'renderer' has vertices=\"many\""},
    };
    for (const auto& c : cases) {
        freshApp();
        const std::string log = run(std::string(c.command) + "<Node name=\"gameid\" gameid=\"after\"/>");
        // The expected text starts with the manifest's path and then names command, key and raw
        // value, so the wrong entry can be found from the message alone.
        EXPECT_NE(log.find("properties/application.xml: the command " + std::string(c.said) +
                           ", which is not a whole number; the game ends."),
                  std::string::npos)
            << c.command << "\n"
            << log;
        EXPECT_FALSE(app->isRunning()) << c.command;
        EXPECT_EQ(app->getExitCode(), Application::kFatalExitCode) << c.command;
        EXPECT_EQ(app->getGameId(), "<untitled>") << c.command << ": no later command runs";
        // These checks run for every case, whichever command was malformed: no window, task
        // manager or renderer may exist, and the memory limit must be untouched. The number is
        // thus judged before the command changes anything.
        EXPECT_EQ(app->getGameWindow(), nullptr) << c.command;
        EXPECT_EQ(app->getTaskManager(), nullptr) << c.command;
        EXPECT_EQ(app->getRenderer(), nullptr) << c.command;
        EXPECT_EQ(app->getLuaState()->getMemoryLimit(), LuaState::kDefaultMemoryLimit) << c.command;
    }
    // Blanks around the digits and the hexadecimal forms are numbers.
    freshApp();
    // " 30 " gives the period 1000/30 = 33, and 0x40 is 64, which gives a limit of 64 << 20 bytes.
    const std::string log = run("<Node name=\"taskmanager\" max_fps=\" 30 \"/>"
                                "<Node name=\"lua\" memorylimit=\"0x40\"/><Node name=\"gameid\" gameid=\"after\"/>");
    EXPECT_TRUE(app->isRunning()) << log;
    ASSERT_NE(app->getTaskManager(), nullptr);
    EXPECT_EQ(app->getTaskManager()->getFramePeriod(), 33u);
    EXPECT_EQ(app->getLuaState()->getMemoryLimit(), size_t(64) << 20);
    EXPECT_EQ(app->getGameId(), "after");
}

TEST_F(ManifestCommandTest, TitleAndFallbackTextsUseOnlyTheKeyItself)
{
    // The title has a built-in fallback, used both without basic properties and when they lack
    // GAME_TITLE. Other texts have none and come back empty.
    EXPECT_EQ(app->title(), "Orvanta Application") << "no basic properties";
    run("<Node name=\"basicproperties\"/>");
    app->getBasicProperties()->setString("GAME_TITLE_WIN", "platform title");
    app->getBasicProperties()->setString("GAME_HIGHSCORE_NAME_WIN", "platform");
    // Keys ending in _WIN are present but not consulted, so the fallback title stays until the
    // plain key is set.
    EXPECT_EQ(app->title(), "Orvanta Application");
    EXPECT_EQ(app->text("GAME_HIGHSCORE_NAME"), "");
    app->getBasicProperties()->setString("GAME_TITLE", "general title");
    app->getBasicProperties()->setString("GAME_HIGHSCORE_NAME", "general");
    EXPECT_EQ(app->title(), "general title");
    EXPECT_EQ(app->text("GAME_HIGHSCORE_NAME"), "general");
}
