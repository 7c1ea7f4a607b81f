/*
 * Checks who is offered queued input, and in what order, through a journal of name:event entries.
 * onMessage puts input in a queue and run empties it: for each message the direct listeners are
 * asked first, then the listening nodes of the scene tree from the topmost down until a node
 * consumes it. The test nodes note each offer, can consume it or react to it, and count their
 * resets, which shows the ones that were shut out. The walk relies on listener counts kept in the
 * tree, so changes to the tree's links are tested here too.
 */
#include "WindowTestSupport.h"

#include "app/InputHandler.h"
#include "gui/iInputListener.h"
#include "scene/GameNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace VQ2;
using VQ2Test::FakeWindow;

namespace {

using InputJournal = std::vector<std::string>;

// A node that listens to input and notes what it was offered; it consumes what `consume` says.
class ListenerNode : public GameNode, public iInputListener {
public:
    // With `listens` false the node refuses input: the walk still goes through it to its children,
    // but it is not offered anything itself.
    ListenerNode(const std::string& name, InputJournal& journal, bool listens = true)
        : GameNode(name), m_Journal(journal), m_Listens(listens)
    {
    }
    // Links a child as the last one (drawn on top); the parent keeps a reference.
    ListenerNode* add(ListenerNode* child)
    {
        GameNode::addChild(child, this);
        // The plain pointer stays good for as long as the tree keeps the node.
        return child;
    }

    bool acceptsInput() const override { return m_Listens; }
    // Only counts, so flags such as `modal` stay as the test set them.
    void resetInput() override { ++resets; }

    // Writes the entry before calling `react`, so anything the reaction causes shows up after it
    // in the journal. `consume` is read last, which lets a reaction change the answer.
    bool note(const std::string& what)
    {
        m_Journal.push_back(getName() + ":" + what);
        if (react)
            react(what);
        return consume;
    }
    // The (empty) entries tell an event without its payload from a complete one.
    bool onMouseDown(const std::shared_ptr<MouseMessageData>& m) override { return note(m ? "down" : "down(empty)"); }
    bool onMouseMove(const std::shared_ptr<MouseMessageData>& m) override
    {
        lastMouse = m;
        return note("move");
    }
    bool onKeyDown(const std::shared_ptr<KeyboardMessageData>&) override { return note("key"); }
    bool onChar(const std::shared_ptr<KeyboardMessageData>&) override { return note("char"); }
    bool onWheel(const std::shared_ptr<ScrollMessageData>&) override { return note("wheel"); }
    bool onMouseLeave() override { return note("leave"); }
    bool onScale(const std::shared_ptr<ScaleMessageData>& s) override { return note(s ? "scale" : "scale(empty)"); }

    // The answer given to each noted event; true ends the offering of that message.
    bool consume = false;
    int resets = 0;
    std::shared_ptr<MouseMessageData> lastMouse;
    std::function<void(const std::string&)> react;

private:
    // Held by reference, so the journal has to outlive the nodes.
    InputJournal& m_Journal;
    bool m_Listens;
};

// A listener outside the tree. It never consumes, so the tree is asked after it.
struct DirectListener : iInputListener {
    DirectListener(std::string n, InputJournal& j) : name(std::move(n)), journal(j) {}
    bool onKeyDown(const std::shared_ptr<KeyboardMessageData>&) override
    {
        journal.push_back(name + ":key");
        return false;
    }
    bool onMouseDown(const std::shared_ptr<MouseMessageData>&) override
    {
        journal.push_back(name + ":down");
        return false;
    }
    std::string name;
    InputJournal& journal;
};

Message press()
{
    return Message(MSG_LEFT_DOWN, std::make_shared<MouseMessageData>(1.0f, 2.0f, MOUSE_LEFT));
}
Message key()
{
    return Message(MSG_KEY_DOWN, std::make_shared<KeyboardMessageData>('A', 0));
}

// The members are declared in the order they need each other: the journal for the root, the sender
// for the window, and the root and window for the handler. Destruction runs the other way, so the
// handler goes first.
struct InputFixture : ::testing::Test {
    InputJournal journal;
    MessageSender sender;
    FakeWindow window{&sender};
    // Does not listen, so it stays out of the journal and only gives the walk its starting point.
    SmartPtr<ListenerNode> root{new ListenerNode("root", journal, false)};
    InputHandler handler{root.get(), &window};

