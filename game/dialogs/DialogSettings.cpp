/*
 * Fills the option controls by name from the window, the stored settings and the current player,
 * and writes them back only on confirm. Between the two, the slider callbacks change just the
 * sound manager, which makes the stored settings the copy to fall back on. Confirm stores and
 * saves first and then runs cancel, which puts the stored volumes on the sound manager and closes
 * the dialog. That order matters: run the other way round, OK would bring the old volumes back.
 */
#include "dialogs/DialogSettings.h"

#include "app/Application.h"
#include "app/GameWindow.h"
#include "gui/Button.h"
#include "gui/Scene.h"
#include "gui/Slider.h"
#include "gui/Switch.h"
#include "highscores/PlayerManager.h"
#include "platform/Platform.h"
#include "profile/FarwanderGameSettings.h"
#include "profile/FarwanderPlayer.h"
#include "resources/SoundManager.h"

#include <cmath>

namespace {

// Null without an application, as with the two lookups below; callers test the result and skip the
// part that needs it.
VQ2::GameSettings* settings()
{
    VQ2::Application* application = VQ2::getApplication();
    return application ? application->getGameSettings() : nullptr;
}

VQ2::SoundManager* soundManager()
{
    VQ2::Application* application = VQ2::getApplication();
    return application ? application->getSoundManager() : nullptr;
}

VQ2::GameWindow* gameWindow()
{
    VQ2::Application* application = VQ2::getApplication();
    return application ? application->getGameWindow() : nullptr;
}

// Null too when the current player is of another class, since the flags read here exist only on
// FarwanderPlayer.
FarwanderPlayer* currentPlayer()
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::PlayerManager* players = application ? application->getPlayerManager() : nullptr;
    return players ? dynamic_cast<FarwanderPlayer*>(players->getCurrentPlayer().get()) : nullptr;
}

// The online-scores switch of the settings; on for settings of the framework's own class.
bool onlineScores()
{
    // Casting null gives null, so the answer is also on when there are no settings at all.
    auto* game = dynamic_cast<FarwanderGameSettings*>(settings());
    return game ? game->getOnlineScores() : true;
}

} // namespace

DialogSettings::~DialogSettings() = default;

VQ2::LuaVar DialogSettings::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<DialogFarwander>(state, "DialogSettings", "DialogFarwander");
}

DialogSettings::Callback DialogSettings::bound(Member member)
{
    // The callbacks are stored on the dialog's own controls, so they hold it weakly; a strong
    // pointer here would make a cycle that keeps the dialog alive.
    const VQ2::WeakPtr<VQ2::GameNode> self(static_cast<VQ2::GameNode*>(this));
    return [self, member](VQ2::BaseObject* target, VQ2::BaseObject* sender) {
        // The strong pointer lasts until the member returns, so a handler that closes the dialog,
        // as cancel does, cannot destroy it while still running. Once the dialog is gone the lock
        // is null and the call does nothing.
        VQ2::SmartPtr<VQ2::GameNode> live = self.lock();
        if (auto* dialog = dynamic_cast<DialogSettings*>(live.get()))
            (dialog->*member)(target, sender);
    };
}

void DialogSettings::loadFromProperties(const VQ2::PropertyNode* node)
{
    DialogFarwander::loadFromProperties(node);
    VQ2::GameWindow* window = gameWindow();
    // A control that is missing or of another type comes out as null and its part is skipped, so a
    // blueprint may leave controls out.
    auto* fullscreen = dynamic_cast<VQ2::Switch*>(findChild("SWITCH_FULLSCREEN", true));
    if (fullscreen && window)
        fullscreen->setChecked(window->isFullscreen());
    // The sliders take their stored values before their callbacks are bound further down, so
    // filling them does not pass through the volume previews.
    if (VQ2::GameSettings* stored = settings()) {
        if (auto* slider = dynamic_cast<VQ2::Slider*>(findChild("SLIDER_FXVOL", true)))
            slider->setValue(stored->getSoundVolume());
        if (auto* slider = dynamic_cast<VQ2::Slider*>(findChild("SLIDER_MUSICVOL", true)))
            slider->setValue(stored->getMusicVolume());
    }
    // Without a player the two player switches keep the state they were loaded with.
    FarwanderPlayer* player = currentPlayer();
    if (auto* tutorials = dynamic_cast<VQ2::Switch*>(findChild("SWITCH_SHOWTUTORIALS", true)); tutorials && player)
        tutorials->setChecked(player->m_showTutorials);
    if (auto* share = dynamic_cast<VQ2::Switch*>(findChild("SWITCH_SHARE_BEST_TIMES", true)))
        share->setChecked(onlineScores());
    if (auto* untimed = dynamic_cast<VQ2::Switch*>(findChild("SWITCH_PLAY_UNTIMED", true)); untimed && player)
        untimed->setChecked(player->m_playUntimed);

    setButtonCallback("SLIDER_FXVOL", bound(&DialogSettings::applySoundVolume));
    setButtonCallback("BUTTON_OK", bound(&DialogSettings::confirm));
    setButtonCallback("BUTTON_CANCEL", bound(&DialogSettings::cancel));
    setButtonCallback("SLIDER_MUSICVOL", bound(&DialogSettings::applyMusicVolume));

    // The window mode can be switched: out of full screen when the window fits on the screen, into
    // it when the game does not run inside a host window.
    if (fullscreen && window) {
        fullscreen->setChecked(window->isFullscreen());
        // The test depends on the current mode: a full-screen window asks only fitsOnScreen, a
        // windowed one only canGoFullscreen. A disabled switch still shows the current mode, and
        // confirm stores that.
        fullscreen->setEnabled(window->isFullscreen() ? window->fitsOnScreen() : window->canGoFullscreen());
    }
}

