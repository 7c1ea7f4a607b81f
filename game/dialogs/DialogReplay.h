#pragma once

#include "dialogs/DialogFarwander.h"

#include <string>

// After a story or bonus level that ran out of time: replay it or go back to the map, with the
// play-untimed switch kept in the player's profile.
class DialogReplay : public DialogFarwander {
public:
    static constexpr const char* kReplayStory = "ReplayLevel_Typical";
    static constexpr const char* kReplayBonus = "ReplayLevel_Bonus";
    static constexpr const char* kGoToMap = "GoToMapFromReplay";

    using DialogFarwander::DialogFarwander;
    ~DialogReplay() override;

    // Shows without fading in; the switch shows the player's play-untimed flag.
    void onShow() override;
    // The replay button's command: kReplayStory or kReplayBonus.
    void setReplayCommand(const std::string& command);
    void handleEvent(const std::string& command, void* data) override;

    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<DialogReplay>;

private:
    void storePlayUntimed();
    // Replays the current play scene's location in the mode; nothing when the current scene is
    // not a play scene.
    void replay(int mode);
};

// The monocle bonus notice; closing it sends the play scene back to the map.
class DialogMonocle : public DialogFarwander {
public:
    static constexpr const char* kClose = "CloseMonocle";

    using DialogFarwander::DialogFarwander;
    ~DialogMonocle() override;

    void handleEvent(const std::string& command, void* data) override;

    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<DialogMonocle>;
};
