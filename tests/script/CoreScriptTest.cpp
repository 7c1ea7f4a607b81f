/*
 * Checks the Lua side of the class system that the engine scripts set up, mostly by running short
 * Lua snippets in the fixture's state and reading the results back. Classes are made by name,
 * linked to a base and then used as metatables of plain tables, which stand in for real instances.
 * The tests cover inheritance, properties, call handlers added late, a second run of core.lua, the
 * small helper functions, and shared objects made by name through the application.
 */
#include "BindingFixture.h"
#include "TestNodes.h"
#include "app/EngineFactories.h"
#include "script/ObjectFactory.h"

using namespace VQ2;
using VQ2Test::BindingFixture;

class CoreScriptTest : public BindingFixture {};

TEST_F(CoreScriptTest, ClassFunctionsGiveTheRegistryItsResults)
{
    EXPECT_TRUE(eval("getClass('Widget') == nil").toBoolean());
    run("createCppClass('Widget')");
    EXPECT_TRUE(eval("type(getClass('Widget')) == 'table'").toBoolean());
    EXPECT_TRUE(eval("setupMetatable('Widget') == getClass('Widget')").toBoolean());
    run("local w = getClass('Widget') function w:ping() return 'ping' end");
    // The chain is BigKnob, Knob, Widget. Only createCppClass marks a class as native, so the
    // search upwards from BigKnob stops at Knob, its nearest native class, and does not go on to
    // Widget. Loose has no native class above it and gives an empty string, as does an unknown
    // name.
    run("createCppClass('Knob') setupMetatable('Knob', 'Widget') defineClass('BigKnob', 'Knob') defineClass('Loose')");
    EXPECT_EQ(eval("getTopMostCppClassName('BigKnob')").toString(), "Knob");
    EXPECT_EQ(eval("getTopMostCppClassName('Widget')").toString(), "Widget");
    EXPECT_EQ(eval("getTopMostCppClassName('Loose')").toString(), "");
    EXPECT_EQ(eval("getTopMostCppClassName('Missing')").toString(), "");
    EXPECT_EQ(eval("setmetatable({}, getClass('BigKnob')):ping()").toString(), "ping") << "methods inherited";

    // Metamethods of a base class reach instances of derived classes.
    run("getClass('Widget').__tostring = function(o) return 'a widget' end");
    EXPECT_EQ(eval("tostring(setmetatable({}, getClass('BigKnob')))").toString(), "a widget");

    // Properties: the nearest setter or getter wins; other keys are plain fields.
    run("local w, k = getClass('Widget'), getClass('Knob')"
        " w.__setters = { size = function(o, v) rawset(o, 'stored', 'w' .. v) end }"
        " w.__getters = { size = function(o) return 'size of ' .. tostring(rawget(o, 'stored')) end }"
        " k.__setters = { size = function(o, v) rawset(o, 'stored', 'k' .. v) end }"
        " widget = setmetatable({}, w) knob = setmetatable({}, getClass('BigKnob'))"
        " widget.size = 1 knob.size = 2 knob.colour = 'red'");
    // The setter stores 'w' .. 1, which is "w1", and the getter puts "size of " in front of it.
    EXPECT_EQ(eval("widget.size").toString(), "size of w1");
    // Setter and getter are looked up separately: BigKnob has neither, so the setter comes from
    // Knob and stores "k2", while the getter is found one level further up, in Widget.
    EXPECT_EQ(eval("knob.size").toString(), "size of k2");
    // No setter is named colour, so the value lands in the instance itself, where a raw read finds
    // it.
    EXPECT_EQ(eval("rawget(knob, 'colour')").toString(), "red");
}

TEST_F(CoreScriptTest, OnlyClassesWithACallHandlerMakeCallableInstances)
{
    run("defineClass('Base') defineClass('Derived', 'Base') defineClass('Deeper', 'Derived')"
        " defineClass('Caller') getClass('Caller').__call = function(o, a) return 'called ' .. a end"
        " defineClass('CallerChild', 'Caller')"
        " function instance(name) return setmetatable({}, getClass(name)) end");
    const auto callable = [this](const std::string& className) {
        return eval("instance('" + className + "')").isCallable();
    };
    // Deriving alone must not leave a __call behind. Code that picks a handler by asking
    // isCallable would otherwise take any instance for one.
    for (const char* name : {"Base", "Derived", "Deeper"})
        EXPECT_FALSE(callable(name)) << name;
    EXPECT_TRUE(callable("Caller"));
    EXPECT_TRUE(callable("CallerChild"));
    EXPECT_EQ(eval("instance('CallerChild')('x')").toString(), "called x");

    // A handler given to a base later reaches the classes already derived from it, unless they
    // have their own.
    run("getClass('Deeper').__call = function() return 'own' end"
        " getClass('Base').__call = function() return 'base' end");
    // Lua reads __call raw from the metatable and does not follow __index, so a handler set on
    // Base has to be copied down into Derived for this call to work.
    EXPECT_EQ(eval("instance('Derived')()").toString(), "base");
    EXPECT_EQ(eval("instance('Deeper')()").toString(), "own");
}

TEST_F(CoreScriptTest, RunningAgainKeepsTheClasses)
{
    run("createCppClass('Widget') keep = getClass('Widget')");
    // SetUp has already run this script once. The second run must keep the class table itself,
    // which the comparison with keep checks by identity, and the mark that Widget is native.
    lua->doFile(std::string(VQ2_SOURCE_DIR) + "/data/engine/core.lua");
    EXPECT_TRUE(eval("getClass('Widget') == keep and getTopMostCppClassName('Widget') == 'Widget'").toBoolean());
    EXPECT_TRUE(eval("type(vqx) == 'table'").toBoolean());
}

TEST_F(CoreScriptTest, HelperScripts)
{
    // A nil value counts as deleted, just like a peer marked '<deleted>'; another value in __cpp
    // does not.
    EXPECT_TRUE(
        eval("isDeleted({ __cpp = '<deleted>' }) and isDeleted(nil) and not isDeleted({ __cpp = 1 })").toBoolean());
    // The class key names what to make and is no property, so it is not copied to the target.
    run("t = applyProperties({}, { class = 'X', a = 1 })");
    EXPECT_TRUE(eval("t.a == 1 and t.class == nil").toBoolean());
    EXPECT_EQ(eval("describe('Sprite', { x = 1 }).class").toString(), "Sprite");
    // The result is a list in argument order, so the delay is its second entry.
    EXPECT_EQ(eval("parallel(fadeTo(0, 100), delay(50))[2].class").toString(), "ModifierDelay");
}

TEST_F(CoreScriptTest, SharedObjectsByNameThroughTheApplication)
{
    EXPECT_FALSE(createSharedObject("AnimTree")) << "no registry yet";
    app->initScripting();
    // A test type is registered under an engine name, so the casts below prove that the object
    // came from this very factory.
    app->getObjectFactory()->registerSharedFactory(
        "AnimTree", std::make_shared<VQ2Test::SharedTestFactory<VQ2Test::TestModifier>>());
    std::shared_ptr<BaseObject> tree = createSharedObject("AnimTree");
    ASSERT_TRUE(std::dynamic_pointer_cast<VQ2Test::TestModifier>(tree));
    EXPECT_TRUE(std::dynamic_pointer_cast<VQ2Test::TestModifier>(tree)->fromNode);
}
