/*
 * Runs animations from Lua and checks them from both sides, through script expressions and through
 * the C++ tree. The fixture starts a Lua state with small class functions, registers the modifier
 * classes and makes a new tree that scripts can reach. A script asks for an animation by scene and
 * name, the lookup turns the scene table into sceneRoot, and the steps added to that group advance
 * with frame(). Lua errors are collected in reports, so a test can see a misuse that the script
 * survived.
 */
#include "ModifierTestSupport.h"

#include "scene/ModifierLuaFunction.h"
#include "scene/ModifierRoot.h"
#include "script/LuaObject.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"

using namespace VQ2;
using namespace VQ2Test;

namespace {

// A scene node; it has its Lua peer as every node made while a Lua state exists.
class ScriptNode : public DyingNode {
public:
    explicit ScriptNode(const std::string& name) : DyingNode(name) {}
};

class LuaAnimation : public AnimTreeFixture {
protected:
    void SetUp() override
    {
        AnimTreeFixture::SetUp();
        // Installed before the state exists, so that errors during setup are collected as well.
        LuaState::setReportSink([this](const std::string& text) { reports.push_back(text); });
        app->createLuaState();
        lua = app->getLuaState();
        // The engine scripts' class functions, in their smallest form.
        lua->doString("classes = {}"
                      " function createCppClass(name) local c = classes[name] or {} c.__index = c"
                      "   classes[name] = c return c end"
                      " function setupMetatable(name, base) if base then"
                      "   setmetatable(classes[name], classes[base]) end end"
                      " function getClass(name) return classes[name] end");
        // createCppClass makes a class its own __index and setupMetatable hangs the base behind
        // it, so a method missing in the class is found in the base. These functions have to exist
        // before the classes are registered.
        AnimTree::registerLuaClass(lua);
        Modifier::registerLuaClass(lua);
        ModifierGroup::registerLuaClass(lua);
        ModifierDelay::registerLuaClass(lua);
        app->makeTree(); // again, now with a peer
        // The old pointer still names the tree made before there was a Lua state, so it is fetched
        // again.
        tree = app->getAnimTree();
        AnimTree::publishTree(lua, tree);
        sceneRoot = makeModifierRoot("Scene Test");
        tree->add(sceneRoot);
        // A table with a true isScene stands for the scene; anything else gives null, and the
        // script gets nil instead of an animation.
        AnimTree::setSceneRootLookup([this](const LuaVar& scene) {
            return scene.isTable() && scene.getField("isScene").toBoolean() ? sceneRoot
                                                                            : std::shared_ptr<ModifierRoot>();
        });
        lua->doString("scene = { isScene = true }");
    }
    void TearDown() override
    {
        // The lookup and the report sink are static and capture this fixture, so both are taken
        // out before it goes. The sink goes after the tree, which still catches reports made while
        // the tree is dropped.
        AnimTree::setSceneRootLookup(nullptr);
        sceneRoot.reset();
        tree.reset();
        app->dropTree();
        LuaState::setReportSink(nullptr);
        AnimTreeFixture::TearDown();
    }
    LuaVar eval(const std::string& expression) { return lua->doString("return " + expression); }
    void run(const std::string& source) { lua->doString(source); }

    LuaState* lua = nullptr;
    std::shared_ptr<ModifierRoot> sceneRoot;
    std::vector<std::string> reports;
};

} // namespace

