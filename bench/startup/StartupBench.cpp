// Measures the time from process start to the end of the first frame (drawn and presented) on
// the sample data folder: the start-up of the whole engine as the player waits for it. Each run
// is a new process, started by this program with a time stamp taken just before the start, so
// that loading the program and its libraries counts too. Prints the figure of each run and their
// median, and the part spent before main().
//
//   bench-startup [runs, default 7] [data folder, default the project's data/]
//
// Needs a display (under Xvfb: DISPLAY=:N SDL_VIDEODRIVER=x11). The settings, user-data and
// lock folders go to a temporary folder. The figure is the CPU side of the first frame: the
// buffer swap does not wait for the GPU to finish.

#include "app/Application.h"
#include "app/TaskManager.h"
#include "core/Task.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

using namespace VQ2;

namespace {

int64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The application of the data folder; the frame task, added last, reports the end of the first
// frame and ends the run.
class FirstFrameApp : public Application {
public:
    FirstFrameApp(std::string dataDir, int64_t start, int64_t atMain)
        : Application("properties/application.xml"), m_Folder(std::move(dataDir))
    {
        m_Task.start = start;
        m_Task.atMain = atMain;
    }
    std::string executableDir() const override { return m_Folder; }
    void setupExtraTasks() override
    {
        m_Task.app = this;
        if (m_TaskManager)
            m_TaskManager->addTask(&m_Task);
    }

private:
    struct FrameTask : iTask {
        Application* app = nullptr;
        int64_t start = 0;
        int64_t atMain = 0;
        void run(int) override
        {
            std::printf("%lld %lld\n", static_cast<long long>(monotonicNs() - start),
                        static_cast<long long>(atMain - start));
            std::fflush(stdout);
            app->setRunning(false);
        }
    };
    std::string m_Folder;
    FrameTask m_Task;
};

int runChild(int64_t start, const std::string& dataDir)
{
    const int64_t atMain = monotonicNs();
    return runApplication([&] { return std::unique_ptr<Application>(new FirstFrameApp(dataDir, start, atMain)); });
}

// Starts this program as a child run; its report line, empty when it reported nothing.
std::string startRun(const std::string& self, const std::string& dataDir)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return std::string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const std::string stamp = std::to_string(monotonicNs());
    std::vector<char*> args = {const_cast<char*>(self.c_str()), const_cast<char*>("--child"),
                               const_cast<char*>(stamp.c_str()), const_cast<char*>(dataDir.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string report;
    char buffer[256];
    ssize_t got = 0;
    while (spawned == 0 && (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    if (spawned == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    return report;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--child")
        return runChild(std::atoll(argv[2]), argv[3]);

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string dataDir = argc > 2 ? argv[2] : VQ2_SAMPLE_DATA_DIR;
    char folder[] = "/tmp/vq2-bench-startup-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string base = folder;
    for (const char* sub : {"/config", "/share", "/runtime"})
        mkdir((base + sub).c_str(), 0700);
    setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (base + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (base + "/share").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
    setenv("VQ2_NONINTERACTIVE", "1", 1);

    std::printf("start to first frame, data folder %s\n", dataDir.c_str());
    std::vector<double> frames, mains;
    for (int i = 0; i < runs; ++i) {
        const std::string report = startRun("/proc/self/exe", dataDir);
        long long frameNs = 0, mainNs = 0;
        if (std::sscanf(report.c_str(), "%lld %lld", &frameNs, &mainNs) != 2) {
            std::printf("run %d: no first frame (no display, or the start-up failed)\n", i + 1);
            continue;
        }
        frames.push_back(frameNs / 1e6);
        mains.push_back(mainNs / 1e6);
        std::printf("run %d: %8.1f ms (%.1f ms before main)\n", i + 1, frameNs / 1e6, mainNs / 1e6);
    }
    if (!frames.empty())
        std::printf("median: %8.1f ms (%.1f ms before main), min %.1f ms, max %.1f ms\n", median(frames), median(mains),
                    *std::min_element(frames.begin(), frames.end()), *std::max_element(frames.begin(), frames.end()));
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
    return frames.empty() ? 1 : 0;
}
