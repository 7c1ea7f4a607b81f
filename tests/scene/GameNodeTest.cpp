/*
 * Checks the node tree without Lua: linking, moving, searching, coordinates, deferred removal,
 * copying and loading from property nodes. A parent's child list owns one reference to each child,
 * so most tests build nodes with child and keep plain pointers, which stay good while the node is
 * linked. Removal has two steps: setRemoved hides a node from searches, and purgeRemovedNodes
 * later unlinks and releases it. The fixture counts living nodes around each test, so a lost or
 * surplus reference shows up as a failure.
 */
#include "SceneTestNodes.h"

#include "core/PropertyTree.h"
#include "core/WeakPtr.h"
#include "scene/GameTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace VQ2;

namespace VQ2 {
// A framework class: its description drops the namespace.
class DescribedNode : public GameNode {
public:
    using GameNode::GameNode;
};
} // namespace VQ2

// A game class outside the framework namespace keeps its plain name.
class GameSideNode : public VQ2::GameNode {
public:
    using GameNode::GameNode;
};

namespace {

// Every test starts and must end with no counted node alive.
class NodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts from zero so that nodes leaked by an earlier test are not counted against this
        // one.
        CountedNode::live() = 0;
        root = new CountedNode("root");
    }
    void TearDown() override
    {
        // Releasing the root must take the whole tree with it. Locals of the test body are already
        // gone by now, so anything still counted is a leak.
        root.reset();
        EXPECT_EQ(CountedNode::live(), 0) << "a node outlived the tree";
    }

    // The location is set before linking, and it is relative to the parent. The caller gets a
    // borrowed pointer, as the list owns the node.
    CountedNode* child(GameNode* parent, const std::string& name, float x = 0.0f, float y = 0.0f)
    {
        auto* node = new CountedNode(name);
        node->setLocation(x, y);
        GameNode::addChild(node, parent);
        return node;
    }

    // Follows the raw sibling links, so nodes that are flagged as removed but not yet purged are
    // listed too.
    static std::vector<std::string> names(const GameNode* parent)
    {
        std::vector<std::string> result;
        for (GameNode* c = parent->getFirstChild(); c; c = c->getSibling())
            result.push_back(c->getName());
        return result;
    }

    SmartPtr<GameNode> root;
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(NodeTest, LinkingTakesOneReferenceAndMovesKeepIt)
{
    CountedNode* a = child(root.get(), "a");
    CountedNode* b = child(root.get(), "b");
    CountedNode* c = child(root.get(), "c");
    EXPECT_EQ(a->refCount(), 1);
    EXPECT_EQ(names(root.get()), (Names{"a", "b", "c"}));

    GameNode::addChild(c, root.get()); // already last: unchanged
    EXPECT_EQ(names(root.get()), (Names{"a", "b", "c"}));
    GameNode::addChild(a, root.get()); // an earlier child goes to the end
    EXPECT_EQ(names(root.get()), (Names{"b", "c", "a"}));

    // The reference moves along with the node: the old list gives up its own and the new list has
    // one, so the count neither drops to zero on the way nor ends at 2.
    GameNode::addChild(a, b); // to another parent: still one reference
    EXPECT_EQ(a->refCount(), 1);
    EXPECT_EQ(a->getParent(), b);
    EXPECT_EQ(names(root.get()), (Names{"b", "c"}));
    EXPECT_EQ(names(b), (Names{"a"}));
}

