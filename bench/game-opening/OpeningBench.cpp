// Measures the opening of the game on its generated data, in real time: from the start of the
// application to its first frame, to the loading scene, to the moment the loading scene lets go
// (at least three seconds and nothing left to load), and to the main menu "SCENE_SELECTION"
// once that scene exists; and the main thread's longest frame after the first (wall time between
// two frames, the loading scene's sleeps while the loader works included).
//
//   bench-game-opening [runs, default 3] [data folder, default the build's game data]
//
// Needs a display (under Xvfb: DISPLAY=:N SDL_VIDEODRIVER=x11). The settings and user-data
// folders go to a temporary folder.

#include "../support/BenchHome.h"
#include "app/FarwanderApp.h"
#include "app/GameDriver.h"
#include "gui/Scene.h"
#include "scenes/SceneLoad.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

double nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

class OpeningApp : public FarwanderApp {
public:
    explicit OpeningApp(std::string dataDir) : m_Folder(std::move(dataDir)) {}

protected:
    std::string executableDir() const override { return m_Folder; }

private:
    std::string m_Folder;
};

struct Figures {
    double firstFrame = -1, load = -1, loadDone = -1, menu = -1, longestFrame = 0;
};

class OpeningDriver : public GameDriver {
public:
    explicit OpeningDriver(double start) : m_Start(start) {}
    bool onFrame(GameView& view, int) override
    {
        const double now = nowMs();
        const double at = now - m_Start;
        if (figures.firstFrame < 0)
            figures.firstFrame = at;
        else
            figures.longestFrame = std::max(figures.longestFrame, now - m_Last);
        m_Last = now;
        VQ2::Scene* scene = view.currentScene();
        const std::string name = scene ? scene->getName() : std::string();
        if (name == "SCENE_LOAD" && figures.load < 0)
            figures.load = at;
        if (auto* load = dynamic_cast<SceneLoad*>(scene); load && load->m_loadDone && figures.loadDone < 0)
            figures.loadDone = at;
        if (name == "SCENE_SELECTION" && scene->getState() == VQ2::Scene::kActive) {
            figures.menu = at;
            return false;
        }
        // Without a main menu to go to, the run ends a second after the loading scene let go.
        if (figures.loadDone >= 0 && at > figures.loadDone + 1000)
            return false;
        return at < 60000;
    }
    Figures figures;

private:
    double m_Start;
    double m_Last = 0;
};

std::string figure(double ms)
{
    if (ms < 0)
        return "     -  ";
    char text[32];
    std::snprintf(text, sizeof text, "%8.1f", ms);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string dataDir = argc > 2 ? argv[2] : FARWANDER_DATA_DIR;
    const std::string base = VQ2Bench::makeBenchHome("opening");
    if (base.empty())
        return 1;

    std::printf("opening of the game, data folder %s (ms from the start of the application)\n", dataDir.c_str());
    std::printf("run  first frame  loading scene  loading done  main menu  longest frame\n");
    bool any = false;
    for (int i = 0; i < runs; ++i) {
        const double start = nowMs();
        OpeningDriver driver(start);
        VQ2::runApplication([&] {
            auto app = std::make_unique<OpeningApp>(dataDir);
            app->setDriver(&driver);
            return std::unique_ptr<VQ2::Application>(std::move(app));
        });
        const Figures& f = driver.figures;
        any = any || f.firstFrame >= 0;
        std::printf("%3d  %s     %s       %s    %s   %s\n", i + 1, figure(f.firstFrame).c_str(), figure(f.load).c_str(),
                    figure(f.loadDone).c_str(), figure(f.menu).c_str(), figure(f.longestFrame).c_str());
    }
    std::printf("(\"-\": not reached; the main menu needs its scene class)\n");
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
    return any ? 0 : 1;
}
