// The power-up pies of the HUD (charging, draining, acceleration, pause) and the three power-ups:
// the thought bubble, the shooting star over the items and the glow with the darkened location.
#include "scenegame/SceneGame.h"

#include "geometry/Color.h"
#include "scenegame/SceneGameScript.h"
#include "scenegame/SceneGameSupport.h"

#include "app/Application.h"
#include "core/Rand.h"
#include "gui/Button.h"
#include "render/AnchorPoint.h"
#include "render/Graphics.h"
#include "resources/BasicProperties.h"
#include "resources/ResourceManager.h"
#include "resources/Sound.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierColor.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierFunction.h"
#include "scene/ModifierGroup.h"
#include "scene/ModifierLocationLine.h"
#include "scene/ModifierObsolete.h"
#include "scene/ModifierRoot.h"
#include "scene/ModifierRotation.h"
#include "scene/ModifierScale.h"
#include "scene/ParticleEffect.h"
#include "scene/Sprite.h"
#include "scenes/FindableItem.h"
#include "scenes/Parallax.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using SceneGameSupport::resourceManager;

// The full charge where a product is formed.
constexpr double kFullPieProduct = 2.073451280593872;
// These numbers go either through selectEasing or straight in as the easing argument of a
// modifier.
constexpr int kPowerupsLinear = 0;
constexpr int kEaseInOut = 1;
constexpr int kEaseIn = 2;
constexpr int kAnticipateBoth = 6;
// The colour power-up three darkens the location towards (only red, green and blue change).
constexpr VQ2::Color kNightBlue(1.0f, 0x23 / 255.0f, 0x23 / 255.0f, 0x77 / 255.0f);
constexpr VQ2::Color kPowerupsWhite(1.0f, 1.0f, 1.0f, 1.0f);

// The first component is alpha, so opaque red is (1, 1, 0, 0) and not (1, 0, 0, 1).
const VQ2::Color kRed(1.0f, 1.0f, 0.0f, 0.0f);
const VQ2::Color kGreen(1.0f, 0.0f, 1.0f, 0.0f);
const VQ2::Color kOpaqueWhite(1.0f, 1.0f, 1.0f, 1.0f);

void playSound(const char* name)
{
    // A missing manager or sound leaves the call silent, and the power-up that asked for it
    // carries on.
    VQ2::ResourceManager* resources = resourceManager();
    if (std::shared_ptr<VQ2::Sound> sound = resources ? resources->getSound(name, "scenegame") : nullptr)
        sound->play(1.0f, 0.0f, 1.0f, false);
}

// A Float of the constant table by name; 0 when it is missing.
float tuning(const std::string& name)
{
    VQ2::Application* application = VQ2::getApplication();
    const auto& properties = application ? application->getBasicProperties() : nullptr;
    return properties ? properties->getFloat(name) : 0.0f;
}

VQ2::GraphicsSettings* settingsOf(VQ2::GameNode* node)
{
    // A null node gives null settings, so callers need to test only the result.
    return node ? node->getGraphicsSettings() : nullptr;
}

VQ2::SmartPtr<VQ2::ParticleEffect> powerupsMakeEffect(const char* library)
{
    // The result is not null even without a resource manager: the effect is then built on an empty
    // library pointer.
    VQ2::ResourceManager* resources = resourceManager();
    return VQ2::SmartPtr<VQ2::ParticleEffect>(new VQ2::ParticleEffect(
        resources ? resources->getParticleLibrary(library, "scenegame") : std::shared_ptr<VQ2::ParticleLibrary>()));
}

// Builds a sequence in a group: then() runs a step after the last one, beside() next to it.
class Chain {
public:
    // With a null group both methods drop their steps, so callers can build a sequence without
    // testing the group first.
    explicit Chain(VQ2::ModifierPtr group) : m_Group(std::move(group)) {}
    void then(const VQ2::ModifierPtr& step)
    {
        if (!step || !m_Group)
            return;
        // The first step goes into the group itself; a later one is hung on the tail and becomes
        // the new tail, which makes the steps run one after another.
        m_Tail = m_Tail ? m_Tail->addAtEnd(step) : m_Group->add(step);
    }
    void beside(const VQ2::ModifierPtr& step)
    {
        if (!step || !m_Group)
            return;
        // The tail stays where it is, so the next then() waits for the main step and not for the
        // one beside it. With no tail yet, the step opens the sequence.
        if (m_Tail)
            m_Tail->also(step);
        else
            m_Tail = m_Group->add(step);
    }

private:
    VQ2::ModifierPtr m_Group;
    VQ2::ModifierPtr m_Tail;
};

