// The developers' start hook: FARWANDER_START=level:<Location>:<mode> opens the play scene at that
// location in that mode, as the level starters do; FARWANDER_START=scene:<SCENE_NAME> opens that
// scene. Unset, the game starts as usual.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameSupport.h"

#include "app/Application.h"
#include "app/DataManager.h"
#include "core/Log.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "resources/ResourceManager.h"
#include "scene/Modifier.h"
#include "scenes/GameLoading.h"

#include <cctype>
#include <cstdlib>

namespace {

using SceneGameSupport::upperCase;

// A mode by name or number; -1 for anything else.
int parseMode(const std::string& text)
{
    static const char* const kNames[] = {"flashback", "story", "bonus", "transitions"};
    for (int mode = 0; mode < 4; ++mode) {
        if (text == kNames[mode] || text == std::to_string(mode))
            return mode;
    }
    return -1;
}

// The scene a request leaves (a level started over another by the test tools) stops at once and
// goes with the switch, as a transition puts the scene it leaves away: the plain switch the hook
// makes leaves it running, and its clock and its delayed events would act on the scene after it.
void putAwayTheSceneLeft(VQ2::SceneManager& manager)
{
    VQ2::Scene* left = manager.getCurrentScene();
    if (!left)
        return;
    left->setSuspended(true);
    if (left->getModifierRoot())
        left->getModifierRoot()->setPaused(true);
    manager.removeScene(left);
}

} // namespace

bool SceneGame::startFromEnvironment()
{
    const char* value = std::getenv("FARWANDER_START");
    if (!value || !*value)
        return false;
    const std::string request = value;
    VQ2::Application* application = VQ2::getApplication();
    VQ2::SceneManager* manager = application ? application->getSceneManager() : nullptr;
    VQ2::ResourceManager* resources = application ? application->getResourceManager() : nullptr;
    if (!manager) {
        VQ2::logFormat("FARWANDER_START: no scene manager; starting as usual\n");
        return false;
    }

    if (request.compare(0, 6, "scene:") == 0) {
        // A name the data do not describe is asked for no scene: the start goes on as usual.
        const std::string name = request.substr(6);
        VQ2::DataManager* data = manager->getDataManager();
        VQ2::Scene* scene =
            data && data->getScenes().hasProperty(name) ? manager->createSceneByClass(name, "") : nullptr;
        if (!scene) {
            VQ2::logFormat("FARWANDER_START: no scene %s; starting as usual\n", request.substr(6).c_str());
            return false;
        }
        putAwayTheSceneLeft(*manager);
        manager->setPendingScene(scene);
        return true;
    }

    const size_t colon = request.find(':', 6);
    const std::string location = request.compare(0, 6, "level:") == 0 && colon != std::string::npos
                                     ? request.substr(6, colon - 6)
                                     : std::string();
    const int mode = colon != std::string::npos ? parseMode(request.substr(colon + 1)) : -1;
    if (locationNumberOf(location) < 1 || mode < 0) {
        VQ2::logFormat("FARWANDER_START: '%s' is neither level:<Location>:<mode> nor scene:<SCENE_NAME>; "
                       "starting as usual\n",
                       request.c_str());
        return false;
    }
    auto* scene = dynamic_cast<SceneGame*>(manager->createSceneByClass("SCENE_GAME", ""));
    if (!scene) {
        VQ2::logFormat("FARWANDER_START: the data make no play scene; starting as usual\n");
        return false;
    }
    scene->startAt(location, mode);
    // The loading screen and its pictures go as the main menu's first showing lets them go on a
    // player's way to a level. The main menu made at start, when never shown, goes as a player's
    // menu goes when hidden, so that its pictures go with the section the level unloads; the way
    // back to the menu makes a new one and loads them again.
    manager->removeScene(manager->getScene("SCENE_LOAD"));
    VQ2::Scene* menu = manager->getScene("SCENE_SELECTION");
    if (menu && menu->getState() == VQ2::Scene::kNew)
        manager->removeScene(menu);
    if (resources) {
        resources->unloadSection("preloading");
        const std::string sections[] = {"scenegame", "scenegame_" + location, "scenegame_" + location + "ALT",
                                        "scenegame_" + upperCase(location) + "_ani"};
        for (const std::string& section : sections)
            resources->startLoading(section, true);
        resources->waitForLoading();
        // As on the way from the map, the level's pictures are on the device before its first frame.
        VQ2::Renderer* renderer = application ? application->getRenderer() : nullptr;
        uint64_t budget = UINT64_MAX;
        if (renderer)
            sendLevelPictures(*resources, *renderer, sections, budget);
    }
    putAwayTheSceneLeft(*manager);
    manager->setPendingScene(scene);
    return true;
}
