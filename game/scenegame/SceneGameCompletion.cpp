// A finished level and what completes it: the level-complete texts and the way on, the reveal of
// a start level's normal form, the scoring dialog, the flashback score, the end of a sleeper's
// dream and the chase that ends the game.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameScript.h"
#include "scenegame/SceneGameSupport.h"

#include "app/Application.h"
#include "app/DataManager.h"
#include "core/Log.h"
#include "dialogs/DialogFarwander.h"
#include "gui/Label.h"
#include "gui/SceneManager.h"
#include "highscores/HighScoreManager.h"
#include "highscores/OnlineHighscoreSubmit.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderGameSettings.h"
#include "profile/FarwanderPlayer.h"
#include "profile/FarwanderScoreEntry.h"
#include "render/BitmapFont.h"
#include "resources/BasicProperties.h"
#include "resources/ResourceManager.h"
#include "resources/Sound.h"
#include "resources/SoundManager.h"
#include "resources/SoundStream.h"
#include "scene/AnimTree.h"
#include "scene/AnimationDescription.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierFunction.h"
#include "scene/ParticleEffect.h"
#include "scene/Sprite.h"
#include "scenes/Portal.h"
#include "script/LuaCall.h"
#include "script/LuaState.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using SceneGameSupport::resourceManager;
using SceneGameSupport::sceneManager;

constexpr int kPortalDelayMs = 700;
constexpr int kTextFadeInMs = 300;
constexpr int kTextHoldMs = 2000;
constexpr int kTextFadeOutMs = 2500;
// Of each curtain this much stays on screen when it opens.
constexpr float kCurtainLeftOnScreen = 30.0f;
// Upper limit for the item count that goes into the flashback score.
constexpr int kMaxScoredItems = 4000;
// Puts the items above the run time: 12 items and a run time of 345678 give 12345678. The order by
// items holds as long as the run time stays below one million.
constexpr int64_t kItemsScoreFactor = 1000000;
// The local table of the flashback results, and how many it keeps.
constexpr const char* kFlashbackTable = "0";
constexpr int kFlashbackTableEntries = 10;
constexpr int kDreamWokenState = 4;
constexpr int kChaseSteps = 5;
constexpr int kChaseStepMs = 4500;
constexpr int kChaseMusicFadeMs = 500;
constexpr int kShadowSoundDelayMs = 500;

VQ2::Application* application()
{
    return VQ2::getApplication();
}

// Gives an empty string when there is no application or no property set, so callers need no check
// of their own.
std::string completionText(const std::string& key)
{
    VQ2::Application* app = application();
    const std::shared_ptr<VQ2::BasicProperties> texts =
        app ? app->getBasicProperties() : std::shared_ptr<VQ2::BasicProperties>();
    return texts ? texts->getString(key) : std::string();
}

void playSound(const char* name, const char* section)
{
    VQ2::ResourceManager* manager = resourceManager();
    if (std::shared_ptr<VQ2::Sound> sound = manager ? manager->getSound(name, section) : nullptr)
        sound->play(1.0f, 0.0f, 1.0f, false);
}

void savePlayers()
{
    VQ2::Application* app = application();
    if (VQ2::PlayerManager* players = app ? app->getPlayerManager() : nullptr)
        players->save();
}

// Settings that are missing or of another type count as switched off.
bool completionOnlineScores()
{
    VQ2::Application* app = application();
    const auto* settings = app ? dynamic_cast<const FarwanderGameSettings*>(app->getGameSettings()) : nullptr;
    return settings && settings->getOnlineScores();
}

// Folds "no application", "no sound manager" and "not running" into one null, so callers need a
// single test.
VQ2::SoundManager* completionRunningSound()
{
    VQ2::Application* app = application();
    VQ2::SoundManager* sound = app ? app->getSoundManager() : nullptr;
    return sound && sound->isRunning() ? sound : nullptr;
}

