/*
 * Drives the two modifiers that do one thing and take no time: one hands a command to its client
 * node, the other builds a child node from a Lua table. Each test attaches a step to the fixture's
 * tree, gives it a client, and calls frame(ms), whose result is the time left over or -1 while
 * something still runs. The nodes are then asked what reached them, and the shared event list
 * shows how much time a following delay received. The Lua state must exist before a table is
 * evaluated.
 */
#include "ModifierTestSupport.h"
#include "SceneTestNodes.h"

#include "scene/ModifierLuaNewChild.h"
#include "scene/ModifierLuaSendCommand.h"
#include "script/LuaState.h"

using namespace VQ2;
using namespace VQ2Test;

namespace {

// A node that writes the commands it is handed into a list.
class CommandNode : public DyingNode {
public:
    explicit CommandNode(const std::string& name = "target") : DyingNode(name) {}
    void handleEvent(const std::string& command, void* data) override
    {
        commands.push_back(command);
        lastData = data;
    }
    std::vector<std::string> commands;
    void* lastData = nullptr;
};

class CommandSteps : public AnimTreeFixture {
protected:
    void SetUp() override
    {
        AnimTreeFixture::SetUp();
        lua.reset(new LuaState());
    }
    // The tree goes first, in the fixture and in the application, because its steps can be built
    // from Lua tables; the state that made those tables is closed after them.
    void TearDown() override
    {
        tree.reset();
        app->dropTree();
        lua.reset();
        AnimTreeFixture::TearDown();
    }
    // The added return turns a bare expression into a chunk with a result, so the cases can be
    // written as plain table text.
    LuaVar table(const std::string& source) { return lua->doString("return " + source); }
    static std::vector<std::string> childNames(GameNode* node)
    {
        std::vector<std::string> names;
        for (GameNode* child = node->getFirstChild(); child; child = child->getSibling())
            names.push_back(child->getName());
        return names;
    }

    std::unique_ptr<LuaState> lua;
    TestNodeMaker maker;
};

} // namespace

TEST_F(CommandSteps, SendCommandReachesTheHandlerOnceAndLetsGoOfItsTarget)
{
    SmartPtr<CommandNode> node(new CommandNode());
    int payload = 7;
    auto first = tree->add(std::make_shared<ModifierDelay>(100));
    auto send = std::make_shared<ModifierLuaSendCommand>(UTF8String("open door"), &payload);
    first->add(send);
    send->setClientNode(SmartPtr<GameNode>(node.get()));
    send->add(delay("after", 50));

    // The delay uses 60 of its 100 ms here, so the next frame of 120 ends it after 40 and leaves
    // 80.
    EXPECT_EQ(frame(60), -1);
    EXPECT_TRUE(node->commands.empty());
    // The delay leaves 80 ms; the command takes none of it and its successor gets all of it.
    frame(120);
    ASSERT_EQ(node->commands, std::vector<std::string>{"open door"});
    EXPECT_EQ(node->lastData, &payload);
    EXPECT_EQ(events, (std::vector<std::string>{"start after", "finish after", "after 80->30"}));
    // Afterwards it keeps no reference to its target.
    EXPECT_FALSE(send->lockClient());
    // The payload pointer is given up together with the target, while the command text stays for
    // the debug output.
    EXPECT_EQ(send->getData(), nullptr);
    EXPECT_EQ(send->describe().find("cmd=open door; ") != std::string::npos, true) << send->describe();

    // Completed from outside as well: still once.
    send->finish();
    EXPECT_EQ(node->commands.size(), 1u);
}

TEST_F(CommandSteps, SendCommandCompletedBeforeItsTickAndWithoutAClient)
{
    SmartPtr<CommandNode> node(new CommandNode());
    auto send = std::make_shared<ModifierLuaSendCommand>(UTF8String("close"), nullptr);
    tree->add(send);
    send->setClientNode(SmartPtr<GameNode>(node.get()));
    // Finishing sends the command by itself; the frame after it must not send again and returns
    // its 10 ms whole.
    send->finish();
    EXPECT_EQ(frame(10), 10);
    EXPECT_EQ(node->commands, std::vector<std::string>{"close"});

    // A client that dies first: the step is let go of and sends nothing.
    auto orphan = std::make_shared<ModifierLuaSendCommand>(UTF8String("lost"), nullptr);
    tree->add(orphan);
    {
        // This pointer is the node's owner, and the step's client link does not keep it alive, so
        // the node dies at the closing brace.
        SmartPtr<CommandNode> passing(new CommandNode("passing"));
        orphan->setClientNode(SmartPtr<GameNode>(passing.get()));
    }
    frame(10);
    EXPECT_TRUE(orphan->isRemoved() || orphan->getIsDone());
    EXPECT_FALSE(orphan->lockClient());
}

TEST_F(CommandSteps, NewChildAppendsTheDescribedNodeAsTheLastChild)
{
    SmartPtr<GameNode> parent(new DyingNode("parent"));
    SmartPtr<GameNode> existing(new DyingNode("existing"));
    GameNode::addChild(existing.get(), parent.get());
    auto step = std::make_shared<ModifierLuaNewChild>(table("{ class = 'Sprite', name = 'made' }"));
    tree->add(step);
    step->setClientNode(parent);
    step->add(delay("after", 30));

    // Making the child costs no time: the delay gets all 40 ms, uses 30 and leaves 10.
    EXPECT_EQ(frame(40), 10);
    EXPECT_EQ(childNames(parent.get()), (std::vector<std::string>{"existing", "made"}));
    EXPECT_EQ(events, (std::vector<std::string>{"start after", "finish after", "after 40->10"}));
    step->finish(); // completed again: no second child
    EXPECT_EQ(childNames(parent.get()).size(), 2u);
    EXPECT_NE(step->describe().find("0; "), std::string::npos) << step->describe();
}

TEST_F(CommandSteps, NewChildMisuseIsALoggedNoOp)
{
    SmartPtr<GameNode> parent(new DyingNode("parent"));
    struct Case {
        const char* description;
        bool logs;
    } cases[] = {
        {"{ class = 'NoSuchClass' }", true}, // the maker makes nothing
        {"{ class = 'GameNode' }", true},    // a node that is no sprite is dropped
        {"'not a table'", true},
        {"nil", true},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that a message from the case before cannot satisfy the check.
        logged.clear();
        auto step = std::make_shared<ModifierLuaNewChild>(table(c.description));
        tree->add(step);
        step->setClientNode(parent);
        frame(10);
        EXPECT_TRUE(step->getIsDone()) << c.description;
        EXPECT_EQ(parent->getFirstChild(), nullptr) << c.description;
        EXPECT_EQ(loggedSomething("new-child"), c.logs) << c.description;
    }
    // Without a client nothing is made and nothing is said.
    logged.clear();
    // The same table is logged as misuse when there is a client, so silence here shows that a
    // missing client ends the step before the table matters.
    auto orphan = std::make_shared<ModifierLuaNewChild>(table("{ class = 'GameNode' }"));
    tree->add(orphan);
    frame(10);
    EXPECT_TRUE(orphan->getIsDone());
    EXPECT_FALSE(loggedSomething("new-child"));
}
