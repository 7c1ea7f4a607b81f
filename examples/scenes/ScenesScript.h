#pragma once
// What the scenes example adds to the engine, shared by its runner and by the test that runs its
// scenes: the native scene class QuitAskingScene, the functions its script calls (say(text),
// quit() and closeDialog(dialog)), and the start that runs the script's createScenes.

#include "common/ScriptedExample.h"

#include "app/Application.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "gui/SceneTransition.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"
#include "script/ObjectFactory.h"

#include <functional>
#include <string>

namespace ScenesExample {

// A scene as the game's are: it asks with the dialog DIALOG_QUIT before the window closes, puts
// away the scene that a plain switch left shown, and leaves the scene manager once it is put away,
// so that it is made anew on the next visit.
class QuitAskingScene : public VQ2::Scene {
public:
    explicit QuitAskingScene(VQ2::SceneManager* owner) : VQ2::Scene(owner) {}

    bool onCloseRequest() override
    {
        if (!getDialog("DIALOG_QUIT"))
            showDialog(createDialogByName("DIALOG_QUIT"));
        return true;
    }
    void onActivate() override
    {
        VQ2::SceneManager* manager = getOwner();
        VQ2::Scene* previous = manager ? manager->getPreviousScene() : nullptr;
        // A transition puts its scenes away itself.
        if (previous && previous != this && previous->getState() == kShown &&
            !dynamic_cast<VQ2::SceneTransition*>(previous))
            previous->deactivate();
    }
    void onHide() override
    {
        if (getOwner())
            getOwner()->removeScene(this);
    }

    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state)
    {
        return VQ2::registerLuaClassOn<VQ2::Scene>(state, "QuitAskingScene", "Scene");
    }
};

inline void registerFactories(VQ2::ObjectFactory& registry)
{
    registry.registerFactory("QuitAskingScene", VQ2::DialogFactory<QuitAskingScene>::make(nullptr));
}

// Publishes the script's functions, runs the script and its createScenes.
inline void start(VQ2::Application& application, VQ2::LuaState& lua, std::function<void(std::string)> say)
{
    using namespace VQ2;
    Examples::publishSay(lua, std::move(say));
    LuaVar globals = lua.getGlobals();
    LuaState::pushWrapper(&lua, std::function<void()>([&application] { application.setRunning(false); }));
    globals["quit"].assignFromStack();
    // A dialog is closed by the scene that shows it.
    LuaState::pushWrapper(&lua, std::function<void(Dialog*)>([](Dialog* dialog) {
        if (auto* scene = dynamic_cast<Scene*>(dialog ? dialog->getParent() : nullptr))
            scene->closeDialog(dialog);
    }));
    globals["closeDialog"].assignFromStack();
    lua.doFile("scripts/scenes.lua");
    const LuaVar createScenes = globals.getField("createScenes");
    if (createScenes.isCallable())
        createScenes.callWith();
}

} // namespace ScenesExample
