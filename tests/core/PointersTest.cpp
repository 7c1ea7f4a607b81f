/*
 * Checks the counting pointers: when a node dies, what weak pointers see then, and how objects
 * describe themselves. The count lives in the node, while weak pointers share a separate block
 * that outlasts it. Node adds a global counter and an onDestroy hook, through which tests look at
 * the pointers while the destructor is running.
 */
#include "core/SmartPtr.h"
#include "core/ToStringable.h"
#include "core/WeakPtr.h"
#include "scene/GameNode.h"

#include <gtest/gtest.h>

#include <functional>

using namespace VQ2;

namespace {

// Shared by the tests, so each one that reads it sets it to 0 first.
int g_Destroyed = 0;

struct Node : GameNode {
    ~Node() override
    {
        ++g_Destroyed;
        // Runs inside the destructor body, when child and the hook itself are still intact.
        if (onDestroy)
            onDestroy();
    }
    std::function<void()> onDestroy;
    SmartPtr<Node> child;
};

struct Derived : Node {};

} // namespace

TEST(SmartPtr, CountsAndDestroysAtZero)
{
    g_Destroyed = 0;
    Node* raw = new Node();
    // A new node starts with a count of 0 and belongs to nobody until a SmartPtr takes it.
    EXPECT_TRUE(raw->isUnreferenced());
    {
        SmartPtr<Node> a(raw);
        SmartPtr<Node> b = a;
        EXPECT_EQ(raw->refCount(), 2);
        a = raw; // the node it already holds
        EXPECT_EQ(raw->refCount(), 2);
        b.reset();
        EXPECT_EQ(raw->refCount(), 1);
    }
    EXPECT_EQ(g_Destroyed, 1);
}

TEST(SmartPtr, AssigningANodeOnlyTheOldOneKeepsAliveRetainsFirst)
{
    g_Destroyed = 0;
    SmartPtr<Node> holder(new Node());
    holder->child = new Node();
    // Releasing the old node first would destroy its child, the very node being assigned. Taking
    // the new count first leaves one node destroyed and the other with a count of 1.
    holder = holder->child; // the old node holds the only other count on the new one
    EXPECT_EQ(g_Destroyed, 1);
    EXPECT_EQ(holder->refCount(), 1);
}

TEST(SmartPtr, ResetNullsThePointerBeforeTheNodeIsDestroyed)
{
    SmartPtr<Node> pointer(new Node());
    bool sawNull = false;
    // The hook captures the pointer by reference and so sees its state in the middle of reset().
    pointer->onDestroy = [&] { sawNull = !pointer; };
    pointer.reset();
    EXPECT_TRUE(sawNull);
}

TEST(SmartPtr, DynamicCastHoldsItsOwnCountOrIsEmpty)
{
    SmartPtr<GameNode> base(new Derived());
    SmartPtr<Derived> derived = dynamicPointerCast<Derived>(base);
    ASSERT_TRUE(derived);
    EXPECT_EQ(derived->refCount(), 2);
    SmartPtr<GameNode> plain(new GameNode());
    EXPECT_FALSE(dynamicPointerCast<Derived>(plain));
}

TEST(WeakPtr, SharesOneBlockAndLocksEmptyOnceTheNodeIsGone)
{
    SmartPtr<Node> strong(new Node());
    WeakPtr<Node> w1(strong), w2(strong);
    WeakCountBlock* block = w1.block();
    ASSERT_EQ(block, w2.block());
    EXPECT_EQ(block->count.load(), 3); // the node's own hold plus one each
    EXPECT_EQ(w1.lock(), strong);
    w2.reset();
    EXPECT_EQ(block->count.load(), 2);
    strong.reset();
    // The node is gone, but w1 still holds the block, so reading it here is valid.
    EXPECT_TRUE(block->dead.load());
    EXPECT_FALSE(w1.lock());
    // Destroying the last weak pointer frees the block (LeakSanitizer checks it).
}

TEST(WeakPtr, LockDuringDestructionIsEmpty)
{
    auto* node = new Node();
    WeakPtr<Node> weak(node);
    bool lockedEmpty = false;
    node->onDestroy = [&] { lockedEmpty = !weak.lock(); };
    // The temporary takes the count from 0 to 1 and reset() brings it back to 0, which destroys
    // the node. A lock from the hook must not bring the dying node back.
    SmartPtr<Node>(node).reset();
    EXPECT_TRUE(lockedEmpty);
}

TEST(WeakPtr, ReassignMovesTheCountBetweenBlocks)
{
    SmartPtr<Node> a(new Node()), b(new Node());
    WeakPtr<Node> weak(a);
    WeakCountBlock* blockA = weak.block();
    weak = b;
    // What remains is the hold of node a itself; the weak pointer has moved its count to the block
    // of b.
    EXPECT_EQ(blockA->count.load(), 1);
    EXPECT_EQ(weak.lock(), b);
    weak.assign(nullptr);
    EXPECT_EQ(weak.block(), nullptr);
    EXPECT_FALSE(weak.lock());
}

TEST(ToStringable, DescribesClassAndFullWidthAddress)
{
    SmartPtr<GameNode> node(new GameNode());
    // The address in the text is that of the ToStringable part, which may differ from the address
    // of the whole node.
    const ToStringable* part = node.get();
    const std::string address = pointerText(part);
    EXPECT_EQ(address.size(), 2 + 2 * sizeof(void*));
    EXPECT_EQ(node->describe(), "GameNode " + address + " ");
    // toString gives the same text as describe without the space at its end.
    EXPECT_EQ(node->toString(), "GameNode " + address);
    EXPECT_EQ(readableTypeName(typeid(Node)), "(anonymous namespace)::Node");
}
