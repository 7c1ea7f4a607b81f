// The whole path of a scripted animation: an application with its Lua state, the engine
// scripts and the class registry; the animation tree made by the manifest command; a script
// that builds an animation on a scene node through `anim` and `vqx`; the frame tasks ticking
// and purging with fixed milliseconds.
#include "ModifierTestSupport.h"

#include "app/Application.h"
#include "app/FrameTasks.h"
#include "core/Log.h"
#include "scene/AnimTree.h"
#include "scene/GameNode.h"
#include "scene/GameTree.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierGroup.h"
#include "scene/ModifierLuaFunction.h"
#include "scene/ModifierLuaNewChild.h"
#include "scene/ModifierLuaSendCommand.h"
#include "scene/ModifierVisible.h"
#include "scene/Sprite.h"
#include "script/Factory.h"
#include "script/LuaState.h"
#include "script/LuaWrapper.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace VQ2;
using VQ2Test::ScriptApplication;

namespace {

// Borrowed pointer to the running fixture's order list. SetUp sets it first and TearDown clears it
// last, so note() does nothing outside a test.
std::vector<std::string>* g_Order = nullptr;

void note(const std::string& text)
{
    if (g_Order)
        g_Order->push_back(text);
}

// A scene node that notes the commands it is handed.
class StageNode : public GameNode {
public:
    explicit StageNode(const std::string& name = std::string()) : GameNode(name) {}
    void handleEvent(const std::string& command, void*) override { note("command " + command); }
};

// The class "StageNode" of the registry.
class StageNodeFactory : public Factory {
public:
    // GameNode goes first because the second call names it as the base of StageNode.
    void registerLuaClass(LuaState* state) override
    {
        GameNode::registerLuaClass(state);
        ObjectFactory::registerLuaClass(state, "StageNode", "GameNode");
    }
    SmartPtr<GameNode> createFromTable(const LuaVar& table) override
    {
        SmartPtr<GameNode> node(new StageNode());
        node->set(table);
        return node;
    }
    SmartPtr<GameNode> createFromNode(AbstractProperty*) override { return SmartPtr<GameNode>(); }
};

// Children of descriptions come from the class registry.
class RegistryNodeMaker : public NodeMaker {
public:
    // Installs itself in a process-wide slot, and the destructor empties that slot without
    // restoring an earlier maker, so two of these must not overlap. The registry is borrowed and
    // has to outlive the maker.
    explicit RegistryNodeMaker(ObjectFactory* registry) : m_Registry(registry) { GameNode::setNodeMaker(this); }
    ~RegistryNodeMaker() override { GameNode::setNodeMaker(nullptr); }
    SmartPtr<GameNode> createFromTable(const LuaVar& table) override { return m_Registry->createFromTable(table); }
    SmartPtr<GameNode> createFromNode(const PropertyNode&) override { return SmartPtr<GameNode>(); }

private:
    ObjectFactory* m_Registry;
};

class ScriptedAnimation : public ::testing::Test {
protected:
    // Both text sinks go in before the application exists, so messages from its start are captured
    // too. The factories are registered before a test script runs, because the class names in
    // script tables are looked up in the registry.
    void SetUp() override
    {
        g_Order = &order;
        LuaState::setReportSink([this](const std::string& text) { reports.push_back(text); });
        // The former callback is kept so that TearDown can put it back. Both lambdas capture the
        // fixture, so neither may stay installed after it is gone.
        previousLog = setLogCallback([this](const std::string& text) { logged.push_back(text); });
        app.reset(new ScriptApplication());
        setApplication(app.get());
        app->createLuaState();
        lua = app->getLuaState();
        for (const char* script : {"core.lua", "sprites.lua", "modifiers.lua"})
            lua->doFile(std::string(VQ2_SOURCE_DIR) + "/data/engine/" + script);
        app->initScripting();
        registry = app->getObjectFactory();
        // A fatal failure here leaves SetUp early and skips the test body, but TearDown still
        // runs, so it has to cope with members that are still null.
        ASSERT_NE(registry, nullptr);
        registry->registerFactory("StageNode", std::make_shared<StageNodeFactory>());
        registry->registerFactory("Sprite", Sprite::_Factory::make(lua));
        maker.reset(new RegistryNodeMaker(registry));
        app->createAnimTree();
        tree = app->getAnimTree();
        ASSERT_TRUE(tree);

        gameTree = SmartPtr<GameTree>(new GameTree(lua));
        hero = SmartPtr<GameNode>(new StageNode("hero"));
        // From here the hero is held twice, by the game tree and by the fixture's member. A test
        // that wants it to die has to end both.
        GameNode::addChild(hero.get(), gameTree.get());
        // The two tasks take their trees in opposite order: animation tree first here, game tree
        // first for the purge.
        tickTask.reset(new TaskTickUpdate(tree, gameTree));
        purgeTask.reset(new TaskPurge(gameTree, tree));
        publishSteps();
    }
    // The tasks and the kept modifiers go before the trees, and the maker before the application
    // whose registry it points to. The application pointer and the log callback change after that,
    // so destructors still find the current application and their messages still land in logged.
    void TearDown() override
    {
        tickTask.reset();
        purgeTask.reset();
        made.clear();
        hero = SmartPtr<GameNode>();
        gameTree = SmartPtr<GameTree>();
        tree.reset();
        maker.reset();
        app.reset();
        setApplication(nullptr);
        setLogCallback(previousLog);
        LuaState::setReportSink(nullptr);
        g_Order = nullptr;
    }

