/*
 * Checks that the registry turns property nodes and Lua tables into objects by class name, using a
 * factory registered under each name. Results are looked at from two sides: the C++ object, and
 * its peer as scripts see it. Node objects come back as SmartPtr<GameNode>, shared objects as
 * shared_ptr<BaseObject>. Unknown classes are looked for in the captured standard error, while
 * errors raised in scripts are looked for in the fixture's reports. The registry is built on the
 * base fixture's Lua state, so it is made after that fixture's set-up and dropped before its
 * teardown.
 */
#include "script/ObjectFactory.h"
#include "BindingFixture.h"
#include "TestNodes.h"

using namespace VQ2;
using namespace VQ2Test;

class ObjectFactoryTest : public BindingFixture {
protected:
    void SetUp() override
    {
        BindingFixture::SetUp();
        registry.reset(new ObjectFactory(lua));
        registry->registerFactory("TestSprite", std::make_shared<TestSprite::_Factory>());
        registry->registerFactory("TestButton", std::make_shared<TestButton::_Factory>());
        // The registry's default class for tables without a "class".
        registry->registerFactory("Sprite", std::make_shared<TestSprite::_Factory>());
        // Shared factories are kept apart from node factories, so one name may be registered as
        // both without a clash.
        registry->registerSharedFactory("TestModifier", std::make_shared<SharedTestFactory<TestModifier>>());
        registry->registerSharedFactory("TestResource", std::make_shared<SharedTestFactory<TestResource>>());
    }
    void TearDown() override
    {
        registry.reset();
        BindingFixture::TearDown();
    }
    LuaVar table(const std::string& source) { return eval(source); }
    // Runs an operation with standard error captured (non-interactive warning boxes).
    template <typename F> std::string warningsOf(F operation)
    {
        // GoogleTest allows one capture of standard error at a time, so operation must not call
        // warningsOf itself. It must not throw either, as the capture would then stay open.
        testing::internal::CaptureStderr();
        operation();
        return testing::internal::GetCapturedStderr();
    }

    std::unique_ptr<ObjectFactory> registry;
};

TEST_F(ObjectFactoryTest, ObjectsFromXmlByElementName)
{
    // The String elements carry a value attribute and become values; the two outer ones become
    // child nodes, which getNode finds by id.
    auto scene = parseXml("<Scene id='start'>"
                          "  <TestSprite id='hero'><String id='label' value='Hi'/></TestSprite>"
                          "  <TestButton id='ok'><String id='label' value='OK'/></TestButton>"
                          "</Scene>");
    ASSERT_TRUE(scene);
    SmartPtr<GameNode> hero = registry->createFromNode(scene->getNode("hero").get());
    auto* sprite = dynamic_cast<TestSprite*>(hero.get());
    ASSERT_NE(sprite, nullptr);
    // A button would also pass the cast to TestSprite above, so this check is what proves the
    // exact class.
    EXPECT_EQ(dynamic_cast<TestButton*>(sprite), nullptr);
    EXPECT_EQ(sprite->loadedFrom, "hero");
    EXPECT_EQ(sprite->label, "Hi");
    // The caller's pointer is the sole owner: the factory and the registry have released theirs. A
    // higher count here would mean a leaked reference.
    EXPECT_EQ(hero->refCount(), 1);

    // Here the class comes from the argument and not from the node's type.
    SmartPtr<GameNode> ok = registry->createFromNodeByName("TestButton", scene->getNode("ok").get());
    auto* button = dynamic_cast<TestButton*>(ok.get());
    ASSERT_NE(button, nullptr);
    // Puts the peer in a global, so that the script snippets can reach the object.
    setGlobal("b", button->getLuaVar());
    EXPECT_EQ(eval("b.label").toString(), "OK") << "getters inherited from the base class";
    EXPECT_TRUE(eval("getmetatable(b) == getClass('TestButton')").toBoolean());

    EXPECT_FALSE(registry->createFromNode(nullptr));
}

TEST_F(ObjectFactoryTest, UnknownClassesShowTheWarning)
{
    auto node = parseXml("<Nope id='thing'/>");
    SmartPtr<GameNode> made;
    std::string text = warningsOf([&] { made = registry->createFromNode(node.get()); });
    EXPECT_FALSE(made);
    // The newline in the expected text pins that this route adds no place after the class name,
    // whereas the shared route below names the node.
    EXPECT_NE(text.find("Type not found: Nope\n"), std::string::npos) << text;

    std::shared_ptr<BaseObject> shared;
    text = warningsOf([&] { shared = registry->createSharedFromNode(node.get()); });
    EXPECT_FALSE(shared);
    EXPECT_NE(text.find("Type not found: Nope in thing (Check: Nope)"), std::string::npos) << text;
    // With a null node there is no place to name, so the text must not contain " in ".
    text = warningsOf([&] { shared = registry->createShared("Nope", nullptr); });
    EXPECT_NE(text.find("Type not found: Nope"), std::string::npos);
    EXPECT_EQ(text.find(" in "), std::string::npos);

    text = warningsOf([&] { made = registry->create("Nope", table("{ a = 1 }")); });
    EXPECT_FALSE(made);
    EXPECT_NE(text.find("Type not found: Nope in Lua "), std::string::npos) << text;
    text = warningsOf([&] { shared = registry->createSharedByName("Nope", table("{}")); });
    EXPECT_NE(text.find("Type not found: Nope in Lua "), std::string::npos) << text;

    // A script class on no native class, and one whose native class is of the other kind.
    run("defineClass('Floating'); defineClass('ModLike', 'TestModifier')");
    text = warningsOf([&] { made = registry->create("Floating", table("{}")); });
    EXPECT_FALSE(made);
    EXPECT_NE(text.find("Type not found: Floating"), std::string::npos);
    // ModLike comes down to TestModifier, which is registered only as a shared class, so no node
    // can be made from it. The warning names the script class that was asked for, not the native
    // one.
    text = warningsOf([&] { made = registry->create("ModLike", table("{}")); });
    EXPECT_FALSE(made);
    EXPECT_NE(text.find("Type not found: ModLike"), std::string::npos);
}

