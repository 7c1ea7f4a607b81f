/*
 * Drives an animation tree in frames of fixed milliseconds and checks the order, timing and
 * ownership of its modifiers. A tick returns a negative value while a step is busy and otherwise
 * the milliseconds left over, which go to the steps behind it in the same pass. The purge that
 * closes a frame takes out finished steps other than roots, and removed ones, and moves their
 * children into their place. A group runs its contents side by side before its children, while
 * add() on a root appends to the children directly.
 */
#include "ModifierTestSupport.h"

#include "scene/ModifierRoot.h"
#include "scene/ModifierVisible.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// Returns a fixed value from its first tick and is done when that value is not negative.
class FixedStep : public Modifier {
public:
    explicit FixedStep(int result) : m_Result(result) {}
    int tick(int) override
    {
        // Being done and the returned value have to agree, so a non-negative result finishes the
        // step before it is handed back.
        if (m_Result >= 0)
            finish();
        return m_Result;
    }

private:
    int m_Result;
};

std::vector<Modifier*> rawList(const ModifierList& list)
{
    std::vector<Modifier*> raw;
    for (const ModifierPtr& m : list)
        raw.push_back(m.get());
    return raw;
}

} // namespace

using ModifierTree = AnimTreeFixture;

TEST_F(ModifierTree, DelayChainHandsLeftoverTimeOnAndCollapsesForward)
{
    auto root = makeModifierRoot("Scene");
    tree->add(root);
    auto first = delay("a", 300);
    auto second = delay("b", 200);
    root->add(first);
    first->addAtEnd(second);

    EXPECT_EQ(frame(), -1);
    EXPECT_EQ(frame(), -1);
    EXPECT_EQ(frame(), -1); // the first ends with 0 ms left; the second starts with them
    // A negative log value is the time still to go: 300 - 100 gives "a 100->-200". The entry
    // "finish a" precedes "a 100->0" because the base tick calls finish() before the tick line is
    // written.
    EXPECT_EQ(events, (std::vector<std::string>{"start a", "a 100->-200", "a 100->-100", "finish a", "a 100->0",
                                                "start b", "b 0->-200"}));
    // The purge put the second delay into the slot the first one had, so the root again has one
    // child.
    ASSERT_EQ(root->getChildren().size(), 1u);
    EXPECT_EQ(root->getChildren()[0], second);
    EXPECT_FALSE(first->getParent());
    EXPECT_EQ(frame(), -1);
    EXPECT_EQ(frame(), 0);
    EXPECT_TRUE(root->getChildren().empty());
    ASSERT_EQ(tree->getChildren().size(), 1u); // roots stay
    EXPECT_TRUE(root->getIsDone());
    EXPECT_FALSE(root->getHasContents());
}

TEST_F(ModifierTree, TickProtocolResults)
{
    struct Case {
        const char* what;
        std::vector<int> children; // results of the children's first ticks
        int expected;
    };
    const Case cases[] = {
        {"all finish: the smallest leftover", {5, 0, 12}, 0},
        {"one still runs", {5, -1, 12}, -1},
        {"more than ms counts as ms", {500}, 100},
        {"no children", {}, 100},
    };
    for (const Case& c : cases) {
        auto parent = std::make_shared<ModifierRoot>("p");
        for (int result : c.children)
            parent->addAtEnd(std::make_shared<FixedStep>(result));
        // The second argument is the id of the pass. A child whose last tick id equals it is
        // skipped, so it must differ from the id the new children carry.
        EXPECT_EQ(parent->tickChildren(100, 1), c.expected) << c.what;
    }

    // A chain of three instant steps completes in one pass.
    auto parent = std::make_shared<ModifierRoot>("p");
    // appendAtEnd moves holder on to the step it has just added, so the delays hang below one
    // another and holder ends as the third. Steps of zero length use up nothing, which leaves the
    // full 40 ms.
    ModifierPtr holder = parent;
    for (int i = 0; i < 3; ++i)
        appendAtEnd(holder, std::make_shared<ModifierDelay>(0));
    EXPECT_EQ(parent->tickChildren(40, 1), 40);
    EXPECT_TRUE(holder->getIsDone());
}

