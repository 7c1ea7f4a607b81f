// The map's two modes (story and bonus) with the cross-fade of their backgrounds, the star that
// flies into bonus mode after its tutorial, and the tutorials the map opens.
#include "scenes/SceneMap.h"

#include "app/Application.h"
#include "app/GameWindow.h"
#include "dialogs/DialogTutorial.h"
#include "dialogs/FrontEnd.h"
#include "gui/Button.h"
#include "profile/FarwanderPlayer.h"
#include "render/GraphicsSettings.h"
#include "resources/ResourceManager.h"
#include "scene/AnimTree.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierFunction.h"
#include "scene/ModifierLocationLine.h"
#include "scene/ModifierObsolete.h"
#include "scene/ParticleEffect.h"
#include "scenes/SleeperButton.h"
#include "script/LuaVarProxy.h"

namespace {

constexpr int kSceneMapModesCompleted = 5;
// Length of a full cross-fade; switchMode scales it by how much of the fade is still to be done.
constexpr int kSwitchFadeMs = 2000;

// Callers check this before getLuaGlobal, since they use the application pointer there without
// testing it again.
bool haveLua()
{
    VQ2::Application* application = VQ2::getApplication();
    return application && application->getLuaState();
}

// A missing node counts as fully transparent. In switchMode a map without the alternate background
// therefore gets the full 2000 ms towards bonus mode and 0 ms back to the story.
float alphaOf(VQ2::GameNode* node)
{
    VQ2::GraphicsSettings* settings = node ? node->getGraphicsSettings() : nullptr;
    return settings ? settings->getAlpha() : 0.0f;
}

// A fade of the node to the alpha, or a plain wait when the data lacks the node.
VQ2::ModifierPtr fadeOrWait(VQ2::GameNode* node, float alpha, int duration)
{
    if (VQ2::GraphicsSettings* settings = node ? node->getGraphicsSettings() : nullptr)
        return VQ2::makeModifierAlpha(settings, alpha, duration, false);
    // The wait lasts as long as the fade would have, so steps chained behind it still run, and at
    // the same moment.
    return VQ2::makeModifierDelay(duration);
}

// The tutorial dialog shows that tutorial's number and reports it when it closes.
void setTutorialNumber(VQ2::Dialog* dialog, int tutorial)
{
    // A dialog of another class is left as it is, so openTutorial can also show dialogs that carry
    // no number.
    if (auto* box = dynamic_cast<DialogTutorial*>(dialog))
        box->setNumber(tutorial);
}

} // namespace

// Two conditions must both hold: at least four completed sleepers in the profile, and at least one
// character button in state 5 or 6. The buttons are read without a null test, so the list must
// hold no empty entry.
bool SceneMap::isBonusModeAvailable() const
{
    const FarwanderPlayer* player = FrontEnd::currentPlayer();
    if (!player || player->countCompletedSleepers() <= 3)
        return false;
    for (const VQ2::SmartPtr<SleeperButton>& button : m_characterButtons)
        if (button->m_state == 5 || button->m_state == 6)
            return true;
    return false;
}

void SceneMap::updateBonusModeButton()
{
    if (auto* button = dynamic_cast<VQ2::Button*>(node("BUTTON_BONUS_MODE")))
        button->setEnabled(isBonusModeAvailable());
}

