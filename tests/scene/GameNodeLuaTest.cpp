/*
 * Drives game nodes from Lua and checks the effect on the C++ side, and the other way round. The
 * fixture publishes one counted node as the Lua global root; tests run Lua source with run, read
 * results back with eval and compare them with the node's own getters. Misuse from Lua is expected
 * to be reported rather than raised, so the fixture collects report texts for the tests to search.
 * Lua holds a node through a peer object that does not keep the node alive, so teardown can demand
 * that no node is left while globals still name peers.
 */
#include "SceneTestNodes.h"

#include "app/Application.h"
#include "app/FrameTasks.h"
#include "scene/GameTree.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VQ2;

namespace {

class LuaNodeApplication : public Application {
public:
    LuaNodeApplication() : Application("no-manifest.xml") {}
};

// An application with a Lua state, a small class system standing in for the engine scripts,
// the Lua class "GameNode" registered, and a node maker for "children" and newChild.
class NodeLuaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter is shared by all tests in the process, so a leak in an earlier test must not
        // show up as a failure here.
        CountedNode::live() = 0;
        // The sink captures this fixture, so TearDown has to take it out again before the fixture
        // dies.
        LuaState::setReportSink([this](const std::string& text) { reports.push_back(text); });
        app.reset(new LuaNodeApplication());
        setApplication(app.get());
        app->createLuaState();
        lua = app->getLuaState();
        // These functions must exist before registerLuaClass, which fills the table kept in
        // classes.GameNode. setupMetatable makes that table its own __index, so a name missing in
        // a peer is looked up in the class.
        lua->doString("classes = {}"
                      " function getClass(name) return classes[name] end"
                      " function createCppClass(name) classes[name] = classes[name] or { classname = name } end"
                      " function setupMetatable(name, base)"
                      "   local c = classes[name]; c.__index = c; c.class = c; return c end");
        GameNode::registerLuaClass(lua);
        root = new CountedNode("root");
        // The node reaches the chunk as its vararg, so the global root is the peer and no C++
        // pointer is spelled out in Lua.
        run("root = ...", root.get());
    }
    void TearDown() override
    {
        // The count is checked before the Lua globals are cleared, so a peer that kept its node
        // alive would fail the test.
        root.reset();
        EXPECT_EQ(CountedNode::live(), 0) << "a node outlived the tree";
        // Peers are dropped and collected while the state still exists; lua is not used after app
        // is destroyed.
        lua->doString("root = nil node = nil");
        lua->collectGarbage();
        app.reset();
        setApplication(nullptr);
        // Comes last, so reports made while app shuts down still land in a live vector.
        LuaState::setReportSink(nullptr);
    }

    LuaVar eval(const std::string& expression) { return lua->doString("return " + expression); }
    void run(const std::string& source) { lua->doString(source); }
    void run(const std::string& source, GameNode* node)
    {
        // luaL_loadstring leaves the compiled chunk on the Lua stack; popFromStack moves it into
        // this variable, and callWith then runs it with the node as its only argument.
        LuaVar chunk(lua);
        luaL_loadstring(lua->rawState(), source.c_str());
        chunk.popFromStack();
        chunk.callWith(static_cast<LuaObject*>(node));
    }
    // The parent's list holds the only reference, so the returned pointer is good just as long as
    // the node stays linked.
    CountedNode* child(GameNode* parent, const std::string& name)
    {
        auto* node = new CountedNode(name);
        GameNode::addChild(node, parent);
        return node;
    }
    // Matches a part of any report gathered since the list was last cleared; clear reports first
    // to tie a match to one call.
    bool reported(const std::string& text) const
    {
        for (const std::string& report : reports) {
            if (report.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    std::unique_ptr<LuaNodeApplication> app;
    LuaState* lua = nullptr;
    TestNodeMaker maker;
    SmartPtr<GameNode> root;
    std::vector<std::string> reports;
};

} // namespace

TEST_F(NodeLuaTest, TablesSetNodesAndAddChildren)
{
    CountedNode* existing = child(root.get(), "existing");
    // Of the four entries in children only 'a' and 'c' become nodes: 'skipped' is not a table, and
    // the class 'Nope' is unknown.
    LuaVar table =
        eval("{ name = 'door', x = 4, y = -2, suspended = true, visible = false, tag = 3.9,"
             "  children = { { name = 'a' }, 'skipped', { class = 'Nope', name = 'b' }, { name = 'c', tag = -3.9 } },"
             "  onTick = function(self, ms) self.seen = ms end }");
    root->set(table);
    EXPECT_EQ(root->getName(), "door");
    EXPECT_FLOAT_EQ(root->getX(), 4.0f);
    EXPECT_FLOAT_EQ(root->getY(), -2.0f);
    EXPECT_TRUE(root->isSuspended());
    EXPECT_FALSE(root->isVisible());
    EXPECT_EQ(root->getTag(), 3);
    ASSERT_EQ(root->getFirstChild(), existing) << "existing children remain";
    ASSERT_NE(existing->getSibling(), nullptr);
    EXPECT_EQ(existing->getSibling()->getName(), "a");
    ASSERT_NE(existing->getSibling()->getSibling(), nullptr);
    // The third child is 'c', which follows 'a' directly. Its tag -3.9 becomes -3 because
    // fractions are cut toward zero; rounding down would give -4.
    EXPECT_EQ(existing->getSibling()->getSibling()->getTag(), -3);
    EXPECT_EQ(existing->getSibling()->getSibling()->getSibling(), nullptr);

    // Wrong types change nothing.
    root->set(eval("{ name = 5, x = 'far', visible = 1, tag = {} }"));
    // Tables are read by strict type: 5 is not turned into the name "5", and visible = 1 does not
    // count as true although 1 is true in Lua.
    EXPECT_EQ(root->getName(), "door");
    EXPECT_FLOAT_EQ(root->getX(), 4.0f);
    EXPECT_FALSE(root->isVisible());
    EXPECT_EQ(root->getTag(), 3);

    // The handler from the table gets the root's peer as self, so the value it stores can be read
    // back as root.seen.
    root->callOnTick(16);
    EXPECT_EQ(eval("root.seen").toNumber(), 16.0);
}

TEST_F(NodeLuaTest, WritePropertiesWritesWhatDiffersFromTheDefaults)
{
    LuaVar fresh(lua);
    root->reset();
    root->writeProperties(fresh);
    ASSERT_TRUE(fresh.isTable());
    // The class is written even when everything else is at its default, because the table has to
    // name what to build. A CountedNode gives "GameNode" here.
    EXPECT_EQ(fresh.getField("class").toString(), "GameNode");
    EXPECT_TRUE(fresh.getField("name").isNil());
    EXPECT_TRUE(fresh.getField("x").isNil());
    EXPECT_TRUE(fresh.getField("visible").isNil());

    root->set(eval("{ name = 'n', x = 1.5, tag = 9, visible = false, suspended = true }"));
    LuaVar written(lua);
    root->writeProperties(written);
    EXPECT_EQ(written.getField("name").toString(), "n");
    EXPECT_EQ(written.getField("x").toNumber(), 1.5);
    EXPECT_TRUE(written.getField("y").isNil());
    EXPECT_EQ(written.getField("tag").toNumber(), 9.0);
    // The type is checked first, since a missing field must not pass for a written false.
    EXPECT_TRUE(written.getField("visible").isBoolean());
    EXPECT_FALSE(written.getField("visible").toBoolean());
    EXPECT_TRUE(written.getField("suspended").toBoolean());
}

TEST_F(NodeLuaTest, OnTickReplacesTheNativeTickUntilReset)
{
    auto* node = static_cast<CountedNode*>(root.get());
    node->callOnTick(5);
    EXPECT_EQ(node->ticks, (std::vector<int>{5}));
    // The first call searched for a handler, found none, ran the native tick and switched the
    // search off. Only setOnTick or reset switches it on again.
    EXPECT_FALSE(node->isOnTickEnabled()) << "no handler: the lookup stops";

    run("calls = {} root:setOnTick(function(self, ms) calls[#calls + 1] = ms; assert(self == root) end)");
    EXPECT_TRUE(node->isOnTickEnabled());
    node->callOnTick(7);
    EXPECT_EQ(eval("calls[1]").toNumber(), 7.0);
    EXPECT_EQ(node->ticks.size(), 1u) << "a Lua onTick replaces the native tick";

    // A failing handler is reported and stays installed.
    run("root.onTick = function() count = (count or 0) + 1; error('boom') end");
    // Two calls are needed: count reaches 2 only if the error in the first one left the handler in
    // place.
    node->callOnTick(1);
    node->callOnTick(1);
    EXPECT_EQ(eval("count").toNumber(), 2.0);

    // Reset deletes the handler from the peer and allows a new search, so the next call falls back
    // to the native tick. The list {5, 3} lacks 7, 1 and 1, which went to Lua.
    node->reset();
    EXPECT_TRUE(eval("rawget(root, 'onTick') == nil").toBoolean());
    node->callOnTick(3);
    EXPECT_EQ(node->ticks, (std::vector<int>{5, 3}));

    run("root:setOnTick(nil)");
    EXPECT_FALSE(node->isOnTickEnabled());
    // A method of the class is found like a field of the peer.
    run("classes.GameNode.onTick = function(self, ms) fromClass = ms end");
    // setOnTick(nil) had switched the search off, so without this reset the new class method would
    // not be noticed.
    node->reset();
    node->callOnTick(9);
    EXPECT_EQ(eval("fromClass").toNumber(), 9.0);
    run("classes.GameNode.onTick = nil");
}

// The tick walk passes over children without tickers; a handler installed or dropped during the
// walk on a sibling it has not reached yet counts as the walk over every child would see it.
TEST_F(NodeLuaTest, AnOnTickInstalledOrDroppedDuringTheTickWalkCountsWhereTheWalkMeetsIt)
{
    // The names serve as node names and as Lua globals, and their order is the order in which the
    // walk meets the nodes.
    const char* const names[] = {"a", "b", "c", "d"};
    for (const char* name : names) {
        GameNode* node = new GameNode(name);
        GameNode::addChild(node, root.get());
        run(std::string(name) + " = ...", node);
    }
    // noted builds a separate function for each name, so order records whose handler ran and when.
    run("order = {}"
        " function noted(name) return function() order[#order + 1] = name end end"
        " d:setOnTick(noted('d'))");
    TaskTickUpdate::tickChildren(root.get(), 16); // the plain ones look for a handler once
    // The handler of a runs first and changes two siblings still ahead: c gains a handler and must
    // run in this same walk, while d loses its own and must not. The expected order is therefore
    // "a c".
    run("order = {}"
        " a:setOnTick(function() order[#order + 1] = 'a'; c:setOnTick(noted('c')); d:setOnTick(nil) end)");
    TaskTickUpdate::tickChildren(root.get(), 16);
    EXPECT_EQ(eval("table.concat(order, ' ')").toString(), "a c");
    // Only the handler that a gave to c is left, so the next walk records c alone.
    run("order = {} a:setOnTick(nil)");
    TaskTickUpdate::tickChildren(root.get(), 16);
    EXPECT_EQ(eval("table.concat(order, ' ')").toString(), "c");
}

TEST_F(NodeLuaTest, MethodTableHoldsOneFunctionPerPropertyEntry)
{
    // Comparing the function values shows that property access and method call share one function
    // object, not two wrappers that act alike.
    EXPECT_TRUE(eval("classes.GameNode.__setters.x == classes.GameNode.setX").toBoolean());
    EXPECT_TRUE(eval("classes.GameNode.__getters.screenLocation == classes.GameNode.getScreenLocation").toBoolean());
    EXPECT_TRUE(eval("classes.GameNode.__setters.onTick == classes.GameNode.setOnTick").toBoolean());
    EXPECT_TRUE(eval("classes.GameNode.child == classes.GameNode.getChild").toBoolean());
    EXPECT_TRUE(eval("type(classes.GameNode.child) == 'function'").toBoolean());
    // A plain method such as child is no property, and screenX has no setter entry at all. This
    // differs from parent, whose setter entry exists and reports an invalid call.
    EXPECT_TRUE(
        eval("classes.GameNode.__getters.child == nil and classes.GameNode.__setters.screenX == nil").toBoolean());
    int setters = 0, getters = 0;
    for (const auto& entry : eval("classes.GameNode.__setters"))
        setters += entry.value().isFunction() ? 1 : 0;
    for (const auto& entry : eval("classes.GameNode.__getters"))
        getters += entry.value().isFunction() ? 1 : 0;
    // These totals pin the property list: adding or dropping a property of GameNode means changing
    // them.
    EXPECT_EQ(setters, 12);
    EXPECT_EQ(getters, 15);
}

TEST_F(NodeLuaTest, SettersAndGettersConvertTheirArguments)
{
    // A location may be given as a table or as two numbers, and both forms must reach the same
    // setter.
    run("root:setLocation({ x = 5 })");
    EXPECT_FLOAT_EQ(root->getX(), 5.0f);
    EXPECT_FLOAT_EQ(root->getY(), 0.0f);
    run("root:setLocation(6, 7)");
    EXPECT_FLOAT_EQ(root->getY(), 7.0f);
    run("root:setLocation({ x = 8, y = 9 })");
    EXPECT_FLOAT_EQ(root->getX(), 8.0f);
    EXPECT_FLOAT_EQ(root->getY(), 9.0f);
    run("root:setTag(3.9)");
    EXPECT_EQ(root->getTag(), 3);
    run("root:setTag(-3.9)");
    EXPECT_EQ(root->getTag(), -3);
    // Setters go by Lua truth, so nil hides the node and 1 suspends it. The same 1 in a table
    // passed to set is ignored.
    run("root:setName('gate') root:setVisible(nil) root:setSuspended(1)");
    EXPECT_EQ(root->getName(), "gate");
    EXPECT_FALSE(root->isVisible());
    EXPECT_TRUE(root->isSuspended());
    EXPECT_EQ(eval("root:getName()").toString(), "gate");
    EXPECT_EQ(eval("root:getLocation().y").toNumber(), 9.0);
    EXPECT_TRUE(eval("root:getParent() == nil").toBoolean());

    // Without a node behind self: the -100 report, no value read, no change.
    reports.clear();
    // Called with a dot, the method gets no self; the result then reads as 0 although x is 8.
    EXPECT_EQ(eval("root.getX()").toNumber(), 0.0);
    EXPECT_TRUE(reported("'self' was not provided"));
    // Here 42 lands in the place of self and is not a node, so it must not be taken for the new x.
    run("root.setX(42)");
    EXPECT_FLOAT_EQ(root->getX(), 8.0f);

    // Read-only properties: the invalid-call report, no change.
    CountedNode* kid = child(root.get(), "kid");
    // Tries the write both as a method and through the property table; the kid must stay under
    // root either way.
    run("kid = root:firstChild() kid:setParent(nil) classes.GameNode.__setters.parent(kid, nil)");
    EXPECT_EQ(kid->getParent(), root.get());
    EXPECT_TRUE(reported("Invalid call. You shouldn't be calling this function."));
    EXPECT_TRUE(eval("kid:getParent() == root").toBoolean());
    // Counting with select tells a call that returns nothing from one that returns a single nil.
    EXPECT_EQ(eval("select('#', kid:getTooltip())").toNumber(), 0.0);
    run("kid = nil");
}

TEST_F(NodeLuaTest, TreeOperationsFromLua)
{
    CountedNode* a = child(root.get(), "a");
    CountedNode* b = child(a, "b");
    CountedNode* c = child(root.get(), "c");
    run("a = root:getChild('a') c = root:child('c')");
    // The search goes into subtrees by default, so the grandchild b is found from root. A false,
    // as second argument or second table element, limits it to direct children.
    EXPECT_TRUE(eval("root:getChild('b') ~= nil").toBoolean());
    EXPECT_TRUE(eval("root:getChild({ 'b', false }) == nil").toBoolean());
    EXPECT_TRUE(eval("root:getChild('b', false) == nil").toBoolean());
    EXPECT_TRUE(eval("root:getChild({ 'b' }) ~= nil").toBoolean());
    reports.clear();
    EXPECT_TRUE(eval("root:getChild(12) == nil").toBoolean());
    // Parameters are counted with self as number 1, so the name is number 2.
    EXPECT_TRUE(reported("Parameter 2 is wrong. "));

    // Later in the child list means further in front: a goes from before c to after it. moveBehind
    // and moveInFrontOf place it directly on either side of c.
    run("a:bringToFront()");
    EXPECT_EQ(c->getSibling(), a);
    run("a:moveBehind(c)");
    EXPECT_EQ(a->getSibling(), c);
    run("a:moveInFrontOf(c)");
    EXPECT_EQ(c->getSibling(), a);
    reports.clear();
    // All three calls share one chunk, so the later reports appear only if the earlier misuse did
    // not raise an error.
    run("a:moveBehind(nil) root:bringToFront() a:becomeChildOf(nil)");
    EXPECT_TRUE(reported("Missing 'sibling'."));
    EXPECT_TRUE(reported("This node doesn't have a parent."));
    EXPECT_TRUE(reported("Missing 'parent'."));

    a->setLocation(10.0f, 0.0f);
    c->setLocation(0.0f, 20.0f);
    // b sits at (10, 0) on screen through a. Under c, which is at (0, 20), it needs the local
    // position (10, -20) to stay there, so toGlobal(1, 2) gives (11, 2).
    run("b = a:firstChild() b:becomeChildOf(c)");
    EXPECT_EQ(b->getParent(), c);
    EXPECT_FLOAT_EQ(b->getX(), 10.0f);
    EXPECT_FLOAT_EQ(b->getY(), -20.0f);
    EXPECT_EQ(eval("b:toGlobal(1, 2).x").toNumber(), 11.0);
    EXPECT_EQ(eval("b:toLocal({ x = 11, y = 2 }).y").toNumber(), 2.0);
    EXPECT_EQ(eval("b:getScreenLocation().x").toNumber(), 10.0);

    run("made = c:newChild({ name = 'made' })");
    ASSERT_NE(c->findChild("made", false), nullptr);
    // Equality holds because a node has one peer, whichever call hands it out.
    EXPECT_TRUE(eval("made == c:getChild('made')").toBoolean());
    EXPECT_TRUE(eval("c:newChild({ class = 'Nope' }) == nil").toBoolean());
    reports.clear();
    EXPECT_TRUE(eval("c:newChild('x') == nil").toBoolean());
    EXPECT_TRUE(reported("Missing new child description."));

    // This only flags the node. It stays linked until a purge, so b may still be read here, while
    // getChild already passes over it.
    run("b:removeFromParent()");
    EXPECT_TRUE(b->isRemoved());
    EXPECT_TRUE(eval("c:getChild('b') == nil").toBoolean());
    run("a = nil b = nil c = nil made = nil");
}

TEST_F(NodeLuaTest, PeersPrintDescriptionsAndOutliveTheirNodes)
{
    SmartPtr<GameNode> door(new CountedNode("door"));
    run("node = ...", door.get());
    EXPECT_EQ(eval("tostring(node)").toString(), door->describe());
    // Drops the only reference while the global node still holds the peer, which must now act like
    // a missing self instead of reaching the dead object.
    door.reset();
    EXPECT_EQ(eval("tostring(node)").toString(), "<deleted>");
    reports.clear();
    EXPECT_TRUE(eval("node:getName()").toString().empty());
    EXPECT_TRUE(reported("'self' was not provided"));
}

TEST_F(NodeLuaTest, GameTreeIsPublishedAsTheGlobalGameTree)
{
    SmartPtr<GameTree> tree(new GameTree(lua));
    // The tree uses the class table of GameNode as its metatable, so the node methods work on
    // gameTree too.
    EXPECT_TRUE(eval("gameTree.__cpp ~= nil and getmetatable(gameTree) == classes.GameNode").toBoolean());
    EXPECT_EQ(eval("tostring(gameTree)").toString(), tree->describe());
    reports.clear();
    EXPECT_EQ(eval("select('#', gameTree:logVisibleSprites())").toNumber(), 0.0);
    EXPECT_EQ(eval("select('#', gameTree:logAll())").toNumber(), 0.0);
    EXPECT_TRUE(reports.empty());
    run("gameTree.logAll()");
    EXPECT_TRUE(reported("'self' was not provided"));
    tree.reset();
    EXPECT_EQ(eval("tostring(gameTree)").toString(), "<deleted>");
    run("gameTree = nil");
}

TEST_F(NodeLuaTest, MethodsWorkInsideCoroutines)
{
    // The first resume sets the location and yields x, which is 3; the second sets the tag. Inside
    // a coroutine the methods run on that coroutine's own Lua stack, so arguments and results must
    // go through it and not through the main one.
    run("co = coroutine.wrap(function() root:setLocation(3, 4); coroutine.yield(root:getX()); root:setTag(5) end)"
        " first = co() co()");
    EXPECT_EQ(eval("first").toNumber(), 3.0);
    EXPECT_FLOAT_EQ(root->getY(), 4.0f);
    EXPECT_EQ(root->getTag(), 5);
    EXPECT_EQ(eval("coroutine.wrap(function() return tostring(root) end)()").toString(), root->describe());
    run("co = nil");
}
