// The play scene's life: initialise, show, activate, hide; engine messages; the resume after a
// pause; the switch to the end-game vignettes.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameScript.h"
#include "scenegame/SceneGameSupport.h"

#include "app/Application.h"
#include "app/DataManager.h"
#include "app/GameWindow.h"
#include "core/MessageSender.h"
#include "core/Rand.h"
#include "gui/SceneManager.h"
#include "profile/FarwanderPlayer.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "resources/Mask.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSection.h"
#include "resources/SoundManager.h"
#include "resources/SoundStream.h"
#include "scene/Easing.h"
#include "scene/ModifierRoot.h"
#include "scene/ModifierRotation.h"
#include "scene/SoundNode.h"
#include "scene/Sprite.h"
#include "scenes/GameLoading.h"

#include <cctype>

namespace {

using SceneGameSupport::resourceManager;
using SceneGameSupport::sceneManager;
using SceneGameSupport::upperCase;

// Gives a null image when there is no resource manager. Callers pass the result straight to a
// sprite or test it first.
std::shared_ptr<VQ2::Image> image(const std::string& name, const std::string& section)
{
    VQ2::ResourceManager* manager = resourceManager();
    return manager ? manager->getImage(name, section) : std::shared_ptr<VQ2::Image>();
}

// Accepts null, so a node that the current mode's layout lacks can be passed straight from a
// lookup.
void lifecycleShowNode(VQ2::GameNode* node, bool visible)
{
    if (node)
        node->setVisible(visible);
}

} // namespace

