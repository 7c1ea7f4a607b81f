// Found items: what a click on an item means by its kind, striking it from the list and the
// profile, the found animation with its dust, and the riddles of bonus mode.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameSupport.h"
#include "scenegame/SceneGameScript.h"

#include "app/Application.h"
#include "core/Rand.h"
#include "gui/Label.h"
#include "profile/FarwanderPlayer.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/Lockable.h"
#include "resources/BasicProperties.h"
#include "resources/ResourceManager.h"
#include "resources/Sound.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierFunction.h"
#include "scene/ModifierScale.h"
#include "scene/ModifierVisible.h"
#include "scene/ParticleEffect.h"
#include "scenes/FindableItem.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using SceneGameSupport::resourceManager;

constexpr int kLinear = 0;
constexpr int kEaseOut = 3;
// A flashback find adds 5000 ms to m_timeLimit only while the limit is under 540000, so a limit of
// 539999 still grows to 544999 and one of 540000 stays put.
constexpr int kFlashbackTimeBonusMs = 5000;
constexpr int kFlashbackTimeBonusBelowMs = 540000;

// Plays a sound of the "scenegame" section once. With no resource manager or no such sound it
// stays silent, so callers need no check.
void foundPlaySceneSound(const char* name)
{
    VQ2::ResourceManager* manager = resourceManager();
    if (std::shared_ptr<VQ2::Sound> sound = manager ? manager->getSound(name, "scenegame") : nullptr)
        sound->play(1.0f, 0.0f, 1.0f, false);
}

// Looks up the text for a key. Without application properties the key itself comes back, so the
// result is not blank in that case.
std::string displayText(const std::string& key)
{
    VQ2::Application* application = VQ2::getApplication();
    const std::shared_ptr<VQ2::BasicProperties> texts =
        application ? application->getBasicProperties() : std::shared_ptr<VQ2::BasicProperties>();
    return texts ? texts->getString(key) : key;
}

// Falls back to the low bound when there is no generator, so callers must be able to live with
// getting that same value every time.
int randomInt(int low, int high)
{
    std::shared_ptr<VQ2::Random> random = VQ2::getRandom();
    return random ? random->randomInt(low, high) : low;
}

FindableItem* foundAsItem(const SceneGame::SpritePtr& sprite)
{
    return dynamic_cast<FindableItem*>(sprite.get());
}

// The dust of one item: every sampled point blows its particle when its delay has passed. One
// modifier carries the whole sweep; a modifier per point costs far too much for a large item.
class DustSweep : public VQ2::Modifier {
public:
    // One puff of dust: due counts milliseconds from the start of the sweep, and x and y are the
    // screen position worked out when the item was sampled.
    struct Grain {
        int due;
        float x, y;
    };

    // Sorting by due time lets tick walk the grains with the single index m_Next and stop at the
    // first one that is not due yet. Grains with equal times keep their sampling order.
    DustSweep(SceneGame* scene, FindableItem* item, std::vector<Grain> grains)
        : m_Scene(scene), m_Item(item), m_Grains(std::move(grains))
    {
        std::stable_sort(m_Grains.begin(), m_Grains.end(),
                         [](const Grain& a, const Grain& b) { return a.due < b.due; });
    }

    // Returns -1 while grains are still waiting, and otherwise the part of this frame left over
    // after the last grain. If the last one is due at 950 and a 16 ms frame takes the clock from
    // 940 to 956, the result is 6. An empty sweep gives back the whole frame.
    int tick(int ms) override
    {
        m_Elapsed += ms;
        // The scene is held weakly, so a running sweep does not keep it alive. Once it is gone the
        // remaining grains are still counted off, only without blowing anything.
        VQ2::SmartPtr<VQ2::GameNode> live = m_Scene.lock();
        auto* scene = dynamic_cast<SceneGame*>(live.get());
        while (m_Next < m_Grains.size() && m_Grains[m_Next].due <= m_Elapsed) {
            if (scene)
                scene->blowDust(dynamic_cast<FindableItem*>(m_Item.get()), m_Grains[m_Next].x, m_Grains[m_Next].y);
            ++m_Next;
        }
        if (m_Next < m_Grains.size())
            return -1;
        return m_Grains.empty() ? ms : std::min(ms, m_Elapsed - m_Grains.back().due);
    }

private:
    VQ2::WeakPtr<VQ2::GameNode> m_Scene;
    VQ2::SmartPtr<VQ2::GameNode> m_Item;
    std::vector<Grain> m_Grains;
    size_t m_Next = 0;
    int m_Elapsed = 0;
};

} // namespace

