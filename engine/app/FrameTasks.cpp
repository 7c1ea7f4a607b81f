#include "app/FrameTasks.h"

#include "render/Renderer.h"
#include "scene/AnimTree.h"
#include "scene/GameTree.h"

namespace VQ2 {

TaskTickUpdate::TaskTickUpdate(std::shared_ptr<AnimTree> animTree, SmartPtr<GameTree> gameTree)
    : m_AnimTree(std::move(animTree)), m_GameTree(std::move(gameTree))
{
}

TaskTickUpdate::~TaskTickUpdate() = default;

void TaskTickUpdate::tickChildren(GameNode* node, int elapsedMs)
{
    for (GameNode* child = node->getFirstChild(); child; child = child->getSibling()) {
        if (child->isSuspended() || child->isRemoved())
            continue;
        // Keep the child alive while its hook runs: a hook may unlink it.
        SmartPtr<GameNode> hold(child);
        child->callOnTick(elapsedMs);
        tickChildren(child, elapsedMs);
    }
}

void TaskTickUpdate::run(int elapsedMs)
{
    if (m_GameTree && !m_GameTree->isSuspended()) {
        m_GameTree->callOnTick(elapsedMs);
        tickChildren(m_GameTree.get(), elapsedMs);
    }
}

TaskRender::TaskRender(SmartPtr<GameTree> gameTree, Renderer* renderer)
    : m_GameTree(std::move(gameTree)), m_Renderer(renderer)
{
}

TaskRender::~TaskRender() = default;

void TaskRender::run(int)
{
    if (!m_Renderer)
        return;
}

TaskPurge::TaskPurge(SmartPtr<GameTree> gameTree, std::shared_ptr<AnimTree> animTree)
    : m_GameTree(std::move(gameTree)), m_AnimTree(std::move(animTree))
{
}

TaskPurge::~TaskPurge() = default;

void TaskPurge::run(int) {}

} // namespace VQ2
