#include "MainThreadSampler.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#define VQ2_SAMPLER_API __attribute__((visibility("default")))

namespace {

enum Kind : int { kProgram, kDriver, kInterpreter, kRuntime };

struct Range {
    uintptr_t begin, end;
    int kind;
};

// The executable mappings of files, in address order, read once when sampling starts. Code
// that is no file's (code compiled at run time: the driver's shaders, a Lua JIT's traces) is
// attributed to the library that called it.
Range g_Ranges[1024];
int g_RangeCount = 0;
uintptr_t g_StackEnd = 0;
timer_t g_Timer;
bool g_Running = false;
volatile int64_t g_LastCpuNs = 0;
volatile int64_t g_ProgramNs = 0;
volatile int64_t g_DriverNs = 0;
volatile int64_t g_InterpreterNs = 0;
volatile long g_Samples = 0;

// How far above the stack pointer a caller is looked for, in bytes.
constexpr uintptr_t kStackScan = 4096;

int64_t samplerThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool samplerNameStarts(const char* name, const char* const* prefixes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (std::strncmp(name, prefixes[i], std::strlen(prefixes[i])) == 0)
            return true;
    }
    return false;
}

int kindOfLibrary(const char* path)
{
    static const char* const driverNames[] = {
        "libGL",     "libGLX", "libGLdispatch", "libglapi", "libEGL",    "libgbm",       "libgallium", "libLLVM",
        "libdrm",    "libxcb", "libX11",        "libXext",  "libXfixes", "libxshmfence", "libXxf86vm", "libwayland",
        "libvulkan", "libelf", "libsensors",    "libexpat", "libz.",     "libzstd"};
    // Shared by both sides and by the driver: a sample there goes to whoever called it.
    static const char* const runtimeNames[] = {"libc.",    "libc-",    "libm.",      "libm-", "libstdc++",
                                               "libgcc_s", "ld-linux", "libpthread", "[vdso]"};
    // Lua 5.1's library and LuaJIT's.
    static const char* const interpreterNames[] = {"liblua", "libluajit"};
    const char* name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    if (samplerNameStarts(name, interpreterNames, sizeof interpreterNames / sizeof *interpreterNames))
        return kInterpreter;
    if (std::strstr(name, "_dri.so") || samplerNameStarts(name, driverNames, sizeof driverNames / sizeof *driverNames))
        return kDriver;
    if (samplerNameStarts(name, runtimeNames, sizeof runtimeNames / sizeof *runtimeNames))
        return kRuntime;
    return kProgram;
}

void readRanges()
{
    g_RangeCount = 0;
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return;
    char line[1024];
    while (std::fgets(line, sizeof line, maps) && g_RangeCount < 1024) {
        unsigned long begin = 0, end = 0;
        char permissions[8] = {};
        int pathAt = 0;
        if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %n", &begin, &end, permissions, &pathAt) < 3 || pathAt <= 0)
            continue;
        char* path = line + pathAt;
        path[std::strcspn(path, "\n")] = '\0';
        if (std::strcmp(path, "[stack]") == 0)
            g_StackEnd = end;
        if (permissions[2] != 'x' || !*path)
            continue;
        g_Ranges[g_RangeCount++] = {begin, end, kindOfLibrary(path)};
    }
    std::fclose(maps);
}

// The kind of the mapping holding the address; -1 for none (code of no file, or data).
int kindAt(uintptr_t address)
{
    int low = 0, high = g_RangeCount - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        if (address < g_Ranges[middle].begin)
            high = middle - 1;
        else if (address >= g_Ranges[middle].end)
            low = middle + 1;
        else
            return g_Ranges[middle].kind;
    }
    return -1;
}

// For code of the runtime or of no file: the first return address above the stack pointer into
// the program, the driver or the interpreter decides.
int callerKind(uintptr_t sp)
{
    if (sp == 0 || (sp & 7) != 0)
        return kProgram;
    uintptr_t end = sp + kStackScan;
    if (g_StackEnd && sp < g_StackEnd && end > g_StackEnd)
        end = g_StackEnd;
    if (g_StackEnd && sp >= g_StackEnd)
        end = sp + 512; // not the main stack: a short look only
    for (uintptr_t at = sp; at < end; at += sizeof(uintptr_t)) {
        const int kind = kindAt(*reinterpret_cast<const uintptr_t*>(at));
        if (kind == kProgram || kind == kDriver || kind == kInterpreter)
            return kind;
    }
    return kProgram;
}

void onSample(int, siginfo_t*, void* context)
{
    const int64_t now = samplerThreadCpuNs();
    const int64_t used = now - g_LastCpuNs;
    g_LastCpuNs = now;
    const auto* uc = static_cast<const ucontext_t*>(context);
    const uintptr_t pc = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    int kind = kindAt(pc);
    if (kind != kProgram && kind != kDriver && kind != kInterpreter) {
        const bool compiled = kind < 0;
        kind = callerKind(static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]));
        // Code compiled at run time that the driver did not call is a JIT's trace (see the header).
        if (compiled && kind != kDriver)
            kind = kInterpreter;
    }
    if (kind == kDriver)
        g_DriverNs = g_DriverNs + used;
    else if (kind == kInterpreter)
        g_InterpreterNs = g_InterpreterNs + used;
    else
        g_ProgramNs = g_ProgramNs + used;
    g_Samples = g_Samples + 1;
}

} // namespace

extern "C" {

VQ2_SAMPLER_API int vq2_sampler_start(int periodUs)
{
    if (g_Running)
        return 1;
    readRanges();
    struct sigaction action {};
    action.sa_sigaction = onSample;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGPROF, &action, nullptr) != 0)
        return 0;
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGPROF;
    event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
    if (timer_create(CLOCK_MONOTONIC, &event, &g_Timer) != 0)
        return 0;
    g_LastCpuNs = samplerThreadCpuNs();
    itimerspec period{};
    period.it_interval.tv_nsec = static_cast<long>(periodUs > 0 ? periodUs : 100) * 1000;
    period.it_value = period.it_interval;
    if (timer_settime(g_Timer, 0, &period, nullptr) != 0) {
        timer_delete(g_Timer);
        return 0;
    }
    g_Running = true;
    return 1;
}

VQ2_SAMPLER_API void vq2_sampler_stop(void)
{
    if (!g_Running)
        return;
    timer_delete(g_Timer);
    g_Running = false;
}

VQ2_SAMPLER_API double vq2_sampler_program_ms(void)
{
    return static_cast<double>(g_ProgramNs) / 1e6;
}

VQ2_SAMPLER_API double vq2_sampler_driver_ms(void)
{
    return static_cast<double>(g_DriverNs) / 1e6;
}

VQ2_SAMPLER_API double vq2_sampler_interpreter_ms(void)
{
    return static_cast<double>(g_InterpreterNs) / 1e6;
}

VQ2_SAMPLER_API long vq2_sampler_count(void)
{
    return g_Samples;
}
}