// The delay of the location's children in the darkening of power-up three: a layer sets it by its
// depth, and the children after it that are no layer keep it.
template <typename Visit> void forLayersByDepth(VQ2::GameNode* root, int totalMs, Visit visit)
{
    if (!root)
        return;
    int delay = 0;
    // The sibling is read after visit returns, so visit must leave the child linked in the list.
    for (VQ2::GameNode* child = root->getFirstChild(); child; child = child->getSibling()) {
        // A larger z gives a shorter delay. With totalMs 2000, z 0 waits 2000 ms, z 100 waits 1000
        // ms and z 200 starts at once.
        if (const auto* layer = dynamic_cast<const Parallax*>(child))
            delay = static_cast<int>((1.0 - static_cast<double>(layer->getZ()) / 200.0) * totalMs);
        visit(child, delay);
    }
}

// Fades the effect out over the time in a group of its own and removes it then.
void fadeOutAndRemove(VQ2::Scene* scene, VQ2::ParticleEffect* effect, bool fromOpaque, int ms)
{
    VQ2::GraphicsSettings* settings = settingsOf(effect);
    VQ2::ModifierPtr group = settings ? VQ2::addModifierGroupToScene(scene, std::string()) : nullptr;
    if (!group)
        return;
    // With fromOpaque the fade begins at alpha 1 whatever the effect shows now; otherwise it
    // begins at the current alpha, which suits an effect that may still be fading in.
    VQ2::ModifierPtr fade = fromOpaque ? VQ2::ModifierPtr(VQ2::makeModifierAlphaFromTo(settings, 1.0f, 0.0f, ms))
                                       : VQ2::ModifierPtr(VQ2::makeModifierAlpha(settings, 0.0f, ms, false));
    group->add(fade)->addAtEnd(VQ2::makeModifierObsolete(VQ2::SmartPtr<VQ2::GameNode>(effect)));
}

// Draws the marks of power-up two over the whole location. A mark hangs on its item and moves
// with it, but an item lies behind the props and front pieces nearer than it, and drawn in its
// place the mark would be covered with it; so the mark is hidden there and drawn here, last of
// the location, in its item's frame.
class PowerupsMarksOnTop : public VQ2::GameNode {
public:
    void add(VQ2::ParticleEffect* mark)
    {
        // Hiding the mark takes it out of the normal drawing under its item; draw() below calls it
        // directly. The list holds weak pointers, so it does not keep a mark alive once its item
        // has let it go.
        mark->setVisible(false);
        m_marks.push_back(VQ2::WeakPtr<VQ2::ParticleEffect>(mark));
    }
    void draw(VQ2::Graphics& graphics) override
    {
        for (const VQ2::WeakPtr<VQ2::ParticleEffect>& weak : m_marks) {
            VQ2::SmartPtr<VQ2::ParticleEffect> mark = weak.lock();
            // The check starts at the mark's parent because add() has cleared the mark's own
            // visible flag; testing the mark itself would skip it in every frame.
            if (!mark || mark->isRemoved() || !shownUpTo(mark->getParent()))
                continue;
            // The transform is taken relative to this node's parent, the location, because the
            // marks are drawn as part of it. The push and pop must stay paired, or one mark's
            // frame would carry over to the next.
            VQ2::Matrix3x3 frame;
            VQ2::GameNode::getLocalToGlobalTransform(mark.get(), frame, getParent(), false);
            graphics.pushTransform(frame);
            mark->draw(graphics);
            graphics.popTransform();
        }
    }

private:
    // Whether the node and its ancestors below the location are drawn at all.
    bool shownUpTo(VQ2::GameNode* node) const
    {
        for (; node && node != getParent(); node = node->getParent())
            if (node->isRemoved() || !node->isVisible())
                return false;
        // Reaching the location leaves node non-null. Running out of ancestors leaves it null,
        // which means the item no longer hangs under the location and its mark must not be drawn.
        return node != nullptr;
    }
    std::vector<VQ2::WeakPtr<VQ2::ParticleEffect>> m_marks;
};

} // namespace

// --- the pies ------------------------------------------------------------------------------------