TEST_F(LuaAnimation, AScriptBuildsAndRunsAnimationsThroughAnimAndVqx)
{
    // The wait with its two followers and the "beside" function run side by side in the group; the
    // sequel follows the group as a whole. A function step returns -1 to go on and false to end.
    run("log = {}"
        " local g = anim.animation(scene, 'intro')"
        " local wait = g:add({ class = 'ModifierDelay', duration = 300 })"
        " wait:atEnd(function(self, ms) log[#log + 1] = 'called ' .. ms return false end)"
        "     :atEnd({ class = 'ModifierDelay', time = 200 })"
        " g:add(function(self, ms) log[#log + 1] = 'beside ' .. ms if #log >= 2 then return false end return -1 end)"
        " g:atEnd(function(self, ms) log[#log + 1] = 'sequel ' .. ms return false end)");
    ASSERT_TRUE(eval("anim.get('intro') ~= nil").toBoolean());
    EXPECT_TRUE(eval("anim.animtree ~= nil and anim.get('Animation Tree') == anim.animtree").toBoolean());
    EXPECT_TRUE(eval("anim.animation({}, 'nowhere') == nil").toBoolean());

    frame(100);
    frame(100);
    // The second call finds two entries in the log and ends its step; the wait has used 200 of its
    // 300 ms.
    EXPECT_EQ(eval("table.concat(log, ',')").toString(), "beside 100,beside 100");

    run("vqx.pauseAnimation('intro', true)");
    // Without the pause these 200 ms would end the wait and add a third entry.
    frame(100);
    frame(100);
    EXPECT_EQ(eval("#log").toNumber(), 2);
    run("vqx.pauseAnimation('intro')");
    frame(150); // the delay ends with 50 ms left; the function step gets them
    EXPECT_EQ(eval("log[3]").toString(), "called 50");
    // The 50 ms passed on and two frames of 100 make 250 for a delay of 200, so the sequel gets
    // 50.
    frame(100);
    frame(100); // the 200 ms delay is done: the group's sequel runs
    EXPECT_EQ(eval("log[4]").toString(), "sequel 50");
    EXPECT_TRUE(eval("anim.get('intro') == nil").toBoolean());

    // Completing and cancelling by name.
    run("local g = anim.animation(scene, 'outro') called = false"
        " tail = g:add({ class = 'ModifierDelay', duration = 5000 }):atEnd(function() called = true return -1 end)"
        " anim.animation(scene, 'loop'):add(function() return -1 end)");
    run("vqx.completeAnimation('outro')");
    EXPECT_TRUE(eval("tail:getIsDone() and not called").toBoolean()); // finished, never ticked
    frame(10);
    EXPECT_TRUE(eval("anim.get('outro') == nil").toBoolean());
    // The step in 'loop' returns -1 each time and would not end by itself, so the empty root below
    // is the work of the cancel.
    run("vqx.cancelAnimation('loop')");
    frame(10);
    EXPECT_TRUE(sceneRoot->getChildren().empty());
    run("vqx.completeAnimations() vqx.cancelAnimation('no such') vqx.pauseAnimation(nil)");
}

