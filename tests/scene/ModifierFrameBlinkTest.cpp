/*
 * Checks two modifiers that change a sprite over time: one steps through the frames of its image,
 * the other fades its alpha out and back in cycles. Sprites come from a helper that builds an
 * image with the wanted number of frames on a recording renderer, whose device has to be created
 * first. Most tests call tick() directly and read the frame or alpha after each call; the endless
 * blink runs in the tree instead. The fixture holds a reference to each sprite it makes, which
 * matters where a test wants one destroyed.
 */
#include "ModifierTestSupport.h"

#include "core/PropertyStore.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/recording/RecordingRenderer.h"
#include "scene/ModifierBlink.h"
#include "scene/ModifierFrame.h"
#include "scene/Sprite.h"

using namespace VQ2;
using namespace VQ2Test;

namespace {

class FramesAndBlinks : public AnimTreeFixture {
protected:
    void SetUp() override
    {
        AnimTreeFixture::SetUp();
        ASSERT_EQ(renderer.createDevice(), 0);
    }
    void TearDown() override
    {
        // Sprites and their images go while the renderer that made the image data still exists.
        sprites.clear();
        AnimTreeFixture::TearDown();
    }
    // A sprite showing an image of that many 8 x 8 frames.
    SmartPtr<Sprite> sprite(int frames)
    {
        // The sheet is one row: four frames make it 32 pixels wide and 8 high.
        auto image = std::make_shared<Image>(renderer.createImageData("sheet", 8 * frames, 8, true), frames, frames);
        // The extra reference keeps the sprite alive until TearDown; a test that wants it gone
        // must drop this one as well as its own.
        sprites.push_back(SmartPtr<Sprite>(new Sprite(0.0f, 0.0f, image)));
        return sprites.back();
    }

    RecordingRenderer renderer;
    std::vector<SmartPtr<Sprite>> sprites;
};

struct FrameCase {
    const char* name;
    int frames;
    int frameTime, start, end, loops, direction;
    bool pingPong;
    int tickMs;
    // The frame shown after each tick; -1 marks the tick in which the run ended.
    std::vector<int> shown;
};

} // namespace

TEST_F(FramesAndBlinks, FrameRunsStepFramesOnceLoopedBackwardAndPingPong)
{
    // Each frame is held for the full frame time, the last one too: four frames of 100 ms in ticks
    // of 50 end in the eighth tick. A forward run from 3 to 1 on five frames goes 3, 4, 0, 1.
    // Start and end of -1 mean the whole sheet, which a backward run enters at its last frame.
    // Ping-pong shows the frame at a turn once, as in 2, 3, 2.
    const FrameCase cases[] = {
        {"once over four frames", 4, 100, 0, 3, 1, 0, false, 50, {0, 1, 1, 2, 2, 3, 3, -1}},
        {"wrapping from the last frame to the end frame", 5, 100, 3, 1, 1, 0, false, 100, {4, 0, 1, -1}},
        {"looped", 3, 100, -1, -1, 0, 0, false, 100, {1, 2, 0, 1, 2, 0}},
        {"twice", 2, 100, 0, 1, 2, 0, false, 100, {1, 0, 1, -1}},
        {"ping-pong", 4, 100, 0, 3, 0, 0, true, 100, {1, 2, 3, 2, 1, 0, 1, 2, 3, 2}},
        {"backward over all frames", 4, 100, -1, -1, -1, 1, false, 100, {2, 1, 0, 3, 2}},
        {"backward over a range", 5, 100, 3, 1, 1, 1, false, 100, {2, 1, -1}},
        {"no frame time", 4, 0, 2, 2, 1, 0, false, 100, {-1}},
        {"negative frame time", 4, -40, 2, 2, 0, 0, false, 100, {-1}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        SmartPtr<Sprite> s = sprite(c.frames);
        auto m = ModifierFrame::createRange(s, c.frameTime, c.start, c.end, c.loops, c.direction, c.pingPong);
        EXPECT_EQ(m->lockClient(), s);
        // Used unchanged by the cases without a frame time, which end in their first tick before
        // another frame was shown.
        int endFrame = c.start;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            const int left = m->tick(c.tickMs);
            if (c.shown[i] < 0) {
                EXPECT_GE(left, 0) << "tick " << i;
                EXPECT_TRUE(m->getIsDone());
                EXPECT_EQ(s->getFrame(), endFrame) << "the end frame stays";
            } else {
                EXPECT_EQ(left, -1) << "tick " << i;
                EXPECT_EQ(s->getFrame(), c.shown[i]) << "tick " << i;
                endFrame = c.shown[i];
            }
        }
    }
}

TEST_F(FramesAndBlinks, PingPongOverTwoFramesNeverShowsAnother)
{
    SmartPtr<Sprite> s = sprite(4);
    // At 40 ms a frame, a tick of 100 takes two or three steps and so passes several turns. The
    // sheet has four frames, so a step beyond the range would show.
    auto m = ModifierFrame::createRange(s, 40, 0, 1, 0, 0, true);
    for (int i = 0; i < 30; ++i) {
        m->tick(100);
        EXPECT_LE(s->getFrame(), 1) << "tick " << i;
    }
    // The stored start and end are exchanged at every turn.
    EXPECT_TRUE((m->getStartFrame() == 0 && m->getEndFrame() == 1) ||
                (m->getStartFrame() == 1 && m->getEndFrame() == 0));
}

