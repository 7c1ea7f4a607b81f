#include "app/FrameTasks.h"
#include "render/Fans_t.h"
#include "render/Graphics.h"
#include "render/recording/RecordingRenderer.h"
#include "scene/AnimTree.h"
#include "scene/GameTree.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierGroup.h"
#include "scene/Sprite.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace VQ2;

namespace {

using WalkJournal = std::vector<std::string>;

// A node that notes its ticks and draws, and what the drawing context held when it drew.
class WalkNode : public GameNode {
public:
    WalkNode(const std::string& name, WalkJournal& journal) : GameNode(name), m_Journal(journal) {}

    void tick(int ms) override
    {
        m_Journal.push_back("tick " + getName() + " " + std::to_string(ms));
        if (onTick)
            onTick();
    }
    void draw(Graphics& graphics) override
    {
        m_Journal.push_back("draw " + getName());
        const Matrix3x3* top = graphics.getTopTransform();
        drawnAt = top ? PointF(top->m02, top->m12) : PointF(0.0f, 0.0f);
        hadTransform = top != nullptr;
        clipDepth = graphics.getClipDepth();
        if (fill)
            graphics.fillRect(RectangleF(0.0f, 0.0f, 10.0f, 10.0f));
        if (onDraw)
            onDraw();
    }
    const std::shared_ptr<Fans_t>& getClipShape() const override { return clip; }

    std::function<void()> onTick;
    std::function<void()> onDraw;
    std::shared_ptr<Fans_t> clip;
    bool fill = false;
    PointF drawnAt;
    bool hadTransform = false;
    size_t clipDepth = 0;

private:
    WalkJournal& m_Journal;
};

// A node whose own tick calls the plain one first, as a subclass may.
class PlainFirstTickNode : public GameNode {
public:
    void tick(int ms) override
    {
        GameNode::tick(ms);
        ticks.push_back(ms);
    }
    std::vector<int> ticks;
};

class FrameTasksTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(renderer.createDevice(), 0); }

    WalkNode* node(GameNode* parent, const std::string& name, float x = 0.0f, float y = 0.0f)
    {
        auto* n = new WalkNode(name, journal);
        n->setLocation(x, y);
        GameNode::addChild(n, parent);
        return n;
    }

    WalkJournal journal;
    SmartPtr<GameTree> tree{new GameTree()};
    RecordingRenderer renderer;
};

// Stands in for drawing attributes: the render flags, the colour and a transform.
struct FakeSettings {
    uint32_t m_RenderFlags = 0x2C00;
    Color m_Color;
    Matrix3x3 m_Transform;
    bool transformed = false;
    bool hasTransform() const { return transformed; }
    uint32_t getRenderFlags() const { return m_RenderFlags; }
    const Color& getColor() const { return m_Color; }
    const Matrix3x3& getTransformMatrix() const { return m_Transform; }
};

} // namespace

TEST_F(FrameTasksTest, TickWalkVisitsParentsFirstAndSkipsSuspendedAndRemovedSubtrees)
{
    WalkNode* a = node(tree.get(), "a");
    node(a, "a1");
    WalkNode* b = node(tree.get(), "b");
    node(b, "b1");
    WalkNode* c = node(tree.get(), "c");
    node(c, "c1");
    node(tree.get(), "d");
    b->setSuspended(true);
    c->setRemoved(true);
    c->setVisible(false);
    TaskTickUpdate task(nullptr, tree);
    task.run(16);
    EXPECT_EQ(journal, (WalkJournal{"tick a 16", "tick a1 16", "tick d 16"}));

    journal.clear();
    tree->setSuspended(true);
    task.run(16);
    EXPECT_TRUE(journal.empty()) << "a suspended root stops the whole walk";
}

