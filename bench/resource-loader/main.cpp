// Prints: the longest and the typical time a main-thread lookup waits while the loader thread
// loads a section of resources of a known load time, and the CPU the idle loader uses.
#include "resources/ResourceManager.h"
#include "resources/ResourceObject.h"
#include "resources/ResourceSection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace VQ2;
using Clock = std::chrono::steady_clock;

namespace {

// A resource whose load keeps the loading thread busy for a fixed time, half waiting (reading)
// and half computing (decoding).
class FixedTimeResource : public ResourceObject {
public:
    explicit FixedTimeResource(int ms) : m_Ms(ms) {}
    void load(ResourceManager*) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(m_Ms / 2));
        const auto until = Clock::now() + std::chrono::milliseconds(m_Ms - m_Ms / 2);
        volatile unsigned spin = 0;
        while (Clock::now() < until)
            spin = spin + 1;
        setLoaded();
    }
    std::shared_ptr<BaseObject> getObject() override { return sharedFromThis<BaseObject>(); }

private:
    int m_Ms;
};

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

std::shared_ptr<ResourceSection> makeSection(const std::string& name, int count, int ms, bool onDemand)
{
    auto section = std::make_shared<ResourceSection>();
    section->setName(name);
    section->setOnDemand(onDemand);
    for (int i = 0; i < count; ++i)
        section->addResource("r" + std::to_string(i), std::make_shared<FixedTimeResource>(ms));
    return section;
}

void lookupWhileBusy(int loadMs, int count)
{
    ResourceManager manager;
    auto big = makeSection("big", count, loadMs, false);
    manager.addSection(big);
    manager.addSection(makeSection("ui", 1, 0, true));
    manager.findResource("r0", "ui"); // loaded; later lookups only wait for the lock

    std::vector<double> waits;
    manager.startLoading("big", true);
    const auto start = Clock::now();
    // Lookups at uneven moments, so that they fall anywhere inside the loads. The end is seen
    // through the resources' own flags, without taking the manager's lock.
    unsigned seed = 12345;
    while (!big->isLoaded()) {
        const auto before = Clock::now();
        manager.findResource("r0", "ui");
        waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
        seed = seed * 1103515245u + 12345u;
        std::this_thread::sleep_for(std::chrono::microseconds((seed >> 8) % (loadMs * 1000)));
    }
    const double total = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::sort(waits.begin(), waits.end());
    const double longest = waits.empty() ? 0 : waits.back();
    const double median = waits.empty() ? 0 : waits[waits.size() / 2];
    const double p99 = waits.empty() ? 0 : waits[std::min(waits.size() - 1, waits.size() * 99 / 100)];
    std::printf("lookup while loading %d resources of %d ms: %zu lookups, longest wait %.2f ms (%.2f x one load), "
                "99th percentile %.2f ms, median %.3f ms; section took %.0f ms\n",
                count, loadMs, waits.size(), longest, longest / loadMs, p99, median, total);
}

void idleCpu(int seconds)
{
    const double baseStart = processCpuMs();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double baseline = processCpuMs() - baseStart;

    ResourceManager manager;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double cpuStart = processCpuMs();
    const auto wallStart = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu = processCpuMs() - cpuStart;
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - wallStart).count();
    std::printf("idle loader: %.2f ms CPU in %.0f ms (%.3f%% of one core; process without a loader: %.2f ms/s)\n", cpu,
                wall, 100.0 * cpu / wall, baseline);
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    for (int ms : {5, 20, 50})
        lookupWhileBusy(ms, 2000 / ms);
    idleCpu(seconds);
    return 0;
}
