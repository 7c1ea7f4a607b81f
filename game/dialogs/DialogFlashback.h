#pragma once
// The dialogs at the end of a flashback run: the run's statistics (another run or the main menu),
// the unlock notice, and the offer to share the results online.

#include "dialogs/DialogFarwander.h"

#include <string>

class DialogFlashbackStats : public DialogFarwander {
public:
    static constexpr const char* kPlayAgain = "ReplayLevel_Flashback";
    static constexpr const char* kMainMenu = "GoToMainMenuFromReplay";

    using DialogFarwander::DialogFarwander;
    ~DialogFlashbackStats() override;

    void handleEvent(const std::string& command, void* data) override;

    // What starts the next run: the score screen's start of a flashback game, a scene above the
    // dialogs, which the game's class registration plugs in here. Without it the command does
    // nothing.
    static void setRunStarter(bool (*starter)());

    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<DialogFlashbackStats>;
};

// A notice that only closes.
class DialogFlashbackUnlock : public DialogFarwander {
public:
    static constexpr const char* kClose = "CloseFlashbackUnlock";

    using DialogFarwander::DialogFarwander;
    ~DialogFlashbackUnlock() override;

    void handleEvent(const std::string& command, void* data) override;

    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<DialogFlashbackUnlock>;
};

class DialogShareHS_OnLine : public DialogFarwander {
public:
    static constexpr const char* kMainMenu = "BlitzGoBackToMainMenu";
    static constexpr const char* kHighScores = "ShowSceneHighScores";
    static constexpr const char* kShareSwitch = "SWITCH_SHARE_BEST_TIMES";
    // The close kinds the play scene passes.
    static constexpr int kCloseToMainMenu = 5;
    static constexpr int kCloseToHighScores = 6;

    using DialogFarwander::DialogFarwander;
    ~DialogShareHS_OnLine() override;

    // The switch shows whether best times are shared now.
    void onShow() override;

    // The close button leads to the main menu (kind 5), to the score screen (kind 6) or, for any
    // other kind, nowhere; it is enabled either way.
    void setCloseCommand(int kind);
    void handleEvent(const std::string& command, void* data) override;

    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<DialogShareHS_OnLine>;
};