    ListenerNode* node(ListenerNode* parent, const std::string& name, bool listens = true)
    {
        return parent->add(new ListenerNode(name, journal, listens));
    }
};

} // namespace

TEST_F(InputFixture, OffersTopmostFirstUntilOneConsumes)
{
    // Children added later are drawn on top. The walk visits below, above, child, and the offers
    // go in reverse.
    ListenerNode* below = node(root.get(), "below");
    ListenerNode* above = node(root.get(), "above");
    node(above, "child");
    handler.onMessage(key());
    handler.run(16);
    // Pre-order is the drawing order, so the last one visited is asked first.
    EXPECT_EQ(journal, (InputJournal{"child:key", "above:key", "below:key"}));

    journal.clear();
    above->consume = true;
    handler.onMessage(press());
    handler.run(16);
    EXPECT_EQ(journal, (InputJournal{"child:down", "above:down"}));
    // A listener that misses out because another consumed the message is not reset; that is kept
    // for those shut out.
    EXPECT_EQ(below->resets, 0);
    EXPECT_EQ(handler.queuedCount(), 0u);
}

TEST_F(InputFixture, AModalListenerShutsOutWhatLiesBeneathIt)
{
    ListenerNode* scene = node(root.get(), "scene");
    ListenerNode* sceneButton = node(scene, "sceneButton");
    ListenerNode* dialog = node(scene, "dialog");
    node(dialog, "dialogButton");
    // Cuts off the listeners visited before the dialog, its own parent `scene` among them: they
    // are reset and not asked. dialogButton lies on top of the dialog and keeps its turn, and
    // direct listeners stand outside the tree, so the cut does not touch them.
    dialog->modal = true;
    DirectListener cheat("direct", journal);
    handler.addDirectListener(&cheat);

    handler.onMessage(key());
    handler.run(16);
    EXPECT_EQ(journal, (InputJournal{"direct:key", "dialogButton:key", "dialog:key"}));
    EXPECT_EQ(scene->resets, 1);
    EXPECT_EQ(sceneButton->resets, 1);
}

TEST_F(InputFixture, HiddenRemovedAndClosedSubtreesAreResetAndSkipped)
{
    ListenerNode* hidden = node(root.get(), "hidden");
    ListenerNode* hiddenChild = node(hidden, "hiddenChild");
    // Hiding shuts out the whole subtree, the child included, and resets both nodes.
    hidden->setVisible(false);
    ListenerNode* removed = node(root.get(), "removed");
    removed->setRemoved(true);
    ListenerNode* closed = node(root.get(), "closed");
    ListenerNode* closedChild = node(closed, "closedChild");
    // Shuts out only what lies below: `closed` is still asked and not reset, while its child is
    // reset.
    closed->childrenInputActive = false;
    ListenerNode* container = node(root.get(), "container");
    node(container, "inner");
    // The reverse case: the container itself is not asked, but its child is. It was added last, so
    // `inner` comes before `closed`.
    container->selfInputActive = false;

    handler.onMessage(key());
    handler.run(16);
    EXPECT_EQ(journal, (InputJournal{"inner:key", "closed:key"}));
    EXPECT_EQ(hidden->resets, 1);
    EXPECT_EQ(hiddenChild->resets, 1);
    EXPECT_EQ(removed->resets, 1);
    EXPECT_EQ(closed->resets, 0);
    EXPECT_EQ(closedChild->resets, 1);
}

