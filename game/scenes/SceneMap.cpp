/*
 * Runs the map as a scene driven by string commands. onShow looks up the named nodes and restores
 * the player's last choice, and onActivate, which works on those nodes, then unlocks a character
 * if needed and plays the intro. Clicks arrive in handleEvent, which turns them into a selection,
 * a level start, a mode change or a tutorial. The current choice lives in m_selectedCharacter and
 * m_selectedBonus, which the start methods read back. Choosing the selected button again sends the
 * play command through handleEvent, so both ways of starting a level share one path. Timed steps
 * are modifier groups added to the scene.
 */
#include "scenes/SceneMap.h"

#include "app/Application.h"
#include "core/Log.h"
#include "core/Rand.h"
#include "dialogs/DialogTutorial.h"
#include "dialogs/DialogYesNo.h"
#include "dialogs/FrontEnd.h"
#include "gui/Button.h"
#include "gui/SceneManager.h"
#include "profile/FarwanderPlayer.h"
#include "render/GraphicsSettings.h"
#include "resources/ResourceManager.h"
#include "resources/SoundManager.h"
#include "resources/SoundStream.h"
#include "scene/AnimTree.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierFunction.h"
#include "scene/ModifierLuaSendCommand.h"
#include "scene/ModifierScale.h"
#include "scene/ParticleEffect.h"
#include "scenes/BonusButton.h"
#include "scenes/ButtonParts.h"
#include "scenes/SceneObjectSupport.h"
#include "scenes/SleeperButton.h"
#include "script/LuaVarProxy.h"

namespace {

constexpr const char* kSceneMapSection = "scenemap";
// Values of m_sleeperState in the player's records. They are compared by order as well as by
// equality: startStory raises a record to kInProgress when it is below that, so 2 becomes 3 while
// 5 stays 5.
constexpr int kCompleted = 5;
constexpr int kInProgress = 3;

// The argument count of the Lua call follows from the last non-null pointer: a non-null second
// sends both, even if first is null. Without an application or a Lua state the call is dropped
// silently.
void callLua(const char* name, VQ2::LuaObject* first = nullptr, VQ2::LuaObject* second = nullptr)
{
    VQ2::Application* application = VQ2::getApplication();
    if (!application || !application->getLuaState())
        return;
    if (second)
        application->getLuaGlobal(name).call2(first, second);
    else if (first)
        application->getLuaGlobal(name).call1(first);
    else
        application->getLuaGlobal(name).call0();
}

// A null node, or one without graphics settings, is skipped, so callers can pass the result of a
// lookup straight in.
void setNodeAlpha(VQ2::GameNode* node, float alpha)
{
    if (VQ2::GraphicsSettings* settings = node ? node->getGraphicsSettings() : nullptr)
        settings->setAlpha(alpha);
}

void setNodeScale(VQ2::GameNode* node, float scale)
{
    if (VQ2::GraphicsSettings* settings = node ? node->getGraphicsSettings() : nullptr)
        settings->setScaleUniform(scale);
}

void sceneMapShowNode(VQ2::GameNode* node, bool visible)
{
    if (node)
        node->setVisible(visible);
}

// Sleeper numbers start at 1 and the records at 0, so sleeper 3 is m_sleepers[2]. Number 0, a
// number past the end or a null player gives null. The result points into the player's own
// records, so writing through it changes what savePlayers stores afterwards.
FarwanderPlayer::SleeperData* recordOf(FarwanderPlayer* player, int sleeper)
{
    if (!player || sleeper < 1 || sleeper > player->m_sleepers.size())
        return nullptr;
    return &player->m_sleepers[sleeper - 1];
}

} // namespace

SceneMap::SceneMap(VQ2::SceneManager* owner) : SceneFarwander(owner), m_waitCursor(4, this)
{
    setLuaClass("SceneMap");
    // Closing the bonus-mode tutorial on the map flies the star into bonus mode.
    DialogTutorial::setBonusModeSwitch([](VQ2::Scene* scene) {
        // The handler captures nothing and takes the map from its argument, so it keeps no pointer
        // to the map that installed it. A scene of another class fails the cast and is ignored.
        if (auto* map = dynamic_cast<SceneMap*>(scene))
            SceneMap::switchToBonusMode(map);
    });
}

// The wait cursor withdraws itself when active.
SceneMap::~SceneMap() = default;

