#pragma once

#include "dialogs/DialogFarwander.h"

#include <functional>
#include <string>

namespace VQ2 {
class Scene;
}

// The tutorial message box: a header, a message and a close button showing one numbered
// tutorial. It records the tutorial as seen in the current player's profile, keeps the
// show-tutorials switch in step with the profile, and on closing tells the play scene (or the
// map) which tutorial was closed. Several blueprints use it; their close buttons send different
// commands.
class DialogTutorial : public DialogFarwander {
public:
    static constexpr const char* kClose = "TutorialClose";
    static constexpr const char* kCloseFirstSceneStart = "TutorialClose_FirstScene_Start";
    static constexpr const char* kCloseFirstSceneEnd = "TutorialClose_FirstScene_End";
    static constexpr const char* kCloseSecondSceneHints = "TutorialClose_SecondScene_Hints";
    static constexpr const char* kSwitchClicked = "ClickedShowTutorialSwitch";
    static constexpr const char* kCloseInitial = "CloseInitialTutorial";
    static constexpr const char* kCloseEndGame = "CloseEndGameTutorial";
    // Closing this one on the map flies the star into bonus mode.
    static constexpr int kBonusModeTutorial = 10;
    // Recorded as seen by the end-game close, whatever the dialog shows.
    static constexpr int kEndGameTutorial = 13;

    using DialogFarwander::DialogFarwander;
    ~DialogTutorial() override;

    // The dialog's keys; then the show-tutorials switch, when the blueprint has one, shows the
    // current player's flag.
    void loadFromProperties(const VQ2::PropertyNode* node) override;
    // Fades in.
    void onShow() override { onShowWithFade(); }
    // The close commands, the switch, and "startStarTwinkling"; others are ignored.
    void handleEvent(const std::string& command, void* data) override;

    // Shows tutorial t: records it as seen for the current player and fills in its texts.
    // Tutorial 9 and 11 have message keys of their own and show their headers.
    void setTutorial(int tutorial);
    // The number the dialog reports when it closes, written without the texts or the seen flag
    // (the map writes its tutorials' numbers this way).
    void setNumber(int tutorial) { m_tutorialNumber = tutorial; }
    int getNumber() const { return m_tutorialNumber; }

    // The message key of tutorial t, and its header key.
    static std::string messageKey(int tutorial);
    static std::string headerKey(int tutorial);
    // Records tutorial t as seen for the current player; nothing outside 1-19 or without one.
    static void markSeen(int tutorial);

    // The Lua class "DialogTutorial" on "DialogFarwander".
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<DialogTutorial>;

    // The map's star flight into bonus mode, run on the scene where the bonus-mode tutorial
    // closes. The map scene installs it; the dialog lies below the scenes and cannot name it.
    using BonusModeSwitch = std::function<void(VQ2::Scene* scene)>;
    static void setBonusModeSwitch(BonusModeSwitch bonusModeSwitch);

protected:
    virtual void switchMapToBonusMode(VQ2::Scene* map);

private:
    int m_tutorialNumber = 0;
};
