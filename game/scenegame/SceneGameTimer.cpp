// The level timer, its blink and ticking, failure and the flashback run's totals.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameScript.h"

#include "app/Application.h"
#include "app/GameWindow.h"
#include "core/Conversions.h"
#include "gui/Label.h"
#include "gui/SceneManager.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"
#include "resources/BasicProperties.h"
#include "resources/ResourceManager.h"
#include "resources/Sound.h"
#include "scene/AnimTree.h"
#include "scene/ModifierBlink.h"
#include "scene/SoundNode.h"

namespace {

// The one name that ties the blink together: the group is added under it, looked up by it to tell
// whether the blink runs, and cancelled by it.
constexpr const char* kBlinkTimer = "Blink Timer";

std::shared_ptr<VQ2::Sound> sound(const std::string& name, const std::string& section)
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::ResourceManager* resources = application ? application->getResourceManager() : nullptr;
    return resources ? resources->getSound(name, section) : std::shared_ptr<VQ2::Sound>();
}

void timerPlaySound(const std::string& name, const std::string& section)
{
    if (std::shared_ptr<VQ2::Sound> effect = sound(name, section))
        effect->play(1.0f, 0.0f, 1.0f, false);
}

// Without the application's texts the key itself comes back, so a label shows the key and not a
// blank.
std::string timerText(const std::string& key)
{
    VQ2::Application* application = VQ2::getApplication();
    const std::shared_ptr<VQ2::BasicProperties> texts =
        application ? application->getBasicProperties() : std::shared_ptr<VQ2::BasicProperties>();
    return texts ? texts->getString(key) : key;
}

void timerSetLabel(VQ2::GameNode* node, const std::string& value)
{
    if (auto* label = dynamic_cast<VQ2::Label*>(node))
        label->setText(VQ2::UTF8String(value));
}

void fadeTo(VQ2::GameNode* node, float alpha)
{
    if (VQ2::GraphicsSettings* settings = node ? node->getGraphicsSettings() : nullptr)
        settings->setAlpha(alpha);
}

// With no window to ask, the answer is true, so the clock runs on.
bool windowActive()
{
    VQ2::Application* application = VQ2::getApplication();
    const VQ2::GameWindow* window = application ? application->getGameWindow() : nullptr;
    return !window || window->isActive();
}

} // namespace

