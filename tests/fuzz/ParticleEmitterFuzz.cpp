// Particle emitters run from ".pyro" files: a file read through the engine's memory file plays
// every emitter for a while, moving and drawing, and no layer holds more particles than its limit.

#include "PyroSeeds.h"

#include "render/particles/PyroParticleEmitter.h"
#include "render/particles/PyroParticles.h"
#include "resources/particles/ParticleManager.h"

#include <exception>

VQ2Fuzz::Seeds VQ2Fuzz::seeds()
{
    return VQ2Fuzz::pyroSeeds({
        R"(
shape spark
  frame spark 8 ffcc00
  frame disc 4 80ffffff
  animation 12 cycles 3 pingpong
emitter burst
  duration 0.1
  spread 360
  areaWidth 20
  areaHeight 0:10 1:30 smooth
  flag ellipse
  flag outline
  flag followEmitter
  layer sparks
    useShape spark
    blend additive
    burst 20
    life 0.8
    speed 100
    gravity 300
    sizeOverLife 0:1 1:0.25
    color 0:ffff0000 1:0000ff00 repeat 2
    flag randomStartFrame
)",
        R"(
emitter trail
  areaWidth 10
  flag outline
  layer dust
    blend multiply
    rate 40
    spin 90
    wind -20
    flag alignToMotion
)",
    });
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A manager without a renderer: images find no atlas, draws find no context.
    static VQ2::ParticleManager* manager = [] {
        auto* m = new VQ2::ParticleManager();
        m->initialize(nullptr);
        return m;
    }();
    auto buffer = std::make_shared<VQ2::MemoryBuffer>();
    buffer->allocate(int32_t(size));
    if (size)
        std::copy(data, data + size, buffer->data);
    std::shared_ptr<PyroParticles::IPyroFile> file;
    try {
        file = manager->loadFromMemory(buffer);
    } catch (const std::exception&) {
        return 0;
    }
    for (int i = 0; i < file->getEmitterCount() && i < 4; ++i) {
        const PyroParticles::Emitter* record = file->getEmitter(i);
        std::unique_ptr<PyroParticles::IPyroParticleEmitter> emitter = file->createEmitter(record->name);
        emitter->setSeed(uint32_t(i));
        float t = 0.0f;
        for (int step = 0; step < 8; ++step) {
            t += 0.05f;
            emitter->advance(t, 0.05f);
            emitter->emit(t, 0.05f, 3.0f * float(step), -2.0f * float(step), 0.0f, true);
            emitter->render();
        }
        VQ2Fuzz::check(emitter->getParticleCount() <=
                           record->layers.size() * PyroParticles::PyroParticleEmitter::kMaxParticlesPerLayer,
                       "no layer holds more particles than its limit");
    }
    return 0;
}