// The music cross-fades to the stream of the section "music"; nothing without sound or stream.
void crossFadeTo(const char* stream, int fadeOutMs, int fadeInMs, int delayMs, int mode)
{
    VQ2::SoundManager* sound = completionRunningSound();
    VQ2::ResourceManager* manager = resourceManager();
    if (!sound || !manager)
        return;
    if (auto music = manager->getPayload<VQ2::SoundStream>(stream, "music"))
        sound->crossFadeMusic(music, fadeOutMs, 1.0f, fadeInMs, delayMs, mode);
}

// A new group on the current scene; on this scene when there is no current one.
VQ2::ModifierPtr currentSceneGroup(SceneGame* scene, const std::string& name)
{
    VQ2::ModifierPtr group = VQ2::addModifierGroupToCurrentScene(name);
    return group ? group : VQ2::addModifierGroupToScene(scene, name);
}

// The effect is created even when its library cannot be found, so the result is never null and
// callers use it unchecked.
VQ2::SmartPtr<VQ2::ParticleEffect> makeEffect(const char* library)
{
    VQ2::ResourceManager* manager = resourceManager();
    std::shared_ptr<VQ2::ParticleLibrary> made =
        manager ? manager->getParticleLibrary(library, "scenegame") : std::shared_ptr<VQ2::ParticleLibrary>();
    VQ2::SmartPtr<VQ2::ParticleEffect> effect(new VQ2::ParticleEffect(made));
    effect->setName(library);
    return effect;
}

// May return null, and the node may be of another type than the caller expects; both callers cast
// it to a sprite and test the result.
VQ2::SmartPtr<VQ2::GameNode> fromBlueprint(const std::string& name)
{
    VQ2::Application* app = application();
    VQ2::DataManager* data = app ? app->getDataManager() : nullptr;
    return data ? data->createFromBlueprint(name) : VQ2::SmartPtr<VQ2::GameNode>();
}

// Calls the Lua global with the two objects; false when it is missing or raises an error.
bool callSucceeds(const std::string& name, VQ2::LuaObject* first, VQ2::LuaObject* second)
{
    VQ2::Application* app = application();
    VQ2::LuaState* state = app ? app->getLuaState() : nullptr;
    lua_State* lua = state ? state->rawState() : nullptr;
    // A missing function is turned away without a log line; only an error raised while it runs is
    // logged.
    if (!lua || !SceneScript::global(name).isCallable())
        return false;
    // The saved height lets lua_settop clear whatever is left at the end. After a failed call that
    // is the error message, so it must be logged before the stack is reset.
    const int top = lua_gettop(lua);
    lua_getglobal(lua, name.c_str());
    VQ2::pushLuaObject(lua, first);
    VQ2::pushLuaObject(lua, second);
    const bool ran = lua_pcall(lua, 2, 0, 0) == 0;
    if (!ran)
        VQ2::logFormat("The script function %s failed: %s\n", name.c_str(),
                       lua_isstring(lua, -1) ? lua_tostring(lua, -1) : "?");
    lua_settop(lua, top);
    return ran;
}

// The flashback results' local table, made (empty, ten entries) when missing.
VQ2::HighScoreTablePtr flashbackTable(VQ2::HighScoreManager& scores)
{
    VQ2::HighScoreTablePtr table = scores.getTable(kFlashbackTable);
    // The new table is also put into the manager's map, so that later lookups find it and saving
    // the scores can include it.
    if (!table) {
        table = std::make_shared<VQ2::HighScoreTable>();
        table->lastScore = -1;
        table->maxEntries = kFlashbackTableEntries;
        scores.getTables()[kFlashbackTable] = table;
    }
    return table;
}

void completionShowNode(VQ2::GameNode* node, bool shown)
{
    if (node)
        node->setVisible(shown);
}

} // namespace

