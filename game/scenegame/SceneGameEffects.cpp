// Effects of taking a portal: the cover of the portal taken dissolves or animates, the wormholes
// fade or stretch, the location darkens around the items still to find, and the layers of a
// location move into the portal on the way back.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameScript.h"
#include "scenegame/SceneGameTravelSupport.h"

#include "geometry/Color.h"
#include "scene/Easing.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierColor.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierGroup.h"
#include "scene/ModifierLocationLine.h"
#include "scene/ModifierScale.h"
#include "scene/ParticleEffect.h"
#include "scene/SoundNode.h"
#include "scene/Sprite.h"
#include "scenes/FindableItem.h"
#include "scenes/Parallax.h"
#include "scenes/Portal.h"
#include "scenes/SceneObjectSupport.h"

#include <algorithm>

namespace {

// Wait before an animating cover starts; the cover named by kWatchhole waits 1900 ms instead.
constexpr int kCoverDelayMs = 300;
constexpr int kWatchholeDelayMs = 1900;
// Used for the node and all its descendants, so they finish darkening together.
constexpr int kDarkenMs = 2000;
constexpr const char* kWatchhole = "21watchhole";

} // namespace

// Chooses by name first and kind second. A kCover item goes to its script at once, a
// kAnimatingCover item after a delay, and an item of another kind is left as it is.
void SceneGame::dissolvePortalCover()
{
    if (m_coverItems.empty())
        return;
    FindableItem* cover = coverItemForPortal(dynamic_cast<Portal*>(m_activePortal.get()));
    if (!cover)
        return;
    // Tested before the kind, so this item goes to its own script whatever its m_kind.
    if (cover->getName() == "59vertigo") {
        SceneScript::callGlobal("theDayAfterTomorrow", static_cast<SceneScript::Object>(cover));
        return;
    }
    if (cover->m_kind == FindableItem::kCover) {
        SceneScript::callGlobal("dissolvePortalCover", static_cast<SceneScript::Object>(cover));
    } else if (cover->m_kind == FindableItem::kAnimatingCover) {
        // Reset now and not after the wait, so the cover stands on its first frame during the
        // delay.
        cover->setFrame(0);
        const int delay = cover->getName() == kWatchhole ? kWatchholeDelayMs : kCoverDelayMs;
        if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(SceneObjects::currentScene(), std::string())) {
            group->add(VQ2::makeModifierDelay(delay))
                ->addAtEnd(SceneScript::makeMemberCallModifier(cover, this, &SceneGame::animateCover, cover));
        }
    }
}

// Runs when the delay set in dissolvePortalCover is over; it is a member so that the modifier can
// call it.
void SceneGame::animateCover(FindableItem* cover)
{
    SceneScript::callGlobal("animateCover", static_cast<SceneScript::Object>(cover));
}

// The effects, the runes and m_clickedPortalIndex share one numbering. With index 2 clicked out of
// 0 to 3, wormholes 0, 1 and 3 fade, while 2 loses only its marker and remains for stretchWormhole
// to act on.
void SceneGame::fadeWormholes()
{
    for (int i = 0; i < m_wormholeEffects.size(); ++i) {
        VQ2::ParticleEffect* effect = m_wormholeEffects[i].get();
        if (!effect || !effect->isVisible())
            continue;
        // There may be fewer runes than effects; the scripts then receive null for the rune.
        auto* rune = static_cast<SceneScript::Object>(i < m_runes.size() ? m_runes[i] : nullptr);
        if (i != m_clickedPortalIndex)
            SceneScript::callGlobal("fadeWormhole", static_cast<SceneScript::Object>(effect), rune);
        else
            SceneScript::callGlobal("fadeWormholeMarker", rune);
    }
    // Done even when no wormhole was visible. stretchWormhole ends with the same reset, so either
    // method leaves the slot and the sound in the same state.
    m_nextWormholeSlot = 0;
    if (m_wormholesSound)
        m_wormholesSound->stop(false);
}

// The counterpart of fadeWormholes for the clicked wormhole alone. An index outside the list skips
// the script but not the reset. The script's flag is true only for wormhole 0.
void SceneGame::stretchWormhole()
{
    const int i = m_clickedPortalIndex;
    if (i >= 0 && i < m_wormholeEffects.size()) {
        VQ2::ParticleEffect* effect = m_wormholeEffects[i].get();
        if (effect && effect->isVisible())
            SceneScript::callWithFlag(SceneScript::global("stretchWormhole"), static_cast<SceneScript::Object>(effect),
                                      static_cast<SceneScript::Object>(this), i == 0);
    }
    m_nextWormholeSlot = 0;
    if (m_wormholesSound)
        m_wormholesSound->stop(false);
}