void SceneGame::fillPowerupPie(int pie, bool allowed)
{
    if (!allowed || pie < 0 || pie >= m_powerupReady.size() || pie >= m_pieModifiers.size())
        return;
    // A drained pie does not start again while a power-up runs.
    if (m_activePowerup != 0 && !m_powerupReady[pie])
        return;
    // Ready means that the pie may charge, not that it is full. The stop methods set
    // m_activePowerup to 0 before they ask for a refill, since the test above would otherwise turn
    // the drained pie away.
    m_powerupReady[pie] = true;
    // The old animation is cancelled before the new one takes its slot, so two rotations do not
    // work on one pie. The slot is also what pausePowerupPies goes through.
    VQ2::cancelModifier(m_pieModifiers[pie]);
    VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, "pie fill");
    m_pieModifiers[pie] = group;

    // Pies count from 0 and the table from 1, so pie 0 reads POWERUP_TIME_1 or
    // POWERUP_TERROR_TIME_1.
    const std::string number = std::to_string(pie + 1);
    const float fillTime = tuning((isSleeperStartLevel() ? "POWERUP_TERROR_TIME_" : "POWERUP_TIME_") + number);
    VQ2::GraphicsSettings* settings = pie < m_powerupPies.size() ? settingsOf(m_powerupPies[pie]) : nullptr;
    if (!group || !settings)
        return;
    const float angle = settings->getRotation();
    if (angle < kFullPie) {
        // Only the uncovered share of the fill time is used, so a partly charged pie turns at the
        // same speed as an empty one. Half charged with a fill time of 60000, it takes 30001 ms.
        // The added 1 keeps the duration above zero when the table has no value.
        const double remaining = (kFullPieProduct - angle) / kFullPieProduct;
        const int duration = static_cast<int>(remaining * fillTime) + 1;
        group->add(
            VQ2::makeModifierRotationTo(VQ2::selectEasing(kPowerupsLinear), settings, kFullPie, duration, false));
    }
}

void SceneGame::drainPowerupPie(int pie)
{
    if (pie < 0 || pie >= m_powerupReady.size() || pie >= m_pieModifiers.size())
        return;
    // Clearing the flag keeps fillPowerupPie from recharging this pie for as long as a power-up is
    // active.
    m_powerupReady[pie] = false;
    VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, "pie drain");
    // The slot gets this root and not the group, so a later cancel or pause acts on the root with
    // the steps hung on it.
    std::shared_ptr<VQ2::ModifierRoot> root = VQ2::makeModifierRoot("drain container");
    if (group)
        group->add(root);
    // The previous animation is let go, not cancelled.
    m_pieModifiers[pie] = root;
    VQ2::GraphicsSettings* settings = pie < m_powerupPies.size() ? settingsOf(m_powerupPies[pie]) : nullptr;
    if (!settings)
        return;
    // The colour chain and the rotation below both hang on the root and so run side by side: red
    // 500 ms, hold 1000 ms and white 500 ms cover the same 2000 ms as the turn back to zero.
    root->addAtEnd(VQ2::makeModifierColor(settings, kRed, 500, true))
        ->addAtEnd(VQ2::makeModifierDelay(1000))
        ->addAtEnd(VQ2::makeModifierColor(settings, kOpaqueWhite, 500, true));
    if (settings->getRotation() > 0.0f)
        root->addAtEnd(VQ2::makeModifierRotationTo(VQ2::selectEasing(kEaseInOut), settings, 0.0f, 2000, false));
}

