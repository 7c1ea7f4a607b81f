#pragma once

#include "core/WeakPtr.h"
#include "gui/Button.h"
#include "profile/FarwanderPlayer.h"
#include "profile/GameClassFactory.h"

#include <string>

// The map's button of a sleeper's bonus location, named "BTN_BONUS_<n>" after the sleeper's
// number n, with a "complete" banner. Playable while the sleeper's record is in state 5; state 6
// runs the script's celebration, which ends with "buttonComplete" and so state 7, which is saved.
class BonusButton : public VQ2::Button {
public:
    static constexpr const char* kNamePrefix = "BTN_BONUS_";
    static constexpr uint32_t kDarkRGB = 0x262D4D;

    BonusButton();
    ~BonusButton() override;

    // The sprite's keys only, then the banner, the children and the record's state.
    void loadFromProperties(const VQ2::PropertyNode* node) override;
    // Bonus buttons come from property files only: a Lua table is ignored.
    void set(const VQ2::LuaVar&) override {}

    // 5 playable, 6 celebrating (the script's completeBonus), 7 completed (the record is raised
    // to 7 and the player store saved), anything else locked.
    void setState(int state);
    // "buttonComplete" completes the bonus as state 7; other commands are ignored.
    void handleEvent(const std::string& command, void* data) override;
    void setFlag(int bits, bool on) override;
    // The button's hit test; a bonus in state 6 or 7 is never hit.
    bool isInside(float x, float y) override;

    // The Lua class "BonusButton" on "Button", with no methods of its own.
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);

    using _Factory = GameClassFactory<BonusButton>;

    int m_bonusIndex = 0;
    int m_state = 0;
    std::string m_startLevel;
    VQ2::WeakPtr<VQ2::GameNode> m_banner;
    VQ2::WeakPtr<VQ2::GameNode> m_bonusImage;
    VQ2::WeakPtr<VQ2::GameNode> m_frameBottom;
    VQ2::WeakPtr<VQ2::GameNode> m_frameCenter;
    VQ2::WeakPtr<VQ2::GameNode> m_frameTop;

private:
    FarwanderPlayer::SleeperData* record() const;
    void showBanner(bool shown);
};
