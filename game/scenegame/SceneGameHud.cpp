// The level's HUD, the wormhole runes, the flashback flash sequence and the sleeper's Zs.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameScript.h"
#include "scenegame/SceneGameSupport.h"

#include "app/Application.h"
#include "app/GameWindow.h"
#include "core/Rand.h"
#include "gui/Button.h"
#include "gui/Dialog.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"
#include "resources/ResourceManager.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierFrame.h"
#include "scene/ModifierLuaSendCommand.h"
#include "scene/ModifierObsolete.h"
#include "scene/ModifierScale.h"
#include "scene/ParticleEffect.h"
#include "scene/Sprite.h"
#include "scenes/FindableItem.h"

#include <cctype>

namespace {

using SceneGameSupport::resourceManager;
using SceneGameSupport::upperCase;

// Null is accepted and ignored, so callers can pass the result of a lookup straight in; a node the
// scene does not have is skipped.
void showHudNode(VQ2::GameNode* node, bool visible)
{
    if (node)
        node->setVisible(visible);
}

// Without a generator the result is low, so callers get a usable number. updateHintSparkle takes
// the result as an index with the list's size as high, so it depends on high itself not being
// drawn.
int randomBelow(int low, int high)
{
    std::shared_ptr<VQ2::Random> random = VQ2::getRandom();
    return random ? random->randomInt(low, high) : low;
}

// An unnamed group on the scene sends the command to the scene after the delay.
void sendLater(VQ2::Scene* scene, const char* command, int delayMs)
{
    // The command is chained to the end of the delay rather than added beside it, which is what
    // holds it back. If the scene gives no group, nothing is sent.
    if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(scene, std::string())) {
        group->add(VQ2::makeModifierDelay(delayMs))
            ->addAtEnd(VQ2::makeModifierLuaSendCommand(VQ2::SmartPtr<VQ2::GameNode>(scene), command, nullptr));
    }
}

} // namespace

// The order matters here: the pies are looked up before buildItemList, which turns them to their
// stored charge, and the portals are gathered before populateLevel. The bonus meter shown near the
// end is likewise the node that buildItemList has found.
void SceneGame::buildHud()
{
    auto find = [this](const char* name) { return findChild(name, true); };
    VQ2::Application* application = VQ2::getApplication();
    FarwanderPlayer* player = profile();

    if (m_gameMode == kModeStory && player) {
        player->m_curLocation = m_locationNumber;
        player->logLocation(m_locationNumber);
        // Sleeper s is the profile's record s - 1.
        const int s = FarwanderPlayer::sleeperCountAtLocation(m_locationNumber);
        // The record is only raised from below 1, so coming back to a location does not set a
        // sleeper in a later state back to 1. A count of 0 means there is no record to touch.
        if (s >= 1 && s <= player->m_sleepers.size() && player->m_sleepers[s - 1].m_sleeperState < 1)
            player->m_sleepers[s - 1].m_sleeperState = 1;
    }
    // A level is entered with at least one hint. This stands before the save so that the granted
    // hint is stored too.
    if (player && player->m_numHints < 1)
        player->m_numHints = 1;
    if (VQ2::PlayerManager* players = application ? application->getPlayerManager() : nullptr)
        players->save();

    m_paused = false;
    if (m_blackCover && m_gameMode != kModeFlashback)
        m_blackCover->setVisible(false);

    // A pie's charge is its turn: its picture turns beneath a clip of the upper half of its quad,
    // where a wedge grows as it charges.
    m_powerupPies.clear();
    for (const char* name : {"FIRST_PIE", "SECOND_PIE", "THIRD_PIE"}) {
        VQ2::GameNode* pie = find(name);
        // A pie that is not found is kept as null, so that index k stays the same powerup here, in
        // the three lists below and in the stored charges that buildItemList restores.
        m_powerupPies.push_back(pie);
        if (auto* sprite = dynamic_cast<VQ2::Sprite*>(pie))
            SceneGameSupport::clipToUpperHalf(sprite, -sprite->getWidth() / 2.0f, -sprite->getHeight() / 2.0f);
    }
    m_pieModifiers.clear();
    m_pieBoostTarget.clear();
    m_powerupReady.clear();
    for (int k = 0; k < 3; ++k) {
        m_pieModifiers.push_back(ModifierHandle());
        m_pieBoostTarget.push_back(0.0f);
        m_powerupReady.push_back(false);
    }

    buildItemList();

    m_menuButton = VQ2::SmartPtr<VQ2::Button>(dynamic_cast<VQ2::Button*>(find("BUTTON_MENU")));
    for (int k = 0; k < 3; ++k) {
        const std::string name = "BUTTON_POWERUP_" + std::to_string(k + 1);
        m_powerupButtons[k] = VQ2::SmartPtr<VQ2::Button>(dynamic_cast<VQ2::Button*>(findChild(name, true)));
    }

    const VQ2::GameWindow* window = application ? application->getGameWindow() : nullptr;
    // A level that opens while the window is inactive is only marked here; m_paused itself stays
    // false at this point.
    m_pauseOnStart = window && !window->isActive();

    if (VQ2::GameNode* hud = find("GAME_UI_BLUEPRINT")) {
        if (VQ2::GraphicsSettings* settings = hud->getGraphicsSettings()) {
            // The HUD is made fully transparent before it is made visible, so it fades in from
            // nothing instead of showing at full strength first.
            settings->setAlpha(0.0f);
            if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, std::string())) {
                hud->setVisible(true);
                group->add(VQ2::makeModifierAlpha(settings, 1.0f, kHudFadeInMs, false));
            }
        }
    }

    m_clicksEnabled = true;

    withdrawCursor(m_waitCursor);
    // The delay equals the fade's length, so the command arrives as the HUD reaches full alpha.
    sendLater(this, "delayTurningOffWaitCursor", kHudFadeInMs);

    if (m_locationRoot)
        gatherPortals(m_locationRoot->getFirstChild());
    // Portal hopping opens the wormholes of every place it stands at: the Cottage as the scene
    // shows, and each place a wormhole leads to as it is arrived at. Once a place: a second
    // population would move the wormholes on past the portal candidates and restart their hum.
    if (m_gameMode == kModeTransitions)
        populateLevel(false);

    scheduleFlashSequence();
    openCurtainsAndAmbient();

    if (m_gameMode == kModeBonus) {
        // m_attributeMeter was set by buildItemList in this same call; moved above it, this line
        // would work with a stale or null pointer.
        showHudNode(m_attributeMeter, true);
        showHudNode(find("BONUS_CONSOLE"), true);
        showHudNode(find("ITEM_NAME"), true);
        updateBonusTotals();
    }

    // Story and portal hopping share one HUD layout. The hint cover is shown in exactly the other
    // modes, while the powerup cover, list, dust pane and sleeper are shown in these two.
    const bool storyLike = m_gameMode == kModeStory || m_gameMode == kModeTransitions;
    showHudNode(find("HINT_FLASHBACK_COVER"), !storyLike);
    for (const char* name : {"PWRUP_COVER", "LIST_PANE", "HINT_DUST_HUD_PANE", "SLEEPER"})
        showHudNode(find(name), storyLike);

    // Untimed play hides the timer's nodes only; the time limit that buildItemList has set is left
    // as it is.
    if (player && player->m_playUntimed && (m_gameMode == kModeStory || m_gameMode == kModeBonus)) {
        for (const char* name : {"TIMER", "LABEL_TIMER_OneSec", "LABEL_TIMER_TenSec", "LABEL_TIMER_MIN",
                                 "LABEL_TIMER_Colon", "TIMER_HINGE"})
            showHudNode(find(name), false);
    }
}