TEST_F(ObjectFactoryTest, ObjectsFromLuaTables)
{
    SmartPtr<GameNode> made = registry->createFromTable(table("{ class = 'TestButton', label = 'go' }"));
    auto* button = dynamic_cast<TestButton*>(made.get());
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->setFromTable);
    EXPECT_EQ(button->label, "go");

    // No text class: the default, Sprite; for shared objects nothing at all, silently.
    for (const char* source : {"{ label = 'x' }", "{ class = 12 }"}) {
        // Both calls run under one capture, so an empty text proves both silent. The number 12
        // does not count as a class name, although Lua readily converts numbers to strings.
        std::string text = warningsOf([&] {
            made = registry->createFromTable(table(source));
            EXPECT_FALSE(registry->createSharedFromTable(table(source))) << source;
        });
        EXPECT_NE(dynamic_cast<TestSprite*>(made.get()), nullptr) << source;
        EXPECT_TRUE(text.empty()) << text;
    }

    std::shared_ptr<BaseObject> shared = registry->createSharedFromTable(table("{ class = 'TestModifier' }"));
    auto modifier = std::dynamic_pointer_cast<TestModifier>(shared);
    ASSERT_TRUE(modifier);
    EXPECT_TRUE(modifier->fromTable);
    // SharedTestFactory does not look at its node, so a null one still gives an object.
    shared = registry->createShared("TestResource", nullptr);
    auto resource = std::dynamic_pointer_cast<TestResource>(shared);
    ASSERT_TRUE(resource) << "objects without a peer skip the Lua steps";
    EXPECT_TRUE(resource->fromNode);
}

TEST_F(ObjectFactoryTest, InitRunsOnThePeer)
{
    // init is put on TestSprite alone, so the call for a TestButton has to find it through the
    // base class. Each call stores its arguments for the identity checks below.
    run("calls = {}"
        " local base = getClass('TestSprite')"
        " function base:init(description)"
        "   table.insert(calls, { self = self, description = description })"
        " end");
    // The parsed node is a temporary that dies at the end of this statement, so the object must
    // not keep a pointer to it.
    SmartPtr<GameNode> fromNode = registry->createFromNodeByName("TestButton", parseXml("<TestButton/>").get());
    LuaVar description = table("{ class = 'TestSprite', label = 'x' }");
    SmartPtr<GameNode> fromTable = registry->createFromTable(description);
    ASSERT_EQ(eval("#calls").toNumber(), 2) << "an init inherited from the base class is found";
    setGlobal("first", dynamic_cast<TestSprite*>(fromNode.get())->getLuaVar());
    setGlobal("second", dynamic_cast<TestSprite*>(fromTable.get())->getLuaVar());
    setGlobal("description", description);
    // An object made from a node has no table to pass on, so description is nil. rawequal compares
    // identity and bypasses any __eq, so a copy of the peer or of the table would fail.
    EXPECT_TRUE(eval("rawequal(calls[1].self, first) and calls[1].description == nil").toBoolean());
    EXPECT_TRUE(eval("rawequal(calls[2].self, second) and rawequal(calls[2].description, description)").toBoolean());

    // A failing init is reported; the object is still made.
    run("getClass('TestSprite').init = function() error('init broke') end");
    // Emptied first, so that a match below can only come from the init that now raises an error.
    reports.clear();
    // A null node is accepted here because the name gives the class; createFromNode with null has
    // no class to go by and returns an empty pointer.
    EXPECT_TRUE(registry->createFromNodeByName("TestSprite", nullptr));
    EXPECT_TRUE(reported("init broke"));
}