// Looks up the nodes the layout provides and builds the sprites it does not: covers, backgrounds,
// camera flash and monocle. The built sprites depend on each other's place in the tree, so their
// order has to be kept.
void SceneGame::onInitialize()
{
    SceneFarwander::onInitialize();
    auto find = [this](const std::string& name) { return findChild(name, true); };

    withdrawCursor(m_waitCursor);
    m_menuMusicStarted = false;
    m_portalCandidates.clear();
    m_sleeperInternalName = VQ2::UTF8String();

    // The sleeper's progress needle turns about the middle of its top edge beneath a clip of the
    // upper half of its quad.
    m_fillChar = find("FILL_CHAR");
    if (auto* needle = dynamic_cast<VQ2::Sprite*>(m_fillChar.get()))
        SceneGameSupport::clipToUpperHalf(needle, -needle->getWidth() / 2.0f, 0.0f);

    // The sleeper's name, notch, needle and portrait are set up in story mode only.
    if (m_gameMode == kModeStory) {
        const FarwanderPlayer* player = profile();
        const int stage = player && player->m_curStage > 0 ? player->m_curStage : 1;
        // The Lua table is indexed with the stage itself, while the profile's record further down
        // needs stage - 1.
        const VQ2::LuaVar sleeper = SceneScript::global("sleepers");
        if (sleeper.isTable())
            m_sleeperInternalName =
                VQ2::UTF8String(SceneScript::toText(SceneScript::field(sleeper[stage], "internalName")));
        // Without a profile 2 stands in, which gives the notch frame 0 below and keeps the
        // needle's division away from zero.
        const int dreaming = player ? player->dreamingState() : 2;
        if (auto* notch = dynamic_cast<VQ2::Sprite*>(find("LEVEL_NOTCH")))
            notch->setFrame(dreaming - 2);
        // Sleeper n is the profile's record n - 1.
        int completed = 0;
        // A stage past the end of the list leaves the count at 0, and the needle stays at its
        // start.
        if (player && stage - 1 < player->m_sleepers.size())
            completed = player->m_sleepers[stage - 1].m_levelsCompleted;
        if (auto* fill = dynamic_cast<VQ2::Sprite*>(m_fillChar.get()))
            fill->setRotation(static_cast<float>(completed) / static_cast<float>(dreaming) * -2.7f);
        if (auto* portrait = dynamic_cast<VQ2::Sprite*>(find("SLEEPER"))) {
            // The picture's name starts with the stage, so stage 3 asks for "3_CHAR".
            portrait->assignImage(image(std::to_string(stage) + "_CHAR", "scenemap"));
            portrait->setFrame(1);
        }
        m_tutorialArrow = find("TUTORIAL_ARROW_INGAME");
    }

    for (int k = 1; k <= 5; ++k) {
        // Missing bubbles are skipped without leaving a gap: if BUBBLE_2 is absent, BUBBLE_3 takes
        // index 1.
        if (VQ2::GameNode* bubble = find("BUBBLE_" + std::to_string(k)))
            m_bubbles.push_back(bubble);
    }
    m_bubbleLast = find("BUBBLE_LAST");
    m_bubbleHint = find("BUBBLE_HINT");

    m_timerMinutesLabel = find("LABEL_TIMER_MIN");
    m_timerTensLabel = find("LABEL_TIMER_TenSec");
    m_timerOnesLabel = find("LABEL_TIMER_OneSec");

    m_waitForLoadingPortal = find("WAIT_FOR_LOADING_PORTAL");
    lifecycleShowNode(m_waitForLoadingPortal.get(), false);

    // Has to run before the covers are made, because they are attached under m_locationRoot.
    createLocationRoot();

    VQ2::Application* application = VQ2::getApplication();
    std::shared_ptr<VQ2::Image> white;
    if (VQ2::Renderer* renderer = application ? application->getRenderer() : nullptr) {
        // A single pixel is enough: the background's quad is set to the window's size, which
        // stretches it. Without a renderer the image stays null and the sprite is still created.
        white = renderer->createImage("Scenegame White BG", 1, 1, false);
        // The pixels are written only between lock and unlock. All bits set gives opaque white
        // whatever the order of the channels.
        if (white && white->lock()) {
            if (uint32_t* pixels = white->getPixels())
                pixels[0] = 0xFFFFFFFFu;
            white->unlock();
        }
    }

    m_blackCover = SpritePtr(new VQ2::Sprite());
    m_blackCover->setSize(1024.0f, 768.0f);
    m_blackCover->setDrawMode(VQ2::kDrawColor);
    m_blackCover->setColorRGB(VQ2::Color(1.0f, 0.0f, 0.0f, 0.0f));
    m_blackCover->setAnchorKind(4);
    addComponent(m_blackCover.get(), false);
    if (m_locationRoot)
        VQ2::GameNode::addChild(m_blackCover.get(), m_locationRoot.get());
    m_blackCover->setRemoved(false);
    m_blackCover->setVisible(false);

    m_whiteBackground = SpritePtr(new VQ2::Sprite(0.0f, 0.0f, white));
    const VQ2::GameWindow* window = application ? application->getGameWindow() : nullptr;
    // Without a window the quad falls back to 1024 by 768, the size also used for the black cover.
    m_whiteBackground->setQuadRect(0.0f, 0.0f, window ? static_cast<float>(window->getWidth()) : 1024.0f,
                                   window ? static_cast<float>(window->getHeight()) : 768.0f);
    m_whiteBackground->setVisible(false);
    if (m_locationRoot)
        VQ2::GameNode::addChild(m_whiteBackground.get(), m_locationRoot.get());

    m_cameraFlash = SpritePtr(new VQ2::Sprite(0.0f, 0.0f, image("iCameraFlash", "scenegame")));
    m_cameraFlash->setVisible(false);
    m_cameraFlash->setAnchorKind(4);
    m_cameraFlash->setPivotKind(4);
    // The flash is placed relative to the white background, so that sprite must already be in the
    // tree.
    VQ2::GameNode::insertBefore(m_cameraFlash.get(), m_whiteBackground.get());

    createWormholeRunes();

    m_monocle = SpritePtr(new VQ2::Sprite(0.0f, 0.0f, image("MONOCLE", "scenegame")));
    m_monocle->setAnchorKind(4);
    m_monocle->setVisible(false);
    VQ2::GameNode::addChild(m_monocle.get(), this);
    m_monocleOverlay = find("MONOCLE_OVERLAY");

    // If the picture or its first frame is absent, m_monocleMask gets no new value here.
    // updateMonocleCovers copes with an unset mask by handing on null and hiding the covers when
    // masking fails.
    if (std::shared_ptr<VQ2::Image> maskImage = image("MONOCLE_MASK", "scenegame")) {
        if (auto frame = maskImage->getFirstFrame())
            // Eight bits a pixel: the lens cuts the pictures under it with these values.
            m_monocleMask = std::make_shared<VQ2::Mask>(*frame, VQ2::Mask::kAlphaMask, 0.5f);
    }

    // Hidden for every mode first; the flashback branch below shows it again.
    lifecycleShowNode(find("HINT_FLASHBACK_COVER"), false);
    if (m_gameMode == kModeFlashback) {
        m_fiveSecondBonusText = find("5_SECOND_BONUS_TEXT");
        lifecycleShowNode(m_fiveSecondBonusText.get(), false);
        lifecycleShowNode(find("HINT_FLASHBACK_COVER"), true);
        lifecycleShowNode(find("MOON_COVER"), true);
    }

    m_sleepStates = find("DREAMING_STATES");
    lifecycleShowNode(m_sleepStates.get(), false);
}