// An ordinary level shows its texts and goes on after a short delay. A sleeper's start level is
// first swapped for its normal form, and then either the script's reveal runs or revealComplete is
// called at once.
void SceneGame::levelComplete()
{
    // Presses on the location stay without effect until continueAfterPortalDelay turns clicks on
    // again.
    m_clicksEnabled = false;
    activateCursor(m_waitCursor);
    if (!isSleeperStartLevel()) {
        VQ2::addModifierGroupToScene(this, "AnimateLevelComplete");
        showLevelCompleteText();
        // This 700 ms wait is much shorter than the 4800 ms the texts take, so the level is
        // populated while they are still on screen.
        if (VQ2::ModifierPtr group = currentSceneGroup(this, "portal delay"))
            group->add(VQ2::makeModifierDelay(kPortalDelayMs))
                ->addAtEnd(SceneScript::makeMemberCallModifier(nullptr, this, &SceneGame::continueAfterPortalDelay));
        return;
    }

    // The start level turns into its normal form.
    const std::string name = locationName(m_locationNumber);
    VQ2::SmartPtr<VQ2::GameNode> made = fromBlueprint(name);
    // A blueprint that yields nothing and one that yields something other than a sprite are
    // treated alike: both leave this null.
    NodePtr normal = dynamic_cast<VQ2::Sprite*>(made.get()) ? made : NodePtr();
    if (!normal) {
        VQ2::logFormat("The play scene has no blueprint %s to reveal; the level goes on\n", name.c_str());
        revealComplete();
        return;
    }
    normal->setName(name);
    // The normal form becomes a sibling just ahead of the old root, which is not removed here
    // because the reveal script still works on it.
    if (m_locationRoot)
        VQ2::GameNode::insertBefore(normal.get(), m_locationRoot.get());
    else
        VQ2::GameNode::addChild(normal.get(), this);
    // Both lists still refer to the form being replaced. They are emptied before gatherPortals
    // goes through the new content.
    m_portals.clear();
    m_portalCandidates.clear();
    // Holds on to the old form once m_locationRoot points to the new one; REVEAL_TERROR receives
    // it below.
    const NodePtr alternate = m_locationRoot;
    m_locationRoot = normal;

    VQ2::GameNode* content = normal->getFirstChild();
    gatherLevelItems(content);
    // Cleared after the gathering, not before: the level is already finished, so nothing found in
    // the normal form may remain to be searched for.
    m_itemsLeft.clear();
    m_sleeperItems.clear();
    hideFindableItems(content);
    if (m_locationNumber == kStageLocation) {
        // Slides the curtain outwards by its width less 30. A left curtain 400 wide at x 0 ends at
        // -370, with 30 still showing; the right one moves the same way to the other side.
        if (auto* left = dynamic_cast<VQ2::Sprite*>(findChild("37leftcurtain", true)))
            left->setX(left->getX() - (left->getWidth() - kCurtainLeftOnScreen));
        if (auto* right = dynamic_cast<VQ2::Sprite*>(findChild("38rightcurtain", true)))
            right->setX(right->getX() + (right->getWidth() - kCurtainLeftOnScreen));
    }
    gatherPortals(content);
    playAlternateToNormalEffect(this);
    // The old form goes in as first argument and the scene as second. False covers both a missing
    // function and one that failed.
    const bool revealing = callSucceeds("REVEAL_TERROR", alternate.get(), this);
    playSound("SOUND_REVEAL_LOCATION", "scenegame");
    // Without the script's reveal nothing would ever end it: the level goes on at once.
    if (!revealing)
        revealComplete();
}

void SceneGame::playAlternateToNormalEffect(VQ2::GameNode* node)
{
    if (!node)
        return;
    VQ2::SmartPtr<VQ2::ParticleEffect> effect = makeEffect("PARTICLE_ALTERNATETONORMAL");
    effect->setLocation(512.0f, 384.0f);
    VQ2::GameNode::addChild(effect.get(), node);
    effect->start();
}

// The cloud decides for all: if it is missing, the other two texts are not shown either.
void SceneGame::showLevelCompleteText()
{
    VQ2::GameNode* cloud = findChild("LEVEL_COMPLETE_CLOUD", true);
    if (!cloud)
        return;
    VQ2::ModifierPtr group = currentSceneGroup(this, "level complete text1");
    for (VQ2::GameNode* node : {cloud, findChild("CLICK_PORTAL", true), findChild("LEVEL_COMPLETE", true)}) {
        if (!node)
            continue;
        node->setVisible(true);
        VQ2::GraphicsSettings* look = node->getGraphicsSettings();
        // Without a group or graphics settings the node is still made visible, but it neither
        // fades in nor out.
        if (!group || !look)
            continue;
        // Each node gets its own chain of fade in, hold and fade out: 300 + 2000 + 2500 = 4800 ms.
        // At the end its alpha is 0, though it is still marked visible.
        group->add(VQ2::makeModifierAlphaFromTo(look, 0.0f, 1.0f, kTextFadeInMs))
            ->addAtEnd(VQ2::makeModifierDelay(kTextHoldMs))
            ->addAtEnd(VQ2::makeModifierAlphaFromTo(look, 1.0f, 0.0f, kTextFadeOutMs));
    }
}

