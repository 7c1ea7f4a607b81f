#pragma once

#include "core/Mutex.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace VQ2 {

// Base class of worker threads: a subclass supplies run(), the base starts, watches and stops
// the thread. Stopping is cooperative: the body polls stopRequested() (and wakes from its idle
// waits when idleInterval() drops to 0). A thread is never terminated from outside, since the
// locks it holds would stay held: kill() asks it to stop and waits for it. One that still runs
// then is given up only when it can keep its object alive until it really ends, that is when
// the object is held by a shared pointer; otherwise it goes on counting as running and the
// object's destruction waits for its end.
class VQThread : public std::enable_shared_from_this<VQThread> {
public:
    // How long kill() waits for a thread that was asked to stop.
    static constexpr int64_t kKillWaitMs = 100;

    VQThread();
    // Stops a thread that still runs (kill) and waits for its real end; owners stop it properly
    // before, since a subclass's own members are gone by then.
    virtual ~VQThread();
    VQThread(const VQThread&) = delete;
    VQThread& operator=(const VQThread&) = delete;

    // Starts a new system thread on run(); nothing when one already runs.
    virtual void start();
    // Waits until the thread ends; a timeout of -1 (any negative) waits without limit. When the
    // timeout passes first, the thread is killed and the result is false.
    virtual bool waitForEnd(int64_t timeoutMs);
    virtual void setIdleInterval(int64_t ms);
    // Wakes the worker from its idle wait; from another thread also gives up the time slice.
    virtual void yield();
    virtual void kill();
    virtual void requestStop();
    virtual bool isRunning() const;
    virtual bool isCurrentThread() const;

    bool stopRequested() const { return m_Control->stopRequested.load(); }
    int64_t idleInterval() const { return m_Control->idleInterval.load(); }
    uint32_t getThreadId() const { return m_Control->threadId.load(); }
    // The thread's own lock ("ThreadMutex"): held for start, end and kill; the body may hold it
    // around its own work units.
    Mutex* getMutex() const { return m_Control->mutex.get(); }

    // The process-unique number of the calling thread (never 0).
    static uint32_t currentThreadNumber();

protected:
    // The thread body; its result is the thread's exit code.
    virtual uint32_t run() = 0;

    // The idle step of the protocol: sleeps in steps of idleInterval while it stays above 0 and
    // no stop was requested.
    void idleWait();

    // Gives the thread up at once: asks it to stop and leaves it to end on its own, without
    // waiting; afterwards the object counts as not running. Only for a body that, once it has
    // started, touches nothing of the object (its state shared with the thread).
    void abandon();

private:
    // What the thread routine touches after run(): kept alive by the routine itself, so that a
    // thread that ended late never reaches into a destroyed object.
    struct Control {
        std::unique_ptr<Mutex> mutex = Mutex::create("ThreadMutex");
        std::atomic<uint32_t> threadId{0};
        std::atomic<bool> running{false};
        std::atomic<bool> stopRequested{false};
        std::atomic<int64_t> idleInterval{0};
        std::atomic<uint32_t> exitCode{0};
        // Objects of threads that were given up, each kept until its thread (by number) ends.
        std::vector<std::pair<uint32_t, std::shared_ptr<VQThread>>> keptAlive;
    };

    static void routine(std::shared_ptr<Control> control, VQThread* self, uint32_t id);
    // Joins a thread that has ended (or detaches it when called from the thread itself).
    void releaseHandle();

    std::shared_ptr<Control> m_Control;
    std::thread m_Handle;
};

} // namespace VQ2
