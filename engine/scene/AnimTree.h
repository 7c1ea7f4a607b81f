#pragma once

#include "scene/ModifierRoot.h"
#include "script/Factory.h"

#include <functional>

namespace VQ2 {

class LuaState;

// The application's animation tree: the one root under which every running animation hangs.
// Each frame it raises its tick counter and runs the tick protocol over its children; after
// drawing, the purge drops what was cancelled or finished. It also holds the state with which
// node animations are built step by step.
class AnimTree : public ModifierRoot {
public:
    AnimTree();
    ~AnimTree() override;

    // The tree takes no settings.
    void loadFromProperties(const std::shared_ptr<PropertyNode>& node) override;
    void setup(const LuaVar& table) override;

    // The frame step of the tick task: nothing while paused, else the counter goes up by one and
    // the children are ticked with it. Gives the pass's result (-1 while anything runs).
    int frameStep(int ms);
    int getTickCounter() const { return m_TickCounter; }
    void setTickCounter(int counter) { m_TickCounter = counter; }

    // Finishes everything below m (m itself is not finished).
    void complete(const ModifierPtr& m);
    void completeAll();

    // Node-animation builder.
    void beginSequence(const std::string& name, const ModifierPtr& group);
    void beginSimultaneous();
    void endSimultaneous(SmartPtr<GameNode> node);
    ModifierPtr addToAnimation(SmartPtr<GameNode> node, const ModifierPtr& m, int duration);
    const ModifierPtr& getCurrentStep() const { return m_CurrentStep; }
    void setCurrentStep(const ModifierPtr& step) { m_CurrentStep = step; }
    bool isBlockOpen() const { return m_BlockOpen; }

    // The modifier root of a scene given from Lua, for `anim.animation`; empty when the value is
    // no scene. Scenes plug themselves in here.
    using SceneRootLookup = std::function<std::shared_ptr<ModifierRoot>(const LuaVar& scene)>;
    static void setSceneRootLookup(SceneRootLookup lookup);
    static std::shared_ptr<ModifierRoot> sceneRootOf(const LuaVar& scene);
    // The modifier root of the scene manager's current scene (during a transition, the
    // transition scene); empty when there is none. The scene manager plugs itself in here.
    using CurrentSceneRootLookup = std::function<std::shared_ptr<ModifierRoot>()>;
    static void setCurrentSceneRootLookup(CurrentSceneRootLookup lookup);
    static std::shared_ptr<ModifierRoot> currentSceneRoot();

    // Made by name through the class registry ("AnimTree"); the tree takes no settings from a
    // node or a table.
    class _Factory : public SharedFactory {
    public:
        explicit _Factory(LuaState* state) : m_LuaState(state) {}
        static std::shared_ptr<SharedFactory> make(LuaState* state);
        // The class's own registration: its bases first, then the class and its functions.
        void registerLuaClass(LuaState* state) override { AnimTree::registerLuaClass(state); }
        std::shared_ptr<BaseObject> createFromTable(const LuaVar& table) override;
        std::shared_ptr<BaseObject> createFromNode(AbstractProperty* property) override;
        LuaState* getLuaState() const { return m_LuaState; }

    private:
        LuaState* m_LuaState;
    };

    // The Lua class "AnimTree" (with its bases) and the functions of `vqx` and `anim`.
    static void registerLuaClass(LuaState* state);
    static void registerLuaFunctions(LuaState* state);
    // Stores the tree's peer as `anim.animtree` (the table is made when missing).
    static void publishTree(LuaState* state, const std::shared_ptr<AnimTree>& tree);

private:
    void completeBelow(Modifier* m);

    int m_TickCounter = 0;
    ModifierPtr m_CurrentStep;
    bool m_BlockOpen = false;
    ModifierPtr m_BlockLast;
    int m_BlockLongest = 0;
};

// Drops, recursively, every modifier below m that was removed, or that finished and may go;
// their successors take their places. Roots stay unless removed.
void purgeModifiers(const ModifierPtr& m);

// Helpers on the application's tree; each does nothing (or gives an empty pointer) without it.
ModifierPtr findAnimation(const std::string& name);
void cancelAnimationsNamed(const std::string& name);
void completeModifier(const ModifierPtr& m);
// A new group of that name below the root (it runs at once); empty without a root.
ModifierPtr addModifierGroupToRoot(const std::shared_ptr<ModifierRoot>& root, const std::string& name);
// The same below the current scene's root; empty without a current scene.
ModifierPtr addModifierGroupToCurrentScene(const std::string& name);

} // namespace VQ2
