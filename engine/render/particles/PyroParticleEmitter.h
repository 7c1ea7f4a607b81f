#pragma once

#include "render/particles/PyroGraphics.h"
#include "render/particles/PyroParticles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace PyroParticles {

class PyroFile;
struct PyroDrawState;

// An emitter instance of our particle layer: the simulation of docs/particle-profile.md over one
// emitter record of a loaded file. It keeps the file alive while it lives (when the file is held
// by a shared pointer), so the record, its shapes and textures stay valid.
class PyroParticleEmitter : public IPyroParticleEmitter {
public:
    // Live particles one layer may hold; births beyond it are dropped, so no file can make an
    // emitter take memory without bound.
    static constexpr size_t kMaxParticlesPerLayer = 8192;

    PyroParticleEmitter(std::shared_ptr<const PyroFile> keepAlive, const PyroFile& file, const Emitter& emitter,
                        std::shared_ptr<PyroDrawState> draw, uint32_t seed);
    ~PyroParticleEmitter() override;

    void render() override;
    void emit(float time, float step, float x, float y, float z, bool emitting) override;
    void advance(float time, float step) override;
    const std::string& getName() const override;
    bool hasParticles() const override;
    size_t getParticleCount() const override;
    void setSeed(uint32_t seed) override;

    // The emitter's position as the last emit step left it.
    float getX() const { return m_X; }
    float getY() const { return m_Y; }

    struct Particle {
        float x = 0.0f, y = 0.0f;
        // Unit vector of the birth direction.
        float dirX = 1.0f, dirY = 0.0f;
        float speed = 0.0f;
        // Velocity gathered from gravity and wind.
        float pullX = 0.0f, pullY = 0.0f;
        float size = 0.0f;
        float spin = 0.0f;
        // Degrees, clockwise.
        float angle = 0.0f;
        float age = 0.0f;
        float life = 1.0f;
        int startFrame = 0;
    };
    // The live particles of a layer, oldest first.
    const std::vector<Particle>& getParticles(size_t layer) const { return m_Layers[layer].particles; }

private:
    struct LayerState {
        std::vector<Particle> particles;
        // Particles owed by the rate, carried from step to step.
        float owed = 0.0f;
    };

    float random01();
    // -1 to 1.
    float randomSigned() { return random01() * 2.0f - 1.0f; }
    void birth(const Layer& layer, LayerState& state, float time);
    // The frame of a shape a particle shows at its age.
    int frameOf(const Shape& shape, const Particle& p) const;
    void renderLayer(const Layer& layer, const LayerState& state);
    void flushRun(PyroGraphics::ITexture* texture, size_t quads);

    std::shared_ptr<const PyroFile> m_KeepAlive;
    const PyroFile& m_File;
    const Emitter& m_Emitter;
    std::shared_ptr<PyroDrawState> m_Draw;
    std::vector<LayerState> m_Layers;
    uint64_t m_Random = 0;
    float m_X = 0.0f, m_Y = 0.0f, m_Z = 0.0f;
    bool m_Placed = false;
    bool m_Started = false;
    float m_Duration = 0.0f;
};

} // namespace PyroParticles