// Only the first pressed item decides what the click means. While a tutorial has a target item,
// clicks on other items are dropped without counting as bad clicks; otherwise the item's kind and
// the game mode choose the handler.
void SceneGame::clickItem(const std::shared_ptr<VQ2::MouseMessageData>& mouse)
{
    if (m_pressedItems.empty())
        return;
    FindableItem* item = m_pressedItems[0];
    if (!item || (m_tutorialTargetItem && m_tutorialTargetItem != item))
        return;
    switch (item->m_kind) {
    case FindableItem::kNormal:
        if (m_gameMode == kModeTransitions)
            badClick(mouse);
        else
            checkFoundItem(item, mouse);
        break;
    case FindableItem::kSheep:
        if (m_gameMode == kModeStory)
            sheepShootingStar(item);
        else
            badClick(mouse);
        break;
    case FindableItem::kTerror:
        if (m_gameMode == kModeStory && isSleeperStartLevel()) {
            // A plural id on the first item left marks the list as grouped. Such items are taken
            // one by one by collectPluralItem, which refreshes the group's label instead of
            // striking a name.
            FindableItem* first = m_itemsLeft.empty() ? nullptr : foundAsItem(m_itemsLeft[0]);
            if (first && !first->m_pluralId.empty())
                collectPluralItem(item);
            else
                checkFoundItem(item, mouse);
        } else if (m_gameMode == kModeTransitions) {
            badClick(mouse);
        } else {
            checkFoundItem(item, mouse);
        }
        break;
    case FindableItem::kPocket:
    case FindableItem::kCover:
    case FindableItem::kAnimatingCover:
    case FindableItem::kAmbient:
        badClick(mouse);
        break;
    default:
        break;
    }
}

// Decides whether a clicked item counts. Bonus mode compares it with the current riddle; the other
// modes look for its name among the items left, and a name that is not there becomes a bad click.
// A match is taken off the list first, so every later test of the list sees what remains after
// this find.
void SceneGame::checkFoundItem(FindableItem* item, const std::shared_ptr<VQ2::MouseMessageData>& mouse)
{
    if (!item)
        return;
    if (m_gameMode == kModeFlashback && m_cameraFlashActive && item->m_isCopy) {
        // A copy over the location during the camera flash: the item of that name beneath counts.
        item->setVisible(false);
        if (!m_pressedItems.empty() && m_pressedItems[0] == item)
            m_pressedItems.erase(m_pressedItems.begin());
        // The hidden copy gives way to the real item under the cursor, so the found animation runs
        // on the item that belongs to the location. The copy has just been taken out of the
        // pressed items, which keeps this search from finding it again.
        for (FindableItem* beneath : m_pressedItems) {
            if (beneath && beneath->getName() == item->getName()) {
                item = beneath;
                break;
            }
        }
        // With no time left on the flash, the next tick that is not paused calls endCameraFlash,
        // which hides the white screen and removes the other copies.
        if (m_flashbackScenesAtCount == m_itemsToFind)
            m_cameraFlashTime = 0;
    }
    powerupItemFound(item);

    if (m_gameMode == kModeBonus) {
        // Between riddles clicks are ignored altogether, neither right nor wrong. This branch
        // returns before the list handling below because resolveAttribute takes the item off the
        // list itself.
        if (!m_attributesRunning)
            return;
        if (!m_attributes.empty() && m_attributes[0].item == item)
            resolveAttribute(true);
        else
            badClick(mouse);
        return;
    }

    int left = -1;
    for (int i = 0; i < m_itemsLeft.size(); ++i) {
        if (m_itemsLeft[i] && m_itemsLeft[i]->getName() == item->getName()) {
            left = i;
            break;
        }
    }
    if (left < 0) {
        badClick(mouse);
        return;
    }
    m_itemsLeft.erase(m_itemsLeft.begin() + left);

    // tick returns early while the scene is paused, so the level timer stands still during the
    // last item's animation. The white screen is hidden here because that same pause also stops
    // the camera flash from running down.
    if (m_levelDone || m_itemsLeft.empty() || m_gameMode == kModeTransitions) {
        m_paused = true;
        if (m_gameMode == kModeFlashback && m_whiteBackground)
            m_whiteBackground->setVisible(false);
    }
    itemFound(item);
    showPlusFiveSeconds(item->getScreenX(), item->getScreenY());
    // Each find puts the next hint sparkle off again, to at least 39 seconds from now.
    m_hintSparkleCountdown = 39000 + randomInt(0, 5000);
    // The time bonus depends on strikeItemFromList having hidden a label; a flashback find whose
    // name is not on show earns no extra time.
    if (strikeItemFromList(item, true) && m_gameMode == kModeFlashback) {
        if (m_timeLimit < kFlashbackTimeBonusBelowMs)
            m_timeLimit += kFlashbackTimeBonusMs;
        updateTotals();
    }
    const FarwanderPlayer* player = profile();
    // The test is for exactly seven items left, so it holds at the find that brings the list down
    // to seven and not at later ones.
    if (m_locationNumber == 1 && player && !player->m_tutorialsSeen[13] && m_itemsLeft.size() == 7)
        runTutorialStep(14);
    if (m_gameMode == kModeStory && !isSleeperStartLevel())
        preloadMapScene();
}

