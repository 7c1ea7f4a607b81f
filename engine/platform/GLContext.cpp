/*
 * Creates OpenGL contexts and windows for them through SDL and loads GL's entry points with GLEW.
 * The usual path is createGLWindow, then GLContext::create on the result, then drawing and
 * swapBuffers; the context should go before destroyGLWindow, as it keeps the window pointer
 * without owning it. createGLWindow and destroyGLWindow also start and stop the video system,
 * while holdVideoSystem takes a start that is not given back.
 */
#include "platform/GLContext.h"

#include "platform/Platform.h"

#include <GL/glew.h>
#include <SDL.h>

namespace VQ2 {
namespace Platform {

std::unique_ptr<GLContext> GLContext::create(void* sdlWindow, std::string* error)
{
    auto fail = [error](const std::string& reason) {
        if (error)
            *error = reason;
        return std::unique_ptr<GLContext>();
    };
    if (!sdlWindow)
        return fail("no window");
    SDL_Window* window = static_cast<SDL_Window*>(sdlWindow);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
        return fail(std::string("SDL_GL_CreateContext: ") + SDL_GetError());
    // glewInit looks the entry points up through the current context, so this comes first.
    SDL_GL_MakeCurrent(window, context);
    Platform::keepGraphicsDriversLoaded();
    keepFrameMemory();
    // Makes GLEW load entry points even where the driver's extension list does not name them, as
    // can happen with core profiles.
    glewExperimental = GL_TRUE;
    const GLenum status = glewInit();
    // GLEW built for GLX reports "no GLX display" under EGL although the entry points work.
    if (status != GLEW_OK && status != GLEW_ERROR_NO_GLX_DISPLAY) {
        // No GLContext owns the context yet, so it is deleted by hand.
        SDL_GL_DeleteContext(context);
        return fail(std::string("glewInit: ") + reinterpret_cast<const char*>(glewGetErrorString(status)));
    }
    return std::unique_ptr<GLContext>(new GLContext(sdlWindow, context));
}

GLContext::~GLContext()
{
    if (m_Context)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_Context));
}

bool GLContext::makeCurrent()
{
    return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_Window), static_cast<SDL_GLContext>(m_Context)) == 0;
}

void GLContext::swapBuffers()
{
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_Window));
}

void GLContext::setSwapInterval(int interval)
{
    SDL_GL_SetSwapInterval(interval);
}

bool GLContext::isExtensionSupported(const char* name)
{
    return glewIsSupported(name) == GL_TRUE || SDL_GL_ExtensionSupported(name) == SDL_TRUE;
}

void requestGLWindowFormat()
{
    // SDL applies these to windows created later; an existing window keeps its format.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

void* createGLWindow(const std::string& title, int width, int height, bool visible)
{
    if (!initSDL(SDL_INIT_VIDEO))
        return nullptr;
    requestGLWindowFormat();
    const Uint32 flags = SDL_WINDOW_OPENGL | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, flags);
    // The caller gets null and has nothing to pass to destroyGLWindow, so the start above is
    // undone here.
    if (!window)
        quitSDL(SDL_INIT_VIDEO);
    return window;
}

void destroyGLWindow(void* sdlWindow)
{
    if (!sdlWindow)
        return;
    SDL_DestroyWindow(static_cast<SDL_Window*>(sdlWindow));
    quitSDL(SDL_INIT_VIDEO);
}

void holdVideoSystem()
{
    static const bool held = initSDL(SDL_INIT_VIDEO);
    (void)held;
}

bool pollQuitRequest()
{
    SDL_Event event;
    bool quit = false;
    // Empties the whole queue and drops other events; true means that a quit event or Escape was
    // among them.
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE))
            quit = true;
    }
    return quit;
}

} // namespace Platform
} // namespace VQ2