void SceneGame::accelerateMeter(int pie)
{
    if (m_gameMode == kModeFlashback)
        return;
    if (pie < 0 || pie >= m_pieModifiers.size() || pie >= m_pieBoostTarget.size())
        return;
    // Whatever animates the pie, a fill or an earlier boost, stops here, and the angle is then
    // read where it stopped.
    VQ2::cancelModifier(m_pieModifiers[pie]);
    VQ2::GraphicsSettings* settings = pie < m_powerupPies.size() ? settingsOf(m_powerupPies[pie]) : nullptr;
    const float angle = settings ? settings->getRotation() : 0.0f;
    // A target of 0 means that no boost is running, so counting starts from the visible angle. A
    // boost that arrives while another still turns adds to the earlier target, so none of its gain
    // is lost. From angle 0.5 with a fill of 0.1, the first call aims at about 0.707 and a second
    // one at about 0.915.
    if (m_pieBoostTarget[pie] == 0.0f)
        m_pieBoostTarget[pie] = angle;
    const double step = tuning("POWERUP_FILL_" + std::to_string(pie + 1)) * kFullPieProduct;
    m_pieBoostTarget[pie] = std::min(static_cast<float>(m_pieBoostTarget[pie] + step), kFullPie);
    const float target = m_pieBoostTarget[pie];

    VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, "pie accel");
    std::shared_ptr<VQ2::ModifierRoot> root = VQ2::makeModifierRoot("accelerate container");
    if (group)
        group->add(root);
    m_pieModifiers[pie] = root;
    // The closing call hangs on the rotation if there is one, and otherwise on the root, so that
    // the boost is also ended for a pie that is already full or has no sprite.
    VQ2::ModifierPtr last = root;
    if (settings) {
        root->addAtEnd(VQ2::makeModifierColor(settings, kGreen, 500, true))
            ->addAtEnd(VQ2::makeModifierDelay(1000))
            ->addAtEnd(VQ2::makeModifierColor(settings, kOpaqueWhite, 500, true));
        if (angle < kFullPie)
            last = root->addAtEnd(
                VQ2::makeModifierRotationTo(VQ2::selectEasing(kEaseInOut), settings, target, 2000, false));
    }
    // A pie that reaches full gets refill false and stays there; one that falls short goes back to
    // its slow charge.
    last->addAtEnd(SceneScript::makeMemberCallModifier(nullptr, this, &SceneGame::endPieBoost, pie, target < kFullPie));
}

void SceneGame::endPieBoost(int pie, bool refill)
{
    // The target is cleared first, so the next boost counts from the real angle again. The refill
    // still has to pass the checks of fillPowerupPie: a drained pie boosted while a power-up runs
    // stays where the boost left it.
    clearPieBoost(pie);
    fillPowerupPie(pie, refill);
}

void SceneGame::accelerateAllPies()
{
    for (int pie = 0; pie < 3; ++pie)
        accelerateMeter(pie);
}

void SceneGame::clearPieBoost(int pie)
{
    if (pie >= 0 && pie < m_pieBoostTarget.size())
        m_pieBoostTarget[pie] = 0.0f;
}

void SceneGame::pausePowerupPies(bool paused)
{
    if (m_gameMode == kModeFlashback)
        return;
    // Only the animations held in these slots are paused, so a new pie animation has to be stored
    // here to stop with the others.
    for (const ModifierHandle& handle : m_pieModifiers)
        VQ2::setModifierPaused(handle, paused);
}

// --- the power-ups -------------------------------------------------------------------------------

void SceneGame::usePowerupOne()
{
    playSound("SOUND_POWERUP_ONE");
    // This stays set until stopPowerupOne and holds off the recharge of drained pies meanwhile.
    m_activePowerup = 1;
    m_powerupCountdown = kPowerupOneMs;
    FindableItem* item = nullptr;
    if (!m_itemsLeft.empty()) {
        std::shared_ptr<VQ2::Random> random = VQ2::getRandom();
        const int index = random ? random->randomInt(0, m_itemsLeft.size()) : 0;
        // The chosen item is the only entry, so finding it empties the list and ends the power-up
        // early. The cast may give null; the code below and powerupItemFound both test for that.
        item = dynamic_cast<FindableItem*>(m_itemsLeft[index].get());
        m_powerupItems.push_back(item);
    }
    drainPowerupPie(0);

    if (auto* hint = dynamic_cast<VQ2::Sprite*>(m_bubbleHint)) {
        // The longer side is scaled to 125 units and the proportions are kept: an item of 250 by
        // 100 gets scale 0.5, one of 50 by 40 gets 2.5.
        const float size = item ? std::max(item->getWidth(), item->getHeight()) : 0.0f;
        // An item without an extent has no picture to show at a size.
        if (size > 0.0f) {
            hint->assignImage(item->getImageRef());
            if (VQ2::GraphicsSettings* settings = hint->getGraphicsSettings())
                settings->setScaleUniform(125.0f / size);
        } else {
            hint->assignImage(std::shared_ptr<VQ2::Image>());
        }
    }

    m_powerupAnimation = VQ2::addModifierGroupToScene(this, "start powerup one");
    Chain chain(m_powerupAnimation);
    // The small bubbles appear one after another, 300 ms each, and the last bubble follows with
    // its fade and its growth together. With three small bubbles it starts after 900 ms.
    for (VQ2::GameNode* bubble : m_bubbles) {
        if (VQ2::GraphicsSettings* settings = settingsOf(bubble))
            chain.then(VQ2::makeModifierAlpha(settings, 1.0f, 300, false));
    }
    if (VQ2::GraphicsSettings* settings = settingsOf(m_bubbleLast)) {
        chain.then(VQ2::makeModifierAlpha(settings, 1.0f, 1000, false));
        chain.beside(VQ2::makeModifierScaleXY(settings, 1.0f, 1.0f, 1000, false, kAnticipateBoth));
    }
    breathe(m_bubbleLast);

    if (auto* button = dynamic_cast<VQ2::Button*>(findChild("BUTTON_POWERUP_1", true)))
        button->setEnabled(false);
}

