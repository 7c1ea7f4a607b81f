/*
 * Carries the steps that transitions share, working on two weakly held scenes. The pair is stored
 * by setScenes, the scene left gives up its input in onShow, swapScenes deactivates it and
 * activates the target, and finish hands the target to the manager. Derived transitions choose
 * when each step runs and ask loadingAllows before they let the target in.
 */
#include "gui/SceneTransition.h"

#include "app/Application.h"
#include "core/PropertyNode.h"
#include "gui/SceneManager.h"
#include "resources/ResourceManager.h"
#include "scene/ModifierRoot.h"

namespace VQ2 {

SceneTransition::SceneTransition(SceneManager* owner) : Scene(owner)
{
    setLuaClass("SceneTransition");
    setName("TransitionScene");
    m_ModifierRoot->setName("TransitionScene");
}

SceneTransition::~SceneTransition()
{
    m_From.reset();
    m_To.reset();
}

void SceneTransition::loadFromProperties(const PropertyNode* node)
{
    if (!node)
        return;
    Scene::loadFromProperties(node);
    if (node->hasProperty("wait"))
        m_Wait = propertyToBool(node->getPropertyRef("wait"));
}

void SceneTransition::readMilliseconds(const PropertyNode& node, const char* key, int& out)
{
    if (node.hasProperty(key))
        out = propertyToInt(node.getPropertyRef(key));
}

void SceneTransition::set(const LuaVar& table)
{
    Scene::set(table);
    if (table.isTable())
        table.readBoolField("wait", m_Wait);
}

void SceneTransition::onShow()
{
    if (const SmartPtr<Scene> from = getFrom())
        from->dropOwnInput();
}

void SceneTransition::setScenes(Scene* from, Scene* to)
{
    m_From = from;
    m_To = to;
}

void SceneTransition::swapScenes()
{
    if (const SmartPtr<Scene> from = getFrom())
        from->deactivate();
    if (const SmartPtr<Scene> to = getTo())
        to->activate();
}

void SceneTransition::finish()
{
    if (m_Finished)
        return;
    // Set before the owner is called and not cleared here, so one transition object announces its
    // target once.
    m_Finished = true;
    if (m_Owner)
        m_Owner->setPendingScene(getTo().get());
}

bool SceneTransition::loadingAllows() const
{
    if (!m_Wait)
        return true;
    Application* application = getApplication();
    ResourceManager* resources = application ? application->getResourceManager() : nullptr;
    // An unfinished queue blocks only while the loader runs: not done and running gives false, not
    // done and stopped gives true.
    return !resources || resources->isLoadingDone() || !resources->isRunning();
}

} // namespace VQ2