TEST_F(ModifierTree, PausedBusyAndRemovedChildren)
{
    auto running = delay("run", 1000);
    auto paused = delay("paused", 100);
    auto removed = delay("removed", 100);
    tree->add(running);
    tree->add(paused);
    tree->add(removed);
    paused->setPaused(true);
    removed->setRemoved(true);
    EXPECT_EQ(frame(), -1);
    EXPECT_EQ(events, (std::vector<std::string>{"start run", "run 100->-900"}));
    EXPECT_EQ(tree->getChildren().size(), 2u); // the removed one is purged

    // A modifier added during a frame carries that frame's counter: it waits for the next pass.
    auto late = delay("late", 0);
    tree->add(late);
    EXPECT_EQ(late->getLastTickId(), tree->getTickCounter());
    // Repeating the pass under the same id skips the late step, and the result stays -1 because
    // unfinished steps remain.
    EXPECT_EQ(tree->tickChildren(10, tree->getTickCounter()), -1);
    EXPECT_FALSE(late->getIsDone());
    frame();
    // The zero delay ends in this frame, and the purge of the same frame may already have detached
    // it; either state passes.
    EXPECT_TRUE(late->getIsDone() || !late->getParent());

    // A paused tree does nothing at all.
    tree->setPaused(true);
    const int counter = tree->getTickCounter();
    events.clear();
    frame();
    EXPECT_EQ(tree->getTickCounter(), counter);
    EXPECT_TRUE(events.empty());
}

TEST_F(ModifierTree, RemoveChildSplicesGrandchildrenInPlace)
{
    auto parent = std::make_shared<ModifierRoot>("p");
    auto a = parent->addAtEnd(std::make_shared<Modifier>());
    auto b = parent->addAtEnd(std::make_shared<Modifier>());
    auto c = parent->addAtEnd(std::make_shared<Modifier>());
    auto g1 = b->addAtEnd(std::make_shared<Modifier>());
    auto g2 = b->addAtEnd(std::make_shared<Modifier>());
    EXPECT_TRUE(parent->removeChild(b.get()));
    // The two grandchildren take the slot of b between a and c, so the order of the neighbours is
    // kept.
    EXPECT_EQ(rawList(parent->getChildren()), (std::vector<Modifier*>{a.get(), g1.get(), g2.get(), c.get()}));
    EXPECT_EQ(g1->getParent(), parent);
    EXPECT_FALSE(parent->removeChild(b.get()));
}

TEST_F(ModifierTree, GroupRunsContentsSideBySideThenItsChildren)
{
    auto group = std::static_pointer_cast<ModifierGroup>(tree->addGroup("walk"));
    auto short300 = delay("c300", 300);
    auto long500 = delay("c500", 500);
    auto after = delay("after", 100);
    group->add(short300);
    group->add(long500);
    group->addAtEnd(after);
    for (int i = 0; i < 3; ++i)
        frame();
    // At 300 ms the short delay is done and purged, while the group waits for the 200 ms left in
    // the long one.
    EXPECT_EQ(rawList(group->getContents()), (std::vector<Modifier*>{long500.get()}));
    frame();
    events.clear();
    frame();
    // This frame reaches 500 ms, so the group ends with 0 ms over and its child starts in the same
    // pass with those 0 ms.
    EXPECT_EQ(events, (std::vector<std::string>{"finish c500", "c500 100->0", "start after", "after 0->-100"}));
    // The group left with its contents; its child took its place.
    EXPECT_EQ(rawList(tree->getChildren()), (std::vector<Modifier*>{after.get()}));
}