VQ2::GameNode* SceneMap::node(const std::string& name) const
{
    return findChild(name, true);
}

void SceneMap::inputOn()
{
    selfInputActive = true;
    childrenInputActive = true;
}

// Leaves selfInputActive as it is; inputOn sets both flags, so it also undoes a
// childrenInput(false).
void SceneMap::childrenInput(bool on)
{
    childrenInputActive = on;
}

// The active flag makes repeated calls harmless: a second call while the cursor is up does
// nothing, so each activation is matched by one deactivation.
void SceneMap::activateWaitCursor()
{
    if (!m_waitCursor.active) {
        m_waitCursor.activate();
        m_waitCursor.active = true;
    }
}

void SceneMap::withdrawWaitCursor()
{
    if (m_waitCursor.active) {
        m_waitCursor.deactivate();
        m_waitCursor.active = false;
    }
}

void SceneMap::onShow()
{
    SceneFarwander::onShow();
    FrontEnd::playSound("SOUND_MAP_FADEIN", kSceneMapSection);
    VQ2::Application* application = VQ2::getApplication();
    VQ2::SoundManager* sound = application ? application->getSoundManager() : nullptr;
    VQ2::ResourceManager* resources = FrontEnd::resources();
    if (sound && resources) {
        if (auto music = resources->getPayload<VQ2::SoundStream>("MUSIC_MAINMENULOOP", "music"))
            sound->crossFadeMusic(music, 1000, 1.0f, 100, 600, VQ2::SoundManager::kModeLoop);
    }

    m_background = node("BACKGROUND");
    // The list is rebuilt on every show; without the clear, a second show would add each button
    // again.
    m_characterButtons.clear();
    // Walks the direct children of BACKGROUND, not the deeper levels. A child counts when it is a
    // SleeperButton, is not marked removed and carries the name prefix. Without a background the
    // list stays empty.
    for (VQ2::GameNode* child = m_background ? m_background->getFirstChild() : nullptr; child;
         child = child->getSibling()) {
        if (auto* button = dynamic_cast<SleeperButton*>(child);
            button && !button->isRemoved() && child->getName().find(SleeperButton::kNamePrefix) != std::string::npos)
            m_characterButtons.push_back(VQ2::SmartPtr<SleeperButton>(button));
    }
    m_playButton = dynamic_cast<VQ2::Button*>(node("BUTTON_PLAY"));
    m_continueButton = dynamic_cast<VQ2::Button*>(node("BUTTON_CONTINUE"));
    m_bonusPlayButton = dynamic_cast<VQ2::Button*>(node("BUTTON_BONUS_PLAY"));
    m_tutorialArrow = node("TUTORIAL_ARROW_SELECTIONSCREEN");
    m_backgroundAlt = node("BACKGROUND_ALT");
    m_regularModeMessage = node("REGULAR_MODE_MESSAGE");

    m_bonusMode = false;
    updateBonusModeButton();
    // Opening in bonus mode swaps the backgrounds at once, with no switch animation. m_bonusMode
    // is set last because it was reset to false above.
    if (m_openInBonusMode) {
        sceneMapShowNode(m_background.get(), false);
        sceneMapShowNode(m_backgroundAlt.get(), true);
        setNodeAlpha(m_backgroundAlt.get(), 1.0f);
        m_bonusMode = true;
    }

    FarwanderPlayer* player = FrontEnd::currentPlayer();
    // findActiveSleeper gives an index from 0, while buttons carry numbers from 1: index 2 belongs
    // to the button whose m_sleeperIndex is 3. A negative result leaves no character selected
    // here.
    const int active = player ? player->findActiveSleeper() : -1;
    if (active >= 0) {
        for (const VQ2::SmartPtr<SleeperButton>& button : m_characterButtons) {
            if (button->m_sleeperIndex != active + 1)
                continue;
            // The empty previous selection keeps this call from being taken for a second click,
            // which would start the level, and from asking about leaving a story. Preloading is
            // skipped because the delayed step at the end of onShow takes care of it.
            selectCharacter(VQ2::SmartPtr<SleeperButton>(), button.get(), true);
            // Must follow selectCharacter, which shows the play button and hides the continue
            // button; done earlier, this swap would be undone.
            if (player->m_sleepers[active].m_sleeperState == kInProgress) {
                sceneMapShowNode(m_playButton.get(), false);
                sceneMapShowNode(m_continueButton.get(), true);
            }
            break;
        }
    }

    int bonus = -1;
    // Finds the first completed sleeper and stops there. With records 1 and 3 completed, counted
    // from 0, bonus becomes 2 and the later one is not looked at.
    for (int i = 0; player && i < player->m_sleepers.size() && bonus < 0; ++i)
        if (player->m_sleepers[i].m_sleeperState == kCompleted)
            bonus = i + 1;
    if (bonus > 0) {
        // The number in the node's name only serves to find the buttons; m_bonusIndex decides the
        // match, so the two need not agree. Missing numbers are passed over.
        for (int n = 1; n <= 16; ++n) {
            auto* button = dynamic_cast<BonusButton*>(node(BonusButton::kNamePrefix + std::to_string(n)));
            if (button && button->m_bonusIndex == bonus) {
                selectBonus(VQ2::SmartPtr<BonusButton>(), button, true);
                break;
            }
        }
    } else {
        FrontEnd::showText(node("BONUS_MODE_MESSAGE"), VQ2::UTF8String(FrontEnd::text("TEXT_BONUS_UNLOCK_LEVELS")));
    }

    SceneObjects::savePlayers();
    // Start values of the intro: onActivate scales the placeholder from 6 down to 1 and fades both
    // messages in from 0. Setting them here keeps the end state from showing first.
    setNodeScale(node("PLACEHOLDER"), 6.0f);
    setNodeAlpha(m_regularModeMessage.get(), 0.0f);
    setNodeAlpha(node("BONUS_MODE_MESSAGE"), 0.0f);
    FrontEnd::startLoading("scenegame");
    // Waits six seconds and then calls preloadSelected, in place of the preloads skipped for the
    // selections restored above.
    if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, std::string()))
        group->add(VQ2::makeModifierDelay(6000))
            ->addAtEnd(VQ2::createModifierFunctionBound2(VQ2::SmartPtr<SceneMap>(this), &SceneMap::preloadSelected));

    inputOn();
    withdrawWaitCursor();
    FrontEnd::unloadSection("scenevignette");
    FrontEnd::unloadSection("sceneselection");
}

