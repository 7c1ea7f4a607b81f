// The application's functions for scripts: the two folders and the text lookups.
#include "AppTestSupport.h"

#include "app/Application.h"
#include "platform/Platform.h"
#include "resources/BasicProperties.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace VQ2;
using VQ2Test::CurrentDirGuard;
using VQ2Test::SampleDataCopy;
using VQ2Test::UserFoldersGuard;

namespace {

class ScriptApp : public Application {
public:
    // The working folder needs no manifest for these tests: initScripting() and setupTasks() are
    // called directly, not through run().
    ScriptApp() : Application("properties/application.xml") {}
    void giveBasicProperties() { m_BasicProperties = std::make_shared<BasicProperties>(); }
};

// The data copy is made with false, so it holds the engine scripts and nothing else.
class ApplicationLuaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Platform::setCurrentDirectory(data.dataDir()));
        app.reset(new ScriptApp());
        setApplication(app.get());
    }
    // The application is destroyed while the global pointer still names it, and the pointer is
    // cleared afterwards so that it does not dangle into the next test.
    void TearDown() override
    {
        app.reset();
        setApplication(nullptr);
    }
    // The added "return " makes the expression's value the result of the chunk, so this takes
    // expressions, not statements.
    LuaVar eval(const std::string& expression) { return app->getLuaState()->doString("return " + expression); }

    UserFoldersGuard folders;
    CurrentDirGuard guard;
    SampleDataCopy data{false};
    std::unique_ptr<ScriptApp> app;
};

} // namespace

TEST_F(ApplicationLuaTest, TheFoldersExistBeforeTheFirstEngineScriptButTheTextsDoNot)
{
    // The script stores the types in globals while it runs, so the checks below see what existed
    // at that moment. Lua's type(nil) gives the string "nil", which is what a function not yet
    // published shows.
    data.write("engine/core.lua", "seenFolder = type(vqx.getSavedDataDir) seenText = type(vqx.getString)");
    app->initScripting();
    EXPECT_EQ(eval("seenFolder").toString(), "function");
    EXPECT_EQ(eval("seenText").toString(), "nil");
}

TEST_F(ApplicationLuaTest, FolderFunctions)
{
    app->setGameId("ScriptGame");
    app->initScripting();
    const std::string saved = eval("vqx.getSavedDataDir()").toString();
    EXPECT_EQ(eval("vqx.getSavedDataDir(1, 'ignored', {})").toString(), saved);
    // rfind with position 0 finds a match only at the very start, so this is a "starts with" test.
    EXPECT_EQ(saved.rfind(folders.path(), 0), 0u) << saved;
    EXPECT_NE(saved.find("ScriptGame"), std::string::npos) << saved;
    EXPECT_TRUE(std::filesystem::is_directory(saved));
    const std::string temp = eval("vqx.getTempDir()").toString();
    EXPECT_EQ(eval("vqx.getTempDir()").toString(), temp);
    EXPECT_TRUE(std::filesystem::is_directory(temp));
    EXPECT_EQ(temp.rfind(saved, 0), 0u) << temp;
}

TEST_F(ApplicationLuaTest, TextFunctionsArePublishedWithTheTasksWhenThereAreTexts)
{
    app->initScripting();
    app->setupTasks();
    // The fixture's application never got basic properties, so setupTasks() publishes neither text
    // function.
    EXPECT_TRUE(eval("vqx.getString == nil and vqx.hasString == nil").toBoolean()) << "no basic properties";

    ScriptApp withTexts;
    // The second application is made current before its scripts run. The properties must be in
    // place before setupTasks(), which decides whether the text functions appear.
    setApplication(&withTexts);
    withTexts.initScripting();
    withTexts.giveBasicProperties();
    withTexts.getBasicProperties()->setString("GAME_TITLE_WIN", "platform title");
    withTexts.getBasicProperties()->setString("12", "twelve");
    withTexts.setupTasks();
    LuaState* lua = withTexts.getLuaState();
    auto value = [lua](const std::string& expression) { return lua->doString("return " + expression); };
    // getString falls back from the plain key to the one ending in "_WIN"; hasString looks for the
    // exact key only.
    EXPECT_EQ(value("vqx.getString('GAME_TITLE')").toString(), "platform title");
    EXPECT_FALSE(value("vqx.hasString('GAME_TITLE')").toBoolean());
    EXPECT_TRUE(value("vqx.hasString('GAME_TITLE_WIN')").toBoolean());
    EXPECT_EQ(value("vqx.getString('ABC')").toString(), "");
    EXPECT_TRUE(value("vqx.hasString('ABC_WIN') == false and vqx.hasString('ABC') == false").toBoolean())
        << "a lookup adds nothing";
    // A number is accepted as a key and looked up by its text, here "12".
    EXPECT_EQ(value("vqx.getString(12)").toString(), "twelve");
    EXPECT_EQ(value("type(vqx.hasString('x'))").toString(), "boolean");
    withTexts.teardown();
    // The global pointer goes back to the fixture's application before the local one is destroyed
    // at the end of the scope.
    setApplication(app.get());
}
