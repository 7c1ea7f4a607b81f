#pragma once

#include "render/particles/PyroFileData.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The faces of our particle layer that the engine uses: the library object that reads ".pyro"
// files and keeps the graphics device, a loaded file that makes independent emitter instances by
// name, and the emitter instance that is advanced, positioned and drawn. Faults are raised as
// PyroError.
namespace PyroParticles {

class IPyroFileIO;

namespace PyroGraphics {
class IDevice;
}

// One running copy of a file's emitter: its own particles, position and random numbers; the
// curves, layers and images are the file's. Times are float seconds of effect time; a step is
// the float seconds since the previous call.
class IPyroParticleEmitter {
public:
    virtual ~IPyroParticleEmitter() = default;

    // Draws the live particles through the device, layer by layer.
    virtual void render() = 0;
    // Moves the emitter to (x, y, z) and, while emitting is set and the emitter's duration lasts,
    // births the particles due for the step (the layers' bursts in the first step).
    virtual void emit(float time, float step, float x, float y, float z, bool emitting) = 0;
    // Ages, moves and retires the live particles.
    virtual void advance(float time, float step) = 0;
    virtual const std::string& getName() const = 0;
    virtual bool hasParticles() const = 0;
    virtual size_t getParticleCount() const = 0;
    // Restarts the random numbers: one seed gives one sequence of particles everywhere.
    virtual void setSeed(uint32_t seed) = 0;
};

// A loaded ".pyro" file.
class IPyroFile {
public:
    virtual ~IPyroFile() = default;

    // Decodes the file's images and makes their textures and bitmaps on the device.
    virtual void createDeviceObjects() = 0;
    virtual void releaseDeviceObjects() = 0;
    // A new, independent instance of the first emitter of that exact name; raises
    // "Unable to find Pyro emitter '%s'" when the file has none.
    virtual std::unique_ptr<IPyroParticleEmitter> createEmitter(const std::string& name) = 0;
    virtual int getEmitterCount() const = 0;
    // The first emitter of that exact, case-sensitive name, or null.
    virtual const Emitter* findEmitter(const std::string& name) const = 0;
    // Null outside 0 to count - 1.
    virtual const Emitter* getEmitter(int index) const = 0;
};

// The particle layer's library object: it keeps the device and the vertex buffer every emitter
// draws through, and reads files.
class IPyroParticleLibrary {
public:
    virtual ~IPyroParticleLibrary() = default;

    // One whole file from a file object, or from a path; raises the reader's fault.
    virtual std::shared_ptr<IPyroFile> loadFile(IPyroFileIO& file) = 0;
    virtual std::shared_ptr<IPyroFile> loadFile(const std::string& path) = 0;
    // Keeps the device for later files and drawing and makes the particle vertex buffer on it;
    // raises "Can't particles vertex buffer" when the device refuses.
    virtual void init(PyroGraphics::IDevice* device) = 0;
    // Frees what init made; emitters still alive draw nothing afterwards.
    virtual void shutdown() = 0;
};

} // namespace PyroParticles
