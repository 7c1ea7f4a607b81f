/*
 * Turns the settings of a sound resource into a decoded Sound. The factory creates the resource
 * and lets it read its keys from a node or a table; load later builds a Sound from the three
 * factors and the file, and unload drops it again. Failures are recorded with setError, and load
 * ends in setLoaded on each path.
 */
#include "resources/ResourceSound.h"

#include "core/AbstractProperty.h"
#include "core/Files.h"
#include "core/PropertyNode.h"
#include "resources/FileArchive.h"
#include "resources/Sound.h"
#include "script/LuaVar.h"

#include <cstdio>

namespace VQ2 {

namespace {

// Leaves out untouched when the key is missing, so the member keeps its default.
void readFloat(PropertyNode* node, const char* key, float& out)
{
    if (node->hasProperty(key))
        out = propertyToFloat(node->getPropertyRef(key));
}

} // namespace

void ResourceSound::readProperties(PropertyNode* node)
{
    ResourceObject::readProperties(node);
    if (!node)
        return;
    readFloat(node, "volume", m_Volume);
    readFloat(node, "panning", m_Panning);
    readFloat(node, "pitch", m_Pitch);
}

void ResourceSound::readTable(const LuaVar& table)
{
    ResourceObject::readTable(table);
    if (!table.isTable())
        return;
    table.readNumberField("volume", m_Volume);
    table.readNumberField("panning", m_Panning);
    table.readNumberField("pitch", m_Pitch);
}

void ResourceSound::load(ResourceManager*)
{
    auto sound = std::make_shared<Sound>(m_Volume, m_Panning, m_Pitch);
    // Stored before the file is checked: after a failed load getObject still returns a Sound, one
    // without a sample, rather than null.
    m_Sound = sound;
    // The default mode is resolved only for the check below, which applies to plain files alone;
    // Sound::load gets m_ArchiveMode as it is and resolves it again.
    const int mode = m_ArchiveMode == FileArchive::kModeDefault ? FileArchive::s_DefaultMode : m_ArchiveMode;
    if (mode == FileArchive::kModeFile && !fileExists(m_File)) {
        setError(kErrorFileNotFound);
        setLoaded();
        return;
    }
    // Read through the file layer in the resource's own mode, so that sounds inside the archive
    // or enciphered load too; a file that cannot be read counts as not found.
    const int result = sound->load(m_File, m_ArchiveMode);
    // Sound::load returns -1 for an unreadable file and -2 for data that cannot be decoded, which
    // ends in the second branch.
    if (result == -1)
        setError(kErrorFileNotFound);
    else if (result != 0)
        setError(kErrorUnspecified);
    setLoaded();
}

std::shared_ptr<BaseObject> ResourceSound::getObject()
{
    return m_Sound;
}

void ResourceSound::unload()
{
    ResourceObject::unload();
    m_Sound.reset();
}

std::string ResourceSound::describe() const
{
    // The text fits: the longest length is "4294967295 ms" (13 characters) and the longest finite
    // volume prints 42, which with the fixed words makes 76.
    char text[160];
    const std::string length = m_Sound ? std::to_string(m_Sound->getLengthMs()) + " ms" : std::string("NULL");
    std::snprintf(text, sizeof(text), " Object: %s; Volume: %.1f; ", length.c_str(), static_cast<double>(m_Volume));
    return text + ResourceObject::describe();
}

std::shared_ptr<SharedFactory> ResourceSound::_Factory::make(LuaState*)
{
    return std::make_shared<_Factory>();
}

void ResourceSound::_Factory::registerLuaClass(LuaState* state)
{
    ResourceObject::registerKindLuaClass(state, "ResourceSound");
}

std::shared_ptr<BaseObject> ResourceSound::_Factory::createFromTable(const LuaVar& table)
{
    auto resource = std::make_shared<ResourceSound>();
    resource->readTable(table);
    return resource;
}

std::shared_ptr<BaseObject> ResourceSound::_Factory::createFromNode(AbstractProperty* property)
{
    auto resource = std::make_shared<ResourceSound>();
    resource->readProperties(dynamic_cast<PropertyNode*>(property));
    return resource;
}

} // namespace VQ2