void SceneGame::breathe(VQ2::GameNode* node)
{
    // Each round replaces the group of the round before, so at most one breathing animation is
    // held. Without settings the method returns before the repeat is added, and the breathing ends
    // there.
    VQ2::cancelModifier(m_breathingAnimation);
    m_breathingAnimation = VQ2::addModifierGroupToScene(this, "Breathe " + (node ? node->getName() : std::string()));
    VQ2::GraphicsSettings* settings = settingsOf(node);
    if (!m_breathingAnimation || !settings)
        return;
    // Two sequences run side by side in the group, each two steps of 3000 ms, so one round lasts
    // 6000 ms.
    m_breathingAnimation->add(VQ2::makeModifierScaleXY(settings, 0.975f, 1.0f, 3000, false, kEaseInOut))
        ->addAtEnd(VQ2::makeModifierScaleXY(settings, 1.025f, 1.0f, 3000, false, kEaseInOut));
    m_breathingAnimation->add(VQ2::makeModifierScaleXY(settings, 1.0f, 1.025f, 3000, false, kEaseInOut))
        ->addAtEnd(VQ2::makeModifierScaleXY(settings, 1.0f, 0.975f, 3000, false, kEaseInOut));
    // Added to the end of the whole group, this starts the next round once both sequences are
    // done. The cycle goes on until stopPowerupOne cancels the group.
    m_breathingAnimation->addAtEnd(SceneScript::makeMemberCallModifier(nullptr, this, &SceneGame::breathe, node));
}

void SceneGame::stopPowerupOne()
{
    // Both animations must end before the closing one is built: the opening chain would go on
    // raising the alpha, and the breathing would go on scaling the bubble that is to shrink.
    VQ2::cancelModifier(m_powerupAnimation);
    VQ2::cancelModifier(m_breathingAnimation);
    m_breathingAnimation.reset();
    // This has to be 0 before the last step of the chain below runs, because fillPowerupPie
    // refuses a drained pie while a power-up is active.
    m_activePowerup = 0;
    m_powerupCountdown = 0;

    m_powerupAnimation = VQ2::addModifierGroupToScene(this, "stop powerup one");
    Chain chain(m_powerupAnimation);
    if (VQ2::GraphicsSettings* settings = settingsOf(m_bubbleLast)) {
        chain.then(VQ2::makeModifierScale(settings, 0.4f, 1000, kEaseIn));
        chain.beside(VQ2::makeModifierAlpha(settings, 0.0f, 1000, false));
    }
    // The order is the reverse of the opening: the last bubble goes first, then the small ones
    // from the highest index down.
    for (int i = m_bubbles.size() - 1; i >= 0; --i) {
        if (VQ2::GraphicsSettings* settings = settingsOf(m_bubbles[i]))
            chain.then(VQ2::makeModifierAlpha(settings, 0.0f, 300, false));
    }
    // The recharge waits for the bubbles to vanish, 1900 ms with three small ones, whereas the
    // other two power-ups refill their pie at once.
    chain.then(SceneScript::makeMemberCallModifier(nullptr, this, &SceneGame::fillPowerupPie, 0, true));

    m_powerupItems.clear();
    m_hintEffects.clear();
}

