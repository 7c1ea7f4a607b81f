// The game's waits on the resource loader end once nothing is queued, also when the loader
// thread does not run (the engine's own answer then stays "not done" for ever).
#include "platform/Platform.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSection.h"
#include "resources/ResourceSound.h"
#include "scenes/GameLoading.h"

#include <gtest/gtest.h>

#include <memory>

using namespace VQ2;

TEST(GameLoading, WaitsEndOnceNothingIsQueuedEvenWithoutTheLoaderThread)
{
    ResourceManager resources;
    auto section = std::make_shared<ResourceSection>();
    section->setName("s");
    auto sound = std::make_shared<ResourceSound>();
    sound->setFile("no-such-sound.wav");
    section->addResource("quiet", sound);
    resources.addSection(section);
    resources.stopLoader();
    ASSERT_FALSE(resources.isRunning());

    ASSERT_TRUE(resources.startLoading("s", true)) << "queued";
    EXPECT_FALSE(resources.isLoadingDone());
    EXPECT_TRUE(loaderIdle(resources));
    EXPECT_TRUE(sound->isLoaded());
    EXPECT_TRUE(sectionLoaded(resources, "s"));

    // A section the data does not have is never loaded, and known to be missing.
    EXPECT_FALSE(hasSection(resources, "preloading"));
    EXPECT_FALSE(sectionLoaded(resources, "preloading"));
    EXPECT_TRUE(hasSection(resources, "s"));
}

TEST(GameLoading, WithTheLoaderThreadTheWaitEndsWhenItIsDone)
{
    ResourceManager resources;
    auto section = std::make_shared<ResourceSection>();
    section->setName("s");
    auto sound = std::make_shared<ResourceSound>();
    sound->setFile("no-such-sound.wav");
    section->addResource("quiet", sound);
    resources.addSection(section);
    ASSERT_TRUE(resources.isRunning());
    int polls = 0;
    while (!sectionLoaded(resources, "s") && polls < 500) {
        Platform::sleepMilliseconds(10);
        ++polls;
    }
    EXPECT_TRUE(sound->isLoaded());
    while (!loaderIdle(resources) && polls < 1000) {
        Platform::sleepMilliseconds(10);
        ++polls;
    }
    EXPECT_LT(polls, 1000);
}
