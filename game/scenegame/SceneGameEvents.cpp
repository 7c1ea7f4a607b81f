// The play scene's string events: from its HUD buttons, its dialogs, the game scripts and the
// commands it schedules for itself. Names are compared exactly, in the table's order.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameSupport.h"
#include "scenegame/SceneGameScript.h"

#include "app/Application.h"
#include "app/DataManager.h"
#include "gui/SceneManager.h"
#include "profile/FarwanderPlayer.h"
#include "resources/ResourceManager.h"
#include "scene/ParticleEffect.h"
#include "scene/SoundNode.h"
#include "scene/Sprite.h"

#include <functional>
#include <utility>

namespace {

using SceneGameSupport::resourceManager;
using SceneGameSupport::sceneManager;

// Does nothing without a resource manager, so callers can ask for a section without testing first.
void startLoading(const char* section)
{
    if (VQ2::ResourceManager* manager = resourceManager())
        manager->startLoading(section, true);
}

} // namespace

// Runs the first entry whose name matches and stops there. An unknown command is ignored without a
// message, and the second argument is not used.
void SceneGame::handleEvent(const std::string& command, void*)
{
    using Action = void (*)(SceneGame&);
    // Built once and shared by all play scenes. The actions are therefore plain functions that
    // capture nothing and receive the scene they work on as their argument.
    static const std::pair<const char*, Action> kEvents[] = {
        {"MENU", [](SceneGame& s) { s.m_menuRequested = true; }},
        {"startShadowPortal",
         [](SceneGame& s) {
             // Before the chase has made its effect there is nothing to start.
             if (s.m_shadowPortalEffect)
                 s.m_shadowPortalEffect->start();
         }},
        {"GoToMainMenu", [](SceneGame& s) { s.gotoMainMenu(); }},
        {"GoToMapScene", [](SceneGame& s) { s.gotoMap(); }},
        {"crossfadeMusicLoop", [](SceneGame& s) { s.crossfadeMusicLoop(); }},
        {"ShowShareHighScores", [](SceneGame& s) { s.showShareHighScores(); }},
        {"HINT", [](SceneGame&) {}},
        {"commandStartEndGameVignettes",
         [](SceneGame& s) {
             if (s.m_wormholesSound)
                 s.m_wormholesSound->stop(false);
             s.gotoVignetteScene();
         }},
        {"BogusClickExpiration",
         [](SceneGame& s) {
             // Each expiry takes back one bad click and stops at zero: 2 becomes 1, and 0 stays 0.
             s.m_badClickCount = s.m_badClickCount - 1 < 0 ? 0 : s.m_badClickCount - 1;
         }},
        {"turnOffWaitCursor", [](SceneGame& s) { withdrawCursor(s.m_waitCursor); }},
        {"BogusClickLockoutExpiration",
         [](SceneGame& s) {
             // The lockout ends only if enough bad clicks have expired by now. Outside bonus mode
             // a count of 3 keeps it and a count of 2 lifts it; in bonus mode the limit is so high
             // that it practically always lifts.
             const int threshold = s.m_gameMode == kModeBonus ? 99999 : 3;
             if (s.m_badClickCount < threshold) {
                 s.m_badClickLockout = false;
                 withdrawCursor(s.m_lockoutCursor);
             }
         }},
        {"BUTTON_POWERUP_1",
         [](SceneGame& s) {
             // A power-up is ignored during the lockout and once nothing is left to find. The
             // other two buttons keep the same rule.
             if (!s.m_badClickLockout && !s.m_itemsLeft.empty())
                 s.usePowerupOne();
         }},
        {"BUTTON_POWERUP_2",
         [](SceneGame& s) {
             if (!s.m_badClickLockout && !s.m_itemsLeft.empty())
                 s.usePowerupTwo();
         }},
        {"BUTTON_POWERUP_3",
         [](SceneGame& s) {
             if (!s.m_badClickLockout && !s.m_itemsLeft.empty())
                 s.usePowerupThree();
         }},
        {"BUTTON_HINT", [](SceneGame&) {}},
        {"BUTTON_MONOCLE",
         [](SceneGame& s) {
             s.m_monocleInUse = true;
             SceneScript::callGlobal("loopMonocleInUseSound");
         }},
        {"delayTurningOffWaitCursor", [](SceneGame& s) { withdrawCursor(s.m_waitCursor); }},
        {"stopPlayingWormholes",
         [](SceneGame& s) {
             // Slots may be empty. The effects are stopped but stay in the list, so their
             // numbering still matches the runes and the clicked index.
             for (const auto& effect : s.m_wormholeEffects) {
                 if (effect)
                     effect->stop();
             }
         }},
        {"delayAutoPortalActivation", [](SceneGame& s) { s.autoPortalSteps(); }},
        {"startFlashSequence", [](SceneGame& s) { s.startFlashSequence(); }},
        {"activateFlash",
         [](SceneGame& s) {
             // The cover goes before the flash plays, so the flash is not hidden behind it. The
             // timer hold, which autoPortalSteps sets, is released last.
             if (s.m_blackCover)
                 s.m_blackCover->setVisible(false);
             s.playFlashbackRevealFlash();
             s.m_timerHeld = false;
         }},
        {"BlitzGoBackToMainMenu", [](SceneGame& s) { s.gotoMainMenu(); }},
        {"BonusGoBackToMap", [](SceneGame& s) { s.gotoMap(); }},
        {"HideSheep",
         [](SceneGame& s) {
             // The pointer is cleared after the sheep is marked as removed, so a second HideSheep
             // finds nothing and has no effect.
             if (VQ2::Sprite* sheep = s.m_caughtSheep) {
                 sheep->setVisible(false);
                 sheep->setRemoved(true);
             }
             s.m_caughtSheep = nullptr;
         }},
        {"showFlashBackModeHighScoreDialog",
         [](SceneGame& s) {
             // Cleared before the run is ended; while it is set, autoPortalSteps will not start
             // another way back.
             s.m_reversePortalRunning = false;
             s.endFlashbackRun();
         }},
        {"startAnotherDragonfly",
         [](SceneGame& s) {
             // Location 4 uses this event for its curtains and ambient; the other locations call
             // the script that stops the bugs.
             if (s.m_locationNumber == 4)
                 s.openCurtainsAndAmbient();
             else
                 SceneScript::callGlobal("stopBugs");
         }},
        {"animateDreamerZs",
         [](SceneGame& s) {
             // With the last item found there is nothing left to animate for, so a late event does
             // nothing.
             if (!s.m_itemsLeft.empty())
                 s.animateDreamerZs();
         }},
        {"commandWakeup", [](SceneGame& s) { s.openScoringDialog(); }},
        {"jumpshadow", [](SceneGame& s) { s.jumpShadow(); }},
        {"showSheepTutorialExplanation", [](SceneGame& s) { s.openSheepDialog(); }},
    };
    // A linear search is enough for a table this short, and if a name stood twice, the earlier
    // entry would win.
    for (const auto& event : kEvents) {
        if (command == event.first) {
            event.second(*this);
            return;
        }
    }
}

