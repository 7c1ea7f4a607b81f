/*
 * Draws particles through a real OpenGL renderer and reads the window's pixels back. The fixture
 * puts a ParticleDevice on the window's renderer, packs images of one colour into its atlas and
 * draws them as 4 x 4 quads through one reused vertex buffer. The tests then check the colours on
 * screen, the number of texture bytes sent, and that an upload waits for the atlas guard while
 * another thread holds it.
 */
#include "render/OpenGLWindowTest.h"

#include "core/Mutex.h"
#include "render/Graphics.h"
#include "render/opengl/RendererOpenGL.h"
#include "render/particles/ParticleDevice.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace VQ2;
using namespace PyroParticles::PyroGraphics;

namespace {

class ParticleDeviceGLTest : public OpenGLWindowTest {
protected:
    void SetUp() override
    {
        OpenGLWindowTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it must be checked here
        // before the renderer is used.
        if (IsSkipped())
            return;
        device = std::make_shared<ParticleDevice>(renderer.get());
        ASSERT_EQ(device->createVertexBuffer(vertices, 2048, sizeof(ParticleVertex), kParticleVertexFormat, 0), 1);
    }
    void TearDown() override
    {
        // Textures go before the device, and the device before the base class tears down the
        // window, because the device was given a plain pointer to the renderer.
        textures.clear();
        device.reset();
        OpenGLWindowTest::TearDown();
    }

    // A 4 x 4 particle image of one 0xAABBGGRR colour.
    ITexture* image(uint32_t colour)
    {
        std::vector<uint32_t> pixels(16, colour);
        CBitmap bitmap{pixels.data(), 4, 4, 0};
        // The vector owns the texture, so the returned pointer stays good until TearDown; growth
        // moves the owners, not the textures.
        textures.emplace_back();
        EXPECT_EQ(device->createTexture(textures.back(), &bitmap, 0), 1);
        return textures.back().get();
    }

    // One 4 x 4 particle of the image at (x, y), over a black window.
    void drawParticles(const std::vector<std::pair<ITexture*, int>>& particles)
    {
        g->begin();
        g->reset();
        g->setColor(Color::black);
        g->addBatchEntry();
        // Back to the default colour: the black of the window fill would otherwise modulate the
        // particles.
        g->reset();
        device->setGraphics(g);
        device->setBlendMode(kBlendKindMultiply, kBlendFactorAlpha);
        for (const auto& p : particles) {
            const float x = float(p.second);
            const ParticleVertex quad[4] = {{x, 8, 0, 0, 0xFFFFFFFF, 0, 0},
                                            {x + 4, 8, 0, 0, 0xFFFFFFFF, 1, 0},
                                            {x + 4, 12, 0, 0, 0xFFFFFFFF, 1, 1},
                                            {x, 12, 0, 0, 0xFFFFFFFF, 0, 1}};
            // Each particle overwrites the same four vertices, so a draw must have taken them
            // before the next copy.
            vertices->copy(quad, 0, sizeof(quad), true);
            device->setTexture(0, p.first);
            EXPECT_EQ(device->renderPrimitives(vertices.get(), 0, 1, 0), 1);
        }
        device->setGraphics(nullptr);
        ASSERT_TRUE(g->end());
    }

    std::shared_ptr<ParticleDevice> device;
    std::unique_ptr<IVertexBuffer2> vertices;
    std::vector<std::unique_ptr<ITexture>> textures;
};

} // namespace

TEST_F(ParticleDeviceGLTest, ImagesPackedAfterADrawReachTheScreen)
{
    // Images are 0xAABBGGRR but windowPixel answers 0xAARRGGBB, so red goes in as 0xFF0000FF and
    // comes back as 0xFFFF0000.
    ITexture* red = image(0xFF0000FF);
    drawParticles({{red, 8}});
    EXPECT_EQ(windowPixel(9, 9), 0xFFFF0000u);
    // A second image in the same atlas after its first upload: its place on the device is
    // written, and only that, not the whole shared atlas again.
    const uint64_t sent = renderer->textureBytesUploaded;
    ITexture* blue = image(0xFFFF0000);
    drawParticles({{red, 8}, {blue, 20}});
    EXPECT_EQ(windowPixel(9, 9), 0xFFFF0000u);
    EXPECT_EQ(windowPixel(21, 10), 0xFF0000FFu);
    EXPECT_EQ(device->getAtlases().size(), 1u);
    EXPECT_EQ(renderer->textureBytesUploaded - sent, 6u * 6u * 4u) << "the image and its one-pixel border";
}

TEST_F(ParticleDeviceGLTest, UploadWaitsForPackingOnAnotherThread)
{
    // Packed before the thread starts, since packing takes the guard too.
    ITexture* green = image(0xFF00FF00);
    std::atomic<bool> held{false}, released{false};
    std::thread loader([&] {
        // As the loader thread does while it packs an image into the atlas.
        device->getAtlasGuard()->lock();
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Set before the unlock, so whoever gets the guard next finds it true.
        released = true;
        device->getAtlasGuard()->unlock();
    });
    // Without this wait the draw could take the guard first and the test would prove nothing.
    while (!held)
        std::this_thread::yield();
    drawParticles({{green, 8}});
    EXPECT_TRUE(released) << "the atlas was uploaded while it was being written";
    loader.join();
    EXPECT_EQ(windowPixel(9, 9), 0xFF00FF00u);
}
