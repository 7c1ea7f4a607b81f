/*
 * Checks when a window frame that equals the one on screen is left undrawn. The fixture issues its
 * draw calls from its own fields, so a test changes one thing, calls frame() again and sees
 * whether endPresented() drew or skipped. Only a drawn frame is presented, and the comparison is
 * with the last presented picture, so a test first draws a frame to compare with.
 */
#include "render/PresentedFrame.h"
#include "app/GameWindow.h"
#include "render/Graphics.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/recording/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace VQ2;

namespace PresentedFrameTest {
namespace {

// The recording renderer as a back-end that keeps its presented picture on screen.
class KeepingRenderer : public RecordingRenderer {
public:
    using RecordingRenderer::RecordingRenderer;
    // Without this answer endPresented() draws repeated frames too, as the plain recording
    // renderer shows in the last test.
    bool keepsPresentedPicture() const override { return true; }
    void skipFrame() override { ++skipped; }
    int skipped = 0;
};

// A window frame as the render task draws it: a clear, a backdrop and a sprite; each frame that
// is drawn is presented.
class PresentedFrameFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_EQ(renderer.createDevice(), 0);
        g = renderer.getWindowGraphics();
        ASSERT_NE(g, nullptr);
        backdrop = renderer.createImage("backdrop", 64, 64, false)->getFirstFrame();
        other = renderer.createImage("other", 64, 64, false)->getFirstFrame();
    }

    // Draws the frame; true when it was drawn (and so presented).
    bool frame()
    {
        g->begin();
        if (clears) {
            g->reset();
            g->setColor(clearColor);
            g->addBatchEntry();
        }
        g->reset();
        g->setImageFrame(backdrop);
        g->setOwnQuad(RectangleF(0, 0, 64, 64));
        g->drawImage();
        for (int i = 0; i < sprites; ++i) {
            g->reset();
            g->setImageFrame(spriteFrame ? spriteFrame : backdrop);
            g->setBlendMode(blendMode);
            g->setOwnQuad(RectangleF(spriteX, static_cast<float>(i % 500), 16, 16));
            g->drawImage();
        }
        // Counted just before endPresented(), so that its return value is held against the draws
        // this one call submits.
        const size_t draws = renderer.draws.size();
        const bool drawn = g->endPresented();
        EXPECT_EQ(drawn, renderer.draws.size() > draws);
        if (drawn)
            renderer.present();
        return drawn;
    }

    // Declared ahead of the renderer, which is given its address and is destroyed first.
    GameWindow window;
    KeepingRenderer renderer{nullptr, &window};
    std::shared_ptr<Graphics> g;
    // While spriteFrame is null the sprites show the backdrop's texture.
    std::shared_ptr<ImageFrame> backdrop, other, spriteFrame;
    bool clears = true;
    Color clearColor{1.0f, 0.1f, 0.1f, 0.15f};
    float spriteX = 10.0f;
    int blendMode = 0;
    int sprites = 1;
};

} // namespace

TEST_F(PresentedFrameFixture, AFrameRepeatingThePresentedPictureIsNotDrawn)
{
    EXPECT_TRUE(frame());
    EXPECT_FALSE(frame());
    EXPECT_FALSE(frame());
    // Only the first of the three frames reaches present(); the other two end in skipFrame().
    EXPECT_EQ(renderer.presents, 1);
    EXPECT_EQ(renderer.skipped, 2);
    // A picture drawn without presenting (a screenshot) leaves the presented one on screen.
    g->begin();
    g->addBatchEntry();
    EXPECT_TRUE(g->end());
    EXPECT_FALSE(frame());
}

