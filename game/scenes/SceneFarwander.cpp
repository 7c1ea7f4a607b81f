#include "scenes/SceneFarwander.h"

#include "app/Application.h"
#include "app/FarwanderApp.h"
#include "gui/SceneManager.h"

void SceneFarwander::onHide()
{
    VQ2::Scene::onHide();
    VQ2::Application* application = VQ2::getApplication();
    if (VQ2::SceneManager* manager = application ? application->getSceneManager() : nullptr)
        manager->removeScene(this);
}

bool SceneFarwander::onCloseRequest()
{
    FarwanderApp::showQuitDialog(nullptr, nullptr);
    return true;
}

VQ2::LuaVar SceneFarwander::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<VQ2::Scene>(state, "SceneFarwander", "Scene");
}
