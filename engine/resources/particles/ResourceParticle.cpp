/*
 * Makes a particle library available as a loadable resource. The factory builds the resource from
 * a Lua table or a property node; load then creates the library and turns a failure into an error
 * code. getObject shares that library until unload drops it.
 */
#include "resources/particles/ResourceParticle.h"

#include "app/Application.h"
#include "core/AbstractProperty.h"
#include "core/Files.h"
#include "core/PropertyNode.h"
#include "resources/FileArchive.h"
#include "resources/particles/ParticleLibrary.h"
#include "resources/particles/ParticleManager.h"
#include "script/LuaVar.h"

namespace VQ2 {

ResourceParticle::~ResourceParticle()
{
    m_Library.reset();
}

void ResourceParticle::load(ResourceManager*)
{
    Application* application = getApplication();
    // A fresh library each time, since one that holds a file answers kAlreadyLoaded. Without an
    // application it gets no manager, and its load answers kNoManager.
    m_Library = std::make_shared<ParticleLibrary>(application ? application->getParticleManager() : nullptr);
    // Settled here only for the disk check; the library receives m_ArchiveMode as it is and
    // settles it the same way.
    const int mode = m_ArchiveMode & FileArchive::kModeDefault ? FileArchive::s_DefaultMode : m_ArchiveMode;
    // Only a plain file can be looked for on disk; one in the archive is known once it is read.
    if (mode == FileArchive::kModeFile && !fileExists(m_File))
        setError(kErrorFileNotFound);
    else if (m_Library->load(m_File, m_ArchiveMode) < 0)
        setError(kErrorUnspecified);
    setLoaded();
}

std::shared_ptr<BaseObject> ResourceParticle::getObject()
{
    return m_Library;
}

void ResourceParticle::unload()
{
    ResourceObject::unload();
    // Only this reference goes; a library handed out by getObject lives on with its holder.
    m_Library.reset();
}

void ResourceParticle::registerLuaClass(LuaState* state)
{
    ResourceObject::registerKindLuaClass(state, "ResourceParticle");
}

void ResourceParticle::_Factory::registerLuaClass(LuaState* state)
{
    ResourceParticle::registerLuaClass(state);
}

std::shared_ptr<BaseObject> ResourceParticle::_Factory::createFromTable(const LuaVar& table)
{
    auto resource = std::make_shared<ResourceParticle>();
    resource->readTable(table);
    return resource;
}

std::shared_ptr<BaseObject> ResourceParticle::_Factory::createFromNode(AbstractProperty* property)
{
    auto resource = std::make_shared<ResourceParticle>();
    // The cast gives null when the property is not a node.
    resource->readProperties(dynamic_cast<PropertyNode*>(property));
    return resource;
}

} // namespace VQ2
