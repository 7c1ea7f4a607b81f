/*
 * Makes the particle layer's library and the device it works with, and passes effect files on to
 * that library. initialize has to run first: before it, both loaders raise PyroError and
 * setGraphics does nothing. Bytes the engine has already read are wrapped in a PyroMemFile, which
 * the library reads like a file.
 */
#include "resources/particles/ParticleManager.h"

#include "core/Log.h"
#include "render/particles/ParticleDevice.h"
#include "render/particles/PyroError.h"
#include "render/particles/PyroParticleLibrary.h"
#include "resources/particles/EmbeddedImage.h"
#include "resources/particles/PyroMemFile.h"

namespace VQ2 {

ParticleManager::ParticleManager() = default;

ParticleManager::~ParticleManager()
{
    m_Device.reset();
    if (m_KitLibrary) {
        m_KitLibrary->shutdown();
        m_KitLibrary.reset();
    }
}

int ParticleManager::initialize(Renderer* renderer)
{
    m_KitLibrary = std::make_unique<PyroParticles::PyroParticleLibrary>(PyroParticles::decodeEmbeddedImage);
    m_Device = std::make_shared<ParticleDevice>(renderer);
    try {
        m_KitLibrary->init(m_Device.get());
    } catch (const PyroParticles::PyroError& error) {
        // Only the layer's own error becomes -1; an exception of another type leaves initialize.
        logMessage("ParticleManager", error.what());
        return -1;
    }
    return 0;
}

void ParticleManager::setGraphics(const std::shared_ptr<Graphics>& graphics)
{
    if (m_Device)
        m_Device->setGraphics(graphics);
}

std::shared_ptr<PyroParticles::IPyroFile> ParticleManager::loadFile(const std::string& path)
{
    if (!m_KitLibrary)
        throw PyroParticles::PyroError("The particle manager is not initialised");
    return m_KitLibrary->loadFile(path);
}

std::shared_ptr<PyroParticles::IPyroFile> ParticleManager::loadFromMemory(const std::shared_ptr<MemoryBuffer>& buffer)
{
    if (!m_KitLibrary)
        throw PyroParticles::PyroError("The particle manager is not initialised");
    // The reader exists for this call only, and shares ownership of the buffer meanwhile.
    PyroMemFile file(buffer);
    return m_KitLibrary->loadFile(file);
}

} // namespace VQ2
