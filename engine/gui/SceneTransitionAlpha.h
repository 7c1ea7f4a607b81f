#pragma once

#include "gui/SceneTransition.h"

namespace VQ2 {

// The cross-fade: once the loader lets it, the target is shown and drawn over the scene left with
// an alpha rising from 0 to 1 over `time` milliseconds; then the scene left is put away and the
// target becomes pending. The transition draws both scenes itself.
class SceneTransitionAlpha : public SceneTransition {
public:
    // Made with the application's scene manager unless another owner is given.
    explicit SceneTransitionAlpha(SceneManager* owner = applicationSceneManager());

    // The transition's keys, then "time" (milliseconds).
    void loadFromProperties(const PropertyNode* node) override;
    void set(const LuaVar& table) override;
    // The scene left, then the target at the fade's alpha, in place of the transition's own image.
    void draw(Graphics& graphics) override;
    void tick(int ms) override;

    int getTime() const { return m_Time; }
    void setTime(int ms) { m_Time = ms; }
    int getElapsed() const { return m_Elapsed; }
    bool isStarted() const { return m_Started; }
    // The alpha the target is drawn at: elapsed over time, at most 1.
    float getFactor() const;

    // The Lua class "SceneTransitionAlpha", base "SceneTransition".
    static LuaVar registerLuaClass(LuaState* state)
    {
        return registerLuaClassOn<SceneTransition>(state, "SceneTransitionAlpha", "SceneTransition");
    }

    // Registered as "AlphaTransition".
    using _Factory = DialogFactory<SceneTransitionAlpha>;

private:
    int m_Time = 1000;
    int m_Elapsed = 0;
    bool m_Started = false;
};

} // namespace VQ2
