// Measures the time from process start to the end of the first presented frame (the buffer
// swap): the start-up of the whole engine as the player waits for it. Each run is a new process,
// started by this program with a time stamp taken just before the start, so that loading the
// program and its libraries counts too. Prints the figure of each run and their median, and the
// part spent before main().
//
//   bench-startup [runs, default 7] [data folder]
//
// Without a data folder the runs use the project's bundled data/ with one sprite added: its
// manifest and files as they are, a resource file of one 16 x 16 image loaded at start, and a
// sprite of it in the game tree, so that the first frame draws and is presented (the bundled
// folder alone draws nothing, and a frame with nothing drawn is not presented). A data folder
// given is run as it is.
//
// Needs a display (under Xvfb: DISPLAY=:N SDL_VIDEODRIVER=x11). The settings, user-data and
// lock folders go to a temporary folder. The figure is the CPU side of the first frame: the
// buffer swap does not wait for the GPU to finish.

#include "../support/BenchHome.h"
#include "app/Application.h"
#include "app/TaskManager.h"
#include "core/Task.h"
#include "render/Image.h"
#include "resources/PngWriter.h"
#include "resources/ResourceManager.h"
#include "scene/GameTree.h"
#include "scene/Sprite.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    // The one sprite of the folder this bench makes, when its image is there.
    void startGame() override
    {
        ResourceManager* resources = getResourceManager();
        const std::shared_ptr<Image> image = resources ? resources->getImage("startup-sprite", "startup") : nullptr;
        if (image && getGameTree())
            GameNode::addChild(new Sprite(392.0f, 292.0f, image), getGameTree().get());
    }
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
    return VQ2Bench::runAndRead(self, {self, "--child", std::to_string(monotonicNs()), dataDir});
}

// The bundled data folder with one sprite: its manifest gets a resource manager that loads one
// image at start (before the input handler, as the other folders have it), its files are linked.
bool writeOneSpriteFolder(const std::string& bundled, const std::string& folder)
{
    std::ifstream in(bundled + "/properties/application.xml", std::ios::binary);
    std::string manifest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string anchor = "<Node name=\"inputhandler\"/>";
    const size_t at = manifest.find(anchor);
    if (at == std::string::npos)
        return false;
    manifest.insert(at, "<Node name=\"resourcemanager\"><Vector id=\"files\"><Node file=\"properties/startup.xml\"/>"
                        "</Vector><Vector id=\"loadsections\"><Node section=\"startup\"/></Vector></Node>\n    ");
    std::error_code error;
    std::filesystem::create_directories(folder + "/properties", error);
    std::filesystem::create_directories(folder + "/images", error);
    for (const auto& entry : std::filesystem::directory_iterator(bundled, error)) {
        const std::string name = entry.path().filename().string();
        if (name != "properties" && name != "images")
            std::filesystem::create_symlink(entry.path(), folder + "/" + name, error);
    }
    for (const auto& entry : std::filesystem::directory_iterator(bundled + "/properties", error)) {
        if (entry.path().filename() != "application.xml")
            std::filesystem::create_symlink(entry.path(), folder + "/properties/" + entry.path().filename().string(),
                                            error);
    }
    std::ofstream(folder + "/properties/application.xml", std::ios::binary) << manifest;
    std::ofstream(folder + "/properties/startup.xml", std::ios::binary)
        << "<Resources><Vector id=\"Sections\"><Section name=\"startup\">"
           "<Image id=\"startup-sprite\" file=\"images/startup-sprite.png\"/></Section></Vector></Resources>\n";
    std::vector<uint32_t> pixels(16 * 16, 0xFF3080E0u);
    return writePngFile(folder + "/images/startup-sprite.png", 16, 16, pixels.data(), 16 * 4);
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
    const std::string base = VQ2Bench::makeBenchHome("startup");
    if (base.empty())
        return 1;
    std::string dataDir = argc > 2 ? argv[2] : std::string();
    if (dataDir.empty()) {
        dataDir = base + "/data";
        if (!writeOneSpriteFolder(VQ2_SAMPLE_DATA_DIR, dataDir)) {
            std::fprintf(stderr, "cannot make the one-sprite data folder from %s\n", VQ2_SAMPLE_DATA_DIR);
            return 1;
        }
        std::printf("start to first presented frame, the bundled data folder %s with one sprite\n", VQ2_SAMPLE_DATA_DIR);
    } else {
        std::printf("start to the end of the first frame, data folder %s\n", dataDir.c_str());
    }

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
        std::printf("median: %8.1f ms (%.1f ms before main), min %.1f ms, max %.1f ms (target: at most 150 ms)\n",
                    median(frames), median(mains), *std::min_element(frames.begin(), frames.end()),
                    *std::max_element(frames.begin(), frames.end()));
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
    return frames.empty() ? 1 : 0;
}