TEST_F(ModifierTree, GroupRemovalAndRemoveContents)
{
    auto group = std::static_pointer_cast<ModifierGroup>(tree->addGroup("g"));
    auto content = group->add(delay("content", 1000));
    auto sequel = group->addAtEnd(delay("sequel", 1000));
    frame();
    group->removeContents();
    EXPECT_FALSE(content->getParent());
    events.clear();
    frame();
    // With nothing left to wait for, the group ends without using any time, so the sequel gets the
    // full 100 ms.
    EXPECT_EQ(events, (std::vector<std::string>{"start sequel", "sequel 100->-900"}));

    // A removed group: contents and children stop, then the children move up and run.
    auto other = std::static_pointer_cast<ModifierGroup>(tree->addGroup("h"));
    auto stopped = other->add(delay("stopped", 1000));
    auto moved = other->addAtEnd(delay("moved", 1000));
    other->setRemoved(true);
    events.clear();
    frame();
    EXPECT_TRUE(std::find(events.begin(), events.end(), "start stopped") == events.end());
    EXPECT_EQ(moved->getParent().get(), tree.get());
    other.reset(); // the purge let go of the group, and the contents go with it
    // A step does not keep its parent alive, so the stopped step reports no parent once the last
    // reference to the group is gone.
    EXPECT_FALSE(stopped->getParent());
}

TEST_F(ModifierTree, FindByNameFindsGroupsAndRootsOnly)
{
    auto scene = tree->add(makeModifierRoot("Scene A"));
    auto outer = scene->addGroup("outer");
    auto inner = outer->addGroup("inner");
    auto plain = inner->add(std::make_shared<Modifier>());
    plain->setName("plain");
    EXPECT_EQ(tree->findByName("Scene A"), scene);
    EXPECT_EQ(tree->findByName("inner"), inner);
    EXPECT_EQ(tree->findByName("Animation Tree"), tree);
    EXPECT_FALSE(tree->findByName("plain"));
    scene->setRemoved(true);
    EXPECT_FALSE(tree->findByName("Scene A"));
    EXPECT_EQ(tree->findByName("outer"), outer); // a removed root's children are still searched
}

TEST_F(ModifierTree, CompleteFinishesContentsBeforeTheirSequels)
{
    auto group = tree->addGroup("intro");
    for (const char* name : {"1", "2", "3"}) {
        auto content = group->add(delay(std::string("c") + name, 1000));
        content->addAtEnd(delay(std::string("s") + name, 1000));
    }
    completeModifier(findAnimation("intro"));
    // No frame has run, so there is no "start" entry: completion finishes waiting steps directly
    // and goes down through the sequel of one content before it turns to the next content.
    EXPECT_EQ(events,
              (std::vector<std::string>{"finish c1", "finish s1", "finish c2", "finish s2", "finish c3", "finish s3"}));
    EXPECT_FALSE(group->getState() & Modifier::kDone); // the group itself is not finished
    frame();
    frame();
    EXPECT_TRUE(tree->getChildren().empty());
    completeModifier(findAnimation("no such name")); // nothing found, nothing done
}

TEST_F(ModifierTree, CancelFirstAgainstCancelAll)
{
    auto a = tree->addGroup("walk");
    auto b = tree->addGroup("walk");
    cancelModifier(findAnimation("walk"));
    EXPECT_TRUE(a->isRemoved());
    EXPECT_FALSE(b->isRemoved());
    auto c = tree->addGroup("walk");
    cancelAnimationsNamed("walk");
    EXPECT_TRUE(b->isRemoved());
    EXPECT_TRUE(c->isRemoved());
    frame();
    EXPECT_TRUE(tree->getChildren().empty());
}

