/*
 * Handles the commands of two dialogs, one offering a replay and one showing a notice before the
 * return to the map. Commands arrive as strings in handleEvent. The replay dialog first copies its
 * switch into the player's profile, then calls the map script or builds a new game scene for the
 * same location and makes it pending. The notice fades out and passes an event on to the current
 * scene. Both get the scene manager through one helper that gives null when there is no
 * application.
 */
#include "dialogs/DialogReplay.h"

#include "app/Application.h"
#include "dialogs/FrontEnd.h"
#include "dialogs/GameScript.h"
#include "dialogs/iLevelStart.h"
#include "dialogs/iPlayScene.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "gui/Switch.h"
#include "profile/FarwanderPlayer.h"
#include "resources/ResourceManager.h"

namespace {

VQ2::SceneManager* replaySceneManager()
{
    VQ2::Application* application = VQ2::getApplication();
    return application ? application->getSceneManager() : nullptr;
}

} // namespace

DialogReplay::~DialogReplay() = default;

VQ2::LuaVar DialogReplay::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<DialogFarwander>(state, "DialogReplay", "DialogFarwander");
}

void DialogReplay::onShow()
{
    DialogFarwander::onShow();
    const FarwanderPlayer* player = FrontEnd::currentPlayer();
    if (auto* untimed = dynamic_cast<VQ2::Switch*>(findChild("SWITCH_PLAY_UNTIMED", true)))
        untimed->setChecked(player && player->m_playUntimed);
}

void DialogReplay::setReplayCommand(const std::string& command)
{
    // Looked up as a Sprite, so the node need not be a Button to receive the command.
    if (auto* button = dynamic_cast<VQ2::Sprite*>(findChild("BUTTON_REPLAY", true)))
        button->setCommand(command);
}

void DialogReplay::storePlayUntimed()
{
    FarwanderPlayer* player = FrontEnd::currentPlayer();
    const auto* untimed = dynamic_cast<VQ2::Switch*>(findChild("SWITCH_PLAY_UNTIMED", true));
    // Written only when both player and switch exist; a layout without the switch leaves the
    // stored choice untouched.
    if (player && untimed)
        player->m_playUntimed = untimed->isChecked();
}

void DialogReplay::handleEvent(const std::string& command, void*)
{
    if (command == kTwinkleCommand) {
        twinkleStar();
    } else if (command == kGoToMap) {
        storePlayUntimed();
        SceneScript::callGlobal("gotoMapScene");
    } else if (command == kReplayStory) {
        // Stored before the new scene starts, so that startAt already finds the new choice in the
        // profile.
        storePlayUntimed();
        replay(iPlayScene::kModeStory);
    } else if (command == kReplayBonus) {
        storePlayUntimed();
        replay(iPlayScene::kModeBonus);
    }
}

void DialogReplay::replay(int mode)
{
    VQ2::SceneManager* scenes = replaySceneManager();
    const auto* current = scenes ? dynamic_cast<const iPlayScene*>(scenes->getCurrentScene()) : nullptr;
    if (!current)
        return;
    // The location comes from the scene still running, before the new one is made.
    const std::string location = FarwanderPlayer::locationName(current->getLocationNumber());
    VQ2::Scene* made = scenes->createSceneByClass("SCENE_GAME", "");
    auto* next = dynamic_cast<iLevelStart*>(made);
    // A scene that cannot start a level is never made pending, so the current one goes on.
    if (!next)
        return;
    // Story mode takes its items and time from the profile; bonus mode always has 240400 ms.
    next->startAt(location, mode);
    VQ2::Application* application = VQ2::getApplication();
    // Waits for resource loading after startAt and before the scene is handed over as pending.
    if (VQ2::ResourceManager* resources = application ? application->getResourceManager() : nullptr)
        resources->waitForLoading();
    scenes->setTransition("TRANSITION_DEFAULT");
    scenes->setPendingScene(made);
}

// ---------------------------------------------------------------------------------------------

DialogMonocle::~DialogMonocle() = default;

VQ2::LuaVar DialogMonocle::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<DialogFarwander>(state, "DialogMonocle", "DialogFarwander");
}

void DialogMonocle::handleEvent(const std::string& command, void*)
{
    if (command == kTwinkleCommand) {
        twinkleStar();
    } else if (command == kClose) {
        hideWithFade();
        VQ2::SceneManager* scenes = replaySceneManager();
        // The cast settles which pointer type is passed on; a receiver that gets it as void* has
        // to read it back as GameNode*, not as DialogMonocle*.
        if (VQ2::Scene* scene = scenes ? scenes->getCurrentScene() : nullptr)
            scene->handleEvent("BonusGoBackToMap", static_cast<GameNode*>(this));
    }
}
