#pragma once

#include "app/BaseObject.h"
#include "app/SmartPtr.h"
#include "app/Task.h"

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
    // removed gets its hook, then its own children.
    static void tickChildren(GameNode* node, int elapsedMs);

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

private:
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

} // namespace VQ2
