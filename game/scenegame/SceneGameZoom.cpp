// The zoom through a location's depth layers into a portal, the deep zoom of the next location's
// layers, and the arrival at that location.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameScript.h"
#include "scenegame/SceneGameTravelSupport.h"

#include "app/Application.h"
#include "core/Log.h"
#include "core/WeakPtr.h"
#include "gui/Button.h"
#include "profile/FarwanderPlayer.h"
#include "resources/ResourceManager.h"
#include "resources/SoundManager.h"
#include "resources/SoundStream.h"
#include "scene/AnimTree.h"
#include "scene/AnimationDescription.h"
#include "scene/Easing.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierFunction.h"
#include "scene/ModifierLocationLine.h"
#include "scene/ModifierObsolete.h"
#include "scene/ModifierScale.h"
#include "scene/ModifierVisible.h"
#include "scene/ParticleEffect.h"
#include "scene/SoundNode.h"
#include "scene/Sprite.h"
#include "scenes/FindableItem.h"
#include "scenes/Parallax.h"
#include "scenes/SceneObjectSupport.h"

#include <algorithm>
#include <cmath>

namespace {

using SceneGameSupport::resourceManager;

// Easing index for the growth and the sideways slide of the layers, and for the growth of the
// location itself; the pan to the middle of the screen takes kZoomEaseOut instead.
constexpr int kZoomEaseIn = 2;
constexpr int kZoomEaseOut = 3;
constexpr int kHudFadeOutMs = 1333;
constexpr int kZoomSettleMs = 600;
constexpr int kMoveWaitMs = 1000;
constexpr float kCentreX = 512.0f;
constexpr float kCentreY = 384.0f;
// The clock of a story level after a move: two minutes on a sleeper's start level, else four.
constexpr int kStartLevelTimeMs = 120400;
constexpr int kLevelTimeMs = 240400;

// A step that runs the scene's operation on the layer, when both are still there.
VQ2::ModifierPtr callOnLayer(SceneGame* scene, Parallax* layer, void (SceneGame::*operation)(Parallax*))
{
    // The step may fire long after it was made, so it holds both nodes weakly and locks them only
    // when it runs; if either has gone, nothing is called. The cast back to Parallax holds because
    // the weak handle was made from one.
    VQ2::WeakPtr<VQ2::GameNode> weakScene(SceneScript::sceneNode(scene));
    VQ2::WeakPtr<VQ2::GameNode> weakLayer(layer);
    return VQ2::makeModifierFunction(VQ2::SmartPtr<VQ2::GameNode>(), [weakScene, weakLayer, operation] {
        VQ2::SmartPtr<VQ2::GameNode> live = weakScene.lock();
        VQ2::SmartPtr<VQ2::GameNode> node = weakLayer.lock();
        SceneGame* target = SceneScript::asScene(live.get());
        if (target && node)
            (target->*operation)(static_cast<Parallax*>(node.get()));
    });
}

// The items found at a location are lifted onto the scene for their found animation and only
// hidden at its end: they leave with their location, and the pictures they hold with them.
void dropFoundItems(VQ2::GameNode* scene)
{
    // Looks at the scene's direct children only. Items still inside a location, or not yet found,
    // are left alone.
    for (VQ2::GameNode* node = scene->getFirstChild(); node; node = node->getSibling()) {
        auto* item = dynamic_cast<FindableItem*>(node);
        if (item && item->m_found)
            item->setRemoved(true);
    }
}

// A scale from one pair of factors to another over the time.
VQ2::ModifierPtr scaleFromTo(VQ2::GraphicsSettings* target, float fromX, float fromY, float toX, float toY, int ms,
                             int easing)
{
    // Both pairs are absolute scales, so the target jumps to the first pair when the step starts,
    // whatever its scale was before.
    auto scale = std::make_shared<VQ2::ModifierScale>(ms, VQ2::selectEasing(easing), fromX, fromY, toX, toY);
    scale->setGraphicsTarget(target);
    return scale;
}

} // namespace

