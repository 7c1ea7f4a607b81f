/*
 * Tests the life of a worker thread object and a reentrant mutex with its scope guard. A test
 * passes the body as a function, starts the thread, asks it to stop and waits, then compares the
 * process's thread count with the one taken before. Three tests cover a body that does not end in
 * time, where the outcome depends on who owns the object: it is given up, reported as still
 * running, or abandoned on request. Flags used by a body must outlive it, so each test waits for
 * the body or shares ownership of the flags. The mutex tests check depth, ownership, release on
 * exceptions and exclusion.
 */
#include "core/VQThread.h"
#include "core/Log.h"
#include "core/MutexLock.h"
#include "core/MutexWin32.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

using namespace VQ2;

namespace {

// Threads of this process, as the system counts them.
int threadCount()
{
    // Linux lists the count as "Threads:" followed by a tab and the number; those eight characters
    // are cut off, and stoi skips the tab. Without such a line the result is -1.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    return -1;
}

// Waits up to a second for the process to have the given number of threads.
bool threadCountBecomes(int expected)
{
    // The system may still count a thread for a moment after its end was reported, so the count is
    // polled rather than read once.
    for (int i = 0; i < 1000 && threadCount() != expected; ++i)
        Platform::sleepMilliseconds(1);
    return threadCount() == expected;
}

// A worker whose body is given by the test.
class TestThread : public VQThread {
public:
    explicit TestThread(std::function<uint32_t(TestThread&)> body) : m_Body(std::move(body)) {}
    // The wait has to happen here and not just in the base class: the body is a member of this
    // class and is destroyed before the base destructor runs.
    ~TestThread() override
    {
        requestStop();
        waitForEnd(-1);
    }
    std::atomic<int> runs{0};
    std::atomic<bool> sawCurrent{false};
    using VQThread::abandon;
    using VQThread::idleWait;

protected:
    uint32_t run() override
    {
        ++runs;
        // Asked from inside the worker this must be true; the test asks again from its own thread,
        // where it must be false.
        sawCurrent = isCurrentThread();
        return m_Body(*this);
    }

private:
    std::function<uint32_t(TestThread&)> m_Body;
};

// The idle protocol of a worker with nothing to do.
uint32_t idleUntilStopped(TestThread& self)
{
    // The interval is set again before each wait, because a wake-up clears it; the loop then looks
    // at the stop request before it idles again.
    while (!self.stopRequested()) {
        self.setIdleInterval(2);
        self.idleWait();
    }
    return 0;
}

} // namespace

TEST(VQThread, RunsBodyAndEndsWithoutLeakingThread)
{
    const int before = threadCount();
    {
        TestThread thread([](TestThread&) { return 7u; });
        EXPECT_TRUE(thread.waitForEnd(-1)); // never started: at once
        thread.start();
        EXPECT_TRUE(thread.waitForEnd(5000));
        EXPECT_FALSE(thread.isRunning());
        EXPECT_FALSE(thread.isCurrentThread());
        // An ended thread has the id 0, so an id left over from the last run cannot be mistaken
        // for a live one.
        EXPECT_EQ(thread.getThreadId(), 0u);
        EXPECT_EQ(thread.runs.load(), 1);
        EXPECT_TRUE(thread.sawCurrent.load());
        thread.start(); // a stopped object starts a new thread
        EXPECT_TRUE(thread.waitForEnd(5000));
        EXPECT_EQ(thread.runs.load(), 2);
    }
    // Checked outside the block, once the object and both of its threads are gone.
    EXPECT_TRUE(threadCountBecomes(before));
}

TEST(VQThread, StopRequestEndsIdleWorker)
{
    const int before = threadCount();
    TestThread thread(idleUntilStopped);
    thread.start();
    EXPECT_TRUE(thread.isRunning());
    // Gives the worker time to enter its idle wait; idling must not count as having ended.
    Platform::sleepMilliseconds(10);
    EXPECT_TRUE(thread.isRunning());
    thread.requestStop();
    EXPECT_TRUE(thread.waitForEnd(5000));
    EXPECT_FALSE(thread.isRunning());
    EXPECT_TRUE(threadCountBecomes(before));
}

TEST(VQThread, StopRequestedRightAfterStartIsKept)
{
    // The request may arrive before the body has begun, and starting up must not clear it, or the
    // body would spin on. Several rounds give the two threads a chance to meet in different
    // orders.
    for (int i = 0; i < 20; ++i) {
        TestThread thread([](TestThread& self) {
            while (!self.stopRequested())
                std::this_thread::yield();
            return 0u;
        });
        thread.start();
        thread.requestStop();
        ASSERT_TRUE(thread.waitForEnd(5000)) << "round " << i;
    }
}

