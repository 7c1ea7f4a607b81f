#pragma once
// The world map, between the main menu and the levels: one character button per sleeper of the
// story and one bonus button per bonus level, the choice of a character (story mode) or a bonus
// level (bonus mode), the switch between the two modes, the map's tutorials, and the start of the
// chosen level. Its concerns are spread over three files:
//   SceneMap.cpp       showing, activation, selection, the string events
//   SceneMapModes.cpp  the mode switch, the star flight into bonus mode, the tutorials
//   SceneMapStart.cpp  preloading the selected level's sections and starting it

#include "core/SmartPtr.h"
#include "core/VQVector.h"
#include "gui/CursorRequest.h"
#include "scenes/SceneFarwander.h"

#include <memory>
#include <string>

namespace VQ2 {
class Button;
class Dialog;
class Label;
class Modifier;
} // namespace VQ2

class BonusButton;
class FarwanderPlayer;
class SleeperButton;

class SceneMap : public SceneFarwander {
public:
    static constexpr int kModeStory = 1;
    static constexpr int kModeBonus = 2;
    static constexpr int kBonusTimeLimitMs = 240400;
    // Tutorials the map opens: choosing a character, switching to bonus mode, the deja vu unlock.
    static constexpr int kSelectionTutorial = 3;
    static constexpr int kBonusModeTutorial = 10;
    static constexpr int kDejaVuTutorial = 12;
    // Where the star of the bonus-mode tutorial flies, and where its arrow points.
    static constexpr float kStarTargetX = 919.0f, kStarTargetY = 733.0f;
    static constexpr float kBonusArrowX = 895.0f, kBonusArrowY = 621.0f;

    explicit SceneMap(VQ2::SceneManager* owner = nullptr);
    ~SceneMap() override;

    // Builds the map for the current player: buttons, selections, the first preload.
    void onShow() override;
    // Unlocks a character when none is playable, then the clouds, the oval and the intro.
    void onActivate() override;
    // Stops the bonus button's burst, leaves the scene manager and lets the map's section go.
    void onHide() override;
    void handleEvent(const std::string& command, void* sender) override;

    // --- selection
    // A click on a character: the selected one starts its level; leaving a story in progress is
    // asked first; otherwise the character becomes the selection and its level is preloaded.
    void selectCharacter(VQ2::SmartPtr<SleeperButton> previous, SleeperButton* clicked, bool skipPreload);
    void selectBonus(VQ2::SmartPtr<BonusButton> previous, BonusButton* clicked, bool skipPreload);
    // The yes answer of "DIALOG_EXIT_STORYMODE": the story in progress starts again from nothing.
    void confirmExitStoryMode();
    // One nesting cloud grows, resets and fades in again, for as long as the map lives.
    void animateNestingCloud(VQ2::GameNode* cloud, bool restart, bool alternative);

    // --- story and bonus mode, tutorials (SceneMapModes.cpp)
    bool isBonusModeAvailable() const;
    void updateBonusModeButton();
    void switchMode();
    // The star of the bonus-mode tutorial flies to the mode button, then the mode switches.
    static void switchToBonusMode(SceneMap* map);
    void showTutorials();
    void showSelectionTutorial();
    void showBonusModeTutorial();
    void showDejaVuUnlock();
    void pointTutorialArrow();

    // --- starting a level (SceneMapStart.cpp)
    void preloadLevel(int sleeper);
    void preloadSelected();
    void unloadGroups();
    // Starts the level at the location (a story in progress continues where it stands instead);
    // a location outside the table starts nothing and is logged.
    void startLevel(const std::string& location, bool bonus);
    // The location a start would play: the story's current location, else the one given.
    std::string levelToPlay(const std::string& location, bool bonus) const;

    // The Lua class "SceneMap" on "SceneFarwander".
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<SceneMap>;

    VQ2::CursorRequest m_waitCursor;
    VQ2::SmartPtr<VQ2::GameNode> m_tutorialArrow;
    VQ2::SmartPtr<VQ2::Button> m_playButton;
    VQ2::SmartPtr<VQ2::Button> m_continueButton;
    VQ2::SmartPtr<VQ2::Button> m_bonusPlayButton;
    VQ2::SmartPtr<VQ2::Dialog> m_dejaVuDialog;
    VQ2::SmartPtr<VQ2::GameNode> m_regularModeMessage;
    VQ2::VQVector<VQ2::SmartPtr<SleeperButton>> m_characterButtons;
    VQ2::SmartPtr<SleeperButton> m_selectedCharacter;
    VQ2::SmartPtr<BonusButton> m_selectedBonus;
    std::shared_ptr<VQ2::Modifier> m_switchAnimation;
    VQ2::SmartPtr<VQ2::GameNode> m_backgroundAlt;
    VQ2::SmartPtr<VQ2::GameNode> m_background;
    bool m_bonusMode = false;
    bool m_openInBonusMode = false;
    VQ2::VQVector<std::string> m_preloadedGroups;
    VQ2::SmartPtr<SleeperButton> m_pendingCharacter;
    // The sections the last level start loaded for the play scene (they are the play scene's).
    VQ2::VQVector<std::string> m_levelGroups;

private:
    // Scene input: both flags, or only the children's (the steps of the chains).
    void inputOn();
    void childrenInput(bool on);
    void activateWaitCursor();
    void withdrawWaitCursor();
    // The named node anywhere below the map; null when the data lacks it.
    VQ2::GameNode* node(const std::string& name) const;
    // The tutorial dialog of that name with its number, on the current scene, marked seen; input
    // comes back in every case. The dialog shown; null when the data makes none.
    VQ2::Dialog* openTutorial(const std::string& name, int tutorial, VQ2::Dialog* made = nullptr);
    void startStory();
    void startBonus();
};