// Takes the elapsed milliseconds off the limit, copies the state into the story record or the
// flashback totals, then handles the last ten seconds and the expiry. The labels are written last,
// so they show the limit after any reset made on expiry.
void SceneGame::updateTimer(int ms)
{
    // A clock that stands (a dialog is open, the game is paused) still shows the time left: a
    // level that opens with a tutorial would otherwise show only the colon until it closes.
    const bool stands = m_paused || m_levelDone || m_gameMode == kModeTransitions || !windowActive() ||
                        !getDialogs().empty() ||
                        (m_gameMode == kModeFlashback && (m_timerHeld || m_flashSequencePending));
    // Leaving here, before the subtraction, means that neither the limit nor the flashback run
    // time counts while the clock stands.
    if (stands) {
        showTimeLeft();
        return;
    }

    m_timeLimit -= ms;
    FarwanderPlayer* player = profile();
    const bool untimed = player && player->m_playUntimed;

    // Location numbers start at 1 and the records at 0, so location 1 uses entry 0. Number 0,
    // which arriveFromReverse sets for an unknown name, must be kept out.
    if (m_gameMode == kModeStory && player && m_locationNumber >= 1 && m_locationNumber <= player->m_locations.size()) {
        FarwanderPlayer::LocationData& record = player->m_locations[m_locationNumber - 1];
        record.m_timeRemaining = m_timeLimit;
        // A pie's charge is kept as its sprite's rotation. A missing pie leaves the value already
        // in the record untouched.
        float* charges[3] = {&record.m_powerupOne, &record.m_powerupTwo, &record.m_powerupThree};
        for (int pie = 0; pie < 3 && pie < m_powerupPies.size(); ++pie) {
            if (VQ2::GraphicsSettings* settings = m_powerupPies[pie] ? m_powerupPies[pie]->getGraphicsSettings() : nullptr)
                *charges[pie] = settings->getRotation();
        }
    }
    if (m_gameMode == kModeFlashback) {
        m_runTime += ms;
        updateTotals();
    }

    // Untimed play silences the warning in story and bonus only; flashback blinks whatever the
    // player's setting.
    const bool blinks = m_gameMode == kModeFlashback ||
                        ((m_gameMode == kModeStory || m_gameMode == kModeBonus) && !untimed);
    if (m_timeLimit <= 10000 && blinks) {
        // The lookup starts the blink and the ticker once; without it each tick in the last ten
        // seconds would add another group and restart the sound.
        if (!VQ2::findAnimation(kBlinkTimer)) {
            if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, kBlinkTimer)) {
                for (const NodePtr& label : {m_timerMinutesLabel, m_timerTensLabel, m_timerOnesLabel}) {
                    if (label)
                        group->add(VQ2::makeModifierBlink(label, 0.0f, 1.0f, 0, 0, 500, 500, -1));
                }
            }
            if (!m_tickerSound) {
                m_tickerSound = VQ2::SmartPtr<VQ2::SoundNode>(
                    new VQ2::SoundNode(sound("SOUND_10SECONDS_LEFT_TICKER", "scenegame")));
            }
            m_tickerSound->play(1.0f, 0.0f, 1.0f, false);
        }
    } else if (m_gameMode == kModeFlashback && m_timeLimit > 10000 && VQ2::findAnimation(kBlinkTimer)) {
        // Time was added: the last ten seconds are over for now.
        stopTimerBlink();
    }

    // Exactly zero is not yet a failure: with 16 ms left, a 16 ms tick gives 0 and the next tick
    // fails.
    if (m_timeLimit < 0) {
        stopTimerBlink();
        if (!untimed)
            timerPlaySound("SOUND_LEVEL_FAIL", "scenegame");
        if (m_gameMode == kModeFlashback) {
            // A chain of reverse jumps already under way must not be started a second time.
            if (!m_reversePortalRunning) {
                // With nothing left to find, running out of time does not end the run: the portal
                // onward is scheduled instead.
                if (m_itemsToFind < 1) {
                    scheduleAutoPortal();
                } else {
                    timerPlaySound("SOUND_FLASHBACK_LOSE", "sceneflashbackhighscores");
                    hideItemListLabels();
                    finishFlashbackTime(1);
                    // reversePortal and preloadPreviousLocation both take the list's last entry as
                    // the place to go back to, so the drop has to come before them. With A, B, C
                    // in the list, C goes, B is preloaded and the first jump leads to B.
                    SceneScript::dropLastText(m_visitedLocations);
                    preloadPreviousLocation();
                    // reversePortal counts its jumps from here, and a first jump is what lets the
                    // closing effect play again.
                    m_reverseJumpCount = 0;
                    m_timeLimit = 0;
                    // Held, the clock stands from the next tick on in flashback, so this branch is
                    // not entered again and the run time, now in seconds, is not added to.
                    m_timerHeld = true;
                    reversePortal();
                }
            }
        } else if ((m_gameMode == kModeStory || m_gameMode == kModeBonus) && !untimed) {
            m_timeLimit = 0;
            if (m_gameMode == kModeBonus)
                m_attributesRunning = false;
            if (m_gameMode == kModeStory && player && m_locationNumber >= 1 &&
                m_locationNumber <= player->m_locations.size()) {
                // The finds of the failed attempt are cleared before the save, so the stored
                // profile does not keep them.
                player->m_locations[m_locationNumber - 1].m_curItemsFound.clear();
                VQ2::Application* application = VQ2::getApplication();
                if (VQ2::PlayerManager* players = application ? application->getPlayerManager() : nullptr)
                    players->save();
            }
            openReplayDialog();
        }
    }

    showTimeLeft();
}

void SceneGame::showTimeLeft()
{
    // Untimed play may run below zero: the clock then stays at 0:00.
    int32_t hours = 0, minutes = 0, seconds = 0;
    // The cast is to an unsigned type, where a negative limit would wrap to a huge time. 83000 ms
    // gives 1 minute 23 seconds, shown as the digits 1, 2 and 3; hours are split off but not
    // shown.
    if (m_timeLimit > 0)
        VQ2::splitTime(static_cast<uint32_t>(m_timeLimit), hours, minutes, seconds);
    timerSetLabel(m_timerMinutesLabel.get(), std::to_string(minutes));
    timerSetLabel(m_timerTensLabel.get(), std::to_string(seconds / 10));
    timerSetLabel(m_timerOnesLabel.get(), std::to_string(seconds % 10));
}

