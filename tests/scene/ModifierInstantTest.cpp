/*
 * Drives modifiers that act in one moment, plus a text that gains dots over time, and checks when
 * they act and how much time they hand on. Some tests place the modifier in the tree and advance
 * it with frame(), others call tick() or finish() on it directly. What happened is read from
 * records such as the events list, call counters and the texts a TextNode collects. Several tests
 * also check that a modifier whose node is gone or absent still finishes.
 */
#include "ModifierTestSupport.h"

#include "scene/ModifierAlpha.h"
#include "scene/ModifierFunction.h"
#include "scene/ModifierGuiEvent.h"
#include "scene/ModifierObsolete.h"
#include "scene/ModifierTextDots.h"
#include "scene/Sprite.h"
#include "scene/iTextLabel.h"

using namespace VQ2;
using namespace VQ2Test;

namespace {

// A node that shows a text, as labels do.
class TextNode : public GameNode, public iTextLabel {
public:
    void setText(const UTF8String& text) override { shown.push_back(text.bytes()); }
    std::vector<std::string> shown;
};

} // namespace

using InstantModifiers = AnimTreeFixture;

TEST_F(InstantModifiers, FunctionRunsWhenItsSequenceReachesItAndPassesTheTimeOn)
{
    SmartPtr<Sprite> sprite(new Sprite());
    int calls = 0;
    auto fade = makeModifierAlphaFromTo(sprite.get(), 1.0f, 0.0f, 300);
    tree->add(fade)
        ->addAtEnd(makeModifierFunction(sprite,
                                        [&] {
                                            ++calls;
                                            events.push_back("called at alpha " + std::to_string(sprite->getAlpha()));
                                        }))
        ->addAtEnd(delay("after", 500));
    // The fade needs 300 ms, so the function still waits after 250; the next 100 end the fade with
    // 50 left over.
    frame(250);
    EXPECT_EQ(calls, 0);
    frame(100);
    // The function uses no time itself: the delay starts in the same frame with those 50 ms and
    // returns 50 - 500 = -450.
    EXPECT_EQ(events, (std::vector<std::string>{"called at alpha 0.000000", "start after", "after 50->-450"}));

    // Finishing twice calls once; an empty callable is not called; no node, no client.
    auto once = makeModifierFunction(SmartPtr<GameNode>(), [&] { ++calls; });
    EXPECT_FALSE(once->lockClient());
    once->finish();
    once->finish();
    EXPECT_EQ(calls, 2);
    makeModifierFunction(sprite, ModifierFunction::Function())->finish();
}

TEST_F(InstantModifiers, BoundFunctionsReachTheirNodeOnlyWhileItLives)
{
    SmartPtr<Sprite> sprite(new Sprite());
    auto turn = createModifierFunctionBound(sprite, 1.25f);
    // Set after the modifier was made, so reading 1.25 shows that the value is applied on finish,
    // not on creation.
    sprite->setRotation(3.0f);
    turn->finish();
    EXPECT_FLOAT_EQ(sprite->getRotation(), 1.25f);

    auto show = createModifierFunctionBound2(sprite, &Sprite::setFrame, 2);
    auto late = createModifierFunctionBound2(sprite, &Sprite::setFrame, 3);
    EXPECT_EQ(show->lockClient(), sprite);
    show->finish();
    EXPECT_EQ(sprite->getFrame(), 2);
    // The modifiers do not keep the sprite alive, so it goes here while late still has frame 3 to
    // set.
    sprite = SmartPtr<Sprite>();
    late->finish(); // the node is gone: nothing is called
    EXPECT_TRUE(late->getIsDone());
}

TEST_F(InstantModifiers, GuiEventFiresItsCallbackWithTargetAndSender)
{
    struct Target : BaseObject {};
    Target target;
    std::vector<std::pair<BaseObject*, BaseObject*>> fired;
    auto callback = [&](BaseObject* t, BaseObject* s) { fired.emplace_back(t, s); };

    auto plain = makeModifierGuiEvent(&target, callback);
    EXPECT_FALSE(plain->lockClient()) << "only a node target becomes the client";
    // The whole 25 ms come back, and this tick and the finish below together give one callback,
    // not two.
    EXPECT_EQ(plain->tick(25), 25);
    plain->finish();
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].first, &target);
    EXPECT_EQ(fired[0].second, static_cast<BaseObject*>(plain.get()));

    SmartPtr<GameNode> node(new DyingNode("dialog"));
    auto onNode = makeModifierGuiEvent(node.get(), callback);
    EXPECT_EQ(onNode->lockClient(), node);
    node = SmartPtr<GameNode>();
    onNode->finish();
    EXPECT_EQ(fired.size(), 1u) << "a dead target silences it";
}

TEST_F(InstantModifiers, ObsoleteRemovesItsNodeAlsoWhenTheAnimationIsCompleted)
{
    SmartPtr<GameNode> node(new DyingNode("spark"));
    auto group = tree->addGroup("burst");
    group->add(delay("wait", 1000))->addAtEnd(makeModifierObsolete(node));
    frame(100);
    EXPECT_FALSE(node->isRemoved());
    completeModifier(group);
    EXPECT_TRUE(node->isRemoved()) << "completed before the sequence reached it";

    // Without a live client it only finishes.
    auto orphan = makeModifierObsolete(SmartPtr<GameNode>());
    EXPECT_EQ(orphan->tick(10), 10);
    EXPECT_TRUE(orphan->getIsDone());
}

TEST_F(InstantModifiers, TextDotsCountUpEvery300MsAndFinishWithThePlainText)
{
    SmartPtr<TextNode> label(new TextNode());
    auto dots = ModifierTextDots::create(label.get(), "Wait");
    EXPECT_EQ(dots->lockClient(), label);
    tree->add(dots);
    // 25 frames of 50 ms make 1250 ms, so the text changes at 300, 600, 900 and 1200 ms. The
    // fourth change drops the dots again, and nothing is written at the start.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(frame(50), -1);
    EXPECT_EQ(label->shown, (std::vector<std::string>{"Wait.", "Wait..", "Wait...", "Wait"}));
    EXPECT_EQ(dots->getLoops(), -1) << "endless";
    dots->finish();
    EXPECT_EQ(label->shown.back(), "Wait");
    // Finishing writes the plain text although it is already shown, hence a fifth entry.
    EXPECT_EQ(label->shown.size(), 5u);

    // A node that shows no text: no label, no client; it still cycles and can be finished.
    SmartPtr<GameNode> plain(new DyingNode());
    ModifierTextDots silent("x");
    silent.setClientNode(plain);
    EXPECT_FALSE(silent.lockClient());
    EXPECT_EQ(silent.tick(600), -1);
    // 600 ms in one tick count as two steps of 300.
    EXPECT_EQ(silent.getDots(), 2);
    silent.finish();
    EXPECT_TRUE(silent.getIsDone());
}
