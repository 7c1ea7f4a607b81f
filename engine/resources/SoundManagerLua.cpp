/*
 * Gives scripts three functions for looping sounds in the state's framework table. Each function
 * forwards to the manager through a weak link to its self pointer, so a script state may outlive
 * the manager. When no state is passed, the application's own is used, and without a usable one
 * nothing is published.
 */
#include "resources/SoundManager.h"

#include "app/Application.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"

#include <functional>

namespace VQ2 {

void SoundManager::publishLuaFunctions(LuaState* state)
{
    if (!state) {
        Application* application = getApplication();
        state = application ? application->getLuaState() : nullptr;
    }
    if (!state || !state->rawState())
        return;
    LuaVar framework = state->getFrameworkTable();
    if (!framework.isTable())
        return;
    std::weak_ptr<SoundManager*> self = m_Self;
    std::function<void(std::string)> loop = [self](std::string text) {
        // The lock fails once the holder is gone; the inner test covers a holder that exists but
        // points to null.
        if (auto manager = self.lock())
            if (*manager)
                (*manager)->loopSound(text);
    };
    std::function<void(std::string)> stop = [self](std::string text) {
        if (auto manager = self.lock())
            if (*manager)
                (*manager)->stopLoop(text);
    };
    std::function<void()> stopAll = [self]() {
        if (auto manager = self.lock())
            if (*manager)
                (*manager)->stopAllLoops();
    };
    // The push leaves the function on the Lua stack and the assignment takes it from there, so
    // each pair must stay together.
    LuaState::pushWrapper(state, std::move(loop));
    framework["loopSound"].assignFromStack();
    LuaState::pushWrapper(state, std::move(stop));
    framework["stopLoop"].assignFromStack();
    LuaState::pushWrapper(state, std::move(stopAll));
    framework["stopAllLoops"].assignFromStack();
}

} // namespace VQ2
