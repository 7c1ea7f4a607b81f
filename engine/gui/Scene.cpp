/*
 * Moves a screen up and down its states and looks after the dialogs made for it. A step up first
 * runs the step below it, a step down the step above it, and then returns unless the state is the
 * one it starts from, so a repeated call changes nothing. The state is written last, so hooks
 * still see the old one. The dialog list only holds references, while the order of the child links
 * decides which dialog lies on top.
 */
#include "gui/Scene.h"

#include "app/Application.h"
#include "app/DataManager.h"
#include "core/PropertyVector.h"
#include "gui/SceneManager.h"
#include "render/Renderer.h"
#include "scene/AnimTree.h"
#include "scene/ModifierRoot.h"
#include "script/LuaVarProxy.h"

namespace VQ2 {

Scene::Scene(SceneManager* owner) : Dialog(owner)
{
    setLuaClass("Scene");
    m_ModifierRoot = makeModifierRoot("Scene " + describe());
    if (owner) {
        // Without an owner the root is neither attached nor paused here; registering the scene
        // with the manager attaches it later.
        if (const std::shared_ptr<ModifierRoot>& managerRoot = owner->getModifierRoot())
            managerRoot->add(m_ModifierRoot);
        m_ModifierRoot->setPaused(true);
    }
    // A dialog is modal and its own input is on; a scene is neither, and waits invisible and
    // suspended until it is activated.
    modal = false;
    dropInput();
    m_AutoCenter = false;
    setVisible(false);
    setSuspended(true);
    publishLuaFunctions();
}

Scene::~Scene()
{
    if (m_ModifierRoot)
        m_ModifierRoot->setRemoved(true);
    m_ModifierRoot.reset();
    m_Dialogs.clear();
}

void Scene::dropOwnInput()
{
    const bool wasActive = selfInputActive;
    // Cleared before the reset, so that resetInput already finds the input off; an input that was
    // off is not reset again.
    selfInputActive = false;
    if (wasActive)
        resetInput();
}

void Scene::dropInput()
{
    dropOwnInput();
    childrenInputActive = false;
}

// --- descriptions -------------------------------------------------------------------------------

void Scene::loadFromProperties(const PropertyNode* node)
{
    Dialog::loadFromProperties(node);
}

void Scene::set(const LuaVar& table)
{
    Dialog::set(table);
    if (!table.isTable() || !m_LuaPeer.isTable())
        return;
    // Stored under its own key until initialize reads it, and written even when the table has no
    // such field, whereas a handler set earlier is replaced only by a callable one.
    m_LuaPeer["__sceneComponents"] = table.getField("sceneComponents");
    for (const char* event : {"onInitialize", "onActivate", "onDeactivate"}) {
        const LuaVar handler = table.getField(event);
        if (handler.isCallable())
            m_LuaPeer[event] = handler;
    }
}

// --- states -------------------------------------------------------------------------------------

void Scene::initialize()
{
    if (m_State != kNew)
        return;
    // Components come before the hooks, Lua's before the XML's, so that both hooks find them in
    // place.
    linkComponents();
    if (m_LuaPeer.isTable())
        addComponentsFromTable(m_LuaPeer.getField("__sceneComponents"), true);
    if (m_SetupNode) {
        if (const std::shared_ptr<PropertyVector> components = m_SetupNode->getVector("scenecomponents"))
            addComponentsByName(*components, true);
    }
    callLuaHandler("onInitialize");
    onInitialize();
    m_State = kInitialized;
}

void Scene::activate()
{
    initialize();
    if (m_State != kInitialized)
        return;
    dropInput();
    // Called on the base by name: the scene's own show leads back to activate, and with the state
    // still 1 the two would call each other without end. The same holds for hide in deactivate.
    Dialog::show();
    m_State = kShown;
}

void Scene::callOnActivate()
{
    activate();
    if (m_State != kShown)
        return;
    setVisible(true);
    setSuspended(false);
    if (m_ModifierRoot)
        m_ModifierRoot->setPaused(false);
    selfInputActive = true;
    childrenInputActive = true;
    callLuaHandler("onActivate");
    onActivate();
    m_State = kActive;
}

void Scene::callOnDeactivate()
{
    if (m_State != kActive)
        return;
    dropInput();
    callLuaHandler("onDeactivate");
    onDeactivate();
    m_State = kShown;
}

void Scene::deactivate()
{
    callOnDeactivate();
    if (m_State != kShown)
        return;
    Application* application = getApplication();
    // Reached only on the way from state 2 to 1, so a second deactivate evicts nothing.
    if (Renderer* renderer = application ? application->getRenderer() : nullptr)
        renderer->evictManagedResources();
    setVisible(false);
    setSuspended(true);
    if (m_ModifierRoot)
        m_ModifierRoot->setPaused(true);
    dropInput();
    Dialog::hide();
    m_State = kInitialized;
}

// --- dialogs ------------------------------------------------------------------------------------

Dialog* Scene::createDialogByName(const std::string& name)
{
    Dialog* dialog = createOptionalDialog(name);
    if (!dialog) {
        Application* application = getApplication();
        if (SceneManager* manager = application ? application->getSceneManager() : nullptr)
            manager->reportMissingDialog(name);
    }
    return dialog;
}

Dialog* Scene::createOptionalDialog(const std::string& name)
{
    Application* application = getApplication();
    DataManager* data = application ? application->getDataManager() : nullptr;
    SmartPtr<GameNode> made = data ? data->createDialog(name) : SmartPtr<GameNode>();
    auto* dialog = dynamic_cast<Dialog*>(made.get());
    if (!dialog)
        return nullptr;
    dialog->setName(name);
    // The list takes its reference before the local pointer goes; without it the returned dialog
    // could be destroyed on return.
    keepDialog(dialog);
    return dialog;
}

void Scene::keepDialog(Dialog* dialog)
{
    if (dialog)
        m_Dialogs.push_back(SmartPtr<Dialog>(dialog));
}

Dialog* Scene::getDialog(const std::string& name) const
{
    for (const SmartPtr<Dialog>& dialog : m_Dialogs) {
        if (dialog->getName() == name)
            return dialog.get();
    }
    return nullptr;
}

void Scene::showDialog(Dialog* dialog)
{
    if (!dialog)
        return;
    GameNode::addChild(dialog, this);
    dialog->show();
}

void Scene::closeDialog(Dialog* dialog)
{
    if (!dialog)
        return;
    // Held while it is hidden and taken out of the list.
    SmartPtr<Dialog> hold(dialog);
    dialog->hide();
    dialog->setRemoved(true);
    // Only the first entry goes, so a dialog kept twice stays in the list once; the loop ends
    // there because erasing invalidates the iterator.
    for (SmartPtr<Dialog>* it = m_Dialogs.begin(); it != m_Dialogs.end(); ++it) {
        if (it->get() == dialog) {
            m_Dialogs.erase(it);
            break;
        }
    }
}

void Scene::keepDialogsOnTop()
{
    // Counts only dialogs in the list: a modal dialog that was linked but not kept is treated as
    // an ordinary child.
    auto shownModal = [this](const GameNode* node) {
        for (const SmartPtr<Dialog>& dialog : m_Dialogs) {
            if (dialog.get() == node)
                return dialog->modal && dialog->isVisible() && !dialog->isRemoved();
        }
        return false;
    };
    bool below = false; // a shown modal dialog came before
    bool covered = false;
    // Looks for a live child after a shown modal one. With children A, D1, B, D2 it stops at B,
    // and the moves below give A, B, D1, D2 if D1 was kept first; with A, B, D1 nothing moves.
    for (GameNode* child = getFirstChild(); child && !covered; child = child->getSibling()) {
        if (shownModal(child))
            below = true;
        else if (below && !child->isRemoved())
            covered = true;
    }
    if (!covered)
        return;
    // Each moved dialog goes last, so the dialogs keep their order among themselves.
    const VQVector<SmartPtr<Dialog>> dialogs = m_Dialogs;
    for (const SmartPtr<Dialog>& dialog : dialogs) {
        if (dialog->getParent() == this && shownModal(dialog.get()))
            GameNode::addChild(dialog.get(), this);
    }
}

Dialog* Scene::resolveDialog(const LuaVar& value) const
{
    if (value.isString())
        return getDialog(value.toString());
    // A table stands for the object in its native field; such a dialog need not be in this scene's
    // list.
    const LuaVar native = value.isTable() ? value.getNativeField() : value;
    return dynamic_cast<Dialog*>(native.getInterface());
}

ModifierPtr Scene::newModifierGroup()
{
    return addModifierGroupToRoot(m_ModifierRoot, std::string());
}

ModifierPtr addModifierGroupToScene(Scene* scene, const std::string& name)
{
    return scene ? addModifierGroupToRoot(scene->getModifierRoot(), name) : ModifierPtr();
}

} // namespace VQ2
