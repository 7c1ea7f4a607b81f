#pragma once

namespace VQ2 {

// Lock modes; a mode is a combination of these bits.
enum LockMode {
    kLockRead = 1,
    kLockWrite = 2,
    // The previous contents may be thrown away.
    kLockDiscard = 4,
    kLockReadWrite = kLockRead | kLockWrite,
    kLockWriteDiscard = kLockWrite | kLockDiscard,
};

// The lock protocol of everything whose memory the CPU writes (image data, vertex and index
// buffers). Locks nest on one thread: only the outermost lock and unlock reach the device.
// The counters are no guard between threads.
class Lockable {
public:
    virtual ~Lockable() = default;

    // Fails for mode 0, and for a write request while the outer lock is read-only.
    virtual bool lock(int mode);
    // True when still nested or not locked at all; the last unlock gives doUnlock's answer.
    virtual bool unlock();

    virtual bool doLock(int mode) = 0;
    virtual bool doUnlock() = 0;

    int getLockCount() const { return lockCount; }
    int getLockMode() const { return lockMode; }
    bool isLocked() const { return lockCount > 0; }

protected:
    int lockCount = 0;
    int lockMode = 0;
};

} // namespace VQ2
