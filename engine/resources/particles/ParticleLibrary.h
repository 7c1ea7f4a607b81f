#pragma once

#include "core/BaseObject.h"
#include "core/ToStringable.h"

#include <memory>
#include <string>

namespace PyroParticles {
class IPyroFile;
class IPyroParticleEmitter;
} // namespace PyroParticles

namespace VQ2 {

class Graphics;
class ParticleDevice;
class ParticleManager;

// One loaded ".pyro" effect file, from which particle effects make emitter instances by name.
// Empty until load succeeds; it never loads a second file. Emitter instances keep the file's data
// alive, so none outlives what it was copied from.
class ParticleLibrary : public BaseObject, public ToStringable {
public:
    enum LoadResult { kLoaded = 0, kAlreadyLoaded = -1, kNoManager = -2, kNotLoaded = -3 };

    // The manager may be absent: nothing then loads.
    explicit ParticleLibrary(ParticleManager* manager);
    // Releases the file's device objects when it has a file and a manager.
    ~ParticleLibrary() override;

    ParticleLibrary(const ParticleLibrary&) = delete;
    ParticleLibrary& operator=(const ParticleLibrary&) = delete;

    // Reads the file, in plain-file mode by path, in every other mode through the data archive
    // in that mode (mode 1: the application's default), and makes its images on the device. A
    // file the particle layer refuses is logged with the layer's text.
    int load(const std::string& path, int archiveMode);

    // A new instance of the first emitter of that exact name; empty when there is none.
    std::shared_ptr<PyroParticles::IPyroParticleEmitter> createEmitter(const std::string& name);
    // Empty outside 0 to count - 1.
    std::string getEmitterName(int index) const;
    int getEmitterCount() const;
    bool hasEmitter(const std::string& name) const;
    bool isLoaded() const { return static_cast<bool>(m_File); }

    ParticleManager* getManager() const { return m_Manager; }
    const std::shared_ptr<PyroParticles::IPyroFile>& getFile() const { return m_File; }
    // The drawing context of the manager's device around an emitter render; nothing once that
    // device is gone (a later "particlemanager" command replaced it).
    void setGraphics(const std::shared_ptr<Graphics>& graphics);

private:
    ParticleManager* m_Manager;
    std::shared_ptr<PyroParticles::IPyroFile> m_File;
    std::weak_ptr<ParticleDevice> m_Device;
};

} // namespace VQ2
