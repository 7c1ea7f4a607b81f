/*
 * Keeps the state that resource kinds share: a normalised path, an archive mode, and atomics for
 * the loaded flag and the error code. A node's properties fill in path and mode; setLoaded and
 * setError record how a load ended, and statusText puts both into words. Flag and code are
 * independent, so a failed resource can be loaded and carry an error at once.
 */
#include "resources/ResourceObject.h"

#include "app/Application.h"
#include "core/AbstractProperty.h"
#include "core/Files.h"
#include "core/PropertyNode.h"
#include "resources/ResourceManager.h"

namespace VQ2 {

namespace {

// Paired by index with kArchiveModes, whose length bounds the search, so both must grow together:
// "encryptfile" at index 2 gives mode 4.
const char* const kArchiveNames[] = {"file", "zip", "encryptfile", "encryptzip"};
const int32_t kArchiveModes[] = {0, 2, 4, 6};

} // namespace

ResourceObject::ResourceObject(const std::string& file)
{
    if (!file.empty())
        m_File = normalizeRelativePath(file);
}

void ResourceObject::setFile(const std::string& file)
{
    m_File = normalizeRelativePath(file);
}

int32_t ResourceObject::archiveModeOf(const std::string& name)
{
    for (size_t i = 0; i < sizeof(kArchiveModes) / sizeof(kArchiveModes[0]); ++i) {
        if (name == kArchiveNames[i])
            return kArchiveModes[i];
    }
    return -1;
}

void ResourceObject::readProperties(PropertyNode* node)
{
    if (!node)
        return;
    if (node->hasProperty("file"))
        m_File = normalizeRelativePath(propertyToString(node->getPropertyRef("file")));
    if (node->hasProperty("archive")) {
        const int32_t mode = archiveModeOf(propertyToString(node->getPropertyRef("archive")));
        // An unknown name gives -1 and keeps the mode already held; 0 is a real mode ("file").
        if (mode >= 0)
            m_ArchiveMode = mode;
    }
}

void ResourceObject::prepare(ResourceManager*) {}

void ResourceObject::unload()
{
    Application* application = getApplication();
    if (application && application->getResourceManager())
        application->getResourceManager()->yield();
    // setLoaded doesn't touch the error, so a code left here would make a later successful load
    // look failed.
    m_Error.store(kErrorNone);
    m_Loaded.store(false);
}

bool ResourceObject::isSameAs(const ResourceObject& other) const
{
    // Resources without a file never match, not even each other.
    return !m_File.empty() && m_File == other.m_File;
}

std::string ResourceObject::statusText() const
{
    std::string text = "\"" + m_File + "\"";
    if (m_Loaded.load())
        text += " Loaded.";
    // Read once, so the text and the number agree even if another thread stores a new code
    // meanwhile; code 3 gives " Error: File not found. [3]".
    const int32_t error = m_Error.load();
    if (error != kErrorNone)
        text += std::string(" Error: ") + errorTextOf(error) + " [" + std::to_string(error) + "]";
    return text;
}

void ResourceObject::setLoaded()
{
    m_Loaded.store(true);
}

void ResourceObject::setError(int32_t code)
{
    m_Error.store(code);
}

std::string ResourceObject::describe() const
{
    return ToStringable::describe() + statusText();
}

const char* ResourceObject::errorTextOf(int32_t code)
{
    switch (code) {
    case kErrorNone:
        return "None.";
    case kErrorUnspecified:
        return "Unspecified.";
    case kErrorOutOfMemory:
        return "Out of memory.";
    case kErrorPrerequisites:
        return "Prerequisites not fulfilled.";
    case kErrorFileNotFound:
        return "File not found.";
    case kErrorFilenameEmpty:
        return "Filename is empty.";
    case kErrorInvalidFormat:
        return "Invalid format.";
    case kErrorSubResource:
        return "A sub-resource didn't load.";
    case kErrorTooBig:
        return "The file or the dimensions is too big.";
    default:
        return "Unknown.";
    }
}

} // namespace VQ2
