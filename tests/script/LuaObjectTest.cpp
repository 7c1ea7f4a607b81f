/*
 * Checks how a C++ object and its Lua peer live together: the peer is a table that carries the
 * object's address and takes its class from a metatable. The fixture builds an application with an
 * interpreter and two class tables, since objects find the interpreter through the current
 * application when they are constructed. The tests then destroy the object, drop the script's
 * references or close the interpreter, and look at what the surviving side still sees. The last
 * two tests use no fixture: one makes an object with no application set, the other follows the
 * record of addresses whose objects are gone.
 */
#include "script/LuaObject.h"
#include "app/Application.h"
#include "core/BaseObject.h"
#include "core/ToStringable.h"
#include "script/LuaCall.h"
#include "script/LuaVarProxy.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace VQ2;

namespace {

// Two small families standing in for nodes and modifiers: each keeps its peer, makes it in the
// base constructor, sets its own class in every constructor and detaches in the destructor.
class TestNode : public BaseObject, public ToStringable, public LuaObject {
public:
    // The peer must exist before setLuaClass, which without one has no table to give a metatable
    // to. A derived constructor runs after this one, so its class replaces the one set here.
    TestNode()
    {
        createLuaPeer();
        setLuaClass("TestNode");
    }
    ~TestNode() override { detachFromLua(); }
    LuaVar& getLuaVar() override { return m_Peer; }
    void createLuaPeer() override { makeLuaPeer(); }
    std::string describe() const override { return "TestNode " + m_Name + " "; }
    std::string m_Name = "plain";

private:
    LuaVar m_Peer;
};

class LuaTestButton : public TestNode {
public:
    LuaTestButton() { setLuaClass("TestButton"); }
};

class NotScriptable : public BaseObject {};

// Serves as __tostring of the test classes. Lua passes the value at index 1 and takes the one
// pushed string as the result. The wrapper is declared before the value, so the value is released
// while the wrapper still exists.
int luaToString(lua_State* state)
{
    std::unique_ptr<LuaState> wrapper(LuaState::create(state));
    const LuaVar value = LuaVar::fromStackIndex(wrapper.get(), 1);
    const std::string text = luaValueToString(value);
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

class TestApplication : public Application {
public:
    TestApplication() : Application("no-manifest.xml") {}
};

} // namespace

class LuaObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application has to be current before a test makes an object; otherwise the object
        // would be constructed without a peer.
        app.reset(new TestApplication());
        setApplication(app.get());
        app->createLuaState();
        lua = app->getLuaState();
        // A small class system: getClass gives the class table, the classes print through
        // the engine's text of a value.
        lua->doString("classes = {}"
                      " function getClass(name) return classes[name] end"
                      " classes.TestNode = { kind = 'node' } classes.TestNode.__index = classes.TestNode"
                      " classes.TestButton = setmetatable({ kind = 'button' }, classes.TestNode)"
                      " classes.TestButton.__index = classes.TestButton");
        lua_pushcfunction(lua->rawState(), luaToString);
        LuaVar toString(lua);
        toString.popFromStack();
        // Lua looks up metamethods raw in the metatable itself and does not follow its __index, so
        // TestButton would not inherit __tostring from TestNode. Both tables need their own entry.
        lua->getGlobal("classes")["TestNode"]["__tostring"] = toString;
        lua->getGlobal("classes")["TestButton"]["__tostring"] = toString;
    }
    void TearDown() override
    {
        // Each test must leave the Lua stack balanced. A test that closes the interpreter sets lua
        // to null to skip this check.
        if (lua && lua->rawState()) {
            EXPECT_EQ(lua_gettop(lua->rawState()), 0);
        }
        setApplication(nullptr);
        app.reset();
    }

    LuaVar eval(const std::string& expression) { return lua->doString("return " + expression); }

    std::unique_ptr<TestApplication> app;
    LuaState* lua = nullptr;
};

TEST_F(LuaObjectTest, ApplicationMakesTheFrameworkTable)
{
    EXPECT_TRUE(lua->getFrameworkTable().isTable());
    EXPECT_TRUE(app->getLuaGlobal("vqx").isTable());
    app->getLuaGlobal("fromNative") = 5;
    EXPECT_EQ(eval("fromNative").toNumber(), 5);
}

