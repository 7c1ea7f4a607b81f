#pragma once

#include "core/SmartPtr.h"
#include "geometry/Rectangle_t.h"
#include "gui/Dialog.h"
#include "profile/GameClassFactory.h"
#include "script/iGuiMethod.h"

#include <string>
#include <vector>

namespace VQ2 {
class Scene;
class Sprite;
} // namespace VQ2

// The base of the game's dialogs: a darkening cover behind the dialog when asked for, a sound on
// showing and on hiding, fades in and out over the script constant DIALOG_FADE_TIME during which
// the dialog takes no input, three rows of clouds drifting across it, stars of which one twinkles
// every ten to twenty seconds, and a closed handler (the GUI method part) run once a faded-out
// dialog has been closed.
//
// A blueprint carries three cloud templates "CLOUD_1" to "CLOUD_3" and the stars "STAR1" to
// "STAR15" (each optionally with a "STAR_SHIMMER"); the clouds are drawn right after "STAR1". A
// blueprint without a template or without "STAR1" shows without that row or without clouds.
class DialogFarwander : public VQ2::Dialog, public VQ2::iGuiMethod {
public:
    using Callback = VQ2::Dialog::Callback;

    static constexpr int kCloudRows = 3;
    static constexpr int kCloudsPerRow = 10;
    static constexpr int kStarCount = 15;
    // The show and hide sounds start this long after they were asked for.
    static constexpr int kSoundDelayMs = 100;
    // One star twinkles after a pause drawn from [low, high).
    static constexpr int kTwinkleLowMs = 10000;
    static constexpr int kTwinkleHighMs = 20000;
    static constexpr const char* kShowSound = "SOUND_DIALOG_SHOW";
    static constexpr const char* kHideSound = "SOUND_DIALOG_HIDE";
    static constexpr const char* kTwinkleCommand = "startStarTwinkling";

    explicit DialogFarwander(VQ2::SceneManager* owner = nullptr);
    ~DialogFarwander() override;

    // The dialog's keys, then "dodarkenbackground" and "playshowhidesound" when present.
    void loadFromProperties(const VQ2::PropertyNode* node) override;
    // The dialog's fields, then the booleans "dodarkenbackground|doDarkenBackground" and
    // "playshowhidesound|playShowHideSound".
    void set(const VQ2::LuaVar& table) override;
    // The show sound, the clouds, the stars, the cover, and the first twinkle.
    void onShow() override;
    // Clouds that drifted off the right edge join their row again at its left end.
    void tick(int ms) override;
    // "startStarTwinkling" twinkles a star; every other command is ignored.
    void handleEvent(const std::string& command, void* data) override;

    // Input off, alpha 0, then a fade to 1 over the fade time, after which input is on again.
    void showWithFade();
    // The show hook of the dialogs that fade in: onShow, then showWithFade.
    void onShowWithFade();
    // Input off, the hide sound, a fade to 0, then the dialog is closed on its scene and the
    // closed handler's native callback runs with its target.
    void hideWithFade();
    // The standard close callback of buttons: the closed handler's target becomes the dialog,
    // then hideWithFade.
    void close(VQ2::BaseObject* target, VQ2::BaseObject* sender);
    // close as a button callback, bound to this dialog for as long as it lives.
    Callback closeCallback();
    // Unloads the resource section "dialog_backgrounds".
    void unloadBackgrounds();
    // Stands a button alone in the middle of the dialog's card: its top centre on the card's
    // middle (a message box's OK, the name entry's OK without Cancel).
    void centreLoneButton(VQ2::GameNode* button);
    // One star (drawn from all fifteen places) twinkles when it exists; the next twinkle is
    // scheduled in every case.
    void twinkleStar();

    // The fade time: the Lua global DIALOG_FADE_TIME truncated to whole milliseconds (0 without).
    static int fadeTime();
    // The size class of a dialog of that quad width (537 -> 1, 625 -> 2, 875 -> 3, 1024 -> 4,
    // 273 -> 5, any other 0), and the clip rectangle of its clouds.
    static int sizeClassForWidth(float width);
    static VQ2::RectangleF cloudClipRect(int sizeClass);

    // The Lua class "DialogFarwander" on "Dialog".
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<DialogFarwander>;

    bool m_playShowHideSound = true;
    bool m_doDarkenBackground = false;
    // Rows 1 to 3, ten clouds each in the order made (index 0 starts rightmost).
    std::vector<VQ2::SmartPtr<VQ2::Sprite>> m_cloudRows[kCloudRows];
    // "STAR1" to "STAR15"; empty where the dialog has no such star.
    std::vector<VQ2::SmartPtr<VQ2::GameNode>> m_stars;

protected:
    // Plays a sound of the section "default" once at full volume; the dialog sounds go through
    // here.
    virtual void playDialogSound(const std::string& name);
    // The scene that keeps this dialog, else the scene manager's current scene.
    VQ2::Scene* owningScene() const;
    // The music under a dialog that holds the game: fades it out over fadeMs as the dialog shows,
    // and hands it back as the dialog goes (faded in, a running cross-fade cut and a waiting
    // switch cancelled, the sound unmuted). Without running sound or music these do nothing.
    static void fadeOutMusic(int fadeMs);
    static void handMusicBack(int fadeMs);

private:
    void scheduleSound(const char* name);
    void buildClouds();
    void layoutClouds(int sizeClass);
    // Switches the dialog's own input and its children's off, dropping its input state.
    void inputOff();
    // A scene-independent handle on this dialog for callbacks that may outlive it.
    VQ2::WeakPtr<VQ2::GameNode> weakSelf();
};
