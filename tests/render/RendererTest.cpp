/*
 * Checks the rules around the renderer back-ends: texture sizes, error texts, size limits, window
 * messages and the view set for a render target. Much of this runs on the recording renderer,
 * whose counters and fields are read back after each call. The last two tests build the OpenGL and
 * Direct3D back-ends themselves, with no window, and look at what they answer without a device.
 */
#include "app/GameWindow.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/direct3d/RendererD3D.h"
#include "render/opengl/RendererOpenGL.h"
#include "render/recording/RecordingRenderer.h"
#include "render/softdevice/SystemDisplays.h"

#include <gtest/gtest.h>

using namespace VQ2;

namespace {

class FakeWindow : public GameWindow {
public:
    // The game size is the 640 x 480 view that the window projection is checked against below.
    FakeWindow() { setGameSize(640, 480); }
    bool hasCustomCursor() const override { return true; }
    void refreshCursor() override { ++refreshes; }
    int refreshes = 0;
};

} // namespace

TEST(RendererTest, TextureSizeRule)
{
    // The power of two rule rounds each side up: 300 x 200 becomes 512 x 256, 512 stays and 513
    // goes to 1024. The square rule takes the larger side for both, giving 512 x 512, or 300 x 300
    // when sides are not rounded. A side of 0 comes out as 1.
    struct Case {
        bool pow2, square;
        int w, h, ew, eh;
    } cases[] = {
        {true, true, 300, 200, 512, 512},   {true, false, 300, 200, 512, 256}, {false, true, 300, 200, 300, 300},
        {false, false, 300, 200, 300, 200}, {true, false, 1, 0, 1, 1},         {true, false, 512, 513, 512, 1024},
    };
    RecordingRenderer renderer;
    for (const Case& c : cases) {
        renderer.powerOfTwoTextures = c.pow2;
        renderer.squareTextures = c.square;
        // adjustTextureSize() changes its arguments in place; the case keeps the asked size for
        // the message.
        int w = c.w, h = c.h;
        renderer.adjustTextureSize(w, h);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h << " pow2 " << c.pow2 << " square " << c.square;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h << " pow2 " << c.pow2 << " square " << c.square;
    }
}

TEST(RendererTest, ErrorTexts)
{
    EXPECT_EQ(Renderer::errorText(0), "None.");
    EXPECT_EQ(Renderer::errorText(2), "DirectX DLL not found.\nPlease make sure DirectX 9 or higher is installed.");
    EXPECT_EQ(Renderer::errorText(3), "No window handle.");
    EXPECT_EQ(Renderer::errorText(9), "No adapter supports hardware acceleration.\nPlease make DirectX and hardware "
                                      "acceleration are enabled on your computer.");
    EXPECT_EQ(Renderer::errorText(10), "No adapter supports the minimum required texture size (1024x1024).");
    EXPECT_EQ(Renderer::errorText(14), "The DirectX device was NULL.");
    for (int code : {1, 15, -1})
        EXPECT_EQ(Renderer::errorText(code), "Unknown error.") << code;
}

TEST(RendererTest, RequestsAboveTheSizeLimitGiveNothing)
{
    RecordingRenderer renderer;
    renderer.createDevice();
    EXPECT_TRUE(Renderer::fitsMaxTextureSize(1024, 1024));
    EXPECT_FALSE(Renderer::fitsMaxTextureSize(1025, 4));
    // One side over 1024 is enough to be refused. Image data and render targets then come back
    // null, but createImage() still returns an image, one with no frames, so its caller must look
    // at the frame count.
    EXPECT_EQ(renderer.createImageData("big", 1025, 10, false), nullptr);
    EXPECT_EQ(renderer.createRenderTarget("big", 10, 2000, true, false), nullptr);
    EXPECT_EQ(renderer.createImage("big", 2048, 2048, false)->getFrameCount(), 0);
    auto image = renderer.createImage("ok", 100, 60, true);
    ASSERT_EQ(image->getFrameCount(), 1);
    EXPECT_EQ(image->getFirstFrame()->rect, Rectangle_t<int>(0, 0, 100, 60));
    auto buffer = renderer.createBufferImage("target", 64, 32);
    ASSERT_EQ(buffer->getFrameCount(), 1);
    EXPECT_NE(std::dynamic_pointer_cast<iRenderTarget>(buffer->getFirstFrame()->imageData), nullptr);
}

