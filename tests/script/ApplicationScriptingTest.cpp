/*
 * Follows the application's scripting start-up from inside a temporary directory, so that relative
 * paths such as engine/core.lua resolve to scripts the test wrote or left out. One test walks
 * through a good start: the state is made, the core script runs, the engine scripts load in order
 * and teardown drops the state. The other leaves the directory empty and checks that the first
 * script that cannot run stops the rest.
 */
#include "app/Application.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "script/LuaVarProxy.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace VQ2;

namespace {

// Makes teardown public, so that a test can end the state while the application object still
// exists and can be asked about it.
class ScriptingApplication : public Application {
public:
    ScriptingApplication() : Application("no-manifest.xml") {}
    using Application::teardown;
};

} // namespace

TEST(ApplicationScriptingTest, LuaStateIsMadeOnceWithFrameworkTableAndCoreScript)
{
    VQ2Test::TempDir dir;
    // Locals are destroyed in reverse order, so this guard goes before dir does.
    VQ2Test::CurrentDirGuard restore;
    // The counter shows how often the script ran. The second statement would raise an error if vqx
    // were still nil.
    dir.write("engine/core.lua", "coreRuns = (coreRuns or 0) + 1; vqx.coreSawTable = true");
    dir.write("engine/sprites.lua", "order = (order or '') .. 's'");
    dir.write("engine/modifiers.lua", "order = (order or '') .. 'm'");
    ASSERT_EQ(chdir(dir.path().c_str()), 0);

    ScriptingApplication app;
    app.createLuaState();
    LuaState* lua = app.getLuaState();
    ASSERT_NE(lua, nullptr);
    EXPECT_TRUE(app.getLuaGlobal("vqx").get().getField("coreSawTable").toBoolean())
        << "vqx exists before engine/core.lua runs";
    app.createLuaState();
    EXPECT_EQ(app.getLuaState(), lua) << "made once";
    EXPECT_EQ(app.getLuaGlobal("coreRuns").toNumber(), 1);

    // Each script appends its own letter, so "sm" proves both that sprites.lua ran before
    // modifiers.lua and that each ran once.
    app.loadEngineScripts();
    EXPECT_EQ(app.getLuaGlobal("coreRuns").toNumber(), 2) << "core.lua runs again as the first engine script";
    EXPECT_EQ(app.getLuaGlobal("order").toString(), "sm");

    app.teardown();
    EXPECT_EQ(app.getLuaState(), nullptr);
    EXPECT_TRUE(app.getLuaGlobal("vqx").get().isEmpty()) << "no state: an unbound slot";
}

// The engine's classes and every script of the game stand on the engine scripts: without one the
// game could only wait on its first screen, so the start-up ends there, said once, with the status
// of a failure.
TEST(ApplicationScriptingTest, AMissingEngineScriptEndsTheStartUpAsAFatalError)
{
    VQ2Test::TempDir dir;
    VQ2Test::CurrentDirGuard restore;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    ScriptingApplication app;
    app.createLuaState();
    testing::internal::CaptureStderr();
    app.loadEngineScripts();
    const std::string said = testing::internal::GetCapturedStderr();
    // The failure leaves the state and its framework table in place; only the run ends.
    EXPECT_TRUE(app.getLuaState()->getFrameworkTable().isTable());
    EXPECT_FALSE(app.isRunning());
    EXPECT_EQ(app.getExitCode(), Application::kFatalExitCode);
    EXPECT_NE(said.find("Broken engine script: The engine script engine/core.lua could not be run: "),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("engine/sprites.lua"), std::string::npos) << "the first failure ends it";
}