void SceneGame::stopTimerBlink()
{
    // A blink stopped in its dark half would leave the clock without its digits: they show again.
    const bool blinking = VQ2::findAnimation(kBlinkTimer) != nullptr;
    // The lookup has to come before this cancel, which ends the animation it looks for. The
    // digits' alpha is then touched only if a blink was running.
    VQ2::cancelAnimationsNamed(kBlinkTimer);
    if (blinking)
        for (const NodePtr& label : {m_timerMinutesLabel, m_timerTensLabel, m_timerOnesLabel})
            fadeTo(label.get(), 1.0f);
    if (m_tickerSound) {
        m_tickerSound->stop(true);
        m_tickerSound->cancelAnimations();
    }
}

// Turns the run time from milliseconds into whole seconds in the same field: 125400 becomes 2
// minutes 5 seconds, stored as 125. Call it once per run, after the last tick has been added,
// since a second call would read 125 as milliseconds and leave 0.
void SceneGame::finishFlashbackTime(int reason)
{
    int32_t hours = 0, minutes = 0, seconds = 0;
    VQ2::splitTime(static_cast<uint32_t>(m_runTime), hours, minutes, seconds);
    m_runTime = hours * 3600 + minutes * 60 + seconds;
    m_runEndReason = reason;
}

void SceneGame::updateTotals()
{
    if (m_gameMode != kModeFlashback)
        return;
    const FarwanderPlayer* player = profile();
    const std::pair<const char*, std::string> labels[] = {
        {"TOTAL_ITEMS_FOUND_TEXT", timerText("TEXT_TOTAL_ITEMS_FOUND")},
        {"TOTAL_ITEMS_FOUND_NUMBER", std::to_string(static_cast<uint32_t>(m_flashbackItemsFound))},
        {"TOTAL_JUMPS_MADE_TEXT", timerText("TEXT_TOTAL_JUMPS_MADE")},
        {"TOTAL_JUMPS_MADE_NUMBER", std::to_string(player ? player->m_flashbackRunPortals : 0)},
    };
    for (const auto& entry : labels) {
        // A label that is not in the scene gives null, which timerSetLabel ignores, so a layout
        // may lack some of them.
        VQ2::GameNode* node = findChild(entry.first, true);
        timerSetLabel(node, entry.second);
        if (node)
            node->setVisible(true);
    }
}

// Writes to the same two item labels as updateTotals, but counts answered attributes out of six,
// for example "2/6". The jump labels are left alone.
void SceneGame::updateBonusTotals()
{
    const std::pair<const char*, std::string> labels[] = {
        {"TOTAL_ITEMS_FOUND_TEXT", timerText("TEXT_TOTAL_ITEMS_FOUND")},
        {"TOTAL_ITEMS_FOUND_NUMBER", std::to_string(m_attributesAnswered) + "/6"},
    };
    for (const auto& entry : labels) {
        VQ2::GameNode* node = findChild(entry.first, true);
        timerSetLabel(node, entry.second);
        if (node)
            node->setVisible(true);
    }
}

void SceneGame::showPlusFiveSeconds(float x, float y)
{
    if (!m_fiveSecondBonusText || !m_locationRoot)
        return;
    m_fiveSecondBonusText->setLocation(x, y);
    // Moves the text under the HUD node when there is one; otherwise it keeps its parent and the
    // script still runs on it.
    if (VQ2::GameNode* hud = findChild("GAME_UI_BLUEPRINT", true))
        VQ2::GameNode::addChild(m_fiveSecondBonusText.get(), hud);
    SceneScript::callGlobal("showPlusFiveSecondsText", static_cast<VQ2::LuaObject*>(m_fiveSecondBonusText.get()));
}

// The dialog is made on first use and kept for later failures. If it cannot be made, nothing opens
// and the next call tries again.
void SceneGame::openReplayDialog()
{
    withdrawCursor(m_waitCursor);
    if (!m_replayDialog)
        m_replayDialog = VQ2::SmartPtr<VQ2::Dialog>(createDialogByName("DIALOG_REPLAY"));
    if (!m_replayDialog)
        return;
    // Set at each opening, because the kept dialog would otherwise carry the command of an earlier
    // one.
    setReplayCommand(m_replayDialog.get(), m_gameMode == kModeStory  ? "ReplayLevel_Typical"
                                     : m_gameMode == kModeBonus ? "ReplayLevel_Bonus"
                                                                : "");
    VQ2::Application* application = VQ2::getApplication();
    VQ2::SceneManager* manager = application ? application->getSceneManager() : nullptr;
    VQ2::Scene* current = manager ? manager->getCurrentScene() : nullptr;
    if (current)
        current->showDialog(m_replayDialog.get());
}
