/*
 * Runs the start screen: it prepares itself for the current player, opens the dialogs and leads on
 * to the vignette, the map, the flashback mode or a practice level. onShow decides from the
 * profile which buttons are open and which sections to load ahead. The play button and a click on
 * the window both end in buildZoomChains, whose timed chains finish by calling goToVignette or
 * goToMap. m_zooming lets only the first of these requests start the chains. The Lua effects are
 * skipped when there is no Lua state.
 */
#include "scenes/SceneSelection.h"

#include "app/Application.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/Rand.h"
#include "dialogs/DialogSettings.h"
#include "dialogs/FrontEnd.h"
#include "dialogs/iLevelStart.h"
#include "dialogs/iPlayScene.h"
#include "gui/Button.h"
#include "gui/SceneManager.h"
#include "highscores/PlayerManager.h"
#include "platform/Platform.h"
#include "profile/FarwanderPlayer.h"
#include "resources/ResourceManager.h"
#include "resources/SoundManager.h"
#include "resources/SoundStream.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierFunction.h"
#include "scene/ModifierLocationLine.h"
#include "scene/ModifierScale.h"
#include "scenes/GameLoading.h"
#include "scenes/SceneFlashbackHighScores.h"
#include "scenes/SceneVignette.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"

namespace VQ2 {

// Moves a node vertically by dy from where it stands: the x offset is 0 and the true marks the
// values as relative.
std::shared_ptr<ModifierLocationLine> makeModifierLocationLineBy(SmartPtr<GameNode> node, float dy, int durationMs,
                                                                 int curve)
{
    return makeModifierLocationLine(std::move(node), 0.0f, dy, durationMs, true, curve);
}

} // namespace VQ2

namespace {

constexpr int kCompletedState = 5;
// Completed sleepers needed before the flashback button opens, used by both onShow and
// updateWelcome.
constexpr int kFlashbackAfterCompleted = 3;
// Counted from 1 like the other tutorials, so its seen flag is at index 12.
constexpr int kGameOverTutorial = 13;

// Uses the application without a test, so sceneSelectionHaveLua must have returned true first.
VQ2::LuaVarProxy selectionLuaGlobal(const std::string& name)
{
    return VQ2::getApplication()->getLuaGlobal(name);
}

bool sceneSelectionHaveLua()
{
    VQ2::Application* application = VQ2::getApplication();
    return application && application->getLuaState();
}

// Null both when the child is missing and when it is no button; callers test the result.
VQ2::Button* buttonOf(VQ2::GameNode* scene, const char* name)
{
    return dynamic_cast<VQ2::Button*>(scene->findChild(name, true));
}

} // namespace

SceneSelection::SceneSelection(VQ2::SceneManager* owner)
    : SceneFarwander(owner), m_spareCursor(4, this), m_windowCursor(1, this)
{
    // The same name as in registerLuaClass, which ties the object to that Lua class.
    setLuaClass("SceneSelection");
}

// The cursor requests withdraw themselves when active.
SceneSelection::~SceneSelection() = default;

// Buttons bound here call their method directly; the flashback and extras buttons are handled by
// name in handleEvent instead.
void SceneSelection::onInitialize()
{
    SceneFarwander::onInitialize();
    m_logoRays = findChild("LOGO_RAYS", true);
    setButtonCallback("BUTTON_CHANGENAME", [this](VQ2::BaseObject*, VQ2::BaseObject*) { openPlayerSelect(); });
    setButtonCallback("BUTTON_PLAY", [this](VQ2::BaseObject*, VQ2::BaseObject*) { zoomRoom(); });
    setButtonCallback("BUTTON_HOWTOPLAY", [this](VQ2::BaseObject*, VQ2::BaseObject*) { openHelp(); });
    setButtonCallback("BUTTON_SETTINGS", [this](VQ2::BaseObject*, VQ2::BaseObject*) { openSettings(); });
    setButtonCallback("BUTTON_QUIT", &SceneFarwander::showQuitQuestion);
}