TEST_F(NodeTest, InsertBeforeAndAfterPlaceNodesBesideTheirSibling)
{
    CountedNode* a = child(root.get(), "a");
    CountedNode* b = child(root.get(), "b");
    CountedNode* c = child(root.get(), "c");
    // The first argument is the node that moves, the second the sibling that stays. From a, b, c
    // this gives c, a, b, and the next insert puts c back at the end.
    EXPECT_TRUE(GameNode::insertBefore(c, a));
    EXPECT_EQ(names(root.get()), (Names{"c", "a", "b"}));
    EXPECT_TRUE(GameNode::insertAfter(c, b));
    EXPECT_EQ(names(root.get()), (Names{"a", "b", "c"}));

    // Already in place: nothing changes, not even the removed flag.
    b->setRemoved(true);
    // Linking clears the removed flag, so a flag that is still set proves that the call returned
    // without relinking.
    GameNode::insertBefore(b, c);
    EXPECT_TRUE(b->isRemoved());
    GameNode::insertAfter(b, a);
    EXPECT_TRUE(b->isRemoved());

    // A fresh node linked beside a sibling takes the tree's one reference.
    SmartPtr<GameNode> fresh(new CountedNode("d"));
    GameNode::insertAfter(fresh.get(), a);
    // One reference belongs to fresh and one to the child list.
    EXPECT_EQ(fresh->refCount(), 2);
    EXPECT_EQ(names(root.get()), (Names{"a", "d", "b", "c"}));
}

TEST_F(NodeTest, MovesThatWouldBreakTheTreeAreRefused)
{
    CountedNode* a = child(root.get(), "a");
    CountedNode* b = child(a, "b");
    CountedNode* c = child(b, "c");
    SmartPtr<GameNode> loose(new CountedNode("loose"));

    // The tree is a single line, root, a, b, c. Accepting one of these moves would close a loop or
    // leave a node in no proper list.
    EXPECT_FALSE(GameNode::addChild(a, c));               // into its own subtree
    EXPECT_FALSE(GameNode::addChild(a, a));               // under itself
    EXPECT_FALSE(GameNode::insertBefore(a, a));           // before itself
    EXPECT_FALSE(GameNode::insertAfter(a, c));            // beside its own descendant
    EXPECT_FALSE(GameNode::insertBefore(b, loose.get())); // beside a node without a parent
    // This function takes the new parent first and the moving node second, the reverse of
    // addChild. The call asks for a to go under its own descendant c.
    EXPECT_FALSE(GameNode::reparentKeepingScreenPosition(c, a));
    EXPECT_EQ(names(root.get()), (Names{"a"}));
    EXPECT_EQ(c->getParent(), b);
    // A refused call must not have taken a reference on the way.
    EXPECT_EQ(loose->refCount(), 1);
}

TEST_F(NodeTest, FindChildSkipsRemovedSubtreesAndSearchesDepthFirst)
{
    CountedNode* a = child(root.get(), "a");
    // Both nodes share a name, so the tags tell which one a search returned.
    child(a, "target")->setTag(1);
    child(root.get(), "target")->setTag(2);
    CountedNode* hidden = child(root.get(), "hidden");
    child(hidden, "deep");

    ASSERT_NE(root->findChild("target", true), nullptr);
    EXPECT_EQ(root->findChild("target", true)->getTag(), 1) << "a child's subtree comes before its next sibling";
    // Without recursion the target inside a is out of reach, and the direct child is found
    // instead.
    EXPECT_EQ(root->findChild("target", false)->getTag(), 2);
    EXPECT_NE(root->findChild("deep", true), nullptr);
    // The flag on the parent alone is enough to hide deep, which is not flagged itself.
    hidden->setRemoved(true);
    EXPECT_EQ(root->findChild("deep", true), nullptr);
    EXPECT_EQ(root->findChild("hidden", false), nullptr);
    EXPECT_EQ(root->findChild("Target", true), nullptr) << "names match exactly";
}

