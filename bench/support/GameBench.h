#pragma once
// What the bench programs that play the game share: the command line "[count] [data folder]", a
// fresh home for the run's settings and user data (removed at the end), the start hook that opens
// the level to measure, the game started on the data folder with a driver, and a millisecond
// clock.

#include "BenchHome.h"

#include "app/Application.h"
#include "app/FarwanderApp.h"
#include "app/GameDriver.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace VQ2Bench {

// Monotonic wall time in milliseconds.
inline double nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The game, finding its data in the folder given.
class BenchGameApp : public FarwanderApp {
public:
    explicit BenchGameApp(std::string dataDir) : m_Folder(std::move(dataDir)) {}

protected:
    std::string executableDir() const override { return m_Folder; }

private:
    std::string m_Folder;
};

// What a bench program asks of its run.
struct GameBenchSpec {
    const char* name;  // the home folder's name
    int defaultCount;  // the first argument when it is not given
    int leastCount;    // and its smallest value
    const char* start; // the start hook's request (FARWANDER_START); empty: the game starts as usual
};

// The run of one bench program: its arguments read, its home made and the start hook set.
class GameBench {
public:
    GameBench(int argc, char** argv, const GameBenchSpec& spec, const std::string& defaultDataDir)
        : count(argc > 1 ? std::max(spec.leastCount, std::atoi(argv[1])) : spec.defaultCount),
          dataDir(argc > 2 ? argv[2] : defaultDataDir), home(makeBenchHome(spec.name))
    {
        if (home.empty())
            return;
        if (spec.start && *spec.start)
            setenv("FARWANDER_START", spec.start, 1);
        else
            unsetenv("FARWANDER_START");
    }
    ~GameBench()
    {
        std::error_code ignored;
        if (!home.empty())
            std::filesystem::remove_all(home, ignored);
    }
    GameBench(const GameBench&) = delete;
    GameBench& operator=(const GameBench&) = delete;

    // False when the home folder could not be made (the reason is printed).
    bool ready() const { return !home.empty(); }

    // Plays the game on the data folder with the driver until the driver or the game ends it.
    template <class App = BenchGameApp> int play(GameDriver* driver) const
    {
        return VQ2::runApplication([&] {
            auto app = std::make_unique<App>(dataDir);
            app->setDriver(driver);
            return std::unique_ptr<VQ2::Application>(std::move(app));
        });
    }

    const int count;
    const std::string dataDir;
    const std::string home;
};

} // namespace VQ2Bench
