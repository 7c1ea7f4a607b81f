// The play scene's tutorial steps: each opens its tutorial dialog (most are made once and kept),
// records the step as seen, and reacts when the dialog reports that it was closed.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameScript.h"
#include "scenegame/SceneGameSupport.h"

#include "dialogs/DialogTutorial.h"
#include "profile/FarwanderPlayer.h"
#include "resources/ResourceManager.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierLuaSendCommand.h"
#include "scene/ModifierRotation.h"
#include "scene/ParticleEffect.h"
#include "scene/Sprite.h"

#include <algorithm>
#include <cmath>

namespace {

using SceneGameSupport::resourceManager;
using SceneGameSupport::sceneManager;

// Opens the play scene's tutorial dialogs by step number and carries the game on when they close.
// showTutorialStep filters by the profile's settings and the steps already seen, then passes steps
// 4 and 5 to runTutorialStep, which opens the dialog and records the step. tutorialClosed receives
// the same numbers and triggers what follows, such as the flash sequence or the level's
// completion. The steps share m_tutorialArrow, so each of them has to allow for the position and
// flip another one left behind.
constexpr int kFirstStep = 1;
// Together with kFirstStep it bounds the index into m_tutorialsSeen, which is step - 1 and so runs
// from 0 to 18.
constexpr int kLastStep = 19;
// The one step shown with tutorials switched off: the dead end.
constexpr int kDeadEndStep = 2;
// A full pie's turn, in radians.
constexpr float kFullPieRotation = 2.0734513f;
// Where the arrow stands: centred on these x, this far above the item list.
constexpr float kListArrowX = 512.0f;
constexpr float kListArrowGap = 20.0f;
// The monocle's arrow points up at it from just under its caption.
constexpr float kMonocleArrowGap = 4.0f;
// Measured within the dialog of step 5, whose child the wormhole becomes.
constexpr float kWormholeX = 190.0f;
constexpr float kWormholeY = 350.0f;
constexpr int kMonocleTurnMs = 750;
constexpr int kTutorialFlashDelayMs = 500;

VQ2::Scene* currentSceneOr(VQ2::Scene* fallback)
{
    VQ2::SceneManager* manager = sceneManager();
    VQ2::Scene* current = manager ? manager->getCurrentScene() : nullptr;
    // Dialogs thus open on the scene the manager reports as current, and on the caller's own when
    // it reports none.
    return current ? current : fallback;
}

float tutorialWidthOf(VQ2::GameNode* node)
{
    auto* sprite = dynamic_cast<VQ2::Sprite*>(node);
    // A null node or one that is not a sprite counts as 0 wide, so the centring sums still work
    // without a further check.
    return sprite ? sprite->getWidth() : 0.0f;
}

float tutorialHeightOf(VQ2::GameNode* node)
{
    auto* sprite = dynamic_cast<VQ2::Sprite*>(node);
    return sprite ? sprite->getHeight() : 0.0f;
}

void flipVertically(VQ2::GameNode* node)
{
    VQ2::GraphicsSettings* settings = node ? node->getGraphicsSettings() : nullptr;
    // Only turns the flip on; pointArrowUpAtMonocle turns it off again for the same arrow.
    if (settings && !settings->isFlipVertical())
        settings->setFlipVertical(true);
}

bool recordsWhenNoneOpen(int step)
{
    // Steps that runTutorialStep records at its end, provided no DIALOG_TUTORIAL was open when it
    // began. Steps 1, 2, 14, 15, 16 and 19 depend on this; the others listed have already been
    // marked in their own case.
    switch (step) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 7:
    case 9:
    case 14:
    case 15:
    case 16:
    case 18:
    case 19:
        return true;
    default:
        return false;
    }
}

