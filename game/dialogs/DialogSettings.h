#pragma once

#include "dialogs/DialogFarwander.h"

#include <cstdint>
#include <string>

// The options dialog: full screen, the effect and music volumes (heard at once while the sliders
// move, the effect slider sounding at most every half second while its knob is held), the
// player's tutorials and untimed play, and the online-scores switch (offered in the flashback
// mode only). Only OK changes the settings, saves them and applies the window mode; OK and
// Cancel both leave the sound at the stored volumes.
class DialogSettings : public DialogFarwander {
public:
    // The slider sound plays again only once this much time has passed.
    static constexpr uint64_t kSliderSoundIntervalMs = 500;

    using DialogFarwander::DialogFarwander;
    ~DialogSettings() override;

    // The dialog's part, then the controls from the window, the settings and the current player,
    // and the callbacks of the sliders and buttons.
    void loadFromProperties(const VQ2::PropertyNode* node) override;
    // The decoration and the fade in; the online-scores switch and its label only when offered.
    void onShow() override;
    // The slider sound while the effect slider's knob is held.
    void tick(int ms) override;

    // Live preview of the sliders.
    void applySoundVolume(VQ2::BaseObject* target, VQ2::BaseObject* sender);
    void applyMusicVolume(VQ2::BaseObject* target, VQ2::BaseObject* sender);
    // OK: the settings and the player's flags from the controls, the settings saved, the window
    // mode applied, then cancel.
    void confirm(VQ2::BaseObject* target, VQ2::BaseObject* sender);
    // The stored volumes back on the sound manager, then the dialog closes.
    void cancel(VQ2::BaseObject* target, VQ2::BaseObject* sender);
    // The untimed switch and its label at half alpha, the switch disabled.
    void lockPlayUntimed();

    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<DialogSettings>;

    uint64_t m_lastSliderSoundTime = 0;
    bool m_showShareBestTimes = true;

protected:
    // The engine's monotonic clock in milliseconds.
    virtual uint64_t currentTime() const;

private:
    using Member = void (DialogSettings::*)(VQ2::BaseObject*, VQ2::BaseObject*);
    // The member as a callback bound to this dialog for as long as it lives.
    Callback bound(Member member);
};
