#pragma once

#include "core/BaseObject.h"
#include "core/SmartPtr.h"
#include "core/Task.h"
#include "render/Graphics.h"

#include <cstdint>
#include <memory>

namespace VQ2 {

class AnimTree;
class GameNode;
class GameTree;
class Renderer;

// Ticks the scene tree (each node's hook, parents before children) and then the animation tree.
class TaskTickUpdate : public iTask {
public:
    TaskTickUpdate(std::shared_ptr<AnimTree> animTree, SmartPtr<GameTree> gameTree);
    ~TaskTickUpdate() override;
    void run(int elapsedMs) override;

    // The tick walk below a node: each child in drawing order that is neither suspended nor
    // removed gets its hook, then its own children. Subtrees without tickers are passed over.
    static void tickChildren(GameNode* node, int elapsedMs);
    // The node's hook, then the walk below it.
    static void tickSubtree(GameNode* node, int elapsedMs);

private:
    std::shared_ptr<AnimTree> m_AnimTree;
    SmartPtr<GameTree> m_GameTree;
};

// Draws the scene tree through the renderer's drawing context and presents the frame.
class TaskRender : public iTask, public BaseObject {
public:
    TaskRender(SmartPtr<GameTree> gameTree, Renderer* renderer);
    ~TaskRender() override;
    void run(int elapsedMs) override;

    // What a node pushed for its children; popped after them, colour first.
    struct ChildPushes {
        bool transform = false;
        bool color = false;
    };

    // The draw walk from a node: visible, not removed nodes are clipped to their clip shape,
    // draw themselves and hand their transform, colour and alpha to their children.
    static void drawNode(Graphics& graphics, GameNode* node);

    // What a node with drawing attributes hands to its children, by its render flags: its
    // transform (when passed on and not the identity), then its whole colour, its red, green
    // and blue, or its alpha (each only when it differs from no change).
    template <typename Settings> static ChildPushes pushSettingsForChildren(Graphics& graphics, Settings& settings);

private:
    static ChildPushes pushForChildren(Graphics& graphics, GameNode* node);

    SmartPtr<GameTree> m_GameTree;
    Renderer* m_Renderer;
};

// Drops removed nodes and finished modifiers at the end of the frame.
class TaskPurge : public iTask {
public:
    TaskPurge(SmartPtr<GameTree> gameTree, std::shared_ptr<AnimTree> animTree);
    ~TaskPurge() override;
    void run(int elapsedMs) override;

private:
    SmartPtr<GameTree> m_GameTree;
    std::shared_ptr<AnimTree> m_AnimTree;
};

template <typename Settings>
TaskRender::ChildPushes TaskRender::pushSettingsForChildren(Graphics& graphics, Settings& settings)
{
    constexpr uint32_t kColorChildrenBit = 0x200;
    constexpr uint32_t kAlphaChildrenBit = 0x400;
    constexpr uint32_t kTransformChildrenBit = 0x800;
    ChildPushes pushed;
    const uint32_t flags = settings.getRenderFlags();
    if ((flags & kTransformChildrenBit) && settings.hasTransform()) {
        graphics.pushTransform(settings.getTransformMatrix());
        pushed.transform = true;
    }
    const Color c = settings.getColor();
    const bool color = (flags & kColorChildrenBit) != 0;
    const bool alpha = (flags & kAlphaChildrenBit) != 0;
    if (color && alpha) {
        if (c.a != 1.0f || c.r != 1.0f || c.g != 1.0f || c.b != 1.0f) {
            graphics.pushColor(c);
            pushed.color = true;
        }
    } else if (color) {
        if (c.r != 1.0f || c.g != 1.0f || c.b != 1.0f) {
            graphics.pushColorRGB(c.r, c.g, c.b);
            pushed.color = true;
        }
    } else if (alpha && c.a != 1.0f) {
        graphics.pushAlpha(c.a);
        pushed.color = true;
    }
    return pushed;
}

} // namespace VQ2
