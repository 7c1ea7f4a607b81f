#pragma once

#include "core/BaseObject.h"
#include "core/ToStringable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace VQ2 {

class LuaState;
class LuaVar;
class PropertyNode;
class ResourceManager;

// The base of every loadable resource: the file to read, how to read it, whether the load has
// run and how it ended. Resources are held by shared pointers, described by a node of a resource
// file or a Lua table, kept in a section and loaded by the resource manager (on its loader thread
// or on demand in the asking thread, always under the manager's member mutex).
class ResourceObject : public BaseObject, public ToStringable {
public:
    // Load error codes; kErrorNone means the load (if any) succeeded.
    enum Error : int32_t {
        kErrorNone = -1,
        kErrorUnspecified = 0,
        kErrorOutOfMemory = 1,
        kErrorPrerequisites = 2,
        kErrorFileNotFound = 3,
        kErrorFilenameEmpty = 4,
        kErrorInvalidFormat = 5,
        kErrorSubResource = 6,
        kErrorTooBig = 7,
    };

    // A non-empty file name is stored normalised, without a leading "/".
    explicit ResourceObject(const std::string& file = std::string());
    ~ResourceObject() override = default;

    ResourceObject(const ResourceObject&) = delete;
    ResourceObject& operator=(const ResourceObject&) = delete;

    // The keys "file" and "archive"; a null node does nothing.
    virtual void readProperties(PropertyNode* node);
    // The same keys from a Lua table; values that are not strings are ignored.
    virtual void readTable(const LuaVar& table);
    // Called for every resource of a section when the section is queued for loading.
    virtual void prepare(ResourceManager* manager);
    // Loads the payload under the manager's member mutex. On failure a kind stores an error code
    // with setError; in every case it ends with setLoaded.
    virtual void load(ResourceManager* manager) = 0;
    // The payload (the resource itself for kinds without a separate one).
    virtual std::shared_ptr<BaseObject> getObject() = 0;
    // Back to not loaded; wakes the application's loader thread. Kinds release their payload too.
    virtual void unload();
    // Same non-empty file, byte for byte.
    virtual bool isSameAs(const ResourceObject& other) const;
    // The quoted file, then " Loaded." when loaded, then the error when there is one.
    virtual std::string statusText() const;
    virtual void setLoaded();
    virtual void setError(int32_t code);

    // The framework's description followed by the status line.
    std::string describe() const override;

    // The text of the current error code.
    std::string errorText() const { return errorTextOf(m_Error.load()); }
    static const char* errorTextOf(int32_t code);

    // The Lua class "ResourceObject" (no base, no members): resources are opaque to scripts.
    static void registerLuaClass(LuaState* state);
    // Registers "ResourceObject" first when the state does not know it, then the kind's class.
    static void registerKindLuaClass(LuaState* state, const std::string& className);

    const std::string& getFile() const { return m_File; }
    void setFile(const std::string& file);
    bool isLoaded() const { return m_Loaded.load(); }
    int32_t getError() const { return m_Error.load(); }
    int32_t getArchiveMode() const { return m_ArchiveMode; }
    void setArchiveMode(int32_t mode) { m_ArchiveMode = mode; }

    // The archive mode of an "archive" name: 0, 2, 4 or 6; -1 for any other text.
    static int32_t archiveModeOf(const std::string& name);

protected:
    std::string m_File;
    // Written by the loading thread, read by lookups on others.
    std::atomic<bool> m_Loaded{false};
    std::atomic<int32_t> m_Error{kErrorNone};
    int32_t m_ArchiveMode = 1;
};

} // namespace VQ2
