/*
 * Gives binding tests a live application whose Lua state has run the repository's engine scripts.
 * SetUp installs the report sink before anything else, so errors raised while the scripts load are
 * collected too, and makes the application the global one. TearDown checks the Lua stack, then
 * destroys the application before it clears the global pointer and the sink. A derived fixture
 * that overrides either method has to call this version as well.
 */
#pragma once

#include "app/Application.h"
#include "core/BaseObject.h"
#include "core/ToStringable.h"
#include "script/LuaObject.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "script/LuaVarProxy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace VQ2Test {

class BindingApplication : public VQ2::Application {
public:
    BindingApplication() : VQ2::Application("no-manifest.xml") {}
    using VQ2::Application::initScripting;
    using VQ2::Application::registerFactories;
    using VQ2::Application::teardown;
};

// An application with its Lua state, the repository's engine scripts loaded, and the reports
// of the bridge collected.
class BindingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        VQ2::LuaState::setReportSink([this](const std::string& text) { reports.push_back(text); });
        app.reset(new BindingApplication());
        VQ2::setApplication(app.get());
        app->createLuaState();
        lua = app->getLuaState();
        // Paths start at the source directory, so loading does not depend on the working
        // directory.
        for (const char* script : {"core.lua", "sprites.lua", "modifiers.lua"})
            lua->doFile(std::string(VQ2_SOURCE_DIR) + "/data/engine/" + script);
        ASSERT_TRUE(lua->getGlobal("getClass").isFunction()) << "engine/core.lua did not load";
    }
    void TearDown() override
    {
        // The stack can be read only while the interpreter is open. Height 0 means each push made
        // by a binding was matched by a pop.
        if (lua && lua->rawState()) {
            EXPECT_EQ(lua_gettop(lua->rawState()), 0) << "a binding left values on the stack";
        }
        app.reset();
        VQ2::setApplication(nullptr);
        // The sink captured this fixture, so it must not outlive it.
        VQ2::LuaState::setReportSink(nullptr);
    }

    // The text is put behind "return", so it has to be an expression; statements go through run.
    VQ2::LuaVar eval(const std::string& expression) { return lua->doString("return " + expression); }
    void run(const std::string& source) { lua->doString(source); }
    void setGlobal(const std::string& name, const VQ2::LuaVar& value) { lua->getGlobals()[name] = value; }
    bool reported(const std::string& part) const
    {
        for (const std::string& text : reports) {
            if (text.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

    std::unique_ptr<BindingApplication> app;
    VQ2::LuaState* lua = nullptr;
    std::vector<std::string> reports;
};

} // namespace VQ2Test