// Toggles the mode. All steps down to the flip near the end read m_bonusMode as the mode being
// left, while preloadSelected after it needs the mode being entered. The flip takes effect at
// once, not when the fade ends, so a second call during a fade turns it round.
void SceneMap::switchMode()
{
    // The group of an earlier switch is dropped first, so that two chains do not fade the same
    // backgrounds in opposite directions.
    if (m_switchAnimation)
        m_switchAnimation->setRemoved(true);
    m_switchAnimation = VQ2::addModifierGroupToScene(this, "Map State Switch Animation");
    // Lets go of the sections preloaded for the old mode's selection and empties the list;
    // preloadSelected fills it again for the new mode.
    unloadGroups();
    VQ2::GameNode* regular = m_regularModeMessage.get();
    VQ2::GameNode* bonus = node("BONUS_MODE_MESSAGE");
    // Both messages stay hidden during the cross-fade and come back together once the old
    // background is gone.
    for (VQ2::GameNode* message : {regular, bonus})
        if (message)
            message->setVisible(false);

    // The fading-in background and the fading-out one.
    VQ2::GameNode* in = m_bonusMode ? m_background.get() : m_backgroundAlt.get();
    VQ2::GameNode* out = m_bonusMode ? m_backgroundAlt.get() : m_background.get();
    // The alternate background's alpha tells how far an earlier fade got, and only the rest is
    // timed. Leaving bonus mode at alpha 1 takes 2000 ms; turning back when it has only reached
    // 0.25 takes 0.25 * 2000 = 500 ms. Towards bonus mode from 0.25 it is 0.75 * 2000 = 1500 ms.
    const int duration = static_cast<int>(
        (m_bonusMode ? alphaOf(m_backgroundAlt.get()) : 1.0f - alphaOf(m_backgroundAlt.get())) * kSwitchFadeMs);
    if (m_switchAnimation) {
        const VQ2::SmartPtr<SceneMap> self(this);
        // The chain runs long after this method returns, so it holds its own references to the
        // nodes; a node the data lacks stays null and is tested inside the steps.
        const VQ2::SmartPtr<VQ2::GameNode> shown(in), hidden(out), regularRef(regular), bonusRef(bonus);
        VQ2::ModifierPtr step =
            m_switchAnimation->add(VQ2::createModifierFunctionBound2(self, &SceneMap::childrenInput, false));
        const VQ2::ModifierPtr show = VQ2::makeModifierFunction(shown, [shown] {
            if (shown)
                shown->setVisible(true);
        });
        VQ2::ModifierPtr fadeIn = fadeOrWait(in, 1.0f, duration);
        VQ2::ModifierPtr fadeOut = fadeOrWait(out, 0.0f, duration);
        if (!m_bonusMode) {
            // Story to bonus: the bonus background is shown, then both fade.
            step = step->addAtEnd(show)->addAtEnd(fadeIn);
            // Here step already names the fade-in, so the fade-out runs beside it and not beside
            // the input lock that opened the chain.
            step->also(fadeOut);
        } else {
            // Bonus to story: the story background is shown as both fade.
            step->addAtEnd(fadeIn)->also(show)->also(fadeOut);
        }
        // The closing steps hang on the fade-out: hide the old background, show the messages, give
        // the children their input back. fadeOrWait returns a step even without a node, so the
        // input is restored in that case too.
        fadeOut
            ->addAtEnd(VQ2::makeModifierFunction(hidden,
                                                 [hidden, regularRef, bonusRef] {
                                                     if (hidden)
                                                         hidden->setVisible(false);
                                                     for (const auto& message : {regularRef, bonusRef})
                                                         if (message)
                                                             message->setVisible(true);
                                                 }))
            ->addAtEnd(VQ2::createModifierFunctionBound2(self, &SceneMap::childrenInput, true));
    }

    // Must stay below the chain's construction and above preloadSelected, which picks the bonus or
    // the story selection by this flag.
    m_bonusMode = !m_bonusMode;
    preloadSelected();
}