TEST_F(PresentedFrameFixture, EveryChangeOfThePictureIsDrawn)
{
    struct Case {
        const char* name;
        std::function<void(PresentedFrameFixture&)> change;
        bool drawn;
    };
    const Case cases[] = {
        {"nothing", [](PresentedFrameFixture&) {}, false},
        {"pixels only read",
         [](PresentedFrameFixture& f) {
             // Locking for reading leaves the frame a repeat, while the write below has it drawn
             // again although no draw call differs.
             ImageData& data = *f.backdrop->imageData;
             ASSERT_TRUE(data.lock(kLockRead));
             data.unlock();
         },
         false},
        {"sprite moved", [](PresentedFrameFixture& f) { f.spriteX += 1.0f; }, true},
        {"clear colour", [](PresentedFrameFixture& f) { f.clearColor.g = 0.5f; }, true},
        {"blend mode", [](PresentedFrameFixture& f) { f.blendMode = 1; }, true},
        {"other texture", [](PresentedFrameFixture& f) { f.spriteFrame = f.other; }, true},
        {"pixels written",
         [](PresentedFrameFixture& f) {
             ImageData& data = *f.backdrop->imageData;
             ASSERT_TRUE(data.lock(kLockWrite));
             data.getPixels()[0] = 0xFF00FF00u;
             data.unlock();
         },
         true},
        {"texture released", [](PresentedFrameFixture& f) { f.backdrop->imageData->release(); }, true},
        {"window uncovered", [](PresentedFrameFixture& f) { f.window.notePictureLost(); }, true},
        {"window minimised", [](PresentedFrameFixture& f) { f.window.setMinimized(true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the first case this draws the picture to compare with; in later ones it is one more
        // repeat. Changes stay in place from case to case, so each is measured against the picture
        // as it then stands.
        frame();
        ASSERT_FALSE(frame());
        c.change(*this);
        EXPECT_EQ(frame(), c.drawn);
        // A change counts once: the frame drawn for it becomes the one to compare with.
        EXPECT_FALSE(frame());
    }
}

TEST_F(PresentedFrameFixture, ARenderTargetDrawnAgainIsDrawnAgainWhereItIsShown)
{
    std::shared_ptr<Image> buffer = renderer.createBufferImage("buffer", 64, 64);
    ASSERT_TRUE(buffer && buffer->getFirstFrame());
    spriteFrame = buffer->getFirstFrame();
    auto* target = dynamic_cast<iRenderTarget*>(spriteFrame->imageData.get());
    ASSERT_NE(target, nullptr);
    const std::shared_ptr<Graphics> inner = target->createGraphics();
    ASSERT_NE(inner, nullptr);
    frame();
    ASSERT_FALSE(frame());
    // The window's own draw calls stay the same here; only the contents of the target they show
    // are drawn anew.
    inner->begin();
    inner->addBatchEntry();
    ASSERT_TRUE(inner->end());
    EXPECT_TRUE(frame());
    EXPECT_FALSE(frame());
}

TEST_F(PresentedFrameFixture, FramesThatCannotBeComparedAreAlwaysDrawn)
{
    // Without a clear the picture depends on what the buffer held.
    clears = false;
    EXPECT_TRUE(frame());
    EXPECT_TRUE(frame());
    // A frame too large to keep.
    clears = true;
    // A sprite takes four vertices, so these come to kMaxVertices, or up to three fewer, and the
    // backdrop's four take the frame past the limit.
    sprites = PresentedFrame::kMaxVertices / 4;
    EXPECT_TRUE(frame());
    EXPECT_TRUE(frame());
    sprites = 1;
    // Back at one sprite, the first frame is drawn since no kept frame matches it, and the second
    // is skipped again.
    EXPECT_TRUE(frame());
    EXPECT_FALSE(frame());
    // A back-end that does not keep its picture.
    RecordingRenderer plain;
    ASSERT_EQ(plain.createDevice(), 0);
    const std::shared_ptr<Graphics> graphics = plain.getWindowGraphics();
    for (int i = 0; i < 2; ++i) {
        graphics->begin();
        graphics->addBatchEntry();
        EXPECT_TRUE(graphics->endPresented());
    }
}

} // namespace PresentedFrameTest
