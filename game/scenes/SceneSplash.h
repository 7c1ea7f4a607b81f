#pragma once

#include "core/SmartPtr.h"
#include "gui/Scene.h"
#include "profile/GameClassFactory.h"

namespace VQ2 {
class Sprite;
}

// The first scene: the maker's opening animation (the scene's own content, seen through a black
// backdrop made transparent for it) and then the numbered splash pictures "splash/splash1.jpg"
// (or .png), "splash/splash2...", read from the data folder on disk, each faded in, held and
// faded out on the black backdrop. Once the series is over and the resource section "preloading"
// is loaded, it hands over to "SCENE_LOAD" with "TRANSITION_SPLASH". The timings and whether the
// animation plays come from "splash/branding.xml" on disk. The window may be closed meanwhile, and
// hiding the scene does not remove it: the loading scene does that.
class SceneSplash : public VQ2::Scene {
public:
    static constexpr int kDefaultDisplayTime = 1700;
    static constexpr int kDefaultFadeTime = 500;
    // The opening animation is seen this much longer than a picture is held.
    static constexpr int kIntroExtraTime = 400;
    static constexpr const char* kBrandingFile = "splash/branding.xml";
    static constexpr const char* kPreloadSection = "preloading";

    explicit SceneSplash(VQ2::SceneManager* owner = nullptr);
    ~SceneSplash() override;

    // The backdrop, the branding, and the first step of the series.
    void onInitialize() override;
    // One step of the series as a chain of modifiers in a new group of the scene: the opening
    // animation while it is still to be shown, then the next picture when there is one, and the
    // next step unless the series is over.
    void showNextImage();
    // Once the series is over: waits for "preloading", then leaves for "SCENE_LOAD".
    void tick(int ms) override;
    // Hidden, the splash stays; the loading scene removes it.
    void onHide() override {}
    bool onCloseRequest() override { return false; }

    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<SceneSplash>;

    bool m_showIntro = true;
    bool m_sequenceDone = false;
    bool m_leaving = false;
    int m_displayTime = kDefaultDisplayTime;
    int m_fadeTime = kDefaultFadeTime;
    int m_imageIndex = 0;
    VQ2::SmartPtr<VQ2::Sprite> m_backdrop;

private:
    void readBranding();
    void leave();
};
