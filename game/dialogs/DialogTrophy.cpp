/*
 * Answers the close command by fading the notice out and then calling a global Lua function, which
 * decides what follows.
 */
#include "dialogs/DialogTrophy.h"

#include "app/Application.h"
#include "gui/Scene.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"

DialogTrophy::~DialogTrophy() = default;

void DialogTrophy::handleEvent(const std::string& command, void* data)
{
    if (command == kTwinkleCommand) {
        DialogFarwander::handleEvent(command, data);
    } else if (command == "Close new trophy dialog") {
        hideWithFade();
        VQ2::Application* application = VQ2::getApplication();
        // Without a Lua state the notice still fades out, but no script is called.
        if (application && application->getLuaState())
            application->getLuaGlobal("checkForMoreGottenButNotSeenTrophies").call0();
    }
}

VQ2::LuaVar DialogTrophy::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<DialogFarwander>(state, "DialogTrophy", "DialogFarwander");
}
