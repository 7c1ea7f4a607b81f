#pragma once

#include "core/SmartPtr.h"
#include "core/VQVector.h"
#include "gui/Dialog.h"
#include "scene/Modifier.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

#include <memory>
#include <string>

namespace VQ2 {

class ModifierRoot;

// One screen of the game: a dialog that the scene manager shows, makes interactive and puts away
// again. It goes through four states (0 new, 1 initialised, 2 shown without input, 3 active) with
// a Lua and a native hook at each step, makes its components the first time it is used, keeps
// the dialogs made for it, and runs its animations under a root of its own that is paused while
// it is not shown. The game's scenes and the transitions derive from it.
class Scene : public Dialog {
public:
    enum State { kNew = 0, kInitialized = 1, kShown = 2, kActive = 3 };

    // The owner is the scene manager (the class registry gives the application's) or null; with
    // one, the scene's animation root hangs paused under the manager's root.
    explicit Scene(SceneManager* owner = nullptr);
    ~Scene() override;

    // A scene has no XML keys of its own when loaded: its "scenecomponents" are read when it is
    // first used.
    void loadFromProperties(const PropertyNode* node) override;
    // The dialog's keys, then "sceneComponents", "onInitialize", "onActivate", "onDeactivate".
    void set(const LuaVar& table) override;
    // Showing a scene activates it; hiding deactivates it.
    void show() override { activate(); }
    void hide() override { deactivate(); }

    // Initialises when needed, then shows the scene without giving it input (1 -> 2); it stays
    // invisible and suspended if it was.
    virtual void activate();
    // Input off, Lua "onDeactivate", onDeactivate, then hidden, suspended and its animations paused,
    // with the dialog's hide part (2 -> 1; from 3 both halves run).
    virtual void deactivate();
    // Asked when the window is to be closed; true cancels the close.
    virtual bool onCloseRequest() { return false; }
    virtual void onInitialize() {}
    virtual void onActivate() {}
    virtual void onDeactivate() {}

    // First use (only in state 0): components from Lua and XML, Lua "onInitialize", onInitialize.
    void initialize();
    // activate, then visible, running and interactive, Lua "onActivate", onActivate (2 -> 3).
    void callOnActivate();
    // Input off, Lua "onDeactivate", onDeactivate (3 -> 2); the scene stays visible and animated.
    void callOnDeactivate();

    // A dialog made from the data's "dialogs" description of that name, named so and kept in the
    // scene's list; neither linked nor shown. Null when the description is missing or makes no
    // dialog, which the scene manager's missing-dialog handler hears of: the game would go on
    // without a dialog it must show.
    Dialog* createDialogByName(const std::string& name);
    // The same for a dialog the game can do without (a tutorial's): null, and nothing said, when
    // the data makes none.
    Dialog* createOptionalDialog(const std::string& name);
    // Keeps the dialog in the scene's list (one reference each time).
    void keepDialog(Dialog* dialog);
    // The first kept dialog of that node name; null when none.
    Dialog* getDialog(const std::string& name) const;
    // Links the dialog as the scene's last child and shows it.
    void showDialog(Dialog* dialog);
    // Hides the dialog, sets its removed flag and drops it from the list.
    void closeDialog(Dialog* dialog);
    // Moves the scene's shown modal dialogs, oldest first, after every other child that was
    // linked after one of them: nothing draws over a modal dialog (or takes its input) but the
    // dialog itself.
    void keepDialogsOnTop();
    // A string names a kept dialog; any other value is taken when its object is a dialog.
    Dialog* resolveDialog(const LuaVar& value) const;
    // A new unnamed group under the scene's animation root.
    ModifierPtr newModifierGroup();

    int getState() const { return m_State; }
    const std::shared_ptr<ModifierRoot>& getModifierRoot() const { return m_ModifierRoot; }
    const VQVector<SmartPtr<Dialog>>& getDialogs() const { return m_Dialogs; }

    // The Lua class "Scene", base "Dialog"; it has no methods of its own.
    static LuaVar registerLuaClass(LuaState* state);

    using _Factory = DialogFactory<Scene>;

    // Clears selfInputActive, dropping the transient input state when it was set.
    void dropOwnInput();
    // The same, and childrenInputActive off.
    void dropInput();

protected:
    int m_State = kNew;
    VQVector<SmartPtr<Dialog>> m_Dialogs;
    std::shared_ptr<ModifierRoot> m_ModifierRoot;

private:
    // The per-object Lua functions "createDialog" and "openDialog".
    void publishLuaFunctions();
};

// Registers the Lua class of that name on its base's, registering the base's class first when it
// does not exist yet.
template <typename Base> LuaVar registerLuaClassOn(LuaState* state, const char* name, const char* baseName)
{
    if (!state || !state->rawState())
        return LuaVar();
    if (!ObjectFactory::luaClassExists(state, baseName))
        Base::registerLuaClass(state);
    return ObjectFactory::registerLuaClass(state, name, baseName);
}

// A new group of that name under the scene's animation root; empty without a scene.
ModifierPtr addModifierGroupToScene(Scene* scene, const std::string& name);

} // namespace VQ2