// Takes one member of a grouped list. It removes the item by identity rather than by name, since
// the click picked this very object. It also writes the find to the profile itself, because this
// path does not go through strikeItemFromList.
void SceneGame::collectPluralItem(FindableItem* item)
{
    if (!item)
        return;
    FarwanderPlayer* player = profile();
    // Location numbers start at 1 while the profile's list starts at 0, so location 1 is stored in
    // entry 0. Numbers outside the list are not recorded.
    if (m_gameMode == kModeStory && player && m_locationNumber >= 1 && m_locationNumber <= player->m_locations.size())
        player->m_locations[m_locationNumber - 1].m_curItemsFound.push_back(VQ2::UTF8String(item->getName()));
    for (int i = 0; i < m_itemsLeft.size(); ++i) {
        if (m_itemsLeft[i].get() == item) {
            m_itemsLeft.erase(m_itemsLeft.begin() + i);
            break;
        }
    }
    if (m_levelDone || m_itemsLeft.empty() || m_gameMode == kModeTransitions)
        m_paused = true;
    itemFound(item);
    updateGroupedItemsLabel();
    powerupItemFound(item);
}

// Strikes the item's name from the list on screen. The result is not a plain success flag: it is
// true when a grouped label was refreshed or a flashback label hidden, and false when a label
// merely starts to fade, when none matched, or when there is no item.
bool SceneGame::strikeItemFromList(FindableItem* item, bool record)
{
    if (!item)
        return false;
    if (m_gameMode == kModeStory && isSleeperStartLevel() && !m_itemsLeft.empty()) {
        const FindableItem* first = foundAsItem(m_itemsLeft[0]);
        if (first && !first->m_pluralId.empty()) {
            updateGroupedItemsLabel();
            return true;
        }
    }
    FarwanderPlayer* player = profile();
    if (m_gameMode == kModeStory && record && player && m_locationNumber >= 1 &&
        m_locationNumber <= player->m_locations.size())
        player->m_locations[m_locationNumber - 1].m_curItemsFound.push_back(VQ2::UTF8String(item->getName()));

    const std::string name = displayText(item->m_nameId);
    VQ2::Label* chosen = nullptr;
    const int searched = std::min<int>(m_itemsToFind, m_itemListLabels.size());
    for (int i = 0; i < searched && !chosen; ++i) {
        VQ2::Label* label = m_itemListLabels[i];
        VQ2::GraphicsSettings* settings = label ? label->getGraphicsSettings() : nullptr;
        // Labels are matched by the text they show, and only at full opacity. Where found names
        // fade, one already struck is passed over, so of two items that read the same the second
        // find strikes the second label.
        if (settings && settings->getAlpha() == 1.0f && label->getText().bytes() == name)
            chosen = label;
    }
    if (!chosen)
        return false;
    if (m_gameMode == kModeFlashback) {
        chosen->setVisible(false);
        return true;
    }
    if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, ""))
        group->addAtEnd(VQ2::makeModifierAlpha(chosen->getGraphicsSettings(), 0.5f, 1250, false));
    return false;
}

