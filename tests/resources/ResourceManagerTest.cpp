/*
 * Exercises the resource manager against timed test resources whose load thread, load count and
 * start can be observed. The fixture writes a manifest, creates a manager over the shared Lua
 * state and reads the sections; the tests then queue sections, look resources up or stop the
 * loader thread. Much of the state is read back through the resources' own counters and flags,
 * because manager calls can block while a load runs. Tests that need the loader at a known point
 * first collect the slow section's resources, then hold them and start the section, and release
 * them where loading must go on.
 */
#include "ResourceFixtures.h"

#include "core/Log.h"
#include "core/MessageSender.h"
#include "core/VQThread.h"
#include "resources/Loader.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSection.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Load times are chosen so that the tests can tell states apart: menu takes about 3 x 30 = 90 ms
// and slow 4 x 120 = 480 ms when loaded one after another. The last Timed element sits beside the
// sections, not in one, and must not turn into a section.
const char* kResourcesXml = "<Resources><Vector id='Sections'>"
                            "<Section name='menu'>"
                            "  <Timed id='bg' ms='30'/><Timed id='logo' ms='30'/><Timed id='music' ms='30'/>"
                            "</Section>"
                            "<Section name='slow'>"
                            "  <Timed id='s1' ms='120'/><Timed id='s2' ms='120'/><Timed id='s3' ms='120'/>"
                            "  <Timed id='s4' ms='120'/>"
                            "</Section>"
                            "<Section name='game'><Timed id='hero' ms='20'/><Timed id='odd:menu'/></Section>"
                            "<Section name='lazy' ondemand='true'><Timed id='rare'/></Section>"
                            "<Section name='broken'>"
                            "  <Timed id='missing' file='gfx/nothere.png'/><Timed id='bad' fail='5'/>"
                            "  <Timed id='fine' file='gfx/here.png'/>"
                            "</Section>"
                            "<Timed id='notasection'/>"
                            "</Vector></Resources>";

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Polls a condition for up to five seconds.
bool eventually(const std::function<bool()>& condition)
{
    // The condition is tested before the clock, so it runs at least once, and a true result counts
    // even when the time is up.
    const auto start = std::chrono::steady_clock::now();
    while (!condition()) {
        if (millisecondsSince(start) > 5000)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class TestLoader : public Loader {
public:
    explicit TestLoader(std::string file) : m_File(std::move(file)) {}
    bool open() override { return true; }
    bool load() override { return true; }
    void close() override {}
    bool isSameAs(const Loader& other) const override
    {
        auto* same = dynamic_cast<const TestLoader*>(&other);
        return same && same->m_File == m_File;
    }

private:
    std::string m_File;
};

} // namespace

class ResourceManagerTest : public ResourceFixture {
protected:
    void SetUp() override
    {
        ResourceFixture::SetUp();
        // Installed before the manager exists, so that lines logged from its construction on are
        // caught. The lock keeps the list intact if the loader thread logs while a test counts
        // lines.
        previousLog = setLogCallback([this](const std::string& text) {
            std::lock_guard<std::mutex> lock(logMutex);
            logLines.push_back(text);
        });
        dir.write("resources.xml", kResourcesXml);
        dir.write("gfx/here.png", "bytes");
        manager.reset(new ResourceManager(lua));
        manager->addResourceFile("resources.xml");
        manager->loadResourceFiles();
    }
    void TearDown() override
    {
        // The manager goes while the callback is still in place, so lines logged during its
        // shutdown land in logLines. The callback captures this fixture and must be replaced
        // before the fixture is gone. In tests that already dropped the manager this reset does
        // nothing.
        manager.reset();
        setLogCallback(previousLog);
        ResourceFixture::TearDown();
    }
    // Reaches a resource through its section, which loads nothing, so a test can look at the
    // unloaded state. Gives null for an unknown section or a resource of another class.
    std::shared_ptr<TimedResource> timed(const std::string& section, const std::string& name)
    {
        auto found = manager->findSection(section);
        return found ? std::dynamic_pointer_cast<TimedResource>(found->getResource(name)) : nullptr;
    }
    // The "slow" section's resources, taken while no load runs: once the loader is busy, every
    // manager call waits for the load in progress.
    std::vector<std::shared_ptr<TimedResource>> slowResources()
    {
        std::vector<std::shared_ptr<TimedResource>> resources;
        for (const auto& item : manager->findSection("slow")->items())
            resources.push_back(std::static_pointer_cast<TimedResource>(item.second));
        return resources;
    }
    // Holds every slow resource, queues the section (the loader being idle) and returns the one
    // the loader is pinned on.
    std::shared_ptr<TimedResource> pinLoaderOnASlowResource(const std::vector<std::shared_ptr<TimedResource>>& slow)
    {
        // Both flags are set before queueing: held later, a resource could already have slipped
        // through, and a loadStarted left over from an earlier load would be taken for the pinned
        // one.
        for (const auto& resource : slow) {
            resource->held.store(true);
            resource->loadStarted.store(false);
        }
        EXPECT_TRUE(manager->startLoading("slow", true));
        std::shared_ptr<TimedResource> pinned;
        // Polls the resources' flags and no manager function, which would block on the held load.
        // After five seconds without a start the result is null, so callers check it.
        EXPECT_TRUE(eventually([&] {
            for (const auto& resource : slow)
                if (resource->loadStarted.load())
                    pinned = resource;
            return pinned != nullptr;
        }));
        return pinned;
    }
    static int countLoaded(const std::vector<std::shared_ptr<TimedResource>>& resources)
    {
        int loaded = 0;
        for (const auto& resource : resources)
            loaded += resource->isLoaded();
        return loaded;
    }
    int logged(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(logMutex);
        int count = 0;
        for (const std::string& line : logLines)
            count += line.find(part) != std::string::npos;
        return count;
    }

    std::unique_ptr<ResourceManager> manager;
    LogCallback previousLog;
    std::mutex logMutex;
    std::vector<std::string> logLines;
    // Taken when the fixture is constructed, on the thread that runs the test; comparing it with
    // loadThread tells on-demand loads from background ones.
    const uint32_t mainThread = VQThread::currentThreadNumber();
};

TEST_F(ResourceManagerTest, ResourceFilesBecomeSections)
{
    EXPECT_TRUE(manager->isRunning()) << "the loader thread runs from the constructor on";
    EXPECT_EQ(manager->getSectionNames(), (std::vector<std::string>{"broken", "game", "lazy", "menu", "slow"}));
    EXPECT_TRUE(manager->sectionContains("menu", "logo"));
    EXPECT_FALSE(manager->sectionContains("menu", "hero"));
    EXPECT_FALSE(manager->sectionContains("nowhere", "hero"));
    EXPECT_FALSE(timed("menu", "bg")->isLoaded()) << "reading the files loads nothing";

    // A later file's section replaces the section of that name.
    dir.write("more.xml", "<R><Vector id='Sections'><Section name='game'><Timed id='villain'/></Section></Vector>"
                          "<Vector id='Other'/></R>");
    // Three files that contribute no section: here Sections is a Node instead of a Vector,
    // absent.xml is not written, and broken.xml ends inside its menu section. None of them may
    // keep more.xml, added last, from being read.
    dir.write("none.xml", "<R><Node id='Sections'/></R>");
    dir.write("broken.xml", "<R><Vector id='Sections'><Section name='menu'>");
    manager->addResourceFile("none.xml");
    manager->addResourceFile("absent.xml");
    manager->addResourceFile("broken.xml");
    manager->addResourceFile("more.xml");
    testing::internal::CaptureStderr();
    manager->loadResourceFiles();
    const std::string reports = testing::internal::GetCapturedStderr();
    EXPECT_NE(reports.find("broken.xml"), std::string::npos) << "the reader reports a file it cannot parse";
    // The one file from SetUp plus the four added here; files that gave nothing stay listed.
    EXPECT_EQ(manager->getResourceFiles().size(), 5);
    EXPECT_TRUE(manager->sectionContains("game", "villain"));
    EXPECT_FALSE(manager->sectionContains("game", "hero"));
    // The truncated file also names a menu section, without bg; the one loaded first has to
    // survive it.
    EXPECT_TRUE(manager->sectionContains("menu", "bg"));

    manager->removeSection("game", true);
    EXPECT_FALSE(manager->findSection("game"));
}

TEST_F(ResourceManagerTest, SectionsLoadInTheBackgroundUntilWaitingForTurnsFalse)
{
    // Asking twice, by startLoading and then waitingFor, must leave a single queue entry. The
    // check relies on the 90 ms load still being under way.
    EXPECT_TRUE(eval("vqx.startLoading('menu')").toBoolean());
    EXPECT_TRUE(eval("vqx.waitingFor('menu')").toBoolean());
    EXPECT_EQ(manager->getLoadQueue(), std::vector<std::string>{"menu"}) << "queued once";
    EXPECT_TRUE(eventually([&] { return !eval("vqx.waitingFor('menu')").toBoolean(); }));
    for (const char* name : {"bg", "logo", "music"}) {
        auto resource = timed("menu", name);
        EXPECT_TRUE(resource->isLoaded()) << name;
        EXPECT_EQ(resource->loads.load(), 1) << name;
        EXPECT_NE(resource->loadThread.load(), mainThread) << name << " was loaded on the loader thread";
    }
    EXPECT_TRUE(manager->isLoadingDone());
    EXPECT_TRUE(manager->getLoadQueue().empty()) << "a finished section leaves the queue";
    // The return value says whether there is still something to wait for.
    EXPECT_FALSE(manager->startLoading("menu", true)) << "a loaded section needs no waiting";
}

TEST_F(ResourceManagerTest, PreloadSectionsAreCompleteWhenWaitForLoadingReturns)
{
    // menu needs 3 x 30 = 90 ms and hero another 20 ms, 110 ms together, so returning in under 100
    // ms would mean that the wait ended early.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(manager->startLoading("menu", true));
    EXPECT_TRUE(manager->startLoading("game", true));
    manager->waitForLoading();
    manager->clearLoadProgress();
    EXPECT_GE(millisecondsSince(start), 100.0);
    for (const char* name : {"bg", "logo", "music"})
        EXPECT_TRUE(timed("menu", name)->isLoaded()) << name;
    EXPECT_TRUE(timed("game", "hero")->isLoaded());
    EXPECT_FALSE(timed("slow", "s1")->isLoaded()) << "sections that were not asked for stay unloaded";
    EXPECT_TRUE(manager->getLoadQueue().empty());
}

TEST_F(ResourceManagerTest, LookupsLoadOnDemandInTheAskingThread)
{
    // With nothing queued, the lookup itself has to load hero, and does so on the calling thread.
    auto hero = manager->findResource("hero", "game");
    ASSERT_TRUE(hero);
    EXPECT_TRUE(hero->isLoaded());
    EXPECT_EQ(timed("game", "hero")->loadThread.load(), mainThread);
    EXPECT_EQ(manager->getObjectByName("hero"), hero) << "the test kind's payload is itself";
    EXPECT_EQ(timed("game", "hero")->loads.load(), 1) << "a loaded resource is not loaded again";

    // An on-demand section is never queued; its resources load when looked up.
    EXPECT_FALSE(manager->startLoading("lazy", true));
    EXPECT_FALSE(eval("vqx.waitingFor('lazy')").toBoolean());
    EXPECT_TRUE(manager->getLoadQueue().empty());
    EXPECT_FALSE(timed("lazy", "rare")->isLoaded());
    EXPECT_TRUE(manager->getResourceObject("rare", "lazy"));
    EXPECT_EQ(timed("lazy", "rare")->loadThread.load(), mainThread);
}

TEST_F(ResourceManagerTest, LookupsByBareNameAndByNameColonSection)
{
    EXPECT_EQ(manager->findResourceByName("logo"), timed("menu", "logo"));
    EXPECT_EQ(manager->findResourceByName("bg:menu"), timed("menu", "bg"));
    // A resource whose own name has the colon wins over the split.
    EXPECT_EQ(manager->findResourceByName("odd:menu"), timed("game", "odd:menu"));
    EXPECT_FALSE(manager->findResourceByName("nothing"));
    EXPECT_FALSE(manager->findResourceByName("bg:nosection"));
    // hero exists in game, but a name with a section is looked up in that section alone.
    EXPECT_FALSE(manager->findResourceByName("hero:menu"));
    EXPECT_FALSE(manager->findResource("bg", "nosection"));
    EXPECT_FALSE(manager->getResourceObject("nothing", "menu"));
    // bg exists and loads, but its payload is a TimedResource, so the typed getter gives null
    // instead of a wrong cast.
    EXPECT_FALSE(manager->getPayload<ResourceSection>("bg", "menu")) << "a payload of another class";
}

TEST_F(ResourceManagerTest, AFailedResourceIsEmptyToLookupsAndNotTriedAgain)
{
    // A failed load still marks the resource as loaded, with the error kept beside it. That is
    // what stops the second lookup below from trying again: loads stays at 1.
    EXPECT_FALSE(manager->findResource("missing", "broken"));
    auto missing = timed("broken", "missing");
    EXPECT_EQ(missing->statusText(), "\"gfx/nothere.png\" Loaded. Error: File not found. [3]");
    EXPECT_NE(missing->describe().find("Error: File not found. [3]"), std::string::npos);
    EXPECT_FALSE(manager->findResourceByName("missing"));
    EXPECT_EQ(missing->loads.load(), 1);

    // In the background: the section counts as loaded, so waiting ends.
    EXPECT_TRUE(manager->startLoading("broken", true));
    manager->waitForLoading();
    EXPECT_EQ(timed("broken", "bad")->statusText(), "\"\" Loaded. Error: Invalid format. [5]");
    EXPECT_EQ(timed("broken", "fine")->statusText(), "\"gfx/here.png\" Loaded.");
    EXPECT_TRUE(manager->findResource("fine", "broken"));
    EXPECT_EQ(missing->loads.load(), 1);

    // Unloading makes it loadable again.
    manager->unloadSection("broken");
    EXPECT_FALSE(missing->isLoaded());
    EXPECT_EQ(missing->getError(), -1);
    // The file is written before the next lookup, since a second failure would again be remembered
    // until the section is unloaded.
    dir.write("gfx/nothere.png", "now it is");
    EXPECT_TRUE(manager->findResource("missing", "broken"));
    EXPECT_EQ(missing->loads.load(), 2);
}

TEST_F(ResourceManagerTest, ALookupWaitsOnlyForTheResourceTheLoaderIsBusyWith)
{
    const auto slow = slowResources();
    auto pinned = pinLoaderOnASlowResource(slow);
    ASSERT_TRUE(pinned);
    // The pinned resource ends 120 ms after it is let go; the others stay held, so a lookup that
    // waited for the whole section would take seconds and find all four loaded.
    pinned->held.store(false);
    const auto start = std::chrono::steady_clock::now();
    auto hero = manager->findResource("hero", "game");
    const double waited = millisecondsSince(start);
    // Counted before any other manager call, which would wait for the next held load.
    const int slowLoaded = countLoaded(slow);
    ASSERT_TRUE(hero);
    EXPECT_EQ(std::static_pointer_cast<TimedResource>(hero)->loadThread.load(), mainThread);
    EXPECT_LT(slowLoaded, 4) << "the lookup waited for the whole section (" << waited << " ms)";
    EXPECT_TRUE(pinned->isLoaded()) << "the load in progress ended first";
    // The loader goes on afterwards.
    for (const auto& resource : slow)
        resource->held.store(false);
    // startLoading turns false when all of slow is loaded; asking repeatedly is harmless, as a
    // queued section is not added twice.
    EXPECT_TRUE(eventually([&] { return !manager->startLoading("slow", true); }));
}

TEST_F(ResourceManagerTest, QueueingUnloadingAndClearing)
{
    // Twice: queued once, both calls pending.
    EXPECT_TRUE(manager->startLoading("slow", true));
    EXPECT_TRUE(manager->startLoading("slow", true));
    EXPECT_EQ(manager->getLoadQueue(), std::vector<std::string>{"slow"});

    // Unloading a queued section takes it off the queue.
    manager->unloadSection("slow");
    EXPECT_TRUE(manager->getLoadQueue().empty());
    // Longer than one 120 ms load, so a load that was running at the unload has ended by the time
    // the resources are counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    int loadedAfterUnload = 0;
    for (const auto& item : manager->findSection("slow")->items())
        loadedAfterUnload += item.second->isLoaded();
    EXPECT_LE(loadedAfterUnload, 1) << "at most the load in progress at the time completes";

    // Queued again it reloads; clearing the progress stops the background loading. The loader is
    // pinned on one resource, the others held: with the queue cleared none of them is begun.
    const auto slow = slowResources();
    auto pinned = pinLoaderOnASlowResource(slow);
    ASSERT_TRUE(pinned);
    // Let go before clearing, because clearLoadProgress waits for the running load and nothing
    // else here would release it.
    pinned->held.store(false);
    manager->clearLoadProgress();
    EXPECT_EQ(countLoaded(slow), 1) << "clearing waited for the load in progress";
    const auto start = std::chrono::steady_clock::now();
    manager->waitForLoading();
    EXPECT_LT(millisecondsSince(start), 2000.0) << "nothing was left to wait for";
    for (const auto& resource : slow)
        resource->held.store(false);
    // Now nothing holds the other three, and 300 ms is time for two loads of 120 ms, so a loader
    // still at work would show in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(countLoaded(slow), 1) << "background loading stopped after the load in progress";
    EXPECT_TRUE(manager->findResource("s4", "slow")) << "lookups still load on demand";
}

TEST_F(ResourceManagerTest, AnUnknownSectionIsStillLoadingAndLoggedOnce)
{
    // For an unknown section the script functions answer true, as does startLoading with true as
    // second argument; with false it answers false. The four calls together leave one log line and
    // nothing on the queue.
    EXPECT_TRUE(eval("vqx.waitingFor('menuu')").toBoolean());
    EXPECT_TRUE(eval("vqx.startLoading('menuu')").toBoolean());
    EXPECT_TRUE(manager->startLoading("menuu", true));
    EXPECT_FALSE(manager->startLoading("menuu", false));
    EXPECT_EQ(logged("\"menuu\""), 1);
    EXPECT_TRUE(manager->getLoadQueue().empty());
}

TEST_F(ResourceManagerTest, StoppingInTheMiddleOfALoadFinishesThatLoadAndNoMore)
{
    // The loader is pinned on one resource until the stop is asked for; the rest are held too,
    // but a stopping loader must not begin them.
    const auto resources = slowResources();
    ASSERT_TRUE(pinLoaderOnASlowResource(resources));
    manager.reset();
    int started = 0, loaded = 0;
    for (const auto& resource : resources) {
        started += resource->loadStarted.load();
        loaded += resource->isLoaded();
    }
    EXPECT_EQ(started, loaded) << "every load that began also ended: nothing was cut off";
    EXPECT_EQ(started, 1) << "the stop request is seen before the next resource";
    EXPECT_EQ(logged("did not stop"), 0) << "the loader was not given up";
    // The Lua functions outlive the manager and do nothing.
    EXPECT_FALSE(eval("vqx.waitingFor('slow')").toBoolean());
    lua->doString("vqx.clearLoadProgress()");
}

TEST_F(ResourceManagerTest, StoppingTheLoaderTwiceIsHarmlessAndWaitingStillEnds)
{
    manager->stopLoader();
    EXPECT_FALSE(manager->isRunning());
    manager->stopLoader();
    EXPECT_FALSE(manager->isLoadingDone()) << "no loader: never done";
    // Queueing still works without a loader; waitForLoading then does the loading itself.
    ASSERT_TRUE(manager->startLoading("menu", true));
    manager->waitForLoading();
    EXPECT_TRUE(timed("menu", "bg")->isLoaded()) << "without a loader the waiting thread loads";
    EXPECT_EQ(timed("menu", "bg")->loadThread.load(), mainThread);
}

TEST_F(ResourceManagerTest, LoadersOfOneFileAreShared)
{
    auto first = std::make_shared<TestLoader>("a.png");
    EXPECT_EQ(manager->shareLoader(first), first);
    // Loaders are matched by isSameAs, so a second object for a.png yields the first one.
    EXPECT_EQ(manager->shareLoader(std::make_shared<TestLoader>("a.png")), first);
    auto other = std::make_shared<TestLoader>("b.png");
    EXPECT_EQ(manager->shareLoader(other), other);
    // Drops the last owner, which works because the manager does not keep the loader alive itself.
    first.reset();
    auto again = std::make_shared<TestLoader>("a.png");
    EXPECT_EQ(manager->shareLoader(again), again) << "an expired loader is not handed out";
}

TEST_F(ResourceManagerTest, IgnoresMessagesAndLeavesItsSenderWhenDestroyed)
{
    MessageSender sender;
    sender.addListener(manager.get());
    sender.send(Message());
    EXPECT_EQ(sender.listeners().size(), 1u);
    // The sender was given a plain pointer, so the manager has to take itself off the list before
    // it is gone.
    manager.reset();
    EXPECT_TRUE(sender.listeners().empty());
}

TEST_F(ResourceManagerTest, TheApplicationsManagerPublishesInItsLuaState)
{
    // The fixture's manager goes first, so that the vqx functions called below answer for the
    // application's manager.
    manager.reset();
    app->createResourceManager();
    ResourceManager* own = app->getResourceManager();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isRunning());
    own->addResourceFile("resources.xml");
    own->loadResourceFiles();
    EXPECT_TRUE(eval("vqx.startLoading('game')").toBoolean());
    own->waitForLoading();
    EXPECT_FALSE(eval("vqx.waitingFor('game')").toBoolean());
}