TEST_F(LuaObjectTest, PeerCarriesTheObjectAndItsMostDerivedClass)
{
    LuaTestButton button;
    const LuaVar& peer = button.getLuaVar();
    ASSERT_TRUE(peer.isTable());
    // The address is compared as an Interface pointer because multiple inheritance can give the
    // base parts of one object different addresses. The dynamic_cast then finds the whole button,
    // although its peer was made while only the TestNode part was being constructed.
    EXPECT_EQ(peer.getInterface(), static_cast<Interface*>(&button));
    EXPECT_EQ(dynamic_cast<LuaTestButton*>(peer.getInterface()), &button);
    EXPECT_EQ(peer.getField("kind").toString(), "button");
    EXPECT_TRUE(peer.getMetatable() == lua->getClass("TestButton"));

    TestNode node;
    EXPECT_EQ(node.getLuaVar().getField("kind").toString(), "node");
    node.setLuaClass("Unknown");
    EXPECT_TRUE(node.getLuaVar().getMetatable().isNil()) << "an unknown class leaves no metatable";
}

TEST_F(LuaObjectTest, PushingObjectsGivesTheirPeers)
{
    TestNode node;
    lua->doString("function same(a, b) return rawequal(a, b) end function kind(a) return type(a) end");
    // rawequal compares identity without metamethods, so true means that both arguments arrived as
    // the very same table, not as two tables for one object.
    EXPECT_TRUE(lua->getGlobal("same").call(node.getLuaVar(), node.getLuaVar()).toBoolean());
    EXPECT_TRUE(lua->getGlobal("same").call2(&node, &node).toBoolean());
    EXPECT_TRUE(lua->getGlobal("same").callWith(&node, node.getLuaVar()).toBoolean());
    EXPECT_EQ(lua->getGlobal("kind").call1(nullptr).toString(), "nil");
    EXPECT_EQ(lua->getGlobal("kind").call3(&node, 1, 2).toString(), "table");

    // An object without a Lua face travels as a light userdata of its address.
    NotScriptable plain;
    Interface* asInterface = &plain;
    const LuaVar seen = lua->doString("return function(a) return a end").callWith(asInterface);
    EXPECT_TRUE(seen.isLightUserdata());
    EXPECT_EQ(seen.getInterface(), asInterface);
    // The static type says nothing of a Lua face here, so the peer has to be found from the
    // object's run-time type.
    Interface* scriptable = &node;
    EXPECT_TRUE(lua->getGlobal("same").callWith(scriptable, node.getLuaVar()).toBoolean())
        << "a scriptable object given as an interface still travels as its peer";
}

TEST_F(LuaObjectTest, PeerOutlivesItsObject)
{
    auto node = std::make_unique<TestNode>();
    app->getLuaGlobal("kept") = node->getLuaVar();
    EXPECT_EQ(eval("tostring(kept)").toString(), "TestNode plain ");
    node->getLuaVar()["scriptField"] = "mine";
    // The destructor detaches the peer: "__cpp" becomes the string "<deleted>", while the global
    // "kept" still holds the table.
    node.reset();

    EXPECT_EQ(eval("tostring(kept)").toString(), "<deleted>");
    EXPECT_EQ(eval("kept.__cpp").toString(), "<deleted>");
    EXPECT_EQ(eval("kept.scriptField").toString(), "mine") << "scripts keep a valid table";
    EXPECT_EQ(app->getLuaGlobal("kept").get().getNativeObject(), nullptr);
    EXPECT_EQ(eval("kept.kind").toString(), "node") << "the class stays";
}

TEST_F(LuaObjectTest, ObjectOutlivesWhatScriptsDropped)
{
    TestNode node;
    lua->doString("function remember(p) p.note = 'kept' end");
    lua->getGlobal("remember").call1(&node);
    // The parameter p ended with the call, so no script variable refers to the peer when the two
    // full collections run.
    lua->collectGarbage();
    lua->collectGarbage();
    EXPECT_EQ(node.getLuaVar().getField("note").toString(), "kept") << "the object's reference keeps the peer";
    EXPECT_EQ(node.getLuaVar().getInterface(), static_cast<Interface*>(&node));
}

TEST_F(LuaObjectTest, ObjectOutlivesTheInterpreter)
{
    auto node = std::make_unique<TestNode>();
    lua->close();
    EXPECT_FALSE(node->getLuaVar().isBound());
    node.reset(); // detaching finds no interpreter and changes nothing
    lua = nullptr;
}

TEST_F(LuaObjectTest, DetachingTwiceAndDetachingRawly)
{
    TestNode node;
    // A second reference to the same table, needed to look at the peer after the node has given up
    // its own.
    LuaVar peer = node.getLuaVar();
    // A class that refuses writes to "__cpp" cannot stop the detach: it is a raw write.
    lua->doString("classes.TestNode.__newindex = function() error('read only') end");
    node.detachFromLua();
    EXPECT_EQ(peer.getNativeField().toString(), "<deleted>");
    EXPECT_EQ(node.getLuaVar().getRef(), LuaVar::kNilRef);
    node.detachFromLua();
    EXPECT_EQ(node.getLuaVar().getRef(), LuaVar::kNilRef);
    lua->doString("classes.TestNode.__newindex = nil");
}

