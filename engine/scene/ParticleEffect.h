#pragma once

#include "core/WeakPtr.h"
#include "scene/Sprite.h"
#include "script/iGuiMethod.h"

#include <memory>
#include <string>

namespace PyroParticles {
class IPyroParticleEmitter;
}

namespace VQ2 {

class ParticleLibrary;

// A node that plays one emitter of a particle library where it stands in the tree: its tick
// advances the emitter, its draw renders it through the particle device. It notices by itself
// when the emitter has run out of particles: it then stops, fires its native callback and, by
// default, marks itself removed. It can follow another node: the emitter then sits at that
// node's place and its particles live in that node's frame, turning and scaling with it.
class ParticleEffect : public Sprite, public iGuiMethod {
public:
    explicit ParticleEffect(std::shared_ptr<ParticleLibrary> library = std::shared_ptr<ParticleLibrary>());
    ~ParticleEffect() override;

    // After the sprite's keys: "library" with "section" (required with it) and "default" (the
    // emitter's name; the first emitter without it). A null node does nothing.
    void loadFromProperties(const PropertyNode* node) override;
    // After the sprite's keys: "section", "library", "emitter|default" (a name or an index),
    // "removeWhenFinished" (a boolean) and "play|start" (true starts the effect).
    void set(const LuaVar& table) override;
    void draw(Graphics& graphics) override;
    void tick(int ms) override;

    // A new emitter instance from effect time 0; stays stopped when the library has no emitter
    // of the selected name.
    void start();
    void stop();
    // Pre-warming: runs the emitter ahead in steps of at most 20 ms (only counted while stopped).
    void addInitialTime(int ms);
    // Nothing for an index outside the library's emitters, or a name it lacks.
    void selectEmitter(int index);
    void selectEmitter(const std::string& name);
    void setFollowTarget(SmartPtr<GameNode> target);

    bool isRunning() const { return static_cast<bool>(m_Emitter); }
    const std::shared_ptr<PyroParticles::IPyroParticleEmitter>& getEmitter() const { return m_Emitter; }
    const std::shared_ptr<ParticleLibrary>& getLibrary() const { return m_Library; }
    const std::string& getEmitterName() const { return m_EmitterName; }
    bool getRemoveWhenFinished() const { return m_RemoveWhenFinished; }
    void setRemoveWhenFinished(bool remove) { m_RemoveWhenFinished = remove; }
    float getPlayTime() const { return m_PlayTime; }
    float getInitialTime() const { return m_InitialTime; }
    // Effect time at which the emitter last had live particles; -1 for never.
    float getLastActiveTime() const { return m_LastActiveTime; }

    static LuaVar registerLuaClass(LuaState* state);

    class _Factory : public Factory {
    public:
        static std::shared_ptr<Factory> make(LuaState* state);
        void registerLuaClass(LuaState* state) override;
        SmartPtr<GameNode> createFromTable(const LuaVar& table) override;
        SmartPtr<GameNode> createFromNode(AbstractProperty* property) override;
    };

private:
    // One emitter step of dt seconds at the current effect time.
    void advanceEmitter(float dt);
    float effectTime() const { return m_PlayTime + m_InitialTime; }
    // A different library stops the running emitter first.
    void replaceLibrary(std::shared_ptr<ParticleLibrary> library);

    std::shared_ptr<PyroParticles::IPyroParticleEmitter> m_Emitter;
    std::shared_ptr<ParticleLibrary> m_Library;
    std::string m_EmitterName;
    bool m_Emitting = true;
    bool m_RemoveWhenFinished = true;
    float m_InitialTime = 0.0f;
    float m_PlayTime = 0.0f;
    float m_LastActiveTime = -1.0f;
    float m_EndDelay = 0.1f;
    float m_Speed = 1.0f;
    float m_FollowOffsetX = 0.0f;
    float m_FollowOffsetY = 0.0f;
    WeakPtr<GameNode> m_FollowTarget;
};

} // namespace VQ2