// The kept dialog of the slot, made on first use, set to show the tutorial's number.
VQ2::Dialog* keptTutorialDialog(SceneGame& scene, VQ2::SmartPtr<VQ2::Dialog>& slot, const char* name, int tutorial)
{
    if (!slot)
        slot = VQ2::SmartPtr<VQ2::Dialog>(scene.createOptionalDialog(name));
    // The number is set on each call, not only when the dialog is made. The result may be null,
    // which showTutorialDialog accepts.
    if (auto* box = dynamic_cast<DialogTutorial*>(slot.get()))
        box->setNumber(tutorial);
    return slot.get();
}

// Shows a kept dialog on the current scene. One that was closed left the scene's list: it is
// kept again, so that it counts as open while it shows.
void showTutorialDialog(SceneGame& scene, VQ2::Dialog* dialog)
{
    if (!dialog)
        return;
    bool kept = false;
    // The open dialogs are searched first, so one that is still listed is not kept a second time.
    for (const VQ2::SmartPtr<VQ2::Dialog>& open : scene.getDialogs())
        kept = kept || open.get() == dialog;
    if (!kept)
        scene.keepDialog(dialog);
    currentSceneOr(&scene)->showDialog(dialog);
}

} // namespace

// Shows a step only if tutorials are on and it has not been seen. Past those checks only steps 4
// and 5 open anything; another number merely withdraws the wait cursor.
void SceneGame::showTutorialStep(int step)
{
    const FarwanderPlayer* player = profile();
    // The range is tested before the array is read, as step - 1 would otherwise fall outside it
    // for 0 or 20.
    if (!player || !player->m_showTutorials || step < kFirstStep || step > kLastStep ||
        player->m_tutorialsSeen[step - 1])
        return;
    withdrawCursor(m_waitCursor);
    if (step == 5) {
        runTutorialStep(5);
    } else if (step == 4) {
        runTutorialStep(4);
        if (!m_tutorialArrow)
            return;
        const VQ2::GameNode* list = findChild("LIST_PANE", true);
        // An arrow 100 wide stands at 512 - 50 = 462.
        m_tutorialArrow->setX(kListArrowX - tutorialWidthOf(m_tutorialArrow) * 0.5f);
        // With the list at 600 and an arrow 80 high, the arrow stands at 600 - 80 - 20 = 500. A
        // missing list counts as 0.
        m_tutorialArrow->setY((list ? list->getY() : 0.0f) - tutorialHeightOf(m_tutorialArrow) - kListArrowGap);
        // Placed after the dialog in the tree so that the arrow is drawn over it.
        if (m_firstSceneStartDialog)
            VQ2::GameNode::insertAfter(m_tutorialArrow, m_firstSceneStartDialog.get());
        // The picture points up, and here it has to point down at the list below it.
        flipVertically(m_tutorialArrow);
        m_tutorialArrow->setVisible(true);
        SceneScript::callGlobal("animateTutorialArrow", static_cast<SceneScript::Object>(m_tutorialArrow));
    }
}

namespace {

// The arrow's picture points up: it stands under the monocle (and the caption under its lens), in
// the middle of the lens.
void pointArrowUpAtMonocle(VQ2::GameNode& scene, VQ2::GameNode* arrow)
{
    VQ2::GameNode* monocle = scene.findChild("BUTTON_MONOCLE", true);
    if (!monocle || !arrow)
        return;
    const VQ2::BoxF lens = VQ2::GameNode::getScreenBounds(monocle, false);
    // The lower edge of the lens or of a visible caption counts, whichever is further down: 700
    // and 730 put the arrow at 734. A hidden caption is ignored.
    float bottom = lens.maxY;
    if (VQ2::GameNode* caption = scene.findChild("MONOCLE_CAPTION", true); caption && caption->isVisible())
        bottom = std::max(bottom, VQ2::GameNode::getScreenBounds(caption, false).maxY);
    arrow->setX((lens.minX + lens.maxX) * 0.5f - tutorialWidthOf(arrow) * 0.5f);
    arrow->setY(bottom + kMonocleArrowGap);
    // Step 4 may have left the arrow flipped to point downwards.
    if (VQ2::GraphicsSettings* settings = arrow->getGraphicsSettings())
        settings->setFlipVertical(false);
    arrow->setVisible(true);
}

} // namespace

