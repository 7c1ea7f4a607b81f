// Pointer and keys in the play scene: item clicks, bad clicks and the lock-out, hovering over
// portals, the reverse-portal and scoring keys.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameScript.h"

#include "app/Application.h"
#include "core/KeyCodes.h"
#include "core/Message.h"
#include "resources/ResourceManager.h"
#include "resources/Sound.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierLuaSendCommand.h"
#include "scene/ParticleEffect.h"
#include "scene/Sprite.h"
#include "scenes/FindableItem.h"
#include "scenes/Portal.h"

#include <cmath>
#include <cstdlib>

namespace {

// Below this line lies the HUD strip: a press there is never a miss.
constexpr float kHudTop = 660.0f;
// Below this line the tutorial arrow takes the press as one on the HUD.
constexpr float kTutorialHudTop = 672.0f;
// Lifetime of one miss: each counted miss queues its own BogusClickExpiration command with this
// delay.
constexpr int kMissExpiryMs = 2000;
constexpr int kLockoutMs = 4000;

// Without an application, a resource manager or the named sound it stays silent and reports
// nothing.
void playSceneSound(const char* name)
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::ResourceManager* resources = application ? application->getResourceManager() : nullptr;
    if (std::shared_ptr<VQ2::Sound> sound = resources ? resources->getSound(name, "scenegame") : nullptr)
        sound->play(1.0f, 0.0f, 1.0f, false);
}

} // namespace

int SceneGame::badClickLimit() const
{
    // 99999 keeps the lock-out practically out of reach in bonus mode; in the other modes the
    // third counted miss triggers it.
    return m_gameMode == kModeBonus ? 99999 : 3;
}

// Does not block: a delay and the command are chained in a modifier group on the scene. If no
// group can be made, the command is dropped.
void SceneGame::sendCommandLater(const char* command, int delayMs)
{
    VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, "");
    if (!group)
        return;
    group->addAtEnd(VQ2::makeModifierDelay(delayMs))
        ->addAtEnd(VQ2::makeModifierLuaSendCommand(VQ2::SmartPtr<VQ2::GameNode>(this), VQ2::UTF8String(command),
                                                   nullptr));
}

bool SceneGame::developerKeysEnabled()
{
    // Read from the environment at each call. Unset, empty and exactly "0" mean off; other text,
    // even "false" or "00", means on.
    const char* value = std::getenv(kDeveloperKeysSwitch);
    return value && *value && std::string(value) != "0";
}

// Every key is consumed. Escape opens the in-game menu as the menu button does; F11 (the scoring
// dialog) and F4 (the reverse portal) act only with the developers' switch.
bool SceneGame::onKeyDown(const std::shared_ptr<VQ2::KeyboardMessageData>& key)
{
    constexpr int kF4 = 0x38;
    constexpr int kF11 = 0x3F;
    if (key && key->keyCode == VQ2::KEY_ESCAPE) {
        handleEvent("MENU", nullptr);
        return true;
    }
    // Comes after the Escape test, so the menu key works without the switch.
    if (!key || !developerKeysEnabled())
        return true;
    if (key->keyCode == kF11) {
        openScoringDialog();
    } else if (key->keyCode == kF4) {
        SceneScript::dropLastText(m_visitedLocations);
        m_reverseJumpCount = 0;
        reversePortal();
    }
    return true;
}

// Returns true only when the pointer is over a wormhole while the monocle is in use.
bool SceneGame::onMouseMove(const std::shared_ptr<VQ2::MouseMessageData>& mouse)
{
    if (!mouse)
        return false;
    // The lens follows the pointer wherever a monocle can be spent: a story level, portal hopping.
    if ((m_gameMode == kModeStory || m_gameMode == kModeTransitions) && m_monocleInUse && m_monocle) {
        m_monocle->setVisible(true);
        m_monocle->setLocation(mouse->x, mouse->y);
    }
    bool hit = false;
    if (!m_endGameVignettePlaying && !m_wormholeEffects.empty()) {
        for (int i = 0; i < m_wormholeEffects.size(); ++i) {
            if (!isOnWormhole(i, mouse->x, mouse->y))
                continue;
            hit = true;
            activateCursor(m_hoverCursor);
            if (m_monocleInUse) {
                // The flag limits the sound to once per entry; it stays set while the pointer
                // moves about on wormholes.
                if (!m_monocleRolloverPlayed)
                    playSceneSound("SOUND_MONOCLE_ROLLOVER");
                m_monocleRolloverPlayed = true;
                // Leaving here skips the roll-off code below, which would otherwise clear the flag
                // during the same move.
                return true;
            }
        }
    }
    if (!hit)
        withdrawCursor(m_hoverCursor);
    // With the monocle in use, this point is reached only off the wormholes, so a set flag means
    // the pointer has just left one.
    if (m_monocleInUse && m_monocleRolloverPlayed) {
        m_monocleRolloverPlayed = false;
        playSceneSound("SOUND_MONOCLE_ROLLOFF");
    }
    return false;
}

