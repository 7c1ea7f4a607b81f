#pragma once

#include <string>

namespace VQ2 {
namespace Platform {

// Keeps a second copy of the game out: a lock file named after the game id in the user's runtime
// folder, held with flock for the life of the object, and a local socket beside it through which a
// later copy asks this one to raise its window.
class InstanceLock {
public:
    enum class Result { Acquired, HeldElsewhere, Failed };

    // folder: where the lock lives; empty for the user's runtime folder ($XDG_RUNTIME_DIR, else a
    // private folder under /tmp).
    explicit InstanceLock(const std::string& folder = std::string());
    ~InstanceLock();

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock for the game id. When another copy holds it, that copy is asked to raise its
    // window and the result is HeldElsewhere. Failed: the lock could not be made at all.
    Result acquire(const std::string& gameId);

    // True once for every raise request a later copy sent since the last call (never blocks).
    bool takeRaiseRequest();

    bool isHeld() const { return m_LockFd >= 0; }
    const std::string& lockPath() const { return m_LockPath; }
    const std::string& socketPath() const { return m_SocketPath; }

    // A game id made safe as a file name.
    static std::string fileNameFor(const std::string& gameId);
    static std::string defaultFolder();

private:
    void release();

    std::string m_Folder;
    std::string m_LockPath;
    std::string m_SocketPath;
    int m_LockFd = -1;
    int m_SocketFd = -1;
};

// The lock the running game holds, if any; the window's message pump asks it for raise requests.
InstanceLock* currentInstanceLock();
void setCurrentInstanceLock(InstanceLock* lock);

} // namespace Platform
} // namespace VQ2