// Flies a star from the mouse position to its target and then calls switchMode. Since that call
// toggles, the map has to be in story mode when the star arrives.
void SceneMap::switchToBonusMode(SceneMap* map)
{
    if (!map)
        return;
    if (map->m_tutorialArrow && map->m_tutorialArrow->isVisible() && haveLua())
        VQ2::getApplication()->getLuaGlobal("hideTutorialArrow").call1(map->m_tutorialArrow.get());
    VQ2::Application* application = VQ2::getApplication();
    const VQ2::WindowPoint mouse = VQ2::getMousePosition(application ? application->getGameWindow() : nullptr);
    const float x = static_cast<float>(mouse.x), y = static_cast<float>(mouse.y);

    VQ2::ResourceManager* resources = FrontEnd::resources();
    VQ2::SmartPtr<VQ2::ParticleEffect> star(new VQ2::ParticleEffect(
        resources ? resources->getParticleLibrary("PARTICLE_SUPER_STAR", "scenegame") : nullptr));
    star->setName("PARTICLE_SUPER_STAR");
    star->setFollowTarget(VQ2::SmartPtr<VQ2::GameNode>(map));
    star->start();
    // The star effect hangs under an empty sprite, so moving, fading and removing that one carrier
    // handles the whole star.
    VQ2::SmartPtr<VQ2::Sprite> carrier(new VQ2::Sprite());
    carrier->setName("SUPER_STAR");
    carrier->setLocation(x, y);
    VQ2::GameNode::addChild(star.get(), carrier.get());
    VQ2::GameNode::addChild(carrier.get(), map);

    VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(map, "bonus mode tutorial switch");
    if (!group)
        return;
    const VQ2::SmartPtr<SceneMap> self(map);
    // The flight takes 2000 ms, then switchMode starts its own group, which runs beside the rest
    // of this one: 1500 ms of waiting and 1500 ms of fading, 5000 ms in all. This chain only turns
    // the children's input off; the last step of switchMode's chain turns it on again.
    group->add(VQ2::createModifierFunctionBound2(self, &SceneMap::childrenInput, false))
        ->addAtEnd(VQ2::makeModifierLocationLineFromTo(VQ2::SmartPtr<VQ2::GameNode>(carrier.get()), x, y, kStarTargetX,
                                                       kStarTargetY, 2000))
        ->addAtEnd(VQ2::createModifierFunctionBound2(self, &SceneMap::switchMode))
        ->addAtEnd(VQ2::makeModifierDelay(1500))
        ->addAtEnd(VQ2::makeModifierAlpha(carrier.get(), 0.0f, 1500, false))
        ->addAtEnd(VQ2::makeModifierObsolete(VQ2::SmartPtr<VQ2::GameNode>(carrier.get())));
}

// Tutorials are numbered from 1 and stored at tutorial - 1, so 0 must not be passed. A dialog
// handed in as made is used instead of creating one by name. The result is null unless the dialog
// was really shown.
VQ2::Dialog* SceneMap::openTutorial(const std::string& name, int tutorial, VQ2::Dialog* made)
{
    VQ2::Scene* scene = FrontEnd::currentScene();
    VQ2::Dialog* dialog = made ? made : (scene ? scene->createDialogByName(name) : nullptr);
    if (dialog && scene) {
        setTutorialNumber(dialog, tutorial);
        scene->showDialog(dialog);
        // The tutorial counts as seen once it is shown, not when it is closed. Without a profile
        // it is still shown, but nothing is recorded.
        if (FarwanderPlayer* player = FrontEnd::currentPlayer())
            player->m_tutorialsSeen[tutorial - 1] = true;
    }
    // Runs even when no dialog could be opened, so a failure does not leave the map without input.
    inputOn();
    return dialog && scene ? dialog : nullptr;
}

// Starts at most one tutorial per call, the selection tutorial before the others.
void SceneMap::showTutorials()
{
    FarwanderPlayer* player = FrontEnd::currentPlayer();
    if (!player)
        return;
    if (player->m_showTutorials && !player->m_tutorialsSeen[kSelectionTutorial - 1]) {
        handleEvent("ShowInitialTutorial", nullptr);
        return;
    }
    const int completed = player->countCompletedSleepers();
    // The counts are compared for equality: with 3 completed sleepers the unlock dialog is due,
    // with 4 the bonus tutorial, with 5 neither. The unlock dialog does not depend on
    // m_showTutorials, unlike the two tutorials.
    if (completed == 3 && !player->m_tutorialsSeen[kDejaVuTutorial - 1])
        showDejaVuUnlock();
    else if (completed == 4)
        handleEvent("showBonusModeTutorial", nullptr);
}

