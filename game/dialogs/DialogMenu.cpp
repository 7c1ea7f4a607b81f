/*
 * Runs the in-game menu and the pause dialog, both of which lead back to the play scene by the
 * same path: resume sets a closed handler, hideWithFade fades the dialog out, and the handler then
 * resumes the scene. The menu's other buttons open further dialogs on the current scene and leave
 * the menu itself open. The pause dialog also takes the music down on showing and hands it back on
 * resuming. Button callbacks hold weak handles, so they do nothing once their dialog is gone.
 */
#include "dialogs/DialogMenu.h"

#include "app/Application.h"
#include "core/KeyCodes.h"
#include "core/Message.h"
#include "dialogs/DialogSettings.h"
#include "dialogs/DialogYesNo.h"
#include "dialogs/GameScript.h"
#include "dialogs/iPlayScene.h"
#include "gui/Button.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "resources/SoundManager.h"
#include "resources/SoundStream.h"
#include "scene/AnimTree.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierGuiEvent.h"

namespace {

VQ2::Scene* currentScene()
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::SceneManager* scenes = application ? application->getSceneManager() : nullptr;
    return scenes ? scenes->getCurrentScene() : nullptr;
}

// The closed handler resumes the current play scene.
void resumeSceneWhenClosed(VQ2::iGuiMethod& handler)
{
    // The target is the scene current at the moment of resuming, not at the end of the fade. A
    // null target or one that is no play scene makes the handler do nothing.
    handler.setTarget(currentScene());
    handler.m_Callback = [](VQ2::BaseObject* target, VQ2::BaseObject*) {
        if (auto* game = dynamic_cast<iPlayScene*>(target))
            game->resumeFromPause();
    };
}

// Visibility and input change together, so a hidden button cannot be left enabled. A null node is
// ignored, and a node that is no button just changes its visibility.
void showButton(VQ2::GameNode* node, bool shown)
{
    if (node)
        node->setVisible(shown);
    if (auto* button = dynamic_cast<VQ2::Button*>(node))
        button->setEnabled(shown);
}

} // namespace

DialogMenu::~DialogMenu() = default;

VQ2::LuaVar DialogMenu::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<DialogFarwander>(state, "DialogMenu", "DialogFarwander");
}

void DialogMenu::onShow()
{
    DialogFarwander::onShow();
    showWithFade();
    auto bind = [this](const char* name, void (DialogMenu::*member)()) {
        const VQ2::WeakPtr<GameNode> self(static_cast<GameNode*>(this));
        setButtonCallback(name, [self, member](VQ2::BaseObject*, VQ2::BaseObject*) {
            // The locked pointer keeps the menu alive until the member call returns.
            VQ2::SmartPtr<GameNode> live = self.lock();
            if (auto* menu = dynamic_cast<DialogMenu*>(live.get()))
                (menu->*member)();
        });
    };
    bind("BUTTON_HOWTOPLAY", &DialogMenu::openHelp);
    bind("BUTTON_SETTINGS", &DialogMenu::openSettings);
    // These three share one action because they stand in for each other: the swap methods below
    // change which of them is shown.
    for (const char* leave : {"BUTTON_MAINMENU", "BUTTON_SAVE_EXIT", "BUTTON_EXIT_LEVEL"})
        bind(leave, &DialogMenu::confirmExit);
    bind("BUTTON_RESUMEGAME", &DialogMenu::resume);
}

void DialogMenu::swapMainMenuButton(const char* shown)
{
    // Just the main-menu button is hidden here, so showSaveAndExit and showExitLevel are
    // alternatives; calling both would leave both replacements visible.
    showButton(findChild("BUTTON_MAINMENU", true), false);
    showButton(findChild(shown, true), true);
}

void DialogMenu::showSaveAndExit()
{
    swapMainMenuButton("BUTTON_SAVE_EXIT");
}

void DialogMenu::showExitLevel()
{
    swapMainMenuButton("BUTTON_EXIT_LEVEL");
}

void DialogMenu::openHelp()
{
    VQ2::Scene* scene = currentScene();
    if (!scene)
        return;
    if (VQ2::Dialog* help = scene->createDialogByName("DIALOG_HELP"))
        scene->showDialog(help);
}

void DialogMenu::openSettings()
{
    VQ2::Scene* scene = currentScene();
    if (!scene)
        return;
    VQ2::Dialog* made = scene->createDialogByName("DIALOG_SETTINGS");
    if (!made)
        return;
    if (auto* settings = dynamic_cast<DialogSettings*>(made)) {
        const auto* game = dynamic_cast<const iPlayScene*>(scene);
        // The options are set before showDialog, so the dialog already has them when it appears.
        // Sharing best times is offered in flashback mode alone.
        settings->m_showShareBestTimes = game && game->getGameMode() == iPlayScene::kModeFlashback;
        settings->lockPlayUntimed();
    }
    scene->showDialog(made);
}