void SceneGame::usePowerupTwo()
{
    playSound("SOUND_POWERUP_TWO");
    m_activePowerup = 2;
    m_powerupCountdown = kPowerupTwoMs;
    m_powerupItems.clear();
    for (const SpritePtr& sprite : m_itemsLeft)
        m_powerupItems.push_back(dynamic_cast<FindableItem*>(sprite.get()));
    // Shuffling before the cut makes the three that remain a random choice; with three items or
    // fewer, all of them stay.
    SceneScript::shuffle(m_powerupItems);
    while (m_powerupItems.size() > 3)
        m_powerupItems.pop_back();
    drainPowerupPie(1);

    m_powerupAnimation = VQ2::addModifierGroupToScene(this, "powerup two");
    if (m_locationRoot) {
        VQ2::SmartPtr<VQ2::ParticleEffect> star = powerupsMakeEffect("PARTICLE_SUPER_STAR");
        star->setFollowTarget(m_locationRoot);
        star->start();
        m_shootingStar = SpritePtr(new VQ2::Sprite());
        VQ2::GameNode::addChild(m_shootingStar.get(), m_locationRoot.get());
        // The star starts at the same point that previous holds below, so the length of the first
        // leg is measured from where the star really is.
        m_shootingStar->setLocation(-475.0f, 360.0f);
        VQ2::GameNode::addChild(star.get(), m_shootingStar.get());
        m_shootingStar->setAlpha(0.75f);
        // stopPowerupTwo leaves this node in place so that the sparkles can still be drawn while
        // they fade; it is replaced when the power-up is used again.
        if (m_marksOnTop)
            m_marksOnTop->setRemoved(true);
        auto* marksOnTop = new PowerupsMarksOnTop();
        m_marksOnTop = NodePtr(marksOnTop);
        VQ2::GameNode::addChild(marksOnTop, m_locationRoot.get());

        Chain chain(m_powerupAnimation);
        VQ2::PointF previous(-475.0f, 360.0f);
        for (FindableItem* item : m_powerupItems) {
            if (!item)
                continue;
            VQ2::SmartPtr<VQ2::ParticleEffect> bling = powerupsMakeEffect("PARTICLE_STAR_BLING");
            VQ2::GameNode::addChild(bling.get(), item);
            // The sparkles stand on the item's middle, not on the corner it is placed by.
            if (bling) {
                // Positions inside the item count from its anchor, so the anchor is taken off the
                // half size: a width of 80 with anchor x 10 gives x 30.
                const VQ2::AnchorPoint& anchor = item->getAnchor();
                bling->setLocation(item->getWidth() * 0.5f - anchor.x, item->getHeight() * 0.5f - anchor.y);
            }
            m_starBlings.push_back(bling);
            if (bling)
                marksOnTop->add(bling.get());
            // Item and star may have different parents, so the item's point goes through screen
            // coordinates into the space of the location, where the star moves.
            const VQ2::PointF screen = item->getScreenPoint();
            const VQ2::PointF target = m_locationRoot->globalToLocal(screen.x, screen.y);
            const double distance =
                std::hypot(static_cast<double>(target.x - previous.x), static_cast<double>(target.y - previous.y));
            // A leg takes 1 ms per unit of distance plus 500 ms. From (-475, 360) to (-175, -40)
            // the distance is 500 and the flight lasts 1000 ms.
            chain.then(VQ2::makeModifierLocationLine(NodePtr(m_shootingStar.get()), target.x, target.y,
                                                     static_cast<int>(distance) + 500, false, kPowerupsLinear));
            // The step holds the sparkle weakly, so a waiting chain does not keep it alive, and if
            // it is gone by the time the star arrives nothing is started.
            VQ2::WeakPtr<VQ2::GameNode> weakBling(bling.get());
            chain.then(VQ2::makeModifierFunction(NodePtr(), [weakBling] {
                VQ2::SmartPtr<VQ2::GameNode> live = weakBling.lock();
                if (auto* effect = dynamic_cast<VQ2::ParticleEffect*>(live.get()))
                    effect->start();
            }));
            // The next leg begins where this one ends. Items skipped above as null do not move
            // this point.
            previous = target;
        }
        chain.then(VQ2::makeModifierAlphaFromTo(m_shootingStar->getGraphicsSettings(), 1.0f, 0.0f, 3000));
    }
    // Finding the last item the star reaches ends the power-up early.
    if (m_powerupItems.size() > 1)
        m_powerupItems.erase(m_powerupItems.begin(), m_powerupItems.end() - 1);

    if (auto* button = dynamic_cast<VQ2::Button*>(findChild("BUTTON_POWERUP_2", true)))
        button->setEnabled(false);
}

