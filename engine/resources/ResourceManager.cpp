/*
 * Keeps resources in named sections and loads them one at a time on its own thread. startLoading
 * queues a section, run takes the next unloaded resource from the queue, and a lookup loads a
 * resource on the spot if its turn has not come. One mutex guards sections, queue and shared
 * decoders and stays locked during a load. Methods call each other while holding it, so the same
 * thread must be able to lock it again.
 */
#include "resources/ResourceManager.h"

#include "app/Application.h"
#include "core/Assert.h"
#include "core/Log.h"
#include "core/MutexLock.h"
#include "core/PropertyStore.h"
#include "core/PropertyVector.h"
#include "platform/Platform.h"
#include "render/BitmapFont.h"
#include "render/Image.h"
#include "resources/Loader.h"
#include "resources/Mask.h"
#include "resources/ResourceImage.h"
#include "resources/ResourceObject.h"
#include "resources/ResourceSection.h"
#include "resources/Sound.h"
#include "resources/particles/ParticleLibrary.h"
#include "script/ObjectFactory.h"

#include <algorithm>
#include <exception>
#include <new>
#include <thread>

namespace VQ2 {

// Holds the member mutex for a scope. Threads other than the loader are counted while they wait,
// not while they hold it, so that run can step aside for them instead of taking the mutex straight
// back.
class ResourceManager::MemberLock {
public:
    explicit MemberLock(ResourceManager& manager) : m_Manager(manager)
    {
        const bool foreign = !manager.isCurrentThread();
        if (foreign)
            ++manager.m_ForeignWaiters;
        manager.m_MemberAccessMutex->lock();
        if (foreign)
            --manager.m_ForeignWaiters;
    }
    ~MemberLock() { m_Manager.m_MemberAccessMutex->unlock(); }
    MemberLock(const MemberLock&) = delete;
    MemberLock& operator=(const MemberLock&) = delete;

private:
    ResourceManager& m_Manager;
};

ResourceManager::ResourceManager(LuaState* state)
    : m_MemberAccessMutex(Mutex::create(kMutexName)), m_Self(std::make_shared<ResourceManager*>(this))
{
    if (!state) {
        Application* application = getApplication();
        state = application ? application->getLuaState() : nullptr;
    }
    publishLuaFunctions(state);
    // Started last: the loader reads the members made above.
    start();
}

// The loader must have ended before the containers are cleared. The lock is released at the end of
// the body, before the members, the mutex among them, are destroyed.
ResourceManager::~ResourceManager()
{
    stopLoader();
    *m_Self = nullptr;
    MemberLock lock(*this);
    m_Sections.clear();
    m_LoadQueue.clear();
    m_Loaders.clear();
}

// The stop flag is set before the loader is woken, so that it finds the flag on waking. Do not
// call this with the member mutex held: the loader may need it to finish its pass, and this waits
// for the loader to end.
void ResourceManager::stopLoader()
{
    requestStop();
    yield();
    // The loader checks the stop flag before every resource, so this waits for one load at most.
    waitForEnd(-1);
}

void ResourceManager::goIdle()
{
    setIdleInterval(kIdleMs);
}

void ResourceManager::addResourceFile(const std::string& fileName)
{
    MemberLock lock(*this);
    m_ResourceFiles.push_back(fileName);
}

// Parses all files first and builds the sections afterwards. The file list is not emptied, so a
// second call reads the files again and replaces sections of the same name.
void ResourceManager::loadResourceFiles()
{
    MemberLock lock(*this);
    std::vector<std::shared_ptr<PropertyStore>> stores;
    for (const std::string& fileName : m_ResourceFiles) {
        auto store = std::make_shared<PropertyStore>(fileName);
        // Texts keep their spaces and line breaks.
        store->setCondenseWhiteSpace(false);
        store->loadAll(m_UnreadableFile);
        stores.push_back(store);
    }
    Application* application = getApplication();
    ObjectFactory* registry = application ? application->getObjectFactory() : nullptr;
    if (!registry) {
        logMessage("ResourceManager", "No class registry: the resource files cannot be read.\n");
        return;
    }
    for (const auto& store : stores) {
        std::shared_ptr<PropertyVector> sections = store->getVector("Sections");
        if (!sections)
            continue;
        for (const PropertyPtr& element : sections->elements()) {
            if (!element || !element->isNode())
                continue;
            // The cast to PropertyNode relies on the isNode test above. An object that is not a
            // section is dropped.
            auto section = std::dynamic_pointer_cast<ResourceSection>(
                registry->createSharedFromNode(static_cast<PropertyNode*>(element.get())));
            if (section)
                addSection(section);
        }
    }
}

void ResourceManager::addSection(const std::shared_ptr<ResourceSection>& section)
{
    if (!section)
        return;
    MemberLock lock(*this);
    m_Sections[section->getName()] = section;
}

std::shared_ptr<ResourceSection> ResourceManager::findSection(const std::string& name)
{
    MemberLock lock(*this);
    auto found = m_Sections.find(name);
    return found == m_Sections.end() ? std::shared_ptr<ResourceSection>() : found->second;
}

// Returns true while a known section still has to load, so a caller can repeat it until it gives
// false. A section that is already queued is not prepared again.
bool ResourceManager::startLoading(const std::string& name, bool pendingIfUnknown)
{
    MemberLock lock(*this);
    std::shared_ptr<ResourceSection> section = findSection(name);
    if (!section) {
        // Waiting on it never ends: say so once, so that a misspelt name is found at once.
        if (m_ReportedUnknown.insert(name).second)
            logFormat("ResourceManager: no section is named \"%s\"; it is reported as still loading\n", name.c_str());
        return pendingIfUnknown;
    }
    if (section->isLoaded())
        return false;
    if (m_LoadQueue.contains(name))
        return true;
    // Done for the whole section before it is queued, so that resources cut from one file can take
    // a shared decoder before the first of them loads and lets go of it.
    section->prepareAll(this);
    // With the mutex held and the queue about to change: the loader either sees the entry in
    // its next pass or wakes from its idle wait.
    yield();
    m_LoadQueue.push_back(name);
    return true;
}

// Also cleans the queue, going on past the first hit. With A loaded, B unfinished and C loaded, A
// is erased at index 0, B slides into its place and becomes the result, and C is erased at index
// 1. The index stays put after an erase, or the entry that slid down would be skipped.
std::shared_ptr<ResourceSection> ResourceManager::nextQueuedSection()
{
    MemberLock lock(*this);
    std::shared_ptr<ResourceSection> next;
    for (int32_t i = 0; i < m_LoadQueue.size();) {
        auto found = m_Sections.find(m_LoadQueue[i]);
        if (found != m_Sections.end() && found->second && found->second->isLoaded()) {
            m_LoadQueue.erase(m_LoadQueue.begin() + i);
            continue;
        }
        if (!next && found != m_Sections.end())
            next = found->second;
        ++i;
    }
    return next;
}

// Not a pure query: it wakes the loader and takes finished sections off the queue. Without a
// running loader it gives false even for an empty queue, which is why waitForLoading tests
// isRunning itself.
bool ResourceManager::isLoadingDone()
{
    yield();
    if (!isRunning())
        return false;
    return !nextQueuedSection();
}

void ResourceManager::waitForLoading()
{
    while (!isLoadingDone()) {
        if (!isRunning()) {
            // No loader to wait for (it could not start, or was stopped): load here instead of
            // waiting for ever.
            MemberLock lock(*this);
            // Comes to an end because loadResource marks a resource as loaded even when it fails,
            // and nextQueuedSection then drops finished sections. The break covers a section that
            // counts as unfinished but offers nothing to load.
            while (std::shared_ptr<ResourceSection> section = nextQueuedSection()) {
                std::shared_ptr<ResourceObject> resource = section->nextUnloaded();
                if (!resource)
                    break;
                loadResource(*resource);
            }
            return;
        }
        Platform::sleepMilliseconds(static_cast<uint32_t>(kIdleMs));
    }
}

// Loaded resources stay as they are. A load in progress holds the mutex, so this waits for it to
// finish.
void ResourceManager::clearLoadProgress()
{
    MemberLock lock(*this);
    m_LoadQueue.clear();
}

// The name leaves the queue first, or the loader would load the section again. The section stays
// registered, and a resource may decline to unload, as a touched image does.
void ResourceManager::unloadSection(const std::string& name)
{
    MemberLock lock(*this);
    while (m_LoadQueue.contains(name))
        m_LoadQueue.remove(name);
    auto found = m_Sections.find(name);
    if (found == m_Sections.end() || !found->second)
        return;
    for (const auto& item : found->second->items()) {
        if (item.second && item.second->isLoaded())
            item.second->unload();
    }
}

// The name has to leave the queue as well, since nextQueuedSection erases only names whose section
// it finds. Without unloadFirst the resources are merely let go, and those held elsewhere are not
// unloaded.
void ResourceManager::removeSection(const std::string& name, bool unloadFirst)
{
    MemberLock lock(*this);
    while (m_LoadQueue.contains(name))
        m_LoadQueue.remove(name);
    if (m_Sections.find(name) == m_Sections.end())
        return;
    if (unloadFirst)
        unloadSection(name);
    m_Sections.erase(name);
}

bool ResourceManager::sectionContains(const std::string& section, const std::string& resourceName)
{
    std::shared_ptr<ResourceSection> found = findSection(section);
    return found && found->contains(resourceName);
}

std::vector<std::string> ResourceManager::getLoadQueue()
{
    MemberLock lock(*this);
    return std::vector<std::string>(m_LoadQueue.begin(), m_LoadQueue.end());
}

std::vector<std::string> ResourceManager::getSectionNames()
{
    MemberLock lock(*this);
    std::vector<std::string> names;
    for (const auto& entry : m_Sections)
        names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    return names;
}

// One loaded resource is enough, so a section in the middle of loading is listed too.
std::vector<std::string> ResourceManager::getLoadedSectionNames()
{
    MemberLock lock(*this);
    std::vector<std::string> names;
    for (const auto& entry : m_Sections) {
        if (!entry.second)
            continue;
        for (const auto& item : entry.second->items()) {
            if (item.second && item.second->isLoaded()) {
                names.push_back(entry.first);
                break;
            }
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Call with the member mutex held. Exceptions from a load are turned into error codes, so one bad
// resource does not end the loader or a lookup.
void ResourceManager::loadResource(ResourceObject& resource)
{
    try {
        resource.load(this);
    } catch (const std::bad_alloc&) {
        resource.setError(ResourceObject::kErrorOutOfMemory);
    } catch (const std::exception& error) {
        logFormat("ResourceManager: loading \"%s\" failed: %s\n", resource.getFile().c_str(), error.what());
        resource.setError(ResourceObject::kErrorUnspecified);
    } catch (...) {
        resource.setError(ResourceObject::kErrorUnspecified);
    }
    // A resource that reports its failure by its error code is seen in the log too: the game
    // only finds it missing.
    const int32_t error = resource.getError();
    if (error != ResourceObject::kErrorNone && error != ResourceObject::kErrorUnspecified)
        logFormat("ResourceManager: loading \"%s\" failed: %s\n", resource.getFile().c_str(),
                  ResourceObject::errorTextOf(error));
    // Set even after a failure: nextUnloaded would otherwise offer the same resource again and the
    // queue would never finish.
    if (!resource.isLoaded())
        resource.setLoaded();
}

// Loads on the calling thread when needed, holding the mutex throughout. A failed resource gives
// null now and on later lookups without another try, because it counts as loaded.
std::shared_ptr<ResourceObject> ResourceManager::findResource(const std::string& name, const std::string& section)
{
    MemberLock lock(*this);
    auto found = m_Sections.find(section);
    if (found == m_Sections.end() || !found->second)
        return std::shared_ptr<ResourceObject>();
    std::shared_ptr<ResourceObject> resource = found->second->getResource(name);
    if (!resource)
        return resource;
    if (!resource->isLoaded()) {
        if (!isCurrentThread())
            ++m_LoadsAtLookup;
        loadResource(*resource);
    }
    if (resource->getError() != ResourceObject::kErrorNone)
        return std::shared_ptr<ResourceObject>();
    return resource;
}

// The whole name is tried in the sections first, and the first one that has it decides, even if
// the load fails. Only then is it split at the first colon: "logo:menu" looks for "logo" in
// section "menu".
std::shared_ptr<ResourceObject> ResourceManager::findResourceByName(const std::string& name)
{
    MemberLock lock(*this);
    for (const auto& entry : m_Sections) {
        if (entry.second && entry.second->contains(name))
            return findResource(name, entry.first);
    }
    const size_t colon = name.find(':');
    if (colon == std::string::npos)
        return std::shared_ptr<ResourceObject>();
    return findResource(name.substr(0, colon), name.substr(colon + 1));
}

std::shared_ptr<BaseObject> ResourceManager::getResourceObject(const std::string& name, const std::string& section)
{
    std::shared_ptr<ResourceObject> resource = findResource(name, section);
    return resource ? resource->getObject() : std::shared_ptr<BaseObject>();
}

std::shared_ptr<BaseObject> ResourceManager::getObjectByName(const std::string& name)
{
    std::shared_ptr<ResourceObject> resource = findResourceByName(name);
    return resource ? resource->getObject() : std::shared_ptr<BaseObject>();
}

namespace {

// Image resources return themselves from getObject, so the resource is cast and asked for its
// image instead. A null resource passes through quietly, while one of another kind is reported.
std::shared_ptr<Image> imageOf(const std::shared_ptr<ResourceObject>& resource, const std::string& name)
{
    if (!resource)
        return std::shared_ptr<Image>();
    auto image = std::dynamic_pointer_cast<ResourceImage>(resource);
    if (!image) {
        reportAssertion(__FILE__, __func__, "image resource", ("\"" + name + "\" is not an image resource").c_str(),
                        __LINE__);
        return std::shared_ptr<Image>();
    }
    return image->getImage();
}

} // namespace

std::shared_ptr<Image> ResourceManager::getImage(const std::string& name, const std::string& section)
{
    return imageOf(findResource(name, section), name);
}

std::shared_ptr<Image> ResourceManager::getImageByName(const std::string& name)
{
    return imageOf(findResourceByName(name), name);
}

std::shared_ptr<BitmapFont> ResourceManager::getFont(const std::string& name, const std::string& section)
{
    return getPayload<BitmapFont>(name, section);
}

std::shared_ptr<BitmapFont> ResourceManager::getFontByName(const std::string& name)
{
    return getPayloadByName<BitmapFont>(name);
}

std::shared_ptr<Mask> ResourceManager::getMask(const std::string& name, const std::string& section)
{
    return getPayload<Mask>(name, section);
}

std::shared_ptr<Sound> ResourceManager::getSound(const std::string& name, const std::string& section)
{
    return getPayload<Sound>(name, section);
}

std::shared_ptr<ParticleLibrary> ResourceManager::getParticleLibrary(const std::string& name,
                                                                     const std::string& section)
{
    return getPayload<ParticleLibrary>(name, section);
}

// Callers must go on with the returned decoder, which may be an older equal one. Only weak
// references are kept, so the list keeps no decoder alive; run removes expired entries when idle.
std::shared_ptr<Loader> ResourceManager::shareLoader(const std::shared_ptr<Loader>& loader)
{
    if (!loader)
        return loader;
    MemberLock lock(*this);
    for (const std::weak_ptr<Loader>& entry : m_Loaders) {
        std::shared_ptr<Loader> live = entry.lock();
        if (live && live->isSameAs(*loader))
            return live;
    }
    m_Loaders.push_back(loader);
    return loader;
}

void ResourceManager::onMessage(const Message&) {}

// Each pass loads at most one resource and then releases the mutex, so lookups get a turn between
// loads.
uint32_t ResourceManager::run()
{
    // Loads leave freed decoder buffers and parse trees behind: once the queue is done, the
    // allocator's free pages go back to the system.
    bool loadedSinceTrim = false;
    while (!stopRequested()) {
        bool trim = false;
        {
            MutexLock threadLock(getMutex());
            MemberLock lock(*this);
            bool idle = true;
            if (!m_LoadQueue.empty()) {
                if (std::shared_ptr<ResourceSection> section = nextQueuedSection()) {
                    if (std::shared_ptr<ResourceObject> resource = section->nextUnloaded()) {
                        loadResource(*resource);
                        idle = false;
                        loadedSinceTrim = true;
                    }
                }
            }
            if (idle) {
                m_Loaders.erase(std::remove_if(m_Loaders.begin(), m_Loaders.end(),
                                               [](const std::weak_ptr<Loader>& entry) { return entry.expired(); }),
                                m_Loaders.end());
                // Done while the mutex is still held. A startLoading before this pass has its
                // entry seen in the queue, and one after it wakes the loader again; going idle
                // after unlocking could undo that wake-up and leave the entry waiting.
                goIdle();
                trim = loadedSinceTrim || Platform::freedMemorySinceTrim() >= kTrimAfterFreedBytes;
                loadedSinceTrim = false;
            }
        }
        // Runs outside both locks, so that no lookup waits for the allocator.
        if (trim)
            Platform::trimFreeMemory();
        // A lookup waiting on another thread goes first; the next resource can wait for it.
        while (m_ForeignWaiters.load() > 0 && !stopRequested())
            std::this_thread::yield();
        // Pictures drop their pixels as their textures are made, after their loads: once enough
        // of that waits in the allocator's heaps, the idle thread wakes to give it back.
        while (idleInterval() > 0 && !stopRequested() && Platform::freedMemorySinceTrim() < kTrimAfterFreedBytes)
            Platform::sleepMilliseconds(static_cast<uint32_t>(idleInterval()));
    }
    return 0;
}

} // namespace VQ2
