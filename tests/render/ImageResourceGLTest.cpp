/*
 * Follows one picture from a PNG on disk to pixels in the window. The resource manager loads it on
 * its own thread, which leaves the image data dirty and without a texture; the first draw on the
 * main thread then makes the texture. Checks on both sides of the draw pin down that order,
 * because GL calls belong to the thread that owns the context. Without a display or a context the
 * test is skipped.
 */
#include "GLTestWindow.h"

#include "render/Graphics.h"
#include "render/Image.h"
#include "render/ImageFrame.h"
#include "render/opengl/ImageDataOpenGL.h"
#include "render/opengl/RendererOpenGL.h"
#include "resources/ResourceImage.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSection.h"
#include "support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <png.h>

#include <memory>
#include <unistd.h>
#include <vector>

using namespace VQ2;

namespace {

constexpr int kSize = 32;

// A 4 x 4 PNG: red on the left half, blue on the right.
void writeHalves(const std::string& path)
{
    // Bytes go in as red, green, blue, alpha, the order PNG_FORMAT_RGBA asks for.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            rgba.insert(rgba.end(), {uint8_t(x < 2 ? 255 : 0), 0, uint8_t(x < 2 ? 0 : 255), 255});
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 4;
    image.height = 4;
    image.format = PNG_FORMAT_RGBA;
    // libpng's simplified API returns zero on failure.
    ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr), 0);
}

} // namespace

// The loader thread only fills memory; the texture is made when the main thread draws.
TEST(ImageResourceOnOpenGL, LoadedOnTheLoaderThreadBecomesATextureWhenDrawn)
{
    VQ2Test::CurrentDirGuard dirGuard;
    VQ2Test::TempDir dir;
    // The PNG is written and loaded by a relative name, so the directory must change first.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    writeHalves("halves.png");

    GLTestWindow window(kSize, kSize);
    if (!window.nativeWindow())
        GTEST_SKIP() << "no display for OpenGL";
    RendererOpenGL renderer(nullptr, &window);
    if (renderer.createDevice() != 0)
        GTEST_SKIP() << "no OpenGL context";

    auto resource = std::make_shared<ResourceImage>(&renderer, "halves.png", "", 1, 0);
    {
        ResourceManager manager;
        auto section = std::make_shared<ResourceSection>();
        section->setName("gl");
        section->addResource("halves", resource);
        manager.addSection(section);
        ASSERT_TRUE(manager.startLoading("gl", true));
        // The resource may be read only after loading has ended; until then the loader thread may
        // still be filling it.
        manager.waitForLoading();
    }
    ASSERT_EQ(resource->getError(), ResourceObject::kErrorNone);
    std::shared_ptr<ImageFrame> frame = resource->getImage()->getFirstFrame();
    auto* data = dynamic_cast<ImageDataOpenGL*>(frame->imageData.get());
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->textureName) << "no texture is made off the main thread";
    // Dirty means that memory holds pixels the device lacks, which is what makes the draw upload
    // them.
    EXPECT_TRUE(data->dirty);

    std::shared_ptr<Graphics> g = renderer.getWindowGraphics();
    g->begin();
    g->reset();
    g->setColor(Color::black);
    g->addBatchEntry();
    g->reset();
    g->setImageFrame(frame);
    g->setOwnQuad(RectangleF(0, 0, kSize, kSize));
    g->drawImage();
    ASSERT_TRUE(g->end());
    EXPECT_TRUE(data->textureName) << "made when first drawn";
    uint32_t left = 0, right = 0;
    glReadBuffer(GL_BACK);
    // Each texel covers 32 / 4 = 8 pixels, so x = 4 is inside texel 0 and x = 27 inside texel 3,
    // clear of the red and blue boundary. The rows are alike, so GL counting y from the bottom
    // doesn't matter.
    glReadPixels(4, kSize / 2, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &left);
    glReadPixels(kSize - 5, kSize / 2, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &right);
    EXPECT_EQ(left & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(right & 0xFFFFFFu, 0x0000FFu);
}
