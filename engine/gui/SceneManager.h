#pragma once

#include "core/SmartPtr.h"
#include "core/Task.h"
#include "core/VQVector.h"
#include "core/iMessageListener.h"
#include "scene/Modifier.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace VQ2 {

class AnimTree;
class DataManager;
class GameNode;
class LuaState;
class ModifierRoot;
class ObjectFactory;
class Scene;
class SceneTransition;

// Holds the game's scenes and shows one of them at a time: the registered scenes, the current
// one, a pending one to switch to and the one left by the last switch, and at most one transition,
// used for one switch only. As the first frame task it switches to the pending scene once the
// current scene is fully active; as a message listener it lets the current scene refuse the
// window's close request. Scripts reach it through the globals "scenes", "scene" and "transition"
// and the functions of `vqx`.
class SceneManager : public iTask, public iMessageListener {
public:
    // The animation tree must exist (its absence is reported); the scenes node is linked under the
    // game tree's root when there is one. Without a Lua state nothing is published.
    SceneManager(DataManager* dataManager, ObjectFactory* objectFactory, GameNode* gameRoot,
                 const std::shared_ptr<AnimTree>& animTree, LuaState* luaState);
    ~SceneManager() override;

    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // The frame step: prunes removed scenes that are not active, switches when a scene is pending
    // and the current one is active (or there is none), keeps a playing transition on top.
    void run(int elapsedMs) override;
    // The window's close request (1026) is cancelled when the current scene asks for it.
    void onMessage(const Message& message) override;

    // One switch: to the pending scene, starting or ending the transition when one is set.
    void switchScene();
    // "scene": the current scene (a playing transition's target); "transition": the playing one.
    void updateLuaGlobals();
    // The current scene; while a transition plays, its target (null when that is gone).
    Scene* getCurrentScene() const;
    // The transition described by that name in the data's "scenes" section becomes the one of the
    // next switch; null (and nothing changed) when the name makes no transition.
    SceneTransition* setTransition(const std::string& name);
    // A scene made from the data's description of that name, registered under the registration
    // name (the description's name when empty); null when none is made, which the missing-scene
    // handler hears of.
    Scene* createSceneByClass(const std::string& name, const std::string& registrationName);
    // Told the name of every scene the data could not make: the game asked for a scene to show
    // and will have none. The application ends the game there.
    using MissingSceneHandler = std::function<void(const std::string& name)>;
    void setMissingSceneHandler(MissingSceneHandler handler) { m_MissingSceneHandler = std::move(handler); }
    // The same for dialogs: a scene tells of every dialog it was asked for and could not make (the
    // game would go on without a dialog it must show).
    void setMissingDialogHandler(MissingSceneHandler handler) { m_MissingDialogHandler = std::move(handler); }
    void reportMissingDialog(const std::string& name)
    {
        if (m_MissingDialogHandler)
            m_MissingDialogHandler(name);
    }
    // Names the scene, keeps it, links it under the scenes node and its animation root under the
    // manager's.
    void registerScene(Scene* scene, const std::string& name);
    // Sets the scene's removed flag and drops it from the list; the manager's own references stay.
    void removeScene(Scene* scene);
    void setPendingScene(Scene* scene);
    // The first registered scene of exactly that node name; null when none.
    Scene* getScene(const std::string& name) const;
    // setPendingScene with getScene: a name of no scene clears the pending scene.
    void gotoSceneByName(const std::string& name);

    // The scene in the current slot itself: a playing transition, not its target.
    Scene* getCurrentSlot() const { return m_CurrentScene.get(); }
    Scene* getPendingScene() const { return m_PendingScene.get(); }
    Scene* getPreviousScene() const { return m_PreviousScene.get(); }
    SceneTransition* getTransition() const { return m_Transition.get(); }
    GameNode* getScenesNode() const { return m_ScenesNode.get(); }
    const std::shared_ptr<ModifierRoot>& getModifierRoot() const { return m_ModifierRoot; }
    const VQVector<SmartPtr<Scene>>& getScenes() const { return m_Scenes; }
    DataManager* getDataManager() const { return m_DataManager; }
    void setDataManager(DataManager* dataManager) { m_DataManager = dataManager; }
    // The frame task that runs after the frame's ticks, right before the draw: every scene keeps
    // its shown modal dialogs above what was linked to it after them (Scene::keepDialogsOnTop).
    iTask& getDialogOrderTask() { return m_DialogOrder; }

private:
    class DialogOrderTask : public iTask {
    public:
        explicit DialogOrderTask(SceneManager& manager) : m_Manager(manager) {}
        void run(int elapsedMs) override;

    private:
        SceneManager& m_Manager;
    };

    // The globals "scenes" and the functions of `vqx` (SceneManagerLua.cpp).
    void publishLuaFunctions();

    LuaState* m_LuaState;
    DataManager* m_DataManager;
    ObjectFactory* m_ObjectFactory;
    VQVector<SmartPtr<Scene>> m_Scenes;
    SmartPtr<Scene> m_PreviousScene;
    SmartPtr<Scene> m_CurrentScene;
    SmartPtr<Scene> m_PendingScene;
    SmartPtr<GameNode> m_ScenesNode;
    std::shared_ptr<ModifierRoot> m_ModifierRoot;
    SmartPtr<SceneTransition> m_Transition;
    MissingSceneHandler m_MissingSceneHandler;
    MissingSceneHandler m_MissingDialogHandler;
    // The published functions hold this weakly: called after the manager is gone, they do nothing.
    std::shared_ptr<SceneManager*> m_Self;
    DialogOrderTask m_DialogOrder{*this};
};

} // namespace VQ2
