// Tick and purge time per frame for 5,000 running modifiers, at 16 ms per frame.
//   steady: 50 groups of 100 long delays (nothing finishes);
//   churn:  5,000 chains of short delays, each chain topped up as it runs out, so every frame
//           some modifiers finish, are purged and have their successors move up.
#include "scene/AnimTree.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierGroup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace VQ2;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRunning = 5000;
constexpr int kFrames = 2000;
constexpr int kFrameMs = 16;

struct Figures {
    double tickTotal = 0, tickMax = 0, purgeTotal = 0, purgeMax = 0;
};

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <typename TopUp> Figures run(const std::shared_ptr<AnimTree>& tree, TopUp topUp)
{
    Figures f;
    for (int frame = 0; frame < kFrames; ++frame) {
        topUp();
        Clock::time_point start = Clock::now();
        tree->frameStep(kFrameMs);
        const double tick = millisecondsSince(start);
        start = Clock::now();
        purgeModifiers(tree);
        const double purge = millisecondsSince(start);
        f.tickTotal += tick;
        f.purgeTotal += purge;
        f.tickMax = std::max(f.tickMax, tick);
        f.purgeMax = std::max(f.purgeMax, purge);
    }
    return f;
}

void print(const char* name, const Figures& f)
{
    std::printf("%-7s tick %.3f ms/frame (max %.3f)  purge %.3f ms/frame (max %.3f)  total %.3f ms/frame\n", name,
                f.tickTotal / kFrames, f.tickMax, f.purgeTotal / kFrames, f.purgeMax,
                (f.tickTotal + f.purgeTotal) / kFrames);
}

} // namespace

int main()
{
    {
        auto tree = std::make_shared<AnimTree>();
        tree->setRoot(tree);
        for (int g = 0; g < kRunning / 100; ++g) {
            ModifierPtr group = tree->addGroup("group");
            for (int i = 0; i < 100; ++i)
                group->add(std::make_shared<ModifierDelay>(1000000));
        }
        print("steady", run(tree, [] {}));
    }
    {
        auto tree = std::make_shared<AnimTree>();
        tree->setRoot(tree);
        std::vector<std::shared_ptr<ModifierGroup>> groups;
        for (int g = 0; g < kRunning / 100; ++g)
            groups.push_back(std::static_pointer_cast<ModifierGroup>(tree->addGroup("group")));
        // Each group keeps 100 chains of delays (80 to 260 ms) running; a finished chain is
        // replaced by a new one of three links, so about 5,000 modifiers run at any time.
        unsigned seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 16) % 10u);
        };
        auto topUp = [&] {
            for (const auto& group : groups) {
                while (group->getContents().size() < 100) {
                    ModifierPtr link = group->add(std::make_shared<ModifierDelay>(80 + 20 * next()));
                    for (int i = 0; i < 2; ++i)
                        link = link->addAtEnd(std::make_shared<ModifierDelay>(80 + 20 * next()));
                }
            }
        };
        print("churn", run(tree, topUp));
    }
    return 0;
}
