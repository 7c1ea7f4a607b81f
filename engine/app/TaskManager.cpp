/*
 * Runs tasks with the milliseconds between two clock readings. Call stamp() and then tick() in
 * each frame: stamp() shifts the current time into the previous one and reads the clock, and
 * tick() hands the difference to run(), which starts a task just before its first run. The timed
 * manager waits and clamps in between.
 */
#include "app/TaskManager.h"

#include "platform/FrameClock.h"
#include "platform/Platform.h"

#include <memory>

namespace VQ2 {

namespace {
// The three functions share one FrameClock, so nextFrame() acts on the clock that now() reads.
TaskManager::Clock platformClock()
{
    auto clock = std::make_shared<Platform::FrameClock>();
    return {[clock] { return clock->now(); }, [clock](uint32_t ms) { clock->sleep(ms); },
            [clock] { clock->nextFrame(); }};
}
} // namespace

TaskManager::TaskManager() : TaskManager(platformClock()) {}

TaskManager::TaskManager(Clock clock) : m_Clock(std::move(clock))
{
    // now and sleep are filled in when missing, so they are called unchecked later; nextFrame may
    // stay empty, and stamp() tests it.
    if (!m_Clock.now)
        m_Clock.now = [] { return Platform::milliseconds(); };
    if (!m_Clock.sleep)
        m_Clock.sleep = [](uint32_t ms) { Platform::sleepMilliseconds(ms); };
    m_CurrentTime = m_Clock.now();
}

TaskManager::~TaskManager()
{
    for (iTask* task : m_Tasks.items()) {
        task->m_Registered = false;
        task->stop();
    }
    m_Tasks.clear();
}

void TaskManager::addTask(iTask* task)
{
    if (!task)
        return;
    task->m_Registered = true;
    m_Tasks.add(task);
}

void TaskManager::stamp()
{
    if (m_Clock.nextFrame)
        m_Clock.nextFrame();
    m_PreviousTime = m_CurrentTime;
    m_CurrentTime = m_Clock.now();
}

void TaskManager::setMaxFps(int maxFps)
{
    // Integer division: 60 gives 16 ms, and a cap above 1000 gives 0, which means no waiting.
    if (maxFps > 0)
        m_FramePeriod = static_cast<uint64_t>(1000 / maxFps);
}

void TaskManager::tick()
{
    run(static_cast<int>(static_cast<int64_t>(m_CurrentTime - m_PreviousTime)));
}

void TaskManager::run(int elapsedMs)
{
    m_Tasks.forEach([&](iTask* task) {
        if (task->m_RemoveRequested) {
            m_Tasks.remove(task);
            return;
        }
        if (!task->m_Enabled || !task->m_Registered)
            return;
        if (!task->m_Started) {
            task->start();
            task->m_Started = true;
        }
        task->run(elapsedMs);
    });
}

void TaskManagerTimed::tick()
{
    int64_t elapsed = static_cast<int64_t>(m_CurrentTime - m_PreviousTime);
    if (elapsed < static_cast<int64_t>(m_FramePeriod)) {
        const int64_t rest = static_cast<int64_t>(m_FramePeriod) - elapsed;
        m_Clock.sleep(static_cast<uint32_t>(rest > 0 ? rest : 0));
        // Read again so that the sleep counts as elapsed time and the next stamp() measures from
        // after it.
        m_CurrentTime = m_Clock.now();
        elapsed = static_cast<int64_t>(m_CurrentTime - m_PreviousTime);
    }
    if (elapsed > kMaxElapsedMs)
        elapsed = kMaxElapsedMs;
    run(static_cast<int>(elapsed));
}

} // namespace VQ2
