#pragma once

#include "core/SmartPtr.h"
#include "core/VQVector.h"
#include "dialogs/iPlayerWelcome.h"
#include "gui/CursorRequest.h"
#include "scenes/SceneFarwander.h"

#include <memory>

namespace VQ2 {
class ModifierLocationLine;

// A straight move of the node by (0, dy) from where it stands when the move starts, over the
// duration with the curve's easing; the node is the client. The caller puts it into a chain.
std::shared_ptr<ModifierLocationLine> makeModifierLocationLineBy(SmartPtr<GameNode> node, float dy, int durationMs,
                                                                 int curve);
} // namespace VQ2

// The main menu: a room with a window onto a town, the logo, the welcome line and the menu's
// buttons. Playing zooms through the window into the next vignette or onto the map.
class SceneSelection : public SceneFarwander, public iPlayerWelcome {
public:
    // The room's window: a press strictly inside these bounds zooms through it.
    static constexpr float kWindowLeft = 520.0f, kWindowRight = 809.0f;
    static constexpr float kWindowTop = 50.0f, kWindowBottom = 528.0f;
    // The practice level of portal hopping, and the play scene's game mode for it.
    static constexpr const char* kPracticeLocation = "Cottage";
    static constexpr int kPracticeMode = 3;

    explicit SceneSelection(VQ2::SceneManager* owner = nullptr);
    ~SceneSelection() override;

    // Keeps the logo's rays and binds the menu's buttons.
    void onInitialize() override;
    // Builds the menu for the current player (or asks for a first one).
    void onShow() override;
    // Closes the saved-game question when it is open, then leaves the scene manager.
    void onHide() override;
    // "BUTTON_FLASHBACK_STARTMODE", "BUTTON_EXTRAS", "ShowHighScores" and "LetsPlayTransitions".
    void handleEvent(const std::string& command, void* data) override;
    // A press on the room's window zooms through it; every press that reaches the menu is taken.
    bool onMouseDown(const std::shared_ptr<VQ2::MouseMessageData>& mouse) override;

    // The welcome line and the flashback button for the current player; whether one exists.
    bool updateWelcome() override;
    void openHelp();
    void openSettings();
    void openPlayerSelect();
    // The play button: the zoom through the window, then the next scene.
    void zoomRoom();
    void goToVignette();
    void goToMap();
    // One star twinkles; the next twinkle follows in 5 to 7 seconds.
    void twinkleStars();

    static bool isInsideWindow(float x, float y);

    // The Lua class "SceneSelection" on "SceneFarwander".
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);

    using _Factory = GameClassFactory<SceneSelection>;

private:
    // The two chains of the zoom: "zoom room" (window, room and town together) and "fade room"
    // (the room fades, then the scene switch). Only the first call of a visit builds them.
    bool buildZoomChains();
    void startPracticeLevel();

    VQ2::CursorRequest m_spareCursor;
    VQ2::SmartPtr<VQ2::GameNode> m_logoRays;
    VQ2::VQVector<VQ2::SmartPtr<VQ2::GameNode>> m_stars;
    bool m_firstShow = true;
    VQ2::CursorRequest m_windowCursor;
    // Set once the zoom has begun: a second press of play or on the window changes nothing.
    bool m_zooming = false;
};
