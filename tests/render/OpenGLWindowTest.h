#pragma once

#include "render/GLTestWindow.h"

#include "render/Graphics.h"
#include "render/opengl/RendererOpenGL.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>

// A fixture that draws through the OpenGL back-end into a hidden kSize x kSize window; its tests
// are skipped where no display or GL context can be had.
class OpenGLWindowTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    void SetUp() override
    {
        window = std::make_unique<GLTestWindow>(kSize, kSize);
        if (!window->nativeWindow())
            GTEST_SKIP() << "no display for OpenGL";
        renderer = std::make_unique<VQ2::RendererOpenGL>(nullptr, window.get());
        if (renderer->createDevice() != 0)
            GTEST_SKIP() << "no OpenGL context";
        g = renderer->getWindowGraphics();
    }
    void TearDown() override
    {
        g.reset();
        renderer.reset();
        window.reset();
    }

    // Window pixel (x, y), y counted from the top, as 0xAARRGGBB.
    uint32_t windowPixel(int x, int y)
    {
        uint32_t p = 0;
        glReadBuffer(GL_BACK);
        glReadPixels(x, kSize - 1 - y, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &p);
        return p | 0xFF000000u; // the window has no alpha channel
    }

    std::unique_ptr<GLTestWindow> window;
    std::unique_ptr<VQ2::RendererOpenGL> renderer;
    std::shared_ptr<VQ2::Graphics> g;
};
