#include "platform/Platform.h"
#include "platform/MessageWindow.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <link.h>
#include <malloc.h>
#include <mutex>
#include <random>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace VQ2 {
namespace Platform {

uint64_t milliseconds()
{
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<uint64_t>(duration_cast<std::chrono::milliseconds>(steady_clock::now() - start).count());
}

bool isGraphicsDriverModule(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (const char* part :
         {"_dri.so", "libgallium", "libGLX", "libEGL", "libGL.so", "libGLdispatch", "libLLVM", "libglapi", "libOpenGL"})
        if (name.find(part) != std::string::npos)
            return true;
    return path.find("/dri/") != std::string::npos;
}

namespace {

std::atomic<bool> g_ReturnsMemory{false};
std::atomic<size_t> g_FreedSinceTrim{0};
// Blocks of this size or more are mapped apart and go back to the system as they are freed.
constexpr size_t kMapApartBytes = 256 * 1024;

} // namespace

void returnMemoryToSystem()
{
    g_ReturnsMemory = true;
#ifdef __GLIBC__
    // A fixed threshold also stops glibc from raising it after each large free, which would send
    // later pictures into the heaps again.
    mallopt(M_MMAP_THRESHOLD, kMapApartBytes);
#endif
}

void trimFreeMemory()
{
    g_FreedSinceTrim = 0;
#ifdef __GLIBC__
    if (g_ReturnsMemory)
        malloc_trim(0);
#endif
}

void noteFreedMemory(size_t bytes)
{
    if (g_ReturnsMemory && bytes < kMapApartBytes)
        g_FreedSinceTrim.fetch_add(bytes, std::memory_order_relaxed);
}

size_t freedMemorySinceTrim()
{
    return g_FreedSinceTrim.load(std::memory_order_relaxed);
}

void keepFrameMemory()
{
#ifdef __GLIBC__
    // The software driver builds each frame's work in blocks of less than a mapping's size and
    // frees them after the swap. Past glibc's trim threshold (128 KiB, or twice the mmap
    // threshold while that adjusts itself) the free top of the heap went back to the kernel, and
    // the next frame faulted every page in and zeroed it again: most of a busy frame's
    // main-thread time. A frame of some 30,000 sprites or more frees over 16 MiB at once, so the
    // threshold leaves room for that. Setting it also fixes the mmap threshold, so large blocks
    // are mapped apart and given back when freed; trimFreeMemory still trims the heaps.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

void keepGraphicsDriversLoaded()
{
    std::vector<std::string> modules;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && *info->dlpi_name && isGraphicsDriverModule(info->dlpi_name))
                static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
            return 0;
        },
        &modules);
    // Marks each as never to be unloaded, without loading anything new or taking a reference
    // that would need closing.
    for (const std::string& module : modules)
        dlopen(module.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

unsigned randomSeed()
{
    uint64_t seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    seed ^= static_cast<uint64_t>(::getpid()) << 32;
    try {
        std::random_device device;
        seed ^= (static_cast<uint64_t>(device()) << 16) ^ device();
    } catch (const std::exception&) {
        // No entropy source: the clock and the process id still differ between runs.
    }
    return static_cast<unsigned>(seed ^ (seed >> 32));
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

namespace {
std::atomic<bool> g_DesktopMessageBoxUsed{true};
}

void setDesktopMessageBoxUsed(bool used)
{
    g_DesktopMessageBoxUsed = used;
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
    if (g_DesktopMessageBoxUsed && SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) == 0)
        return;
    // No box of the desktop's (it may need a dialog program or fonts that are not installed).
    if (!showMessageWindow(caption, text))
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

} // namespace Platform
} // namespace VQ2