// Opens the dialog of a step and records it. Whether the step was seen before is not checked here;
// showTutorialStep does that, and a direct caller gets the dialog again.
void SceneGame::runTutorialStep(int step)
{
    if (step < kFirstStep || step > kLastStep)
        return;
    const FarwanderPlayer* player = profile();
    // The dead end passes even without a profile or with tutorials off, because closing its dialog
    // is what takes the player out of the dead end.
    if ((!player || !player->m_showTutorials) && step != kDeadEndStep)
        return;
    // An arrow left by an earlier step is hidden first; step 7 alone leaves it showing.
    if (m_tutorialArrow && m_tutorialArrow->isVisible() && step != 7)
        SceneScript::callGlobal("hideTutorialArrow", static_cast<SceneScript::Object>(m_tutorialArrow));
    // Read before the switch, since step 9 opens a DIALOG_TUTORIAL of its own and would otherwise
    // be mistaken for one that was there before.
    const bool open = getDialog("DIALOG_TUTORIAL") != nullptr;

    switch (step) {
    case 1:
        showTutorialDialog(*this, keptTutorialDialog(*this, m_dejaVuIntroDialog, "DIALOG_DEJAVU_INTRO", 1));
        break;
    case 2:
        showTutorialDialog(*this, keptTutorialDialog(*this, m_dejaVuDeadEndDialog, "DIALOG_DEJAVU_DEADEND", 2));
        break;
    case 4:
        showTutorialDialog(*this,
                           keptTutorialDialog(*this, m_firstSceneStartDialog, "DIALOG_TUTORIAL_FIRSTSCENE_START", 4));
        DialogTutorial::markSeen(4);
        break;
    case 5: {
        VQ2::Dialog* dialog = keptTutorialDialog(*this, m_firstSceneEndDialog, "DIALOG_TUTORIAL_FIRSTSCENE_END", 5);
        showTutorialDialog(*this, dialog);
        VQ2::ResourceManager* resources = resourceManager();
        // Unlike the dialog, the effect is made anew each time this step runs and replaces the one
        // held before.
        m_tutorialWormhole = VQ2::SmartPtr<VQ2::ParticleEffect>(
            new VQ2::ParticleEffect(resources ? resources->getParticleLibrary("PARTICLE_PORTAL_WORMHOLE", "scenegame")
                                              : std::shared_ptr<VQ2::ParticleLibrary>()));
        m_tutorialWormhole->setName("PARTICLE_PORTAL_WORMHOLE_TUTORIAL");
        if (dialog) {
            VQ2::GameNode::addChild(m_tutorialWormhole.get(), dialog);
            // The swirl is the tip's own picture: its particles turn on the tip's card, and what of
            // them would reach past the card's edge, over the screen behind it, is cut there.
            m_tutorialWormhole->setClipRect(0.0f, 0.0f, dialog->getWidth(), dialog->getHeight());
            // Added after the wormhole, so the hand is drawn over the swirl.
            if (VQ2::GameNode* hand = findChild("TUTORIAL_HAND_CURSOR", true))
                VQ2::GameNode::addChild(hand, dialog);
        }
        m_tutorialWormhole->setX(kWormholeX);
        m_tutorialWormhole->setY(kWormholeY);
        m_tutorialWormhole->setVisible(true);
        m_tutorialWormhole->start();
        DialogTutorial::markSeen(5);
        break;
    }
    case 7:
        // The running fills are cancelled first, or they could overwrite the full rotation set
        // next.
        for (const ModifierHandle& fill : m_pieModifiers)
            VQ2::cancelModifier(fill);
        for (VQ2::GameNode* pie : m_powerupPies) {
            if (VQ2::GraphicsSettings* settings = pie ? pie->getGraphicsSettings() : nullptr)
                settings->setRotation(kFullPieRotation);
        }
        showTutorialDialog(*this,
                           keptTutorialDialog(*this, m_secondSceneHintsDialog, "DIALOG_TUTORIAL_SECONDSCENE_HINTS", 7));
        DialogTutorial::markSeen(7);
        break;
    case 9:
        if (VQ2::Dialog* dialog = createOptionalDialog("DIALOG_TUTORIAL")) {
            setTutorialNumber(dialog, 9);
            currentSceneOr(this)->showDialog(dialog);
        }
        DialogTutorial::markSeen(9);
        break;
    case 18: {
        // Withdrawn while the tip is open; tutorialClosed activates the cursor again for step 18.
        withdrawCursor(m_waitCursor);
        VQ2::Scene* current = currentSceneOr(this);
        VQ2::GraphicsSettings* overlay = m_monocleOverlay ? m_monocleOverlay->getGraphicsSettings() : nullptr;
        if (overlay) {
            if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(current, std::string())) {
                auto turn = std::make_shared<VQ2::ModifierRotation>(VQ2::EasingPair(), static_cast<float>(M_PI / 2.0),
                                                                    0.0f, kMonocleTurnMs, false);
                turn->setGraphicsTarget(overlay);
                group->add(turn);
            }
        }
        VQ2::Dialog* dialog = keptTutorialDialog(*this, m_monocle2Dialog, "DIALOG_MONOCLE2", 18);
        pointArrowUpAtMonocle(*this, m_tutorialArrow);
        showTutorialDialog(*this, dialog);
        if (m_tutorialArrow) {
            // Done once the dialog is showing, so that the arrow comes after it in the tree and is
            // drawn over it.
            if (dialog)
                VQ2::GameNode::insertAfter(m_tutorialArrow, dialog);
            SceneScript::callGlobal("animateTutorialArrow", static_cast<SceneScript::Object>(m_tutorialArrow));
        }
        DialogTutorial::markSeen(18);
        break;
    }
    // No dialog to open: these steps leave the switch only to be recorded below.
    case 14:
    case 15:
    case 16:
    case 19:
        break;
    default:
        // Steps without a dialog of the play scene end here, unrecorded.
        return;
    }

    if (recordsWhenNoneOpen(step) && !open) {
        m_tutorialTargetItem = nullptr;
        DialogTutorial::markSeen(step);
    }
}