void SceneGame::stopPowerupTwo()
{
    // Cancelling the chain also drops the starts of sparkles that the star has not reached yet.
    VQ2::cancelModifier(m_powerupAnimation);
    m_activePowerup = 0;
    m_powerupCountdown = 0;
    if (m_shootingStar)
        m_shootingStar->setRemoved(true);
    // The star goes at once, but the sparkles fade over 4000 ms in groups of their own, which the
    // cancel above does not touch.
    for (const auto& bling : m_starBlings)
        fadeOutAndRemove(this, bling.get(), true, 4000);
    m_starBlings.clear();
    m_powerupItems.clear();
    m_shootingStar = SpritePtr();
    // This must come after m_activePowerup is set to 0, or the drained pie would be refused.
    fillPowerupPie(1, true);
}

void SceneGame::usePowerupThree()
{
    playSound("SOUND_POWERUP_THREE");
    m_activePowerup = 3;
    m_powerupCountdown = kPowerupThreeMs;
    m_powerupItems.clear();
    // Every item left is taken, not a choice of three, so an early end needs all of them to be
    // found.
    for (const SpritePtr& sprite : m_itemsLeft)
        m_powerupItems.push_back(dynamic_cast<FindableItem*>(sprite.get()));
    drainPowerupPie(2);

    for (FindableItem* item : m_powerupItems) {
        if (!item)
            continue;
        VQ2::SmartPtr<VQ2::ParticleEffect> glow = powerupsMakeEffect("PARTICLE_HINT_LARGE");
        VQ2::GameNode::addChild(glow.get(), item);
        // The glow starts invisible and running. It waits 3500 ms while the location darkens, then
        // fades in over 2000 ms and is at full strength after 5500 ms.
        glow->setAlpha(0.0f);
        glow->start();
        if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, std::string()))
            group->add(VQ2::makeModifierDelay(3500))
                ->addAtEnd(VQ2::makeModifierAlphaFromTo(glow->getGraphicsSettings(), 0.0f, 1.0f, 2000));
        m_hintEffects.push_back(glow);
    }
    // Layers with a high z darken first and the one at z 0 begins after 2000 ms, so the darkness
    // moves through the depth of the location.
    forLayersByDepth(m_locationRoot.get(), 2000,
                     [this](VQ2::GameNode* child, int delay) { darken(child, kNightBlue, delay); });

    if (auto* button = dynamic_cast<VQ2::Button*>(findChild("BUTTON_POWERUP_3", true)))
        button->setEnabled(false);
}

void SceneGame::stopPowerupThree()
{
    m_activePowerup = 0;
    m_powerupCountdown = 0;
    // The same sweep runs back to white, spread over 3000 ms: a layer at z 100 begins after 1500
    // ms.
    forLayersByDepth(m_locationRoot.get(), 3000,
                     [this](VQ2::GameNode* child, int delay) { darken(child, kPowerupsWhite, delay); });
    // The power-up can end before a glow has finished fading in, so the fade starts from the
    // current alpha and does not flash up to full first.
    for (const auto& glow : m_hintEffects)
        fadeOutAndRemove(this, glow.get(), false, 500);
    m_powerupItems.clear();
    m_hintEffects.clear();
    fillPowerupPie(2, true);
}

void SceneGame::endActivePowerup()
{
    // With no power-up active nothing happens. The stop methods reset m_activePowerup, so a second
    // call in a row has no effect.
    switch (m_activePowerup) {
    case 1:
        stopPowerupOne();
        break;
    case 2:
        stopPowerupTwo();
        break;
    case 3:
        stopPowerupThree();
        break;
    default:
        break;
    }
}

void SceneGame::powerupItemFound(FindableItem* item)
{
    if (!item)
        return;
    for (int i = 0; i < m_powerupItems.size(); ++i) {
        // Items are matched by name and not by pointer, and only the first match is taken out.
        if (m_powerupItems[i] && m_powerupItems[i]->getName() == item->getName()) {
            m_powerupItems.erase(m_powerupItems.begin() + i);
            if (m_powerupItems.empty())
                endActivePowerup();
            // Leaving right after the erase matters: the list has shifted, and endActivePowerup
            // may have cleared it, so the index is no longer good.
            return;
        }
    }
}