void SceneSelection::onShow()
{
    SceneFarwander::onShow();
    VQ2::SceneManager* manager = FrontEnd::sceneManager();
    VQ2::ResourceManager* resources = FrontEnd::resources();
    // The first show follows the loading scene, which is no longer needed and is removed. Later
    // shows come back from elsewhere in the game, so the menu music is faded in again.
    if (m_firstShow) {
        if (manager)
            manager->removeScene(manager->getScene("SCENE_LOAD"));
    } else {
        VQ2::Application* application = VQ2::getApplication();
        VQ2::SoundManager* sound = application ? application->getSoundManager() : nullptr;
        if (sound && resources) {
            if (auto music = resources->getPayload<VQ2::SoundStream>("MUSIC_MAINMENULOOP", "music"))
                sound->crossFadeMusic(music, 1000, 1.0f, 100, 600, VQ2::SoundManager::kModeLoop);
        }
        if (resources)
            resources->removeSection("preloading", true);
    }

    VQ2::Button* flashback = buttonOf(this, "BUTTON_FLASHBACK_STARTMODE");
    VQ2::Button* portalHopping = buttonOf(this, "BUTTON_PLAYPORTALHOPPING");
    FarwanderPlayer* player = FrontEnd::currentPlayer();
    // Without a player the name dialog opens and both extra modes are locked. The vignette's
    // section is loaded rather than the map's, because buildZoomChains sends a missing player to
    // the vignette.
    if (!FrontEnd::playerExists() || !player) {
        FrontEnd::openDialog(this, "DIALOG_NEWPLAYER");
        if (flashback)
            flashback->setEnabled(false);
        if (portalHopping) {
            portalHopping->setEnabled(false);
            portalHopping->setVisible(false);
        }
        FrontEnd::startLoading("scenevignette");
        FrontEnd::startLoading("shared_selection_map");
    } else {
        // Every sleeper at 4 or more (none at all counts): the end of the game's tutorial.
        bool gameOver = true;
        // A single sleeper below state 4 turns the flag off for good: states 4, 5, 3 give false,
        // while 4, 5, 6 give true.
        for (const FarwanderPlayer::SleeperData& sleeper : player->m_sleepers)
            gameOver = gameOver && sleeper.m_sleeperState >= 4;
        if (gameOver && player->m_showTutorials && !player->m_tutorialsSeen[kGameOverTutorial - 1])
            // A tutorial: the game goes on without it.
            if (VQ2::Dialog* tutorial = createOptionalDialog("DIALOG_TUTORIAL_GAME_OVER"))
                showDialog(tutorial);
        FrontEnd::startLoading("shared_selection_map");
        FrontEnd::startLoading("scenemap");
        const bool flashbackOpen = player->countCompletedSleepers() >= kFlashbackAfterCompleted;
        if (flashback) {
            flashback->setEnabled(flashbackOpen);
            if (flashbackOpen && sceneSelectionHaveLua())
                selectionLuaGlobal("sparkleDejaVuButton").call1(this);
        }
        // Visibility and enabling go together, so the button is either fully offered or not there
        // at all.
        if (portalHopping) {
            const bool allDone = player->allSleepersFromState4();
            portalHopping->setVisible(allDone);
            portalHopping->setEnabled(allDone);
        }
        updateWelcome();
    }

    m_firstShow = false;
    if (sceneSelectionHaveLua())
        selectionLuaGlobal("startLogoRays").call1(m_logoRays.get());
    if (VQ2::GameNode* cover = findChild("SelectionTownSkyCover", true))
        cover->setVisible(true);
    if (sceneSelectionHaveLua())
        selectionLuaGlobal("swapTown").call2(findChild("Town", true), findChild("TownCut", true));
    FrontEnd::unloadSection("preloading");

    // Rebuilt on each show so the entries do not pile up. A star the data lacks is still stored,
    // as null, so the list has four entries and twinkleStars has to test the one it draws.
    m_stars.clear();
    for (int n = 1; n <= 4; ++n)
        m_stars.push_back(VQ2::SmartPtr<VQ2::GameNode>(findChild("STAR" + std::to_string(n), true)));
    twinkleStars();
}

void SceneSelection::onHide()
{
    if (VQ2::Dialog* question = getDialog("CTEXT_START_SAVEGAME"))
        closeDialog(question);
    SceneFarwander::onHide();
}

// Also called outside a change of scene, so it sets the flashback button again: more than 3 - 1
// completed sleepers is the same limit as the "at least 3" in onShow. The result tells whether a
// player exists.
bool SceneSelection::updateWelcome()
{
    FarwanderPlayer* player = FrontEnd::currentPlayer();
    FrontEnd::showPlayerText(findChild("LABEL_PLAYERNAME", true), FrontEnd::text("CTEXT_WELCOME"),
                             player ? player->getName() : VQ2::UTF8String());
    if (VQ2::Button* flashback = buttonOf(this, "BUTTON_FLASHBACK_STARTMODE"))
        flashback->setEnabled(player && player->countCompletedSleepers() > kFlashbackAfterCompleted - 1);
    return FrontEnd::playerExists();
}