// The shared section is requested even if there is no scene manager; the menu's own section only
// after its scene has been created. The scene becomes pending last, once its transition is set.
void SceneGame::gotoMainMenu()
{
    startLoading("shared_selection_map");
    VQ2::SceneManager* manager = sceneManager();
    if (!manager)
        return;
    VQ2::Scene* menu = manager->createSceneByClass("SCENE_SELECTION", "");
    startLoading("sceneselection");
    manager->setTransition("TRANSITION_DEFAULT");
    manager->setPendingScene(menu);
}

// Unlike gotoMainMenu, asks for nothing to be loaded without a scene manager, and requests the
// shared section last.
void SceneGame::gotoMap()
{
    VQ2::SceneManager* manager = sceneManager();
    if (!manager)
        return;
    VQ2::Scene* map = manager->createSceneByClass("SCENE_MAP", "");
    // The map is told whether it follows a bonus game before it is made pending, so it has that
    // state when it takes over.
    setMapBonusState(map, m_gameMode == kModeBonus);
    startLoading("scenemap");
    manager->setTransition("TRANSITION_DEFAULT");
    manager->setPendingScene(map);
    startLoading("shared_selection_map");
}

// The dialog is created on first use and kept, but its close command is set each time, since the
// profile's flag may have changed in between.
void SceneGame::showShareHighScores()
{
    if (!m_shareHighScoresDialog)
        m_shareHighScoresDialog = VQ2::SmartPtr<VQ2::Dialog>(createDialogByName("DIALOG_SHAREHIGHSCORES_ONLINE"));
    const FarwanderPlayer* player = profile();
    // The test as a whole picks the number: 5 only if a profile exists and its flag is set, and 6
    // otherwise, including when there is no profile.
    setShareCloseCommand(m_shareHighScoresDialog.get(), player && player->m_playedFirstFlashbackMode ? 5 : 6);
    VQ2::SceneManager* manager = sceneManager();
    VQ2::Scene* current = manager ? manager->getCurrentScene() : nullptr;
    // Shown on the manager's current scene, which need not be this one.
    if (current && m_shareHighScoresDialog)
        current->showDialog(m_shareHighScoresDialog.get());
}