TEST(VQThread, YieldWakesWorkerFromIdleWait)
{
    // Declared before the thread so that it is destroyed after it; the body writes to it by
    // reference.
    std::atomic<bool> woke{false};
    TestThread thread([&woke](TestThread& self) {
        self.setIdleInterval(5);
        self.idleWait(); // until someone clears the interval
        woke = true;
        self.yield(); // from the worker itself: no wait
        return 0u;
    });
    thread.start();
    Platform::sleepMilliseconds(20);
    // The wait must still hold after 20 ms, with nobody having cleared the interval.
    EXPECT_FALSE(woke.load());
    // Called from another thread, yield() sets the interval to 0, which releases the worker.
    thread.yield();
    EXPECT_EQ(thread.idleInterval(), 0);
    EXPECT_TRUE(thread.waitForEnd(5000));
    EXPECT_TRUE(woke.load());
}

TEST(VQThread, WorkerThatIgnoresStopIsGivenUpNotTerminated)
{
    const int before = threadCount();
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    std::string logged;
    // The callback writes to a local string, so the previous one must be put back before the test
    // returns.
    LogCallback previous = setLogCallback([&logged](const std::string& text) { logged += text; });
    {
        // Held by a shared pointer: the thread keeps its object alive and is given up.
        auto thread = std::make_shared<TestThread>([&](TestThread& self) {
            while (!release.load())
                Platform::sleepMilliseconds(1);
            self.runs += 10; // the object's own member, after it was given up
            finished = true;
            return 0u;
        });
        thread->start();
        const uint64_t started = Platform::milliseconds();
        // The body ignores the request, so the wait runs out and returns false. From then on the
        // object reports no running thread and the id 0, although the body is still at work.
        EXPECT_FALSE(thread->waitForEnd(20));
        EXPECT_GE(Platform::milliseconds() - started, 20u);
        EXPECT_FALSE(thread->isRunning());
        EXPECT_EQ(thread->getThreadId(), 0u);
        // The test made no stop request itself; waitForEnd() did.
        EXPECT_TRUE(thread->stopRequested());
        EXPECT_NE(logged.find("did not stop"), std::string::npos);
        // The owner lets go; the object lives on for the thread, which is not terminated and
        // finishes its work once it can.
        const std::weak_ptr<TestThread> object = thread;
        // After this the thread holds the last reference, which the weak pointer shows without
        // adding one.
        thread.reset();
        EXPECT_FALSE(object.expired());
        EXPECT_FALSE(finished.load());
        release = true;
        for (int i = 0; i < 5000 && !finished.load(); ++i)
            Platform::sleepMilliseconds(1);
        EXPECT_TRUE(finished.load());
        // The thread must be gone before the next check, since it keeps the object alive until its
        // end.
        EXPECT_TRUE(threadCountBecomes(before));
        EXPECT_TRUE(object.expired());
    }
    setLogCallback(previous);
}

TEST(VQThread, AWorkerThatCannotKeepItsObjectIsNotReportedStopped)
{
    const int before = threadCount();
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    std::string logged;
    LogCallback previous = setLogCallback([&logged](const std::string& text) { logged += text; });
    {
        // With a unique pointer there is no shared ownership for the thread to take part in, so
        // the object cannot be left to it.
        auto thread = std::make_unique<TestThread>([&](TestThread& self) {
            while (!release.load())
                Platform::sleepMilliseconds(1);
            self.runs += 10;
            finished = true;
            return 0u;
        });
        thread->start();
        thread->kill();
        EXPECT_TRUE(thread->isRunning()); // the truth: an owner must not free it yet
        EXPECT_NE(thread->getThreadId(), 0u);
        EXPECT_NE(logged.find("waits for its end"), std::string::npos);
        // A second wait that runs out changes nothing: the thread still uses the object.
        EXPECT_FALSE(thread->waitForEnd(20));
        // The release has to come from another thread, because the reset below blocks this one
        // until the body ends.
        std::thread releaser([&] {
            Platform::sleepMilliseconds(50);
            release = true;
        });
        thread.reset(); // waits for the body's real end
        // Read at once and without polling: it is true because the destructor did not return
        // before the body was done.
        EXPECT_TRUE(finished.load());
        releaser.join();
    }
    EXPECT_TRUE(threadCountBecomes(before));
    setLogCallback(previous);
}

