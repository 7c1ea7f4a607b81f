#pragma once

namespace VQ2 {

// Particle effects.
class ParticleManager {
public:
    virtual ~ParticleManager() = default;
};

} // namespace VQ2