TEST_F(ObjectFactoryTest, ScriptClassOnANativeClass)
{
    // The guard on description is needed because init gets nil for objects made from nodes. inits
    // counts the calls: unset counts as 0, so one run gives 1, and running init once for BigDoor
    // and again for Door would give 2.
    run("local Door = defineClass('Door', 'TestButton')"
        " function Door:init(description) self.opened = description and description.open; self.inits = (self.inits or "
        "0) + 1 end"
        " function Door:knock() return 'knock ' .. self.label end"
        " defineClass('BigDoor', 'Door')");
    // The search climbs from BigDoor over Door to TestButton, the first native class. A native
    // class answers with its own name.
    EXPECT_EQ(eval("getTopMostCppClassName('BigDoor')").toString(), "TestButton");
    EXPECT_EQ(eval("getTopMostCppClassName('TestSprite')").toString(), "TestSprite");
    EXPECT_EQ(eval("getTopMostCppClassName('Unknown')").toString(), "");

    SmartPtr<GameNode> made = registry->createFromTable(table("{ class = 'BigDoor', open = true, label = 'oak' }"));
    auto* button = dynamic_cast<TestButton*>(made.get());
    ASSERT_NE(button, nullptr) << "made as the top-most native class";
    setGlobal("d", button->getLuaVar());
    // The C++ constructors leave TestButton as the peer's class, so the registry has to switch it
    // to the script class after construction.
    EXPECT_TRUE(eval("getmetatable(d) == getClass('BigDoor')").toBoolean());
    EXPECT_TRUE(eval("d.opened == true and d.inits == 1").toBoolean());
    // knock is found on Door, and self.label goes through the native getter registered on
    // TestSprite.
    EXPECT_EQ(eval("d:knock()").toString(), "knock oak");
    run("d.label = 'ash'");
    EXPECT_EQ(button->label, "ash") << "native setters reached through the script class";
    EXPECT_TRUE(eval("isInstanceOf(d, 'TestSprite') and not isInstanceOf(d, 'TestModifier')").toBoolean());

    SmartPtr<GameNode> fromNode = registry->createFromNodeByName("Door", parseXml("<Door id='front'/>").get());
    ASSERT_NE(dynamic_cast<TestButton*>(fromNode.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TestButton*>(fromNode.get())->loadedFrom, "front");
    setGlobal("front", dynamic_cast<TestButton*>(fromNode.get())->getLuaVar());
    // With a nil description, "description and description.open" yields nil, not false.
    EXPECT_TRUE(eval("front.inits == 1 and front.opened == nil").toBoolean());
}

TEST_F(ObjectFactoryTest, RegisteringPublishesBaseClassesFirst)
{
    // Wraps createCppClass to record the order of names. The fixture has already published both
    // classes, so they are removed here; otherwise registering TestButton would find its base and
    // skip it.
    run("published = {}"
        " local original = createCppClass"
        " function createCppClass(name) table.insert(published, name); return original(name) end"
        " classes.TestSprite = nil; classes.TestButton = nil");
    ObjectFactory fresh(lua);
    // Only the button is registered; TestButton::registerLuaClass notices the missing base and
    // publishes it first.
    fresh.registerFactory("TestButton", std::make_shared<TestButton::_Factory>());
    EXPECT_EQ(eval("table.concat(published, ',')").toString(), "TestSprite,TestButton");
    EXPECT_TRUE(eval("getClass('TestButton').__base == getClass('TestSprite')").toBoolean());

    // A second registration replaces the first and sets the class up again.
    struct Marked : TestButton::_Factory {
        // Marks the object after the normal factory has made it. The table used below is empty, so
        // the label "second" can only come from this override.
        SmartPtr<GameNode> createFromTable(const LuaVar& table) override
        {
            SmartPtr<GameNode> object = TestButton::_Factory::createFromTable(table);
            static_cast<TestSprite*>(object.get())->label = "second";
            return object;
        }
    };
    fresh.registerFactory("TestButton", std::make_shared<Marked>());
    EXPECT_EQ(eval("published[#published]").toString(), "TestButton");
    SmartPtr<GameNode> made = fresh.create("TestButton", table("{}"));
    EXPECT_EQ(static_cast<TestSprite*>(made.get())->label, "second");

    // Without a Lua state nothing is published, and nothing breaks.
    ObjectFactory stateless(nullptr);
    stateless.registerFactory("Other", std::make_shared<TestSprite::_Factory>());
    EXPECT_TRUE(stateless.hasFactory("Other"));
    EXPECT_FALSE(ObjectFactory::luaClassExists(nullptr, "TestSprite"));
}

TEST_F(ObjectFactoryTest, ClassNamesForScripts)
{
    // Six registrations now stand under five names: TestSprite, TestButton and Sprite as nodes,
    // TestModifier, TestResource and again TestSprite as shared.
    registry->registerSharedFactory("TestSprite", std::make_shared<SharedTestFactory<TestResource>>());
    run("names = vqx.getCppClassNames() count = 0 for k, v in pairs(names) do count = count + 1 end");
    EXPECT_EQ(eval("count").toNumber(), 5) << "a name in both maps is one key";
    EXPECT_TRUE(eval("names.TestSprite == true and names.TestResource == true and names.Sprite == true").toBoolean());

    // The script holds on to the function beyond the registry's life, so the call must cope with
    // the registry being gone. The later reset in TearDown finds an empty pointer and does
    // nothing.
    run("keep = vqx.getCppClassNames");
    registry.reset();
    EXPECT_TRUE(eval("keep() == nil").toBoolean()) << "after the registry is gone: nil, no crash";
}
