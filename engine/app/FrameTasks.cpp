#include "app/FrameTasks.h"

#include "render/Fans_t.h"
#include "render/Renderer.h"
#include "scene/AnimTree.h"
#include "scene/GameTree.h"

#include "render/GraphicsSettings.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace VQ2 {

TaskTickUpdate::TaskTickUpdate(std::shared_ptr<AnimTree> animTree, SmartPtr<GameTree> gameTree)
    : m_AnimTree(std::move(animTree)), m_GameTree(std::move(gameTree))
{
}

TaskTickUpdate::~TaskTickUpdate() = default;

void TaskTickUpdate::tickChildren(GameNode* node, int elapsedMs)
{
    // The list as it stands when the walk reaches the parent: every one is ticked once, in this
    // order, whatever the hooks do to the list, and nodes added meanwhile wait for the next frame.
    // The walk holds the children only once a hook changes a link, and passes over those without
    // tickers without stepping through them.
    GameNode::ChildWalk walk(node, GameNode::ChildWalk::Tickers{});
    while (GameNode* child = walk.next()) {
        if (child->getTickerCount() > 0 && !child->isSuspended() && !child->isRemoved())
            tickSubtree(child, elapsedMs);
    }
}

void TaskTickUpdate::tickSubtree(GameNode* node, int elapsedMs)
{
    // Nodes that are not tickers would only run the empty native tick.
    if (node->isTicker())
        node->callOnTick(elapsedMs);
    if (node->getTickerCount() > (node->isTicker() ? 1 : 0))
        tickChildren(node, elapsedMs);
}

void TaskTickUpdate::run(int elapsedMs)
{
    if (m_GameTree && !m_GameTree->isSuspended())
        tickSubtree(m_GameTree.get(), elapsedMs);
    // A paused tree does nothing; otherwise its tick counter goes up and its children tick.
    if (m_AnimTree)
        m_AnimTree->frameStep(elapsedMs);
}

TaskRender::TaskRender(SmartPtr<GameTree> gameTree, Renderer* renderer)
    : m_GameTree(std::move(gameTree)), m_Renderer(renderer)
{
}

TaskRender::~TaskRender() = default;

TaskRender::ChildPushes TaskRender::pushForChildren(Graphics& graphics, GameNode* node)
{
    if (GraphicsSettings* settings = node->getGraphicsSettings()) {
        return pushSettingsForChildren(graphics, *settings);
    }
    ChildPushes pushed;
    const float x = node->getX();
    const float y = node->getY();
    if (std::fabs(x) > 0.001f || std::fabs(y) > 0.001f) {
        graphics.pushTranslation(x, y);
        pushed.transform = true;
    }
    return pushed;
}

namespace {

// The lines of a node (64 bytes each, from its start) that the draw walk asks for ahead of drawing
// it: those a sprite's draw reads, the start of its object (line 0), its links, flags and position
// with the drawing attributes, the place of its quad and the transform after them (3 to 6), and not
// those it leaves alone (its name, Lua peer and the walks' indexes in lines 1 and 2, the inverse
// transform, its own handles of quad and clip, picture, tooltip and command from line 7 on), which
// would only crowd the cache. The lines just past a sprite are the next node's first, asked for in
// their turn.
constexpr uintptr_t kNodePrefetchLines[] = {0, 3, 4, 5, 6};

// Only a hint: the address may hold no node at all, and a prefetch never faults.
void prefetchNodeAt(uintptr_t address)
{
    // Unrolled: a counted loop would cost more instructions than the hints themselves.
#pragma GCC unroll 16
    for (uintptr_t line : kNodePrefetchLines)
        __builtin_prefetch(reinterpret_cast<const void*>(address + 64 * line));
}

} // namespace

void TaskRender::drawNode(Graphics& graphics, GameNode* node)
{
    if (!node->isVisible() || node->isRemoved())
        return;
    static const std::shared_ptr<Fans_t> kNoClip;
    const std::shared_ptr<Fans_t>& clip = node->mayHaveClipShape() ? node->getClipShape() : kNoClip;
    if (clip)
        graphics.pushClipShape(*clip);
    node->draw(graphics);
    if (node->getFirstChild()) {
        const ChildPushes pushed = pushForChildren(graphics, node);
        // Long lists of children are walked faster when memory is asked for ahead: the node after
        // next, what the next one reads beyond itself and, as nodes made one after another often
        // lie at a steady distance from each other, the node three further on at that distance.
        // Hints only; the walk follows the links as they stand after each draw.
        for (GameNode* child = node->getFirstChild(); child; child = child->getSibling()) {
            if (GameNode* next = child->getSibling()) {
                const uintptr_t at = reinterpret_cast<uintptr_t>(next);
                const uintptr_t stride = at - reinterpret_cast<uintptr_t>(child);
                prefetchNodeAt(at + 3 * stride);
                // At a steady distance the node after next was asked for two nodes ago.
                GameNode* after = next->getSibling();
                if (after && reinterpret_cast<uintptr_t>(after) - at != stride)
                    prefetchNodeAt(reinterpret_cast<uintptr_t>(after));
                next->prefetchForDraw();
            }
            drawNode(graphics, child);
        }
        if (pushed.color)
            graphics.popColor();
        if (pushed.transform)
            graphics.popTransform();
    }
    if (clip)
        graphics.popClip();
}

void TaskRender::run(int)
{
    if (!m_Renderer)
        return;
    if (m_Renderer->isDeviceLost())
        m_Renderer->resetDevice();
    // Held for the frame: the renderer may replace its context while the frame is drawn.
    const std::shared_ptr<Graphics> graphics = m_Renderer->getWindowGraphics();
    if (!graphics)
        return;
    graphics->begin();
    if (m_GameTree)
        drawNode(*graphics, m_GameTree.get());
    if (graphics->endPresented())
        m_Renderer->present();
}

TaskPurge::TaskPurge(SmartPtr<GameTree> gameTree, std::shared_ptr<AnimTree> animTree)
    : m_GameTree(std::move(gameTree)), m_AnimTree(std::move(animTree))
{
}

TaskPurge::~TaskPurge() = default;

void TaskPurge::run(int)
{
    // With no node marked removed anywhere the walk would change nothing.
    if (m_GameTree && GameNode::anyMarkedRemoved())
        GameNode::purgeRemovedNodes(m_GameTree.get());
    // The animation tree only after something in it ended, was removed or moved.
    if (m_AnimTree && Modifier::takePurgeWork())
        purgeModifiers(m_AnimTree);
}

} // namespace VQ2