TEST_F(NodeTest, PointsConvertThroughNestedTransforms)
{
    root->setLocation(100.0f, 50.0f);
    auto* scaled = new ScaledNode("scaled", 2.0f);
    scaled->setLocation(10.0f, 0.0f);
    GameNode::addChild(scaled, root.get());
    CountedNode* leaf = child(scaled, "leaf", 5.0f, 5.0f);

    // root × scaled × leaf applied to (1, 1): leaf (6, 6), scaled (22, 12), root (122, 62).
    const PointF global = leaf->localToGlobal(1.0f, 1.0f);
    EXPECT_FLOAT_EQ(global.x, 122.0f);
    EXPECT_FLOAT_EQ(global.y, 62.0f);
    // The way back goes through an inverse, so it is compared with a tolerance.
    const PointF back = leaf->globalToLocal(global.x, global.y);
    EXPECT_NEAR(back.x, 1.0f, 1e-4f);
    EXPECT_NEAR(back.y, 1.0f, 1e-4f);
    // This is the leaf's own origin: 100 + 10 + 2 * 5 = 120 across and 50 + 0 + 2 * 5 = 60 down.
    // getParentX gives the same for the scaled node, 100 + 10 = 110.
    EXPECT_FLOAT_EQ(leaf->getScreenX(), 120.0f);
    EXPECT_FLOAT_EQ(leaf->getScreenY(), 60.0f);
    EXPECT_FLOAT_EQ(leaf->getParentX(), 110.0f);

    // The scaled node's unit square and its leaf's (the leaf has no extent of its own).
    const BoxF bounds = GameNode::getScreenBounds(scaled, true);
    // The unit square doubled at (110, 50) spans 110 to 112 and 50 to 52. The leaf's origin at
    // (120, 60) must not stretch the box, because a node without extent adds nothing.
    EXPECT_FLOAT_EQ(bounds.minX, 110.0f);
    EXPECT_FLOAT_EQ(bounds.maxX, 112.0f);
    EXPECT_FLOAT_EQ(bounds.maxY, 52.0f);
    EXPECT_TRUE(GameNode::getScreenBounds(leaf, true) == BoxF::empty());
}

TEST_F(NodeTest, NearZeroOffsetsAreNoTransform)
{
    // Both offsets are small enough to count as zero, so getTransform reports that there is
    // nothing to apply and the screen position is exactly 0, not 0.0005.
    CountedNode* tiny = child(root.get(), "tiny", 0.0005f, 0.0004f);
    Matrix3x3 m;
    EXPECT_FALSE(tiny->getTransform(m));
    EXPECT_FLOAT_EQ(tiny->getScreenX(), 0.0f);
    EXPECT_FLOAT_EQ(tiny->getScreenY(), 0.0f);
    // One offset above the limit is enough, even though x is still tiny.
    tiny->setY(0.002f);
    EXPECT_TRUE(tiny->getTransform(m));
}

TEST_F(NodeTest, ReparentingKeepsTheScreenPosition)
{
    CountedNode* oldParent = child(root.get(), "old", 60.0f, 20.0f);
    CountedNode* node = child(oldParent, "node", 40.0f, 30.0f);
    CountedNode* newParent = child(root.get(), "new", 200.0f, 80.0f);
    // The node is at (60 + 40, 20 + 30) = (100, 50) on screen. Under a parent at (200, 80) that
    // takes the local position (-100, -30).
    EXPECT_TRUE(GameNode::reparentKeepingScreenPosition(newParent, node));
    EXPECT_EQ(node->getParent(), newParent);
    EXPECT_FLOAT_EQ(node->getX(), -100.0f);
    EXPECT_FLOAT_EQ(node->getY(), -30.0f);
    EXPECT_FLOAT_EQ(node->getScreenX(), 100.0f);
    EXPECT_FLOAT_EQ(node->getScreenY(), 50.0f);
    EXPECT_EQ(GameNode::findCommonAncestor(node, oldParent), root.get());
    // A node counts as its own ancestor here, so the parent itself is the answer.
    EXPECT_EQ(GameNode::findCommonAncestor(node, newParent), newParent);
}

