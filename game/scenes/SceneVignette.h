#pragma once

#include "core/SmartPtr.h"
#include "scenes/SceneFarwander.h"

namespace VQ2 {
class Button;
}

// The story's vignettes: each press of the continue button plays the scripts' next
// "doVignette_<n>"; when there is none the visit ends, on the map, or after the end-game
// vignette (12) in the credits.
class SceneVignette : public SceneFarwander {
public:
    static constexpr int kEndGameVignette = 12;

    explicit SceneVignette(VQ2::SceneManager* owner = nullptr);
    ~SceneVignette() override;

    // The scene is made from its data; a Lua table sets nothing.
    void set(const VQ2::LuaVar& table) override;
    // Finds the continue button and plays the current vignette.
    void onShow() override;
    // "ClickedVigContinueButton", "allowUserInput" and "startSelectionScreen".
    void handleEvent(const std::string& command, void* data) override;
    // A left press anywhere cuts the running vignette short, except at the end of the game.
    bool onMouseDown(const std::shared_ptr<VQ2::MouseMessageData>& mouse) override;

    // Plays vignette m_vignetteNumber and moves on to the next number; without such a vignette
    // the visit ends a second later.
    void playVignette();
    // Ends the visit: to the map, or to the credits after the end-game vignette.
    void endVignette();
    // Unloads the section of the vignette played last, never the end-game one's; a picture on
    // the stage stays with its sprite.
    void unloadVignette();
    // Makes the map the next scene.
    void goToMap();

    int getVignetteNumber() const { return m_vignetteNumber; }
    void setVignetteNumber(int number) { m_vignetteNumber = number; }
    VQ2::Button* getContinueButton() const { return m_continueButton.get(); }

    // The Lua class "SceneVignette" on "SceneFarwander", with the method endVignette.
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);

    using _Factory = GameClassFactory<SceneVignette>;

private:
    void showContinueButton(bool shown);

    int m_vignetteNumber = 1;
    VQ2::SmartPtr<VQ2::Button> m_continueButton;
};