void SceneMap::onActivate()
{
    SceneFarwander::onActivate();
    bool playable = false;
    VQ2::VQVector<SleeperButton*> locked;
    for (const VQ2::SmartPtr<SleeperButton>& button : m_characterButtons) {
        button->startBlink();
        // States 1 to 3 count as playable; one such button is enough to prevent an unlock. State 0
        // is a candidate for unlocking when the player has a record for its number.
        playable = playable || (button->m_state >= 1 && button->m_state <= 3);
        // A button of no sleeper stays locked: it is never the one unlocked.
        if (button->m_state == 0 && recordOf(FrontEnd::currentPlayer(), button->m_sleeperIndex))
            locked.push_back(button.get());
    }
    if (!playable) {
        if (!locked.empty()) {
            // Shuffling and taking the first element picks one of the locked characters at random.
            VQ2::shuffleProcessWide(locked);
            SleeperButton* unlocked = locked[0];
            // The unlock moment: the button grows and brightens from dark to white, its record
            // reaches 2, and it is playable (state 2, no banner, enabled).
            unlocked->setState(1);
            // Selects the new character as a click would, with preloading on, so its level starts
            // to load right away.
            selectCharacter(m_selectedCharacter, unlocked, false);
        } else if (m_playButton) {
            m_playButton->setEnabled(false);
        }
    }
    withdrawWaitCursor();

    // The clouds start from the scale the data gives them, without the reset and fade that later
    // rounds use. The last argument tells the regular set from the alternative one, which stands
    // behind another anchor.
    for (const char* cloud : {"NestingCloud4", "NestingCloud3", "NestingCloud2", "NestingCloud1"})
        if (VQ2::GameNode* found = node(cloud))
            animateNestingCloud(found, false, false);
    for (const char* cloud : {"Alt_NestingCloud4", "Alt_NestingCloud3", "Alt_NestingCloud2", "Alt_NestingCloud1"})
        if (VQ2::GameNode* found = node(cloud))
            animateNestingCloud(found, false, true);

    if (VQ2::GameNode* backdrop = node("BACKGROUND_CHAR")) {
        VQ2::ResourceManager* resources = FrontEnd::resources();
        VQ2::SmartPtr<VQ2::ParticleEffect> oval(new VQ2::ParticleEffect(
            resources ? resources->getParticleLibrary("CHARACTER_OVAL", kSceneMapSection) : nullptr));
        oval->setName("CHARACTER_OVAL");
        if (VQ2::GameNode::insertAfter(oval.get(), backdrop)) {
            oval->setScaleX(1.45f);
            // The oval rings the chosen one's portrait: its middle stands on the portrait's.
            if (VQ2::GameNode* portrait = node("CHAR_LG")) {
                // The middle is the average of opposite edges: a portrait from x 400 to 600 puts
                // the oval at x 500. Without a portrait the oval keeps its default place.
                const VQ2::BoxF at = VQ2::GameNode::getScreenBounds(portrait, false);
                oval->setLocation((at.minX + at.maxX) * 0.5f, (at.minY + at.maxY) * 0.5f);
            }
            oval->start();
        }
    }

    VQ2::GameNode* placeholder = node("PLACEHOLDER");
    setNodeScale(placeholder, 6.0f);
    VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, "show characters");
    // Leaving here is done before children's input is switched off; the steps that switch it back
    // on belong to the group, so without one the map would stay unresponsive.
    if (!group)
        return;
    const VQ2::SmartPtr<SceneMap> self(this);
    // The intro's first step runs with the group's first tick, after this frame's input: a click
    // that arrives in this very frame would start a level under the intro and its tutorials.
    childrenInput(false);
    VQ2::ModifierPtr step = group->add(VQ2::createModifierFunctionBound2(self, &SceneMap::childrenInput, false));
    // The zoom takes three seconds. If the placeholder or its settings are missing, step stays the
    // input step and the tutorials follow it directly, so the chain still reaches inputOn.
    if (VQ2::GraphicsSettings* settings = placeholder ? placeholder->getGraphicsSettings() : nullptr)
        step = step->addAtEnd(VQ2::makeModifierScaleFromTo(settings, 6.0f, 1.0f, 3000, 1));
    // Once the zoom is over, the tutorials, the return of input and the one-second fades of the
    // messages start side by side.
    VQ2::ModifierPtr together = step->addAtEnd(VQ2::createModifierFunctionBound2(self, &SceneMap::showTutorials));
    together = together->also(VQ2::createModifierFunctionBound2(self, &SceneMap::inputOn));
    for (VQ2::GameNode* message : {m_regularModeMessage.get(), node("BONUS_MODE_MESSAGE")})
        if (VQ2::GraphicsSettings* settings = message ? message->getGraphicsSettings() : nullptr)
            together->also(VQ2::makeModifierAlphaFromTo(settings, 0.0f, 1.0f, 1000));
}

