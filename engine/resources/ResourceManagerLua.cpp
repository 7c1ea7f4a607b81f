#include "resources/ResourceManager.h"

#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"

#include <functional>

namespace VQ2 {

void ResourceManager::publishLuaFunctions(LuaState* state)
{
    if (!state || !state->rawState())
        return;
    LuaVar framework = state->getFrameworkTable();
    if (!framework.isTable())
        return;
    // The functions outlive the manager in the Lua state: after it is gone they do nothing
    // (and report nothing left to wait for).
    std::weak_ptr<ResourceManager*> self = m_Self;
    std::function<void()> clear = [self]() {
        if (auto manager = self.lock())
            if (*manager)
                (*manager)->clearLoadProgress();
    };
    std::function<bool(std::string)> load = [self](std::string name) {
        auto manager = self.lock();
        return manager && *manager ? (*manager)->startLoading(name, true) : false;
    };
    LuaState::pushWrapper(state, std::move(clear));
    framework["clearLoadProgress"].assignFromStack();
    LuaState::pushWrapper(state, load);
    framework["startLoading"].assignFromStack();
    LuaState::pushWrapper(state, load);
    framework["waitingFor"].assignFromStack();
}

} // namespace VQ2
