/*
 * Tests a sprite's own geometry, frames, hit tests, animation and copying on a sheet drawn in
 * memory, mostly without an application. The fixture paints the sheet once per test, and sprites
 * are made either directly from it or from an XML node that is handed to the sprite's own loader.
 * Most expected numbers follow from the 64 x 64 frame and from the anchor, which sets where the
 * picture lies around the sprite's position. Only the test of an animation outliving its sprite
 * installs an application, because it needs the animation tree.
 */
#include "scene/Sprite.h"
#include "core/PropertyStore.h"
#include "core/PropertyTree.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/recording/RecordingRenderer.h"
#include "resources/Mask.h"
#include "scene/Modifier.h"
#include "scene/ModifierFrame.h"

#include "ModifierTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

using namespace VQ2;

namespace {

// A 256 x 64 sheet of four 64 x 64 frames on the recording renderer. Each frame holds an opaque
// 16 x 16 square at its top-left corner; everything else is transparent.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(renderer.createDevice(), 0);
        data = renderer.createImageData("sheet", 256, 64, true);
        ASSERT_TRUE(data);
        // Pixels are written only between lock and unlock, and the image is made from the data
        // afterwards. The top byte is alpha, so 0xFFFF0000 is opaque and 0 is transparent.
        ASSERT_TRUE(data->lock(kLockWrite));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 256; ++x)
                *data->getPixel(x, y) = (x % 64 < 16 && y < 16) ? 0xFFFF0000u : 0x00000000u;
        data->unlock();
        sheet = std::make_shared<Image>(data, 4, 4);
    }
    // Calls the sprite's loader directly, with no factory or application, so keys that need either
    // are left without effect.
    SmartPtr<Sprite> load(const std::string& attributes)
    {
        PropertyStore store;
        EXPECT_TRUE(store.parse("<R><Sprite id='s' " + attributes + "/></R>"));
        SmartPtr<Sprite> sprite(new Sprite());
        sprite->loadFromProperties(store.getNode("s").get());
        return sprite;
    }

    // Declared first and so destroyed last, after the image data and the sheet made with it.
    RecordingRenderer renderer;
    std::shared_ptr<ImageData> data;
    std::shared_ptr<Image> sheet;
};

} // namespace

TEST_F(SpriteTest, SizesItselfToTheFrameAndResolvesTheAnchorAgainstIt)
{
    SmartPtr<Sprite> s(new Sprite(100.0f, 50.0f, sheet));
    EXPECT_EQ(s->getFrameCount(), 4);
    EXPECT_FLOAT_EQ(s->getWidth(), 64.0f);
    EXPECT_FLOAT_EQ(s->getHeight(), 64.0f);
    s->setAnchorKind(AnchorPoint::kCenter);
    EXPECT_FLOAT_EQ(s->getAnchor().x, 32.0f);
    EXPECT_FLOAT_EQ(s->getLeft(), 68.0f);

    // Without auto size a new image keeps the size.
    s->setAutoSize(false);
    s->setSize(10.0f, 20.0f);
    // The new image is a single frame of the whole 256 x 64 sheet. The size stays 10 x 20, and the
    // centre anchor follows that size: 10 / 2 = 5.
    s->assignImage(std::make_shared<Image>(data, 1, 1));
    EXPECT_FLOAT_EQ(s->getWidth(), 10.0f);
    EXPECT_FLOAT_EQ(s->getAnchor().x, 5.0f);
}

TEST_F(SpriteTest, TinySizesCollapseOnlyWhenBothAreTiny)
{
    SmartPtr<Sprite> s(new Sprite(0.0f, 0.0f, 30.0f, 40.0f));
    // One tiny side is kept as it is as long as the other is not tiny.
    s->setSize(0.0005f, 20.0f);
    EXPECT_FLOAT_EQ(s->getHeight(), 20.0f);
    EXPECT_FLOAT_EQ(s->getWidth(), 0.0005f);
    s->setSize(0.0f, 0.0f);
    // A collapsed sprite does not contain even its own position, and its bounds are the empty box,
    // not a point.
    EXPECT_FALSE(s->isInside(0.0f, 0.0f));
    EXPECT_EQ(s->getBounds(Matrix3x3()), BoxF::empty());
}

