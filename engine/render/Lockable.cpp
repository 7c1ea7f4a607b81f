#include "render/Lockable.h"

namespace VQ2 {

bool Lockable::lock(int mode)
{
    if (mode == 0)
        return false;
    if (lockCount < 1) {
        if (!doLock(mode))
            return false;
        lockCount += 1;
        lockMode = mode;
        return true;
    }
    // A nested lock cannot widen a read-only lock to writing.
    if ((mode & kLockWrite) && !(lockMode & kLockWrite))
        return false;
    lockCount += 1;
    return true;
}

bool Lockable::unlock()
{
    if (lockCount > 0) {
        lockCount -= 1;
        if (lockCount == 0)
            return doUnlock();
    }
    return true;
}

} // namespace VQ2
