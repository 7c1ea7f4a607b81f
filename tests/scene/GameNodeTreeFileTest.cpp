// Trees built by the class registry from data files and Lua tables, walked, thinned out during a
// walk and purged; every node goes when the last holder lets go.

#include "SceneTestNodes.h"
#include "support/TestSupport.h"

#include "app/Application.h"
#include "app/DataManager.h"
#include "app/FrameTasks.h"
#include "core/PropertyStore.h"
#include "scene/GameTree.h"
#include "script/Factory.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace VQ2;
using VQ2Test::TempDir;

namespace {

class FileApplication : public Application {
public:
    FileApplication() : Application("no-manifest.xml") {}
    using Application::initScripting;
};

// The data files' counted node class, "Counted", a Lua class derived from "GameNode".
class CountedFactory : public Factory {
public:
    void registerLuaClass(LuaState* state) override { ObjectFactory::registerLuaClass(state, "Counted", "GameNode"); }
    SmartPtr<GameNode> createFromTable(const LuaVar& table) override
    {
        SmartPtr<GameNode> node(new CountedNode());
        node->set(table);
        return node;
    }
    SmartPtr<GameNode> createFromNode(AbstractProperty* property) override
    {
        SmartPtr<GameNode> node(new CountedNode());
        node->loadFromProperties(dynamic_cast<PropertyNode*>(property));
        return node;
    }
};

// A room of nested nodes; its lamp is a blueprint of its own.
const char* const kRoomFile = R"(<root><Node id="blueprints">
  <Counted id="Lamp" name="lamp" x="3"/>
  <GameNode id="Room" name="room" x="100" y="50">
    <Vector id="children">
      <Counted name="table" x="10" y="5" tag="#10">
        <Vector id="children">
          <Counted name="cup" x="1" y="2"/>
          <Counted name="plate" visible="false"/>
        </Vector>
      </Counted>
      <Counted name="chair" x="-20" suspended="true"/>
      <Nope name="skipped"/>
      <Blueprint id="Lamp"/>
    </Vector>
  </GameNode>
</Node></root>)";

// The application with the engine scripts, the registry with the engine's factories and
// "Counted", and the data manager; the default node maker is the registry.
class TreeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CountedNode::live() = 0;
        LuaState::setReportSink([this](const std::string& text) { reports.push_back(text); });
        app.reset(new FileApplication());
        setApplication(app.get());
        app->createLuaState();
        lua = app->getLuaState();
        for (const char* script : {"core.lua", "sprites.lua", "modifiers.lua"})
            lua->doFile(std::string(VQ2_SOURCE_DIR) + "/data/engine/" + script);
        ASSERT_TRUE(lua->getGlobal("getClass").isFunction());
        app->initScripting();
        registry = app->getObjectFactory();
        ASSERT_NE(registry, nullptr);
        registry->registerFactory("Counted", std::make_shared<CountedFactory>());
        app->createDataManager();
        data = app->getDataManager();
        data->addFile(dir.write("room.xml", kRoomFile));
        testing::internal::CaptureStderr();
        data->load();
    }
    void TearDown() override
    {
        testing::internal::GetCapturedStderr();
        lua->doString("room = nil cup = nil");
        app.reset();
        setApplication(nullptr);
        LuaState::setReportSink(nullptr);
        EXPECT_EQ(CountedNode::live(), 0) << "a node outlived its tree";
    }

    static std::vector<std::string> names(const GameNode* parent)
    {
        std::vector<std::string> result;
        for (GameNode* c = parent->getFirstChild(); c; c = c->getSibling())
            result.push_back(c->getName());
        return result;
    }
    LuaVar eval(const std::string& expression) { return lua->doString("return " + expression); }

    TempDir dir;
    std::unique_ptr<FileApplication> app;
    LuaState* lua = nullptr;
    ObjectFactory* registry = nullptr;
    DataManager* data = nullptr;
    std::vector<std::string> reports;
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(TreeFileTest, ABlueprintBecomesANestedTree)
{
    SmartPtr<GameNode> room = data->createFromBlueprint("Room");
    ASSERT_TRUE(room);
    EXPECT_EQ(room->refCount(), 1) << "only the caller holds the root";
    EXPECT_EQ(room->getName(), "room");
    EXPECT_EQ(names(room.get()), (Names{"table", "chair", "lamp"})) << "an unknown class yields no child";
    EXPECT_EQ(CountedNode::live(), 5);

    GameNode* table = room->findChild("table", false);
    GameNode* cup = room->findChild("cup", true);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(cup, nullptr);
    EXPECT_EQ(table->getTag(), 16);
    EXPECT_EQ(cup->getParent(), table);
    EXPECT_EQ(cup->refCount(), 1) << "the parent's reference only";
    EXPECT_FLOAT_EQ(cup->getScreenX(), 111.0f);
    EXPECT_FLOAT_EQ(cup->getScreenY(), 57.0f);
    EXPECT_FALSE(room->findChild("plate", true)->isVisible());
    EXPECT_TRUE(room->findChild("chair", false)->isSuspended());
    EXPECT_FLOAT_EQ(room->findChild("lamp", false)->getX(), 3.0f);

    // Each object made from a blueprint is a tree of its own.
    SmartPtr<GameNode> second = data->createFromBlueprint("Room");
    EXPECT_EQ(CountedNode::live(), 10);
    second.reset();
    EXPECT_EQ(CountedNode::live(), 5);

    // The nodes are the Lua class of the element's name, and scripts see the same tree.
    lua->getGlobals()["room"] = room->getLuaVar();
    EXPECT_EQ(eval("room:getChild('cup'):getScreenLocation().x").toNumber(), 111.0);
    EXPECT_EQ(eval("getmetatable(room) == getClass('GameNode')").toBoolean(), true);
}