// Runs the two halves of a move together: the current location zooms towards its portal while the
// next one's layers spread and settle. The end depth of -1 leaves startZoomTransition to derive it
// from the portal's layer. Flashback mode swaps all three times for its own.
void SceneGame::deepZoom()
{
    const bool quick = m_gameMode == kModeFlashback;
    const int zoom = quick ? kFlashbackZoomMs : kZoomMs;
    const int delay = quick ? kFlashbackDeepZoomDelayMs : kDeepZoomDelayMs;
    const int deep = quick ? kFlashbackDeepZoomMs : kDeepZoomMs;
    startZoomTransition(0, -1, zoom);

    // The next location's layers jump out at once and settle back after the wait.
    ModifierHandle layers;
    deepZoomLayers(layers, deep);
    if (VQ2::ModifierPtr outer = VQ2::addModifierGroupToScene(this, "deep zoom")) {
        VQ2::ModifierPtr wait = outer->add(VQ2::makeModifierDelay(delay));
        if (layers)
            wait->addAtEnd(layers);
    }
}

// Prepares the zoom and hands it to zoomIn: input dropped, HUD faded, the portal's layer found, a
// focus chosen, pivots set. An endDepth of -1 becomes 40 past the portal's layer, so z 100 gives
// 140. If no layer is found the -1 stays; from start depth 0 the range is then negative, so
// zoomParallaxLayers does nothing, yet the location still grows and the arrival still comes.
void SceneGame::startZoomTransition(int startDepth, int endDepth, int duration)
{
    dropInput();

    if (VQ2::GameNode* hud = findChild("GAME_UI_BLUEPRINT", true)) {
        VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, std::string());
        if (group && hud->getGraphicsSettings()) {
            group->add(VQ2::makeModifierAlpha(hud->getGraphicsSettings(), 0.0f, kHudFadeOutMs, false))
                ->addAtEnd(VQ2::makeModifierVisible(NodePtr(hud), 0));
        }
    }

    m_zoomLayers.clear();
    gatherParallaxLayers();

    // A portal that sits directly on a layer makes that layer the target. Otherwise, unless
    // m_portalLayer is already set, the first Parallax among the portal and its following siblings
    // is taken. m_portalOnLayer records which case held, and later decides which layers get a
    // pivot and the overall growth.
    Parallax* layer = dynamic_cast<Parallax*>(m_activePortal ? m_activePortal->getParent() : nullptr);
    if (layer) {
        m_portalOnLayer = true;
    } else if (!m_portalLayer) {
        for (VQ2::GameNode* node = m_activePortal.get(); node && !layer; node = node->getSibling())
            layer = dynamic_cast<Parallax*>(node);
        m_portalOnLayer = false;
    }
    if (layer) {
        m_portalLayer = NodePtr(layer);
        // With sliding off, the portal's layer gets its pivot on the focus below and
        // animateZoomLayer does not push it sideways, so it grows in place around the portal.
        layer->m_slide = false;
        if (endDepth == -1)
            endDepth = layer->getZ() + 40;
    }

    if (m_activePortal)
        m_activePortal->setVisible(false);
    m_zoomMoveElapsed = 0.0f;

    // A location may name its own focus for each destination with a "focalpoint_" node. It is used
    // only when the next location's viewport exists too; otherwise the viewport itself is the
    // focus.
    VQ2::GameNode* focal = m_locationRoot ? m_locationRoot->findChild("focalpoint_" + m_destinationName.bytes(), true)
                                          : nullptr;
    if (focal && m_zoomViewport) {
        m_zoomMoveActive = NodePtr(focal);
        VQ2::ResourceManager* manager = resourceManager();
        SpritePtr marker(new VQ2::Sprite(m_zoomViewport->getX(), m_zoomViewport->getY(),
                                         manager ? manager->getImage("TRANSITION_MARKER", "scenegame")
                                                 : std::shared_ptr<VQ2::Image>()));
        marker->setAnchorKind(4);
        marker->setScaleUniform(0.1f);
        marker->setVisible(false);
        // As a sibling of the viewport, the hidden marker shares its parent, so the x and y copied
        // from the viewport mean the same place. m_zoomStart keeps that place.
        VQ2::GameNode::insertAfter(marker.get(), m_zoomViewport.get());
        m_zoomStart = NodePtr(marker.get());
        m_zoomFocus = NodePtr(focal);
    } else {
        m_zoomFocus = m_zoomViewport;
    }

    if (m_zoomFocus) {
        // Scaling keeps the pivot still, so the focus is turned from screen coordinates into each
        // layer's own. Layers that slide are left out unless the portal is on a layer, in which
        // case all of them grow around the focus.
        const VQ2::PointF focus = SceneGameSupport::screenCentreOf(m_zoomFocus.get());
        for (Parallax* zoomLayer : m_zoomLayers) {
            if (m_portalOnLayer || !zoomLayer->m_slide) {
                const VQ2::PointF pivot = zoomLayer->globalToLocal(focus.x, focus.y);
                zoomLayer->setPivotXY(pivot.x, pivot.y);
            }
        }
    }
    // The depths change order here: zoomIn takes the end first, then the start.
    zoomIn(endDepth, startDepth, duration);
}

