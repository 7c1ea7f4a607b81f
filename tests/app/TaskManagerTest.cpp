/*
 * Checks the order in which the task manager starts, runs and stops its tasks, and how it paces
 * frames, without any real time passing. Tasks write their calls into one shared log, so the order
 * between tasks can be compared as a list. The list tests pass an elapsed time straight to run,
 * while the pacing tests let stamp read a scripted clock and tick work out the sleep and the
 * elapsed time. Tasks, logs and clocks are declared before the manager, which calls into them
 * until it is destroyed.
 */
#include "app/TaskManager.h"
#include "platform/FrameClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace VQ2;

namespace {

// A clock that only moves when told to, or when the manager sleeps.
struct FakeClock {
    uint64_t now = 1000;
    std::vector<uint32_t> sleeps;
    // The functions hold this object's address, so it must stay in place for as long as a manager
    // uses them. The third function, called to step to the next frame, is left empty here.
    TaskManager::Clock clock()
    {
        return {[this] { return now; },
                [this](uint32_t ms) {
                    // Time moves by exactly the amount asked for, which lets the tests compare
                    // whole milliseconds without tolerance.
                    sleeps.push_back(ms);
                    now += ms;
                },
                nullptr};
    }
};

// Keeps a reference to the log, so the log must outlive the task. The entry is written before
// onRun is called, so whatever the callback causes comes after it.
struct RecordingTask : iTask {
    RecordingTask(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void start() override { log.push_back(name + ".start"); }
    void run(int elapsed) override
    {
        log.push_back(name + ".run");
        lastElapsed = elapsed;
        if (onRun)
            onRun();
    }
    void stop() override { log.push_back(name + ".stop"); }
    std::vector<std::string>& log;
    std::string name;
    // -1 marks a task that has not run yet.
    int lastElapsed = -1;
    std::function<void()> onRun;
};

} // namespace

TEST(TaskManager, RunsTasksInOrderAndStartsEachOnce)
{
    std::vector<std::string> log;
    // Declared outside the inner block, because the manager's destructor still calls stop on both.
    RecordingTask a(log, "a"), b(log, "b");
    {
        TaskManager manager;
        manager.addTask(&a);
        manager.addTask(&b);
        manager.addTask(&a); // already listed: not added twice
        manager.run(5);
        manager.run(5);
        EXPECT_TRUE(a.isRegistered());
    }
    // Each task starts just before its own first run, not in a round of starts beforehand, and the
    // stops at the manager's end follow list order.
    EXPECT_EQ(log,
              (std::vector<std::string>{"a.start", "a.run", "b.start", "b.run", "a.run", "b.run", "a.stop", "b.stop"}));
    EXPECT_FALSE(a.isRegistered());
}

TEST(TaskManager, TaskAddedDuringRunStartsNextFrameAndOnlyOnce)
{
    std::vector<std::string> log;
    RecordingTask a(log, "a"), late(log, "late");
    TaskManager manager;
    // Adds to the list while the manager is walking it, twice in one frame, to cover both the
    // delay and the duplicate.
    a.onRun = [&] {
        manager.addTask(&late);
        manager.addTask(&late);
    };
    manager.addTask(&a);
    manager.run(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a.start", "a.run"}));
    // Already registered although it has not started, which is how the second request can be
    // recognised.
    EXPECT_TRUE(late.isRegistered());
    log.clear();
    a.onRun = nullptr;
    manager.run(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a.run", "late.start", "late.run"}));
    EXPECT_EQ(manager.tasks().size(), 2u);
}

TEST(TaskManager, TaskThatAsksToLeaveStopsRunningAndLeavesAfterTheFrame)
{
    std::vector<std::string> log;
    RecordingTask a(log, "a"), b(log, "b");
    TaskManager manager;
    manager.addTask(&a);
    manager.addTask(&b);
    manager.run(1);
    a.requestRemove();
    log.clear();
    manager.run(1);
    // There is no "a.stop" either: leaving on request does not call stop, unlike the end of the
    // manager.
    EXPECT_EQ(log, (std::vector<std::string>{"b.run"}));
    EXPECT_EQ(manager.tasks().items(), (std::vector<iTask*>{&b}));
}

TEST(TaskManager, DisabledTaskIsSkipped)
{
    std::vector<std::string> log;
    RecordingTask a(log, "a");
    TaskManager manager;
    manager.addTask(&a);
    a.setEnabled(false);
    manager.run(1);
    // Not even start is called while the task is disabled.
    EXPECT_TRUE(log.empty());
}

struct PacingCase {
    uint64_t workMs;      // how long the previous frame took
    uint32_t expectSleep; // sleep before the tasks run (0: none)
    int expectElapsed;    // elapsed time handed to the tasks
};

class TimedTick : public ::testing::TestWithParam<PacingCase> {};

TEST_P(TimedTick, SleepsOffTheRestOfThePeriodAndClampsLongFrames)
{
    const PacingCase c = GetParam();
    FakeClock fake;
    std::vector<std::string> log;
    RecordingTask task(log, "t");
    TaskManagerTimed manager(fake.clock());
    manager.addTask(&task);
    // The two stamps enclose the pretended work, so their distance is the length of the previous
    // frame.
    manager.stamp();
    fake.now += c.workMs;
    manager.stamp();
    manager.tick();
    // An empty list cannot be written as a list holding 0, so the cases without a sleep are
    // checked apart.
    if (c.expectSleep)
        EXPECT_EQ(fake.sleeps, std::vector<uint32_t>{c.expectSleep});
    else
        EXPECT_TRUE(fake.sleeps.empty());
    EXPECT_EQ(task.lastElapsed, c.expectElapsed);
}

// The period is 16 ms by default. After 7 ms of work the manager sleeps 9 and hands on 16; a frame
// of 40 ms passes unchanged, 100 is the largest value handed on, and 250 is cut to it.
INSTANTIATE_TEST_SUITE_P(Cases, TimedTick,
                         ::testing::Values(PacingCase{7, 9, 16}, PacingCase{0, 16, 16}, PacingCase{16, 0, 16},
                                           PacingCase{40, 0, 40}, PacingCase{100, 0, 100}, PacingCase{250, 0, 100}));

TEST(TaskManagerTimed, HoldsTheFrameRateOfMaxFps)
{
    for (int fps : {60, 30}) {
        FakeClock fake;
        std::vector<std::string> log;
        std::vector<uint64_t> runTimes;
        RecordingTask task(log, "t");
        // Work of 3 ms leaves 13 ms to sleep at 60 fps and 30 ms at 30 fps.
        task.onRun = [&] {
            runTimes.push_back(fake.now);
            fake.now += 3; // the frame's own work
        };
        TaskManagerTimed manager(fake.clock());
        manager.setMaxFps(fps);
        // Whole division: 60 gives 16 ms and 30 gives 33.
        EXPECT_EQ(manager.getFramePeriod(), static_cast<uint64_t>(1000 / fps));
        manager.addTask(&task);
        for (int i = 0; i < 120; ++i) {
            manager.stamp();
            manager.tick();
        }
        for (size_t i = 1; i < runTimes.size(); ++i)
            ASSERT_EQ(runTimes[i] - runTimes[i - 1], static_cast<uint64_t>(1000 / fps)) << fps << " frame " << i;
        EXPECT_EQ(task.lastElapsed, 1000 / fps);
    }
}

TEST(TaskManager, BaseTickNeitherSleepsNorClamps)
{
    FakeClock fake;
    std::vector<std::string> log;
    RecordingTask task(log, "t");
    TaskManager manager(fake.clock());
    manager.addTask(&task);
    manager.stamp();
    // Above the 100 ms at which the timed manager cuts off, so the full 250 reaching the task
    // shows the difference.
    fake.now += 250;
    manager.stamp();
    manager.tick();
    EXPECT_TRUE(fake.sleeps.empty());
    EXPECT_EQ(task.lastElapsed, 250);
}

TEST(TaskManager, AFixedStepClockRunsEveryFrameWithTheStepAndNeverSleeps)
{
    // The task outlives the manager, which stops it when it goes.
    std::vector<std::string> log;
    RecordingTask task(log, "t");
    // Shared by the three functions below, each holding its own reference, so the clock lasts as
    // long as the manager that keeps them.
    auto clock = std::make_shared<Platform::FrameClock>(40);
    std::vector<uint32_t> sleeps;
    TaskManagerTimed manager({[clock] { return clock->now(); },
                              [clock, &sleeps](uint32_t ms) {
                                  sleeps.push_back(ms);
                                  clock->sleep(ms);
                              },
                              [clock] { clock->nextFrame(); }});
    manager.setFramePeriod(100); // a period longer than the step is not waited for
    manager.addTask(&task);
    for (int frame = 0; frame < 3; ++frame) {
        manager.stamp();
        manager.tick();
        // The 60 ms asked for in each frame add nothing to the 40 ms step.
        EXPECT_EQ(task.lastElapsed, 40);
    }
    // Three frames of 40 ms, counted from 0.
    EXPECT_EQ(manager.getCurrentTime(), 120u);
    // Asked to sleep off the rest of the period, the fixed clock returns at once without moving.
    EXPECT_EQ(sleeps, (std::vector<uint32_t>{60, 60, 60}));
}
