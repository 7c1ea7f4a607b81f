/*
 * Decides which scene is on screen and carries out the change from one to the next. Requests only
 * fill the pending slot; the frame step makes the switch, once the current scene is active or when
 * there is none. A transition takes the current slot like a scene, so going through one takes two
 * switches. Each switch settles the slots and the Lua globals before it runs any scene hook. The
 * registered list, the slots and the node tree hold scenes independently, so leaving one does not
 * mean leaving the others.
 */
#include "gui/SceneManager.h"

#include "app/Application.h"
#include "app/DataManager.h"
#include "core/Assert.h"
#include "core/Log.h"
#include "core/Message.h"
#include "gui/Scene.h"
#include "gui/SceneTransition.h"
#include "scene/AnimTree.h"
#include "scene/GameNode.h"
#include "scene/ModifierRoot.h"
#include "script/LuaState.h"

namespace VQ2 {

SceneManager::SceneManager(DataManager* dataManager, ObjectFactory* objectFactory, GameNode* gameRoot,
                           const std::shared_ptr<AnimTree>& animTree, LuaState* luaState)
    : m_LuaState(luaState), m_DataManager(dataManager), m_ObjectFactory(objectFactory),
      m_ScenesNode(new GameNode("ScenesNode")), m_ModifierRoot(makeModifierRoot("Scene Manager")),
      m_Self(std::make_shared<SceneManager*>(this))
{
    // Without the tree the failure is only reported and construction goes on, with a root that
    // hangs nowhere.
    if (animTree)
        animTree->add(m_ModifierRoot);
    else
        reportAssertion(__FILE__, __func__, "px != 0",
                        "The scene manager needs the animation tree: the manifest command 'animtree' runs first",
                        __LINE__);
    if (gameRoot)
        GameNode::addChild(m_ScenesNode.get(), gameRoot);
    // `anim.animation(scene, name)` finds the animation root of a scene given from Lua.
    AnimTree::setSceneRootLookup([](const LuaVar& value) {
        const LuaVar native = value.isTable() ? value.getNativeField() : value;
        auto* scene = dynamic_cast<Scene*>(native.getInterface());
        return scene ? scene->getModifierRoot() : std::shared_ptr<ModifierRoot>();
    });
    // Native code's groups of "the current scene" go to the scene in the current slot: while a
    // transition plays, the transition itself.
    const std::weak_ptr<SceneManager*> weak = m_Self;
    // The lookup is static and may outlive the manager, so it captures a weak handle. It answers
    // with no root when the handle has expired, or when it holds the null that the destructor
    // writes before anything else.
    AnimTree::setCurrentSceneRootLookup([weak]() {
        const std::shared_ptr<SceneManager*> self = weak.lock();
        Scene* current = self && *self ? (*self)->getCurrentSlot() : nullptr;
        return current ? current->getModifierRoot() : std::shared_ptr<ModifierRoot>();
    });
    if (m_LuaState)
        publishLuaFunctions();
}

SceneManager::~SceneManager()
{
    *m_Self = nullptr;
    m_ScenesNode->setRemoved(true);
    m_ModifierRoot->setRemoved(true);
    m_Transition.reset();
    m_ModifierRoot.reset();
    m_ScenesNode.reset();
    m_PendingScene.reset();
    m_CurrentScene.reset();
    m_PreviousScene.reset();
    m_Scenes.clear();
}

// --- the frame step -----------------------------------------------------------------------------

void SceneManager::run(int)
{
    // The index moves on only when nothing was erased, since erasing brings the next scene to the
    // same place: with B removed from A, B, C, index 1 is looked at again and finds C. A removed
    // scene that is still active stays until it has been deactivated.
    for (int32_t i = 0; i < m_Scenes.size();) {
        Scene* scene = m_Scenes[i].get();
        // The purge clears the flag of the nodes it takes out of the tree: a registered scene
        // without a parent was removed too.
        const bool removed = scene->isRemoved() || !scene->getParent();
        if (removed && scene->getState() != Scene::kActive)
            m_Scenes.erase(m_Scenes.begin() + i);
        else
            ++i;
    }
    if (!m_CurrentScene) {
        if (m_PendingScene)
            switchScene();
        return;
    }
    if (m_CurrentScene->getState() == Scene::kActive && m_PendingScene)
        switchScene();
    // A playing transition draws above every scene, also those registered after it.
    if (m_Transition && m_CurrentScene == m_Transition) {
        // Linking again moves the node to the end of its parent's children; a transition that is
        // already last is left alone.
        GameNode* parent = m_CurrentScene->getParent();
        if (parent && m_CurrentScene->getSibling())
            GameNode::addChild(m_CurrentScene.get(), parent);
    }
}

// With A current, B pending and T set as the transition, the first call hands A and B to T, makes
// T current and empties the pending slot, so T is left only after a scene is made pending again.
// The second call retires T and brings that scene in. With no transition set, one call goes from A
// to B. The old scene comes down only to state 2 here and stays visible.
void SceneManager::switchScene()
{
    const bool starting = m_Transition && m_CurrentScene != m_Transition;
    const bool finishing = m_Transition && m_CurrentScene == m_Transition;
    SmartPtr<Scene> target;
    if (starting) {
        m_Transition->setScenes(m_CurrentScene.get(), m_PendingScene.get());
        target = m_Transition;
    } else {
        if (finishing) {
            // A transition plays once: with its reference gone the next switch is direct unless
            // another is set. The previous slot still holds the node until then.
            m_Transition->setRemoved(true);
            if (m_Transition->getModifierRoot())
                m_Transition->getModifierRoot()->setRemoved(true);
            m_Transition.reset();
        }
        target = m_PendingScene;
    }
    // One line per switch, for whoever follows a run in the log; the end of a transition is not a
    // switch of its own.
    if (!finishing) {
        const std::string from = m_CurrentScene ? m_CurrentScene->getName() : std::string("(none)");
        const std::string to = m_PendingScene ? m_PendingScene->getName() : std::string("(none)");
        if (starting)
            logFormat("Scene switch: %s -> %s through %s\n", from.c_str(), to.c_str(), m_Transition->getName().c_str());
        else
            logFormat("Scene switch: %s -> %s\n", from.c_str(), to.c_str());
    }
    m_PreviousScene = m_CurrentScene;
    m_CurrentScene = target;
    m_PendingScene.reset();
    // Comes before the hooks, so that Lua handlers already see the new globals.
    updateLuaGlobals();
    // Held through the hooks, which may change every slot of the manager.
    const SmartPtr<Scene> current = m_CurrentScene;
    const SmartPtr<Scene> previous = m_PreviousScene;
    // A new scene is shown before the old one loses its input. At the end of a transition this is
    // skipped, and callOnActivate does the showing if it is still needed.
    if (!finishing && current)
        current->activate();
    // When the current scene itself was pending and no transition is set, it goes from 3 to 2 and
    // back to 3, so its hooks run again.
    if (previous)
        previous->callOnDeactivate();
    if (current)
        current->callOnActivate();
}

void SceneManager::updateLuaGlobals()
{
    if (!m_LuaState || !m_LuaState->rawState())
        return;
    LuaVar globals = m_LuaState->getGlobals();
    auto* transition = dynamic_cast<SceneTransition*>(m_CurrentScene.get());
    // While a transition plays, scripts see the scene it leads to as the current one, as
    // getCurrentScene does for native code.
    Scene* scene = transition ? transition->getTo().get() : m_CurrentScene.get();
    if (scene)
        globals["scene"] = scene->getLuaVar();
    else
        globals["scene"].setNil();
    if (transition)
        globals["transition"] = transition->getLuaVar();
    else
        globals["transition"].setNil();
}

Scene* SceneManager::getCurrentScene() const
{
    if (auto* transition = dynamic_cast<SceneTransition*>(m_CurrentScene.get()))
        return transition->getTo().get();
    return m_CurrentScene.get();
}

void SceneManager::onMessage(const Message& message)
{
    if (message.id != MSG_CLOSE)
        return;
    // Held while it answers: its hook may switch or remove scenes.
    const SmartPtr<Scene> scene(getCurrentScene());
    if (!scene || !scene->onCloseRequest())
        return;
    // The answer travels back in the message's shared data; a scene that does not object leaves
    // the flag as it was.
    if (const std::shared_ptr<CancelMessage> request = message.dataAs<CancelMessage>())
        request->cancelled = true;
}

// --- scenes and transitions ---------------------------------------------------------------------

SceneTransition* SceneManager::setTransition(const std::string& name)
{
    SmartPtr<GameNode> made = m_DataManager ? m_DataManager->createScene(name) : SmartPtr<GameNode>();
    SmartPtr<SceneTransition> transition(dynamic_cast<SceneTransition*>(made.get()));
    // On failure the transition set before stays in place.
    if (!transition)
        return nullptr;
    // One that was set and never played leaves the tree and the animations with its reference.
    if (m_Transition && m_Transition != m_CurrentScene && m_Transition->getState() == Scene::kNew) {
        m_Transition->setRemoved(true);
        if (m_Transition->getModifierRoot())
            m_Transition->getModifierRoot()->setRemoved(true);
    }
    // A transition is linked and animated like a scene but not put in the registered list, so
    // getScene does not find it.
    m_Transition = transition;
    GameNode::addChild(transition.get(), m_ScenesNode.get());
    if (transition->getModifierRoot())
        m_ModifierRoot->add(transition->getModifierRoot());
    return transition.get();
}

Scene* SceneManager::createSceneByClass(const std::string& name, const std::string& registrationName)
{
    SmartPtr<GameNode> made = m_DataManager ? m_DataManager->createScene(name) : SmartPtr<GameNode>();
    auto* scene = dynamic_cast<Scene*>(made.get());
    if (!scene) {
        if (m_MissingSceneHandler)
            m_MissingSceneHandler(name);
        return nullptr;
    }
    registerScene(scene, registrationName.empty() ? name : registrationName);
    return scene;
}

void SceneManager::registerScene(Scene* scene, const std::string& name)
{
    if (!scene)
        return;
    scene->setName(name);
    // Names are not checked for duplicates; getScene returns the one registered first.
    m_Scenes.push_back(SmartPtr<Scene>(scene));
    GameNode::addChild(scene, m_ScenesNode.get());
    if (scene->getModifierRoot())
        m_ModifierRoot->add(scene->getModifierRoot());
}

void SceneManager::removeScene(Scene* scene)
{
    if (!scene)
        return;
    // Keeps the scene alive through the erase and the garbage collection. The current, previous
    // and pending slots are not touched and may hold it longer.
    const SmartPtr<Scene> hold(scene);
    scene->setRemoved(true);
    for (SmartPtr<Scene>* it = m_Scenes.begin(); it != m_Scenes.end(); ++it) {
        if (it->get() == scene) {
            m_Scenes.erase(it);
            break;
        }
    }
    if (m_LuaState && m_LuaState->rawState())
        m_LuaState->collectGarbage();
}

void SceneManager::setPendingScene(Scene* scene)
{
    if (m_PendingScene.get() != scene)
        m_PendingScene = scene;
}

Scene* SceneManager::getScene(const std::string& name) const
{
    for (const SmartPtr<Scene>& scene : m_Scenes) {
        if (scene->getName() == name)
            return scene.get();
    }
    return nullptr;
}

void SceneManager::gotoSceneByName(const std::string& name)
{
    // An unregistered name gives null, which also cancels a request still waiting.
    setPendingScene(getScene(name));
}

} // namespace VQ2