TEST_F(FrameTasksTest, TickWalkPassesOverPlainSubtreesButFindsEveryNodeWithWorkInThem)
{
    auto plain = [](GameNode* parent) {
        auto* n = new GameNode();
        GameNode::addChild(n, parent);
        return n;
    };
    GameNode* outer = plain(tree.get());
    GameNode* inner = plain(outer);
    WalkNode* worker = node(inner, "worker");
    GameNode* quiet = plain(tree.get());
    plain(quiet);
    GameNode::addChild(new Sprite(0.0f, 0.0f, nullptr), quiet);
    auto* plainFirst = new PlainFirstTickNode();
    GameNode::addChild(plainFirst, outer);
    TaskTickUpdate task(nullptr, tree);
    task.run(16);
    task.run(16);
    EXPECT_EQ(journal, (WalkJournal{"tick worker 16", "tick worker 16"}));
    EXPECT_EQ(plainFirst->ticks, (std::vector<int>{16, 16})) << "its own tick may do more than the plain one";
    EXPECT_EQ(tree->getTickerCount(), 2) << "plain nodes and sprites have nothing to tick once looked at";
    EXPECT_EQ(quiet->getTickerCount(), 0);
    GameNode::unlinkFromParent(plainFirst);
    plainFirst->release();

    // Moved deep into the quiet subtree: the counts and the walk follow it.
    GameNode::addChild(worker, quiet->getFirstChild());
    EXPECT_EQ(outer->getTickerCount(), 0);
    EXPECT_EQ(quiet->getTickerCount(), 1);
    journal.clear();
    task.run(8);
    EXPECT_EQ(journal, (WalkJournal{"tick worker 8"}));
    quiet->setSuspended(true);
    journal.clear();
    task.run(8);
    EXPECT_TRUE(journal.empty()) << "a suspended ancestor still stops it";
    quiet->setSuspended(false);

    // A new plain node is looked at once; a dropped subtree takes its count with it.
    plain(inner);
    EXPECT_EQ(outer->getTickerCount(), 1);
    task.run(8);
    EXPECT_EQ(outer->getTickerCount(), 0);
    GameNode::removeAllChildren(quiet);
    EXPECT_EQ(tree->getTickerCount(), 0);
    journal.clear();
    task.run(8);
    EXPECT_TRUE(journal.empty());
}

TEST_F(FrameTasksTest, HooksMayUnlinkOrDropTheirOwnNode)
{
    WalkNode* a = node(tree.get(), "a");
    WalkNode* b = node(tree.get(), "b");
    node(b, "b1");
    node(tree.get(), "c");
    // b takes itself out of the tree and lets go of the tree's reference: the walk's own hold
    // keeps it alive to the end of its turn.
    b->onTick = [b] {
        GameNode::unlinkFromParent(b);
        b->release();
    };
    a->onTick = [a] { a->setRemoved(true); };
    TaskTickUpdate task(nullptr, tree);
    task.run(10);
    EXPECT_EQ(journal, (WalkJournal{"tick a 10", "tick b 10", "tick b1 10", "tick c 10"}));
    journal.clear();
    task.run(10);
    EXPECT_EQ(journal, (WalkJournal{"tick c 10"}));

    TaskPurge purge(tree, nullptr);
    purge.run(10);
    EXPECT_EQ(tree->getFirstChild()->getName(), "c");
    EXPECT_EQ(tree->getFirstChild()->getSibling(), nullptr);
}

TEST_F(FrameTasksTest, NodesMovedDuringTheWalkAreTickedOnceInTheOrderTheWalkFound)
{
    // A hook that moves its own node to the front (last child), to the back (first child) or
    // past its next sibling, or adds a new sibling; every node found in the list is ticked
    // exactly once, in the order found, and the new one waits for the next frame.
    struct Case {
        const char* name;
        std::function<void(WalkNode*)> move; // run by b's hook
        WalkJournal expected;
    };
    const WalkJournal all{"tick a 1", "tick b 1", "tick c 1", "tick d 1"};
    const Case cases[] = {
        {"brought to front", [](WalkNode* b) { GameNode::addChild(b, b->getParent()); }, all},
        {"sent to back", [](WalkNode* b) { GameNode::insertBefore(b, b->getParent()->getFirstChild()); }, all},
        {"moved past the next sibling", [](WalkNode* b) { GameNode::insertAfter(b, b->getSibling()); }, all},
        {"adds a sibling", [this](WalkNode* b) { node(b->getParent(), "e"); }, all},
    };
    for (const Case& c : cases) {
        tree = new GameTree();
        node(tree.get(), "a");
        WalkNode* b = node(tree.get(), "b");
        node(tree.get(), "c");
        node(tree.get(), "d");
        bool moved = false;
        b->onTick = [&, b] {
            if (!moved)
                c.move(b);
            moved = true;
        };
        journal.clear();
        TaskTickUpdate(nullptr, tree).run(1);
        EXPECT_EQ(journal, c.expected) << c.name;
    }
}

