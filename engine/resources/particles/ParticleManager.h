#pragma once

#include "core/BaseObject.h"
#include "resources/MemoryBuffer.h"

#include <memory>
#include <string>

namespace PyroParticles {
class IPyroFile;
class IPyroParticleLibrary;
} // namespace PyroParticles

namespace VQ2 {

class Graphics;
class ParticleDevice;
class Renderer;

// Puts our particle layer under the engine: owns the layer's library object and the one
// particle device it draws through. The application has one, made by the manifest command
// "particlemanager".
class ParticleManager : public BaseObject {
public:
    ParticleManager();
    // Releases the device first, then shuts the layer's library down.
    ~ParticleManager() override;

    ParticleManager(const ParticleManager&) = delete;
    ParticleManager& operator=(const ParticleManager&) = delete;

    // Makes the layer's library and a device on the renderer (may be null: no image can then be
    // placed) and initialises the library with it. 0, or -1 when the layer refused the device
    // (logged).
    int initialize(Renderer* renderer);
    // The context the next emitter render draws into; empty outside a render.
    void setGraphics(const std::shared_ptr<Graphics>& graphics);
    // A whole ".pyro" file by path, or from bytes read by the engine; raises the layer's
    // PyroError on any fault, or when the manager was not initialised.
    std::shared_ptr<PyroParticles::IPyroFile> loadFile(const std::string& path);
    std::shared_ptr<PyroParticles::IPyroFile> loadFromMemory(const std::shared_ptr<MemoryBuffer>& buffer);

    const std::shared_ptr<ParticleDevice>& getDevice() const { return m_Device; }

private:
    std::shared_ptr<ParticleDevice> m_Device;
    std::unique_ptr<PyroParticles::IPyroParticleLibrary> m_KitLibrary;
};

} // namespace VQ2
