#pragma once

#include "core/SmartPtr.h"
#include "core/WeakPtr.h"
#include "gui/SceneTransition.h"
#include "profile/GameClassFactory.h"
#include "scene/Modifier.h"

#include <vector>

namespace VQ2 {

class Renderer;
class ResourceManager;

// The way from the map into a level: the map's selection panel slides up and its town drops away;
// then the level, shown behind the map, grows into place while the map's level frame widens and
// the map fades out; then the level becomes the current scene. The map is drawn and animated as a
// child of the transition from the first effective tick until the switch that ends it.
class SceneTransitionMap : public SceneTransition {
public:
    // The zoom waits this long after the first effective tick; the panel slides up over the
    // first second of it while the town drops and fades over all of it.
    static constexpr int kZoomDelayMs = 4000;
    static constexpr int kPanelSlideMs = 1000;
    static constexpr float kPanelRise = -400.0f;
    static constexpr float kTownDrop = 700.0f;
    static constexpr int kTownFadeDelayMs = 1500;
    static constexpr int kTownFadeMs = 2500;
    // The level grows from this scale to 1; the map's level frame widens to the other.
    static constexpr float kLevelStartScale = 0.9f;
    static constexpr float kLevelEndScale = 1.0f;
    static constexpr float kFrameEndScale = 1.3f;

    // Made with the application's scene manager unless another owner is given.
    explicit SceneTransitionMap(SceneManager* owner = applicationSceneManager());
    ~SceneTransitionMap() override;

    // The transition's keys, then "time" (milliseconds) when present.
    void loadFromProperties(const PropertyNode* node) override;
    // The transition's fields, then "time" when it is a number (truncated).
    void set(const LuaVar& table) override;
    // The first effective tick builds the whole transition; later ticks do nothing.
    void tick(int ms) override;
    // Puts the scene left away.
    void hideFirstScene();
    // The target becomes pending, with the level at its full scale.
    void finish() override;
    // The switch that ends the transition: the map is put away (if the transition was cut short)
    // and let go.
    void onDeactivate() override;

    int getTime() const { return m_time; }
    void setTime(int ms) { m_time = ms; }
    bool isStarted() const { return static_cast<bool>(m_leavingScene); }
    const SmartPtr<Scene>& getLeavingScene() const { return m_leavingScene; }

    // The Lua class "SceneTransitionMap", base "SceneTransition".
    static LuaVar registerLuaClass(LuaState* state)
    {
        return registerLuaClassOn<SceneTransition>(state, "SceneTransitionMap", "SceneTransition");
    }

    // Registered as "MapTransition".
    using _Factory = GameClassFactory<SceneTransitionMap>;

protected:
    // Whether the map being left shows its bonus levels, which picks the panel's nodes. False
    // until the map scene is part of the game.
    virtual bool leavesBonusMode(Scene* from) const;

private:
    // The zoom: the level and the map's level frame grow, the map fades, then the finish.
    void buildZoom(Scene& map);
    // The panel slides and the town's drop and fade, all starting now.
    void buildPanelSlides(Scene& map);
    // Sends this frame's share of the pictures of the level's sections (those the map queued for
    // it) to the device; true once all are there.
    bool sendLevelPictures(ResourceManager& resources, Renderer& renderer);

    SmartPtr<Scene> m_leavingScene;
    int m_time = 1000;
    // The level's content root and its growth, which the finish stops.
    WeakPtr<GameNode> m_levelRoot;
    ModifierPtr m_levelScale;
};

} // namespace VQ2
