#pragma once

#include "core/Mutex.h"

namespace VQ2 {

// Holds one locked mutex for a scope: locks it when filled, unlocks it when the scope ends
// (also by an exception) or on unlock().
class MutexLock {
public:
    explicit MutexLock(Mutex* mutex) : m_Mutex(mutex)
    {
        if (m_Mutex)
            m_Mutex->lock();
    }
    ~MutexLock() { unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    void unlock()
    {
        if (m_Mutex) {
            Mutex* mutex = m_Mutex;
            m_Mutex = nullptr;
            mutex->unlock();
        }
    }

private:
    Mutex* m_Mutex;
};

} // namespace VQ2