TEST(VQThread, AnAbandonedWorkerIsLeftAtOnceAndEndsOnItsOwn)
{
    const int before = threadCount();
    // The flags are shared because the thread object, and with it the closure, is destroyed while
    // the body still runs.
    struct Flags {
        std::atomic<bool> entered{false};
        std::atomic<bool> release{false};
        std::atomic<bool> finished{false};
    };
    const auto flags = std::make_shared<Flags>();
    {
        TestThread thread([flags](TestThread&) {
            // From here on the body touches only what outlives the object (its closure does not).
            const std::shared_ptr<Flags> own = flags;
            own->entered = true;
            while (!own->release.load())
                Platform::sleepMilliseconds(1);
            own->finished = true;
            return 0u;
        });
        thread.start();
        // Entered is set after the body has made its own copy of the pointer. Abandoning earlier
        // could destroy the closure while the body was still reading from it.
        while (!flags->entered.load())
            Platform::sleepMilliseconds(1);
        const uint64_t started = Platform::milliseconds();
        // After this call the destructor has no thread to wait for, so the block ends while the
        // body is still held by its release flag.
        thread.abandon();
        EXPECT_LT(Platform::milliseconds() - started, static_cast<uint64_t>(VQThread::kKillWaitMs)) << "no waiting";
        EXPECT_FALSE(thread.isRunning());
        EXPECT_TRUE(thread.stopRequested());
    }
    // The object is gone; the body was not ended and finishes once it may.
    EXPECT_FALSE(flags->finished.load());
    flags->release = true;
    for (int i = 0; i < 5000 && !flags->finished.load(); ++i)
        Platform::sleepMilliseconds(1);
    EXPECT_TRUE(flags->finished.load());
    EXPECT_TRUE(threadCountBecomes(before));
}

TEST(Mutex, ReentrantWithDepth)
{
    std::unique_ptr<Mutex> mutex = Mutex::create("Test");
    // Name and depth belong to the concrete class, so the test casts to reach them.
    auto* win = dynamic_cast<MutexWin32*>(mutex.get());
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->getName(), "Test");
    EXPECT_EQ(mutex->lock(), 1);
    // The result of lock() reports success, not depth: it is 1 again although the depth is now 2.
    EXPECT_EQ(mutex->lock(), 1);
    EXPECT_EQ(win->getDepth(), 2);
    // Another thread cannot release it meanwhile.
    LogCallback previous = setLogCallback([](const std::string&) {});
    // Starts as true so that a false afterwards can come only from the refused unlock.
    std::atomic<bool> otherUnlocked{true};
    std::thread other([&] { otherUnlocked = mutex->unlock(); });
    other.join();
    EXPECT_FALSE(otherUnlocked.load());
    // Each lock needs its own unlock; the mutex is free after the second.
    EXPECT_TRUE(mutex->unlock());
    EXPECT_TRUE(mutex->unlock());
    EXPECT_EQ(win->getDepth(), 0);
    EXPECT_FALSE(mutex->unlock()); // not held
    setLogCallback(previous);
    EXPECT_EQ(win->getDepth(), 0);
}

TEST(Mutex, LockHolderReleasesOnScopeExitAndException)
{
    std::unique_ptr<Mutex> mutex = Mutex::create("Holder");
    auto* win = static_cast<MutexWin32*>(mutex.get());
    try {
        // The guard takes the mutex here and gives it back while the exception unwinds the scope.
        MutexLock lock(mutex.get());
        EXPECT_EQ(win->getDepth(), 1);
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(win->getDepth(), 0);
    {
        MutexLock lock(mutex.get());
        // After an early release the guard no longer holds the mutex, so neither a second call nor
        // its destructor may unlock again.
        lock.unlock();
        EXPECT_EQ(win->getDepth(), 0);
        lock.unlock(); // nothing left to release
    }
    EXPECT_EQ(win->getDepth(), 0);
    // A guard without a mutex is allowed, and its unlock does nothing.
    MutexLock empty(nullptr);
    empty.unlock();
}

TEST(Mutex, ExcludesOtherThreads)
{
    std::unique_ptr<Mutex> mutex = Mutex::create("Counter");
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                MutexLock lock(mutex.get());
                // The second guard locks again on the same thread, which would block forever if
                // the mutex were not reentrant.
                MutexLock again(mutex.get());
                ++counter;
            }
        });
    for (auto& thread : threads)
        thread.join();
    // The counter is a plain int, so a lapse in exclusion could lose increments and leave it below
    // 4 * 10000.
    EXPECT_EQ(counter, 40000);
}
