/*
 * Takes a hidden scene out of the scene manager and passes window close requests to one file-wide
 * callback, so that all scenes share the same quit question.
 */
#include "scenes/SceneFarwander.h"

#include "app/Application.h"
#include "gui/SceneManager.h"

namespace {

void (*quitQuestion)(VQ2::BaseObject*, VQ2::BaseObject*) = nullptr;

} // namespace

void SceneFarwander::onHide()
{
    VQ2::Scene::onHide();
    VQ2::Application* application = VQ2::getApplication();
    // Removal comes last, after the base class has done its hiding, so nothing here touches the
    // scene once the manager lets it go.
    if (VQ2::SceneManager* manager = application ? application->getSceneManager() : nullptr)
        manager->removeScene(this);
}

bool SceneFarwander::onCloseRequest()
{
    showQuitQuestion(nullptr, nullptr);
    return true;
}

void SceneFarwander::setQuitQuestion(void (*open)(VQ2::BaseObject* target, VQ2::BaseObject* sender))
{
    quitQuestion = open;
}

void SceneFarwander::showQuitQuestion(VQ2::BaseObject* target, VQ2::BaseObject* sender)
{
    if (quitQuestion)
        quitQuestion(target, sender);
}

VQ2::LuaVar SceneFarwander::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<VQ2::Scene>(state, "SceneFarwander", "Scene");
}