TEST_F(LuaAnimation, ModifierMethodsAndProperties)
{
    run("m = anim.animation(scene, 'g')");
    struct Case {
        const char* expression;
    };
    // The rows build on one another and must keep their order: the first adds an unnamed child,
    // the second the one entry that getContent(0) finds, the third makes 'tail' child 1. A table
    // without a class becomes a ModifierDelay, and the number 5 is not taken as a name.
    const Case cases[] = {
        {"getmetatable(m:atEnd({})) == classes.ModifierDelay"},
        {"m:addGroup(5):getName() == ''"},
        {"m:atEndGroup('tail'):getName() == 'tail'"},
        {"m:getChild(0):getName() == '' and m:getChild(1):getName() == 'tail'"}, // atEnd({}) went first
        {"m:getChild(-1) == nil and m:getChild(2) == nil"},
        {"m:getContent(0):getName() == '' and m:getContent(1) == nil"},
        {"m:getHasContents() and m:getHasChildren()"},
        {"classes.ModifierGroup.isGroup == true and rawget(classes.Modifier, 'isGroup') == nil"},
        {"classes.Modifier.__getters.name == classes.Modifier.getName"},
        {"classes.Modifier.__setters.onTick == classes.Modifier.setOnTick"},
        {"tostring(m):find('\"g\"') ~= nil"},
        {"m.finish() == nil"},
        {"classes.ModifierGroup.getContent({}, 0) == nil"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(eval(c.expression).toBoolean()) << c.expression;
    EXPECT_FALSE(reports.empty()); // the calls without their object were reported

    // The value 2 is the status that getIsDone reads: setting it makes the step done, clearing it
    // takes that back.
    run("s = m:getChild(0) s:setStatus(2)");
    EXPECT_TRUE(eval("s:getIsDone()").toBoolean());
    run("s:clearStatus(2)");
    EXPECT_FALSE(eval("s:getIsDone()").toBoolean());

    // onTick: a handler and its removal.
    run("p = m:add(function(self, ms) ticks = (ticks or 0) + 1 return -1 end)");
    frame();
    frame();
    EXPECT_EQ(eval("ticks").toNumber(), 2);
    run("p:setOnTick(nil)");
    frame();
    EXPECT_EQ(eval("ticks").toNumber(), 2);

    // also without a parent is a logged no-op from scripts as well.
    run("lonely = anim.animtree:also({ class = 'ModifierDelay' })");
    EXPECT_TRUE(eval("lonely ~= nil").toBoolean());
    EXPECT_TRUE(loggedSomething("also"));
}

// A script can keep the __cpp value after the object is gone, alone or in a handmade table with
// the right metatable. Each call with one must report the missing object and return nil, an empty
// text or false.
TEST_F(LuaAnimation, KeptAddressesOfDestroyedModifiersAreNoObjects)
{
    run("local g = anim.animation(scene, 'short')"
        " local step = g:add({ class = 'ModifierDelay', duration = 10 })"
        " address = step.__cpp copy = setmetatable({ __cpp = step.__cpp }, classes.ModifierDelay)"
        " group = g.__cpp");
    run("vqx.cancelAnimation('short')");
    frame(10);
    ASSERT_TRUE(sceneRoot->getChildren().empty()) << "the animation is gone";
    reports.clear();
    const char* const calls[] = {"classes.Modifier.getName(address)", "copy:getName()", "copy:getIsDone()",
                                 "classes.ModifierGroup.getContent(group, 0)"};
    for (const char* call : calls) {
        run(std::string("result = ") + call);
        EXPECT_TRUE(eval("result == nil or result == '' or result == false").toBoolean()) << call;
    }
    EXPECT_EQ(reports.size(), 4u) << "each call reports its missing object";
}

TEST_F(LuaAnimation, SetupReadsClientNameAndOnTick)
{
    SmartPtr<GameNode> node(new ScriptNode("hero"));
    LuaVar globals = LuaVar::globalsOf(lua);
    globals["hero"] = dynamic_cast<LuaObject*>(node.get())->getLuaVar();
    run("d = anim.animation(scene, 'g'):add({ class = 'ModifierDelay', duration = 10, client = hero, name = 'n' })"
        " e = anim.get('g'):add({ class = 'ModifierDelay', client = d })");
    EXPECT_TRUE(eval("d:getClient() == hero and d:getName() == 'n'").toBoolean());
    EXPECT_TRUE(eval("e:getClient() == nil").toBoolean()); // a modifier is no node
    run("d:setClient(nil)");
    EXPECT_TRUE(eval("d:getClient() == nil").toBoolean());
    // Set again, because with the client already nil the check after the reset would prove
    // nothing.
    run("d:setClient(hero)");
    // The global hero still holds the peer, but that does not keep the node alive: with the last
    // pointer gone the client reads as nil.
    node.reset();
    EXPECT_TRUE(eval("d:getClient() == nil").toBoolean());
}

TEST_F(LuaAnimation, LuaFunctionSteps)
{
    SmartPtr<GameNode> node(new ScriptNode("hero"));
    LuaVar globals = LuaVar::globalsOf(lua);
    globals["hero"] = dynamic_cast<LuaObject*>(node.get())->getLuaVar();
    run("calls = 0 answers = { true, true, nil }"
        " function once(n) seen = n end"
        " function again() calls = calls + 1 return answers[calls] end"
        " function broken() calls = calls + 1 error('broken step') end");

    auto once = sceneRoot->add(makeModifierLuaFunction(eval("once")));
    once->setClientNode(node);
    frame();
    // The step hands its client node to the function as the argument.
    EXPECT_TRUE(eval("seen == hero").toBoolean());

    // An answer of true asks for another call in the next frame, hence -1; the third answer, nil,
    // ends the step and the frame's time is left over.
    auto again = sceneRoot->add(makeModifierLuaFunctionDelay(eval("again")));
    EXPECT_EQ(frame(), -1);
    EXPECT_EQ(frame(), -1);
    EXPECT_EQ(frame(), 100);
    EXPECT_EQ(eval("calls").toNumber(), 3);

    // A failing function ends the step with a log line instead of running for ever.
    run("calls = 0");
    auto broken = sceneRoot->add(makeModifierLuaFunctionDelay(eval("broken")));
    frame();
    frame();
    // The second frame finds the step done and does not call the function again.
    EXPECT_EQ(eval("calls").toNumber(), 1);
    EXPECT_TRUE(broken->getIsDone());
    EXPECT_TRUE(loggedSomething("broken step"));

    // Finished from outside before its first tick: called exactly once.
    run("calls = 0");
    auto early = makeModifierLuaFunction(eval("again"));
    // The step is in no tree, so finish() itself makes the call and the second finish() adds none.
    // The function answers true here, which does not lead to a repeat.
    early->finish();
    early->finish();
    EXPECT_EQ(eval("calls").toNumber(), 1);
}