// One round of an endless loop: grow to scale 1.5, then call this method again with restart set.
// Each round adds a new group to the scene, so the repetition runs through the modifiers and does
// not deepen the call stack. A cloud without graphics settings is not animated.
void SceneMap::animateNestingCloud(VQ2::GameNode* cloud, bool restart, bool alternative)
{
    VQ2::GraphicsSettings* settings = cloud ? cloud->getGraphicsSettings() : nullptr;
    VQ2::ModifierPtr group = settings ? VQ2::addModifierGroupToScene(this, std::string()) : nullptr;
    if (!group)
        return;
    VQ2::ModifierPtr step;
    if (restart) {
        VQ2::GameNode* anchor = node(alternative ? "BACKGROUND_CHAR_ALT" : "CHAR_BANNER");
        // Puts the cloud directly behind its anchor in the sibling order, unless it is there
        // already.
        if (anchor && anchor->getSibling() != cloud) {
            VQ2::GameNode::insertAfter(cloud, anchor);
            cloud->setRemoved(false);
        }
        // The cloud is made invisible before it shrinks to 0.77, so the jump in size is not seen.
        // It fades in over two seconds beside a delay of 7.5 seconds, and the growth is chained
        // after that. The scale has to be set before getScaleX is read below.
        settings->setAlpha(0.0f);
        settings->setScaleUniform(0.77f);
        step = group->add(VQ2::makeModifierAlphaFromTo(settings, 0.0f, 1.0f, 2000));
        step = step->also(VQ2::makeModifierDelay(7500));
    }
    const float from = settings->getScaleX();
    // Keeps the growth speed equal whatever the starting scale: the full way from 0.77 to 1.5 is
    // 0.73 and takes about 15000 ms, while a cloud starting at 1.135 has half the way left and
    // takes about 7500 ms. At 1.5 or more the duration is 0, which avoids a negative time.
    const int duration = from < 1.5f ? static_cast<int>((1.5f - from) / 0.73f * 15000.0f) : 0;
    VQ2::ModifierPtr grow = VQ2::makeModifierScaleFromTo(settings, from, 1.5f, duration, 2);
    step = step ? step->addAtEnd(grow) : group->add(grow);
    // Weak pointers keep the waiting step from holding the map or the cloud alive. If either is
    // gone when the growth ends, no further round starts and the loop ends.
    const VQ2::WeakPtr<VQ2::GameNode> weakCloud(cloud);
    const VQ2::WeakPtr<VQ2::GameNode> weakMap(this);
    step->addAtEnd(VQ2::makeModifierFunction(VQ2::SmartPtr<VQ2::GameNode>(), [weakCloud, weakMap, alternative] {
        VQ2::SmartPtr<VQ2::GameNode> map = weakMap.lock();
        VQ2::SmartPtr<VQ2::GameNode> live = weakCloud.lock();
        if (auto* scene = dynamic_cast<SceneMap*>(map.get()); scene && live)
            scene->animateNestingCloud(live.get(), true, alternative);
    }));
}

