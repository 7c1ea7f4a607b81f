// The Lua class "Scene" and the functions "createDialog" and "openDialog" of every scene object.
#include "app/Application.h"
#include "gui/Scene.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

namespace {

// scene:createDialog(name or description): a dialog kept by the scene, neither linked nor shown.
Dialog* createDialogFromLua(Scene* scene, const LuaVar& argument)
{
    if (!scene)
        return nullptr;
    if (argument.isString())
        return scene->createDialogByName(argument.toString());
    Application* application = getApplication();
    ObjectFactory* registry = application ? application->getObjectFactory() : nullptr;
    if (!argument.isTable() || !registry)
        return nullptr;
    SmartPtr<GameNode> made = registry->createFromTable(argument);
    auto* dialog = dynamic_cast<Dialog*>(made.get());
    if (!dialog)
        return nullptr;
    // Kept by the list once this pointer goes.
    scene->keepDialog(dialog);
    return dialog;
}

// scene:openDialog(dialog or name of a kept dialog): linked on top of the scene and shown.
void openDialogFromLua(Scene* scene, const LuaVar& argument)
{
    if (!scene)
        return;
    if (Dialog* dialog = scene->resolveDialog(argument))
        scene->showDialog(dialog);
}

} // namespace

LuaVar Scene::registerLuaClass(LuaState* state)
{
    return registerLuaClassOn<Dialog>(state, "Scene", "Dialog");
}

void Scene::publishLuaFunctions()
{
    LuaState* state = m_LuaPeer.getState();
    if (!m_LuaPeer.isTable() || !state)
        return;
    LuaState::pushWrapper(state, std::function<Dialog*(Scene*, LuaVar)>(createDialogFromLua));
    m_LuaPeer["createDialog"].assignFromStack();
    LuaState::pushWrapper(state, std::function<void(Scene*, LuaVar)>(openDialogFromLua));
    m_LuaPeer["openDialog"].assignFromStack();
}

} // namespace VQ2