TEST_F(SpriteTest, FramesWithoutAnImageAndOutOfRangeFrames)
{
    SmartPtr<Sprite> s(new Sprite());
    EXPECT_EQ(s->getFrameCount(), 1);
    // With no image there is no range to check against, and the number is simply kept.
    s->setFrame(3);
    EXPECT_EQ(s->getFrame(), 3);
    s->assignImage(sheet);
    // Assigning an image starts again at frame 0, although 3 would be a valid index in this sheet.
    EXPECT_EQ(s->getFrame(), 0);
    EXPECT_EQ(s->getImageFrame(), sheet->getFrame(0));
    s->showLastFrame();
    EXPECT_EQ(s->getImageFrame(), sheet->getFrame(3));
    // Outside the frames: nothing is shown, the index is kept, the size collapses.
    s->setFrame(9);
    EXPECT_EQ(s->getFrame(), 9);
    EXPECT_FALSE(s->getImageFrame());
    EXPECT_FLOAT_EQ(s->getWidth(), 0.0f);
}

TEST_F(SpriteTest, RelocatingTheAnchorKeepsThePicture)
{
    SmartPtr<Sprite> s(new Sprite(10.0f, 10.0f, 100.0f, 50.0f));
    SmartPtr<Sprite> child(new Sprite(5.0f, 5.0f, 1.0f, 1.0f));
    GameNode::addChild(child.get(), s.get());
    const PointF before = child->getScreenPoint();
    // The anchor moves by the full size, 100 x 50, so the position goes from (10, 10) to (110, 60)
    // while the left edge stays at 10. The child's position is relative to its parent and must
    // shift the opposite way to stay in place on screen.
    s->relocateAnchorKindWithChildren(AnchorPoint::kBottomRight);
    EXPECT_FLOAT_EQ(s->getX(), 110.0f);
    EXPECT_FLOAT_EQ(s->getY(), 60.0f);
    EXPECT_FLOAT_EQ(s->getLeft(), 10.0f);
    const PointF after = child->getScreenPoint();
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.y, before.y);
}

TEST_F(SpriteTest, BoundsFollowTheMatrixAndTheAnchor)
{
    SmartPtr<Sprite> s(new Sprite(0.0f, 0.0f, sheet));
    Matrix3x3 m;
    // These two entries are the translation, so the 64 x 64 frame at the origin spans 7 to 71
    // across and 3 to 67 down.
    m.m02 = 7.0f;
    m.m12 = 3.0f;
    EXPECT_EQ(s->getBounds(m), (BoxF{7.0f, 3.0f, 71.0f, 67.0f}));
    s->setLocation(100.0f, 100.0f);
    s->setAnchorKind(AnchorPoint::kCenter);
    // With the anchor in the centre the box reaches 32 to each side of 100.
    EXPECT_EQ(s->getBounds(Matrix3x3()), (BoxF{68.0f, 68.0f, 132.0f, 132.0f}));
}

TEST_F(SpriteTest, HitTestsTheShapeAndWithAMaskOnlyItsOpaquePixels)
{
    SmartPtr<Sprite> s(new Sprite(100.0f, 100.0f, sheet));
    s->setAnchorKind(AnchorPoint::kCenter);
    // The frame spans 68..132; its opaque square 68..84.
    EXPECT_TRUE(s->isInside(70.0f, 70.0f));
    EXPECT_TRUE(s->isInside(120.0f, 120.0f));
    EXPECT_FALSE(s->isInside(140.0f, 100.0f));

    auto mask = std::make_shared<Mask>(*sheet->getFrame(0), Mask::kAlphaMask, 0.5f);
    s->setHitMask(mask);
    EXPECT_TRUE(s->isInside(70.0f, 70.0f));
    // The opaque square is 16 wide: 83.5 - 68 = 15.5 is still in it, 84.5 - 68 = 16.5 is not.
    EXPECT_TRUE(s->isInside(83.5f, 83.5f));
    EXPECT_FALSE(s->isInside(84.5f, 70.0f));
    EXPECT_FALSE(s->isInside(120.0f, 120.0f));
    EXPECT_FALSE(s->isInside(10.0f, 10.0f));

    // Scaled up, the opaque square grows with the picture.
    s->setScaleUniform(2.0f);
    // Scaling by 2 works about the anchor at 100, so the frame spans 36 to 164 and the opaque
    // square 36 to 68. The point (40, 40) lay outside the frame before.
    EXPECT_TRUE(s->isInside(40.0f, 40.0f));
    EXPECT_FALSE(s->isInside(100.0f, 110.0f));
}

