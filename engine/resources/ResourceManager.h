#pragma once

#include "core/Mutex.h"
#include "core/PropertyStore.h"
#include "core/VQThread.h"
#include "core/VQVector.h"
#include "core/iMessageListener.h"

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace VQ2 {

class BaseObject;
class BitmapFont;
class Image;
class Loader;
class Mask;
class ParticleLibrary;
class LuaState;
class ResourceObject;
class ResourceSection;
class Sound;

// Owns every resource of the game, in sections read from the resource files. Sections load in
// the background on the manager's own loader thread, one resource per pass; a resource that is
// looked up before it is loaded is loaded at once in the asking thread. Every load runs under
// the member mutex, so loads never overlap and a lookup waits for at most the one resource the
// loader is busy with. Nothing the loader does touches a graphics context.
class ResourceManager : public VQThread, public iMessageListener {
public:
    static constexpr const char* kMutexName = "VQ2::ResourceManager::m_MemberAccessMutex";
    // How long the idle loader sleeps between looks at the queue, and how often
    // waitForLoading polls.
    static constexpr int64_t kIdleMs = 10;
    // Memory freed outside loads that wakes the idle thread to trim the allocator's heaps.
    static constexpr size_t kTrimAfterFreedBytes = 1 << 20;

    // Publishes startLoading, waitingFor and clearLoadProgress in the state's `vqx` (without a
    // state: in the application's, when there is one), then starts the loader thread.
    explicit ResourceManager(LuaState* state = nullptr);
    // Stops the loader (stopLoader) and frees the sections.
    ~ResourceManager() override;

    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Asks the loader to stop, wakes it and waits until it has ended: a resource being loaded is
    // finished first. Nothing is killed. Calling it again does nothing.
    void stopLoader();

    // Idle interval = 10 ms.
    virtual void goIdle();
    // Reads every listed resource file (white space kept, default archive mode) and adds its
    // sections, in order; a later section replaces an earlier one of the same name.
    virtual void loadResourceFiles();

    // The resource-file list, in manifest order.
    void addResourceFile(const std::string& fileName);
    // Where a resource file that cannot be read goes, with what its reading said, instead of a
    // warning box of its own (the application ends the game, saying it once); none: the box.
    void setUnreadableFileHandler(PropertyStore::UnreadableFileHandler handler)
    {
        m_UnreadableFile = std::move(handler);
    }
    const VQVector<std::string>& getResourceFiles() const { return m_ResourceFiles; }

    // --- sections
    void addSection(const std::shared_ptr<ResourceSection>& section);
    std::shared_ptr<ResourceSection> findSection(const std::string& name);
    // True while the caller still has to wait for the section: it is queued (queued now when it
    // was known and not loaded). A name no section has gives pendingIfUnknown and is logged once.
    bool startLoading(const std::string& name, bool pendingIfUnknown);
    // False while the loader thread is not running; otherwise whether no queued section is left.
    bool isLoadingDone();
    // Blocks until isLoadingDone, polling every 10 ms. Without a running loader thread, the
    // queued sections are loaded here instead.
    void waitForLoading();
    // Empties the load queue; loaded resources stay loaded.
    void clearLoadProgress();
    // Takes the section off the queue and unloads its loaded resources; it stays known.
    void unloadSection(const std::string& name);
    void removeSection(const std::string& name, bool unloadFirst);
    bool sectionContains(const std::string& section, const std::string& resourceName);
    // Copies for inspection.
    std::vector<std::string> getLoadQueue();
    std::vector<std::string> getSectionNames();
    // The sections holding at least one loaded resource, sorted; read-only, for the soak tests
    // and benches that watch what stays loaded.
    std::vector<std::string> getLoadedSectionNames();

    // --- lookups: empty when missing, failed, or (typed) of another class
    // The resource of the section, loaded now in this thread when it is not loaded yet.
    std::shared_ptr<ResourceObject> findResource(const std::string& name, const std::string& section);
    // How many resources a thread other than the loader has loaded so at their lookup: on the
    // main thread each is a wait that its frame pays for.
    int loadsAtLookup() const { return m_LoadsAtLookup.load(); }
    // A bare name held by a section, else "resource:section".
    std::shared_ptr<ResourceObject> findResourceByName(const std::string& name);
    std::shared_ptr<BaseObject> getResourceObject(const std::string& name, const std::string& section);
    std::shared_ptr<BaseObject> getObjectByName(const std::string& name);
    // The payload cast to a class (the typed getters of the resource kinds build on these).
    template <typename T> std::shared_ptr<T> getPayload(const std::string& name, const std::string& section)
    {
        return std::dynamic_pointer_cast<T>(getResourceObject(name, section));
    }
    template <typename T> std::shared_ptr<T> getPayloadByName(const std::string& name)
    {
        return std::dynamic_pointer_cast<T>(getObjectByName(name));
    }

    // The first image of an image resource; empty when missing, failed or of another kind (a
    // resource of another kind is also reported as a failed check).
    std::shared_ptr<Image> getImage(const std::string& name, const std::string& section);
    std::shared_ptr<Image> getImageByName(const std::string& name);
    std::shared_ptr<BitmapFont> getFont(const std::string& name, const std::string& section);
    std::shared_ptr<BitmapFont> getFontByName(const std::string& name);
    std::shared_ptr<Mask> getMask(const std::string& name, const std::string& section);
    std::shared_ptr<Sound> getSound(const std::string& name, const std::string& section);
    // The library of a particle resource that loaded without error.
    std::shared_ptr<ParticleLibrary> getParticleLibrary(const std::string& name, const std::string& section);

    // A live registered loader that reads the same thing, else the given one, registered.
    std::shared_ptr<Loader> shareLoader(const std::shared_ptr<Loader>& loader);

    // Engine messages are ignored.
    void onMessage(const Message& message) override;

    Mutex* getMemberMutex() const { return m_MemberAccessMutex.get(); }

protected:
    uint32_t run() override;

private:
    // Locks the member mutex from a thread other than the loader: the loader lets such a
    // waiter in between two resources instead of taking the lock straight back.
    class MemberLock;

    // Drops finished sections off the queue; the first queued section left, or empty.
    std::shared_ptr<ResourceSection> nextQueuedSection();
    // Runs a resource's load with the mutex held; a load that throws is recorded as failed, and
    // the resource always ends loaded so that it is not tried again and again.
    void loadResource(ResourceObject& resource);
    void publishLuaFunctions(LuaState* state);

    std::unordered_map<std::string, std::shared_ptr<ResourceSection>> m_Sections;
    VQVector<std::string> m_ResourceFiles;
    PropertyStore::UnreadableFileHandler m_UnreadableFile;
    VQVector<std::string> m_LoadQueue;
    std::vector<std::weak_ptr<Loader>> m_Loaders;
    std::unordered_set<std::string> m_ReportedUnknown;
    std::unique_ptr<Mutex> m_MemberAccessMutex;
    // Threads other than the loader that wait for the member mutex.
    std::atomic<int> m_ForeignWaiters{0};
    std::atomic<int> m_LoadsAtLookup{0};
    // The Lua functions hold this weakly: called after the manager is gone, they do nothing.
    std::shared_ptr<ResourceManager*> m_Self;
};

} // namespace VQ2