TEST_F(FramesAndBlinks, FrameTakesOnlySpritesAndReadsItsKeys)
{
    SmartPtr<GameNode> plain(new DyingNode());
    auto m = std::make_shared<ModifierFrame>(10, 0, 2, 1, 0, false);
    m->setClientNode(plain);
    EXPECT_FALSE(m->lockClient());
    // Three frames of 10 ms: the third tick ends the run, just as it would with a sprite.
    EXPECT_EQ(m->tick(10), -1) << "runs its time without a sprite";
    EXPECT_EQ(m->tick(10), -1);
    EXPECT_GE(m->tick(10), 0);
    EXPECT_NE(m->describe().find("[?? -> ??] forward"), std::string::npos) << m->describe();

    PropertyStore store;
    // No start or end is given, so the range stays open until a sprite is set; with six frames,
    // backward, it becomes 5 to 0.
    ASSERT_TRUE(store.parse("<R><ModifierFrame id='f' loopcount='3' frametime='25' framedirection='backward'/></R>"));
    ModifierFrame read;
    read.loadFromProperties(store.getNode("f"));
    EXPECT_EQ(read.getLoops(), 3);
    EXPECT_EQ(read.getFrameTime(), 25);
    EXPECT_EQ(read.getDirection(), ModifierFrame::kBackward);
    read.setClientNode(sprite(6));
    EXPECT_NE(read.describe().find("[5 -> 0]x3 backward"), std::string::npos) << read.describe();
    EXPECT_NE(ModifierFrame().describe().find(" looped forward"), std::string::npos);
}

TEST_F(FramesAndBlinks, BlinkFadesHoldsAndEndsAtItsStartAlpha)
{
    SmartPtr<Sprite> s = sprite(1);
    // A cycle lasts 100 + 50 + 100 = 250 ms, so three take 750: the 14 ticks of 50 below and the
    // one that ends it. A cycle's end inside the run, as at 250 ms, still returns -1.
    auto blink = makeModifierBlink(s, 1.0f, 0.0f, 100, 100, 50, 0, 3);
    // One cycle: 100 fade out, 50 at the end alpha, 100 fade back, no hold at the start.
    const float expected[] = {0.5f, 0.0f, 0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.0f, 0.5f};
    for (float alpha : expected) {
        EXPECT_EQ(blink->tick(50), -1);
        EXPECT_FLOAT_EQ(s->getAlpha(), alpha);
    }
    EXPECT_EQ(blink->tick(50), 0) << "ends when the third cycle is over";
    EXPECT_TRUE(blink->getIsDone());
    EXPECT_FLOAT_EQ(s->getAlpha(), 1.0f);
    EXPECT_EQ(blink->getCyclesDone(), 3);
}

TEST_F(FramesAndBlinks, EndlessBlinkDrivesItsTargetsUntilFinished)
{
    SmartPtr<Sprite> a = sprite(1);
    SmartPtr<Sprite> b = sprite(1);
    auto blink = makeModifierBlink(a, 0.8f, 0.2f, 100, 100, 0, 0, 0);
    // For this modifier setting a client adds a target, and adding the same sprite again changes
    // nothing.
    blink->setClientNode(b);
    blink->setClientNode(b);
    EXPECT_EQ(blink->getTargetCount(), 2u) << "one entry per sprite";
    EXPECT_FALSE(blink->lockClient()) << "targets are not the client";
    tree->add(blink);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(frame(30), -1);
    EXPECT_FLOAT_EQ(a->getAlpha(), b->getAlpha());
    b = SmartPtr<Sprite>();
    // The fixture's reference to the sprite made last, which is b; only with both gone is it
    // destroyed.
    sprites.pop_back();
    EXPECT_EQ(blink->getTargetCount(), 1u) << "a destroyed target is dropped";
    blink->finish();
    EXPECT_FLOAT_EQ(a->getAlpha(), 0.8f);
}

TEST_F(FramesAndBlinks, BlinkWithoutAnyPhaseTimeEndsAtOnce)
{
    SmartPtr<Sprite> s = sprite(1);
    // Set apart from the start alpha of 1.0, so that the write in the ending tick can be seen.
    s->setAlpha(0.3f);
    for (int negative : {0, -10}) {
        // A cycle count of 0 would mean endless, but with no phase longer than 0 the blink ends in
        // its first tick and passes on all 16 ms.
        auto blink = makeModifierBlink(s, 1.0f, 0.0f, negative, 0, negative, 0, 0);
        EXPECT_EQ(blink->tick(16), 16);
        EXPECT_TRUE(blink->getIsDone());
        EXPECT_FLOAT_EQ(s->getAlpha(), 1.0f);
    }
}