// Ends in one of three ways: the same button starts the level, a story in progress opens a
// question and changes nothing visible yet, and otherwise the selection moves. previous is a copy,
// so it still names the old button after m_selectedCharacter is overwritten. skipPreload affects
// only the last case.
void SceneMap::selectCharacter(VQ2::SmartPtr<SleeperButton> previous, SleeperButton* clicked, bool skipPreload)
{
    if (!clicked)
        return;
    if (clicked == previous.get()) {
        handleEvent("BUTTON_PLAY", nullptr);
        return;
    }
    FarwanderPlayer* player = FrontEnd::currentPlayer();
    // Without a previous button or a record for it, before is null and the question is skipped.
    const FarwanderPlayer::SleeperData* before = previous ? recordOf(player, previous->m_sleeperIndex) : nullptr;
    if (before && before->m_sleeperState == kInProgress) {
        // Leaving a story under way is asked first; the selection stays until the answer.
        m_pendingCharacter = clicked;
        VQ2::Scene* scene = FrontEnd::currentScene();
        auto* question =
            dynamic_cast<DialogYesNo*>(scene ? scene->createDialogByName("DIALOG_EXIT_STORYMODE") : nullptr);
        if (!question) {
            VQ2::logFormat("SceneMap: no question DIALOG_EXIT_STORYMODE; the selection stays\n");
            return;
        }
        question->bindControls();
        // The dialog's handler holds the map weakly, so an answer that comes after the map is gone
        // does nothing.
        const VQ2::WeakPtr<VQ2::GameNode> weakMap(this);
        question->setAnswerHandler(
            [weakMap](VQ2::BaseObject*, VQ2::BaseObject*) {
                VQ2::SmartPtr<VQ2::GameNode> map = weakMap.lock();
                if (auto* scene = dynamic_cast<SceneMap*>(map.get()))
                    scene->confirmExitStoryMode();
            },
            scene);
        scene->showDialog(question);
        return;
    }

    // The picture nodes are named after the sleeper's number, such as "3_CHAR" for sleeper 3. The
    // old one is hidden before the new one is shown, and the groups of the former selection are
    // let go before the new level is preloaded.
    if (previous)
        sceneMapShowNode(node(std::to_string(previous->m_sleeperIndex) + "_CHAR"), false);
    unloadGroups();
    sceneMapShowNode(node(std::to_string(clicked->m_sleeperIndex) + "_CHAR"), true);
    FrontEnd::showText(node("BANNER_LABEL"), VQ2::UTF8String(FrontEnd::text(clicked->m_sleeperName)));
    FrontEnd::showText(m_regularModeMessage.get(), VQ2::UTF8String(FrontEnd::text(clicked->m_description)));
    m_selectedCharacter = clicked;
    // Every completed selection returns to the play button and hides the continue button; onShow
    // swaps them again for a story in progress.
    if (m_playButton) {
        m_playButton->setEnabled(true);
        m_playButton->setVisible(true);
    }
    sceneMapShowNode(m_continueButton.get(), false);
    FrontEnd::playSound("SOUND_CHANGECHARACTER", kSceneMapSection);
    if (!skipPreload && m_playButton && m_playButton->isEnabled())
        preloadLevel(clicked->m_sleeperIndex);
}

