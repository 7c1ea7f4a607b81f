#include "scenes/SceneLoad.h"

#include "app/Application.h"
#include "core/Log.h"
#include "core/PropertyStore.h"
#include "core/PropertyVector.h"
#include "gui/SceneManager.h"
#include "platform/Platform.h"
#include "render/Renderer.h"
#include "resources/ResourceManager.h"
#include "resources/SoundManager.h"
#include "resources/SoundStream.h"
#include "scene/AnimTree.h"
#include "scene/ModifierFunction.h"
#include "scenes/GameLoading.h"
#include "script/LuaVarProxy.h"

SceneLoad::SceneLoad(VQ2::SceneManager* owner) : SceneFarwander(owner), m_loadingCursor(kWaitCursor, this) {}

SceneLoad::~SceneLoad()
{
    if (m_loadingCursor.active) {
        m_loadingCursor.deactivate();
        m_loadingCursor.active = false;
    }
}

VQ2::LuaVar SceneLoad::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<SceneFarwander>(state, "SceneLoad", "SceneFarwander");
}

void SceneLoad::onInitialize()
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::ResourceManager* resources = application ? application->getResourceManager() : nullptr;
    VQ2::SoundManager* sound = application ? application->getSoundManager() : nullptr;

    if (resources && sound && sound->isRunning()) {
        const std::shared_ptr<VQ2::SoundStream> music =
            resources->getPayload<VQ2::SoundStream>("MUSIC_MAINMENULOOP", "music");
        // A running cross-fade is given up for it (queueing the music now does that).
        if (music && music != sound->getCurrentStream())
            sound->queueMusic(music, false, VQ2::SoundManager::kModeLoop);
    }

    // The splash and its pictures are not needed any more.
    if (resources)
        resources->removeSection("splash", true);
    if (VQ2::SceneManager* manager = VQ2::applicationSceneManager())
        manager->removeScene(manager->getScene("SCENE_SPLASH"));

    VQ2::PropertyStore partners;
    partners.setQuiet(true);
    const char* const partnersFile = "properties/partners.xml";
    if (partners.canLoad(partnersFile) && partners.loadFile(partnersFile, 1)) {
        if (const std::shared_ptr<VQ2::PropertyVector> logos = partners.getVector("partners"))
            addComponentsByName(*logos, true);
    }

    m_sky = findChild("SKY", true);
    m_background = findChild("BACKGROUND", true);
    if (!m_loadingCursor.active) {
        m_loadingCursor.activate();
        m_loadingCursor.active = true;
    }
}

void SceneLoad::tick(int ms)
{
    SceneFarwander::tick(ms);
    if (!m_skyStarted) {
        if (VQ2::Application* application = VQ2::getApplication(); application && application->getLuaState())
            application->getLuaGlobal("startSkyScrolling")
                .callWith(static_cast<VQ2::LuaObject*>(m_sky.get()), static_cast<VQ2::LuaObject*>(m_background.get()));
        m_skyStarted = true;
    }
    if (m_loadDone)
        return;
    m_loadElapsed += ms;
    VQ2::Application* application = VQ2::getApplication();
    VQ2::ResourceManager* resources = application ? application->getResourceManager() : nullptr;
    if (resources && !loaderIdle(*resources)) {
        VQ2::Platform::sleepMilliseconds(kLoaderWaitMs);
        return;
    }
    // The fonts and dialog pictures every scene draws with go to the device while the screen
    // stands, a band a frame: the menu draws only some of them, and a font page waiting in main
    // memory for its first draw takes four bytes a pixel where the device keeps one.
    if (!m_sharedPicturesSent && resources) {
        if (VQ2::Renderer* renderer = application->getRenderer()) {
            uint64_t budget = kPictureBytesPerFrame;
            m_sharedPicturesSent = sendSectionPictures(*resources, *renderer, kSharedSection, budget);
        }
    }
    if (m_loadElapsed < kMinimumTime)
        return;
    m_loadDone = true;
    if (m_loadingCursor.active) {
        m_loadingCursor.deactivate();
        m_loadingCursor.active = false;
    }
    if (const VQ2::ModifierPtr group = VQ2::addModifierGroupToCurrentScene(std::string()))
        group->add(VQ2::createModifierFunctionBound2(VQ2::SmartPtr<SceneLoad>(this), &SceneLoad::goToSelection));
}

void SceneLoad::goToSelection()
{
    VQ2::SceneManager* manager = VQ2::applicationSceneManager();
    if (!manager)
        return;
    // The main menu made at start was never shown: it gives way to the new one.
    manager->removeScene(manager->getScene("SCENE_SELECTION"));
    if (manager->createSceneByClass("SCENE_SELECTION", std::string())) {
        manager->setTransition("TRANSITION_ALPHA");
        manager->gotoSceneByName("SCENE_SELECTION");
    } else {
        VQ2::logFormat("The main menu \"SCENE_SELECTION\" could not be made\n");
    }
    VQ2::Application* application = VQ2::getApplication();
    if (VQ2::ResourceManager* resources = application ? application->getResourceManager() : nullptr)
        resources->startLoading("shared_selection_map", true);
}
