// The game's waits on the resource loader end once nothing is queued, also when the loader
// thread does not run (the engine's own answer then stays "not done" for ever); a dialog's
// pictures are gathered into a section of their own that loads and unloads with theirs.
#include "scenes/GameLoading.h"
#include "app/DataManager.h"
#include "platform/Platform.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSection.h"
#include "resources/ResourceSound.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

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

TEST(GameLoading, ADialogsPicturesAreTheResourcesItsNodesNameAndLoadAndUnloadWithTheirSections)
{
    // Two sections of the data; the dialog names two resources of the first (its card and a
    // button within its components), one of the second (a child of a component) and one that no
    // section has. Sounds stand in for pictures: the section takes whatever resource is named.
    ResourceManager resources;
    resources.stopLoader();
    std::map<std::string, std::shared_ptr<ResourceSound>> made;
    for (const char* sectionName : {"cards", "stars"}) {
        auto section = std::make_shared<ResourceSection>();
        section->setName(sectionName);
        for (const char* name : {"PANEL", "BUTTON", "SPARK", "UNUSED"}) {
            auto resource = std::make_shared<ResourceSound>();
            resource->setFile("no-such-sound.wav");
            section->addResource(name, resource);
            made[std::string(sectionName) + "/" + name] = resource;
        }
        resources.addSection(section);
    }
    VQ2Test::CurrentDirGuard guard;
    VQ2Test::TempDir dir;
    ASSERT_TRUE(Platform::setCurrentDirectory(dir.path()));
    dir.write("dialogs.xml", "<root><Node id=\"dialogs\"><Dialog id=\"D\" section=\"cards\" image=\"PANEL\">"
                             "<Vector id=\"components\"><Button name=\"B\" image=\"BUTTON\" section=\"cards\"/>"
                             "<Sprite name=\"S\"><Vector id=\"children\">"
                             "<Sprite name=\"T\" image=\"SPARK\" section=\"stars\"/>"
                             "<Sprite name=\"U\" image=\"GONE\" section=\"stars\"/>"
                             "</Vector></Sprite></Vector></Dialog></Node></root>");
    DataManager data(nullptr);
    data.addFile("dialogs.xml");
    data.load();

    EXPECT_FALSE(makeDialogPicturesSection(resources, data, "NO_SUCH_DIALOG"));
    const std::shared_ptr<ResourceSection> pictures = makeDialogPicturesSection(resources, data, "D");
    ASSERT_TRUE(pictures);
    EXPECT_EQ(resources.findSection(dialogPicturesSection("D")), pictures);
    std::map<std::string, ResourceObject*> held;
    for (const auto& item : pictures->items())
        held[item.first] = item.second.get();
    EXPECT_EQ(held, (std::map<std::string, ResourceObject*>{{"cards/PANEL", made["cards/PANEL"].get()},
                                                            {"cards/BUTTON", made["cards/BUTTON"].get()},
                                                            {"stars/SPARK", made["stars/SPARK"].get()}}));

    // Loaded as a section of its own, its resources are loaded for their sections too; the rest
    // of those sections waits for its own lookups.
    EXPECT_TRUE(sectionLoaded(resources, dialogPicturesSection("D")));
    EXPECT_TRUE(made["cards/PANEL"]->isLoaded());
    EXPECT_TRUE(made["stars/SPARK"]->isLoaded());
    EXPECT_FALSE(made["cards/UNUSED"]->isLoaded());
    const int loadsBefore = resources.loadsAtLookup();
    resources.findResource("BUTTON", "cards");
    EXPECT_EQ(resources.loadsAtLookup(), loadsBefore) << "the button was loaded with the dialog's pictures";
    resources.findResource("UNUSED", "cards");
    EXPECT_EQ(resources.loadsAtLookup(), loadsBefore + 1);

    // Unloading the section that holds them unloads them: the dialog's section must load again.
    resources.unloadSection("cards");
    EXPECT_FALSE(pictures->isLoaded());
    EXPECT_EQ(makeDialogPicturesSection(resources, data, "D"), pictures) << "made once, kept";
}