TEST_F(ModifierTree, PurgeOptionsAndCancelledModifiers)
{
    auto outer = tree->addGroup("outer");
    auto inner = outer->addGroup("inner");
    auto step = inner->add(std::make_shared<ModifierDelay>(0));
    inner->add(delay("long", 1000));
    // The option reaches the nearest enclosing group: inner is cancelled although "long" has time
    // left, and outer is untouched.
    step->setOptions(Modifier::cancelGroupWhenDone);
    frame();
    EXPECT_TRUE(inner->isRemoved());
    EXPECT_FALSE(outer->isRemoved());
    frame();
    EXPECT_FALSE(inner->getParent());

    SmartPtr<GameNode> node(new DyingNode("n"));
    auto remover = tree->add(std::make_shared<ModifierDelay>(0));
    remover->setClientNode(node);
    remover->setOptions(Modifier::removeClientWhenDone);
    frame();
    EXPECT_TRUE(node->isRemoved());

    // A cancelled modifier's successor moves up and runs.
    auto cancelled = tree->add(delay("cancelled", 1000));
    auto next = cancelled->addAtEnd(delay("next", 1000));
    cancelled->setRemoved(true);
    events.clear();
    frame();
    EXPECT_TRUE(events.empty());
    // Unlike the successor of a finished step, that of a cancelled one does not run in the same
    // frame: the purge moves it up after the pass, and the next pass starts it with the full 100
    // ms.
    EXPECT_EQ(next->getParent().get(), tree.get());
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{"start next", "next 100->-900"}));
}

TEST_F(ModifierTree, ADyingClientIsLetGoAndItsModifierCancelled)
{
    auto group = tree->addGroup("g");
    SmartPtr<GameNode> node(new DyingNode("hero"));
    SmartPtr<GameNode> other(new DyingNode("other"));
    auto onHero = group->add(delay("hero", 1000));
    auto sibling = group->add(delay("sibling", 1000));
    auto afterHero = onHero->addAtEnd(delay("after", 100));
    onHero->setClientNode(node);
    sibling->setClientNode(other);
    frame();
    node.reset(); // the last reference: the node dies while its modifier runs
    // The node's destructor tells the tree, so the step is marked removed at once, before another
    // frame runs. This works because a modifier does not keep its client alive.
    EXPECT_TRUE(onHero->isRemoved());
    EXPECT_FALSE(onHero->lockClient());
    EXPECT_FALSE(sibling->isRemoved());
    EXPECT_EQ(sibling->lockClient(), other);
    events.clear();
    frame();
    // The sibling has used two frames, 1000 - 200 = 800 ms to go, and the successor of the
    // cancelled step waits for the next pass.
    EXPECT_EQ(events, (std::vector<std::string>{"sibling 100->-800"}));
    EXPECT_EQ(afterHero->getParent(), group);
    frame();
    EXPECT_EQ(afterHero->lockClient(), SmartPtr<GameNode>()); // the group has no client to inherit

    // A group whose own client dies is cancelled with its contents.
    SmartPtr<GameNode> owner(new DyingNode("owner"));
    auto owned = tree->addGroup("owned");
    owned->setClientNode(owner);
    auto inside = owned->add(delay("inside", 1000));
    owner.reset();
    EXPECT_TRUE(owned->isRemoved());
    // The content is not marked itself; it stops because its group no longer runs.
    EXPECT_FALSE(inside->isRemoved());
}

TEST_F(ModifierTree, ContentsInheritTheGroupsClient)
{
    SmartPtr<GameNode> node(new DyingNode("n"));
    auto group = tree->addGroup("g");
    group->setClientNode(node);
    auto step = group->add(delay("x", 1000))->addAtEnd(std::make_shared<ModifierDelay>(1000));
    auto inner = group->add(std::make_shared<ModifierDelay>(50));
    frame();
    // The step took over the group's client when it started and, being 50 ms long, has already
    // ended in this 100 ms frame.
    EXPECT_EQ(inner->lockClient(), node);
}