// Twinkles one random star and then schedules itself again after a random delay drawn between 5000
// and 7000 ms. The next round is scheduled even if no star could be shown, so a missing node or
// script does not end the cycle.
void SceneSelection::twinkleStars()
{
    const int count = static_cast<int>(m_stars.size());
    if (count > 0) {
        VQ2::GameNode* star = m_stars[VQ2::getRandom()->randomInt(0, count)].get();
        if (star && sceneSelectionHaveLua())
            selectionLuaGlobal("twinkleDialogStar").call2(star, star->findChild("STAR_SHIMMER", true));
    }
    if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, std::string())) {
        group->add(VQ2::makeModifierDelay(VQ2::getRandom()->randomInt(5000, 7000)))
            ->addAtEnd(
                VQ2::createModifierFunctionBound2(VQ2::SmartPtr<SceneSelection>(this), &SceneSelection::twinkleStars));
    }
}

void SceneSelection::handleEvent(const std::string& command, void*)
{
    if (command == "BUTTON_FLASHBACK_STARTMODE") {
        FarwanderPlayer* player = FrontEnd::currentPlayer();
        // The high score screen comes first only for players who have already played this mode.
        if (player && player->m_playedFirstFlashbackMode) {
            FrontEnd::switchToNewScene("SCENE_FLASHBACKHIGHSCORES", "TRANSITION_DEFAULT");
        } else {
            // The first run starts at once.
            SceneFlashbackHighScores::startFlashbackGame();
        }
    } else if (command == "BUTTON_EXTRAS") {
        FrontEnd::openDialog(this, "DIALOG_EXTRAS");
    } else if (command == "ShowHighScores") {
        FrontEnd::switchToNewScene("SCENE_FLASHBACKHIGHSCORES", "TRANSITION_DEFAULT");
    } else if (command == "LetsPlayTransitions") {
        startPracticeLevel();
    }
}

// Unlike the other ways out of this scene, this one blocks: it requests the level's sections,
// waits until they are loaded and only then hands the new scene over.
void SceneSelection::startPracticeLevel()
{
    dropInput();
    VQ2::SceneManager* manager = FrontEnd::sceneManager();
    VQ2::Scene* game = manager ? manager->createSceneByClass("SCENE_GAME", std::string()) : nullptr;
    auto* level = dynamic_cast<iLevelStart*>(game);
    const std::string location = kPracticeLocation;
    FrontEnd::startLoading("scenegame");
    FrontEnd::startLoading("scenegame_" + location);
    FrontEnd::startLoading("scenegame_COTTAGE_ani");
    // Nothing is drawn meanwhile: the level's sections are all there when it opens.
    if (VQ2::ResourceManager* resources = FrontEnd::resources()) {
        // Polls every 10 ms until the loader has nothing left to do, which includes sections
        // requested earlier, such as those from onShow.
        while (!loaderIdle(*resources))
            VQ2::Platform::sleepMilliseconds(10);
    }
    if (!game)
        return;
    manager->setTransition("TRANSITION_DEFAULT");
    manager->setPendingScene(game);
    // A scene without the level interface is still opened, just without a location and mode.
    if (level)
        level->startAt(location, iPlayScene::kModeTransitions);
}

