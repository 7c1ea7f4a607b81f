/*
 * Plays numbered story scripts one after another and keeps the resource sections in step with
 * them. m_vignetteNumber names the next script to play, so while one runs it is the number minus
 * one. The continue button leads through handleEvent to playVignette, which hides the button until
 * the script sends its event to give it back. When no script is found, a short chain of delays
 * leads to endVignette, which picks the map or the credits.
 */
#include "scenes/SceneVignette.h"

#include "app/Application.h"
#include "core/Message.h"
#include "dialogs/FrontEnd.h"
#include "gui/Button.h"
#include "profile/FarwanderPlayer.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierFunction.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"
#include "script/LuaWrapper.h"

SceneVignette::SceneVignette(VQ2::SceneManager* owner) : SceneFarwander(owner)
{
    setLuaClass("SceneVignette");
}

SceneVignette::~SceneVignette() = default;

void SceneVignette::set(const VQ2::LuaVar&) {}

void SceneVignette::onShow()
{
    SceneFarwander::onShow();
    // Looked up before playing, since the script receives the button. If it is missing or of
    // another type the pointer is null, and showContinueButton does nothing.
    m_continueButton = dynamic_cast<VQ2::Button*>(findChild("VIG_CONTINUE_BUTTON", true));
    playVignette();
}

void SceneVignette::showContinueButton(bool shown)
{
    if (!m_continueButton)
        return;
    m_continueButton->setEnabled(shown);
    m_continueButton->setVisible(shown);
}

void SceneVignette::playVignette()
{
    if (FarwanderPlayer* player = FrontEnd::currentPlayer())
        player->m_seenCurVignette = true;
    if (m_vignetteNumber == kEndGameVignette)
        FrontEnd::playSound("SOUND_ENDGAMEVIGNETTE", "scenevignette");

    VQ2::Application* application = VQ2::getApplication();
    const VQ2::LuaVar vignette = application && application->getLuaState()
                                     ? application->getLuaGlobal("doVignette_" + std::to_string(m_vignetteNumber)).get()
                                     : VQ2::LuaVar();
    if (!vignette.isCallable()) {
        // No more vignettes: the visit ends a second later.
        if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, std::string())) {
            VQ2::ModifierPtr step = group->add(VQ2::makeModifierDelay(5));
            step = step->addAtEnd(VQ2::makeModifierDelay(1000));
            step->addAtEnd(
                VQ2::createModifierFunctionBound2(VQ2::SmartPtr<SceneVignette>(this), &SceneVignette::endVignette));
        }
    } else {
        showContinueButton(false);
        // The vignette before is over: its pictures go, but for the page on the stage, which
        // its sprite holds while it fades out.
        unloadVignette();
        // The script gives the button back with "allowUserInput".
        vignette.call2(this, m_continueButton.get());
        // Raised after unloadVignette has run, which counts back from this number. At 3 the steps
        // above unload vignette_2 and run doVignette_3, and the number becomes 4.
        ++m_vignetteNumber;
    }

    // The number has already moved on here: 2 means the first vignette has just started, 3 the
    // second.
    if (m_vignetteNumber == 2) {
        // The main menu is not coming back before the map.
        FrontEnd::unloadSection("sceneselection");
    } else if (m_vignetteNumber == 3) {
        FrontEnd::startLoading("scenemap");
        FrontEnd::startLoading("shared_selection_map");
    }
}

void SceneVignette::handleEvent(const std::string& command, void*)
{
    if (command == "ClickedVigContinueButton") {
        if (!m_continueButton || !m_continueButton->isEnabled())
            return;
        // Hidden here as well as in playVignette, which leaves the button alone when no script is
        // left. A second press would otherwise plan the end of the visit twice.
        showContinueButton(false);
        playVignette();
    } else if (command == "allowUserInput") {
        showContinueButton(true);
    } else if (command == "startSelectionScreen") {
        goToMap();
    }
}

void SceneVignette::goToMap()
{
    unloadVignette();
    FrontEnd::switchToNewScene("SCENE_MAP", "TRANSITION_ALPHA");
    // Requested here too because "startSelectionScreen" can end the visit before the second
    // vignette has started the loading.
    FrontEnd::startLoading("scenemap");
    FrontEnd::startLoading("shared_selection_map");
}

void SceneVignette::unloadVignette()
{
    // At number 1 nothing has been played, so 0 is skipped; at 13 the result is 12, the end-game
    // vignette, whose section stays.
    const int played = m_vignetteNumber - 1;
    if (played >= 1 && played != kEndGameVignette)
        FrontEnd::unloadSection("vignette_" + std::to_string(played));
}

void SceneVignette::endVignette()
{
    unloadVignette();
    if (FarwanderPlayer* player = FrontEnd::currentPlayer())
        player->m_seenCurVignette = true;
    // True from 12 on: 13 after the end-game vignette has played, or 12 when its script was not
    // found.
    if (m_vignetteNumber > kEndGameVignette - 1)
        FrontEnd::openDialog(FrontEnd::currentScene(), "DIALOG_CREDITS");
    else
        goToMap();
}

bool SceneVignette::onMouseDown(const std::shared_ptr<VQ2::MouseMessageData>&)
{
    FarwanderPlayer* player = FrontEnd::currentPlayer();
    // At the end of the game the last vignette plays to its end.
    if (!(player && player->allSleepersFromState4())) {
        VQ2::Application* application = VQ2::getApplication();
        if (application && application->getLuaState())
            application->getLuaGlobal("finishAnimations").call0();
    }
    return true;
}

VQ2::LuaVar SceneVignette::registerLuaClass(VQ2::LuaState* state)
{
    VQ2::LuaVar classTable = VQ2::registerLuaClassOn<SceneFarwander>(state, "SceneVignette", "SceneFarwander");
    if (!classTable.isTable())
        return classTable;
    VQ2::LuaState::pushMethod(state, &SceneVignette::endVignette);
    VQ2::bindClassMember(classTable, nullptr, "endVignette");
    return classTable;
}
