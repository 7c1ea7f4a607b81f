/*
 * Shows one numbered tutorial and turns the commands of its buttons into actions on the player,
 * the play scene or the map. The stored number links the two halves: setTutorial or setNumber
 * writes it, and handleEvent reads it when the box closes, so it has to be set before then. The
 * flight into bonus mode goes through one function shared by all dialogs of this class.
 */
#include "dialogs/DialogTutorial.h"

#include "app/Application.h"
#include "dialogs/FrontEnd.h"
#include "dialogs/iPlayScene.h"
#include "gui/Scene.h"
#include "gui/SceneManager.h"
#include "gui/Switch.h"
#include "profile/FarwanderPlayer.h"
#include "resources/BasicProperties.h"
#include "scene/iTextLabel.h"

namespace {

constexpr const char* kShowTutorialsSwitch = "SWITCH_SHOWTUTORIALS";
// The two tutorials whose texts have keys of their own, and whose headers are filled in.
constexpr int kPortalTutorial = 9;
constexpr int kBonusInstructionsTutorial = 11;

VQ2::Scene* tutorialCurrentScene()
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::SceneManager* scenes = application ? application->getSceneManager() : nullptr;
    return scenes ? scenes->getCurrentScene() : nullptr;
}

std::string textOf(const std::string& key)
{
    VQ2::Application* application = VQ2::getApplication();
    // The conditional yields a temporary pointer whose life the reference extends, so the texts
    // stay alive during the lookup.
    const std::shared_ptr<VQ2::BasicProperties>& texts =
        application ? application->getBasicProperties() : std::shared_ptr<VQ2::BasicProperties>();
    return texts ? texts->getString(key) : std::string();
}

void showText(VQ2::GameNode* node, const std::string& text)
{
    if (auto* label = dynamic_cast<VQ2::iTextLabel*>(node))
        label->setText(VQ2::UTF8String(text));
}

} // namespace

DialogTutorial::~DialogTutorial() = default;

VQ2::LuaVar DialogTutorial::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<DialogFarwander>(state, "DialogTutorial", "DialogFarwander");
}

// Tutorial 4 gives "TEXT_TUTORIAL_4", while 9 and 11 return their worded keys.
std::string DialogTutorial::messageKey(int tutorial)
{
    if (tutorial == kPortalTutorial)
        return "TEXT_TUTORIAL_FIRSTTIMESEENPORTAL";
    if (tutorial == kBonusInstructionsTutorial)
        return "TEXT_TUTORIAL_BONUSMODEINSTRUCTIONS";
    return "TEXT_TUTORIAL_" + std::to_string(tutorial);
}

// Numbered even for the two with worded message keys: 9 gives "TEXT_TUTORIAL_9_HEADER".
std::string DialogTutorial::headerKey(int tutorial)
{
    return "TEXT_TUTORIAL_" + std::to_string(tutorial) + "_HEADER";
}

void DialogTutorial::markSeen(int tutorial)
{
    FarwanderPlayer* player = FrontEnd::currentPlayer();
    // Tutorials count from 1 and the flags from 0, so tutorial 1 sets flag 0. The range test also
    // drops 0, the number of a dialog that was never given one.
    if (player && tutorial >= 1 && tutorial <= FarwanderPlayer::kTutorialCount)
        player->m_tutorialsSeen[tutorial - 1] = true;
}

void DialogTutorial::loadFromProperties(const VQ2::PropertyNode* node)
{
    DialogFarwander::loadFromProperties(node);
    auto* toggle = dynamic_cast<VQ2::Switch*>(findChild(kShowTutorialsSwitch, true));
    const FarwanderPlayer* player = FrontEnd::currentPlayer();
    if (toggle && player)
        toggle->setChecked(player->m_showTutorials);
}

void DialogTutorial::setTutorial(int tutorial)
{
    m_tutorialNumber = tutorial;
    markSeen(tutorial);
    // For other numbers the header keeps the text and visibility it already has.
    if (tutorial == kPortalTutorial || tutorial == kBonusInstructionsTutorial) {
        if (VQ2::GameNode* header = findChild("HEADER", true)) {
            showText(header, textOf(headerKey(tutorial)));
            header->setVisible(true);
        }
    }
    showText(findChild("MESSAGE", true), textOf(messageKey(tutorial)));
    // Shown explicitly, so the button appears even if it was loaded hidden.
    if (VQ2::GameNode* button = findChild("BUTTON_TUTORIAL", true))
        button->setVisible(true);
}

namespace {
DialogTutorial::BonusModeSwitch& bonusModeSwitch()
{
    // Built on first use, so a switch can be installed whatever the order in which statics are set
    // up.
    static DialogTutorial::BonusModeSwitch installed;
    return installed;
}
} // namespace

// Replaces the function installed before; an empty one turns the flight off. The leading :: is
// needed because the parameter hides the function of the same name.
void DialogTutorial::setBonusModeSwitch(BonusModeSwitch bonusModeSwitch)
{
    ::bonusModeSwitch() = std::move(bonusModeSwitch);
}

void DialogTutorial::switchMapToBonusMode(VQ2::Scene* map)
{
    // Calling an empty std::function throws, so without an installed switch nothing happens.
    if (bonusModeSwitch())
        bonusModeSwitch()(map);
}

void DialogTutorial::handleEvent(const std::string& command, void* data)
{
    if (command == kTwinkleCommand) {
        DialogFarwander::handleEvent(command, data);
    } else if (command == kClose || command == kCloseFirstSceneStart || command == kCloseFirstSceneEnd ||
               command == kCloseSecondSceneHints) {
        // Held: the close may end the scene that keeps this dialog.
        const VQ2::SmartPtr<VQ2::GameNode> hold(this);
        hideWithFade();
        // Only the play scene answers these; anywhere else the box just closes.
        if (auto* game = dynamic_cast<iPlayScene*>(tutorialCurrentScene()))
            game->tutorialClosed(m_tutorialNumber);
    } else if (command == kSwitchClicked) {
        const auto* toggle = dynamic_cast<VQ2::Switch*>(findChild(kShowTutorialsSwitch, true));
        FarwanderPlayer* player = FrontEnd::currentPlayer();
        if (toggle && player)
            player->m_showTutorials = toggle->isChecked();
    } else if (command == kCloseInitial) {
        hideWithFade();
        // This command does not report to the play scene. Number 10 starts the flight on the
        // current scene; with another number the box only fades out.
        VQ2::Scene* scene = tutorialCurrentScene();
        if (scene && m_tutorialNumber == kBonusModeTutorial)
            switchMapToBonusMode(scene);
    } else if (command == kCloseEndGame) {
        hideWithFade();
        markSeen(kEndGameTutorial);
    }
}