// Starts two groups side by side, one for the zoom and one for the fade and the change of scene.
// Returns true only for the call that started them, which onMouseDown uses to play its sound once.
bool SceneSelection::buildZoomChains()
{
    if (m_zooming)
        return false;
    m_zooming = true;
    auto* room = dynamic_cast<VQ2::Sprite*>(findChild("Room", true));
    auto* town = dynamic_cast<VQ2::Sprite*>(findChild("Town", true));
    VQ2::GameNode* window = findChild("WINDOW", true);

    // The window moves 158 units up in 2000 ms while room and town grow for 4000 ms from their
    // present scale, the room to 8 and the town only to 1.1. Each part is optional.
    if (VQ2::ModifierPtr zoom = VQ2::addModifierGroupToScene(this, "zoom room")) {
        if (window)
            zoom->add(VQ2::makeModifierLocationLineBy(window, -158.0f, 2000, 1));
        if (room)
            zoom->add(VQ2::makeModifierScaleFromTo(room, room->getScaleX(), 8.0f, 4000, 2));
        if (town)
            zoom->add(VQ2::makeModifierScaleFromTo(town, town->getScaleX(), 1.1f, 4000, 0));
    }

    FarwanderPlayer* player = FrontEnd::currentPlayer();
    // The vignette comes first when the player has not seen the current one, and also when there
    // is no player.
    const bool toVignette = !(player && player->m_seenCurVignette);
    if (VQ2::ModifierPtr fade = VQ2::addModifierGroupToScene(this, "fade room")) {
        // The 3000 ms wait and the 1000 ms fade add up to 4000 ms, so the scene changes just as
        // the zoom ends. Without a room a plain wait takes the place of the fade and keeps that
        // timing.
        VQ2::ModifierPtr step = fade->add(VQ2::makeModifierDelay(3000));
        if (room)
            step = step->addAtEnd(VQ2::makeModifierAlphaFromTo(room, 1.0f, 0.0f, 1000));
        else
            step = step->addAtEnd(VQ2::makeModifierDelay(1000));
        step->addAtEnd(
            VQ2::createModifierFunctionBound2(VQ2::SmartPtr<SceneSelection>(this),
                                              toVignette ? &SceneSelection::goToVignette : &SceneSelection::goToMap));
    }
    return true;
}

void SceneSelection::zoomRoom()
{
    dropOwnInput();
    buildZoomChains();
}

// All four comparisons are strict, so a point exactly on an edge is outside.
bool SceneSelection::isInsideWindow(float x, float y)
{
    return x > kWindowLeft && x < kWindowRight && y > kWindowTop && y < kWindowBottom;
}

// Does the same as the play button, with a sound, when the click falls in the window. Returns true
// for clicks elsewhere too.
bool SceneSelection::onMouseDown(const std::shared_ptr<VQ2::MouseMessageData>& mouse)
{
    if (mouse && isInsideWindow(mouse->x, mouse->y)) {
        // The window's cursor is withdrawn first, since the window stops being clickable once the
        // zoom begins.
        if (m_windowCursor.active) {
            m_windowCursor.deactivate();
            m_windowCursor.active = false;
        }
        dropOwnInput();
        // A click that comes while the zoom is already running gets false here and makes no second
        // sound.
        if (buildZoomChains())
            FrontEnd::playSound("SOUND_OPEN_WINDOW", "sceneselection");
    }
    return true;
}

void SceneSelection::goToVignette()
{
    VQ2::SceneManager* manager = FrontEnd::sceneManager();
    if (!manager)
        return;
    manager->setTransition("TRANSITION_ALPHA");
    VQ2::Scene* scene = manager->createSceneByClass("SCENE_VIGNETTE", std::string());
    FarwanderPlayer* player = FrontEnd::currentPlayer();
    // The number is set before the scene becomes pending, so the vignette knows what to show when
    // it opens. A scene of another class is still switched to, without a number.
    if (auto* vignette = dynamic_cast<SceneVignette*>(scene); vignette && player)
        vignette->setVignetteNumber(player->m_curVignette);
    if (scene)
        manager->setPendingScene(scene);
}

void SceneSelection::goToMap()
{
    FrontEnd::switchToNewScene("SCENE_MAP", "TRANSITION_ALPHA");
}

void SceneSelection::openHelp()
{
    FrontEnd::openDialog(this, "DIALOG_HELP");
}

// Creates the dialog itself instead of using openDialog, because the flag has to be changed before
// the dialog is shown.
void SceneSelection::openSettings()
{
    VQ2::Dialog* dialog = createDialogByName("DIALOG_SETTINGS");
    // The best times are shared from the flashback mode only.
    if (auto* settings = dynamic_cast<DialogSettings*>(dialog))
        settings->m_showShareBestTimes = false;
    showDialog(dialog);
}

void SceneSelection::openPlayerSelect()
{
    FrontEnd::openDialog(this, "DIALOG_PLAYERSELECT");
}

// Registers the Lua class with SceneFarwander as its base, so scripts can use the base's methods
// on this scene.
VQ2::LuaVar SceneSelection::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<SceneFarwander>(state, "SceneSelection", "SceneFarwander");
}