// Both ways out of levelComplete meet here. The wormholes are hidden before populateLevel, so that
// nothing it shows is hidden again.
void SceneGame::continueAfterPortalDelay()
{
    stopTimerBlink();
    m_clicksEnabled = true;
    hideWormholes();
    populateLevel(false);
}

// Shows the texts itself because levelComplete leaves them out on a start level, then goes on
// without the portal delay.
void SceneGame::revealComplete()
{
    showLevelCompleteText();
    continueAfterPortalDelay();
}

void SceneGame::openScoringDialog()
{
    withdrawCursor(m_waitCursor);
    if (FarwanderPlayer* player = profile()) {
        // The profile is changed and saved before the dialog is created, so the stored state does
        // not depend on what happens in it.
        player->m_curLocation = 0;
        player->setLastLocationName(m_locationNumber);
        savePlayers();
    }
    if (VQ2::Dialog* scoring = createDialogByName("DIALOG_SCORING"))
        showDialog(scoring);
    // Undoes the input switch-off that a press on a portal leaves behind; otherwise the scene and
    // its children would stay deaf.
    selfInputActive = true;
    setChildrenInputActive(true);
    stopAmbient();
    crossFadeTo("MUSIC_SCORINGDLG_LOOP", 300, 300, 100, VQ2::SoundManager::kModeLoop);
}

// The limit is written back to the member, not just applied to the result. A count of -1 reads as
// 4294967295 when unsigned and so also becomes 4000.
int64_t SceneGame::flashbackScore()
{
    // Compared unsigned: a count below zero is clamped too.
    if (static_cast<uint32_t>(m_flashbackItemsFound) > static_cast<uint32_t>(kMaxScoredItems))
        m_flashbackItemsFound = kMaxScoredItems;
    // Needs 64 bits: at the limit the items alone give 4,000,000,000, more than a signed 32-bit
    // integer holds.
    return static_cast<int64_t>(m_flashbackItemsFound) * kItemsScoreFactor + m_runTime;
}

void SceneGame::submitFlashbackScore()
{
    VQ2::Application* app = application();
    VQ2::HighScoreManager* scores = app ? app->getHighScoreManager() : nullptr;
    if (!scores)
        return;
    // A missing profile does not stop the submission; the entry then carries an empty name.
    const FarwanderPlayer* player = profile();
    auto entry = std::make_shared<FarwanderScoreEntry>(scores->getUid(), player ? player->getName() : VQ2::UTF8String(),
                                                       flashbackScore());
    // Only the online submission depends on the setting; the local table always keeps the run.
    if (completionOnlineScores()) {
        if (std::shared_ptr<VQ2::OnlineHighscoreSubmit> request =
                scores->submitScore(completionText("HIGHSCORE_SUBMIT_URL"), *entry))
            request->start();
    }
    // The same entry goes online and into the local table. Saving comes after adding, or this run
    // would be missing from what is stored.
    flashbackTable(*scores)->addEntry(entry);
    scores->save();
}

