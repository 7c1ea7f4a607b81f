/*
 * Supplies the resource tests with a resource whose load can be slowed, held or made to fail, and
 * with an application that has its scripts loaded. The factory fills a new resource from a Lua
 * table or an XML node. Its load() acts on those values later, while atomic members let a test on
 * another thread follow and steer it.
 */
#include "ResourceFixtures.h"

#include "core/AbstractProperty.h"
#include "core/PropertyNode.h"
#include "core/VQThread.h"
#include "resources/FileArchive.h"
#include "resources/MemoryBuffer.h"
#include "resources/ResourceManager.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "script/ObjectFactory.h"

#include <chrono>
#include <thread>
#include <unistd.h>

using namespace VQ2;

namespace VQ2Test {

void TimedResource::readProperties(PropertyNode* node)
{
    ResourceObject::readProperties(node);
    if (!node)
        return;
    if (node->hasProperty("ms"))
        loadMs = propertyToInt(node->getPropertyRef("ms"));
    if (node->hasProperty("fail"))
        failCode = propertyToInt(node->getPropertyRef("fail"));
}

void TimedResource::readTable(const LuaVar& table)
{
    ResourceObject::readTable(table);
    table.readIntField("ms", loadMs);
    table.readIntField("fail", failCode);
}

void TimedResource::load(ResourceManager* manager)
{
    // The thread number is stored before the flag, so a test that has seen loadStarted can read
    // loadThread.
    loadThread.store(VQThread::currentThreadNumber());
    loadStarted.store(true);
    ++loads;
    const auto heldSince = std::chrono::steady_clock::now();
    while (held.load() && !(manager && manager->stopRequested()) &&
           std::chrono::steady_clock::now() - heldSince < std::chrono::seconds(3))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (loadMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(loadMs));
    if (!m_File.empty()) {
        MemoryBuffer buffer;
        if (!FileArchive::readFile(m_File, buffer, m_ArchiveMode))
            setError(kErrorFileNotFound);
    }
    // Code 0 is passed on too; only a negative value such as the default -1 means no failure.
    // setLoaded() follows either way, so a failed load also ends as loaded.
    if (failCode >= 0)
        setError(failCode);
    setLoaded();
}

void TimedResource::_Factory::registerLuaClass(LuaState* state)
{
    ResourceObject::registerKindLuaClass(state, "ResourceTimed");
}

std::shared_ptr<BaseObject> TimedResource::_Factory::createFromTable(const LuaVar& table)
{
    auto resource = std::make_shared<TimedResource>();
    resource->readTable(table);
    return resource;
}

std::shared_ptr<BaseObject> TimedResource::_Factory::createFromNode(AbstractProperty* property)
{
    auto resource = std::make_shared<TimedResource>();
    // The cast gives null for a property that is not a node, and the resource then keeps its
    // defaults.
    resource->readProperties(dynamic_cast<PropertyNode*>(property));
    return resource;
}

void ResourceFixture::SetUp()
{
    // The engine scripts are read relative to the data folder.
    ASSERT_EQ(chdir(VQ2_SOURCE_DIR "/data"), 0);
    app.reset(new ResourceApplication());
    setApplication(app.get());
    app->initScripting();
    lua = app->getLuaState();
    ASSERT_TRUE(lua->getGlobal("getClass").isFunction()) << "engine/core.lua did not load";
    registry()->registerSharedFactory("Timed", std::make_shared<TimedResource::_Factory>());
    // The move to the temporary folder has to wait until the scripts are loaded; from here on
    // relative file names resolve there.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
}

void ResourceFixture::TearDown()
{
    // The global pointer is cleared last, so it is still set while the application is being
    // destroyed.
    app.reset();
    setApplication(nullptr);
}

LuaVar ResourceFixture::eval(const std::string& expression)
{
    return lua->doString("return " + expression);
}

ObjectFactory* ResourceFixture::registry() const
{
    return app->getObjectFactory();
}

} // namespace VQ2Test