// Continues the game according to which tutorial was closed. Numbers without a case only clear the
// target item.
void SceneGame::tutorialClosed(int tutorial)
{
    m_tutorialTargetItem = nullptr;
    switch (tutorial) {
    case 1:
        if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, "startFlashSequence")) {
            group->add(VQ2::makeModifierDelay(kTutorialFlashDelayMs))
                ->addAtEnd(VQ2::makeModifierLuaSendCommand(VQ2::SmartPtr<VQ2::GameNode>(this),
                                                           VQ2::UTF8String("startFlashSequence"), nullptr));
        }
        break;
    case 2:
        // In a flashback with somewhere to return to, the dead end leads back through the reverse
        // portal, with the jump count starting from 0. Otherwise the game goes to the main menu.
        if (m_gameMode == kModeFlashback && !m_visitedLocations.empty()) {
            m_reverseJumpCount = 0;
            reversePortal();
        } else {
            gotoMainMenu();
        }
        break;
    case 3:
        SceneScript::callGlobal("showTutorialArrowPointingAtStartButton", static_cast<SceneScript::Object>(this));
        break;
    case 4:
    case 7:
        SceneScript::callGlobal("hideTutorialArrow", static_cast<SceneScript::Object>(m_tutorialArrow));
        break;
    case 5:
        // The wormhole is hidden before the level completes, as the tip it belongs to is gone.
        if (m_tutorialWormhole)
            m_tutorialWormhole->setVisible(false);
        levelComplete();
        break;
    case 18:
        // Undoes the withdrawal made when step 18 opened, before the game moves on to what follows
        // the level.
        activateCursor(m_waitCursor);
        SceneScript::callGlobal("hideTutorialArrow", static_cast<SceneScript::Object>(m_tutorialArrow));
        proceedAfterLevel();
        break;
    default:
        break;
    }
}
