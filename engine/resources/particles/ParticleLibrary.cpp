/*
 * Loads one effect file through the particle manager and hands out its emitters by name. load
 * settles the archive mode, gets the file by path or as bytes from the archive, and makes its
 * device objects. m_File is set only when all of that worked; until then the queries answer empty,
 * 0 or false. The manager is a plain pointer and the device a weak one, so neither is kept alive
 * from here.
 */
#include "resources/particles/ParticleLibrary.h"

#include "core/Log.h"
#include "render/particles/ParticleDevice.h"
#include "render/particles/PyroParticles.h"
#include "resources/FileArchive.h"
#include "resources/particles/ParticleManager.h"

#include <exception>

namespace VQ2 {

ParticleLibrary::ParticleLibrary(ParticleManager* manager) : m_Manager(manager)
{
    if (manager)
        m_Device = manager->getDevice();
}

ParticleLibrary::~ParticleLibrary()
{
    // Released explicitly, because another holder of the file, such as a caller of getFile, can
    // keep it alive past this point.
    if (m_File && m_Manager)
        m_File->releaseDeviceObjects();
    m_File.reset();
}

int ParticleLibrary::load(const std::string& path, int archiveMode)
{
    // A failed load leaves m_File empty, so load may be tried again after kNotLoaded, but not
    // after kLoaded.
    if (m_File)
        return kAlreadyLoaded;
    if (!m_Manager)
        return kNoManager;
    int mode = archiveMode;
    if (mode & FileArchive::kModeDefault)
        mode = FileArchive::s_DefaultMode;
    std::shared_ptr<PyroParticles::IPyroFile> file;
    try {
        if (mode == FileArchive::kModeFile) {
            file = m_Manager->loadFile(path);
        } else {
            // The resource's own mode, so that an effect in the archive or enciphered is found
            // where the resource says it is.
            auto buffer = std::make_shared<MemoryBuffer>();
            if (FileArchive::readFile(path, *buffer, mode))
                file = m_Manager->loadFromMemory(buffer);
            else
                logMessage("ParticleLibrary", "Cannot read " + path);
        }
        if (file)
            file->createDeviceObjects();
    } catch (const std::exception& error) {
        logMessage("ParticleLibrary", path + ": " + error.what());
        // file is already set when createDeviceObjects is what raised, and must be dropped to end
        // in kNotLoaded.
        file.reset();
    }
    if (!file)
        return kNotLoaded;
    m_File = file;
    return kLoaded;
}

std::shared_ptr<PyroParticles::IPyroParticleEmitter> ParticleLibrary::createEmitter(const std::string& name)
{
    if (!m_File || !m_File->findEmitter(name))
        return nullptr;
    return std::shared_ptr<PyroParticles::IPyroParticleEmitter>(m_File->createEmitter(name));
}

std::string ParticleLibrary::getEmitterName(int index) const
{
    const PyroParticles::Emitter* emitter = m_File ? m_File->getEmitter(index) : nullptr;
    return emitter ? emitter->name : std::string();
}

int ParticleLibrary::getEmitterCount() const
{
    return m_File ? m_File->getEmitterCount() : 0;
}

bool ParticleLibrary::hasEmitter(const std::string& name) const
{
    return m_File && m_File->findEmitter(name);
}

void ParticleLibrary::setGraphics(const std::shared_ptr<Graphics>& graphics)
{
    if (std::shared_ptr<ParticleDevice> device = m_Device.lock())
        device->setGraphics(graphics);
}

} // namespace VQ2
