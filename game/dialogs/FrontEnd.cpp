/*
 * Gives scenes and dialogs short ways to reach what the application owns and to put text into
 * labels. The lookups start at VQ2::getApplication() on each call and check each step, so that a
 * missing application or manager gives null, false, empty text or no action. No state is kept here
 * between calls, and the pointers handed out are plain ones that hold no reference. Scenes and
 * dialogs are made first and made pending or shown only when that succeeded.
 */
#include "dialogs/FrontEnd.h"

#include "app/Application.h"
#include "gui/Dialog.h"
#include "gui/LabelStyle.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "gui/StyleParser.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"
#include "resources/BasicProperties.h"
#include "resources/ResourceManager.h"
#include "resources/Sound.h"
#include "scene/iTextLabel.h"

namespace FrontEnd {

namespace {

VQ2::PlayerManager* players()
{
    VQ2::Application* application = VQ2::getApplication();
    return application ? application->getPlayerManager() : nullptr;
}

} // namespace

// The cast gives null both for no current player and for a player of another class, so callers
// need one test.
FarwanderPlayer* currentPlayer()
{
    VQ2::PlayerManager* manager = players();
    return manager ? dynamic_cast<FarwanderPlayer*>(manager->getCurrentPlayer().get()) : nullptr;
}

bool playerExists()
{
    VQ2::PlayerManager* manager = players();
    return manager && !manager->getPlayers().empty();
}

VQ2::ResourceManager* resources()
{
    VQ2::Application* application = VQ2::getApplication();
    return application ? application->getResourceManager() : nullptr;
}

VQ2::SceneManager* sceneManager()
{
    VQ2::Application* application = VQ2::getApplication();
    return application ? application->getSceneManager() : nullptr;
}

VQ2::Scene* currentScene()
{
    VQ2::SceneManager* manager = sceneManager();
    return manager ? manager->getCurrentScene() : nullptr;
}

// Without a text table the answer is empty text, not the key.
std::string text(const std::string& key)
{
    VQ2::Application* application = VQ2::getApplication();
    if (!application || !application->getBasicProperties())
        return std::string();
    return application->getBasicProperties()->getString(key);
}

void playSound(const std::string& name, const std::string& section)
{
    VQ2::ResourceManager* manager = resources();
    if (std::shared_ptr<VQ2::Sound> sound = manager ? manager->getSound(name, section) : nullptr)
        sound->play(1.0f, 0.0f, 1.0f, false);
}

void startLoading(const std::string& section)
{
    if (VQ2::ResourceManager* manager = resources())
        manager->startLoading(section, true);
}

void unloadSection(const std::string& section)
{
    if (VQ2::ResourceManager* manager = resources())
        manager->unloadSection(section);
}

VQ2::Scene* switchToNewScene(const std::string& sceneName, const std::string& transition)
{
    VQ2::SceneManager* manager = sceneManager();
    VQ2::Scene* scene = manager ? manager->createSceneByClass(sceneName, std::string()) : nullptr;
    // Leaving before setTransition keeps the manager's transition as it was when no scene could be
    // made.
    if (!scene)
        return nullptr;
    manager->setTransition(transition);
    manager->setPendingScene(scene);
    return scene;
}

VQ2::Dialog* openDialog(VQ2::Scene* scene, const std::string& name)
{
    VQ2::Dialog* dialog = scene ? scene->createDialogByName(name) : nullptr;
    if (!dialog)
        return nullptr;
    // The dialog is shown before the caller gets it, so whatever the caller then sets on it comes
    // after showDialog.
    scene->showDialog(dialog);
    return dialog;
}

void showPlayerText(VQ2::GameNode* label, const std::string& prefix, const VQ2::UTF8String& playerText)
{
    // This is the cast showText tries first, so the escaping is done just when the text goes to a
    // styled label. The prefix is not escaped, and tags in it keep their effect.
    const bool styled = dynamic_cast<VQ2::LabelStyle*>(label) != nullptr;
    showText(label, VQ2::UTF8String(prefix + (styled ? VQ2::escapeMarkup(playerText) : playerText).bytes()));
}

void showText(VQ2::GameNode* label, const VQ2::UTF8String& text)
{
    // A null label fails both casts, and like a node of another kind it is left alone.
    if (auto* styled = dynamic_cast<VQ2::LabelStyle*>(label))
        styled->setText(text);
    else if (auto* plain = dynamic_cast<VQ2::iTextLabel*>(label))
        plain->setText(text);
}

} // namespace FrontEnd