TEST_F(NodeTest, PurgeReleasesRemovedNodesChildrenFirst)
{
    CountedNode* gone = child(root.get(), "gone");
    CountedNode* goneChild = child(gone, "goneChild");
    child(goneChild, "grandchild");
    // Flagged inside a flagged parent: each must be released once, with the unflagged grandchild
    // going along.
    goneChild->setRemoved(true);
    gone->setRemoved(true);
    CountedNode* keptChildParent = child(root.get(), "withKeptChild");
    // This second reference lets the child survive when its flagged parent is purged.
    SmartPtr<GameNode> held(child(keptChildParent, "held"));
    keptChildParent->setRemoved(true);
    CountedNode* twinA = child(root.get(), "twinA");
    CountedNode* twinB = child(root.get(), "twinB");
    // Two flagged neighbours make sure that the purge still finds the next sibling after it has
    // released the current one.
    twinA->setRemoved(true);
    twinB->setRemoved(true);
    CountedNode* revived = child(root.get(), "revived");
    revived->setRemoved(true);
    // Linking again clears the flag, so the purge must leave this node alone although it was
    // flagged before.
    GameNode::addChild(revived, root.get()); // relinked before the purge
    child(root.get(), "stays");
    EXPECT_EQ(CountedNode::live(), 10);

    // Of the ten nodes, root, revived, stays and held remain. The other six go with their last
    // reference.
    GameNode::purgeRemovedNodes(root.get());
    EXPECT_EQ(names(root.get()), (Names{"revived", "stays"}));
    // The removed parent took its non-removed child with it; only the outside holder keeps it.
    EXPECT_EQ(CountedNode::live(), 4);
    // A survivor must not keep a pointer to the parent that was just destroyed.
    EXPECT_EQ(held->getParent(), nullptr);
    EXPECT_EQ(held->refCount(), 1);
    EXPECT_FALSE(held->isRemoved());

    // The root has no parent: its flag is cleared, its holder keeps it.
    root->setRemoved(true);
    GameNode::purgeRemovedNodes(root.get());
    EXPECT_FALSE(root->isRemoved());
    EXPECT_EQ(root->refCount(), 1);
}

TEST_F(NodeTest, DescriptionsShowClassAddressAndName)
{
    SmartPtr<GameNode> door(new DescribedNode("door"));
    // The printed address is that of the ToStringable base, which may differ from the address of
    // the GameNode itself, hence the cast.
    const std::string address = pointerText(static_cast<const ToStringable*>(door.get()));
    // That is "0x" plus two hex digits for each byte of a pointer, for example 2 + 2 * 8 = 18
    // characters with 8-byte pointers.
    EXPECT_EQ(address.size(), 2 + 2 * sizeof(void*));
    // describe ends with a space and toString does not. Without a name the quoted part is left out
    // altogether.
    EXPECT_EQ(door->describe(), "DescribedNode " + address + " \"door\" ");
    EXPECT_EQ(door->toString(), "DescribedNode " + address + " \"door\"");

    SmartPtr<GameNode> plain(new GameNode());
    const std::string plainAddress = pointerText(static_cast<const ToStringable*>(plain.get()));
    EXPECT_EQ(plain->describe(), "GameNode " + plainAddress + " ");
    EXPECT_EQ(plain->toString(), "GameNode " + plainAddress);

    SmartPtr<GameNode> game(new GameSideNode("x"));
    EXPECT_EQ(game->className(), "GameSideNode");
    SmartPtr<GameTree> tree(new GameTree());
    EXPECT_EQ(tree->className(), "GameTree");
    EXPECT_EQ(tree->getName(), "");
}

TEST_F(NodeTest, LongChildListsAreReleasedWithoutDeepRecursion)
{
    // Appended one by one: appending costs no walk along the list.
    for (int i = 0; i < 200000; ++i)
        GameNode::addChild(new CountedNode(), root.get());
    // A chain in depth is released child by child too.
    GameNode* deep = root.get();
    for (int i = 0; i < 1000; ++i) {
        auto* next = new CountedNode();
        GameNode::addChild(next, deep);
        deep = next;
    }
    // The root, 200000 siblings and a chain of 1000 make 201001.
    EXPECT_EQ(CountedNode::live(), 201001);
    // Releasing siblings by recursion would need a stack frame for each of the 200000 nodes. Only
    // the depth of the tree may cost stack.
    root.reset();
    EXPECT_EQ(CountedNode::live(), 0);
}

