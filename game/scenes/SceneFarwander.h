#pragma once

#include "gui/Scene.h"
#include "profile/GameClassFactory.h"

// The base of the game's own scenes: a hidden game scene leaves the scene manager, so that every
// visit builds it anew, and closing the window opens the quit dialog instead of ending the game.
class SceneFarwander : public VQ2::Scene {
public:
    using VQ2::Scene::Scene;

    // Removes the scene from the application's scene manager.
    void onHide() override;
    // Opens "DIALOG_QUIT" on the current scene (once) and keeps the window open.
    bool onCloseRequest() override;

    // The quit question: the application's showQuitDialog, above the scenes, which the game's
    // class registration plugs in here. A button callback; nothing before one is plugged in.
    static void setQuitQuestion(void (*open)(VQ2::BaseObject* target, VQ2::BaseObject* sender));
    static void showQuitQuestion(VQ2::BaseObject* target, VQ2::BaseObject* sender);

    // The Lua class "SceneFarwander" on "Scene".
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);

    using _Factory = GameClassFactory<SceneFarwander>;
};