// Starts what belongs to a visible scene: music, message listening, HUD, tutorial and the
// background load of the menu's pictures. onHide undoes the listening and unloads the pictures.
void SceneGame::onShow()
{
    SceneFarwander::onShow();
    VQ2::Application* application = VQ2::getApplication();

    // The flag keeps the music from being started over when the scene is shown again; onInitialize
    // clears it.
    if (m_gameMode == kModeFlashback && !m_menuMusicStarted) {
        m_menuMusicStarted = true;
        VQ2::SoundManager* sound = application ? application->getSoundManager() : nullptr;
        VQ2::ResourceManager* manager = resourceManager();
        if (sound && manager) {
            if (auto stream = manager->getPayload<VQ2::SoundStream>("MUSIC_MAINMENULOOP", "music"))
                sound->crossFadeMusic(stream, 500, 1.0f, 500, 0, VQ2::SoundManager::kModeLoop);
        }
    }

    m_sheepSeenCount = 0;
    std::shared_ptr<VQ2::Random> random = VQ2::getRandom();
    // An even draw gives true and an odd one false, so 7 gives false. Without a generator the
    // result is true.
    m_coinFlip = random ? random->randomInt(0, 10) % 2 == 0 : true;

    VQ2::GameNode* itemsText = findChild("TOTAL_ITEMS_FOUND_TEXT", true);
    VQ2::GameNode* itemsNumber = findChild("TOTAL_ITEMS_FOUND_NUMBER", true);
    VQ2::GameNode* jumpsText = findChild("TOTAL_JUMPS_MADE_TEXT", true);
    VQ2::GameNode* jumpsNumber = findChild("TOTAL_JUMPS_MADE_NUMBER", true);
    // Bonus mode keeps only the item lines and shifts them by 25, while story and transitions hide
    // all four. Flashback matches neither branch and leaves the lines as they are.
    if (m_gameMode == kModeBonus) {
        for (VQ2::GameNode* node : {itemsText, itemsNumber}) {
            if (node)
                node->setY(node->getY() - 25.0f);
        }
        lifecycleShowNode(jumpsText, false);
        lifecycleShowNode(jumpsNumber, false);
    } else if (m_gameMode == kModeStory || m_gameMode == kModeTransitions) {
        for (VQ2::GameNode* node : {itemsText, itemsNumber, jumpsText, jumpsNumber})
            lifecycleShowNode(node, false);
    }

    // onHide takes the listener out again; the two calls must stay paired, or messages would go to
    // a scene that is no longer shown.
    if (VQ2::MessageSender* sender = application ? application->getMessageSender() : nullptr)
        sender->addListener(this);

    buildHud();

    if (m_gameMode == kModeTransitions) {
        // The HUD populated the level.
        const FarwanderPlayer* player = profile();
        // Steps count from 1 and the seen entries from 0, so step 9 is entry 8. The step waits if
        // the game is paused or a tutorial dialog is already open.
        if (!m_paused && !getDialog("DIALOG_TUTORIAL") && player && !player->m_tutorialsSeen[9 - 1])
            runTutorialStep(9);
    }

    playStinger();
    startMusicSwells();
    scheduleDreamerZs();

    if (VQ2::ResourceManager* manager = resourceManager()) {
        // Neither section is needed during play. allItemsFound and gotoVignetteScene start loading
        // "shared_selection_map" again before the game needs it.
        manager->unloadSection("sceneselection");
        manager->unloadSection("shared_selection_map");
        // The menu's pictures are loaded in the background and sent to the device (tick) before
        // a player opens it, rather than at its opening.
        if (VQ2::DataManager* data = application ? application->getDataManager() : nullptr)
            m_menuPictures = makeDialogPicturesSection(*manager, *data, kMenuDialog);
    }
}