TEST_F(ModifierTree, ScriptReachableMisuseIsALoggedNoOp)
{
    // also without a parent.
    auto lone = std::make_shared<Modifier>();
    auto sibling = std::make_shared<Modifier>();
    // also() hands back its argument although nothing was attached, so a chained call still has an
    // object to work on.
    EXPECT_EQ(lone->also(sibling), sibling);
    EXPECT_FALSE(sibling->getParent());
    EXPECT_TRUE(loggedSomething("also"));

    // A modifier below itself or below its own descendant.
    auto top = tree->add(std::make_shared<Modifier>());
    auto middle = top->addAtEnd(std::make_shared<Modifier>());
    auto bottom = middle->addGroup("bottom");
    logged.clear();
    top->addAtEnd(top);
    bottom->add(top);
    middle->also(top);
    bottom->addAtEnd(middle);
    middle->also(middle);
    // The five refused calls leave one message each and the links as they were. also() belongs
    // here too: middle->also(top) would put top beside middle, that is, below top itself.
    EXPECT_EQ(logged.size(), 5u);
    EXPECT_EQ(top->getParent().get(), tree.get());
    EXPECT_EQ(middle->getParent(), top);
    EXPECT_EQ(bottom->getParent(), middle);
    frame(); // the tree is still a tree: the pass ends

    // Sequencing before beginning, and an empty block.
    logged.clear();
    SmartPtr<GameNode> node(new DyingNode("n"));
    auto orphan = std::make_shared<ModifierDelay>(10);
    tree->addToAnimation(node, orphan, 10);
    EXPECT_FALSE(orphan->getParent());
    tree->beginSimultaneous();
    tree->endSimultaneous(node);
    EXPECT_FALSE(tree->isBlockOpen());
    // One message comes from the step added without a sequence, the other from the empty block.
    EXPECT_EQ(logged.size(), 2u);
}

TEST_F(ModifierTree, MovingAModifierKeepsItsSequence)
{
    auto a = tree->addGroup("a");
    auto b = tree->addGroup("b");
    auto moved = a->add(std::make_shared<ModifierDelay>(100));
    auto sequel = moved->addAtEnd(std::make_shared<ModifierDelay>(100));
    b->add(moved);
    EXPECT_FALSE(a->getHasContents());
    EXPECT_EQ(moved->getParent(), b);
    // Unlike removeChild(), which leaves the grandchildren with the old parent, a move takes the
    // sequel along.
    EXPECT_EQ(rawList(moved->getChildren()), (std::vector<Modifier*>{sequel.get()}));
    EXPECT_EQ(sequel->getParent(), moved);
}

TEST_F(ModifierTree, SimultaneousBlockEndsAfterItsLongestStep)
{
    SmartPtr<GameNode> node(new DyingNode("n"));
    auto animation = tree->addGroup("anim");
    tree->beginSequence("seq", animation);
    tree->beginSimultaneous();
    tree->addToAnimation(node, delay("300", 300), 300);
    tree->addToAnimation(node, delay("800", 800), 800);
    tree->addToAnimation(node, delay("500", 500), 500);
    tree->endSimultaneous(node);
    auto closing = std::dynamic_pointer_cast<ModifierDelay>(tree->getCurrentStep());
    ASSERT_TRUE(closing);
    EXPECT_EQ(closing->getName(), "endSimultaneousAnimation");
    // The block is closed by a delay as long as its longest step, 800 out of 300, 800 and 500, so
    // what is added next waits until the three have ended.
    EXPECT_EQ(closing->getRemaining(), 800);
    tree->addToAnimation(node, delay("next", 100), 100);
    for (int i = 0; i < 7; ++i)
        frame();
    EXPECT_TRUE(std::find(events.begin(), events.end(), "start next") == events.end());
    frame(); // 800 ms after the block began
    EXPECT_TRUE(std::find(events.begin(), events.end(), "next 0->-100") != events.end());
}