void DialogSettings::onShow()
{
    DialogFarwander::onShow();
    showWithFade();
    auto* share = dynamic_cast<VQ2::Switch*>(findChild("SWITCH_SHARE_BEST_TIMES", true));
    // The flag is read here and not while loading, so it has to be set before the dialog is shown.
    if (m_showShareBestTimes) {
        if (share)
            share->setChecked(onlineScores());
        return;
    }
    // Hiding leaves the switch's checked state alone. It keeps the value given by
    // loadFromProperties, so confirm does not change the online-scores setting.
    if (GameNode* label = findChild("LABEL_SHARE_BEST_TIMES", true))
        label->setVisible(false);
    if (share)
        share->setVisible(false);
}

uint64_t DialogSettings::currentTime() const
{
    // The slider sound takes its time only from here, so overriding this method changes the clock
    // that spaces the sounds.
    return VQ2::Platform::milliseconds();
}

void DialogSettings::tick(int ms)
{
    DialogFarwander::tick(ms);
    const uint64_t now = currentTime();
    auto* slider = dynamic_cast<VQ2::Slider*>(findChild("SLIDER_FXVOL", true));
    VQ2::Button* knob = slider ? slider->getButton() : nullptr;
    // The gap is measured on the clock, not added up from ms, and the bound itself is still
    // silent: after a sound at 10000 a tick at 10500 plays nothing and one at 10501 plays.
    if (!knob || !knob->hasFlag(VQ2::Button::kPressed) || now <= m_lastSliderSoundTime + kSliderSoundIntervalMs)
        return;
    m_lastSliderSoundTime = now;
    const double step = std::floor(slider->getValue() / (slider->getMaxValue() + 1.0)) + 1.0;
    playDialogSound("SOUND_SLIDER_" + std::to_string(static_cast<long long>(step)));
}

void DialogSettings::applySoundVolume(VQ2::BaseObject*, VQ2::BaseObject*)
{
    // The value goes over unscaled, so the slider's range has to match the range of the volume.
    // The settings stay untouched, which is what lets cancel undo the preview.
    auto* slider = dynamic_cast<VQ2::Slider*>(findChild("SLIDER_FXVOL", true));
    if (VQ2::SoundManager* sound = soundManager(); sound && slider)
        sound->setSoundVolume(slider->getValue());
}

void DialogSettings::applyMusicVolume(VQ2::BaseObject*, VQ2::BaseObject*)
{
    auto* slider = dynamic_cast<VQ2::Slider*>(findChild("SLIDER_MUSICVOL", true));
    if (VQ2::SoundManager* sound = soundManager(); sound && slider)
        sound->setMusicVolume(slider->getValue());
}

void DialogSettings::confirm(VQ2::BaseObject* target, VQ2::BaseObject* sender)
{
    VQ2::GameSettings* stored = settings();
    auto* fullscreen = dynamic_cast<VQ2::Switch*>(findChild("SWITCH_FULLSCREEN", true));
    // Each value is written only when its control exists; otherwise the stored one stays.
    if (stored) {
        if (fullscreen)
            stored->setFullscreen(fullscreen->isChecked());
        if (auto* slider = dynamic_cast<VQ2::Slider*>(findChild("SLIDER_FXVOL", true)))
            stored->setSoundVolume(slider->getValue());
        if (auto* slider = dynamic_cast<VQ2::Slider*>(findChild("SLIDER_MUSICVOL", true)))
            stored->setMusicVolume(slider->getValue());
        auto* game = dynamic_cast<FarwanderGameSettings*>(stored);
        if (auto* share = dynamic_cast<VQ2::Switch*>(findChild("SWITCH_SHARE_BEST_TIMES", true)); share && game)
            game->setOnlineScores(share->isChecked());
    }
    // These flags belong to the player and not to the settings, so they are written even when
    // there are no settings to save.
    if (FarwanderPlayer* player = currentPlayer()) {
        if (auto* tutorials = dynamic_cast<VQ2::Switch*>(findChild("SWITCH_SHOWTUTORIALS", true)))
            player->m_showTutorials = tutorials->isChecked();
        if (auto* untimed = dynamic_cast<VQ2::Switch*>(findChild("SWITCH_PLAY_UNTIMED", true)))
            player->m_playUntimed = untimed->isChecked();
    }
    if (stored) {
        // The store is replaced whole or left as it was (a failure is logged).
        stored->save();
        // The mode is taken from the settings, not from the switch, so without a switch the mode
        // already stored is applied.
        if (VQ2::GameWindow* window = gameWindow())
            window->setFullscreen(stored->getFullscreen());
    }
    cancel(target, sender);
}

void DialogSettings::cancel(VQ2::BaseObject* target, VQ2::BaseObject* sender)
{
    VQ2::GameSettings* stored = settings();
    VQ2::SoundManager* sound = soundManager();
    // With either one missing the previewed volumes stay, but the dialog still closes.
    if (stored && sound) {
        sound->setSoundVolume(stored->getSoundVolume());
        sound->setMusicVolume(stored->getMusicVolume());
    }
    close(target, sender);
}

// The checked state is not changed, so the player's choice stays visible and confirm writes the
// same value back.
void DialogSettings::lockPlayUntimed()
{
    for (const char* name : {"SWITCH_PLAY_UNTIMED", "LABEL_PLAY_UNTIMED"})
        if (auto* sprite = dynamic_cast<VQ2::Sprite*>(findChild(name, true)))
            sprite->setAlpha(0.5f);
    if (auto* untimed = dynamic_cast<VQ2::Switch*>(findChild("SWITCH_PLAY_UNTIMED", true)))
        untimed->setEnabled(false);
}