// The walk passes over subtrees without listeners; the tree keeps count of them through every
// kind of link change, so a listener under plain nodes is found wherever it moves.
TEST_F(InputFixture, ListenersUnderPlainNodesAreFoundAfterEveryLinkChange)
{
    SmartPtr<GameNode> plainA(new GameNode("plainA")), plainB(new GameNode("plainB"));
    GameNode::addChild(plainA.get(), root.get());
    GameNode::addChild(plainB.get(), root.get());
    SmartPtr<ListenerNode> deep(new ListenerNode("deep", journal));
    SmartPtr<GameNode> holder(new GameNode("holder"));
    GameNode::addChild(deep.get(), holder.get());
    // Sends one key through a complete run and hands back a copy of what was noted, so each check
    // starts from an empty journal.
    const auto offered = [&] {
        journal.clear();
        handler.onMessage(key());
        handler.run(16);
        return journal;
    };
    const InputJournal none, found{"deep:key"};
    // `deep` hangs under `holder`, which is not linked to the root yet.
    EXPECT_EQ(offered(), none);

    // Linked in a subtree first made apart, then moved by each operation.
    GameNode::addChild(holder.get(), plainA.get());
    EXPECT_EQ(offered(), found);
    // The count covers the whole subtree: one listener, found below two plain nodes.
    EXPECT_EQ(root->getListenerCount(), 1);
    // Moves the holder out of plainA to stand beside plainB, directly under the root.
    ASSERT_TRUE(GameNode::insertBefore(holder.get(), plainB.get()));
    EXPECT_EQ(offered(), found);
    ASSERT_TRUE(GameNode::insertAfter(holder.get(), plainB.get()));
    EXPECT_EQ(offered(), found);
    // The holder is already linked, so this is a move, and the count has to leave the old place
    // and arrive in the new one.
    ASSERT_TRUE(GameNode::addChild(holder.get(), plainB.get()));
    EXPECT_EQ(plainA->getListenerCount(), 0);
    EXPECT_EQ(offered(), found);

    // Unlinked, cleared, purged: the counts follow and the walk no longer finds it.
    // Unlinking hands the tree's reference to the caller.
    GameNode::unlinkFromParent(holder.get());
    // Gives up the reference that unlinking handed over. The smart pointer still holds its own, so
    // the node lives on and can be linked again.
    holder->release();
    EXPECT_EQ(offered(), none);
    GameNode::addChild(holder.get(), plainA.get());
    EXPECT_EQ(offered(), found);
    GameNode::removeAllChildren(plainA.get());
    EXPECT_EQ(plainA->getListenerCount(), 0);
    EXPECT_EQ(root->getListenerCount(), 0);
    EXPECT_EQ(offered(), none);
    GameNode::addChild(holder.get(), plainB.get());
    // Only marks the node; the purge that follows takes it out of the tree.
    holder->setRemoved(true);
    GameNode::purgeRemovedNodes(root.get());
    EXPECT_EQ(root->getListenerCount(), 0);
    // The purge cut the holder off from the root but left its own child in place, so it still
    // counts `deep`.
    EXPECT_EQ(holder->getListenerCount(), 1);
    EXPECT_EQ(offered(), none);
    // Once linked again it is asked again, so the earlier removed mark no longer shuts it out.
    GameNode::addChild(holder.get(), plainB.get());
    EXPECT_EQ(offered(), found);
}

