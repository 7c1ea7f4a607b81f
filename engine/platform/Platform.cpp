#include "platform/Platform.h"

#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <unistd.h>

namespace VQ2 {
namespace Platform {

uint64_t milliseconds()
{
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<uint64_t>(duration_cast<std::chrono::milliseconds>(steady_clock::now() - start).count());
}

void sleepMilliseconds(uint32_t ms)
{
    if (ms == 0) {
        sched_yield();
        return;
    }
    timespec request{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    timespec remaining{};
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR)
        request = remaining;
}

std::string executableDir()
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return ".";
    std::string path(buffer, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string currentDirectory()
{
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof(buffer)))
        return std::string();
    return buffer;
}

bool setCurrentDirectory(const std::string& path)
{
    return chdir(path.c_str()) == 0;
}

bool isNonInteractive()
{
    const char* flag = std::getenv("VQ2_NONINTERACTIVE");
    if (flag && *flag && std::string(flag) != "0")
        return true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(display && *display) && !(wayland && *wayland);
}

namespace {
std::mutex g_SdlMutex;
}

bool initSDL(uint32_t subsystems)
{
    std::lock_guard<std::mutex> lock(g_SdlMutex);
    if (SDL_InitSubSystem(subsystems) != 0) {
        std::fprintf(stderr, "SDL could not start (%s)\n", SDL_GetError());
        return false;
    }
    return true;
}

void quitSDL(uint32_t subsystems)
{
    std::lock_guard<std::mutex> lock(g_SdlMutex);
    SDL_QuitSubSystem(subsystems);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

void showMessageBox(const std::string& caption, const std::string& text, MessageBoxKind kind)
{
    if (isNonInteractive()) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return;
    }
    Uint32 flags = SDL_MESSAGEBOX_WARNING;
    if (kind == MessageBoxKind::Information)
        flags = SDL_MESSAGEBOX_INFORMATION;
    else if (kind == MessageBoxKind::Error)
        flags = SDL_MESSAGEBOX_ERROR;
    if (SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) != 0)
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

} // namespace Platform
} // namespace VQ2
