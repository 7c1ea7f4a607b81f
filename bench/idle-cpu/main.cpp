// Measures the CPU time the main loop takes with the game window open and nothing drawn, at the
// default 60 frames per second (16 ms frames), and with the window minimised. Prints the share
// of one core for each.
//
//   bench-idle-cpu [seconds per phase, default 5]

#include "app/Application.h"
#include "app/InputHandler.h"
#include "app/TaskManager.h"
#include "core/MessageSender.h"
#include "platform/GameWindowSdl.h"
#include "platform/Platform.h"
#include "scene/GameTree.h"

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

using namespace VQ2;

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Ends the main loop at a deadline, from inside the message pump (the loop's own thread).
class TimedWindow : public GameWindowSdl {
public:
    using GameWindowSdl::GameWindowSdl;
    uint64_t deadline = 0;
    uint64_t frames = 0;
    bool dispatchPendingMessage() override
    {
        if (Platform::milliseconds() >= deadline) {
            if (Application* application = getApplication())
                application->setRunning(false);
            return false;
        }
        return GameWindowSdl::dispatchPendingMessage();
    }
};

struct FrameCounter : iTask {
    uint64_t frames = 0;
    void run(int) override { ++frames; }
};

class BenchApp : public Application {
public:
    BenchApp() : Application("none.xml")
    {
        window = new TimedWindow(m_MessageSender.get());
        m_GameWindow.reset(window);
        m_TaskManager.reset(new TaskManagerTimed());
        m_GameTree = new GameTree();
        m_InputHandler.reset(new InputHandler(m_GameTree.get(), window));
        m_TaskManager->addTask(m_InputHandler.get());
        m_TaskManager->addTask(&counter);
        m_MessageSender->addListener(m_InputHandler.get());
    }
    ~BenchApp() override { teardown(); }
    TimedWindow* window;
    FrameCounter counter;
};

void phase(BenchApp& app, const char* name, double seconds)
{
    app.window->deadline = Platform::milliseconds() + static_cast<uint64_t>(seconds * 1000);
    app.counter.frames = 0;
    app.setRunning(true);
    const double cpu0 = cpuSeconds();
    const uint64_t wall0 = Platform::milliseconds();
    app.mainLoop();
    const double cpu = cpuSeconds() - cpu0;
    const double wall = (Platform::milliseconds() - wall0) / 1000.0;
    std::printf("%-10s %6.2f s wall  %6.3f s CPU  %5.2f %% of one core  %6.1f frames/s\n", name, wall, cpu,
                100.0 * cpu / wall, app.counter.frames / wall);
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    BenchApp app;
    setApplication(&app);
    if (!app.window->create("Idle CPU", 800, 600)) {
        std::fprintf(stderr, "The window could not be opened.\n");
        setApplication(nullptr);
        return 1;
    }
    std::printf("Main loop, window open, nothing drawn (target: under 2 %% of one core at 60 frames/s)\n");
    phase(app, "open", seconds);
    app.window->setMinimized(true);
    phase(app, "minimised", seconds);
    setApplication(nullptr);
    return 0;
}
