// The scene manager's face in Lua: the global "scenes" and the functions getScene, createScene,
// setTransition, gotoScene and sendEvent of `vqx`, called with the dot syntax.
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "gui/SceneTransition.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"
#include "script/ObjectFactory.h"

#include <functional>
#include <memory>

namespace VQ2 {

namespace {

// The scene behind a peer or light userdata; null for anything else.
Scene* sceneOf(const LuaVar& value)
{
    const LuaVar native = value.isTable() ? value.getNativeField() : value;
    return dynamic_cast<Scene*>(native.getInterface());
}

} // namespace

void SceneManager::publishLuaFunctions()
{
    LuaState* state = m_LuaState;
    if (!state || !state->rawState())
        return;
    LuaVar globals = state->getGlobals();
    globals["scenes"] = m_ScenesNode->getLuaVar();
    globals["vqx"].ensureTable();
    LuaVar vqx = globals.getField("vqx");
    const std::weak_ptr<SceneManager*> weak = m_Self;
    auto manager = [weak]() -> SceneManager* {
        const std::shared_ptr<SceneManager*> self = weak.lock();
        return self ? *self : nullptr;
    };

    LuaState::pushWrapper(state, std::function<Scene*(std::string)>([manager](std::string name) {
                              SceneManager* self = manager();
                              return self ? self->getScene(name) : nullptr;
                          }));
    vqx["getScene"].assignFromStack();

    // A description table makes a scene of its class, registered under its own name; the name of
    // a description in the data's "scenes" section makes that scene, registered under the name.
    LuaState::pushWrapper(state, std::function<Scene*(LuaVar)>([manager](LuaVar description) -> Scene* {
                              SceneManager* self = manager();
                              if (!self)
                                  return nullptr;
                              if (description.isString())
                                  return self->createSceneByClass(description.toString(), std::string());
                              if (!description.isTable() || !self->m_ObjectFactory)
                                  return nullptr;
                              SmartPtr<GameNode> made = self->m_ObjectFactory->createFromTable(description);
                              auto* scene = dynamic_cast<Scene*>(made.get());
                              if (scene)
                                  self->registerScene(scene, scene->getName());
                              return scene;
                          }));
    vqx["createScene"].assignFromStack();

    LuaState::pushWrapper(state, std::function<SceneTransition*(std::string)>([manager](std::string name) {
                              SceneManager* self = manager();
                              return self ? self->setTransition(name) : nullptr;
                          }));
    vqx["setTransition"].assignFromStack();

    LuaState::pushWrapper(state, std::function<void(LuaVar)>([manager](LuaVar target) {
                              SceneManager* self = manager();
                              if (!self)
                                  return;
                              if (target.isString())
                                  self->gotoSceneByName(target.toString());
                              else if (Scene* scene = sceneOf(target))
                                  self->setPendingScene(scene);
                          }));
    vqx["gotoScene"].assignFromStack();

    // A string event to a scene or any node, as its buttons and delayed commands send them.
    LuaState::pushWrapper(state, std::function<void(GameNode*, std::string, GameNode*)>(
                                     [](GameNode* target, std::string command, GameNode* sender) {
                                         if (!target)
                                             return;
                                         const SmartPtr<GameNode> hold(target);
                                         target->handleEvent(command, sender);
                                     }));
    vqx["sendEvent"].assignFromStack();
}

} // namespace VQ2