TEST_F(FrameTasksTest, ALinkChangedDeepInTheWalkKeepsEveryOuterListAsFound)
{
    // A grandchild's hook drops its uncle and its own parent's later sibling, and adds a node at
    // each level: every level still ticks the nodes it found, dropped ones included, once.
    WalkNode* a = node(tree.get(), "a");
    WalkNode* a1 = node(a, "a1");
    WalkNode* a1x = node(a1, "a1x");
    node(a1, "a1y");
    WalkNode* a2 = node(a, "a2");
    WalkNode* b = node(tree.get(), "b");
    bool done = false;
    a1x->onTick = [&] {
        if (done)
            return;
        done = true;
        for (WalkNode* gone : {b, a2}) {
            GameNode::unlinkFromParent(gone);
            gone->release();
        }
        node(tree.get(), "new top");
        node(a, "new in a");
        node(a1, "new in a1");
    };
    TaskTickUpdate(nullptr, tree).run(5);
    EXPECT_EQ(journal, (WalkJournal{"tick a 5", "tick a1 5", "tick a1x 5", "tick a1y 5", "tick a2 5", "tick b 5"}));
}

TEST_F(FrameTasksTest, RenderWalkPushesTranslationsClipsAndPopsThemAgain)
{
    WalkNode* parent = node(tree.get(), "parent", 100.0f, 50.0f);
    WalkNode* kid = node(parent, "kid", 5.0f, 0.0f);
    WalkNode* grandkid = node(kid, "grandkid");
    WalkNode* tiny = node(tree.get(), "tiny", 0.0005f, 0.0f);
    WalkNode* tinyKid = node(tiny, "tinyKid");
    WalkNode* moved = node(tree.get(), "moved", 0.0f, 0.002f);
    WalkNode* movedKid = node(moved, "movedKid");
    WalkNode* hidden = node(tree.get(), "hidden");
    node(hidden, "hiddenKid");
    hidden->setVisible(false);
    node(tree.get(), "removed")->setRemoved(true);
    parent->clip = std::make_shared<Fans_t>();
    parent->clip->setRectangle(RectangleF(0.0f, 0.0f, 300.0f, 300.0f));
    grandkid->fill = true;

    TaskRender task(tree, &renderer);
    task.run(16);
    EXPECT_EQ(journal, (WalkJournal{"draw parent", "draw kid", "draw grandkid", "draw tiny", "draw tinyKid",
                                    "draw moved", "draw movedKid"}));
    EXPECT_FALSE(parent->hadTransform) << "a node's own push is for its children only";
    EXPECT_FLOAT_EQ(kid->drawnAt.x, 100.0f);
    EXPECT_FLOAT_EQ(grandkid->drawnAt.x, 105.0f);
    EXPECT_FLOAT_EQ(grandkid->drawnAt.y, 50.0f);
    EXPECT_EQ(parent->clipDepth, tiny->clipDepth + 1) << "the clip covers the node itself";
    EXPECT_EQ(kid->clipDepth, parent->clipDepth) << "and its subtree";
    EXPECT_FALSE(tinyKid->hadTransform) << "offsets within 0.001 push nothing";
    EXPECT_TRUE(movedKid->hadTransform);
    EXPECT_FALSE(tiny->hadTransform) << "the translation was popped after the subtree";
    EXPECT_EQ(renderer.presents, 1);
    EXPECT_FALSE(renderer.draws.empty());
}

