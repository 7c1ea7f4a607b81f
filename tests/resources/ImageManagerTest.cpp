/*
 * Checks when an image manager releases the device resources of registered image data. A fixture
 * supplies a hand-set clock: frameAt moves it and stamps the task manager, whose frame time the
 * manager compares with the lastUse of its data. Managed data goes after more than 500 time units
 * without use, while fixed data is left alone by the idle purge. Two tests at the end work without
 * the fixture, one with no clock and one with run driven by the task manager's tick.
 */
#include "resources/ImageManager.h"
#include "app/TaskManager.h"
#include "render/ImageData.h"

#include <gtest/gtest.h>

#include <memory>

using namespace VQ2;

namespace {

// Image data that counts the releases of its device resources.
class CountingImageData : public MemoryImageData {
public:
    CountingImageData() : MemoryImageData(nullptr, "counted", 4, 4, 4, 4, true) {}
    void release() override
    {
        // Counts first, then lets the base class do the real release, because the released flag
        // checked below comes from there.
        ++releases;
        MemoryImageData::release();
    }
    void releaseDeviceObjects() override { ++deviceReleases; }
    int releases = 0;
    int deviceReleases = 0;
};

class ImageManagerTest : public ::testing::Test {
protected:
    // The clock lambda reads now through this, so now is declared before tasks and is already
    // initialised when tasks is built.
    ImageManagerTest() : tasks(TaskManager::Clock{[this] { return now; }, [](uint32_t) {}, nullptr}), manager(&tasks)
    {
        frameAt(10000);
    }

    // A new frame whose time is t.
    void frameAt(uint64_t t)
    {
        // The clock must move before the stamp, since stamping is what makes the new time the
        // frame time.
        now = t;
        tasks.stamp();
    }
    std::shared_ptr<CountingImageData> managed(uint64_t lastUse)
    {
        auto data = std::make_shared<CountingImageData>();
        manager.registerImageData(data, false);
        // Set after registering, because registration stamps lastUse with the frame time and would
        // overwrite it.
        data->lastUse = lastUse;
        return data;
    }

    uint64_t now = 0;
    TaskManager tasks;
    ImageManager manager;
};

} // namespace

TEST_F(ImageManagerTest, ReleasesManagedDataUnusedForLongerThanTheIdleTime)
{
    auto kept = managed(10000);
    auto edge = managed(10000);
    auto old = managed(10000);
    frameAt(10600);
    edge->lastUse = 10600 - 500; // exactly the idle time: kept
    old->lastUse = 10600 - 501;
    kept->lastUse = 10590;
    // At 10600 the ages are 10 for kept, 500 for edge and 501 for old, so just old is past the
    // limit.
    manager.run(16);
    EXPECT_EQ(kept->releases, 0);
    EXPECT_EQ(edge->releases, 0);
    EXPECT_EQ(old->releases, 1);
    EXPECT_TRUE(old->released);

    // Released data is not released again; used data ages from its new use.
    frameAt(20000);
    manager.run(16);
    // Still 1 although its age is now far above 500: the release on the earlier run took it out of
    // consideration.
    EXPECT_EQ(old->releases, 1);
    EXPECT_EQ(kept->releases, 1);
    EXPECT_EQ(edge->releases, 1);
}

TEST_F(ImageManagerTest, RegisteringCountsAsAUseAndFixedDataIsNeverPurged)
{
    auto fresh = std::make_shared<CountingImageData>();
    manager.registerImageData(fresh, false);
    EXPECT_EQ(fresh->lastUse, 10000u) << "new data is stamped with the frame time";
    auto fixed = std::make_shared<CountingImageData>();
    manager.registerImageData(fixed, true);
    // An age of 10400 on the next run would purge managed data, so the fixed flag alone protects
    // this one.
    fixed->lastUse = 0;
    frameAt(10400);
    manager.run(16);
    EXPECT_EQ(fresh->releases, 0);
    frameAt(1000000);
    manager.run(16);
    EXPECT_EQ(fresh->releases, 1);
    EXPECT_EQ(fixed->releases, 0);
    EXPECT_EQ(manager.fixedCount(), 1);
    // A released image stays registered, so the count does not drop with the purge.
    EXPECT_EQ(manager.managedCount(), 1);
}

TEST_F(ImageManagerTest, DestroyedOrUnregisteredDataLeavesTheLists)
{
    auto gone = managed(0);
    auto stays = managed(0);
    auto fixed = std::make_shared<CountingImageData>();
    manager.registerImageData(fixed, true);
    // Drops the last owning reference; the manager does not keep its data alive, and the count
    // falls without a run in between.
    gone.reset();
    EXPECT_EQ(manager.managedCount(), 1);
    frameAt(20000);
    manager.run(16); // must not touch the destroyed data
    EXPECT_EQ(stays->releases, 1);

    manager.unregisterImageData(fixed.get());
    manager.unregisterImageData(stays.get());
    EXPECT_EQ(manager.fixedCount(), 0);
    EXPECT_EQ(manager.managedCount(), 0);
    manager.unregisterImageData(stays.get()); // not listed: nothing
}

TEST_F(ImageManagerTest, ReleaseAllAndTeardownRelease)
{
    auto recent = managed(10000);
    auto fixed = std::make_shared<CountingImageData>();
    manager.registerImageData(fixed, true);
    manager.releaseAll();
    EXPECT_EQ(recent->releases, 1) << "a device reset releases every managed data, however recent";
    EXPECT_EQ(fixed->releases, 0);
    // Unlike releaseAll, this reaches the fixed list too, and it calls releaseDeviceObjects
    // instead of release.
    manager.releaseAllLists();
    EXPECT_EQ(recent->deviceReleases, 1);
    EXPECT_EQ(fixed->deviceReleases, 1);
}

TEST(ImageManagerWithoutClock, PurgesNothing)
{
    ImageManager manager(nullptr);
    auto data = std::make_shared<CountingImageData>();
    manager.registerImageData(data, false);
    data->lastUse = 0;
    manager.run(16);
    EXPECT_EQ(data->releases, 0);
    // Without a task manager the time reads 0, equal to lastUse, so the data shows no age.
    EXPECT_EQ(manager.getCurrentTime(), 0u);
}

TEST(ImageManagerAsTask, RunsFromTheTaskManagerAndReleasesOnDestruction)
{
    uint64_t now = 1000;
    auto data = std::make_shared<CountingImageData>();
    {
        // The task manager goes first: it stops its tasks when destroyed.
        ImageManager manager(nullptr);
        TaskManager tasks(TaskManager::Clock{[&now] { return now; }, [](uint32_t) {}, nullptr});
        manager.setTaskManager(&tasks);
        tasks.addTask(&manager);
        manager.registerImageData(data, false);
        // Registration happened at 1000, so the age is 400 at this tick and 600 at the one after
        // 1600, either side of the limit.
        now = 1400;
        tasks.stamp();
        tasks.tick();
        EXPECT_EQ(data->releases, 0);
        now = 1600;
        tasks.stamp();
        tasks.tick();
        EXPECT_EQ(data->releases, 1);
        // Undoes the release so that the manager's destructor has something to release again; the
        // fresh lastUse rules out idleness as the cause.
        data->restore();
        data->lastUse = 1600;
    }
    EXPECT_EQ(data->releases, 2) << "the manager releases managed data when it goes";
}