// Has three outcomes, tried in order: with no portals the replay dialog opens, otherwise an
// automatic portal is taken, and failing that a flashback game may start its way back.
void SceneGame::autoPortalSteps()
{
    if (m_portals.empty()) {
        openReplayDialog();
        return;
    }
    if (activateAutoPortal())
        return;
    // The running flag prevents a second start while the way back is already under way, and at
    // least one item to find is required.
    if (m_gameMode == kModeFlashback && !m_reversePortalRunning && m_itemsToFind >= 1) {
        hideItemListLabels();
        // The flashback time is finished before the limit is zeroed, and the previous location is
        // preloaded before the visited list is emptied. reversePortal comes last, when the
        // counters are already reset.
        finishFlashbackTime(2);
        preloadPreviousLocation();
        m_reverseJumpCount = 0;
        m_timeLimit = 0;
        // Stays held until the activateFlash event releases it.
        m_timerHeld = true;
        m_visitedLocations.clear();
        reversePortal();
    }
}

// Chooses the point the figure jumps to, makes a grey skirt for it and leaves the movement to the
// script.
void SceneGame::jumpShadow()
{
    float x = 512.0f;
    float y = 384.0f;
    if (const FarwanderPlayer* player = profile()) {
        // The size test guards the indexing below: with fewer than 16 sleepers the loop never
        // runs. A single sleeper below state 4 is enough to keep the point at (512, 384).
        bool all = player->m_sleepers.size() >= 16;
        for (int i = 0; all && i < 16; ++i)
            all = player->m_sleepers[i].m_sleeperState >= 4;
        if (all) {
            x = 0.0f;
            y = 0.0f;
        }
    }
    VQ2::Application* application = VQ2::getApplication();
    VQ2::DataManager* data = application ? application->getDataManager() : nullptr;
    VQ2::SmartPtr<VQ2::GameNode> made = data ? data->createFromBlueprint("DREAMSKIRT_BLUEPRINT")
                                            : VQ2::SmartPtr<VQ2::GameNode>();
    // Null if the blueprint's root is not a Sprite. The local handle above keeps the node alive
    // while this one is made.
    VQ2::SmartPtr<VQ2::Sprite> skirt(dynamic_cast<VQ2::Sprite*>(made.get()));
    if (skirt) {
        for (const char* corner : {"SKIRT_TL", "SKIRT_TR", "SKIRT_BL", "SKIRT_BR"}) {
            // The same grey as in shadowyFigureSequence: 0x45 is 69, and 69 / 255 is about 0.27 in
            // each channel.
            if (auto* part = dynamic_cast<VQ2::Sprite*>(skirt->findChild(corner, true)))
                part->setColorRGB(VQ2::Color(1.0f, 0x45 / 255.0f, 0x45 / 255.0f, 0x45 / 255.0f));
        }
        if (m_locationRoot)
            VQ2::GameNode::addChild(skirt.get(), m_locationRoot.get());
    }
    // The figure is the one found by shadowyFigureSequence. It and the skirt are passed on even
    // when null, so the script has to cope with either one missing.
    SceneScript::callGlobal("jumpShadowyFigureThroughSpecificWormhole", static_cast<VQ2::LuaObject*>(m_shadowyFigure),
                            static_cast<double>(x), static_cast<double>(y), static_cast<VQ2::LuaObject*>(skirt.get()));
}