TEST_F(LuaObjectTest, SetupFromTable)
{
    struct Case {
        const char* table;
        const char* init; // what the peer's init returns, or nil
    };
    // The peer gets init from the outermost table that has a callable one. In the fourth case the
    // top table has none, so the search enters setup, finds 'middle' and does not go on to
    // 'inner'. An init that cannot be called is ignored, and the last table is its own setup, so
    // the walk must also end on a cycle.
    const Case cases[] = {
        {"{ setup = { init = function() return 'setup' end } }", "setup"},
        {"{ init = function() return 'outer' end, setup = { init = function() return 'setup' end } }", "outer"},
        {"{ setup = { setup = { init = function() return 'innermost' end } } }", "innermost"},
        {"{ setup = { init = function() return 'middle' end, setup = { init = function() return 'inner' end } } }",
         "middle"},
        {"{ init = 5 }", nullptr},
        {"{ setup = 'not a table' }", nullptr},
        {"{ init = setmetatable({}, { __call = function() return 'callable' end }) }", "callable"},
        {"(function() local t = {} t.setup = t t.init = function() return 'looped' end return t end)()", "looped"},
    };
    for (const Case& c : cases) {
        // A fresh node for each case, so that an init set by an earlier table cannot be seen here.
        TestNode node;
        node.setupFromTable(eval(c.table));
        const LuaVar result = node.getLuaVar().getField("init").call0();
        if (c.init)
            EXPECT_EQ(result.toString(), c.init) << c.table;
        else
            EXPECT_TRUE(node.getLuaVar().getField("init").isNil()) << c.table;
    }
}

TEST_F(LuaObjectTest, ValueText)
{
    TestNode node;
    node.m_Name = "hero";
    // The text differs from Lua's own tostring: a number is written with six decimals, so 2 gives
    // "2.000000", and a table without an object or the null value gives an empty string.
    const struct {
        LuaVar value;
        const char* text;
    } cases[] = {
        {node.getLuaVar(), "TestNode hero "},
        {eval("{}"), ""},
        {eval("{ __cpp = '<deleted>' }"), "<deleted>"},
        {eval("true"), "true"},
        {eval("2"), "2.000000"},
        {eval("'s'"), "s"},
        {eval("null"), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(luaValueToString(c.value), c.text) << c.value.toDebugString();
}

TEST(LuaObjectWithoutStateTest, ObjectsMadeBeforeTheStateHaveNoPeer)
{
    setApplication(nullptr);
    TestNode node;
    EXPECT_TRUE(node.getLuaVar().isEmpty());
    node.setLuaClass("TestNode");
    node.setupFromTable(LuaVar());
    EXPECT_TRUE(node.getLuaVar().isEmpty());

    // An interpreter that appears later gives the node no peer. It is pushed as nil, not as a
    // light userdata like an object without a Lua face.
    LuaState lua;
    lua.doString("function kind(a) return type(a) end");
    EXPECT_EQ(lua.getGlobal("kind").call1(&node).toString(), "nil");
}

// Enough dead objects that some of their addresses share a bucket of the quick "gone" check: each
// address leaves on its own when it is taken again, while the others stay gone.
TEST(LuaObjectGoneAddresses, EachAddressStaysGoneUntilItIsTakenAgain)
{
    struct Departed : BaseObject, LuaObject {
        LuaVar& getLuaVar() override { return peer; }
        void createLuaPeer() override {}
        LuaVar peer;
    };
    std::vector<const void*> addresses;
    {
        // All objects are alive at once, so the 20000 addresses are distinct. The end of this
        // block destroys them together.
        std::vector<std::unique_ptr<Departed>> objects;
        for (int i = 0; i < 20000; ++i) {
            objects.push_back(std::make_unique<Departed>());
            addresses.push_back(static_cast<const Interface*>(objects.back().get()));
        }
        for (const void* address : addresses)
            EXPECT_FALSE(LuaObject::isGone(address));
    }
    size_t stillGone = 0;
    for (const void* address : addresses)
        stillGone += LuaObject::isGone(address);
    EXPECT_EQ(stillGone, addresses.size());

    // Takes back the even positions only, so position 0 is no longer gone while position 1 still
    // is. ASSERT stops at the first mismatch instead of printing thousands.
    for (size_t i = 0; i < addresses.size(); i += 2)
        LuaObject::reuseAddress(addresses[i]);
    for (size_t i = 0; i < addresses.size(); ++i)
        ASSERT_EQ(LuaObject::isGone(addresses[i]), i % 2 == 1) << i;

    for (size_t i = 1; i < addresses.size(); i += 2)
        LuaObject::reuseAddress(addresses[i]);
    for (const void* address : addresses)
        ASSERT_FALSE(LuaObject::isGone(address));
}