// Queues the map's resources while the player still has items to find. It acts only with exactly
// ten items left, and only when the current sleeper's completed levels have reached
// dreamingState() - 1: a state of 4 needs 3 levels. A stage below 1 is read as 1, and a stage
// beyond the list counts as no levels completed.
void SceneGame::preloadMapScene()
{
    if (m_gameMode == kModeBonus)
        return;
    const FarwanderPlayer* player = profile();
    if (!player)
        return;
    const int stage = player->m_curStage > 0 ? player->m_curStage : 1;
    const int completed = stage - 1 < player->m_sleepers.size() ? player->m_sleepers[stage - 1].m_levelsCompleted : 0;
    if (completed >= player->dreamingState() - 1 && m_itemsLeft.size() == 10) {
        if (VQ2::ResourceManager* manager = resourceManager()) {
            manager->startLoading("scenemap", true);
            manager->startLoading("shared_selection_map", true);
        }
    }
}

// Marks the item found, moves it under the scene at the same place on screen and queues its
// farewell animation, which ends by calling scheduleAutoPortal. It does not touch m_itemsLeft; the
// callers remove the item from there.
void SceneGame::itemFound(FindableItem* item)
{
    if (!item)
        return;
    // Held through the sequence: the item may leave its parent's list on the way.
    const VQ2::SmartPtr<VQ2::GameNode> hold(item);
    item->m_found = true;
    foundPlaySceneSound("SOUND_ITEMDISAPPEAR");
    VQ2::GameNode::reparentKeepingScreenPosition(this, item);
    VQ2::GameNode::addChild(item, this);

    const bool flashback = m_gameMode == kModeFlashback;
    const int pop = flashback ? 200 : 500;
    const int fade = flashback ? 100 : 750;
    // In story mode the steps add up to 500 + 750 = 1250 ms before scheduleAutoPortal; bonus mode
    // waits 2000 ms more, 3250 in all. Flashback uses much shorter steps because its clock is
    // running.
    const int extra = flashback ? 100 : m_gameMode == kModeBonus ? 2000 : 0;

    VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, "AnimateFoundItem");

    const char* found = "SOUND_ITEMFOUND";
    if (!flashback) {
        // The sleeper's name must not be empty, or items without data would match a scene that has
        // no sleeper and get the special sounds.
        const bool sleepers = !m_sleeperInternalName.empty() && item->m_data1 == m_sleeperInternalName.bytes();
        if (item->m_kind == FindableItem::kTerror && sleepers)
            found = "SOUND_TERRORITEM_FOUND";
        else if (item->m_kind == FindableItem::kNormal && !item->m_data1.empty() && sleepers)
            found = "SOUND_COMFORTITEM_FOUND";
    }
    foundPlaySceneSound(found);

    VQ2::GraphicsSettings* settings = item->getGraphicsSettings();
    if (group && settings) {
        auto later = [this](void (SceneGame::*operation)()) {
            return SceneScript::makeMemberCallModifier(nullptr, this, operation);
        };
        const VQ2::SmartPtr<VQ2::GameNode> node(item);
        if (flashback) {
            VQ2::ModifierPtr pop1 = group->addAtEnd(VQ2::makeModifierScaleFromTo(settings, 1.0f, 1.3f, pop, kLinear));
            pop1->addAtEnd(VQ2::makeModifierAlpha(settings, 0.0f, fade, false));
            VQ2::ModifierPtr shrink = pop1->addAtEnd(VQ2::makeModifierScaleFromTo(settings, 1.0f, 0.0f, pop, kLinear));
            shrink->addAtEnd(VQ2::makeModifierVisible(node, 0))
                ->addAtEnd(VQ2::makeModifierDelay(extra))
                ->addAtEnd(later(&SceneGame::scheduleAutoPortal));
        } else {
            VQ2::WeakPtr<VQ2::GameNode> scene(this);
            VQ2::ModifierPtr pop1 = group->addAtEnd(VQ2::makeModifierScaleFromTo(settings, 1.0f, 1.05f, pop, kEaseOut));
            // The dust is sown after the item has swollen and before it fades, so the grains rise
            // while the picture dissolves. The callback holds the scene weakly and the item
            // strongly, and does nothing if the scene has gone.
            pop1->addAtEnd(VQ2::makeModifierFunction(node, [scene, node] {
                    VQ2::SmartPtr<VQ2::GameNode> live = scene.lock();
                    if (auto* game = dynamic_cast<SceneGame*>(live.get()))
                        game->dissolveItemIntoDust(dynamic_cast<FindableItem*>(node.get()));
                }))
                ->addAtEnd(VQ2::makeModifierAlpha(settings, 0.0f, fade, false))
                ->addAtEnd(VQ2::makeModifierVisible(node, 0))
                ->addAtEnd(VQ2::makeModifierDelay(extra))
                ->addAtEnd(later(&SceneGame::scheduleAutoPortal));
        }
    }

    if (flashback) {
        ++m_flashbackItemsFound;
        updateTotals();
    } else if (m_gameMode == kModeBonus) {
        updateBonusTotals();
    }
}

