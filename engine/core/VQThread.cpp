#include "core/VQThread.h"

#include "core/Log.h"
#include "core/MutexLock.h"
#include "platform/Platform.h"

#include <system_error>

namespace VQ2 {

namespace {

std::atomic<uint32_t> g_NextThreadNumber{1};
thread_local uint32_t t_ThreadNumber = 0;

uint32_t newThreadNumber()
{
    uint32_t number = g_NextThreadNumber.fetch_add(1);
    if (number == 0) // after wrapping around
        number = g_NextThreadNumber.fetch_add(1);
    return number;
}

} // namespace

uint32_t VQThread::currentThreadNumber()
{
    if (t_ThreadNumber == 0)
        t_ThreadNumber = newThreadNumber();
    return t_ThreadNumber;
}

VQThread::VQThread() : m_Control(std::make_shared<Control>()) {}

VQThread::~VQThread()
{
    if (isRunning()) {
        logFormat("VQThread: thread %u still ran when its object was destroyed\n", getThreadId());
        kill();
    }
    releaseHandle();
}

void VQThread::routine(std::shared_ptr<Control> control, VQThread* self, uint32_t id)
{
    t_ThreadNumber = id;
    // The stop flag was cleared by start(): a stop requested since then is kept.
    const uint32_t result = self->run();
    // Released after the lock: the last reference may destroy the object on this thread.
    std::shared_ptr<VQThread> kept;
    MutexLock lock(control->mutex.get());
    control->exitCode.store(result);
    // A thread that was given up by kill() must not clear the state of a later start.
    if (control->threadId.load() == id) {
        control->running.store(false);
        control->threadId.store(0);
    }
    auto& keptAlive = control->keptAlive;
    for (auto it = keptAlive.begin(); it != keptAlive.end(); ++it) {
        if (it->first == id) {
            kept = std::move(it->second);
            keptAlive.erase(it);
            break;
        }
    }
    lock.unlock();
}

void VQThread::start()
{
    MutexLock lock(m_Control->mutex.get());
    if (m_Control->running.load())
        return;
    releaseHandle();
    const uint32_t id = newThreadNumber();
    m_Control->stopRequested.store(false);
    m_Control->threadId.store(id);
    m_Control->running.store(true);
    try {
        m_Handle = std::thread(&VQThread::routine, m_Control, this, id);
    } catch (const std::system_error& error) {
        m_Control->running.store(false);
        m_Control->threadId.store(0);
        logFormat("VQThread: the thread could not be created (%s)\n", error.what());
    }
}

bool VQThread::waitForEnd(int64_t timeoutMs)
{
    const uint64_t started = Platform::milliseconds();
    if (!isRunning()) {
        releaseHandle();
        return true;
    }
    if (isCurrentThread())
        return false; // a thread cannot wait for its own end
    while (isRunning()) {
        yield();
        if (timeoutMs >= 0 && Platform::milliseconds() - started >= static_cast<uint64_t>(timeoutMs)) {
            kill();
            return false;
        }
        Platform::sleepMilliseconds(1);
    }
    releaseHandle();
    return true;
}

void VQThread::setIdleInterval(int64_t ms)
{
    m_Control->idleInterval.store(ms);
}

void VQThread::yield()
{
    m_Control->idleInterval.store(0);
    if (!isCurrentThread())
        Platform::sleepMilliseconds(0);
}

void VQThread::kill()
{
    if (isCurrentThread()) {
        requestStop();
        return;
    }
    if (!isRunning()) {
        releaseHandle();
        return;
    }
    requestStop();
    // Not under the thread's lock: the worker may need it to finish its work unit and to end.
    const uint64_t started = Platform::milliseconds();
    while (isRunning() && Platform::milliseconds() - started < static_cast<uint64_t>(kKillWaitMs)) {
        m_Control->idleInterval.store(0);
        Platform::sleepMilliseconds(1);
    }
    MutexLock lock(m_Control->mutex.get());
    if (!isRunning()) {
        lock.unlock();
        releaseHandle();
        return;
    }
    // Given up only when the thread can keep its object alive: otherwise an owner that deletes
    // the object would leave the thread writing freed memory.
    std::shared_ptr<VQThread> self = weak_from_this().lock();
    if (!self) {
        logFormat("VQThread: thread %u did not stop within %lld ms; it still runs and its object waits for its "
                  "end\n",
                  getThreadId(), static_cast<long long>(kKillWaitMs));
        return;
    }
    logFormat("VQThread: thread %u did not stop within %lld ms; it is left to end on its own\n", getThreadId(),
              static_cast<long long>(kKillWaitMs));
    m_Control->keptAlive.emplace_back(m_Control->threadId.load(), std::move(self));
    m_Control->running.store(false);
    m_Control->threadId.store(0);
    if (m_Handle.joinable())
        m_Handle.detach();
}

void VQThread::abandon()
{
    requestStop();
    MutexLock lock(m_Control->mutex.get());
    if (isCurrentThread())
        return;
    if (!m_Control->running.load()) {
        // Ended already: only its last steps are left to join.
        lock.unlock();
        releaseHandle();
        return;
    }
    m_Control->running.store(false);
    m_Control->threadId.store(0);
    if (m_Handle.joinable())
        m_Handle.detach();
}

void VQThread::requestStop()
{
    m_Control->stopRequested.store(true);
}

bool VQThread::isRunning() const
{
    return m_Control->running.load();
}

bool VQThread::isCurrentThread() const
{
    const uint32_t id = m_Control->threadId.load();
    return id != 0 && id == currentThreadNumber();
}

void VQThread::idleWait()
{
    int64_t interval = idleInterval();
    while (interval > 0 && !stopRequested()) {
        Platform::sleepMilliseconds(static_cast<uint32_t>(interval));
        interval = idleInterval();
    }
}

void VQThread::releaseHandle()
{
    if (!m_Handle.joinable())
        return;
    if (m_Handle.get_id() == std::this_thread::get_id())
        m_Handle.detach();
    else
        m_Handle.join();
}

} // namespace VQ2
