#pragma once

#include "render/particles/PyroGraphics.h"

#include <memory>
#include <vector>

namespace PyroParticles {

// What every emitter of one library draws through: the device and the particle vertex buffer
// the library made on it. Shared by the library, its files and their emitters, so that an
// emitter never reaches a buffer its library has freed: after shutdown both are empty and
// emitters draw nothing.
struct PyroDrawState {
    // Vertices of the particle vertex buffer: 512 quads.
    static constexpr int kVertexCount = 2048;
    static constexpr int kQuadsPerDraw = kVertexCount / 4;

    PyroGraphics::IDevice* device = nullptr;
    std::unique_ptr<PyroGraphics::IVertexBuffer2> vertices;
    // Where an emitter lays out a run of quads before it goes into the buffer. One for all the
    // emitters, which draw one at a time: a burst of new emitters allocates nothing.
    std::vector<PyroGraphics::ParticleVertex> staged = std::vector<PyroGraphics::ParticleVertex>(kVertexCount);
};

} // namespace PyroParticles