// Tries the visible effect's box first, then the portal candidate's own shape. The two lists may
// differ in length, so the index is checked against each.
bool SceneGame::isOnWormhole(int i, float x, float y)
{
    VQ2::ParticleEffect* effect = i < m_wormholeEffects.size() ? m_wormholeEffects[i].get() : nullptr;
    if (effect && effect->isVisible() && !m_endGameVignettePlaying) {
        const VQ2::PointF centre = effect->getScreenPoint();
        const VQ2::BoxF box = VQ2::GameNode::getScreenBounds(effect, false);
        // Only the size of the box counts, laid around the effect's screen point. A box 100 wide
        // centred on x 512 accepts 462 to 562, edges included.
        if (std::fabs(x - centre.x) * 2.0f <= box.maxX - box.minX &&
            std::fabs(y - centre.y) * 2.0f <= box.maxY - box.minY)
            return true;
    }
    return i < m_portalCandidates.size() && m_portalCandidates[i] && m_portalCandidates[i]->isInside(x, y);
}

bool SceneGame::takesPortalPress() const
{
    const bool coversTaken =
        m_gameMode == kModeTransitions || (m_gameMode == kModeStory && m_levelDone && m_clicksEnabled);
    // Only the first candidate is checked for data, and it decides for all covers. A pending
    // portal click turns further presses away.
    return coversTaken && !m_portalClickPending && !m_portalCandidates.empty() && m_portalCandidates[0] &&
           !m_portalCandidates[0]->getData().empty();
}

// Portals are tried first, then pause, tutorial arrow, lock-out, items and last a miss. Each way
// out empties m_pressedItems, so no press is judged by the items of an earlier one.
bool SceneGame::onMouseDown(const std::shared_ptr<VQ2::MouseMessageData>& mouse)
{
    if (!mouse) {
        m_pressedItems.clear();
        return true;
    }
    if (takesPortalPress()) {
        for (int i = 0; i < m_portalCandidates.size(); ++i) {
            // The whole swirl takes the click, as its hand cursor promises.
            if (!m_portalCandidates[i] || !isOnWormhole(i, mouse->x, mouse->y))
                continue;
            // From here on takesPortalPress refuses, so a second press cannot start another jump.
            m_portalClickPending = true;
            m_clickedPortalIndex = i;
            fadeWormholes();
            stopAmbient();
            stopMonocle();
            activateCursor(m_waitCursor);
            if (selfInputActive) {
                selfInputActive = false;
                resetInput();
            }
            childrenInputActive = false;
            clickPortalCover(i);
            m_waitingForLocationLoad = true;
            m_pressedItems.clear();
            return true;
        }
    }

    if (m_paused || !m_clicksEnabled) {
        // Nothing on the location counts now.
    } else if (m_tutorialArrow && m_tutorialArrow->isVisible()) {
        // While the arrow is visible, presses elsewhere do nothing; they are not counted as misses
        // either.
        if (mouse->y > kTutorialHudTop || m_tutorialArrow->isInside(mouse->x, mouse->y))
            runTutorialStep(4);
    } else if (m_badClickLockout) {
        // Locked out: the press is swallowed.
    } else if (!m_pressedItems.empty()) {
        // Only the first entry counts. If it is already found, the press is neither a find nor a
        // miss.
        FindableItem* top = m_pressedItems[0];
        if (top && !top->m_found)
            clickItem(mouse);
    } else if (mouse->y < kHudTop) {
        badClick(mouse);
    }
    m_pressedItems.clear();
    return true;
}

void SceneGame::badClick(const std::shared_ptr<VQ2::MouseMessageData>& mouse)
{
    // Sounds before the checks below, so a call that fails them is heard but not counted.
    playSceneSound("SOUND_BADCLICK");
    if (!mouse || mouse->y >= kHudTop || m_badClickLockout)
        return;
    ++m_badClickCount;
    sendCommandLater("BogusClickExpiration", kMissExpiryMs);
    // Tested after the increment: with a limit of 3, the third miss itself locks. While the flag
    // is set no further miss is counted.
    if (m_badClickCount >= badClickLimit()) {
        m_badClickLockout = true;
        activateCursor(m_lockoutCursor);
        sendCommandLater("BogusClickLockoutExpiration", kLockoutMs);
    }
}
