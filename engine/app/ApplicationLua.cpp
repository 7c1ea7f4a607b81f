// The application's functions and values for scripts, in the framework table `vqx`.
#include "app/Application.h"

#include "app/GameSettings.h"
#include "core/Files.h"
#include "core/Log.h"
#include "resources/BasicProperties.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"

#include <functional>
#include <string>

namespace VQ2 {

namespace {

// The framework table, made as an empty global table when missing.
LuaVar frameworkTable(LuaState& state)
{
    LuaVar globals = state.getGlobals();
    if (!globals.getField("vqx").isTable())
        globals["vqx"].setNewTable();
    return state.getFrameworkTable();
}

template <typename R, typename... Args>
void publish(LuaState& state, LuaVar& table, const char* name, std::function<R(Args...)> function)
{
    LuaState::pushWrapper(&state, std::move(function));
    table[name].assignFromStack();
}

} // namespace

void Application::publishFolderFunctions()
{
    if (!m_LuaState || !m_LuaState->rawState())
        return;
    LuaVar vqx = frameworkTable(*m_LuaState);
    // Arguments given are ignored.
    publish(*m_LuaState, vqx, "getSavedDataDir", std::function<std::string()>([] { return getSavedDataDir(); }));
    publish(*m_LuaState, vqx, "getTempDir", std::function<std::string()>([] { return getTempDir(); }));
}

void Application::publishStringFunctions()
{
    if (!m_LuaState || !m_LuaState->rawState() || !m_BasicProperties)
        return;
    LuaVar vqx = frameworkTable(*m_LuaState);
    // The closures keep the table they read alive for as long as scripts can call them.
    std::shared_ptr<BasicProperties> texts = m_BasicProperties;
    publish(*m_LuaState, vqx, "getString",
            std::function<std::string(std::string)>([texts](std::string key) { return texts->getString(key); }));
    publish(*m_LuaState, vqx, "hasString",
            std::function<bool(std::string)>([texts](std::string key) { return texts->hasString(key); }));
}

void Application::publishSettings()
{
    if (!m_LuaState || !m_LuaState->rawState() || !m_GameSettings)
        return;
    LuaVar vqx = frameworkTable(*m_LuaState);
    vqx["settings"] = m_GameSettings->getTable();
}

LuaVarProxy Application::getLuaGlobal(const std::string& name)
{
    if (!m_LuaState) {
        logFormat("Assertion failed: the application has no Lua state (global '%s')\n", name.c_str());
        return LuaVarProxy(LuaVar(), LuaVar());
    }
    return m_LuaState->getGlobal(name);
}

} // namespace VQ2