// The walk steps only through the children that hold listeners; the order it finds them in
// follows every move among many plain siblings.
TEST_F(InputFixture, ListenersAmongManyPlainSiblingsAreAskedInTheirDrawingOrderAfterEveryMove)
{
    // Appends a node that doesn't listen. Large groups of them stand around the holders, so a
    // listener's place can't be mistaken for its place among all the children.
    const auto plain = [&] { GameNode::addChild(new GameNode("plain"), root.get()); };
    for (int i = 0; i < 50; ++i)
        plain();
    SmartPtr<GameNode> holderA(new GameNode("holderA")), holderB(new GameNode("holderB"));
    GameNode::addChild(holderA.get(), root.get());
    for (int i = 0; i < 50; ++i)
        plain();
    GameNode::addChild(holderB.get(), root.get());
    plain();
    node(root.get(), "top");
    GameNode* lateListener = new ListenerNode("late", journal);
    GameNode::addChild(new ListenerNode("a", journal), holderA.get());
    const auto offered = [&] {
        journal.clear();
        handler.onMessage(key());
        handler.run(16);
        return journal;
    };
    // holderB is still without a listener, so it adds nothing to the walk.
    EXPECT_EQ(offered(), (InputJournal{"top:key", "a:key"}));
    // A plain child gains its first listener: it joins the walk where it stands.
    GameNode::addChild(lateListener, holderB.get());
    EXPECT_EQ(offered(), (InputJournal{"top:key", "late:key", "a:key"}));
    // Drawn now as late, a, top, and asked the other way round.
    ASSERT_TRUE(GameNode::insertBefore(holderB.get(), holderA.get()));
    EXPECT_EQ(offered(), (InputJournal{"top:key", "a:key", "late:key"}));
    // holderA becomes the last child of holderB, after `late`. The drawing order stays late, a,
    // top, so the list is the same although the tree is not.
    ASSERT_TRUE(GameNode::addChild(holderA.get(), holderB.get()));
    EXPECT_EQ(offered(), (InputJournal{"top:key", "a:key", "late:key"}));
    // Moves holderB, with both listeners, behind `top`: drawn last, it is asked first.
    ASSERT_TRUE(GameNode::addChild(holderB.get(), root.get()));
    EXPECT_EQ(offered(), (InputJournal{"a:key", "late:key", "top:key"}));
    // It loses its last listener: the walk no longer goes there.
    lateListener->setRemoved(true);
    // holderA goes as well and takes `a` with it, which leaves `top` as the only listener.
    holderA->setRemoved(true);
    GameNode::purgeRemovedNodes(root.get());
    EXPECT_EQ(offered(), (InputJournal{"top:key"}));
}

TEST_F(InputFixture, DirectListenersComeFirstTheLastOfThemFirst)
{
    node(root.get(), "tree");
    DirectListener first("first", journal), second("second", journal);
    handler.addDirectListener(&first);
    // The direct listeners are asked from the back of their list, so the one put at the front
    // comes last among them, though still before the tree.
    handler.insertDirectListenerAtFront(&second);
    handler.onMessage(key());
    handler.run(16);
    EXPECT_EQ(journal, (InputJournal{"first:key", "second:key", "tree:key"}));
}

TEST_F(InputFixture, QueuesOnlyInputAndKeepsArrivalOrder)
{
    ListenerNode* n = node(root.get(), "n");
    handler.onMessage(Message(MSG_CHAR, std::make_shared<KeyboardMessageData>('x', 0)));
    // This message and the close request are not input. Of the seven messages sent, five are
    // queued.
    handler.onMessage(boolMessage(MSG_FULLSCREEN, true));
    handler.onMessage(Message(MSG_CLOSE, std::make_shared<CancelMessage>()));
    handler.onMessage(Message(MSG_WHEEL, std::make_shared<ScrollMessageData>(1.0f)));
    handler.onMessage(Message(MSG_MOUSE_LEAVE));
    handler.onMessage(Message(MSG_SCALE));
    handler.onMessage(Message(MSG_LEFT_DOWN)); // without its payload: offered with an empty one
    EXPECT_EQ(handler.queuedCount(), 5u);
    handler.run(16);
    EXPECT_EQ(journal, (InputJournal{"n:char", "n:wheel", "n:leave", "n:scale(empty)", "n:down(empty)"}));
    (void)n;
}

TEST_F(InputFixture, MovesWhileInactiveAreDroppedAndDeactivationSendsOneAtTheMouse)
{
    node(root.get(), "n");
    // Makes the window inactive, which is where the handler looks when a move arrives. The handler
    // is fed by hand in this test, so the window's own activation message does not reach it and
    // the queue stays empty.
    window.handleActivation(false);
    handler.onMessage(Message(MSG_MOUSE_MOVE, std::make_shared<MouseMessageData>(5.0f, 5.0f)));
    EXPECT_EQ(handler.queuedCount(), 0u);

    window.mouse = {33, 44};
    // Queues a move built from the window's mouse position with no buttons held, so a listener
    // that still thinks a button is down learns otherwise. This one is not dropped, although the
    // window is inactive.
    handler.onMessage(boolMessage(MSG_ACTIVATE, false));
    ASSERT_EQ(handler.queuedCount(), 1u);
    handler.run(16);
    EXPECT_EQ(journal, InputJournal{"n:move"});
    auto* n = static_cast<ListenerNode*>(root->getFirstChild());
    ASSERT_TRUE(n->lastMouse);
    EXPECT_FLOAT_EQ(n->lastMouse->x, 33.0f);
    EXPECT_FLOAT_EQ(n->lastMouse->y, 44.0f);
    EXPECT_EQ(n->lastMouse->buttons, 0);
}

