#pragma once
// The runner of the interface examples: an application on the example's data folder that, once
// the manifest has run, runs one script of the folder and calls one of its functions with the
// game tree's root. The scripts tell what happens through say(text).

#include "app/Application.h"
#include "core/Log.h"
#include "scene/GameTree.h"
#include "script/LuaCall.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace Examples {

// Publishes say(text) with the given body.
inline void publishSay(VQ2::LuaState& lua, std::function<void(std::string)> say)
{
    VQ2::LuaState::pushWrapper(&lua, std::move(say));
    lua.getGlobals()["say"].assignFromStack();
}

// say(text) as a line of the log.
inline void logLine(std::string text)
{
    VQ2::logFormat("%s\n", text.c_str());
}

class ScriptedExample : public VQ2::Application {
public:
    ScriptedExample(std::string dataDir, std::string script, std::string function, std::string greeting)
        : VQ2::Application("properties/application.xml"), m_DataDir(std::move(dataDir)), m_Script(std::move(script)),
          m_Function(std::move(function)), m_Greeting(std::move(greeting))
    {
    }

    // The data folder is the first place the application looks.
    std::string executableDir() const override { return m_DataDir; }

    void startGame() override
    {
        VQ2::LuaState* lua = getLuaState();
        if (!lua || !getGameTree())
            return;
        publishFunctions(*lua);
        lua->doFile(m_Script);
        VQ2::LuaVar function = lua->getGlobals().getField(m_Function);
        if (!function.isCallable()) {
            VQ2::logFormat("Error: %s has no function %s\n", m_Script.c_str(), m_Function.c_str());
            return;
        }
        function.callWith(static_cast<VQ2::LuaObject*>(getGameTree().get()));
        VQ2::logFormat("%s\n", m_Greeting.c_str());
    }

protected:
    // The functions the script calls; say(text) logs by default.
    virtual void publishFunctions(VQ2::LuaState& lua) { publishSay(lua, logLine); }

private:
    std::string m_DataDir;
    std::string m_Script;
    std::string m_Function;
    std::string m_Greeting;
};

// Runs the example made by make on the data folder given as the first argument, else on the
// one the build made.
template <typename Make> int runExample(int argc, char** argv, const char* builtDataDir, Make make)
{
    const std::string dataDir = argc > 1 ? argv[1] : builtDataDir;
    return VQ2::runApplication([&] { return std::unique_ptr<VQ2::Application>(make(dataDir)); });
}

} // namespace Examples
