#pragma once

#include "dialogs/DialogFarwander.h"

// The main menu's extras: the credits, and a more-games button when the settings offer one.
class DialogExtras : public DialogFarwander {
public:
    using DialogFarwander::DialogFarwander;
    ~DialogExtras() override;

    // The more-games components and address when "showmoregames" is set, else no such button.
    void onShow() override;
    // The sound's mute flag is lifted.
    void onHide() override;
    // "startStarTwinkling", "OPEN_CREDITS_DIALOG" and "CloseDialog".
    void handleEvent(const std::string& command, void* data) override;

    // The Lua class "DialogExtras" on "DialogFarwander".
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<DialogExtras>;
};
