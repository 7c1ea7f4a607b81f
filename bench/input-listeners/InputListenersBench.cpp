// Times the input handler's frame with nothing queued, which is the gathering of the listeners
// over a tree of 1,000 nodes (budget: 0.16 ms, a hundredth of a 16 ms frame; and no allocation
// once the list has grown), for trees where every node, half the nodes or one node in ten is a
// button, and for a tree whose buttons lie below a modal container.

#include "app/InputHandler.h"
#include "gui/Button.h"
#include "gui/iInputListener.h"
#include "scene/GameTree.h"

#include "AllocationCount.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr int kNodes = 1000;
constexpr double kBudgetMs = 0.16;

// A plain container that listens: its modal flag shuts out what lies beneath it.
class Panel : public VQ2::Sprite, public VQ2::iInputListener {
public:
    bool acceptsInput() const override { return true; }
};

// kNodes nodes: groups of ten under the root, one node in `every` a button, the others plain
// sprites. With a modal panel, the panel is the last group and holds the last ten nodes.
VQ2::SmartPtr<VQ2::GameTree> buildTree(int every, bool modalPanel)
{
    VQ2::SmartPtr<VQ2::GameTree> tree(new VQ2::GameTree());
    int count = 1;
    VQ2::GameNode* group = nullptr;
    for (int i = 0; count < kNodes; ++i) {
        if (i % 10 == 0) {
            const bool last = count + 11 >= kNodes;
            if (last && modalPanel) {
                auto* panel = new Panel();
                panel->modal = true;
                group = panel;
            } else {
                group = new VQ2::Sprite();
            }
            VQ2::GameNode::addChild(group, tree.get());
            ++count;
            continue;
        }
        VQ2::GameNode* node = i % every == 0 ? static_cast<VQ2::GameNode*>(new VQ2::Button(float(i), 0.0f))
                                             : static_cast<VQ2::GameNode*>(new VQ2::Sprite());
        VQ2::GameNode::addChild(node, group);
        ++count;
    }
    return tree;
}

void measure(const char* label, int every, bool modalPanel)
{
    VQ2::SmartPtr<VQ2::GameTree> tree = buildTree(every, modalPanel);
    VQ2::InputHandler handler(tree.get(), nullptr);
    handler.run(16); // warm-up: the list reaches its size
    const int rounds = 5000;
    const long before = VQ2Bench::allocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        handler.run(16);
    const auto end = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(end - start).count() / rounds;
    const double allocations = static_cast<double>(VQ2Bench::allocationCount() - before) / rounds;
    std::printf("%-40s %8.4f ms per frame (budget %.2f), %5.2f allocations per frame (target 0)\n", label, ms,
                kBudgetMs, allocations);
}

} // namespace

int main()
{
    std::printf("listener gathering over %d nodes\n", kNodes);
    measure("every node a button", 1, false);
    measure("every other node a button", 2, false);
    measure("one node in ten a button", 10, false);
    measure("every node a button, a modal panel on top", 1, true);
    return 0;
}
