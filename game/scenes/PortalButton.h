#pragma once

#include "core/WeakPtr.h"
#include "gui/Button.h"
#include "profile/GameClassFactory.h"

// The monocle button of the play scene's heads-up display: its label shows how many dream
// monocles the player owns, and a click spends one and sends "BUTTON_MONOCLE" to the scene. The
// button stays disabled for the rest of the level after its click.
class PortalButton : public VQ2::Button {
public:
    static constexpr const char* kCommand = "BUTTON_MONOCLE";

    PortalButton();
    ~PortalButton() override;

    // The sprite's keys only, then the count label, then the count.
    void loadFromProperties(const VQ2::PropertyNode* node) override;
    // Monocle buttons come from property files only: a Lua table is ignored.
    void set(const VQ2::LuaVar&) override {}

    // The label shows the profile's monocles (never below 0); enabled exactly when there are any.
    void refreshCount();
    // A press released over the enabled button spends a monocle; only that release is consumed.
    bool onMouseUp(const std::shared_ptr<VQ2::MouseMessageData>& mouse) override;

    // The Lua class "PortalButton" on "Button", with no methods of its own.
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);

    using _Factory = GameClassFactory<PortalButton>;

    VQ2::WeakPtr<VQ2::GameNode> m_countLabel;
};