TEST_F(FrameTasksTest, RenderWalkFollowsTheLinksThatEachDrawLeaves)
{
    // The walk looks ahead along the list; a draw that drops the next sibling or adds one at the
    // end is still followed as the links stand after it.
    WalkNode* a = node(tree.get(), "a");
    WalkNode* b = node(tree.get(), "b");
    node(tree.get(), "c");
    node(tree.get(), "d");
    a->onDraw = [&, b] {
        GameNode::unlinkFromParent(b);
        b->release();
        node(tree.get(), "e");
    };
    TaskRender task(tree, &renderer);
    task.run(16);
    EXPECT_EQ(journal, (WalkJournal{"draw a", "draw c", "draw d", "draw e"}));
}

TEST_F(FrameTasksTest, RenderTaskResetsALostDeviceAndPresentsOnlyWhatWasDrawn)
{
    node(tree.get(), "empty");
    renderer.deviceLost = true;
    const int resets = renderer.resets;
    TaskRender task(tree, &renderer);
    task.run(16);
    EXPECT_GT(renderer.resets, resets);
    EXPECT_EQ(renderer.presents, 0) << "nothing drawn, nothing presented";

    TaskRender without(tree, nullptr);
    without.run(16);
}

TEST_F(FrameTasksTest, DrawingAttributesPassOnWhatTheirFlagsSay)
{
    struct Case {
        uint32_t flags;
        Color color;
        bool transformed;
        bool pushesTransform;
        bool pushesColor;
        Color expected; // the colour the children inherit
    };
    const Color white;
    const Color tinted(0.5f, 0.25f, 1.0f, 1.0f);
    const Case cases[] = {
        {0x2C00, white, false, false, false, white},                 // defaults, nothing to pass
        {0x2C00, tinted, true, true, true, Color(0.5f, 1, 1, 1)},    // alpha alone
        {0x2E00, tinted, false, false, true, tinted},                // colour and alpha
        {0x2A00, tinted, false, false, true, Color(1, 0.25f, 1, 1)}, // colour without alpha
        {0x2A00, Color(0.5f, 1, 1, 1), false, false, false, white},  // only alpha differs
        {0x2000, tinted, true, false, false, white},                 // nothing passed on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.flags);
        std::shared_ptr<Graphics> g = renderer.getWindowGraphics();
        g->begin();
        g->reset();
        FakeSettings settings;
        settings.m_RenderFlags = c.flags;
        settings.m_Color = c.color;
        settings.transformed = c.transformed;
        settings.m_Transform.m02 = 7.0f;
        const TaskRender::ChildPushes pushed = TaskRender::pushSettingsForChildren(*g, settings);
        EXPECT_EQ(pushed.transform, c.pushesTransform);
        EXPECT_EQ(pushed.color, c.pushesColor);
        EXPECT_EQ(g->getTopTransform() != nullptr, c.pushesTransform);
        const Color inherited = g->getCurrentColor();
        EXPECT_FLOAT_EQ(inherited.a, c.expected.a);
        EXPECT_FLOAT_EQ(inherited.r, c.expected.r);
        EXPECT_FLOAT_EQ(inherited.g, c.expected.g);
        if (pushed.color)
            g->popColor();
        if (pushed.transform)
            g->popTransform();
        g->end();
    }
}

TEST_F(FrameTasksTest, PurgeTaskTakesRemovedNodesOut)
{
    WalkNode* a = node(tree.get(), "a");
    node(tree.get(), "b")->setRemoved(true);
    a->setRemoved(true);
    node(tree.get(), "c");
    TaskPurge task(tree, nullptr);
    task.run(16);
    ASSERT_NE(tree->getFirstChild(), nullptr);
    EXPECT_EQ(tree->getFirstChild()->getName(), "c");
    EXPECT_EQ(tree->getFirstChild()->getSibling(), nullptr);
    TaskPurge empty(nullptr, nullptr);
    empty.run(16);
}

