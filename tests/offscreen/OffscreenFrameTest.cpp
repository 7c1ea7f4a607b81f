// Frames drawn under SDL's offscreen video driver (a headless run: EGL, no X server). This
// program sets the driver itself before SDL starts, so it must stay a program of its own.

#include "render/GLTestWindow.h"

#include "render/Graphics.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/opengl/RendererOpenGL.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace VQ2;

namespace {

// Resident memory of the process in MiB.
double residentMiB()
{
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0.0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(statm);
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

} // namespace

TEST(OffscreenFrames, MemoryStaysFlatOverManyPresentedFrames)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer holds freed memory back, so resident memory says nothing here";
#endif
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    GLTestWindow window(64, 64);
    if (!window.nativeWindow())
        GTEST_SKIP() << "no offscreen display";
    RendererOpenGL renderer(nullptr, &window);
    if (renderer.createDevice() != 0)
        GTEST_SKIP() << "no OpenGL context";
    std::shared_ptr<Graphics> g = renderer.getWindowGraphics();
    auto frame = renderer.createImage("sprite", 8, 8, true)->getFirstFrame();
    auto drawFrames = [&](int count) {
        for (int f = 0; f < count; ++f) {
            g->begin();
            for (int i = 0; i < 2000; ++i) {
                g->reset();
                g->setImageFrame(frame);
                g->setOwnQuad(RectangleF(float(i % 60), float(i % 57), 8, 8));
                g->drawImage();
            }
            ASSERT_TRUE(g->end());
            renderer.present();
        }
    };
    drawFrames(30); // the driver's own buffers settle
    const double before = residentMiB();
    drawFrames(300);
    const double grown = residentMiB() - before;
    EXPECT_LT(grown, 16.0) << "resident memory grew by " << grown << " MiB over 300 frames";
}
