#pragma once

#include "gui/SceneTransition.h"

namespace VQ2 {

class Label;

// The fade through black: a black rectangle over the whole window fades in over the scene left,
// which is then put away; on black it waits for the resource loader, showing its "LOADING_LABEL"
// (with animated dots) when the wait lasts; then the target is shown under the black, which fades
// away, and the target becomes pending.
class SceneTransitionFadeBlack : public SceneTransition {
public:
    enum Phase { kFadingToBlack = 0, kBlack = 1, kFadingFromBlack = 2 };

    // Made with the application's scene manager unless another owner is given; black with alpha
    // 0 at the window's size, drawn as a plain rectangle of its colour.
    explicit SceneTransitionFadeBlack(SceneManager* owner = applicationSceneManager());

    // The transition's keys, then "time", "showdelay" and "showtime" (milliseconds).
    void loadFromProperties(const PropertyNode* node) override;
    void set(const LuaVar& table) override;
    void tick(int ms) override;
    // Starts the fade to black and the loading label's dots.
    void onActivate() override;

    int getPhase() const { return m_Phase; }
    int getTime() const { return m_Time; }
    int getShowDelay() const { return m_ShowDelay; }
    int getShowTime() const { return m_ShowTime; }
    Label* getLoadingLabel() const { return m_LoadingLabel; }

    // The Lua class "SceneTransitionFadeBlack", base "SceneTransition".
    static LuaVar registerLuaClass(LuaState* state)
    {
        return registerLuaClassOn<SceneTransition>(state, "SceneTransitionFadeBlack", "SceneTransition");
    }

    // Registered as "FadeBlackTransition".
    using _Factory = DialogFactory<SceneTransitionFadeBlack>;

private:
    // The target comes in under the black, which fades away with the label; then finish.
    void fadeFromBlack();

    // A descendant of the transition, which keeps it alive.
    Label* m_LoadingLabel = nullptr;
    int m_ShowDelay = 1000;
    int m_ShowTime = 1500;
    int m_Time = 1000;
    int m_Phase = kFadingToBlack;
};

} // namespace VQ2
