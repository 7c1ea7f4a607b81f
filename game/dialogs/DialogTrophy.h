#pragma once

#include "dialogs/DialogFarwander.h"

// The notice of a trophy won; closing it lets the scripts show the next one not yet seen.
class DialogTrophy : public DialogFarwander {
public:
    using DialogFarwander::DialogFarwander;
    ~DialogTrophy() override;

    // Fades in.
    void onShow() override { onShowWithFade(); }
    // "startStarTwinkling" and "Close new trophy dialog".
    void handleEvent(const std::string& command, void* data) override;

    // The Lua class "DialogTrophy" on "DialogFarwander".
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<DialogTrophy>;
};