TEST_F(TreeFileTest, ChildrenFromAPropertyNodeReplaceAndFromATableAdd)
{
    PropertyStore store;
    ASSERT_TRUE(store.parse(R"(<root><GameNode id="box" name="box"><Vector id="children">
        <Counted name="one"/><Counted name="two"><Vector id="children"><GameNode name="deep"/></Vector></Counted>
        </Vector></GameNode></root>)"));
    const std::shared_ptr<PropertyNode> description = store.getNode("box");
    ASSERT_TRUE(description);
    SmartPtr<GameNode> box = registry->createFromNode(description.get());
    ASSERT_TRUE(box);
    EXPECT_EQ(names(box.get()), (Names{"one", "two"}));
    ASSERT_NE(box->findChild("deep", true), nullptr);

    // A table adds through the registry, its "class" naming the class.
    box->set(eval("{ children = { { class = 'Counted', name = 'three' }, { class = 'GameNode', name = 'four' } } }"));
    EXPECT_EQ(names(box.get()), (Names{"one", "two", "three", "four"}));
    lua->getGlobals()["room"] = box->getLuaVar();
    EXPECT_TRUE(eval("room:newChild({ class = 'Counted', name = 'five' }) == room:getChild('five')").toBoolean());
    EXPECT_EQ(CountedNode::live(), 4);

    // Loading the node again replaces the children: the old ones go.
    box->loadFromProperties(description.get());
    EXPECT_EQ(names(box.get()), (Names{"one", "two"}));
    EXPECT_EQ(CountedNode::live(), 2);

    // A table made by the registry, with no class given to a child: a "Sprite".
    SmartPtr<GameNode> made = registry->createFromTable(
        eval("{ class = 'GameNode', name = 'made', children = { { name = 'classless' }, { class = 'Counted' } } }"));
    ASSERT_TRUE(made);
    EXPECT_EQ(names(made.get()), (Names{"classless", ""}));
    EXPECT_STREQ(made->getFirstChild()->className().c_str(), "Sprite");
}

TEST_F(TreeFileTest, NodesRemovedDuringAWalkAreSkippedAndPurgedAfterIt)
{
    SmartPtr<GameTree> tree(new GameTree(lua));
    SmartPtr<GameNode> room = data->createFromBlueprint("Room");
    ASSERT_TRUE(room);
    GameNode::addChild(room.get(), tree.get());
    room.reset(); // the tree holds it now

    // While the walk is at the cup, the cup takes its own parent and a later sibling of that
    // parent out of the tree.
    auto* lamp = static_cast<CountedNode*>(tree->findChild("lamp", true));
    auto* table = static_cast<CountedNode*>(tree->findChild("table", true));
    auto* plate = static_cast<CountedNode*>(tree->findChild("plate", true));
    ASSERT_TRUE(lamp && table && plate);
    lua->getGlobals()["cup"] = tree->findChild("cup", true)->getLuaVar();
    lua->doString("cup.onTick = function(self, ms)"
                  "  self:getParent():removeFromParent()"
                  "  gameTree:getChild('lamp'):removeFromParent()"
                  "  ticked = ms end");
    TaskTickUpdate::tickChildren(tree.get(), 16);
    EXPECT_EQ(eval("ticked").toNumber(), 16.0);
    EXPECT_EQ(table->ticks, (std::vector<int>{16})) << "ticked before the cup removed it";
    EXPECT_TRUE(lamp->ticks.empty()) << "removed before the walk reached it";
    EXPECT_TRUE(table->isRemoved());
    EXPECT_EQ(tree->findChild("cup", true), nullptr) << "below a removed node";
    EXPECT_EQ(CountedNode::live(), 5) << "still linked until the purge";

    GameNode::purgeRemovedNodes(tree.get());
    EXPECT_EQ(CountedNode::live(), 1);
    GameNode* left = tree->findChild("room", false);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(names(left), (Names{"chair"}));
    EXPECT_EQ(left->refCount(), 1);

    TaskTickUpdate::tickChildren(tree.get(), 16);
    EXPECT_EQ(eval("ticked").toNumber(), 16.0);
    tree.reset();
    EXPECT_EQ(CountedNode::live(), 0);
    EXPECT_EQ(eval("tostring(cup)").toString(), "<deleted>");
    lua->doString("gameTree = nil");
}

TEST_F(TreeFileTest, OnTickIsAPropertyOfTheEngineClass)
{
    SmartPtr<GameNode> node = registry->create("GameNode", eval("{ name = 'n' }"));
    ASSERT_TRUE(node);
    lua->getGlobals()["room"] = node->getLuaVar();
    // The property write reaches setOnTick, which stores the handler in the peer itself.
    lua->doString("room.onTick = function(self, ms) ticked = ms end");
    EXPECT_TRUE(node->isOnTickEnabled());
    EXPECT_TRUE(eval("type(rawget(room, 'onTick')) == 'function'").toBoolean());
    node->callOnTick(4);
    EXPECT_EQ(eval("ticked").toNumber(), 4.0);

    node->reset();
    EXPECT_TRUE(node->isOnTickEnabled()) << "reset looks for a handler again";
    EXPECT_TRUE(eval("rawget(room, 'onTick') == nil").toBoolean());
    node->set(eval("{ onTick = function(self, ms) ticked = -ms end }"));
    node->callOnTick(2);
    EXPECT_EQ(eval("ticked").toNumber(), -2.0);
    lua->doString("room:setOnTick(nil)");
    EXPECT_FALSE(node->isOnTickEnabled());
    EXPECT_TRUE(eval("rawget(room, 'onTick') == nil").toBoolean());
}

TEST_F(TreeFileTest, AQuietSubtreeIsTickedAgainOnceANodeInItGetsAHook)
{
    // Each way a plain node deep in a subtree of plain nodes gets a handler after the walk has
    // found the whole subtree with nothing to tick.
    struct Case {
        const char* what;
        std::function<void(GameNode& deep)> install;
    };
    const Case cases[] = {
        {"property write", [&](GameNode&) { lua->doString("deep.onTick = function(self, ms) ticked = ms end"); }},
        {"set", [&](GameNode& deep) { deep.set(eval("{ onTick = function(self, ms) ticked = ms end }")); }},
        {"setOnTick", [&](GameNode&) { lua->doString("deep:setOnTick(function(self, ms) ticked = ms end)"); }},
        {"class method found after reset",
         [&](GameNode& deep) {
             lua->doString("getClass('GameNode').onTick = function(self, ms) if self == deep then ticked = ms end end");
             deep.reset();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmartPtr<GameTree> tree(new GameTree(lua));
        TaskTickUpdate ticks(nullptr, tree);
        SmartPtr<GameNode> outer = registry->create("GameNode", eval("{ children = { { class = 'GameNode' } } }"));
        ASSERT_TRUE(outer && outer->getFirstChild());
        GameNode* deep = outer->getFirstChild();
        GameNode::addChild(outer.get(), tree.get());
        ticks.run(16);
        EXPECT_EQ(tree->getTickerCount(), 0) << "plain nodes have nothing to tick once looked at";

        lua->getGlobals()["deep"] = deep->getLuaVar();
        lua->doString("ticked = nil");
        c.install(*deep);
        EXPECT_EQ(tree->getTickerCount(), 1);
        ticks.run(12);
        EXPECT_EQ(eval("ticked").toNumber(), 12.0);

        // Taken out, the hook leaves the tree's count with it; put back, it ticks again. Linking
        // takes a reference again: the one the unlink handed over goes back.
        GameNode::unlinkFromParent(deep);
        EXPECT_EQ(tree->getTickerCount(), 0);
        GameNode::addChild(deep, outer.get());
        deep->release();
        EXPECT_EQ(tree->getTickerCount(), 1);
        ticks.run(8);
        EXPECT_EQ(eval("ticked").toNumber(), 8.0);

        lua->doString("deep:setOnTick(nil) getClass('GameNode').onTick = nil deep = nil");
        EXPECT_EQ(tree->getTickerCount(), 0);
        GameNode::removeAllChildren(tree.get());
    }
    lua->doString("gameTree = nil");
}
