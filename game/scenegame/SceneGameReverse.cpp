// The reverse portal that ends a flashback run: the scene zooms out of the current location into
// the one visited before it, through the portal that led here, at most five jumps back.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameScript.h"
#include "scenegame/SceneGameSupport.h"

#include "app/Application.h"
#include "app/DataManager.h"
#include "resources/ResourceManager.h"
#include "resources/Sound.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierFrame.h"
#include "scene/ModifierLocationLine.h"
#include "scene/ModifierScale.h"
#include "scene/ParticleEffect.h"
#include "scene/Sprite.h"
#include "scenes/FindableItem.h"
#include "scenes/Parallax.h"
#include "scenes/Portal.h"

#include <algorithm>

namespace {

using SceneGameSupport::resourceManager;

constexpr float kDefaultDepth = 200.0f;

void reversePlaySound(const char* name, const char* section)
{
    VQ2::ResourceManager* resources = resourceManager();
    if (std::shared_ptr<VQ2::Sound> sound = resources ? resources->getSound(name, section) : nullptr)
        sound->play(1.0f, 0.0f, 1.0f, false);
}

VQ2::SmartPtr<VQ2::GameNode> reverseFromBlueprint(const std::string& name)
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::DataManager* data = application ? application->getDataManager() : nullptr;
    return data ? data->createFromBlueprint(name) : VQ2::SmartPtr<VQ2::GameNode>();
}

VQ2::PointF anchorOf(VQ2::Sprite* sprite)
{
    const VQ2::AnchorPoint& anchor = sprite->getAnchor();
    return VQ2::PointF(anchor.x, anchor.y);
}

} // namespace

void SceneGame::preloadPreviousLocation()
{
    VQ2::ResourceManager* resources = resourceManager();
    if (resources && !m_visitedLocations.empty())
        resources->startLoading("scenegame_" + m_visitedLocations[m_visitedLocations.size() - 1].bytes(), true);
}

void SceneGame::findPortalToLocation(VQ2::GameNode* subtree)
{
    const std::string wanted = m_locationRoot ? m_locationRoot->getName() : std::string();
    for (VQ2::GameNode* node = subtree; node && !m_activePortal; node = node->getSibling()) {
        auto* portal = dynamic_cast<Portal*>(node);
        if (portal && portal->getData() == wanted) {
            m_activePortal = NodePtr(portal);
            return;
        }
        findPortalToLocation(node->getFirstChild());
    }
}