TEST_F(ModifierTree, DelaysAndVisibility)
{
    auto d = std::make_shared<ModifierDelay>(500);
    // 500 - 200 leaves 300 ms to go, then 100; the third tick overshoots by 600 - 500 = 100 ms,
    // which come back as left over.
    EXPECT_EQ(d->tick(200), -300);
    EXPECT_EQ(d->tick(200), -100);
    EXPECT_EQ(d->tick(200), 100);
    EXPECT_TRUE(d->getIsDone());
    EXPECT_EQ(std::make_shared<ModifierDelay>(-20)->getRemaining(), 0);

    auto named = std::make_shared<ModifierDelay>(250);
    named->setName("wait");
    EXPECT_NE(named->describe().find("\"wait\"; for 250 ms to go; "), std::string::npos);

    // Waiting for another modifier: ends in the tick after it is gone.
    auto waiter = std::make_shared<ModifierDelay>();
    {
        auto waited = std::make_shared<Modifier>();
        // The waiter does not keep the other step alive, so leaving this scope is what ends the
        // wait. The tick after that uses no time and passes its whole 30 ms on.
        waiter->waitFor(waited);
        EXPECT_EQ(waiter->tick(30), -1);
    }
    EXPECT_EQ(waiter->tick(30), 30);

    SmartPtr<GameNode> node(new DyingNode("n"));
    auto toggles = tree->add(makeModifierVisible(2));
    toggles->setClientNode(node);
    // addAtEnd returns the step it added, so the client is set on the second toggle and not on the
    // first.
    toggles->addAtEnd(makeModifierVisible(2))->setClientNode(node);
    auto hide = toggles->getChildren()[0]->addAtEnd(makeModifierVisible(0));
    hide->setClientNode(node);
    frame();
    EXPECT_FALSE(node->isVisible()); // flip, flip, hide
    EXPECT_TRUE(hide->getIsDone());
    auto show = makeModifierVisible(1);
    show->setClientNode(node);
    // finish() applies the visibility even without a tick, so completing an animation early leaves
    // the node in its end state.
    show->finish();
    EXPECT_TRUE(node->isVisible());
}

namespace {

// Runs a hook in its tick and stays busy; notes its ticks.
class HookStep : public Modifier {
public:
    HookStep(std::vector<std::string>& journal, std::string tag) : m_Journal(journal), m_Tag(std::move(tag)) {}
    int tick(int) override
    {
        m_Journal.push_back(m_Tag);
        if (hook)
            hook();
        return -1;
    }
    std::function<void()> hook;

private:
    std::vector<std::string>& m_Journal;
    std::string m_Tag;
};

} // namespace

// The pass copies no list while nothing changes one; a hook that moves, drops or adds modifiers
// still leaves the pass ticking each modifier the list held when it began, once, in that order.
TEST_F(ModifierTree, AHookThatChangesTheListsStillTicksEveryModifierOnceAsTheListStood)
{
    std::vector<std::string> ticks;
    auto root = makeModifierRoot("Scene");
    tree->add(root);
    auto a = std::make_shared<HookStep>(ticks, "a");
    auto b = std::make_shared<HookStep>(ticks, "b");
    auto c = std::make_shared<HookStep>(ticks, "c");
    root->add(a);
    root->add(b);
    root->add(c);
    frame();
    EXPECT_EQ(ticks, (std::vector<std::string>{"a", "b", "c"}));

    ticks.clear();
    // Watches b without owning it, so the test can tell when the pass has let go of it.
    std::weak_ptr<Modifier> bGone = b;
    bool once = true;
    a->hook = [&] {
        // b leaves and nothing else holds it; a new one comes and waits for the next pass.
        if (!once)
            return;
        // The hook runs again in the third frame, when b is already null; the flag keeps it from
        // using b a second time.
        once = false;
        b->detachFromParent();
        // This drops the last outside reference while the pass is running. The pass has to hold b
        // itself until its turn has come, and must release it before the frame ends.
        b.reset();
        root->add(std::make_shared<HookStep>(ticks, "new"));
    };
    frame();
    EXPECT_EQ(ticks, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(bGone.expired());
    ticks.clear();
    frame();
    EXPECT_EQ(ticks, (std::vector<std::string>{"a", "c", "new"}));
}
