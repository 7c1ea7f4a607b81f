#pragma once

#include "app/GameWindow.h"
#include "platform/GLContext.h"

#include <string>

// A hidden window for GL tests; nativeWindow is null when no display could be opened.
class GLTestWindow : public VQ2::GameWindow {
public:
    GLTestWindow(int width, int height)
    {
        setGameSize(width, height);
        // The video system stays up for the whole test program, so the GL driver is not
        // unloaded between tests and leak reports inside it keep their library names.
        VQ2::Platform::holdVideoSystem();
        m_Native = VQ2::Platform::createGLWindow("render test", width, height, false);
    }
    ~GLTestWindow() override { VQ2::Platform::destroyGLWindow(m_Native); }

    void* nativeWindow() const override { return m_Native; }

private:
    void* m_Native = nullptr;
};