    // The native steps a script has no constructor for yet, as the makers hand them out.
    void publishSteps()
    {
        run("steps = {}");
        // Scripts receive a bare pointer, so the shared pointer stored in made is what keeps a
        // step alive until the script hangs it into the tree. The steps stay in made until
        // TearDown, even after the purge has dropped them from the tree.
        auto keep = [this](ModifierPtr m) {
            made.push_back(m);
            return m.get();
        };
        // lua_setfield pops the wrapper off the stack into a temporary global; a short chunk then
        // moves it into the steps table and clears the temporary. For "call" the chunk reads:
        // steps.call = stepsTemp stepsTemp = nil, two statements that Lua accepts without a
        // separator.
        const auto publish = [&](const char* name, auto function) {
            LuaState::pushWrapper(lua, function);
            lua_setfield(lua->rawState(), LUA_GLOBALSINDEX, "stepsTemp");
            lua->doString(std::string("steps.") + name + " = stepsTemp stepsTemp = nil");
        };
        publish("visible", std::function<Modifier*(int)>([keep](int v) { return keep(makeModifierVisible(v)); }));
        publish("call",
                std::function<Modifier*(LuaVar)>([keep](LuaVar f) { return keep(makeModifierLuaFunction(f)); }));
        publish("newChild",
                std::function<Modifier*(LuaVar)>([keep](LuaVar d) { return keep(makeModifierLuaNewChild(d)); }));
        publish("send", std::function<Modifier*(std::string)>([keep](std::string c) {
                    return keep(makeModifierLuaSendCommand(UTF8String(c), nullptr));
                }));
        publish("note", std::function<void(std::string)>([](std::string text) { note(text); }));
        // Test scripts use this global as a client and also compare it with the node that a step
        // hands them.
        lua->getGlobals()["hero"] = hero->getLuaVar();
    }

    // The purge follows the tick, so steps that end or are cancelled in a frame are dealt with
    // before the test looks at the tree.
    void frame(int ms)
    {
        tickTask->run(ms);
        purgeTask->run(ms);
    }
    void run(const std::string& source) { lua->doString(source); }
    bool anyLogged(const std::string& part) const
    {
        for (const std::string& text : logged) {
            if (text.find(part) != std::string::npos)
                return true;
        }
        return false;
    }
    std::vector<std::string> heroChildren() const
    {
        std::vector<std::string> names;
        for (GameNode* child = hero->getFirstChild(); child; child = child->getSibling())
            names.push_back(child->getName());
        return names;
    }

    std::unique_ptr<ScriptApplication> app;
    LuaState* lua = nullptr;
    ObjectFactory* registry = nullptr;
    std::unique_ptr<RegistryNodeMaker> maker;
    std::shared_ptr<AnimTree> tree;
    SmartPtr<GameTree> gameTree;
    SmartPtr<GameNode> hero;
    std::unique_ptr<TaskTickUpdate> tickTask;
    std::unique_ptr<TaskPurge> purgeTask;
    std::vector<ModifierPtr> made;
    std::vector<std::string> order;
    std::vector<std::string> reports;
    std::vector<std::string> logged;
    LogCallback previousLog;
};

} // namespace