// Builds the whole timeline in one scene group: location, particles, layers and the call to
// arriveAtLocation. If the group can't be made it returns an empty handle and no arrival is
// scheduled. m_zoomStartDepth has to be set before zoomParallaxLayers, which reads it instead of
// taking it as a parameter.
SceneGame::ModifierHandle SceneGame::zoomIn(int endDepth, int startDepth, int duration)
{
    m_zoomStartDepth = startDepth;
    VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, "Zoom In Container");
    if (!group)
        return group;
    startZoomParticles();

    auto* root = dynamic_cast<VQ2::Sprite*>(m_locationRoot.get());
    auto* viewport = dynamic_cast<VQ2::Sprite*>(m_zoomViewport.get());
    if (root) {
        // The focus comes to the middle of the screen while the location grows until the next one,
        // shown in the cover, fills it.
        const VQ2::PointF focus =
            m_zoomFocus ? SceneGameSupport::screenCentreOf(m_zoomFocus.get()) : VQ2::PointF(kCentreX, kCentreY);
        // The growth undoes the viewport's own reduction: a viewport at scale 0.25 gives 4. A
        // missing viewport, or one whose scale is not positive, gives 1 and avoids a division by
        // zero.
        const float k = viewport && viewport->getScaleX() > 0.0f ? 1.0f / viewport->getScaleX() : 1.0f;
        // The pan is an offset, not a target: a focus at (700, 300) moves the location by (-188,
        // 84). With a duration of 4000 it runs from 1000 to 4500 ms, past the end of the growth at
        // 4000 but before the arrival at 4600.
        m_zoomMoveModifier =
            group->add(VQ2::makeModifierDelay(kMoveWaitMs))
                ->addAtEnd(VQ2::makeModifierLocationLine(m_locationRoot, kCentreX - focus.x, kCentreY - focus.y,
                                                         std::max(duration - 500, 0), true, kZoomEaseOut));
        m_zoomScaleModifier = group->add(VQ2::makeModifierScaleXY(root, k, k, duration, true, kZoomEaseIn));
        // The settle time hangs on the end of the growth and the arrival on the end of the settle
        // time. The branch without a sprite root waits for the same sum, so the arrival comes at
        // duration + 600 ms either way.
        m_zoomSettleDelay = m_zoomScaleModifier->addAtEnd(VQ2::makeModifierDelay(kZoomSettleMs));
    } else {
        m_zoomSettleDelay = group->add(VQ2::makeModifierDelay(duration + kZoomSettleMs));
    }
    m_zoomArrivalCall =
        m_zoomSettleDelay->addAtEnd(SceneScript::makeMemberCallModifier(nullptr, this, &SceneGame::arriveAtLocation));
    zoomParallaxLayers(endDepth - startDepth, duration, group);
    return group;
}

