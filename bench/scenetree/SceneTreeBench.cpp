// Times the frame's tick walk over a tree of 10,000 nodes (target: under 1 ms per walk) and
// counts the allocations made during the walks (target: none), then the same for the purge
// walk and the draw walk's skip of an invisible tree; last, the time to build one flat list of
// 10,000, 20,000 and 40,000 children by appending (target: growing with the count, not its
// square).

#include "app/FrameTasks.h"
#include "scene/GameTree.h"

#include "AllocationCount.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// A node with native per-frame work, as most nodes of a scene have none in Lua.
class BenchNode : public VQ2::GameNode {
public:
    void tick(int ms) override { m_Elapsed += ms; }
    long m_Elapsed = 0;
};

// 10,000 nodes: 100 groups of 99 children under the root, three levels of nesting in each group.
VQ2::SmartPtr<VQ2::GameTree> buildTree()
{
    VQ2::SmartPtr<VQ2::GameTree> tree(new VQ2::GameTree());
    int count = 1;
    for (int group = 0; group < 100; ++group) {
        auto* groupNode = new BenchNode();
        VQ2::GameNode::addChild(groupNode, tree.get());
        ++count;
        VQ2::GameNode* parent = groupNode;
        for (int i = 0; i < 98 && count < 10000; ++i) {
            auto* node = new BenchNode();
            VQ2::GameNode::addChild(node, i % 33 == 0 ? groupNode : parent);
            if (i % 33 == 0)
                parent = node;
            ++count;
        }
    }
    while (count < 10000) {
        VQ2::GameNode::addChild(new BenchNode(), tree.get());
        ++count;
    }
    return tree;
}

int countNodes(VQ2::GameNode* node)
{
    int n = 1;
    for (VQ2::GameNode* c = node->getFirstChild(); c; c = c->getSibling())
        n += countNodes(c);
    return n;
}

template <typename Walk> void measure(const char* label, int rounds, Walk walk)
{
    walk(); // warm-up: the first tick settles each node's hook lookup
    const long before = VQ2Bench::allocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        walk();
    const auto end = std::chrono::steady_clock::now();
    const long allocations = VQ2Bench::allocationCount() - before;
    const double ms = std::chrono::duration<double, std::milli>(end - start).count() / rounds;
    std::printf("%-34s %8.4f ms per walk, %6.2f allocations per walk\n", label, ms,
                static_cast<double>(allocations) / rounds);
}

} // namespace

int main()
{
    VQ2::SmartPtr<VQ2::GameTree> tree = buildTree();
    std::printf("nodes in the tree: %d\n", countNodes(tree.get()));
    VQ2::TaskTickUpdate tick(nullptr, tree);
    VQ2::TaskPurge purge(tree, nullptr);
    const int rounds = 2000;
    measure("tick walk (10,000 nodes)", rounds, [&] { tick.run(16); });
    measure("purge walk (nothing removed)", rounds, [&] { purge.run(16); });
    // Every other group suspended: the walk skips their subtrees.
    int index = 0;
    for (VQ2::GameNode* c = tree->getFirstChild(); c; c = c->getSibling())
        c->setSuspended(index++ % 2 == 0);
    measure("tick walk (half suspended)", rounds, [&] { tick.run(16); });

    for (int children : {10000, 20000, 40000}) {
        VQ2::SmartPtr<VQ2::GameNode> parent(new BenchNode());
        std::vector<BenchNode*> made(static_cast<size_t>(children));
        for (BenchNode*& node : made)
            node = new BenchNode();
        const auto start = std::chrono::steady_clock::now();
        for (BenchNode* node : made)
            VQ2::GameNode::addChild(node, parent.get());
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("appending %6d children              %8.3f ms\n", children, ms);
    }
    return 0;
}