TEST_F(ScriptedAnimation, AScriptAnimatesANodeThroughTheFrameTasks)
{
    // wait 300, hide, call, new child, command, wait 200, show; beside it a step that notes
    // each of its ticks until the walk is paused.
    run("local walk = anim.animtree:addGroup('walk')"
        " walk.client = hero"
        " local step = walk:add({ class = 'ModifierDelay', duration = 300 })"
        " for _, s in ipairs({ steps.visible(0),"
        "                      steps.call(function(node) steps.note('called ' .. tostring(node == hero)"
        "                                    .. ' visible ' .. tostring(node.visible)) end),"
        "                      steps.newChild({ class = 'Sprite', name = 'spark' }),"
        "                      steps.send('arrived'),"
        "                      { class = 'ModifierDelay', time = 200 },"
        "                      steps.visible(1) }) do"
        "   s.client = hero"
        "   step = step:atEnd(s)"
        " end"
        " walk:atEnd(function(self, ms) steps.note('walk over ' .. ms) return false end)");
    // The streamed text is evaluated just on failure, so front() is not called on the empty list
    // when the check passes.
    ASSERT_TRUE(reports.empty()) << reports.front();
    ASSERT_TRUE(tree->findByName("walk"));
    EXPECT_EQ(registry->getLuaState(), lua);

    frame(100);
    frame(100);
    EXPECT_TRUE(hero->isVisible());
    EXPECT_TRUE(order.empty());
    // The delay ends with 50 ms over: every instant step runs in the same frame, and the
    // second delay starts with those 50 ms.
    frame(150);
    // The words "visible false" in the first note prove that the hide step ran before the call,
    // and the command comes after both.
    EXPECT_EQ(order, (std::vector<std::string>{"called true visible false", "command arrived"}));
    EXPECT_FALSE(hero->isVisible());
    EXPECT_EQ(heroChildren(), std::vector<std::string>{"spark"});

    // A paused walk holds its time.
    run("vqx.pauseAnimation('walk', true)");
    // If these 500 ms counted, the 200 ms delay would end and the hero would show again.
    frame(500);
    EXPECT_FALSE(hero->isVisible());
    run("vqx.pauseAnimation('walk')");
    frame(100);
    EXPECT_FALSE(hero->isVisible());
    frame(50); // 50 + 100 + 50 = 200
    EXPECT_TRUE(hero->isVisible());
    // The second delay ends exactly on time, so 0 ms are handed through the show step to the
    // function behind the walk.
    EXPECT_EQ(order.back(), "walk over 0");
    frame(10);
    EXPECT_FALSE(tree->findByName("walk")) << "the finished walk is purged";
    // The sprite belongs to the hero, so it outlives the animation that made it.
    EXPECT_EQ(heroChildren(), std::vector<std::string>{"spark"});
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(ScriptedAnimation, CompletingAndADyingClientThroughScripts)
{
    run("local a = anim.animtree:addGroup('a')"
        " a.client = hero"
        " local s = a:add({ class = 'ModifierDelay', duration = 1000 })"
        " local c = steps.send('done') c.client = hero s:atEnd(c)"
        " local b = anim.animtree:addGroup('b')"
        " local d = b:add({ class = 'ModifierDelay', duration = 1000 })"
        " local v = steps.visible(0) v.client = hero d:atEnd(v)");
    frame(100);
    // Completion acts at once, without a frame: the delay still has 900 ms to go, yet the command
    // behind it is sent during this call.
    run("vqx.completeAnimation('a')");
    EXPECT_EQ(order, std::vector<std::string>{"command done"});
    frame(100);
    EXPECT_EQ(order.size(), 1u) << "a completed command is not sent twice";
    EXPECT_FALSE(tree->findByName("a"));

    // The client dies: the waiting visibility step lets go of it and is cancelled.
    hero->setRemoved(true);
    // The fixture gives up its reference here; the game tree gives up its own when the purge meets
    // the removed node, so the hero dies within the next frame.
    hero = SmartPtr<GameNode>();
    frame(100);
    // Animation b has 700 ms of its delay left after three frames of 100 ms, so 2000 ms run well
    // past it.
    frame(2000);
    EXPECT_FALSE(tree->findByName("b"));
    EXPECT_TRUE(lua->doString("return anim.get('b') == nil").toBoolean());
}

TEST_F(ScriptedAnimation, ScriptTablesAreMadeByTheClassRegistry)
{
    // A script class standing on a native modifier class: only the registry knows it.
    run("setupMetatable('SlowDelay', 'ModifierDelay')"
        " getClass('SlowDelay').init = function(self, t) self.made = t.duration end"
        " slow = anim.animtree:add({ class = 'SlowDelay', duration = 250, name = 'slow' })"
        " group = anim.animtree:add({ class = 'ModifierGroup', name = 'g' })");
    EXPECT_TRUE(reports.empty()) << reports.front();
    auto* slow = dynamic_cast<ModifierDelay*>(LuaVar(lua->getGlobal("slow")).getInterface());
    ASSERT_NE(slow, nullptr);
    EXPECT_NE(slow->describe().find("250 ms to go"), std::string::npos) << slow->describe();
    // The script class is the metatable of the object, and its init received the same table that
    // gave the native part its duration.
    EXPECT_TRUE(lua->doString("return getmetatable(slow) == getClass('SlowDelay') and slow.made == 250").toBoolean());
    EXPECT_TRUE(std::dynamic_pointer_cast<ModifierGroup>(tree->findByName("g")));

    // A registered class that is not a modifier: logged, and the step becomes an empty wait.
    logged.clear();
    run("other = anim.animtree:add({ class = 'Section', name = 'x' })");
    EXPECT_TRUE(anyLogged("Not a modifier class: Section"));
    // The replacement is a usable object, but the name 'x' from the table is not carried over to
    // it.
    EXPECT_TRUE(lua->doString("return other ~= nil and other.name == ''").toBoolean());
}

TEST_F(ScriptedAnimation, EachModifierClassHasOneClassTable)
{
    // __base links a class table to the table of its parent. The same chunk runs again after the
    // second registration, which must not change the result.
    const char* chain = "return getClass('ModifierDelay').__base == getClass('Modifier')"
                        " and getClass('ModifierGroup').__base == getClass('Modifier')"
                        " and getClass('ModifierRoot').__base == getClass('Modifier')"
                        " and getClass('AnimTree').__base == getClass('ModifierRoot')";
    ASSERT_TRUE(lua->doString(chain).toBoolean());
    run("before = { getClass('Modifier'), getClass('ModifierGroup'), getClass('ModifierDelay'),"
        " getClass('ModifierRoot'), getClass('AnimTree') }");
    // Each class's own registration, as a second registry would run it, keeps the tables.
    Modifier::registerLuaClass(lua);
    ModifierGroup::registerLuaClass(lua);
    ModifierDelay::registerLuaClass(lua);
    Modifier::registerRootLuaClass(lua);
    AnimTree::registerLuaClass(lua);
    EXPECT_TRUE(lua->doString(chain).toBoolean());
    // Lua compares tables by identity unless told otherwise, so this fails if a registration has
    // replaced a table, even by one with the same contents.
    EXPECT_TRUE(lua->doString("return before[1] == getClass('Modifier') and before[2] == getClass('ModifierGroup')"
                              " and before[3] == getClass('ModifierDelay') and before[4] == getClass('ModifierRoot')"
                              " and before[5] == getClass('AnimTree')")
                    .toBoolean());
    // The methods are found through every class.
    EXPECT_TRUE(lua->doString("return type(getClass('ModifierDelay').atEnd) == 'function'"
                              " and type(getClass('AnimTree').addGroup) == 'function'"
                              " and type(getClass('ModifierGroup').also) == 'function'")
                    .toBoolean());
}

TEST_F(ScriptedAnimation, WrappedFunctionsAndMethodsAreLoggedNoOpsOnMisuse)
{
    run("g = anim.animtree:addGroup('g')"
        " first = g:add({ class = 'ModifierDelay', duration = 100 })"
        " g.name = 'renamed'");
    // The operands run left to right and their order matters: first has no child 0 until
    // atEnd(g:getChild(7)) is given nil and still appends a step. Child indices start at 0, and g
    // has no child 0 because first sits in its contents.
    EXPECT_TRUE(lua->doString("return g:getChild(0) == nil and g:getChild(0.5) == nil"
                              " and first:getChild(0) == nil and first:atEnd(g:getChild(7)) ~= nil"
                              " and first:getChild(0) ~= nil and first:getChild(1) == nil and first:getChild(-1) == nil"
                              " and anim.get('renamed') == g")
                    .toBoolean());
    reports.clear();
    // Calls without their object, bad names and read-only properties change nothing.
    run("g.getName(nil) g.finish('x') g.client = 'nobody' g.isDone = true"
        " vqx.cancelAnimation() vqx.pauseAnimation(nil, true) vqx.completeAnimation({})"
        " missing = anim.get(42)");
    EXPECT_FALSE(reports.empty()) << "a call without its object is reported";
    EXPECT_TRUE(lua->doString("return missing == nil and g.isDone == false and g.client == nil").toBoolean());
    frame(60);
    EXPECT_TRUE(lua->doString("return not first.isDone").toBoolean());
    // The number 1 counts as true here. The step has 40 ms left, so the next 100 ms would finish
    // it if the pause had no effect.
    run("vqx.pauseAnimation('renamed', 1)");
    frame(100);
    EXPECT_TRUE(lua->doString("return not first.isDone").toBoolean());
    run("vqx.pauseAnimation('renamed', false) vqx.completeAnimations()");
    EXPECT_TRUE(lua->doString("return first.isDone").toBoolean());
}