// Turns depth into time. Each layer reacts from its own z over m_reactDistance and starts when the
// zoom reaches that z; its share of the reaction is worked out here and stored on the layer for
// animateZoomLayer, since the delayed call passes nothing but the layer.
void SceneGame::zoomParallaxLayers(int range, int duration, const ModifierHandle& group)
{
    // Without a depth range (no layer behind the portal) the layers stay as they are.
    if (range <= 0 || !group)
        return;
    // Whole milliseconds: 4000 ms over a range of 200 is 20 per depth. A remainder is dropped, so
    // 4000 over 300 gives 13 and the layers' steps end slightly before the full duration.
    const int msPerDepth = duration / range;
    const int start = m_zoomStartDepth;
    const int end = start + range;
    for (Parallax* layer : m_zoomLayers) {
        const int z = layer->getZ();
        const int react = layer->m_reactDistance;
        const int fade = layer->m_fadeDistance;
        if (m_portalOnLayer) {
            // Nearer depths grow more: z 0 gives 5, z 110 gives 2.5 and z 220 gives 0. The handle
            // is kept so that animateZoomLayer can cancel this growth on the portal's layer.
            const float grow = (1.0f - static_cast<float>(z) / 220.0f) * 5.0f;
            layer->m_zoomModifier =
                group->add(VQ2::makeModifierScaleXY(layer, grow, grow, duration, true, kZoomEaseIn));
        }
        // Layers without a reaction distance keep just the growth above. The check also keeps the
        // division by react below from dividing by zero.
        if (react <= 0)
            continue;
        // The part of the reaction that lies inside the zoom. For start 0, end 200, a layer at z
        // 120 with react 100 covers 120 to 200; one at z 210 gives lo 210 above hi 200 and is
        // skipped.
        const int lo = std::max(start, z);
        const int hi = std::min(z + react, end);
        if (lo > hi)
            continue;
        float fadeFraction = 0.0f;
        // The fade takes up the last m_fadeDistance of the reaction. With z 120, react 100, fade
        // 40 and end 200, the zoom gets 80 deep, 20 past the fade's beginning at 60, so the
        // fraction is 20 / 40 = 0.5. Stopping at 60 or less gives no fade.
        if (fade > 0 && hi - z > react - fade)
            fadeFraction = static_cast<float>((hi - z) - std::max(react - fade, lo - z)) / static_cast<float>(fade);
        layer->m_zoomMsPerDepth = msPerDepth;
        // In the same example 80 of 100 gives 0.8, and the layer does not count as passed through,
        // because that needs the zoom to reach z + react, here 220.
        layer->m_zoomCoverFraction = static_cast<float>(hi - lo) / static_cast<float>(react);
        layer->m_zoomFadeFraction = fadeFraction;
        layer->m_zoomPassedThrough = hi - z == react;
        // At 20 ms per depth a layer at z 120 starts after 2400 ms from start 0. Layers whose z
        // lies before the start would get a negative delay and begin at once.
        group->add(VQ2::makeModifierDelay(std::max(msPerDepth * (z - start), 0)))
            ->addAtEnd(callOnLayer(this, layer, &SceneGame::animateZoomLayer));
    }
}