// Samples the item's picture on a jittered grid and turns each opaque enough sample into a timed
// grain for one DustSweep. Returns the number of grains, or 0 when there is no picture to read or
// it cannot be locked.
int SceneGame::dissolveItemIntoDust(FindableItem* item)
{
    if (!item)
        return 0;
    const std::shared_ptr<VQ2::Image>& image = item->getImageRef();
    const std::shared_ptr<VQ2::ImageFrame> frame = image ? image->getFirstFrame() : nullptr;
    if (!frame || !frame->imageData)
        return 0;
    // From here to the unlock below there must be no early return, or the image data would stay
    // locked.
    if (!frame->imageData->lock(VQ2::kLockRead))
        return 0;
    const VQ2::PointF origin = item->getScreenPoint();
    const float width = item->getWidth();
    const float height = item->getHeight();
    const double area = std::floor(static_cast<double>(width) * static_cast<double>(height));
    // Larger items get a coarser grid, which limits the number of particles. A 120 by 100 item has
    // an area of 12000, so t is 1, the step 6 and the jitter 2; from 40000 upwards t stays at 4,
    // the step at 9 and the jitter at 4.
    const int t = static_cast<int>(std::min(area, 40000.0)) / 10000;
    const int jitter = std::max(t, 2);
    const int step = t + 5;
    const double diagonal = std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height);
    // Samples are read only inside the frame's own pixels: a scaled or re-quadded item has a quad
    // larger than its image.
    const int frameWidth = frame->getWidth();
    const int frameHeight = frame->getHeight();
    std::vector<DustSweep::Grain> grains;
    // The grid keeps a margin at the edges. With a height of 100 and a step of 6 the rows run from
    // 5 to 89, fifteen in all. An item no more than 10 units high or wide gives no samples and so
    // no dust.
    for (int y = 5; height - step > y; y += step) {
        for (int x = 5; width - step > x; x += step) {
            const int px = x + randomInt(-jitter, jitter);
            const int py = y + randomInt(-jitter, jitter);
            if (px < 0 || py < 0 || px >= frameWidth || py >= frameHeight)
                continue;
            const uint32_t* pixel = frame->getPixel(px, py);
            // The top byte of the pixel is its alpha. Values of 192 and above pass, 191 and below
            // are skipped, so the transparent surroundings of the item raise no dust.
            if (!pixel || static_cast<float>(*pixel >> 24) / 255.0f <= 0.75f)
                continue;
            // The delay grows with the distance from pixel 0,0, scaled so that the full diagonal
            // would take 1000 ms. In a 120 by 100 item the pixel 60,50 lies halfway and blows
            // after about 500 ms, so the dust sweeps across the item from that corner.
            const int delay = static_cast<int>(std::sqrt(static_cast<double>(px) * px + static_cast<double>(py) * py) /
                                               diagonal * 1000.0);
            const float dustX = origin.x + static_cast<float>(px);
            const float dustY = origin.y + static_cast<float>(py);
            grains.push_back({delay, dustX, dustY});
        }
    }
    frame->imageData->unlock();
    // Counted before the vector is moved into the sweep, since its size can't be relied on
    // afterwards.
    const int sown = static_cast<int>(grains.size());
    if (sown > 0) {
        if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, ""))
            group->addAtEnd(std::make_shared<DustSweep>(this, item, std::move(grains)));
    }
    return sown;
}