// The purge skips its walk while no node is marked removed, so the count of marks must follow
// every way a mark is set or goes: a missed mark would leave a removed node in the tree.
TEST_F(FrameTasksTest, PurgeFindsEveryMarkWhicheverWayMarksComeAndGo)
{
    ASSERT_FALSE(GameNode::anyMarkedRemoved());
    TaskPurge task(tree, nullptr);
    WalkNode* parent = node(tree.get(), "parent");
    WalkNode* deep = node(node(parent, "middle"), "deep");

    deep->setRemoved(true);
    deep->setRemoved(true); // a second mark counts once
    EXPECT_TRUE(GameNode::anyMarkedRemoved());
    deep->setRemoved(false);
    EXPECT_FALSE(GameNode::anyMarkedRemoved());
    deep->setRemoved(true);
    deep->reset();
    EXPECT_FALSE(GameNode::anyMarkedRemoved());

    // A marked node destroyed outside any tree takes its mark with it.
    {
        SmartPtr<GameNode> loose(new GameNode("loose"));
        loose->setRemoved(true);
        EXPECT_TRUE(GameNode::anyMarkedRemoved());
    }
    EXPECT_FALSE(GameNode::anyMarkedRemoved());

    // A mark deep in the tree is purged, and the purge clears the count.
    deep->setRemoved(true);
    task.run(16);
    EXPECT_EQ(parent->getFirstChild()->getFirstChild(), nullptr);
    EXPECT_FALSE(GameNode::anyMarkedRemoved());

    // A marked subtree dropped whole by its parent's removal leaves no mark behind.
    parent->getFirstChild()->setRemoved(true);
    parent->setRemoved(true);
    task.run(16);
    EXPECT_EQ(tree->getFirstChild(), nullptr);
    EXPECT_FALSE(GameNode::anyMarkedRemoved());
}

namespace {

// Ends in its first tick by setting its state bit directly, as many kinds do.
class EndsAtOnce : public Modifier {
public:
    int tick(int ms) override
    {
        m_State |= kDone;
        return ms;
    }
};

} // namespace

// The purge walks the animation tree only after something in it ended, was removed or moved: each
// way of ending must tell it, or a finished modifier would stay in the tree.
TEST_F(FrameTasksTest, TheAnimationPurgeRunsAfterEveryWayAModifierEndsAndOnlyThen)
{
    auto anim = std::make_shared<AnimTree>();
    TaskPurge task(nullptr, anim);
    const auto frame = [&] {
        anim->frameStep(16);
        task.run(16);
    };
    auto root = makeModifierRoot("scene");
    anim->add(root);
    auto running = std::make_shared<ModifierDelay>(100000);
    root->add(running);
    frame();
    frame();
    // Nothing ended: the next purge has nothing to do and is skipped.
    anim->frameStep(16);
    EXPECT_FALSE(Modifier::takePurgeWork());

    const auto purgedAway = [&](const ModifierPtr& m) {
        frame();
        return !m->getParent();
    };
    auto ends = std::make_shared<EndsAtOnce>();
    root->add(ends);
    EXPECT_TRUE(purgedAway(ends));

    auto cancelled = std::make_shared<ModifierDelay>(100000);
    root->add(cancelled);
    frame();
    cancelled->setRemoved(true);
    EXPECT_TRUE(purgedAway(cancelled));

    auto finished = std::make_shared<ModifierDelay>(100000);
    root->add(finished);
    frame();
    finished->finish();
    EXPECT_TRUE(purgedAway(finished));

    // A group is done once its contents are gone, also when its last one moves elsewhere.
    auto emptyGroup = root->add(std::make_shared<ModifierGroup>("empty"));
    EXPECT_TRUE(purgedAway(emptyGroup));
    auto group = root->add(std::make_shared<ModifierGroup>("holds"));
    auto content = group->add(std::make_shared<ModifierDelay>(100000));
    frame();
    ASSERT_TRUE(group->getParent());
    running->addAtEnd(content);
    EXPECT_TRUE(purgedAway(group));
    EXPECT_EQ(content->getParent(), running);
    ASSERT_EQ(root->getChildren().size(), 1u);
}
