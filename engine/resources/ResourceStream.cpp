/*
 * Prepares a piece of music for the sound manager without opening it. The keys read from a node or
 * table wait in the resource until load copies them into a new SoundStream and reads its sync
 * points. A missing music file is recorded as an error, yet the resource still ends up marked as
 * loaded. unload lets go of the stream, which lives on while others hold it.
 */
#include "resources/ResourceStream.h"

#include "core/AbstractProperty.h"
#include "core/Files.h"
#include "core/PropertyNode.h"
#include "resources/SoundStream.h"
#include "script/LuaVar.h"

namespace VQ2 {

void ResourceStream::readProperties(PropertyNode* node)
{
    ResourceObject::readProperties(node);
    if (!node)
        return;
    m_Name = node->getName();
    if (node->hasProperty("syncpointsfile"))
        m_SyncPointsFile = propertyToString(node->getPropertyRef("syncpointsfile"));
    if (node->hasProperty("volume"))
        m_Volume = propertyToFloat(node->getPropertyRef("volume"));
    if (node->hasProperty("panning"))
        m_Panning = propertyToFloat(node->getPropertyRef("panning"));
}

void ResourceStream::readTable(const LuaVar& table)
{
    ResourceObject::readTable(table);
    if (!table.isTable())
        return;
    // A table names itself by its "id" field, where a node uses its own name. The sync points key
    // also differs in case: "syncPointsFile" here, "syncpointsfile" in a node.
    table.readStringField("id", m_Name);
    table.readStringField("syncPointsFile", m_SyncPointsFile);
    table.readNumberField("volume", m_Volume);
    table.readNumberField("panning", m_Panning);
}

void ResourceStream::load(ResourceManager*)
{
    auto stream = std::make_shared<SoundStream>();
    stream->name = m_Name;
    // Stored before the file check, so getObject returns a stream even when the file is missing;
    // that stream has its name but is given no fileName.
    m_Stream = stream;
    // Streams are read by the sound layer from plain files in the data folder (the current
    // directory), never through the archive.
    if (!fileExists(m_File)) {
        setError(kErrorFileNotFound);
    } else {
        stream->fileName = m_File;
        stream->volume = m_Volume;
        stream->pan = m_Panning;
        // Sync points are optional: an empty name or a missing file is passed over without an
        // error. Only a file that exists and fails to load sets one, and the stream keeps its
        // file, volume and pan.
        if (!m_SyncPointsFile.empty() && fileExists(m_SyncPointsFile)) {
            stream->syncPointsFile = m_SyncPointsFile;
            if (!stream->loadSyncPoints())
                setError(kErrorSubResource);
        }
    }
    setLoaded();
}

std::shared_ptr<BaseObject> ResourceStream::getObject()
{
    return m_Stream;
}

void ResourceStream::unload()
{
    ResourceObject::unload();
    m_Stream.reset();
}

std::string ResourceStream::describe() const
{
    return std::string(" Object: ") + (m_Stream ? "not 0" : "NULL") + "; SyncPoints: \"" + m_SyncPointsFile + "\"" +
           ResourceObject::describe();
}

std::shared_ptr<SharedFactory> ResourceStream::_Factory::make(LuaState*)
{
    return std::make_shared<_Factory>();
}

void ResourceStream::_Factory::registerLuaClass(LuaState* state)
{
    ResourceObject::registerKindLuaClass(state, "ResourceStream");
}

std::shared_ptr<BaseObject> ResourceStream::_Factory::createFromTable(const LuaVar& table)
{
    auto resource = std::make_shared<ResourceStream>();
    resource->readTable(table);
    return resource;
}

std::shared_ptr<BaseObject> ResourceStream::_Factory::createFromNode(AbstractProperty* property)
{
    auto resource = std::make_shared<ResourceStream>();
    // A property that is no node casts to null; the resource is still returned, with its defaults
    // for name, volume and pan.
    resource->readProperties(dynamic_cast<PropertyNode*>(property));
    return resource;
}

} // namespace VQ2