// Builds four effects and four runes as parallel lists: entry i of one belongs with entry i of the
// other. A rune that is not found is stored as null to keep them in step, and hideWormholes relies
// on that pairing.
void SceneGame::createWormholeRunes()
{
    m_wormholeEffects.clear();
    m_runes.clear();
    VQ2::ResourceManager* resources = resourceManager();
    for (int i = 1; i <= 4; ++i) {
        VQ2::SmartPtr<VQ2::ParticleEffect> effect(
            new VQ2::ParticleEffect(resources ? resources->getParticleLibrary("PARTICLE_PORTAL_WORMHOLE", "scenegame")
                                              : std::shared_ptr<VQ2::ParticleLibrary>()));
        effect->setVisible(false);
        effect->setName("PARTICLE_PORTAL_WORMHOLE");
        m_wormholeEffects.push_back(effect);
        VQ2::GameNode* rune = findChild("RUNE_" + std::to_string(i), true);
        // Runes start at a quarter of full alpha, but their visibility is not changed here.
        if (VQ2::GraphicsSettings* settings = rune ? rune->getGraphicsSettings() : nullptr)
            settings->setAlpha(0.25f);
        m_runes.push_back(rune);
    }
}

// Works pair by pair and touches only what is visible, so a repeated call finds nothing more to
// do. A hidden effect is also put under the location root, when there is one.
void SceneGame::hideWormholes()
{
    for (int i = 0; i < m_wormholeEffects.size(); ++i) {
        VQ2::ParticleEffect* effect = m_wormholeEffects[i].get();
        if (effect && effect->isVisible()) {
            effect->setVisible(false);
            if (m_locationRoot)
                VQ2::GameNode::addChild(effect, m_locationRoot.get());
        }
        VQ2::GameNode* rune = i < m_runes.size() ? m_runes[i] : nullptr;
        if (rune && rune->isVisible())
            rune->setVisible(false);
    }
}

