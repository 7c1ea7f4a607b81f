#pragma once

#include "gui/iHitMask.h"
#include "profile/GameClassFactory.h"
#include "scene/Sprite.h"

#include <memory>
#include <string>

namespace VQ2 {
class Modifier;
}

// A depth layer of a location. The play scene's zoom and reverse portal move, grow and fade the
// layers in the order of their depth, so that the player seems to fly through the picture; the
// layer keeps the values those animations read and the one they run, and answers hit tests.
// It takes no input itself.
class Parallax : public VQ2::Sprite, public VQ2::iHitMask {
public:
    static constexpr int kDefaultReactDistance = 40;
    static constexpr int kDefaultFadeDistance = 8;
    static constexpr float kThreshold = 0.75f;
    // The transition id of a layer that belongs to every zoom.
    static constexpr const char* kEveryTransition = "99";

    Parallax();
    ~Parallax() override;
    Parallax(const Parallax&) = delete;
    Parallax& operator=(const Parallax&) = delete;

    // The sprite's keys, the hit mask's, then the layer's own; missing keys keep the defaults.
    void loadFromProperties(const VQ2::PropertyNode* node) override;
    // Layers come from property files only: a Lua table is ignored.
    void set(const VQ2::LuaVar&) override {}
    void setProperties(const VQ2::LuaVar&) override {}
    void reset() override;
    void writeProperties(VQ2::LuaVar& table) override;

    // As a findable item's: inside the quad, on a solid pixel or anywhere without a mask.
    bool isInside(float x, float y) override;
    // The first frame of the layer's image.
    std::shared_ptr<VQ2::ImageFrame> getMaskImage() override;

    int getZ() const { return m_z; }
    void setZ(int z) { m_z = z; }

    // The Lua class "Parallax" on "Sprite" with getZ, setZ and the property z (ParallaxLua.cpp).
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);

    using _Factory = GameClassFactory<Parallax>;

    // "data1": the depth, by which the zoom orders and times the layers.
    int m_z = 0;
    // The depth range over which the layer moves and grows while the zoom passes it, and its
    // last part, in which the layer fades out.
    int m_reactDistance = kDefaultReactDistance;
    int m_fadeDistance = kDefaultFadeDistance;
    // Kept with the layer; nothing reads them.
    int m_triggerStart = 0;
    int m_triggerStop = 0;
    // Set by the running zoom: milliseconds per unit of depth, the parts of the react and fade
    // distances it covers, and whether it passes the whole layer (which then goes with it).
    int m_zoomMsPerDepth = 0;
    float m_zoomCoverFraction = 0.0f;
    float m_zoomFadeFraction = 0.0f;
    bool m_zoomPassedThrough = false;
    // The location the layer belongs to in a zoom.
    std::string m_transitionId = kEveryTransition;
    // The layer also slides towards the zoom's target while it grows.
    bool m_slide = true;
    // Kept with the layer; nothing reads it.
    std::string m_target;
    // The layer's running zoom animation.
    std::shared_ptr<VQ2::Modifier> m_zoomModifier;
};