TEST(RendererTest, MessagesResetTheDeviceOrUpdateTheCursor)
{
    FakeWindow window;
    RecordingRenderer renderer(nullptr, &window);
    renderer.handleMessage(517);
    EXPECT_EQ(renderer.resets, 0); // minimised in a window: nothing
    window.setFullscreenFlag(true);
    // The same message now resets, so being full screen decides for 517. With 514 and 519 that
    // makes three resets.
    renderer.handleMessage(517);
    renderer.handleMessage(514);
    renderer.handleMessage(519);
    EXPECT_EQ(renderer.resets, 3);
    renderer.handleMessage(524);
    EXPECT_EQ(renderer.cursorUpdates, 1);
    // 1794 leaves the reset count alone even in full screen.
    renderer.handleMessage(1794);
    EXPECT_EQ(renderer.resets, 3);
}

TEST(RendererTest, WindowTargetUsesTheWindowProjection)
{
    FakeWindow window;
    RecordingRenderer renderer(nullptr, &window);
    ASSERT_EQ(renderer.createDevice(), 0);
    ASSERT_NE(renderer.getWindowGraphics(), nullptr);
    EXPECT_EQ(renderer.getWindowTarget()->width, 640);
    auto target = std::dynamic_pointer_cast<iRenderTarget>(renderer.createRenderTarget("t", 100, 50, true, false));
    renderer.setRenderTarget(target);
    EXPECT_EQ(renderer.viewWidth, 100.0f);
    EXPECT_EQ(renderer.viewHeight, 50.0f);
    // The window target goes back to the window projection rather than a view of its own size.
    renderer.getWindowTarget()->width = 10;
    renderer.setRenderTarget(renderer.getWindowTarget());
    EXPECT_EQ(renderer.viewWidth, 640.0f);
    EXPECT_EQ(renderer.viewHeight, 480.0f);
    renderer.releaseResources();
    EXPECT_EQ(renderer.getWindowGraphics(), nullptr);
    EXPECT_EQ(renderer.getVertexBuffer(), nullptr);
}

TEST(RendererTest, TheManifestsChoiceMakesEitherBackEndAndBothNeedAWindow)
{
    // A machine of one adapter, so that the Direct3D search gets as far as the window.
    SoftDevice::DisplaySetup machine;
    SoftDevice::AdapterInfo adapter = SoftDevice::SystemDisplays::softwareAdapter();
    adapter.desktop = SoftDevice::D3DDISPLAYMODE{1024, 768, 60, SoftDevice::D3DFMT_X8R8G8B8};
    adapter.modes = {adapter.desktop};
    machine.adapters.push_back(adapter);
    SoftDevice::SystemDisplays::script(machine);
    // EXPECT lets the loop go on after a failure, so unscript() is still reached; a failed ASSERT
    // would return early and leave the scripted machine to later tests.
    for (bool openGL : {true, false}) {
        auto renderer = Renderer::createBackEnd(openGL, nullptr, nullptr);
        EXPECT_EQ(dynamic_cast<RendererOpenGL*>(renderer.get()) != nullptr, openGL);
        EXPECT_EQ(dynamic_cast<RendererD3D*>(renderer.get()) != nullptr, !openGL);
        EXPECT_EQ(renderer->createDevice(), 3) << Renderer::errorText(3);
        EXPECT_FALSE(renderer->isDeviceReady());
        // The vertex count is set even without a device, and a device that was never made does not
        // count as lost.
        EXPECT_EQ(renderer->vertexCount, 40000);
        EXPECT_FALSE(renderer->isDeviceLost());
    }
    SoftDevice::SystemDisplays::unscript();
}

TEST(RendererTest, OpenGLTexturesKeepTheirImageSize)
{
    RendererOpenGL renderer(nullptr, nullptr);
    renderer.squareTextures = true;
    auto image = renderer.createImageData("sq", 100, 60, false);
    ASSERT_NE(image, nullptr);
    // The square rule widens only the texture, to 100 x 100; the image itself stays 100 x 60. No
    // device has been created at this point, yet the image data is there.
    EXPECT_EQ(image->width, 100);
    EXPECT_EQ(image->height, 60);
    EXPECT_EQ(image->textureWidth, 100);
    EXPECT_EQ(image->textureHeight, 100);
    EXPECT_TRUE(image->plainTexture);
}