TEST_F(InputFixture, ActivationResetsEveryNodeBelowTheRoot)
{
    ListenerNode* a = node(root.get(), "a");
    ListenerNode* b = node(a, "b");
    // The resets happen at once, without a run, and nothing is queued. The root is left out.
    handler.onMessage(boolMessage(MSG_ACTIVATE, true));
    EXPECT_EQ(root->resets, 0);
    EXPECT_EQ(a->resets, 1);
    EXPECT_EQ(b->resets, 1);
    EXPECT_EQ(handler.queuedCount(), 0u);
}

TEST_F(InputFixture, AMessageQueuedDuringTheRunIsOfferedInTheSameRun)
{
    ListenerNode* n = node(root.get(), "n");
    // Reacts to the key only. The press it queues sets off no further message, so the run comes to
    // an end.
    n->react = [&](const std::string& what) {
        if (what == "key")
            handler.onMessage(press());
    };
    handler.onMessage(key());
    handler.run(16);
    EXPECT_EQ(journal, (InputJournal{"n:key", "n:down"}));
}

TEST_F(InputFixture, AListenerDestroyedOrRemovedDuringADispatchIsNotCalledAgain)
{
    node(root.get(), "tree");
    auto doomed = std::make_unique<DirectListener>("doomed", journal);
    DirectListener leaving("leaving", journal);
    DirectListener killer("killer", journal);
    handler.addDirectListener(doomed.get());
    handler.addDirectListener(&leaving);
    handler.addDirectListener(&killer); // asked first
    struct Killer : iInputListener {
        std::function<void()> act;
        bool onKeyDown(const std::shared_ptr<KeyboardMessageData>&) override
        {
            act();
            return false;
        }
    } k;
    // `k` was added last, so it is asked first and acts while the dispatch is under way. `leaving`
    // and `doomed` would have had their turn after `killer`, so the handler must notice both
    // losses in the middle of its walk. Destroying `doomed` is enough to take it off the list.
    k.act = [&] {
        doomed.reset();
        handler.removeDirectListener(&leaving);
    };
    handler.addDirectListener(&k);
    handler.onMessage(key());
    // A second key runs the action again, when there is nothing left to destroy and `leaving` is
    // already off the list.
    handler.onMessage(key());
    handler.run(16);
    EXPECT_EQ(journal, (InputJournal{"killer:key", "tree:key", "killer:key", "tree:key"}));
    EXPECT_EQ(handler.directListeners(), (std::vector<iInputListener*>{&killer, &k}));
}

TEST_F(InputFixture, UpdatesAndAnimatesTheCursorAfterTheDispatch)
{
    int owner = 0;
    window.registerCustomCursor(1000, std::make_shared<BaseObject>(), 2, {0, 0}, 10);
    window.addCursorRequest(1000, &owner);
    // The cursor is updated before it is ticked: 1000 becomes current, then 15 passes its frame
    // time of 10 and frame 1 shows. Ticking first would find no custom cursor to move on.
    handler.run(15);
    EXPECT_EQ(window.getCurrentCursorId(), 1000);
    EXPECT_EQ(window.currentCustomCursor()->frameIndex, 1);
}

TEST(InputListener, ResetRestoresTheFlags)
{
    // An empty subclass is enough, so the flags and reset() tested here are those of the base.
    struct L : iInputListener {
    } listener;
    listener.selfInputActive = false;
    listener.childrenInputActive = false;
    listener.modal = true;
    listener.reset();
    EXPECT_TRUE(listener.selfInputActive);
    EXPECT_TRUE(listener.childrenInputActive);
    EXPECT_FALSE(listener.modal);
}
