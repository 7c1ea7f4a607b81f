#pragma once

#include "core/Mutex.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace VQ2 {

// The one lock implementation: a re-entrant critical section that counts how deeply it is held.
class MutexWin32 : public Mutex {
public:
    explicit MutexWin32(const std::string& name);
    ~MutexWin32() override;

    bool unlock() override;
    int lock() override;

    const std::string& getName() const { return m_Name; }
    // Locks not yet matched by unlocks.
    int32_t getDepth() const { return m_Depth.load(); }

private:
    std::recursive_mutex m_Section;
    std::atomic<int32_t> m_Depth{0};
    std::atomic<std::thread::id> m_Owner{};
    std::string m_Name;
};

} // namespace VQ2