// Marks the current dream as woken, then either starts the chase, if that was the last one needed,
// or returns to the map.
void SceneGame::playEndVignette(VQ2::Dialog* dialog)
{
    FarwanderPlayer* player = profile();
    if (player) {
        // Stages count from 1, and zero or less is taken as 1. Stage 3 uses index 2; a stage
        // beyond the list changes no sleeper.
        const int stage = player->m_curStage > 0 ? player->m_curStage : 1;
        if (stage <= player->m_sleepers.size()) {
            int& state = player->m_sleepers[stage - 1].m_sleeperState;
            // The state can only rise: 2 becomes 4, while 5 stays 5.
            state = std::max(state, kDreamWokenState);
        }
        // The next dream's summary shows only its own places.
        player->m_locationLog.clear();
    }

    // Asked after the update above, so the dream just finished counts. Without a profile the way
    // leads to the map.
    if (player && player->allSleepersFromState4()) {
        crossFadeTo("MUSIC_ENDVIGNETTE_LOOP", 600, 600, 0, VQ2::SoundManager::kModeOnce);
        if (auto* closing = dynamic_cast<DialogFarwander*>(dialog))
            closing->hideWithFade();
        m_wormholeEffects.clear();
        m_wormholeEffects.push_back(makeEffect("PARTICLE_PORTAL_POISONED"));
        // While this is set, pointer moves no longer look for wormholes, and isOnWormhole ignores
        // the effects' boxes.
        m_endGameVignettePlaying = true;
        // Must be set before playChaseSequence, which takes one off at once: the first step runs
        // with 4 left.
        m_chaseStepsLeft = kChaseSteps;
        playChaseSequence();
    } else {
        gotoMap();
    }
    // Placed after both branches so that the new sleeper state and the emptied log are stored
    // either way.
    savePlayers();
}

// Queues one step of the chase: populate the location, wait 4500 ms, move on. The counter drops
// even if no group can be made.
void SceneGame::playChaseSequence()
{
    --m_chaseStepsLeft;
    VQ2::ModifierPtr group = currentSceneGroup(this, "chase sequence");
    if (!group)
        return;
    // populateLevel is itself the first link of the chain, so the wait begins only after the
    // location has been filled.
    group->add(SceneScript::makeMemberCallModifier(nullptr, this, &SceneGame::populateLevel, true))
        ->addAtEnd(VQ2::makeModifierDelay(kChaseStepMs))
        ->addAtEnd(SceneScript::makeMemberCallModifier(nullptr, this, &SceneGame::continueChase));
}

void SceneGame::continueChase()
{
    transitionToLocation(0);
}

