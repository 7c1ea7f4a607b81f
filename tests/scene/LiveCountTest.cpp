// The engine's live counts, which the soak run reads to find leaks: a node, a copy of it, its
// children and a modifier each count while they live and no longer once they are gone.
#include "core/SmartPtr.h"
#include "scene/GameNode.h"
#include "scene/ModifierDelay.h"

#include <gtest/gtest.h>

#include <memory>

namespace LiveCountTest {

TEST(LiveCountTest, NodesAndModifiersCountWhileTheyLive)
{
    const long nodes = VQ2::GameNode::liveCount();
    const long modifiers = VQ2::Modifier::liveCount();
    {
        VQ2::SmartPtr<VQ2::GameNode> parent(new VQ2::GameNode("parent"));
        VQ2::GameNode::addChild(new VQ2::GameNode("child"), parent.get());
        VQ2::SmartPtr<VQ2::GameNode> copy(new VQ2::GameNode(*parent));
        EXPECT_EQ(VQ2::GameNode::liveCount(), nodes + 3);

        auto delay = std::make_shared<VQ2::ModifierDelay>(100);
        delay->add(std::make_shared<VQ2::ModifierDelay>(50));
        EXPECT_EQ(VQ2::Modifier::liveCount(), modifiers + 2);
    }
    EXPECT_EQ(VQ2::GameNode::liveCount(), nodes);
    EXPECT_EQ(VQ2::Modifier::liveCount(), modifiers);
}

} // namespace LiveCountTest
