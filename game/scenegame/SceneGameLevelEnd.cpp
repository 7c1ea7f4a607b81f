// The end of a level: the check after every found animation, all items found, what follows a
// finished level, the automatic portal of flashback mode and the end of a flashback run.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameScript.h"
#include "scenegame/SceneGameSupport.h"

#include "app/Application.h"
#include "gui/Button.h"
#include "gui/Dialog.h"
#include "gui/SceneManager.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderGameSettings.h"
#include "profile/FarwanderPlayer.h"
#include "resources/ResourceManager.h"
#include "resources/Sound.h"
#include "scene/AnimTree.h"
#include "scene/Easing.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierRotation.h"
#include "scenes/Portal.h"

#include <algorithm>
#include <cctype>

namespace {

using SceneGameSupport::resourceManager;
using SceneGameSupport::sceneManager;

// The needle turns to -2.7 rad at a finished dream, over this time.
constexpr float kNeedleFullTurn = -2.7f;
constexpr int kNeedleTurnMs = 2000;
constexpr int kLevelEndLinear = 0;
// The flashback event follows the last found animation after 1 ms, and all found after 30 ms.
constexpr int kAutoPortalCheckDelayMs = 1;
constexpr int kAutoPortalFoundDelayMs = 30;
constexpr int kMonocleSleeperState = 6;
// Tutorial entries read after a finished level: the wormhole hint and the third sleeper's.
constexpr int kWormholeTutorialEntry = 4;
constexpr int kThirdSleeperTutorialEntry = 17;
constexpr int kWormholeTutorialStep = 5;
constexpr int kThirdSleeperTutorialStep = 18;
constexpr int kDeadEndTutorialStep = 2;

void levelEndPlaySound(const char* name, const char* section)
{
    VQ2::ResourceManager* manager = resourceManager();
    if (std::shared_ptr<VQ2::Sound> sound = manager ? manager->getSound(name, section) : nullptr)
        sound->play(1.0f, 0.0f, 1.0f, false);
}

void levelEndStartLoading(const char* section)
{
    if (VQ2::ResourceManager* manager = resourceManager())
        manager->startLoading(section, true);
}

void levelEndSavePlayers()
{
    VQ2::Application* application = VQ2::getApplication();
    if (VQ2::PlayerManager* players = application ? application->getPlayerManager() : nullptr)
        players->save();
}

bool levelEndOnlineScores()
{
    VQ2::Application* application = VQ2::getApplication();
    const auto* settings =
        application ? dynamic_cast<const FarwanderGameSettings*>(application->getGameSettings()) : nullptr;
    return settings && settings->getOnlineScores();
}

// The current sleeper's record (the profile's stage, 1 when it is 0); null without one.
FarwanderPlayer::SleeperData* currentSleeper(FarwanderPlayer* player)
{
    if (!player)
        return nullptr;
    const int stage = player->m_curStage > 0 ? player->m_curStage : 1;
    // Stages count from 1 and records from 0, so stage 3 reads m_sleepers[2]. A stage past the end
    // of the list gives null, which callers must test for.
    return stage <= player->m_sleepers.size() ? &player->m_sleepers[stage - 1] : nullptr;
}

std::string lowerCase(std::string text)
{
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char above 127 can hold.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// Decides whether the level is over. Story mode waits until m_itemsLeft is empty and bonus mode
// until m_attributes is empty; then both go on to allItemsFound. Flashback mode has its own
// branch, since there the portal opens by a delayed command.
void SceneGame::scheduleAutoPortal()
{
    // allItemsFound sets m_levelDone, so further calls stop here and one level is not counted
    // twice.
    if (m_levelDone)
        return;
    if ((m_gameMode == kModeStory && !m_itemsLeft.empty()) || (m_gameMode == kModeBonus && !m_attributes.empty()))
        return;
    if (m_gameMode == kModeFlashback) {
        // With time on the clock the first call that finds the list empty sets
        // m_autoPortalScheduled and sends the command. A later call with the flag still set goes
        // to allItemsFound, which marks the level done but sends no second command. With
        // m_timeLimit at 0 or below the flag is left to allItemsFound, which then sends the
        // command itself with the 30 ms delay.
        if (m_autoPortalScheduled) {
            allItemsFound();
        } else if (!m_itemsLeft.empty()) {
            return;
        } else if (m_timeLimit <= 0) {
            allItemsFound();
        } else {
            m_autoPortalScheduled = true;
            sendCommandLater("delayAutoPortalActivation", kAutoPortalCheckDelayMs);
        }
        return;
    }
    allItemsFound();
}

// Marks the level done and then leaves by one of three routes: flashback sends the portal command,
// bonus rewards the player and proceeds at once, and the remaining modes turn the progress needle
// first and proceed when the turn ends.
void SceneGame::allItemsFound()
{
    m_levelDone = true;
    if (m_menuButton)
        m_menuButton->setEnabled(false);
    FarwanderPlayer* player = profile();

    if (m_gameMode == kModeFlashback) {
        // The command is already on its way, so the timer is not held here and nothing is sent
        // again.
        if (m_autoPortalScheduled)
            return;
        m_autoPortalScheduled = true;
        m_timerHeld = true;
        sendCommandLater("delayAutoPortalActivation", kAutoPortalFoundDelayMs);
        return;
    }

    if (m_gameMode == kModeBonus) {
        m_attributesRunning = false;
        m_attributes.clear();
        if (player) {
            // The result serves as a sleeper number counted from 1, so 1 means record 0. A number
            // outside the list changes no record, but the monocle below is still added and saved.
            const int sleeper = FarwanderPlayer::sleeperCountAtLocation(m_locationNumber);
            if (sleeper >= 1 && sleeper <= player->m_sleepers.size()) {
                int& state = player->m_sleepers[sleeper - 1].m_sleeperState;
                // The maximum only ever raises the state: 5 becomes 6, while 7 stays 7.
                state = std::max(state, kMonocleSleeperState);
            }
            ++player->m_dreamMonocles;
            levelEndSavePlayers();
        }
        proceedAfterLevel();
        return;
    }

    activateCursor(m_waitCursor);
    pausePowerupPies(true);
    FarwanderPlayer::SleeperData* sleeper = currentSleeper(player);
    // This must come before isSleeperDreamComplete and the needle's share below, as both read the
    // raised count.
    if (sleeper)
        ++sleeper->m_levelsCompleted;
    if (player)
        player->resetLocationItems(m_locationNumber);
    // When this level completed the dream, the map's sections start loading now, ahead of the
    // needle's 2000 ms turn.
    if (!isSleeperStartLevel() && isSleeperDreamComplete()) {
        levelEndStartLoading("scenemap");
        levelEndStartLoading("shared_selection_map");
    }
    // The part of the dream completed so far, as a float to avoid integer division. With 2 levels
    // completed of 4 the share is 0.5 and the needle turns to -1.35 rad; without a record it is 0.
    const float share = sleeper && player ? static_cast<float>(sleeper->m_levelsCompleted) /
                                                static_cast<float>(player->dreamingState())
                                          : 0.0f;

    // The current scene is tried first, and this scene takes the group when that gives none.
    VQ2::ModifierPtr group = VQ2::addModifierGroupToCurrentScene(std::string());
    if (!group)
        group = VQ2::addModifierGroupToScene(this, std::string());
    if (group) {
        VQ2::GraphicsSettings* needle = m_fillChar ? m_fillChar->getGraphicsSettings() : nullptr;
        // Without the needle the next step still comes after the same time.
        VQ2::ModifierPtr turn =
            needle ? VQ2::ModifierPtr(VQ2::makeModifierRotationTo(VQ2::selectEasing(kLevelEndLinear), needle,
                                                                  kNeedleFullTurn * share, kNeedleTurnMs, false))
                   : VQ2::makeModifierDelay(kNeedleTurnMs);
        // Hanging proceedAfterLevel on the end of the turn keeps the next dialog or scene from
        // appearing while the needle still moves.
        group->add(turn)->addAtEnd(SceneScript::makeMemberCallModifier(nullptr, this, &SceneGame::proceedAfterLevel));
    }
    levelEndPlaySound("SOUND_ALLITEMS_FOUND", "scenegame");
}

bool SceneGame::isSleeperDreamComplete() const
{
    FarwanderPlayer* player = profile();
    const FarwanderPlayer::SleeperData* sleeper = currentSleeper(player);
    // A record is found only with a profile, so a non-null sleeper also vouches for player. The
    // comparison also holds when the count has gone past the needed number.
    return sleeper && sleeper->m_levelsCompleted >= player->dreamingState();
}

// Picks one follow-up and returns: the monocle dialog in bonus mode, otherwise a due tutorial,
// then the end of a completed dream, then the ordinary level end. The order matters, since a
// tutorial takes precedence over the scoring dialog.
void SceneGame::proceedAfterLevel()
{
    // Flashback goes on through the delayed portal command, not through here.
    if (m_gameMode == kModeFlashback)
        return;
    if (m_gameMode == kModeBonus) {
        if (VQ2::Dialog* monocle = createDialogByName("DIALOG_MONOCLE"))
            showDialog(monocle);
        return;
    }
    stopSwellStream();
    FarwanderPlayer* player = profile();
    const FarwanderPlayer::SleeperData* sleeper = currentSleeper(player);
    if (player && player->m_showTutorials) {
        // allItemsFound has already counted this level, so 1 means the sleeper's first finished
        // level.
        if (!player->m_tutorialsSeen[kWormholeTutorialEntry] && sleeper && sleeper->m_levelsCompleted == 1) {
            showTutorialStep(kWormholeTutorialStep);
            return;
        }
        // The test is for exactly 3: a player who reaches 4 without having seen this entry no
        // longer gets it.
        if (!player->m_tutorialsSeen[kThirdSleeperTutorialEntry] && player->countCompletedSleepers() == 3) {
            runTutorialStep(kThirdSleeperTutorialStep);
            return;
        }
    }
    if (isSleeperDreamComplete()) {
        // player is not null here, because isSleeperDreamComplete is false without a profile.
        if (!player->shadowAppearText().empty())
            shadowyFigureSequence();
        else
            openScoringDialog();
        return;
    }
    levelComplete();
}

void SceneGame::clearTutorialHighlight()
{
    if (!m_tutorialHighlight)
        return;
    // The node is marked removed before the member is cleared, as the member is the handle used to
    // reach it.
    m_tutorialHighlight->setRemoved(true);
    m_tutorialHighlight = nullptr;
}

// Tries the portals in random order and takes the first that leads to a location the player has
// already seen. The location is both returned and appended to the queue; -1 means that no portal
// qualifies or there is no profile.
int SceneGame::pickAutoPortalLocation()
{
    // Indices are shuffled rather than the portals, so m_portals keeps its order for code that
    // addresses it by index.
    VQ2::VQVector<int> order;
    for (int i = 0; i < m_portals.size(); ++i)
        order.push_back(i);
    SceneScript::shuffle(order);
    FarwanderPlayer* player = profile();
    if (!player)
        return -1;
    for (int index : order) {
        const int location = locationNumberOf(m_portals[index]->getData());
        // Location numbers count from 1. An unknown name gives -1 and is skipped here, before it
        // could index the list.
        if (location < 1 || location > player->m_locations.size() || !player->m_locations[location - 1].m_beenSeen)
            continue;
        // With an empty queue this becomes the front entry, which activateAutoPortal erases once
        // it has used it.
        player->m_locationQueue.push_back(location);
        return location;
    }
    return -1;
}

// Sends the flashback run on to its next location: the front of the queue if there is one,
// otherwise a random seen one. Returns true when the run moved on or ended in a dead end, and
// false when no portal here carries the location's name.
bool SceneGame::activateAutoPortal()
{
    activateCursor(m_waitCursor);
    FarwanderPlayer* player = profile();
    // A negative front entry counts as no entry, so a portal is picked instead.
    const bool queued = player && !player->m_locationQueue.empty() && player->m_locationQueue[0] >= 0;
    const int location = queued ? player->m_locationQueue[0] : pickAutoPortalLocation();

    if (location == -1) {
        // A dead end: the run is over.
        hideItemListLabels();
        finishFlashbackTime(2);
        preloadPreviousLocation();
        m_reverseJumpCount = 0;
        m_timeLimit = 0;
        m_timerHeld = true;
        SceneScript::dropLastText(m_visitedLocations);
        runTutorialStep(kDeadEndTutorialStep);
        sendCommandLater("delayTurningOffWaitCursor", 1);
        return true;
    }

    const std::string name = locationName(location);
    m_destinationName = VQ2::UTF8String(name);
    int found = -1;
    const std::string wanted = lowerCase(name);
    // Names are compared in lower case, so a difference in case does not lose the portal. The
    // search stops at the first match, and an empty name matches nothing.
    for (int i = 0; i < m_portals.size() && found < 0 && !wanted.empty(); ++i) {
        if (lowerCase(m_portals[i]->getData()) == wanted)
            found = i;
    }
    if (found >= 0)
        m_activePortal = NodePtr(m_portals[found]);
    SceneScript::copyList(m_portalCandidates, m_portals);
    // The entry is used up and the portal counted before found is tested, so this also happens
    // when no portal matched.
    if (player && !player->m_locationQueue.empty()) {
        player->m_locationQueue.erase(player->m_locationQueue.begin());
        ++player->m_flashbackRunPortals;
    }
    if (found < 0)
        return false;
    // The argument is the index in m_portals, not the location number.
    transitionToLocation(found);
    return true;
}

// Records the run's score and chooses what comes next: the sharing dialog for a new score under
// the conditions below, otherwise the high score scene.
void SceneGame::endFlashbackRun()
{
    // While the dialog is up the score has already been added, and going on would add the same run
    // again.
    if (m_shareHighScoresDialog && m_shareHighScoresDialog->isVisible())
        return;
    FarwanderPlayer* player = profile();
    // taken can be true only with a profile, which is why the branch below uses player without a
    // test.
    const bool taken = player && player->addFlashbackScore(m_flashbackItemsFound, m_runTime, m_itemsToFind);

    // Shared by both outcomes. If the scene can't be created, nothing is set pending and the
    // current scene stays.
    auto gotoScores = [] {
        VQ2::SceneManager* manager = sceneManager();
        VQ2::Scene* scores = manager ? manager->createSceneByClass("SCENE_FLASHBACKHIGHSCORES", "") : nullptr;
        if (!scores)
            return;
        manager->setTransition("TRANSITION_DEFAULT");
        manager->setPendingScene(scores);
    };

    if (!taken) {
        gotoScores();
    } else {
        levelEndPlaySound("SOUND_FLASHBACK_NEWHIGHSCORE", "sceneflashbackhighscores");
        submitFlashbackScore();
        if (!player->m_playedFirstFlashbackMode && levelEndOnlineScores()) {
            withdrawCursor(m_waitCursor);
            // The dialog is created once and kept in the member for later runs.
            if (!m_shareHighScoresDialog)
                m_shareHighScoresDialog =
                    VQ2::SmartPtr<VQ2::Dialog>(createDialogByName("DIALOG_SHAREHIGHSCORES_ONLINE"));
            setShareCloseCommand(m_shareHighScoresDialog.get(), 6);
            VQ2::SceneManager* manager = sceneManager();
            VQ2::Scene* current = manager ? manager->getCurrentScene() : nullptr;
            if (current && m_shareHighScoresDialog)
                current->showDialog(m_shareHighScoresDialog.get());
        } else {
            gotoScores();
        }
    }
    // Both outcomes reach this point, so the scene and its children take input again whichever was
    // chosen.
    selfInputActive = true;
    setChildrenInputActive(true);
}