// Dresses the location for one chase step: it hides the usual clouds and item list, adds text,
// figure, portal effect and skirt, then hands them to two script functions.
void SceneGame::populateChaseStep()
{
    // May be null; the wormhole position further down then falls back to a fixed point.
    Portal* portal = m_portalCandidates.empty() ? nullptr : m_portalCandidates[0];
    if (portal)
        setupWormholes(portal);
    for (const char* name : {"cloud_1_1", "cloud_1_2", "cloud_2_1", "cloud_2_2", "cloud_3_1", "cloud_3_2",
                             "GROUPED_ITEMS"})
        completionShowNode(findChild(name, true), false);
    for (VQ2::Label* label : m_itemListLabels)
        completionShowNode(label, false);

    VQ2::ResourceManager* manager = resourceManager();
    VQ2::SmartPtr<VQ2::Sprite> textBack(new VQ2::Sprite(
        0.0f, 577.0f,
        manager ? manager->getImage("IMAGE_CHASE_SEQUENCE_TEXT_BACK", "scenevignette") : std::shared_ptr<VQ2::Image>()));

    m_chaseText = VQ2::SmartPtr<VQ2::Label>(new VQ2::Label(512.0f, 700.0f));
    if (manager)
        m_chaseText->setFontRef(manager->getFont("FONT_TEXT_LARGE_Silent30", "default"));
    // The number goes up with each step, so each shows the next text: 1 gives TEXT_VIGNETTE_13_1,
    // the following step TEXT_VIGNETTE_13_2.
    m_chaseText->setText(VQ2::UTF8String(completionText("TEXT_VIGNETTE_13_" + std::to_string(m_chaseTextNumber))));
    ++m_chaseTextNumber;
    m_chaseText->setAnchorKind(4);
    m_chaseText->setAlpha(1.0f);
    m_chaseText->setLineHeight(40.0f);

    m_shadowyFigure = findChild("SHADOWY_FIGURE", true);
    VQ2::SmartPtr<VQ2::ParticleEffect> effect = makeEffect("PARTICLE_CHASEPORTAL");
    m_shadowPortalEffect = effect.get();

    VQ2::SmartPtr<VQ2::GameNode> skirtMade = fromBlueprint("DREAMSKIRT_BLUEPRINT");
    // Null when the blueprint is missing or not a sprite; tinting and attaching are then skipped.
    VQ2::SmartPtr<VQ2::Sprite> skirt(dynamic_cast<VQ2::Sprite*>(skirtMade.get()));
    if (skirt) {
        for (const char* corner : {"SKIRT_TL", "SKIRT_TR", "SKIRT_BL", "SKIRT_BR"}) {
            auto* part = dynamic_cast<VQ2::Sprite*>(skirt->findChild(corner, true));
            if (!part)
                continue;
            VQ2::Color grey = part->getColor();
            // Opaque dark grey, with red, green and blue all at 0x45, or 69 of 255.
            grey.setARGB(0xFF454545u);
            part->setColorRGB(grey);
        }
    }

    // Root, figure, effect, text back, label: each goes right after the root.
    VQ2::GameNode* root = m_locationRoot.get();
    // Listed back to front: each insertion pushes the earlier ones away from the root, so the
    // figure, inserted last, ends up next to it. Without a root they become children of the scene
    // in the listed order.
    for (VQ2::GameNode* node : {static_cast<VQ2::GameNode*>(m_chaseText.get()),
                                static_cast<VQ2::GameNode*>(textBack.get()),
                                static_cast<VQ2::GameNode*>(effect.get()), m_shadowyFigure}) {
        if (!node)
            continue;
        if (root)
            VQ2::GameNode::insertAfter(node, root);
        else
            VQ2::GameNode::addChild(node, this);
    }
    // Unlike the other nodes, the skirt becomes a child of the root, not a sibling.
    if (skirt && root)
        VQ2::GameNode::addChild(skirt.get(), root);

    // The effect's place and the target given to the script both come from this point, so the
    // figure and the visible portal agree.
    const VQ2::PointF wormhole = portal ? SceneGameSupport::screenCentreOf(portal) : VQ2::PointF(512.0f, 384.0f);
    effect->setLocation(wormhole.x, wormhole.y);
    effect->setVisible(true);
    if (m_shadowyFigure) {
        m_shadowyFigure->setLocation(430.0f, 505.0f);
        m_shadowyFigure->setVisible(true);
    }
    textBack->setAlpha(0.0f);
    textBack->setVisible(true);
    m_chaseText->setVisible(true);
    effect->start();

    if (VQ2::SoundManager* sound = completionRunningSound()) {
        const std::shared_ptr<VQ2::SoundStream>& music = sound->getCurrentStream();
        // Fades from the stream's present volume, not from full, so the music does not jump when a
        // fade was already under way.
        if (music && music->isOpen())
            sound->fadeMusic(kChaseMusicFadeMs, music->fadeVolume, 0.0f);
    }
    // The sound follows half a second later through a modifier chain, so this method does not
    // wait. The lambda captures nothing and does not rely on the scene.
    if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, std::string()))
        group->add(VQ2::makeModifierDelay(kShadowSoundDelayMs))
            ->addAtEnd(VQ2::makeModifierFunction(VQ2::SmartPtr<VQ2::GameNode>(),
                                                 [] { playSound("SOUND_SHADOWY_FIGURE", "scenegame"); }));

    // Called last, when the nodes are placed and visible. The figure and the skirt may be null
    // here, so the script has to cope with either being absent.
    SceneScript::callGlobal("jumpShadowyFigureThroughSpecificWormhole", static_cast<VQ2::LuaObject*>(m_shadowyFigure),
                            static_cast<VQ2::LuaObject*>(effect.get()), static_cast<double>(wormhole.x),
                            static_cast<double>(wormhole.y), static_cast<VQ2::LuaObject*>(skirt.get()));
    SceneScript::callGlobal("fadeOutChaseSequenceText", static_cast<VQ2::LuaObject*>(textBack.get()),
                            static_cast<VQ2::LuaObject*>(m_chaseText.get()));
}