// Runs when the zoom reaches the layer and plays its slide, growth, fade and removal from the
// values zoomParallaxLayers stored on it. Those must still belong to the current zoom when this is
// called.
void SceneGame::animateZoomLayer(Parallax* layer)
{
    VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(SceneObjects::currentScene(), "object anim");
    if (!layer || !group)
        return;
    const int v = layer->m_zoomMsPerDepth;
    const int react = v * layer->m_reactDistance;
    const int fadeMs = v * layer->m_fadeDistance;
    const int waitMs = v * (layer->m_reactDistance - layer->m_fadeDistance);
    const float cover = layer->m_zoomCoverFraction;
    const float fade = layer->m_zoomFadeFraction;
    const int coverMs = static_cast<int>(cover * static_cast<float>(react));

    // The layer moves on by its own offset from the portal, which drives it outwards: a layer at x
    // 700 with the portal at 500 goes 200 further right.
    if (layer->m_slide && m_activePortal) {
        const VQ2::PointF from = layer->getScreenPoint();
        const VQ2::PointF portal = m_activePortal->getScreenPoint();
        group->add(VQ2::makeModifierLocationLine(NodePtr(layer), from.x - portal.x, from.y - portal.y, coverMs, true,
                                                 kZoomEaseIn));
    }

    VQ2::ModifierPtr scaleStep;
    VQ2::GameNode* scaled = layer;
    // The overall growth is cancelled before the layer's own begins, or two scale steps would
    // drive the same node. This layer grows twice as strongly as the others, 3 against 1.5 times
    // its cover fraction.
    if (layer == m_portalLayer.get()) {
        VQ2::cancelModifier(layer->m_zoomModifier);
        layer->m_zoomModifier.reset();
        scaleStep = group->add(VQ2::makeModifierScaleXY(layer, 3.0f * cover, 3.0f * cover, coverMs, true, kZoomEaseIn));
        if (VQ2::GameNode* skirt = findChild("INITIAL_DREAMSKIRT_BLUEPRINT", true)) {
            if (VQ2::GraphicsSettings* look = skirt->getGraphicsSettings()) {
                const float s = look->getScaleX();
                scaleStep = group->add(scaleFromTo(look, s, s, s + 1.0f, s + 1.0f, 2000, kZoomEaseIn));
                // From here the closing removal concerns the skirt: it waits for the skirt's 2000
                // ms growth and takes the skirt, not the portal's layer.
                scaled = skirt;
            }
        }
        group->add(VQ2::makeModifierDelay(coverMs))
            ->addAtEnd(SceneScript::makeMemberCallModifier(nullptr, this, &SceneGame::fadeOutZoomEffects));
    } else {
        scaleStep = group->add(VQ2::makeModifierScaleXY(layer, 1.5f * cover, 1.5f * cover, coverMs, true, kZoomEaseIn));
    }

    // For a layer passed whole, with react 100 and fade 40 at 20 ms per depth, the fade waits 1200
    // ms and lasts 800, ending together with the 2000 ms growth. The change in alpha is relative
    // and negative, so a layer that began half transparent does not drop below zero.
    if (fade > 0.0f) {
        group->add(VQ2::makeModifierDelay(static_cast<int>(static_cast<float>(waitMs) * fade)))
            ->addAtEnd(VQ2::makeModifierAlpha(layer, -(layer->getAlpha() * fade),
                                              static_cast<int>(static_cast<float>(fadeMs) * fade), true));
    }
    // A layer the zoom passes completely goes once it has grown.
    if (layer->m_zoomPassedThrough && scaleStep)
        scaleStep->addAtEnd(VQ2::makeModifierObsolete(NodePtr(scaled)));
}

// Called when the portal layer's growth ends. Particles and skirt fade side by side over one
// second, and each is skipped if it is not there.
void SceneGame::fadeOutZoomEffects()
{
    if (auto* marker = dynamic_cast<VQ2::ParticleEffect*>(m_zoomFocusMarker.get())) {
        if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, "stop zoom test")) {
            // The particle effect may be replaced by startZoomParticles before the second is over,
            // so the closing step holds it weakly. Stopping it only after the fade keeps it from
            // breaking off while still visible.
            VQ2::WeakPtr<VQ2::GameNode> weak(marker);
            group->add(VQ2::makeModifierAlphaFromTo(marker, 1.0f, 0.0f, 1000))
                ->addAtEnd(VQ2::makeModifierFunction(VQ2::SmartPtr<VQ2::GameNode>(), [weak] {
                    VQ2::SmartPtr<VQ2::GameNode> live = weak.lock();
                    if (auto* effect = dynamic_cast<VQ2::ParticleEffect*>(live.get()))
                        effect->stop();
                }));
        }
    }
    if (VQ2::GraphicsSettings* skirt = m_dreamSkirt ? m_dreamSkirt->getGraphicsSettings() : nullptr) {
        if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, "stop dream skirt"))
            group->add(VQ2::makeModifierAlphaFromTo(skirt, 1.0f, 0.0f, 1000));
    }
}