// Works like selectCharacter but never asks a question, since choosing a bonus level leaves the
// story records alone. The pictures are named after the bonus number, such as "3_BONUS".
void SceneMap::selectBonus(VQ2::SmartPtr<BonusButton> previous, BonusButton* clicked, bool skipPreload)
{
    if (!clicked)
        return;
    if (clicked == previous.get()) {
        handleEvent("BUTTON_BONUS_PLAY", nullptr);
        return;
    }
    if (previous)
        sceneMapShowNode(node(std::to_string(previous->m_bonusIndex) + "_BONUS"), false);
    unloadGroups();
    sceneMapShowNode(node(std::to_string(clicked->m_bonusIndex) + "_BONUS"), true);
    m_selectedBonus = clicked;
    if (m_bonusPlayButton)
        m_bonusPlayButton->setEnabled(true);
    FrontEnd::playSound("SOUND_CHANGECHARACTER", kSceneMapSection);
    if (!skipPreload && m_bonusPlayButton && m_bonusPlayButton->isEnabled())
        preloadLevel(clicked->m_bonusIndex);
}

void SceneMap::confirmExitStoryMode()
{
    VQ2::Scene* scene = FrontEnd::currentScene();
    if (auto* question = dynamic_cast<DialogFarwander*>(scene ? scene->getDialog("DIALOG_EXIT_STORYMODE") : nullptr))
        question->hideWithFade();
    const VQ2::SmartPtr<SleeperButton> previous = m_selectedCharacter;
    FarwanderPlayer* player = FrontEnd::currentPlayer();
    if (player) {
        if (FarwanderPlayer::SleeperData* record = previous ? recordOf(player, previous->m_sleeperIndex) : nullptr) {
            // The record must leave kInProgress before selectCharacter is called below; otherwise
            // that call would find the story still under way and open the same question again.
            record->m_sleeperState = 2;
            record->m_levelsCompleted = 0;
        }
        player->m_locationLog.clear();
        // Needs the old m_curLocation, so it has to run before the location is set to 0.
        player->resetLocationItems(player->m_curLocation);
        player->m_curLocation = 0;
        player->m_curStage = 0;
        SceneObjects::savePlayers();
    }
    if (previous)
        previous->setState(2);
    // Completes the selection that the question interrupted. If no button is pending,
    // selectCharacter returns at once and the old selection stays.
    selectCharacter(previous, m_pendingCharacter.get(), false);
}

void SceneMap::startStory()
{
    if (!m_selectedCharacter)
        return;
    // The location is checked before the sound, the cursor and the changes to the player, so an
    // unknown one leaves the saved state untouched. It serves the check and the log; startLevel is
    // given the button's own start level and picks the location itself.
    const std::string location = levelToPlay(m_selectedCharacter->m_startLevel, false);
    if (FarwanderPlayer::locationNumberOf(location) < 1) {
        VQ2::logFormat("SceneMap: '%s' is no location of the game; the level is not started\n", location.c_str());
        return;
    }
    FrontEnd::playSound("SOUND_MAP_CLICKPLAY", kSceneMapSection);
    activateWaitCursor();
    if (FarwanderPlayer* player = FrontEnd::currentPlayer()) {
        player->m_curStage = m_selectedCharacter->m_sleeperIndex;
        // Raises a new story to in progress but never lowers a record: replaying a completed
        // sleeper keeps state 5, which onShow needs to find the bonus level.
        if (FarwanderPlayer::SleeperData* record = recordOf(player, m_selectedCharacter->m_sleeperIndex))
            if (record->m_sleeperState < kInProgress)
                record->m_sleeperState = kInProgress;
    }
    SceneObjects::savePlayers();
    if (m_tutorialArrow && m_tutorialArrow->isVisible())
        callLua("hideTutorialArrow", m_tutorialArrow.get());
    sceneMapShowNode(m_regularModeMessage.get(), false);
    startLevel(m_selectedCharacter->m_startLevel, false);
}

