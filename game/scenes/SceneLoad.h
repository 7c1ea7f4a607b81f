#pragma once

#include "gui/CursorRequest.h"
#include "scenes/SceneFarwander.h"

// The loading scene: it removes the splash scene and its pictures' section, starts the menu
// music, shows the partner logos of "properties/partners.xml" and the scrolling sky, and with the
// wait cursor up waits until nothing is left to load and at least three seconds have passed; then
// it opens the main menu "SCENE_SELECTION" with "TRANSITION_ALPHA". Meanwhile the shared section's
// pictures go to the device.
class SceneLoad : public SceneFarwander {
public:
    static constexpr int kMinimumTime = 3000;
    // How long a frame sleeps while the loader works, leaving it the processor.
    static constexpr int kLoaderWaitMs = 30;
    static constexpr int kWaitCursor = 4;

    explicit SceneLoad(VQ2::SceneManager* owner = nullptr);
    // Withdraws the wait cursor when it is still up.
    ~SceneLoad() override;

    void onInitialize() override;
    void tick(int ms) override;
    // Makes a new "SCENE_SELECTION" in place of the one made at start, which was never shown, and
    // switches to it; queues the section "shared_selection_map".
    void goToSelection();

    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<SceneLoad>;

    int m_loadElapsed = 0;
    bool m_loadDone = false;
    bool m_skyStarted = false;
    // Set once the shared section's pictures are on the device.
    bool m_sharedPicturesSent = false;
    VQ2::SmartPtr<VQ2::GameNode> m_sky;
    VQ2::SmartPtr<VQ2::GameNode> m_background;
    VQ2::CursorRequest m_loadingCursor;
};