void SceneGame::reversePortal()
{
    if (selfInputActive)
        resetInput();
    selfInputActive = false;
    setChildrenInputActive(false);

    // The chain is over: the list goes, and the scene takes input again for what follows.
    auto endChain = [this] {
        m_visitedLocations.clear();
        selfInputActive = true;
        setChildrenInputActive(true);
    };
    if (m_reverseJumpCount > kMaxReverseJumps) {
        endChain();
        return;
    }
    reversePlaySound("SOUND_REVERSE_TRANSITION", "scenegame");
    const int curve = !m_reversePortalRunning ? 2 : m_visitedLocations.size() == 1 ? 3 : 0;
    m_reverseJumpCount += 1;
    // The callers start a chain from a count of 0.
    if (m_reverseJumpCount == 1)
        m_reverseEndPlayed = false;
    m_reversePortalRunning = true;
    activateCursor(m_waitCursor);

    // The closing effect, once a chain: its script ends with the run's score dialog, which comes
    // at once when the script is missing or fails. The jump to the last place left plays it; the
    // call after that jump, which finds no place left, does not play it again, or the run's
    // result would be offered twice.
    auto endEffect = [this] {
        if (m_reverseEndPlayed || (m_gameMode != kModeFlashback && m_gameMode != kModeTransitions))
            return;
        m_reverseEndPlayed = true;
        reversePlaySound("SOUND_FLASHBACK_FINISHED_REVERSEPORTAL", "sceneflashbackhighscores");
        if (!callScriptChecked("doEndReversePortalingPyro", this))
            handleEvent("showFlashBackModeHighScoreDialog", nullptr);
    };
    if (m_reverseJumpCount == kMaxReverseJumps || m_visitedLocations.size() <= 1)
        endEffect();
    if (m_visitedLocations.empty()) {
        endChain();
        return;
    }

    const VQ2::UTF8String name = m_visitedLocations[m_visitedLocations.size() - 1];
    SceneScript::dropLastText(m_visitedLocations);
    const VQ2::SmartPtr<VQ2::GameNode> made = reverseFromBlueprint(name.bytes());
    VQ2::SmartPtr<VQ2::Sprite> viewport(dynamic_cast<VQ2::Sprite*>(made.get()));
    m_activePortal = NodePtr();
    if (viewport && m_locationRoot) {
        viewport->setName(name.bytes());
        hidePocketItems(viewport->getFirstChild());
        findPortalToLocation(viewport->getFirstChild());
    }
    auto* portal = dynamic_cast<Portal*>(m_activePortal.get());
    // The layer the portal lies on.
    Parallax* layer = portal ? dynamic_cast<Parallax*>(portal->getParent()) : nullptr;
    for (VQ2::GameNode* node = portal; !layer && node; node = node->getSibling())
        layer = dynamic_cast<Parallax*>(node);
    if (!portal || !layer || !layer->getParent()) {
        // No way back from here: the run ends as after its last jump.
        endEffect();
        endChain();
        withdrawCursor(m_waitCursor);
        return;
    }
    m_zoomViewport = NodePtr(viewport.get());
    m_destinationName = name;

    m_coverItems.clear();
    gatherLevelItems(viewport->getFirstChild());

    m_portalLayer = NodePtr(layer);
    layer->m_slide = false;
    const float depth = static_cast<float>(layer->getZ());

    // The skirt around the returning location, with its particles.
    showDreamSkirtBlueprint(true);
    const VQ2::SmartPtr<VQ2::GameNode> skirtMade = reverseFromBlueprint("DREAMSKIRT_BLUEPRINT");
    if (auto* skirt = dynamic_cast<VQ2::Sprite*>(skirtMade.get())) {
        skirt->setName("Dream Skirt");
        skirt->setAlpha(0.0f);
        skirt->setScaleUniform(1.1f);
        VQ2::GameNode::addChild(skirt, m_locationRoot.get());
        if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, "initial skirt")) {
            group->add(VQ2::makeModifierScaleFromTo(skirt, 1.1f, 1.0f, 500, 3));
            group->add(VQ2::makeModifierAlphaFromTo(skirt, 0.0f, 1.0f, 500));
        }
    }

    VQ2::GameNode::insertAfter(viewport.get(), m_locationRoot.get());

    const VQ2::PointF portalAnchor = anchorOf(portal);
    const VQ2::PointF p = portal->localToGlobal(portalAnchor.x, portalAnchor.y);
    const VQ2::PointF q = viewport->globalToLocal(p.x, p.y);
    const VQ2::PointF viewportAnchor = anchorOf(viewport.get());
    const VQ2::PointF q2(q.x - viewportAnchor.x, q.y - viewportAnchor.y);
    const float s = portal->getWidth() * 0.0009765625f;

    if (auto* root = dynamic_cast<VQ2::Sprite*>(m_locationRoot.get())) {
        const VQ2::PointF rootAnchor = anchorOf(root);
        root->setPivotXY(rootAnchor.x, rootAnchor.y);
        root->setScaleUniform(s);
    }
    VQ2::GameNode::insertBefore(m_locationRoot.get(), layer);
    m_locationRoot->setLocation(q2.x, q2.y);
    portal->setVisible(false);
    viewport->setLocation(viewport->getX() - q2.x, viewport->getY() - q2.y);
    viewport->setPivotXY(q.x, q.y);
    viewport->setScaleUniform(s > 0.0f ? 1.0f / s : 1.0f);

    const int duration = static_cast<int>(1000.0f + 2000.0f * depth / kDefaultDepth);
    if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, "reverseZoomTest")) {
        VQ2::ModifierPtr scale =
            group->add(VQ2::makeModifierScaleFromTo(viewport.get(), viewport->getScaleX(), 1.0f, duration, curve));
        // The returning location ends where it covers the screen, as an arrival places it: its
        // anchor where the anchor of a screen-sized node drawn at the origin is (the screen's
        // centre for a centred anchor, the origin for one at the corner).
        group->add(VQ2::makeModifierLocationLine(VQ2::SmartPtr<VQ2::GameNode>(viewport.get()), viewportAnchor.x,
                                                 viewportAnchor.y, duration, false, 0));
        scale->addAtEnd(SceneScript::makeMemberCallModifier(nullptr, this, &SceneGame::arriveFromReverse))
            ->addAtEnd(SceneScript::makeMemberCallModifier(nullptr, this, &SceneGame::reversePortal));
        if (FindableItem* cover = coverItemForPortal(portal)) {
            const int closeMs = static_cast<int>(duration * 0.4f);
            if (cover->m_kind == FindableItem::kAnimatingCover && cover->getFrameCount() > 1) {
                const int frames = cover->getFrameCount();
                const int frameTime = std::min(closeMs / (frames - 1), (frames - 1) * 100);
                cover->setFrame(frames - 1);
                group->add(VQ2::ModifierFrame::createRange(VQ2::SmartPtr<VQ2::GameNode>(cover), frameTime, frames - 1,
                                                           0, 1, VQ2::ModifierFrame::kBackward, false));
            } else {
                group->add(VQ2::makeModifierAlpha(cover, 1.0f, closeMs, false));
            }
        }
    }

    m_itemsLeft.clear();
    preloadPreviousLocation();
    if (m_visitedLocations.empty())
        showDreamSkirtBlueprint(false);
    // The returning location's layers fly out of the portal.
    for (VQ2::GameNode* child = viewport->getFirstChild(); child; child = child->getSibling())
        if (auto* returning = dynamic_cast<Parallax*>(child))
            animateParallaxIntoPortal(returning, duration);
}

void SceneGame::arriveFromReverse()
{
    m_zoomLayers.clear();
    m_levelDone = false;
    const NodePtr oldRoot = m_locationRoot;
    if (oldRoot)
        oldRoot->setRemoved(true);
    m_locationRoot = m_zoomViewport;
    SceneScript::publishLocation(m_locationRoot.get());
    m_zoomViewport = NodePtr();
    m_zoomFocus = NodePtr();
    m_zoomMoveActive = NodePtr();
    m_zoomStart = NodePtr();
    if (VQ2::ResourceManager* resources = resourceManager(); resources && oldRoot)
        resources->unloadSection("scenegame_" + oldRoot->getName());
    if (m_locationRoot) {
        if (VQ2::GraphicsSettings* settings = m_locationRoot->getGraphicsSettings())
            settings->setAlpha(1.0f);
        m_locationRoot->setName(m_destinationName.bytes());
    }
    m_previousLocationNumber = m_locationNumber;
    const int number = locationNumberOf(m_destinationName.bytes());
    m_locationNumber = number < 1 ? 0 : number;
    m_destinationName = VQ2::UTF8String();
    m_activePortal = NodePtr();
    m_portalLayer = NodePtr();
    m_portals.clear();
    m_portalCandidates.clear();
    if (auto* marker = dynamic_cast<VQ2::ParticleEffect*>(m_zoomFocusMarker.get()))
        marker->stop();
    selfInputActive = true;
    setChildrenInputActive(true);
}