void SceneGame::startFirstLevelTutorial()
{
    FarwanderPlayer* player = profile();
    if (!player || !player->m_showTutorials)
        return;
    // Stages count from 1; a profile still at 0 is treated as being at stage 1, so the script
    // table is not asked for entry 0.
    const int stage = player->m_curStage > 0 ? player->m_curStage : 1;
    const VQ2::LuaVar sleepers = SceneScript::global("sleepers");
    if (!sleepers.isTable() || sleepers[stage].isNil())
        return;
    if (m_gameMode == kModeStory) {
        // Step n has its seen flag at index n - 1, so step 4 is read at index 3. Unlike step 11
        // below, its flag is only read here, not set.
        if (SceneScript::equalsText(SceneScript::field(sleepers[stage], "startLevel"),
                                    locationName(m_locationNumber)) &&
            !player->m_tutorialsSeen[4 - 1])
            showTutorialStep(4);
    } else if (m_gameMode == kModeBonus && !player->m_tutorialsSeen[11 - 1]) {
        if (VQ2::Dialog* tutorial = createOptionalDialog("DIALOG_TUTORIAL")) {
            setTutorialNumber(tutorial, 11);
            showDialog(tutorial);
        }
        sendLater(this, "delayTurningOffWaitCursor", 1);
        player->m_tutorialsSeen[11 - 1] = true;
    }
}

void SceneGame::openCurtainsAndAmbient()
{
    if (m_endGameVignettePlaying || isSleeperStartLevel())
        return;
    // The curtains come before the m_ambientStarted test, so they open on each call that gets this
    // far at the stage location, whereas the ambient script is started once.
    if (m_locationNumber == kStageLocation) {
        SceneScript::callGlobal("openStageCurtains", static_cast<SceneScript::Object>(findChild("37leftcurtain", true)),
                                static_cast<SceneScript::Object>(findChild("38rightcurtain", true)));
    }
    if (m_gameMode == kModeFlashback || m_gameMode == kModeTransitions || m_ambientStarted)
        return;
    // This latch is what keeps a second call from starting the ambient animation again on top of
    // the running one.
    m_ambientStarted = true;
    SceneScript::callGlobal("animateAmbient", upperCase(locationName(m_locationNumber)));
}

// Each call queues a single command after a random wait. animateDreamerZs hands over to the script
// and queues no successor, so a repeat needs another call to this method.
void SceneGame::scheduleDreamerZs()
{
    if (m_gameMode != kModeStory || isSleeperStartLevel())
        return;
    sendLater(this, "animateDreamerZs", randomBelow(kDreamerZsLowMs, kDreamerZsHighMs));
}

void SceneGame::animateDreamerZs()
{
    SceneScript::callGlobal("animateDreamerZs", static_cast<SceneScript::Object>(this),
                            static_cast<SceneScript::Object>(m_sleepStates.get()), 0.0);
}

void SceneGame::updateHintSparkle()
{
    if (m_itemsLeft.empty()) {
        // With nothing left to find there is no item to mark, so the countdown restarts at the
        // base time plus a random share of the spread.
        m_hintSparkleCountdown = kSparkleLowMs + randomBelow(0, kSparkleSpreadMs);
        return;
    }
    const int i = randomBelow(0, m_itemsLeft.size());
    const SpritePtr item = m_itemsLeft[i];
    sparkleHintItem(item.get());
}

void SceneGame::sparkleHintItem(VQ2::Sprite* item)
{
    if (!item)
        return;
    VQ2::PointF point = SceneGameSupport::screenCentreOf(item);
    // The screen centre is only a starting value. It stands for plain sprites, but the centre of a
    // findable item may be transparent or covered, so pickSparklePoint replaces it with a point on
    // the item.
    if (auto* findable = dynamic_cast<FindableItem*>(item))
        pickSparklePoint(findable, point.x, point.y);
    VQ2::ResourceManager* resources = resourceManager();
    SpritePtr sparkle(
        new VQ2::Sprite(point.x, point.y,
                        resources ? resources->getImage("HINT_SPARKLE", "scenegame") : std::shared_ptr<VQ2::Image>()));
    sparkle->setName("HINT_SPARKLE");
    sparkle->setAnchorKind(4);
    sparkle->setPivotKind(4);
    sparkle->setScaleUniform(1.0f);
    sparkle->setVisible(true);
    // The sparkle hangs on the scene and not on the item, because its position was worked out as a
    // screen point and not in the item's own coordinates.
    VQ2::GameNode::addChild(sparkle.get(), this);

    VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, kSparkleGroup);
    VQ2::GraphicsSettings* settings = sparkle->getGraphicsSettings();
    if (!group || !settings)
        return;
    group->add(VQ2::ModifierFrame::createWithFrameTime(sparkle, 40));
    // Growth to 1.2 takes 750 ms and sets the pace: the fade is chained to its end and lasts 500
    // ms, so the sparkle is done 1250 ms after it appeared.
    VQ2::ModifierPtr grow = group->add(VQ2::makeModifierScale(settings, 1.2f, 750, 0));
    group->add(VQ2::makeModifierAlpha(settings, 0.75f, 600, false));
    // The brightening takes less time than the growth: the fade starts when both are done.
    VQ2::ModifierPtr fade = grow->addAtEnd(VQ2::makeModifierAlpha(settings, 0.0f, 500, false));
    fade->also(VQ2::makeModifierScale(settings, 1.0f, 500, 0));
    // Chained to the fade, this discards the sparkle once it can no longer be seen; otherwise each
    // hint would leave an invisible sprite in the scene.
    fade->addAtEnd(VQ2::makeModifierObsolete(sparkle));
}
