#include "gui/SceneTransitionAlpha.h"

#include "app/FrameTasks.h"
#include "core/PropertyNode.h"
#include "render/Graphics.h"

#include <algorithm>

namespace VQ2 {

namespace {

// Draws the scene as the frame's walk would, visible and not removed for the moment.
void drawScene(Graphics& graphics, Scene& scene)
{
    const bool removed = scene.isRemoved(), visible = scene.isVisible();
    scene.setRemoved(false);
    scene.setVisible(true);
    TaskRender::drawNode(graphics, &scene);
    scene.setRemoved(removed);
    scene.setVisible(visible);
}

} // namespace

SceneTransitionAlpha::SceneTransitionAlpha(SceneManager* owner) : SceneTransition(owner)
{
    setLuaClass("SceneTransitionAlpha");
}

void SceneTransitionAlpha::loadFromProperties(const PropertyNode* node)
{
    if (!node)
        return;
    SceneTransition::loadFromProperties(node);
    readMilliseconds(*node, "time", m_Time);
}

void SceneTransitionAlpha::set(const LuaVar& table)
{
    SceneTransition::set(table);
    if (table.isTable())
        table.readIntField("time", m_Time);
}

float SceneTransitionAlpha::getFactor() const
{
    // No length at all: the target is there at once.
    if (m_Time <= 0)
        return 1.0f;
    return std::min(1.0f, static_cast<float>(m_Elapsed) / static_cast<float>(m_Time));
}

void SceneTransitionAlpha::tick(int ms)
{
    if (!m_Started) {
        if (!loadingAllows())
            return;
        if (const SmartPtr<Scene> to = getTo())
            to->activate();
        m_Started = true;
        return;
    }
    if (m_Elapsed < m_Time) {
        m_Elapsed += ms;
        return;
    }
    if (m_Finished)
        return;
    if (const SmartPtr<Scene> from = getFrom())
        from->deactivate();
    finish();
}

void SceneTransitionAlpha::draw(Graphics& graphics)
{
    // Both are held for the call: drawing runs no script, but their flags are put back after.
    const SmartPtr<Scene> from = getFrom(), to = getTo();
    if (from)
        drawScene(graphics, *from);
    if (m_Started && to) {
        graphics.pushAlpha(getFactor());
        drawScene(graphics, *to);
        graphics.popColor();
    }
}

} // namespace VQ2