TEST_F(SpriteTest, FrameTimeStepsThroughEveryFrameWithoutEnd)
{
    SmartPtr<Sprite> s(new Sprite(0.0f, 0.0f, sheet));
    s->startFrameAnimation(100, 0);
    // Held here so that the old animation can still be asked for its state after the sprite has
    // replaced it.
    const ModifierPtr animation = s->getFrameAnimation();
    ASSERT_TRUE(animation);
    // Pairs of elapsed milliseconds and expected frame. The time adds up over the ticks: after 50,
    // 50, 100 and 250 it is 450, which is 4 whole steps and so frame 0 again. At 1500 it is 15
    // steps, and 15 modulo 4 is 3.
    const int frames[][2] = {{50, 0}, {50, 1}, {100, 2}, {250, 0}, {50, 1}, {1000, 3}};
    for (const auto& step : frames) {
        EXPECT_LT(animation->tick(step[0]), 0) << "runs without end";
        EXPECT_EQ(s->getFrame(), step[1]) << "after " << step[0] << " ms";
    }
    // Backward from frame 3.
    s->startFrameAnimation(10, 1);
    EXPECT_TRUE(animation->isRemoved()) << "the previous animation is replaced";
    s->getFrameAnimation()->tick(10);
    EXPECT_EQ(s->getFrame(), 2);
    // Three steps back from frame 2 pass 0 and wrap round to 3.
    s->getFrameAnimation()->tick(30);
    EXPECT_EQ(s->getFrame(), 3);
    // After a reset the animation no longer runs.
    const ModifierPtr last = s->getFrameAnimation();
    s->reset();
    EXPECT_TRUE(last->isRemoved());
    EXPECT_FALSE(s->getFrameAnimation());
}

TEST_F(SpriteTest, AnimationIsCancelledWhenTheSpriteIsGone)
{
    VQ2Test::AnimApplication app;
    setApplication(&app);
    app.makeTree();
    // Declared outside the block so that it outlives the sprite. Holding the animation must not
    // keep the sprite alive.
    ModifierPtr animation;
    {
        SmartPtr<Sprite> s(new Sprite(0.0f, 0.0f, sheet));
        s->startFrameAnimation(10, 0);
        animation = s->getFrameAnimation();
        EXPECT_EQ(animation->getParent(), app.getAnimTree()) << "runs under the application's tree";
    }
    EXPECT_TRUE(animation->isRemoved());
    // The animation no longer finds its sprite, so nothing is left for it to act on.
    EXPECT_FALSE(animation->lockClient());
    // Cancelling only marks the animation as removed; the purge takes it out of the tree's
    // children.
    purgeModifiers(app.getAnimTree());
    EXPECT_TRUE(app.getAnimTree()->getChildren().empty());
    app.dropTree();
    setApplication(nullptr);
}