void SceneGame::blowDust(FindableItem* item, float x, float y)
{
    // The dust is inserted beside the item under the same parent, so grains that fall due after
    // the item has left the tree are dropped.
    if (!item || !item->getParent())
        return;
    const char* name = randomInt(0, 6) < 4 ? "PARTICLE_BLOWN_DUST" : "PARTICLE_BLOWN_BLUE";
    VQ2::ResourceManager* manager = resourceManager();
    std::shared_ptr<VQ2::ParticleLibrary> library = manager ? manager->getParticleLibrary(name, "scenegame") : nullptr;
    if (!library)
        return;
    VQ2::SmartPtr<VQ2::ParticleEffect> dust(new VQ2::ParticleEffect(library));
    dust->setLocation(x, y);
    dust->start();
    VQ2::GameNode::insertAfter(dust.get(), item);
    dust->setRemoved(false);
}

// Closes the current riddle, after a right click or when its clock runs out. With answered true
// the front riddle's item is found and the riddle removed; with false all riddles stay and are
// shuffled, so the same one can come up again later.
void SceneGame::resolveAttribute(bool answered)
{
    // Stops the riddle clock and makes checkFoundItem ignore clicks until nextAttribute switches
    // both on again.
    m_attributesRunning = false;
    if (!answered) {
        SceneScript::shuffle(m_attributes);
    } else if (!m_attributes.empty()) {
        FindableItem* item = m_attributes[0].item;
        itemFound(item);
        for (int i = 0; i < m_itemsLeft.size(); ++i) {
            if (m_itemsLeft[i].get() == item) {
                m_itemsLeft.erase(m_itemsLeft.begin() + i);
                break;
            }
        }
        if (auto* name = dynamic_cast<VQ2::Label*>(findChild("ITEM_NAME", true))) {
            // The name must be read before the front riddle is erased below.
            name->setText(m_attributes[0].text);
            if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, ""))
                group->addAtEnd(VQ2::makeModifierScaleFromTo(name->getGraphicsSettings(), 1.0f, 1.3f, 300, kLinear))
                    ->addAtEnd(VQ2::makeModifierScaleFromTo(name->getGraphicsSettings(), 1.3f, 1.0f, 300, kLinear));
        }
        m_attributes.erase(m_attributes.begin());
    }
    // After the last riddle nothing more is scheduled, and the riddles stay switched off.
    if (m_attributes.empty()) {
        m_attributeClock = 0;
        return;
    }
    // The 1800 ms pause leaves room for the name to swell and shrink, 300 ms each way, before
    // nextAttribute clears it. The answered flag travels along because the count is raised only
    // there.
    if (VQ2::ModifierPtr group = VQ2::addModifierGroupToScene(this, ""))
        group->addAtEnd(VQ2::makeModifierDelay(1800))
            ->addAtEnd(SceneScript::makeMemberCallModifier(nullptr, this, &SceneGame::nextAttribute, answered));
}

// Starts the next riddle with a fresh clock and an empty name, and books the previous one if it
// was answered. The sixth answered riddle ends the bonus level through allItemsFound, even if more
// riddles remain.
void SceneGame::nextAttribute(bool answered)
{
    ++m_attributeIndex;
    m_attributeClock = 0;
    m_attributesRunning = true;
    if (auto* name = dynamic_cast<VQ2::Label*>(findChild("ITEM_NAME", true)))
        name->setText(VQ2::UTF8String());
    if (answered) {
        ++m_attributesAnswered;
        updateBonusTotals();
        if (m_attributesAnswered > 5)
            allItemsFound();
    }
}
