#pragma once

#include <memory>
#include <string>

namespace VQ2 {
namespace Platform {

// An OpenGL context on an SDL window, with GLEW's entry points loaded. Made, made current and
// destroyed on the main thread.
class GLContext {
public:
    // Null with the reason in error when the window is missing or no context could be made.
    static std::unique_ptr<GLContext> create(void* sdlWindow, std::string* error = nullptr);
    ~GLContext();

    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    bool makeCurrent();
    void swapBuffers();
    void setSwapInterval(int interval);
    void* window() const { return m_Window; }

    // Whether an extension is available in the current context.
    static bool isExtensionSupported(const char* name);

private:
    GLContext(void* window, void* context) : m_Window(window), m_Context(context) {}

    void* m_Window;
    void* m_Context;
};

// Asks SDL for the pixel format of the next GL window: 8 bits a colour channel, double-buffered,
// without a depth or stencil buffer (the renderers draw in painter's order and test neither).
void requestGLWindowFormat();

// A window that can carry a GL context (24-bit colour, double-buffered), as an SDL_Window*;
// null when the video system or the window could not be made. Hidden windows serve tests and
// off-screen tools.
void* createGLWindow(const std::string& title, int width, int height, bool visible);
void destroyGLWindow(void* sdlWindow);

// Keeps the video system, and with it the GL driver, up until the process ends (programs that
// open and close many windows, such as tests).
void holdVideoSystem();

// Takes pending window events; false once the user asked to close.
bool pollQuitRequest();

} // namespace Platform
} // namespace VQ2