TEST_F(SpriteTest, PropertyNodeKeys)
{
    SmartPtr<Sprite> s = load("width='40' height='20' rotation='1.5707963' scale='2' scalex='5' flip='horizontal'"
                              " anchorpoint='center' tooltip='hello' command='go' frametime='40'"
                              " framedirection='backward'");
    EXPECT_FLOAT_EQ(s->getWidth(), 40.0f);
    EXPECT_FLOAT_EQ(s->getHeight(), 20.0f);
    EXPECT_NEAR(s->getRotation(), 1.5707963f, 1e-6f);
    EXPECT_FLOAT_EQ(s->getScaleX(), 2.0f) << "scalex is ignored beside scale";
    EXPECT_TRUE(s->isFlipHorizontal());
    // The anchor is measured in the unscaled size: 40 / 2 = 20, in spite of the scale of 2.
    EXPECT_FLOAT_EQ(s->getAnchor().x, 20.0f);
    EXPECT_FALSE(s->hasTooltip()) << "a tooltip key needs the application's text table";
    EXPECT_EQ(s->getCommand(), "go");
    auto* animation = dynamic_cast<ModifierFrame*>(s->getFrameAnimation().get());
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->getFrameTime(), 40);
    EXPECT_EQ(animation->getDirection(), 1);

    // A zero frame time and an image that no resource manager can give leave things alone.
    SmartPtr<Sprite> plain = load("frametime='0' image='nothing' section='none'");
    EXPECT_FALSE(plain->getFrameAnimation());
    EXPECT_FALSE(plain->getImageRef());
}

TEST_F(SpriteTest, CopiesShareTheTooltipRecordButNotTheQuad)
{
    SmartPtr<Sprite> a(new Sprite(0.0f, 0.0f, sheet));
    a->setTooltip("one");
    a->setCommand("cmd");
    SmartPtr<Sprite> b(new Sprite(*a));
    // The command is not copied, while the frame shown is.
    EXPECT_EQ(b->getCommand(), "");
    EXPECT_EQ(b->getImageFrame(), a->getImageFrame());
    // Writing a text changes the record both sprites share, so a sees it too. The empty text
    // instead detaches b and leaves the record to a.
    b->setTooltip("two");
    EXPECT_EQ(a->getTooltip(), "two");
    b->setTooltip("");
    EXPECT_EQ(a->getTooltip(), "two");
    EXPECT_FALSE(b->hasTooltip());
    b->setSize(5.0f, 5.0f);
    EXPECT_FLOAT_EQ(a->getWidth(), 64.0f);
}

TEST_F(SpriteTest, ResizingKeepsTheCornerColours)
{
    SmartPtr<Sprite> s(new Sprite(0.0f, 0.0f, sheet));
    // Four different colours, one with another alpha, so that a lost or swapped corner shows.
    const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFF00u};
    for (int i = 0; i < 4; ++i) {
        Color colour;
        colour.setARGB(colours[i]);
        s->getQuad()->setCornerColor(i, colour);
    }
    s->setSize(20.0f, 30.0f);
    s->setWidth(50.0f);
    s->setHeight(10.0f);
    // Vertex 2 is the corner opposite the origin, so it carries the last width and height set, 50
    // and 10.
    EXPECT_FLOAT_EQ(s->getQuad()->vertex[2].x, 50.0f);
    EXPECT_FLOAT_EQ(s->getQuad()->vertex[2].y, 10.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s->getQuad()->vertex[i].packed, colours[i]) << "corner " << i;
}

TEST_F(SpriteTest, TheQuadADrawReadsLiesInTwoCacheLines)
{
    // Sprites made one after another, as a program makes many: the part of each quad that a draw
    // reads, from the first corner to the bounds' dirty flag, spans at most two lines of memory.
    std::vector<SmartPtr<Sprite>> sprites;
    // A dozen are made because a single quad could fit by the chance of its address.
    for (int i = 0; i < 12; ++i)
        sprites.emplace_back(new Sprite(float(i), 0.0f, sheet));
    for (const SmartPtr<Sprite>& s : sprites) {
        const Quad& q = *s->getQuad();
        // Dividing an address by 64 gives the number of its 64-byte line. Numbers that differ by
        // at most 1 mean the same line or two neighbouring ones.
        const uintptr_t first = reinterpret_cast<uintptr_t>(&q.vertex[0]) / 64;
        const uintptr_t last = reinterpret_cast<uintptr_t>(&q.boundsDirty) / 64;
        EXPECT_LE(last - first, 1u) << "quad at " << &q;
    }
}