// Checks the button's start level directly, because a bonus level does not continue the story's
// current location. Unlike startStory it leaves the player's stage and records alone and saves
// nothing.
void SceneMap::startBonus()
{
    if (!m_selectedBonus)
        return;
    if (FarwanderPlayer::locationNumberOf(m_selectedBonus->m_startLevel) < 1) {
        VQ2::logFormat("SceneMap: '%s' is no location of the game; the level is not started\n",
                       m_selectedBonus->m_startLevel.c_str());
        return;
    }
    FrontEnd::playSound("SOUND_MAP_CLICKPLAY", kSceneMapSection);
    sceneMapShowNode(node("BONUS_MODE_MESSAGE"), false);
    startLevel(m_selectedBonus->m_startLevel, true);
}

void SceneMap::handleEvent(const std::string& command, void*)
{
    // Button commands are matched by a part of the name, so "BUTTON_PLAY" may stand anywhere in
    // the command; the other commands must match exactly. The branches are tried in order and the
    // first match wins; a command that fits none is ignored.
    auto has = [&command](const char* part) { return command.find(part) != std::string::npos; };
    if (command == "ButtonBack") {
        FrontEnd::startLoading("shared_selection_map");
        VQ2::SceneManager* manager = FrontEnd::sceneManager();
        VQ2::Scene* menu = manager ? manager->createSceneByClass("SCENE_SELECTION", std::string()) : nullptr;
        FrontEnd::startLoading("sceneselection");
        // If the menu cannot be made, no transition is set and the map stays the current scene.
        if (menu) {
            manager->setTransition("TRANSITION_DEFAULT");
            manager->setPendingScene(menu);
        }
    } else if (command == "BUTTON_BONUS_MODE" || command == "BUTTON_STORY") {
        FrontEnd::playSound("SOUND_MAP_TOGGLEALTBONUSSCREEN", kSceneMapSection);
        switchMode();
    } else if (command == "startBonusButtonTwinkling") {
        auto* button = dynamic_cast<VQ2::Button*>(node("BUTTON_BONUS_MODE"));
        if (button && button->isEnabled())
            callLua("doBonusButtonBurst", this, button);
    } else if (has("BUTTON_PLAY") || has("BUTTON_CONTINUE")) {
        startStory();
    } else if (has("BUTTON_BONUS_PLAY")) {
        startBonus();
    } else if (has(SleeperButton::kNamePrefix)) {
        // The whole command is used as the node's name, so a command that merely contains the
        // prefix but names no sleeper button ends here.
        auto* clicked = dynamic_cast<SleeperButton*>(node(command));
        if (!clicked)
            return;
        selectCharacter(m_selectedCharacter, clicked, false);
        FarwanderPlayer* player = FrontEnd::currentPlayer();
        // Tutorial numbers start at 1 and the seen flags at 0, so tutorial 3 is flag 2. While it
        // is unseen and the arrow is showing, the first choice of a character drops input and
        // sends "ShowInitialTutorial" back to this method two seconds later, leaving time to see
        // the new selection.
        if (player && !player->m_tutorialsSeen[kSelectionTutorial - 1] && m_tutorialArrow &&
            m_tutorialArrow->isVisible()) {
            dropInput();
            if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, std::string()))
                group->add(VQ2::makeModifierDelay(2000))
                    ->addAtEnd(VQ2::makeModifierLuaSendCommand(VQ2::SmartPtr<VQ2::GameNode>(this),
                                                               VQ2::UTF8String("ShowInitialTutorial"), nullptr));
        }
    } else if (has(BonusButton::kNamePrefix)) {
        if (auto* clicked = dynamic_cast<BonusButton*>(node(command)))
            selectBonus(m_selectedBonus, clicked, false);
    } else if (command == "ShowInitialTutorial") {
        showSelectionTutorial();
    } else if (command == "showSecondTutorialArrow") {
        pointTutorialArrow();
    } else if (command == "turnOffWaitCursor") {
        withdrawWaitCursor();
    } else if (command == "showBonusModeTutorial") {
        showBonusModeTutorial();
    }
}

void SceneMap::onHide()
{
    callLua("stopBonusButtonBursting");
    // startStory puts the wait cursor up and does not take it down itself, so leaving the map
    // withdraws it; if it is already down, nothing happens.
    withdrawWaitCursor();
    FrontEnd::unloadSection(kSceneMapSection);
    SceneFarwander::onHide();
}

VQ2::LuaVar SceneMap::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<SceneFarwander>(state, "SceneMap", "SceneFarwander");
}