void DialogMenu::confirmExit()
{
    VQ2::Scene* scene = currentScene();
    if (!scene)
        return;
    const auto* game = dynamic_cast<const iPlayScene*>(scene);
    // A current scene that is no play scene counts as story mode and gets the general question
    // box.
    const int mode = game ? game->getGameMode() : iPlayScene::kModeStory;
    VQ2::Dialog* question = nullptr;
    const char* leave = "gotoMapScene";
    if (game && mode == iPlayScene::kModeBonus) {
        question = scene->createDialogByName("DIALOG_EXIT_BONUS");
    } else if (game && (mode == iPlayScene::kModeFlashback || mode == iPlayScene::kModeTransitions)) {
        question = scene->createDialogByName("DIALOG_EXIT_DEJAVU");
        leave = "gotoMainScene";
    } else {
        // Both callbacks are passed empty because the yes button gets its action below, in the
        // same way for all three question boxes.
        const VQ2::SmartPtr<DialogYesNo> box =
            DialogYesNo::open("CTEXT_MENUMAP_STOP", "CTEXT_MENU_STOP_HEADER", scene, Callback(), Callback(), scene);
        question = box.get();
    }
    if (!question)
        return;
    if (VQ2::GameNode* yes = question->findChild("BUTTON_YES", true)) {
        if (auto* peer = dynamic_cast<VQ2::LuaObject*>(yes)) {
            // The peer is created first so that there can be a Lua table to hold onClick. The
            // handler is gotoMainScene for flashback and transitions, and gotoMapScene for bonus
            // and story.
            peer->createLuaPeer();
            if (peer->getLuaVar().isTable())
                peer->getLuaVar()["onClick"] = SceneScript::global(leave);
        }
    }
    scene->showDialog(question);
}

bool DialogMenu::onKeyDown(const std::shared_ptr<VQ2::KeyboardMessageData>& key)
{
    if (!key || key->keyCode != VQ2::KEY_ESCAPE)
        return false;
    // During a fade input is off, so Escape is still answered with true but does not start a
    // second resume.
    if (selfInputActive)
        resume();
    return true;
}

void DialogMenu::resume()
{
    // The handler has to be in place before the fade starts, since hideWithFade runs it at its
    // end.
    resumeSceneWhenClosed(*this);
    hideWithFade();
}

// ---------------------------------------------------------------------------------------------

DialogPause::DialogPause(VQ2::SceneManager* owner) : DialogFarwander(owner)
{
    // This is a default; a "playshowhidesound" key in the blueprint still overrides it on loading.
    m_playShowHideSound = false;
}

DialogPause::~DialogPause() = default;

VQ2::LuaVar DialogPause::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<DialogFarwander>(state, "DialogPause", "DialogFarwander");
}

void DialogPause::onShow()
{
    DialogFarwander::onShow();
    // Cleared on each showing, or a dialog shown again after a resume would ignore every click.
    m_resuming = false;
    const VQ2::WeakPtr<GameNode> self(static_cast<GameNode*>(this));
    setButtonCallback("BUTTON_RESUME", [self](VQ2::BaseObject*, VQ2::BaseObject*) {
        VQ2::SmartPtr<GameNode> live = self.lock();
        if (auto* pause = dynamic_cast<DialogPause*>(live.get()))
            pause->resume();
    });

    showWithFade();
    // Silence once the fade-in is over.
    if (VQ2::ModifierPtr group = VQ2::addModifierGroupToCurrentScene(std::string())) {
        // With a fade time of 300 ms the mute comes 400 ms after showing. The delay belongs to the
        // current scene and its callback captures nothing, so it does not rely on this dialog
        // still existing.
        group->add(VQ2::makeModifierDelay(fadeTime() + kMuteDelayMs))
            ->addAtEnd(VQ2::makeModifierGuiEvent(nullptr, [](VQ2::BaseObject*, VQ2::BaseObject*) {
                VQ2::Application* application = VQ2::getApplication();
                if (VQ2::SoundManager* sound = application ? application->getSoundManager() : nullptr) {
                    sound->setMuted(true);
                    sound->applyVolumes();
                }
            }));
    }

    fadeOutMusic(kMusicFadeMs);
}

bool DialogPause::onMouseUp(const std::shared_ptr<VQ2::MouseMessageData>& mouse)
{
    // Input is off during the fades, so a click made then is not taken.
    if (!mouse || !selfInputActive)
        return false;
    resume();
    return true;
}

void DialogPause::resume()
{
    // A second click while fading out changes nothing.
    if (m_resuming)
        return;
    // The resume button and onMouseUp both lead here, so this flag also keeps one click that
    // arrives by both ways from resuming twice.
    m_resuming = true;
    // The music starts coming back as the dialog begins to fade, while the game itself waits until
    // the dialog has closed.
    handMusicBack(kMusicFadeMs);
    resumeSceneWhenClosed(*this);
    hideWithFade();
}