void SceneGame::startZoomParticles()
{
    VQ2::ResourceManager* manager = resourceManager();
    VQ2::SmartPtr<VQ2::ParticleEffect> effect(new VQ2::ParticleEffect(
        manager ? manager->getParticleLibrary("PARTICLE_ZOOM", "scenegame") : std::shared_ptr<VQ2::ParticleLibrary>()));
    effect->setName("PARTICLE_ZOOM");
    // An effect left from an earlier zoom is marked for removal before its handle is overwritten;
    // afterwards this member could no longer reach it.
    if (m_zoomFocusMarker)
        m_zoomFocusMarker->setRemoved(true);
    m_zoomFocusMarker = NodePtr(effect.get());
    // Behind the HUD.
    if (VQ2::GameNode* hud = findChild("GAME_UI_BLUEPRINT", true))
        VQ2::GameNode::insertBefore(effect.get(), hud);
    else
        VQ2::GameNode::addChild(effect.get(), this);
    effect->setLocation(kCentreX, kCentreY);
    effect->start();
}

// Displaces the viewport's layers immediately, before the returned steps play, and fills the group
// with the way back. Without a viewport the group comes back empty but not null, so callers that
// test the handle still chain it.
void SceneGame::deepZoomLayers(ModifierHandle& out, int duration)
{
    out = VQ2::addModifierGroupToScene(this, "deep zoom");
    if (!out || !m_zoomViewport)
        return;
    for (VQ2::GameNode* node = m_zoomViewport->getFirstChild(); node; node = node->getSibling()) {
        auto* layer = dynamic_cast<Parallax*>(node);
        if (!layer)
            continue;
        const float x = layer->getX(), y = layer->getY();
        const float sx = layer->getScaleX(), sy = layer->getScaleY();
        // Depth 0 gives 0.5, depth 100 gives 0.25 and depth 200 gives 0. A layer at x 400 and
        // depth 0 thus starts at x 200 and 1.5 times its scale; beyond depth 200 the value is
        // negative and the layer starts smaller.
        const float h = static_cast<float>(200 - layer->getZ()) / 400.0f;
        layer->setLocation(x - h * x, y - h * y);
        layer->setScaleX((1.0f + h) * sx);
        layer->setScaleY((1.0f + h) * sy);
        // The targets are the absolute values read before the jump, so each layer ends exactly
        // where it was laid out.
        out->add(VQ2::makeModifierLocationLine(NodePtr(layer), x, y, duration, false, 0));
        out->add(scaleFromTo(layer, (1.0f + h) * sx, (1.0f + h) * sy, sx, sy, duration, 0));
    }
}

// Adds this scene's own keys to what the base class builds. Each added step overwrites result, so
// the caller receives the last one.
void SceneGame::buildAnimation(ModifierHandle& result, VQ2::AnimTree& parent,
                               const VQ2::AnimationDescription& description, int duration)
{
    SceneFarwander::buildAnimation(result, parent, description, duration);
    if (!description.isTable())
        return;
    NodePtr self(this);
    float number = 0.0f;
    const int zoomEnd = description.getNumber("zoomEnd", number) ? static_cast<int>(number) : 200;
    if (description.getNumber("zoomStart", number)) {
        const int zoomStart = static_cast<int>(number);
        VQ2::WeakPtr<VQ2::GameNode> weak(this);
        // The transition has to begin when the animation reaches this step, not while it is being
        // built, hence the deferred call with a weak handle. The call takes no time itself, so the
        // delay after it holds the timeline for the duration.
        result = parent.addToAnimation(self, VQ2::makeModifierFunction(NodePtr(), [weak, zoomStart, zoomEnd, duration] {
            VQ2::SmartPtr<VQ2::GameNode> live = weak.lock();
            if (SceneGame* scene = SceneScript::asScene(live.get()))
                scene->startZoomTransition(zoomStart, zoomEnd, duration);
        }), 0);
        result = parent.addToAnimation(self, VQ2::makeModifierDelay(duration), duration);
    }
    // Only the presence of the key counts; its number is not used. Unlike the zoom above, the
    // layers jump while the animation is being built.
    if (description.getNumber("deepZoomStart", number)) {
        ModifierHandle layers;
        deepZoomLayers(layers, duration);
        if (layers)
            result = parent.addToAnimation(self, layers, duration);
    }
    // The end of the start level's reveal: the level-complete text, then on after the portal delay.
    if (description.getFlag("revealComplete"))
        result = parent.addToAnimation(self, SceneScript::makeMemberCallModifier(this, this, &SceneGame::revealComplete),
                                       duration);
}