TEST_F(NodeTest, WeakPointersReadEmptyOnceTheNodeDies)
{
    CountedNode* a = child(root.get(), "a");
    WeakPtr<GameNode> weak(a);
    // The pointer returned by lock lives to the end of this statement, so it does not keep the
    // node alive for the purge below.
    EXPECT_EQ(weak.lock().get(), a);
    a->setRemoved(true);
    GameNode::purgeRemovedNodes(root.get());
    EXPECT_FALSE(weak.lock());
}

TEST_F(NodeTest, CopiesTakeStateButNotLinks)
{
    CountedNode* a = child(root.get(), "a", 3.0f, 4.0f);
    a->setTag(7);
    a->setSuspended(true);
    a->setVisible(false);
    a->setRemoved(true);
    child(a, "kid");
    // The copy starts outside any tree, so the flag that marks a linked node for purging is not
    // carried over, and its count holds only the reference taken here.
    SmartPtr<GameNode> copy(new GameNode(*a));
    EXPECT_EQ(copy->getName(), "a");
    EXPECT_FLOAT_EQ(copy->getX(), 3.0f);
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_TRUE(copy->isSuspended());
    EXPECT_FALSE(copy->isVisible());
    EXPECT_FALSE(copy->isRemoved());
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->getFirstChild(), nullptr);
    EXPECT_EQ(copy->refCount(), 1);
}

TEST_F(NodeTest, ResetRestoresDefaultsAndKeepsLinks)
{
    CountedNode* a = child(root.get(), "a", 3.0f, 4.0f);
    child(a, "kid");
    a->setTag(2);
    a->setVisible(false);
    a->setSuspended(true);
    // Name, position, tag and flags go back to their defaults, while the node keeps its place and
    // its own children.
    a->reset();
    EXPECT_EQ(a->getName(), "");
    EXPECT_FLOAT_EQ(a->getX(), 0.0f);
    EXPECT_EQ(a->getTag(), 0);
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(a->isSuspended());
    EXPECT_EQ(a->getParent(), root.get());
    EXPECT_NE(a->getFirstChild(), nullptr);
}

TEST_F(NodeTest, PropertyNodesDescribeNodesAndReplaceChildren)
{
    // The children in the description are built through this maker, so it has to outlive the loads
    // below.
    TestNodeMaker maker;
    CountedNode* target = child(root.get(), "old");
    child(target, "previous");

    PropertyNode description("door", "GameNode");
    description.addValue(new PropertyValue("name", "door"));
    description.addValue(new PropertyValue("x", "12.5"));
    // An empty text reads as 0 and does not stop the load.
    description.addValue(new PropertyValue("y", ""));
    // A tag may be written in hex with "#" or "0x": "#1F" is 31, and the "0x10" further down is
    // 16.
    description.addValue(new PropertyValue("tag", "#1F"));
    description.addValue(new PropertyValue("visible", "false"));
    description.addValue(new PropertyValue("suspended", "yes"));
    std::shared_ptr<PropertyVector> children = description.addVector("children");
    children->addNode("knob", "GameNode")->addValue(new PropertyValue("name", "knob"));
    // Neither an unknown class nor the stray value after it makes a child, and neither stops the
    // entries that follow.
    children->addNode("ghost", "NoSuchClass")->addValue(new PropertyValue("name", "ghost"));
    children->addValue(new PropertyValue("stray", "text"));
    children->addNode("hinge", "GameNode")->addValue(new PropertyValue("tag", "0x10"));

    target->loadFromProperties(&description);
    EXPECT_EQ(target->getName(), "door");
    EXPECT_FLOAT_EQ(target->getX(), 12.5f);
    EXPECT_FLOAT_EQ(target->getY(), 0.0f);
    EXPECT_EQ(target->getTag(), 31);
    EXPECT_FALSE(target->isVisible());
    EXPECT_TRUE(target->isSuspended());
    // The old child is gone. The second name is empty because a name comes from the "name" value,
    // not from the id "hinge".
    EXPECT_EQ(names(target), (Names{"knob", ""}));
    EXPECT_EQ(target->getFirstChild()->getSibling()->getTag(), 16);

    // Keys that are absent change nothing; a null node does nothing.
    PropertyNode partial("p", "GameNode");
    partial.addValue(new PropertyValue("visible", "true"));
    // The partial node has no "children" entry, which must leave the children alone instead of
    // replacing them with none.
    target->loadFromProperties(&partial);
    target->loadFromProperties(nullptr);
    EXPECT_EQ(target->getName(), "door");
    EXPECT_TRUE(target->isVisible());
    EXPECT_EQ(names(target), (Names{"knob", ""}));
}

