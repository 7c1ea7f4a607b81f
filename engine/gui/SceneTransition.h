#pragma once

#include "core/WeakPtr.h"
#include "gui/Scene.h"

namespace VQ2 {

// A short-lived scene that the scene manager shows between the scene it leaves and the one it
// goes to, for one switch only. It puts the old scene away, starts the new one and at its end
// makes the new one the manager's pending scene, which ends the transition in the next frame.
// It refers to both scenes weakly: the manager keeps them alive.
class SceneTransition : public Scene {
public:
    explicit SceneTransition(SceneManager* owner);
    ~SceneTransition() override;

    // The dialog's (or scene's) reader, then "wait".
    void loadFromProperties(const PropertyNode* node) override;
    void set(const LuaVar& table) override;
    // The scene left loses its own input when the manager shows the transition.
    void onShow() override;

    virtual void setScenes(Scene* from, Scene* to);
    // Puts the scene left away and shows the target (for derived transitions' animation steps).
    virtual void swapScenes();
    // The target becomes the owner's pending scene (none when it is gone); only the first call
    // acts, so that a transition left without a target cannot undo a switch asked for later.
    virtual void finish();

    SmartPtr<Scene> getFrom() const { return m_From.lock(); }
    SmartPtr<Scene> getTo() const { return m_To.lock(); }
    bool getWait() const { return m_Wait; }
    void setWait(bool wait) { m_Wait = wait; }

    // Whether the target may come in: not waiting, no loader, a loader that has nothing queued,
    // or a loader thread that is not running (nothing will ever empty its queue then).
    bool loadingAllows() const;

    // The Lua class "SceneTransition", base "Scene".
    static LuaVar registerLuaClass(LuaState* state)
    {
        return registerLuaClassOn<Scene>(state, "SceneTransition", "Scene");
    }

protected:
    // A key of milliseconds of the property node, when it is there.
    static void readMilliseconds(const PropertyNode& node, const char* key, int& out);

    WeakPtr<Scene> m_From;
    WeakPtr<Scene> m_To;
    bool m_Wait = true;
    bool m_Finished = false;
};

} // namespace VQ2