// Needs the destination's name and the old location root, so arriveAtLocation calls it before it
// replaces either.
void SceneGame::removeClipRect()
{
    if (m_locationRoot) {
        if (VQ2::GameNode* clip = m_locationRoot->findChild("cliprect_" + m_destinationName.bytes(), true))
            clip->setRemoved(true);
    }
    if (auto* viewport = dynamic_cast<VQ2::Sprite*>(m_zoomViewport.get()))
        SceneGameSupport::clearClip(*viewport);
}

void SceneGame::publishLocationNode()
{
    SceneScript::publishLocation(m_locationRoot.get());
}

// Makes the zoomed-in viewport the current location, discards the old one and restarts play there.
// The order matters: the old root's name and the destination's name are both used before they are
// replaced or cleared. Once an arrival has emptied m_zoomViewport, another call returns at the
// first check.
void SceneGame::arriveAtLocation()
{
    if (!m_zoomViewport || !m_locationRoot)
        return;
    VQ2::Application* application = VQ2::getApplication();
    if (VQ2::SoundManager* sound = application ? application->getSoundManager() : nullptr) {
        if (const std::shared_ptr<VQ2::SoundStream>& music = sound->getCurrentStream())
            sound->setStreamVolume(*music, sound->getMusicVolume());
    }
    for (const NodePtr& label : {m_timerMinutesLabel, m_timerTensLabel, m_timerOnesLabel}) {
        if (VQ2::GraphicsSettings* look = label ? label->getGraphicsSettings() : nullptr)
            look->setAlpha(1.0f);
    }
    m_sheepSeenCount = 0;
    m_portalClickPending = false;
    m_levelDone = false;
    m_zoomLayers.clear();
    removeClipRect();

    // The new location is placed beside the old root while that is still in the tree, so it takes
    // over its position among the scene's nodes. Only then is the old root marked removed.
    VQ2::GameNode::insertAfter(m_zoomViewport.get(), m_locationRoot.get());
    m_zoomViewport->setRemoved(false);
    const std::string oldName = m_locationRoot->getName();
    if (m_waitForLoadingPortal) {
        m_waitForLoadingPortal->cancelAnimations();
        m_waitForLoadingPortal->setVisible(false);
    }
    m_locationRoot->setRemoved(true);
    m_locationRoot = m_zoomViewport;
    // A flash still fading when its location was done (the frame update stops with the level)
    // ends here: its copies of the old location's items do not stay over the new one.
    if (m_cameraFlashActive || !m_flashFadeNodes.empty())
        endCameraFlash();
    dropFoundItems(this);

    const FarwanderPlayer* player = profile();
    if (m_locationRoot->getName() == "Stage" && player && player->countSleepersFromState4() == 16) {
        SceneScript::callGlobal("openStageCurtains", static_cast<SceneScript::Object>(findChild("37leftcurtain", true)),
                                static_cast<SceneScript::Object>(findChild("38rightcurtain", true)));
    }
    // Follows the swap of m_locationRoot, because that member is what gets published to the
    // scripts.
    publishLocationNode();
    m_zoomViewport = NodePtr();
    m_zoomFocus = NodePtr();
    m_zoomMoveActive = NodePtr();
    m_zoomStart = NodePtr();

    if (VQ2::ResourceManager* manager = resourceManager()) {
        if (m_gameMode != kModeFlashback)
            manager->unloadSection("scenegame_" + oldName);
        else if (m_visitedLocations.size() > 1) {
            // A flashback run never stops an ambient, which is what unloads a location's
            // animations elsewhere: they go with the location's content, or an endless run keeps
            // the animations of every place it passed.
            const std::string left = m_visitedLocations[m_visitedLocations.size() - 2].bytes();
            manager->unloadSection("scenegame_" + left);
            manager->unloadSection("scenegame_" + SceneGameSupport::upperCase(left) + "_ani");
        }
    }

    // The location, made for the whole screen, covers it again: its anchor stands where the
    // anchor of a screen-sized node drawn at the origin is.
    if (auto* root = dynamic_cast<VQ2::Sprite*>(m_locationRoot.get())) {
        root->setScaleUniform(1.0f);
        root->setAlpha(1.0f);
        root->setLocation(root->getAnchor().x, root->getAnchor().y);
    }
    // The next arrival reads this name back as oldName to build the resource section it unloads.
    m_locationRoot->setName(m_destinationName.bytes());

    m_visitedLocations.push_back(m_destinationName);
    stopAmbient();
    m_previousLocationNumber = m_locationNumber;
    // A negative result from the lookup is stored as 0.
    m_locationNumber = std::max(0, locationNumberOf(m_destinationName.bytes()));
    m_destinationName = VQ2::UTF8String();

    m_activePortal = NodePtr();
    // startZoomTransition searches the portal's siblings only while this is empty, so a layer kept
    // from the old location would block the search in the new one.
    m_portalLayer = NodePtr();
    m_portals.clear();
    m_portalCandidates.clear();
    if (VQ2::GraphicsSettings* monocle = m_monocleOverlay ? m_monocleOverlay->getGraphicsSettings() : nullptr)
        monocle->setRotation(1.5707964f);
    hideWormholes();

    // The end-game chase takes its own way out: with steps left it gathers the new location's
    // portals and cover items and plays on, otherwise it changes the music and goes to the
    // vignette scene. Neither case reaches the timer, the HUD or the input flags below.
    if (m_endGameVignettePlaying) {
        if (m_chaseStepsLeft > 0) {
            m_coverItems.clear();
            gatherPortals(m_locationRoot->getFirstChild());
            gatherCoverItems(m_locationRoot->getFirstChild());
            playChaseSequence();
        } else {
            if (m_wormholesSound)
                m_wormholesSound->stop(false);
            VQ2::SoundManager* sound = application ? application->getSoundManager() : nullptr;
            VQ2::ResourceManager* manager = resourceManager();
            if (sound && manager) {
                if (auto stream = manager->getPayload<VQ2::SoundStream>("MUSIC_MAINMENULOOP", "music"))
                    sound->crossFadeMusic(stream, 500, 1.0f, 500, 0, VQ2::SoundManager::kModeLoop);
            }
            gotoVignetteScene();
        }
        return;
    }

    if (m_gameMode == kModeStory) {
        m_timeLimit = isSleeperStartLevel() ? kStartLevelTimeMs : kLevelTimeMs;
        updateTimer(0);
        // Stages count from 1 and the sleepers from 0. No player, or no current stage, falls back
        // to stage 1.
        const int stage = player && player->m_curStage > 0 ? player->m_curStage : 1;
        // The hints' tip greets the dream's second place: a wormhole opens only once a level is
        // complete, so a sleeper with none completed is never met here.
        const bool secondPlace =
            player && stage - 1 < player->m_sleepers.size() && player->m_sleepers[stage - 1].m_levelsCompleted == 1;
        if (secondPlace && !player->m_tutorialsSeen[7 - 1])
            runTutorialStep(7);
    }
    buildHud();
    if (m_gameMode == kModeStory) {
        pausePowerupPies(false);
        for (int pie = 0; pie < 3; ++pie)
            fillPowerupPie(pie, true);
    }
    // Input returns only now, with the new root, timer and HUD in place; startZoomTransition
    // dropped it.
    selfInputActive = true;
    childrenInputActive = true;
    if (m_menuButton)
        m_menuButton->setEnabled(true);
    playStinger();
    startMusicSwells();
    openCurtainsAndAmbient();
    scheduleDreamerZs();
}