void SceneMap::showSelectionTutorial()
{
    FarwanderPlayer* player = FrontEnd::currentPlayer();
    if (!player || player->m_tutorialsSeen[kSelectionTutorial - 1])
        return;
    // The arrow is put away before the dialog opens, and only if it is showing.
    if (m_tutorialArrow && m_tutorialArrow->isVisible() && haveLua())
        VQ2::getApplication()->getLuaGlobal("hideTutorialArrow").call1(m_tutorialArrow.get());
    openTutorial("DIALOG_TUTORIAL_SELECTION_1", kSelectionTutorial);
}

void SceneMap::showBonusModeTutorial()
{
    FarwanderPlayer* player = FrontEnd::currentPlayer();
    if (!player || !player->m_showTutorials || player->m_tutorialsSeen[kBonusModeTutorial - 1])
        return;
    VQ2::Dialog* dialog = openTutorial("DIALOG_TUTORIAL_SWITCHTOBONUSMODE", kBonusModeTutorial);
    // The arrow is placed relative to the dialog, so it is left alone when none was shown.
    if (!dialog || !m_tutorialArrow)
        return;
    VQ2::GameNode::insertAfter(m_tutorialArrow.get(), dialog);
    if (haveLua())
        VQ2::getApplication()->getLuaGlobal("animateTutorialArrow").call1(m_tutorialArrow.get());
    // The Lua call receives only the arrow, so its place is set here; pointTutorialArrow passes
    // the coordinates to the script instead.
    m_tutorialArrow->setLocation(kBonusArrowX, kBonusArrowY);
    if (VQ2::GraphicsSettings* settings = m_tutorialArrow->getGraphicsSettings())
        if (!settings->isFlipVertical())
            settings->setFlipVertical(true);
    m_tutorialArrow->setVisible(true);
}

// The dialog is created once and kept in m_dejaVuDialog for later calls. If that fails,
// openTutorial gets null and tries the name itself.
void SceneMap::showDejaVuUnlock()
{
    if (!m_dejaVuDialog) {
        VQ2::Scene* scene = FrontEnd::currentScene();
        m_dejaVuDialog = scene ? scene->createDialogByName("DIALOG_DEJAVU_UNLOCK") : nullptr;
    }
    openTutorial("DIALOG_DEJAVU_UNLOCK", kDejaVuTutorial, m_dejaVuDialog.get());
}

void SceneMap::pointTutorialArrow()
{
    auto* play = dynamic_cast<VQ2::Sprite*>(m_playButton.get());
    VQ2::GraphicsSettings* settings = m_tutorialArrow ? m_tutorialArrow->getGraphicsSettings() : nullptr;
    auto* arrow = dynamic_cast<VQ2::Sprite*>(m_tutorialArrow.get());
    if (!play || !settings || !arrow)
        return;
    // Transparent from the start, so making the arrow visible at the end shows nothing until its
    // alpha is raised.
    settings->setAlpha(0.0f);
    settings->setFlipVertical(false);
    // Centres the arrow on the play button: for a button at 100 with width 200 and an arrow 40
    // wide, x = 100 + 160 * 0.5 = 180. The y below lies 5 units above the button's lower edge, so
    // the two overlap slightly.
    const float x = play->getX() + (play->getWidth() - arrow->getWidth()) * 0.5f;
    const float y = play->getY() + play->getHeight() - 5.0f;
    settings->setFlipVertical(true);
    VQ2::GameNode::insertAfter(arrow, play);
    if (haveLua())
        VQ2::getApplication()->getLuaGlobal("animateTutorialArrow").call3(arrow, x, y);
    arrow->setVisible(true);
}
