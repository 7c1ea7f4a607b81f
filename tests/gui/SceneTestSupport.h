#pragma once
// Shared by the scene tests: the interface fixture with an animation tree, a scene manager and
// the frame tasks that drive it, and scenes that write every native and Lua hook they run into
// one journal, in order.

#include "GuiTestSupport.h"

#include "app/FrameTasks.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "script/LuaWrapper.h"
#include "script/ObjectFactory.h"

#include <memory>
#include <string>
#include <vector>

namespace VQ2Test {

using Journal = std::vector<std::string>;

// A scene that notes its native hooks as "NAME:hook" and its close requests.
class NotingScene : public VQ2::Scene {
public:
    NotingScene(VQ2::SceneManager* owner, Journal& journal) : VQ2::Scene(owner), m_Journal(journal) {}
    void onInitialize() override { note("initialize"); }
    void onShow() override { note("show"); }
    void onActivate() override { note("activate"); }
    void onDeactivate() override { note("deactivate"); }
    void onHide() override { note("hide"); }
    bool onCloseRequest() override
    {
        note("close");
        return refuseClose;
    }
    void handleEvent(const std::string& command, void*) override { note("event " + command); }

    bool refuseClose = false;

private:
    void note(const std::string& hook) { m_Journal.push_back(getName() + ":" + hook); }
    Journal& m_Journal;
};

// Makes noting scenes by the class name "NotingScene" (Lua class of that name, base "Scene").
class NotingSceneFactory : public VQ2::Factory {
public:
    explicit NotingSceneFactory(Journal& journal) : m_Journal(journal) {}
    void registerLuaClass(VQ2::LuaState* state) override
    {
        VQ2::registerLuaClassOn<VQ2::Scene>(state, "NotingScene", "Scene");
    }
    VQ2::SmartPtr<VQ2::GameNode> createFromTable(const VQ2::LuaVar& table) override
    {
        VQ2::SmartPtr<NotingScene> scene(new NotingScene(VQ2::applicationSceneManager(), m_Journal));
        scene->set(table);
        return scene;
    }
    VQ2::SmartPtr<VQ2::GameNode> createFromNode(VQ2::AbstractProperty* property) override
    {
        VQ2::SmartPtr<NotingScene> scene(new NotingScene(VQ2::applicationSceneManager(), m_Journal));
        scene->loadFromProperties(dynamic_cast<VQ2::PropertyNode*>(property));
        return scene;
    }

private:
    Journal& m_Journal;
};

class SceneFixture : public GuiFixture {
public:
    void SetUp() override
    {
        GuiFixture::SetUp();
        app->createAnimTree();
        app->getObjectFactory()->registerFactory("NotingScene", std::make_shared<NotingSceneFactory>(journal));
        // note(text) adds to the journal; hooks(tag) is a table of the five Lua hooks, each
        // noting "TAG:lua:EVENT".
        VQ2::LuaState::pushWrapper(
            lua, std::function<void(std::string)>([this](std::string text) { journal.push_back(text); }));
        lua->getGlobals()["note"].assignFromStack();
        run("function hooks(tag) local t = {} "
            "for _, e in ipairs {'onInitialize', 'onShow', 'onActivate', 'onDeactivate', 'onHide'} do "
            "t[e] = function(self) note(tag .. ':lua:' .. e) end end return t end");
    }
    void TearDown() override
    {
        tickTask.reset();
        purgeTask.reset();
        GuiFixture::TearDown();
    }

    // A data file of that XML body (inside the root element), loaded as the application's data.
    void loadDataXml(const std::string& body)
    {
        app->loadData({dataDir.write("data.xml", "<root>" + body + "</root>")});
        if (manager)
            manager->setDataManager(app->getDataManager());
    }
    // The scene manager on the data loaded so far.
    VQ2::SceneManager* makeManager()
    {
        app->createSceneManager();
        manager = app->getSceneManager();
        app->getMessageSender()->addListener(manager);
        tickTask.reset(new VQ2::TaskTickUpdate(app->getAnimTree(), app->getGameTree()));
        purgeTask.reset(new VQ2::TaskPurge(app->getGameTree(), app->getAnimTree()));
        return manager;
    }
    // A noting scene with the Lua hooks, registered under the name.
    NotingScene* addScene(const std::string& name)
    {
        auto* scene = new NotingScene(manager, journal);
        scene->set(eval("hooks('" + name + "')"));
        manager->registerScene(scene, name);
        return scene;
    }
    // One frame of the tasks in the application's order: scenes, input, ticks, purge.
    void step(int ms = 16)
    {
        manager->run(ms);
        app->getInputHandler()->run(ms);
        tickTask->run(ms);
        purgeTask->run(ms);
    }
    // The journal since the last call.
    Journal take()
    {
        Journal taken;
        taken.swap(journal);
        return taken;
    }

    TempDir dataDir;
    VQ2::SceneManager* manager = nullptr;
    std::unique_ptr<VQ2::TaskTickUpdate> tickTask;
    std::unique_ptr<VQ2::TaskPurge> purgeTask;
    Journal journal;
};

} // namespace VQ2Test