void SceneGame::onActivate()
{
    SceneFarwander::onActivate();
    const FarwanderPlayer* player = profile();
    // The untimed setting counts in story and bonus only; flashback and transitions show the timer
    // labels even when the profile has it switched on.
    const bool untimed = player && player->m_playUntimed && (m_gameMode == kModeStory || m_gameMode == kModeBonus);
    for (const NodePtr& label : {m_timerMinutesLabel, m_timerTensLabel, m_timerOnesLabel})
        lifecycleShowNode(label.get(), !untimed);

    if (m_gameMode == kModeStory) {
        for (int pie = 0; pie < 3; ++pie)
            fillPowerupPie(pie, true);
    }

    startFirstLevelTutorial();

    SceneScript::callGlobal("startClouds", static_cast<VQ2::LuaObject*>(this));

    VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, "rotate markers");
    if (group) {
        // With no runes i starts at -1 and the loop does not run. Runes without graphics settings
        // are passed over.
        for (int i = m_runes.size() - 1; i >= 0; --i) {
            VQ2::GraphicsSettings* settings = m_runes[i] ? m_runes[i]->getGraphicsSettings() : nullptr;
            if (!settings)
                continue;
            group->addAtEnd(VQ2::makeModifierRotation(VQ2::selectEasing(0), settings, 5000, true, 0.0f));
        }
    }
}

// Takes down what the scene put up, then lets the base class hide it, and only then unloads the
// location's sections and the menu's pictures.
void SceneGame::onHide()
{
    withdrawCursor(m_lockoutCursor);
    if (VQ2::Dialog* stop = getDialog("CTEXT_MENUMAP_STOP"))
        closeDialog(stop);
    stopTimerBlink();

    VQ2::Application* application = VQ2::getApplication();
    if (VQ2::MessageSender* sender = application ? application->getMessageSender() : nullptr)
        sender->removeListener(this);

    // The scene leaves the scene manager, as every game scene does when it hides.
    SceneFarwander::onHide();

    VQ2::ResourceManager* manager = resourceManager();
    const std::string name = locationName(m_locationNumber);
    // An empty name would make the bare section name "scenegame_", so it is left out.
    if (manager && !name.empty()) {
        // For a location named Attic the three sections are "scenegame_Attic",
        // "scenegame_AtticALT" and "scenegame_ATTIC_ani"; only the last has the name in upper
        // case.
        manager->unloadSection("scenegame_" + name);
        manager->unloadSection("scenegame_" + name + "ALT");
        manager->unloadSection("scenegame_" + upperCase(name) + "_ani");
    }
    if (manager && m_menuPictures)
        manager->unloadSection(m_menuPictures->getName());
}

// Only notes that a pause is wanted by setting m_pauseRequested; no dialog is opened from inside
// the message callback.
void SceneGame::onMessage(const VQ2::Message& message)
{
    if (message.id == VQ2::MSG_ACTIVATE) {
        const auto focus = message.boolData();
        // A false value means the window lost its focus. The request is dropped if the game is
        // already paused or the pause dialog is open, so that returning to the game does not lead
        // to a second pause. A message without bool data is ignored.
        if (focus && !focus->value && !getDialog("DIALOG_PAUSE") && !m_paused)
            m_pauseRequested = true;
    } else if (message.id == VQ2::MSG_CTRL_P) {
        m_pauseRequested = true;
    }
}

// Undoes a pause: the modifiers run again, and the lockout cursor comes back if the lockout was
// still in force.
void SceneGame::resumeFromPause()
{
    m_paused = false;
    // Closing the menu or the pause unloaded the dialogs' pictures: the menu's are loaded again.
    m_menuPicturesQueued = false;
    m_menuPicturesSent = false;
    if (m_badClickLockout)
        activateCursor(m_lockoutCursor);
    if (m_ModifierRoot)
        m_ModifierRoot->setPaused(false);
    // Flashback is left out, so its pies keep the state they are in.
    if (m_gameMode != kModeFlashback)
        pausePowerupPies(false);
}

// Leaves the play scene for the vignette. Loading is started first, and the transition and
// vignette number are set before the scene is made pending.
void SceneGame::gotoVignetteScene()
{
    if (m_wormholesSound)
        m_wormholesSound->stop(false);
    if (VQ2::ResourceManager* manager = resourceManager()) {
        manager->startLoading("scenevignette", true);
        manager->startLoading("shared_selection_map", true);
    }
    if (VQ2::SceneManager* manager = sceneManager()) {
        manager->setTransition("TRANSITION_ALPHA");
        VQ2::Scene* vignette = manager->createSceneByClass("SCENE_VIGNETTE", "");
        setVignetteNumber(vignette, 12);
        // The scene is fetched by its name instead of using the pointer from above, so the manager
        // must know it under "SCENE_VIGNETTE".
        manager->setPendingScene(manager->getScene("SCENE_VIGNETTE"));
    }
    withdrawCursor(m_waitCursor);
}
