/*
 * Turns the button commands of the three dialogs that end a flashback run into actions: starting
 * another run, leaving for the main menu or the high scores, or just closing. Each handleEvent
 * replaces the inherited one, so each has to pass the twinkle command on itself. The share dialog
 * copies the online-scores setting into its switch on showing and writes it back when the switch's
 * command arrives. The run starter is one pointer shared by all statistics dialogs and must be
 * plugged in before the replay command can act.
 */
#include "dialogs/DialogFlashback.h"

#include "app/Application.h"
#include "dialogs/FrontEnd.h"
#include "gui/Button.h"
#include "gui/SceneManager.h"
#include "gui/Switch.h"
#include "profile/FarwanderGameSettings.h"
#include "resources/ResourceManager.h"

namespace {

bool (*flashbackRunStarter)() = nullptr;

// The main menu anew, with its sections queued.
void gotoMainMenu()
{
    FrontEnd::startLoading("shared_selection_map");
    VQ2::SceneManager* manager = FrontEnd::sceneManager();
    VQ2::Scene* menu = manager ? manager->createSceneByClass("SCENE_SELECTION", std::string()) : nullptr;
    FrontEnd::startLoading("sceneselection");
    // Both sections are asked for before this check, so they are queued even when no menu could be
    // made; no scene change is requested then.
    if (!manager || !menu)
        return;
    manager->setTransition("TRANSITION_DEFAULT");
    manager->setPendingScene(menu);
}

// The game's settings, which hold whether best times are shared.
FarwanderGameSettings* shareSettings()
{
    // The result is null without an application, without settings or with settings of another
    // type, so callers test it before use.
    VQ2::Application* application = VQ2::getApplication();
    return dynamic_cast<FarwanderGameSettings*>(application ? application->getGameSettings() : nullptr);
}

} // namespace

DialogFlashbackStats::~DialogFlashbackStats() = default;

void DialogFlashbackStats::setRunStarter(bool (*starter)())
{
    flashbackRunStarter = starter;
}

VQ2::LuaVar DialogFlashbackStats::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<DialogFarwander>(state, "DialogFlashbackStats", "DialogFarwander");
}

void DialogFlashbackStats::handleEvent(const std::string& command, void*)
{
    // twinkleStar schedules the next twinkle command, so without this branch the chain would end
    // at the first one.
    if (command == kTwinkleCommand)
        twinkleStar();
    else if (command == kPlayAgain && flashbackRunStarter)
        flashbackRunStarter();
    else if (command == kMainMenu)
        gotoMainMenu();
}

// ---------------------------------------------------------------------------------------------

DialogFlashbackUnlock::~DialogFlashbackUnlock() = default;

VQ2::LuaVar DialogFlashbackUnlock::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<DialogFarwander>(state, "DialogFlashbackUnlock", "DialogFarwander");
}

void DialogFlashbackUnlock::handleEvent(const std::string& command, void*)
{
    if (command == kTwinkleCommand)
        twinkleStar();
    else if (command == kClose)
        hideWithFade();
}

// ---------------------------------------------------------------------------------------------

DialogShareHS_OnLine::~DialogShareHS_OnLine() = default;

VQ2::LuaVar DialogShareHS_OnLine::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<DialogFarwander>(state, "DialogShareHS_OnLine", "DialogFarwander");
}

void DialogShareHS_OnLine::onShow()
{
    DialogFarwander::onShow();
    const FarwanderGameSettings* settings = shareSettings();
    // When the switch or the settings are missing, the switch keeps the state it was built with.
    if (auto* share = dynamic_cast<VQ2::Switch*>(findChild(kShareSwitch, true)); share && settings)
        share->setChecked(settings->getOnlineScores());
}

void DialogShareHS_OnLine::setCloseCommand(int kind)
{
    auto* button = dynamic_cast<VQ2::Button*>(findChild("BUTTON_CLOSE_FLASHBACKHIGHSCORES", true));
    if (!button)
        return;
    // Kind 5 sets "BlitzGoBackToMainMenu" and kind 6 "ShowSceneHighScores", the same constants
    // handleEvent compares with.
    button->setCommand(kind == kCloseToMainMenu ? kMainMenu : kind == kCloseToHighScores ? kHighScores : "");
    button->setEnabled(true);
}

void DialogShareHS_OnLine::handleEvent(const std::string& command, void*)
{
    if (command == kTwinkleCommand) {
        twinkleStar();
    } else if (command == kMainMenu) {
        // hideWithFade starts the fade and returns, so the menu is requested while this dialog is
        // still fading out.
        hideWithFade();
        gotoMainMenu();
    } else if (command == kShareSwitch) {
        FarwanderGameSettings* settings = shareSettings();
        const auto* share = dynamic_cast<VQ2::Switch*>(findChild(kShareSwitch, true));
        if (settings && share)
            settings->setOnlineScores(share->isChecked());
    } else if (command == kHighScores) {
        hideWithFade();
        FrontEnd::switchToNewScene("SCENE_FLASHBACKHIGHSCORES", "TRANSITION_DEFAULT");
    }
}
