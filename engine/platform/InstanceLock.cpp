/*
 * Lets one process per game id hold a non-blocking flock on a file, and lets later processes knock
 * on a Unix socket next to it. The kernel drops the lock when the holder dies, so a leftover lock
 * file blocks nobody. acquire either takes the lock and starts listening, or connects to the
 * holder's socket. takeRaiseRequest then has to be polled to turn those connections into an
 * answer.
 */
#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace VQ2 {
namespace Platform {

namespace {
InstanceLock* g_Current = nullptr;

// lstat does not follow links, so a symbolic link fails the directory test even when it points to
// a good folder.
bool isUsableFolder(const std::string& path)
{
    struct stat info {};
    return !path.empty() && lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
}

// The strict comparison keeps one byte of sun_path for the terminating zero.
bool fitsSocketPath(const std::string& path)
{
    return path.size() < sizeof(sockaddr_un{}.sun_path);
}

// Call only after fitsSocketPath has agreed: the copy has no bound of its own, and its extra byte
// is the terminating zero.
sockaddr_un socketAddress(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}
} // namespace

InstanceLock* currentInstanceLock()
{
    return g_Current;
}

void setCurrentInstanceLock(InstanceLock* lock)
{
    g_Current = lock;
}

InstanceLock::InstanceLock(const std::string& folder) : m_Folder(folder) {}

InstanceLock::~InstanceLock()
{
    // Cleared first so that currentInstanceLock never returns a destroyed object.
    if (g_Current == this)
        g_Current = nullptr;
    release();
}

std::string InstanceLock::fileNameFor(const std::string& gameId)
{
    std::string name;
    for (char c : gameId) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.';
        name += safe ? c : '_';
    }
    // A leading dot would make a hidden file or a name like "..", so ".x" becomes "game.x" and an
    // empty id becomes "game".
    if (name.empty() || name[0] == '.')
        name = "game" + name;
    return name;
}

std::string InstanceLock::defaultFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && isUsableFolder(runtime))
        return runtime;
    // A private folder of our own; one that someone else made (or a link) is not trusted.
    const std::string fallback = "/tmp/vq2-" + std::to_string(getuid());
    if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    return isUsableFolder(fallback) ? fallback : std::string();
}

InstanceLock::Result InstanceLock::acquire(const std::string& gameId)
{
    release();
    const std::string folder = m_Folder.empty() ? defaultFolder() : m_Folder;
    if (folder.empty())
        return Result::Failed;
    const std::string base = folder + "/" + fileNameFor(gameId);
    m_LockPath = base + ".lock";
    m_SocketPath = base + ".sock";

    const int fd = open(m_LockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Result::Failed;
    // Keep errno before close can overwrite it; only EWOULDBLOCK means that somebody else holds
    // the lock.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        if (!held)
            return Result::Failed;
        // The running copy listens beside its lock; a failed knock still means it runs.
        if (fitsSocketPath(m_SocketPath)) {
            const int knock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (knock >= 0) {
                const sockaddr_un address = socketAddress(m_SocketPath);
                if (connect(knock, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
                    // The connection itself is the request; takeRaiseRequest closes it without
                    // reading the byte.
                    const char byte = 'r';
                    (void)!write(knock, &byte, 1);
                }
                close(knock);
            }
        }
        return Result::HeldElsewhere;
    }
    m_LockFd = fd;

    // Only the lock holder gets here, so an old socket file is a leftover of a copy that died.
    if (fitsSocketPath(m_SocketPath)) {
        // bind fails with EADDRINUSE while a file exists at the path, even if nobody listens
        // there.
        unlink(m_SocketPath.c_str());
        const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (listener >= 0) {
            const sockaddr_un address = socketAddress(m_SocketPath);
            if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                listen(listener, 4) == 0) {
                m_SocketFd = listener;
            } else {
                // Without a listener the lock still counts as acquired; takeRaiseRequest then just
                // returns false.
                close(listener);
            }
        }
    }
    return Result::Acquired;
}

bool InstanceLock::takeRaiseRequest()
{
    if (m_SocketFd < 0)
        return false;
    bool requested = false;
    for (;;) {
        // The listener is non-blocking, so accept4 fails once the queue is empty and ends the
        // loop; several knocks give a single true.
        const int peer = accept4(m_SocketFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0)
            break;
        close(peer);
        requested = true;
    }
    return requested;
}

void InstanceLock::release()
{
    // The socket goes while the lock is still held; the other way round, the unlink could remove
    // the socket of a copy that had just taken over.
    if (m_SocketFd >= 0) {
        close(m_SocketFd);
        m_SocketFd = -1;
        unlink(m_SocketPath.c_str());
    }
    if (m_LockFd >= 0) {
        // The lock file stays: removing it would let a third copy lock a different file while a
        // second one still holds the old one open.
        close(m_LockFd);
        m_LockFd = -1;
    }
}

} // namespace Platform
} // namespace VQ2
