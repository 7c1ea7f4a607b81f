#include "scenes/SceneTransitionMap.h"
#include "scenes/SceneMap.h"

#include "app/Application.h"
#include "core/PropertyNode.h"
#include "dialogs/iPlayScene.h"
#include "render/GraphicsSettings.h"
#include "resources/ResourceManager.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierFunction.h"
#include "scene/ModifierLocationLine.h"
#include "scene/ModifierScale.h"
#include "scene/Sprite.h"
#include "scenes/GameLoading.h"
#include "scenes/SceneSelection.h"

#include <algorithm>

namespace VQ2 {

namespace {

// Curves of the moves and scales.
constexpr int kEaseOut = 1;
constexpr int kEaseInOut = 2;

GraphicsSettings* settingsOf(GameNode* node)
{
    return node ? node->getGraphicsSettings() : nullptr;
}

} // namespace

SceneTransitionMap::SceneTransitionMap(SceneManager* owner) : SceneTransition(owner)
{
    setLuaClass("SceneTransitionMap");
}

SceneTransitionMap::~SceneTransitionMap()
{
    m_leavingScene.reset();
}

void SceneTransitionMap::loadFromProperties(const PropertyNode* node)
{
    if (!node)
        return;
    SceneTransition::loadFromProperties(node);
    readMilliseconds(*node, "time", m_time);
}

void SceneTransitionMap::set(const LuaVar& table)
{
    SceneTransition::set(table);
    if (table.isTable())
        table.readIntField("time", m_time);
}

bool SceneTransitionMap::leavesBonusMode(Scene* from) const
{
    const auto* map = dynamic_cast<SceneMap*>(from);
    return map && map->m_bonusMode;
}

void SceneTransitionMap::tick(int)
{
    if (m_leavingScene || m_Finished)
        return;
    // The same wait as the game's other waits on the loader: without its thread the queue is
    // loaded here, at once.
    if (m_Wait) {
        Application* application = getApplication();
        ResourceManager* resources = application ? application->getResourceManager() : nullptr;
        if (resources && !loaderIdle(*resources))
            return;
        // The level's pictures go to the device a band a frame while the map still stands,
        // rather than all in the frame that first shows the level.
        Renderer* renderer = application ? application->getRenderer() : nullptr;
        if (resources && renderer && !sendLevelPictures(*resources, *renderer))
            return;
    }
    const SmartPtr<Scene> map = getFrom();
    if (!map) {
        // Nothing to take over: the level comes in at once.
        if (const SmartPtr<Scene> to = getTo())
            to->activate();
        finish();
        return;
    }
    m_leavingScene = map;
    GameNode::addChild(map.get(), this);

    const SmartPtr<Scene> level = getTo();
    if (level) {
        level->activate();
        level->setVisible(true);
        if (auto* game = dynamic_cast<iPlayScene*>(level.get())) {
            const SmartPtr<GameNode> root = game->getLocationRoot();
            m_levelRoot = root.get();
            if (GraphicsSettings* settings = settingsOf(root.get()))
                settings->setScaleUniform(kLevelStartScale);
        }
    }
    buildZoom(*map);
    buildPanelSlides(*map);
}

bool SceneTransitionMap::sendLevelPictures(ResourceManager& resources, Renderer& renderer)
{
    const auto* map = dynamic_cast<SceneMap*>(getFrom().get());
    if (!map)
        return true;
    uint64_t budget = kPictureBytesPerFrame;
    return ::sendLevelPictures(resources, renderer, map->m_levelGroups, budget);
}

void SceneTransitionMap::buildZoom(Scene& map)
{
    const ModifierPtr group = addModifierGroupToScene(this, std::string());
    if (!group)
        return;
    const int time = std::max(0, m_time);
    const ModifierPtr wait = group->add(makeModifierDelay(kZoomDelayMs));
    if (GraphicsSettings* root = settingsOf(m_levelRoot.lock().get()))
        m_levelScale =
            wait->addAtEnd(makeModifierScaleFromTo(root, kLevelStartScale, kLevelEndScale, time, kEaseInOut));
    if (GraphicsSettings* frame = settingsOf(map.findChild("PLACEHOLDER", true)))
        wait->addAtEnd(makeModifierScaleFromTo(frame, 1.0f, kFrameEndScale, time, kEaseInOut));
    ModifierPtr step = wait->addAtEnd(makeModifierDelay(static_cast<int>(time * 0.6)));
    step = step->addAtEnd(makeModifierAlphaFromTo(settingsOf(&map), 1.0f, 0.0f, static_cast<int>(time * 0.38)));
    step = step->addAtEnd(
        createModifierFunctionBound2(SmartPtr<SceneTransitionMap>(this), &SceneTransitionMap::hideFirstScene));
    step->addAtEnd(createModifierFunctionBound2(SmartPtr<SceneTransitionMap>(this), &SceneTransitionMap::finish));
}

void SceneTransitionMap::buildPanelSlides(Scene& map)
{
    const bool bonus = leavesBonusMode(&map);
    const char* const panel[] = {bonus ? "LEVEL_LG" : "CHAR_LG", "CHAR_BANNER", "CHAR_FOCUS_FRAME",
                                 bonus ? "BUTTON_BONUS_PLAY" : "BUTTON_PLAY", "BUTTON_CONTINUE"};
    const ModifierPtr group = addModifierGroupToScene(this, std::string());
    if (!group)
        return;
    // The panel stays whole while the town drops away, and slides off as the level comes in: it
    // is gone when the zoom begins, and never stands empty while the player waits.
    const ModifierPtr slides = group->add(makeModifierDelay(kZoomDelayMs - kPanelSlideMs));
    for (const char* name : panel) {
        if (GameNode* node = map.findChild(name, true))
            slides->addAtEnd(makeModifierLocationLineBy(SmartPtr<GameNode>(node), kPanelRise, kPanelSlideMs, kEaseInOut));
    }
    // The mode's switch button stands lower on the panel; it rises with it, as far as it needs to leave.
    if (auto* mode = dynamic_cast<Sprite*>(map.findChild(bonus ? "BUTTON_STORY" : "BUTTON_BONUS_MODE", true))) {
        const float rise = std::min(kPanelRise, -(mode->getY() + mode->getHeight()));
        slides->addAtEnd(makeModifierLocationLineBy(SmartPtr<GameNode>(mode), rise, kPanelSlideMs, kEaseInOut));
    }
    if (GameNode* town = map.findChild("Town", true)) {
        group->add(makeModifierLocationLineBy(SmartPtr<GameNode>(town), kTownDrop, kZoomDelayMs, kEaseOut));
        if (GraphicsSettings* settings = settingsOf(town))
            group->add(makeModifierDelay(kTownFadeDelayMs))
                ->addAtEnd(makeModifierAlphaFromTo(settings, 1.0f, 0.0f, kTownFadeMs));
    }
}

void SceneTransitionMap::hideFirstScene()
{
    if (m_leavingScene)
        m_leavingScene->deactivate();
}

void SceneTransitionMap::finish()
{
    // The finish comes a little before the growth ends: the level is put at its full size, and
    // the growth may not run on over it.
    cancelModifier(m_levelScale);
    m_levelScale.reset();
    if (GraphicsSettings* root = settingsOf(m_levelRoot.lock().get()))
        root->setScaleUniform(kLevelEndScale);
    SceneTransition::finish();
}

void SceneTransitionMap::onDeactivate()
{
    // The manager keeps the finished transition until its next switch: a map held here would keep
    // every picture of its unloaded section alive through the whole level.
    m_Finished = true;
    if (!m_leavingScene)
        return;
    hideFirstScene();
    GameNode::removeAllChildren(this);
    m_leavingScene.reset();
}

} // namespace VQ2
