#pragma once

#include "core/WeakPtr.h"
#include "gui/Button.h"
#include "profile/FarwanderPlayer.h"
#include "profile/GameClassFactory.h"

#include <string>

// The map's button of one sleeper, the dreaming character whose story levels the player plays.
// Its number n, from its node name "BTN_CHAR_<n>", addresses entry n of the Lua table "sleepers"
// and the profile's sleeper record n - 1; it shows that record's state and plays the unlock and
// completion moments, moving the record on without saving it.
class SleeperButton : public VQ2::Button {
public:
    static constexpr const char* kNamePrefix = "BTN_CHAR_";
    // The portrait's and the locked button's dark colour.
    static constexpr uint32_t kDarkRGB = 0x262D4D;

    SleeperButton();
    ~SleeperButton() override;

    // The sprite's keys only, then the sleeper's texts, the children and the record's state.
    void loadFromProperties(const VQ2::PropertyNode* node) override;
    // Buttons of sleepers come from property files only: a Lua table is ignored.
    void set(const VQ2::LuaVar&) override {}

    // 1 unlocks (an animation and a sound; the record is raised to 2), 2 and 3 are playable, 4
    // completes (the script's completeSleeper; the record is raised to 5), 5 to 7 are completed,
    // anything else is locked: dark and disabled.
    void setState(int state);
    // The endless blink of a completed character at random intervals of 1 to 7 seconds.
    void startBlink();
    // The flags of the button and of its three frame pieces.
    void setFlag(int bits, bool on) override;
    // The button's hit test; a completed sleeper is never hit.
    bool isInside(float x, float y) override;

    // The Lua class "SleeperButton" on "Button", with no methods of its own.
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);

    using _Factory = GameClassFactory<SleeperButton>;

    int m_sleeperIndex = 0;
    std::string m_sleeperName;
    std::string m_internalName;
    std::string m_description;
    int m_state = 0;
    std::string m_startLevel;
    VQ2::WeakPtr<VQ2::GameNode> m_banner;
    VQ2::WeakPtr<VQ2::GameNode> m_portrait;
    VQ2::WeakPtr<VQ2::GameNode> m_blink;
    VQ2::WeakPtr<VQ2::GameNode> m_frameBottom;
    VQ2::WeakPtr<VQ2::GameNode> m_frameCenter;
    VQ2::WeakPtr<VQ2::GameNode> m_frameTop;

private:
    // The profile's record of this sleeper; null when there is none.
    FarwanderPlayer::SleeperData* record() const;
    void raiseRecord(int state);
    void setPortraitFrame(int frame);
    void setPortraitColor(uint32_t rgb);
    void showBanner(bool shown);
    void playUnlock();
};
