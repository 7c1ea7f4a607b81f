/*
 * Implements the named re-entrant lock over a recursive mutex, keeping a depth and an owner beside
 * it so that a wrong unlock is logged and refused.
 */
#include "core/Mutex.h"

#include "core/Log.h"
#include "core/MutexWin32.h"

namespace VQ2 {

std::unique_ptr<Mutex> Mutex::create(const std::string& name)
{
    return std::make_unique<MutexWin32>(name);
}

MutexWin32::MutexWin32(const std::string& name) : m_Name(name) {}

MutexWin32::~MutexWin32()
{
    if (m_Depth.load() != 0)
        logFormat("Mutex %s destroyed while locked (depth %d)\n", m_Name.c_str(), m_Depth.load());
}

int MutexWin32::lock()
{
    m_Section.lock();
    m_Owner.store(std::this_thread::get_id());
    ++m_Depth;
    return 1;
}

bool MutexWin32::unlock()
{
    // Unlocking a lock that another thread holds (or nobody) would break the section.
    if (m_Depth.load() <= 0 || m_Owner.load() != std::this_thread::get_id()) {
        logFormat("Mutex %s unlocked by a thread that does not hold it\n", m_Name.c_str());
        return false;
    }
    // Only the outermost unlock clears the owner, and it does so before releasing the section:
    // afterwards another thread may already have stored its own id.
    if (--m_Depth == 0)
        m_Owner.store(std::thread::id());
    m_Section.unlock();
    return true;
}

} // namespace VQ2