TEST_F(NodeTest, ListEndsFollowEveryMoveAndAppendsGoLast)
{
    // Random moves among eight nodes under two parents, checked against a plain model of the
    // two lists after each step.
    SmartPtr<GameNode> other(new CountedNode("other"));
    GameNode* parents[2] = {root.get(), other.get()};
    // These references keep all eight nodes alive while they are in no list, so the plain pointers
    // in the model stay good.
    std::vector<SmartPtr<GameNode>> nodes;
    for (int i = 0; i < 8; ++i)
        nodes.emplace_back(new CountedNode(std::string(1, char('a' + i))));
    std::vector<GameNode*> model[2];
    auto remove = [&](GameNode* n) {
        for (auto& list : model)
            list.erase(std::remove(list.begin(), list.end(), n), list.end());
    };
    // Returns the place of n and sets p to the list it is in. The caller must know that n is
    // linked: if it is in neither list, p ends at 2, which is no valid index.
    auto where = [&](GameNode* n, int& p) {
        for (p = 0; p < 2; ++p) {
            auto it = std::find(model[p].begin(), model[p].end(), n);
            if (it != model[p].end())
                return it;
        }
        return model[1].end();
    };
    // The fixed seed makes each run take the same moves, so a failing step number can be reached
    // again.
    std::mt19937 random(7);
    for (int step = 0; step < 4000; ++step) {
        GameNode* n = nodes[random() % nodes.size()].get();
        GameNode* m = nodes[random() % nodes.size()].get();
        const int p = int(random() % 2);
        int mp = 0;
        switch (random() % 5) {
        case 0:
            GameNode::addChild(n, parents[p]);
            remove(n);
            model[p].push_back(n);
            break;
        case 1:
            // Leaves out the two cases the tree refuses, a node beside itself and a sibling
            // without a parent, so the model may assume that the call succeeded.
            if (n != m && m->getParent()) {
                GameNode::insertBefore(n, m);
                remove(n);
                // The place of m is looked up only after n is erased, since erasing shifts what
                // follows. With n, x, m in the list, m moves from index 2 to index 1.
                auto it = where(m, mp);
                model[mp].insert(it, n);
            }
            break;
        case 2:
            if (n != m && m->getParent()) {
                GameNode::insertAfter(n, m);
                remove(n);
                auto it = where(m, mp) + 1;
                model[mp].insert(it, n);
            }
            break;
        case 3:
            if (n->getParent()) {
                GameNode::unlinkFromParent(n);
                n->release(); // the list's reference, taken back by unlinking
                remove(n);
            }
            break;
        default:
            if (n->getParent()) {
                // The flag is purged at once, so no flagged node is left for later steps. Both
                // parents are purged because n may be under either, and nodes still holds n
                // afterwards.
                n->setRemoved(true);
                GameNode::purgeRemovedNodes(parents[0]);
                GameNode::purgeRemovedNodes(parents[1]);
                remove(n);
            }
            break;
        }
        for (int q = 0; q < 2; ++q) {
            std::vector<GameNode*> walked;
            for (GameNode* c = parents[q]->getFirstChild(); c; c = c->getSibling())
                walked.push_back(c);
            ASSERT_EQ(walked, model[q]) << "step " << step;
            // The last child is checked apart from the walk, because appending relies on it: an
            // end left stale by a move would put the next node in the wrong place. It must be null
            // for an empty list.
            ASSERT_EQ(parents[q]->getLastChild(), model[q].empty() ? nullptr : model[q].back()) << "step " << step;
        }
    }
}
