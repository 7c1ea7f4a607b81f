#pragma once

#include "core/DeferredVector.h"
#include "core/Task.h"

#include <cstdint>
#include <functional>

namespace VQ2 {

// Runs the registered frame tasks once per frame, in registration order. It does not own them.
class TaskManager {
public:
    // The time source and the sleep of the frame pacing, and what moves the time on when a frame
    // begins (a clock of fixed steps); by default the platform's frame clock, which takes
    // VQ2_FIXED_FRAME_MS from the environment.
    struct Clock {
        std::function<uint64_t()> now;
        std::function<void(uint32_t)> sleep;
        std::function<void()> nextFrame;
    };

    TaskManager();
    explicit TaskManager(Clock clock);
    // Every listed task is unregistered and stopped, in list order.
    virtual ~TaskManager();

    TaskManager(const TaskManager&) = delete;
    TaskManager& operator=(const TaskManager&) = delete;

    // One frame: runs the tasks with the time since the previous stamp.
    virtual void tick();

    // Appends the task (deferred while the tasks run); a task already listed is not added twice.
    void addTask(iTask* task);

    // Marks the start of a frame: the clock moves on to the frame, the previous time becomes the
    // current one, the current one is read.
    void stamp();

    // Runs every registered, enabled task once; tasks that asked to leave are removed afterwards.
    void run(int elapsedMs);

    uint64_t getCurrentTime() const { return m_CurrentTime; }
    uint64_t getPreviousTime() const { return m_PreviousTime; }
    uint64_t getFramePeriod() const { return m_FramePeriod; }
    void setFramePeriod(uint64_t periodMs) { m_FramePeriod = periodMs; }
    // Frame period from a frames-per-second cap (integer division); a cap of 0 or less keeps it.
    void setMaxFps(int maxFps);

    const DeferredVector<iTask>& tasks() const { return m_Tasks; }

protected:
    Clock m_Clock;
    uint64_t m_CurrentTime = 0;
    uint64_t m_PreviousTime = 0;
    uint64_t m_FramePeriod = 16;

private:
    DeferredVector<iTask> m_Tasks;
};

// The task manager of the game: sleeps off the rest of the frame period and clamps the elapsed
// time to 100 ms, so a long stall does not make the game jump.
class TaskManagerTimed : public TaskManager {
public:
    using TaskManager::TaskManager;
    static constexpr int64_t kMaxElapsedMs = 100;
    void tick() override;
};

} // namespace VQ2