// Colours the node and everything below it, except the branches that darkenChildren leaves out. A
// negative delay counts as 0.
void SceneGame::darken(VQ2::GameNode* node, const VQ2::Color& colour, int delayMs)
{
    if (!node)
        return;
    VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(SceneObjects::currentScene(), "darken");
    if (!group)
        return;
    // Everything darkens together once the delay is over.
    VQ2::ModifierPtr together = group->add(VQ2::makeModifierDelay(std::max(delayMs, 0)))->addAtEnd(
        std::make_shared<VQ2::ModifierGroup>());
    // The starting node is not compared with m_itemsLeft, unlike its descendants. If it is no
    // sprite, its children are still visited.
    if (auto* sprite = dynamic_cast<VQ2::Sprite*>(node))
        together->add(VQ2::makeModifierColor(sprite, colour, kDarkenMs, false));
    darkenChildren(node->getFirstChild(), colour, together);
}

// Takes the first child of a branch, not its parent: it walks the siblings and calls itself for
// their children. All the modifiers join the caller's group, so the whole tree starts at once.
void SceneGame::darkenChildren(VQ2::GameNode* node, const VQ2::Color& colour, const ModifierHandle& group)
{
    for (; node; node = node->getSibling()) {
        // The items still to find keep their colours, and so does everything on them.
        auto* item = dynamic_cast<FindableItem*>(node);
        bool left = false;
        // Compares by identity, not by name. A node that is no FindableItem can never match.
        for (const SpritePtr& sprite : m_itemsLeft)
            left = left || (item && sprite.get() == item);
        if (left)
            continue;
        if (auto* sprite = dynamic_cast<VQ2::Sprite*>(node))
            group->add(VQ2::makeModifierColor(sprite, colour, kDarkenMs, false));
        darkenChildren(node->getFirstChild(), colour, group);
    }
}

// Times each layer by its depth relative to the portal layer. With totalMs 1000, target depth 5
// and a layer at depth 2, step is 200 and lag 600, so the wait is 720 ms. A react distance of 4
// then gives a travel of 400 ms, and a fade distance of 3 a fade of 600 ms.
void SceneGame::animateParallaxIntoPortal(Parallax* layer, int totalMs)
{
    auto* target = dynamic_cast<Parallax*>(m_portalLayer.get());
    if (!layer || !target)
        return;
    // A target layer at depth 0 counts as depth 1.
    const int targetDepth = std::max(target->getZ(), 1);
    const int z = layer->getZ();
    // Whole milliseconds: 1000 over depth 3 gives 333. The clamp above keeps the divisor from
    // being 0.
    const int step = totalMs / targetDepth;
    // Layers deeper than the target would get a negative lag and start at once instead. A target
    // at depth 0 waits one step, because only targetDepth is raised to 1.
    const int lag = std::max((targetDepth - z) * step, 0);
    const int travel = static_cast<int>(static_cast<float>(layer->m_reactDistance) * 0.5f * static_cast<float>(step));
    const int move = step * layer->m_fadeDistance;

    VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(SceneObjects::currentScene(), "object anim");
    if (!group)
        return;
    VQ2::ModifierPtr after =
        group->add(VQ2::makeModifierDelay(static_cast<int>(static_cast<float>(lag) * 1.2000000476837158f)));

    // The layer is first set back by its distance to the portal and then moved by that same
    // distance. At x 100 with the portal at 400, dx is 300, so the layer is put at -200 and the
    // line carries it by 300.
    if (layer->m_slide && m_activePortal) {
        const float dx = m_activePortal->getX() - layer->getX();
        const float dy = m_activePortal->getY() - layer->getY();
        layer->setLocation(layer->getX() - dx, layer->getY() - dy);
        after->addAtEnd(VQ2::makeModifierLocationLine(NodePtr(layer), dx, dy, travel, true, 2));
    } else if (m_activePortal) {
        // The pivot goes to the portal's point on screen, so the scaling below is centred on the
        // portal. It is worked out before the scale changes, since the conversion to local
        // coordinates depends on the scale.
        const VQ2::PointF screen = m_activePortal->getScreenPoint();
        const VQ2::PointF pivot = layer->globalToLocal(screen.x, screen.y);
        layer->setPivotXY(pivot.x, pivot.y);
    }

    if (layer == target) {
        const float grown = layer->getScaleX() * 5.0f;
        layer->setScaleUniform(grown);
        after->addAtEnd(VQ2::makeModifierAlpha(layer, 1.0f, move, false));
        // The duration comes from the layer's own depth and not from travel: at z 100 it is 500 +
        // 250 = 750 ms.
        after->addAtEnd(VQ2::makeModifierScaleFromTo(layer, grown, 1.0f, 500 + 500 * z / 200, 0));
    } else {
        const float doubled = layer->getScaleX() * 2.0f;
        layer->setScaleUniform(doubled);
        // Other layers stay invisible until their lag is over, then fade in while they shrink.
        layer->setAlpha(0.0f);
        after->addAtEnd(VQ2::makeModifierAlpha(layer, 1.0f, move, false));
        after->addAtEnd(VQ2::makeModifierScaleFromTo(layer, doubled, 1.0f, travel, 2));
    }
}
