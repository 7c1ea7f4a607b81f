// The items of a level and the item list.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameSupport.h"
#include "scenegame/SceneGameScript.h"

#include "app/Application.h"
#include "core/Log.h"
#include "core/Rand.h"
#include "gui/Label.h"
#include "profile/FarwanderPlayer.h"
#include "resources/BasicProperties.h"
#include "resources/ResourceManager.h"
#include "scenes/FindableItem.h"

#include <cctype>
#include <cmath>
#include <functional>

namespace {

using SceneGameSupport::upperCase;
using SceneGameSupport::walk;

// Sixteen is the four columns times the four rows below. The three must change together, since
// layoutItemList indexes the rows with i / 4 for every i below this size.
constexpr int kListSize = 16;
constexpr float kListColumns[4] = {173.0f, 350.0f, 527.0f, 703.0f};
constexpr float kListRows[4] = {677.5f, 700.5f, 723.5f, 746.5f};
// Empty pies are lifted to this when a stored clock had run out.
constexpr float kRestartedPie = 0.68423897f;
// Bounds the search in pickSparklePoint, which would not end for an item that is wholly covered or
// outside the field.
constexpr int kSparkleTries = 500;

std::string itemsTextOf(const std::string& key)
{
    VQ2::Application* application = VQ2::getApplication();
    // One branch is a temporary, so the whole expression yields a temporary pointer. Binding it to
    // a const reference keeps it alive to the end of the function.
    const std::shared_ptr<VQ2::BasicProperties>& texts =
        application ? application->getBasicProperties() : std::shared_ptr<VQ2::BasicProperties>();
    return texts ? texts->getString(key) : std::string();
}

FindableItem* itemsAsItem(const VQ2::SmartPtr<VQ2::Sprite>& sprite)
{
    return dynamic_cast<FindableItem*>(sprite.get());
}

// A fraction in [0, 1) from the top 24 bits of the shared generator's next state.
float randomFraction()
{
    std::shared_ptr<VQ2::Random> random = VQ2::getRandom();
    if (!random)
        return 0.0f;
    // The cast to unsigned comes first so that the shift brings in zeros. 24 bits fit a float
    // exactly, so nothing rounds up to 1: the largest value is 16777215 / 16777216, and a state of
    // 0x80000000 gives 8388608 / 16777216 = 0.5.
    return static_cast<float>(static_cast<uint32_t>(random->next32()) >> 8) * (1.0f / 16777216.0f);
}

// Whether a visible node of the subtrees from this node on (its following siblings included)
// holds the point.
bool coversPoint(VQ2::GameNode* node, float x, float y)
{
    for (; node; node = node->getSibling()) {
        // A hidden or removed node is skipped with its whole subtree, so a visible child of a
        // hidden parent does not count as covering.
        if (!node->isVisible() || node->isRemoved())
            continue;
        if (node->isInside(x, y) || coversPoint(node->getFirstChild(), x, y))
            return true;
    }
    return false;
}

} // namespace

bool SceneGame::acceptsItemPresses() const
{
    return !m_paused && m_clicksEnabled;
}

void SceneGame::addPressedItem(FindableItem* item)
{
    if (item)
        m_pressedItems.push_back(item);
}

void SceneGame::hideItemListLabels()
{
    for (VQ2::Label* label : m_itemListLabels) {
        if (label)
            label->setVisible(false);
    }
}

// Sorts the items of a subtree into the level's lists by kind and mode. It only appends, so a
// caller that wants a fresh set has to clear the lists first, as buildItemList does for the covers
// and, in flashback, for the items too.
void SceneGame::gatherLevelItems(VQ2::GameNode* node)
{
    const bool story = m_gameMode == kModeStory;
    const std::string sleeper = m_sleeperInternalName.bytes();
    VQ2::Application* application = VQ2::getApplication();
    VQ2::ResourceManager* resources = application ? application->getResourceManager() : nullptr;
    walk(node, [&](VQ2::GameNode* visited) {
        auto* item = dynamic_cast<FindableItem*>(visited);
        if (!item)
            return;
        // The test for an empty name matters: without it, items with no m_data1 would count as the
        // sleeper's own whenever no sleeper is named.
        const bool sleepersOwn = story && !sleeper.empty() && item->m_data1 == sleeper;
        switch (item->m_kind) {
        case FindableItem::kNormal:
            if (m_gameMode != kModeFlashback && m_gameMode != kModeStory && m_gameMode != kModeBonus)
                break;
            if (sleepersOwn)
                m_sleeperItems.push_back(item);
            else
                m_itemsLeft.push_back(SpritePtr(item));
            break;
        case FindableItem::kTerror:
            if (!story)
                break;
            if (sleepersOwn)
                m_sleeperItems.push_back(item);
            else if (item->isVisible() && item->getParent() && item->getParent()->isVisible())
                m_itemsLeft.push_back(SpritePtr(item));
            break;
        case FindableItem::kPocket:
            // A pocket item tied to a sleeper stays only in story mode and only for the current
            // sleeper; one with an empty m_data1 is left as it is.
            if (!item->m_data1.empty() && !(story && item->m_data1 == sleeper))
                item->setVisible(false);
            if (item->getName().find("cliprect_") != std::string::npos)
                item->setAlpha(0.0f);
            break;
        case FindableItem::kSheep:
            m_sheepSeenCount += 1;
            // With the flip true only the first sheep fades in; with it false the first is passed
            // over and later ones fade in. For two sheep that means exactly one: count 2 with a
            // false flip compares false to false and calls the script.
            if ((m_sheepSeenCount == 1) == m_coinFlip)
                SceneScript::callGlobal("fadeInSheep", static_cast<VQ2::LuaObject*>(item));
            break;
        case FindableItem::kCover:
            m_coverItems.push_back(SpritePtr(item));
            break;
        case FindableItem::kAnimatingCover: {
            // While a reverse portal runs, the picture group is named after the destination and
            // not after the current location number.
            const std::string location =
                m_reversePortalRunning ? m_destinationName.bytes() : locationName(m_locationNumber);
            if (resources)
                item->assignImage(resources->getImage(item->getName(), "scenegame_" + upperCase(location) + "_ani"));
            item->setFrame(0);
            m_coverItems.push_back(SpritePtr(item));
            break;
        }
        default:
            break;
        }
    });
}

// Gathers the level's items, then shapes them by mode: flashback cuts a random handful, story
// deals a new set or restores the stored one, and bonus turns them into riddles. It needs
// m_locationRoot and the pies in place.
void SceneGame::buildItemList()
{
    m_coverItems.clear();
    if (m_gameMode == kModeFlashback) {
        m_itemsLeft.clear();
        m_sleeperItems.clear();
    }
    if (m_locationRoot)
        gatherLevelItems(m_locationRoot->getFirstChild());

    FarwanderPlayer* player = profile();
    // Locations count from 1 and records from 0, so location 1 uses m_locations[0]. Without a
    // profile or with a number out of range the pointer is null, and story mode then deals items
    // without storing them.
    FarwanderPlayer::LocationData* record =
        player && m_locationNumber >= 1 && m_locationNumber <= player->m_locations.size()
            ? &player->m_locations[m_locationNumber - 1]
            : nullptr;

    switch (m_gameMode) {
    case kModeFlashback:
        SceneScript::shuffle(m_itemsLeft);
        m_flashbackScenesAtCount += 1;
        // The number of items grows after as many scenes as there are items. At 3 items two scenes
        // are cut to 3, and the third raises the number first and is itself cut to 4; growth ends
        // at kListSize.
        if (m_flashbackScenesAtCount == m_itemsToFind) {
            if (m_itemsToFind < kListSize)
                m_itemsToFind += 1;
            updateTotals();
            m_flashbackScenesAtCount = 0;
        }
        // The list is already shuffled, so cutting its tail leaves a random choice.
        if (m_itemsLeft.size() > m_itemsToFind)
            m_itemsLeft.resize(m_itemsToFind);
        m_itemListLabels.clear();
        break;

    case kModeStory:
        if (!record || record->m_curItemsAssigned.empty()) {
            const bool startLevel = isSleeperStartLevel();
            // Ten matches the places laid out for a start level. Elsewhere it is 12 items, or 16
            // from the fourth completed sleeper on.
            m_itemsToFind = startLevel ? 10 : (player && player->countCompletedSleepers() > 3 ? 16 : 12);
            // A level entered without a clock (resumed from the map after it was completed) starts
            // with a full one, as an arrival gives it: it would time out at once otherwise.
            if (m_timeLimit <= 0)
                m_timeLimit = startLevel ? 120400 : 240400;
            SceneScript::shuffle(m_itemsLeft);
            SceneScript::shuffle(m_sleeperItems);
            VQ2::VQVector<SpritePtr> chosen;
            // The sleeper's own items go first so that the cut below falls on the others. With 12
            // asked for, 3 of the sleeper's and 30 others, all 3 stay and 9 others join them.
            for (FindableItem* item : m_sleeperItems)
                chosen.push_back(SpritePtr(item));
            for (const SpritePtr& item : m_itemsLeft)
                chosen.push_back(item);
            m_sleeperItems.clear();
            m_itemsLeft = std::move(chosen);
            if (m_itemsLeft.size() > m_itemsToFind)
                m_itemsLeft.resize(m_itemsToFind);
            else if (m_itemsLeft.size() < m_itemsToFind)
                VQ2::logFormat("The level %s has %d items to find of %d asked for\n",
                               locationName(m_locationNumber).c_str(), static_cast<int>(m_itemsLeft.size()),
                               static_cast<int>(m_itemsToFind));
            // Storing the names makes the next entry take the other branch and bring back this
            // same set instead of dealing a new one.
            if (record) {
                for (const SpritePtr& item : m_itemsLeft)
                    record->m_curItemsAssigned.push_back(VQ2::UTF8String(item->getName()));
            }
            layoutItemList();
        } else {
            // The freshly gathered lists are dropped and rebuilt by name in the stored order,
            // which keeps each item at its old place in the list. A name that no longer matches an
            // item is skipped.
            m_itemsLeft.clear();
            m_sleeperItems.clear();
            for (const VQ2::UTF8String& name : record->m_curItemsAssigned) {
                auto* item = m_locationRoot ? dynamic_cast<FindableItem*>(m_locationRoot->findChild(name.bytes(), true))
                                            : nullptr;
                if (item)
                    m_itemsLeft.push_back(SpritePtr(item));
            }
            // The list is laid out while the found items are still in it. Taken out earlier, they
            // would have no label to strike, and the remaining names would move up into their
            // places.
            layoutItemList();
            // Found items are collected first because the next loop removes them from m_itemsLeft,
            // which must not change while it is being walked.
            VQ2::VQVector<SpritePtr> found;
            for (const SpritePtr& item : m_itemsLeft) {
                if (record->m_curItemsFound.contains(VQ2::UTF8String(item->getName())))
                    found.push_back(item);
            }
            for (const SpritePtr& item : found) {
                strikeItemFromList(itemsAsItem(item), false);
                item->setRemoved(true);
                m_itemsLeft.remove(item);
            }
            const float pies[3] = {record->m_powerupOne, record->m_powerupTwo, record->m_powerupThree};
            for (int i = 0; i < 3 && i < m_powerupPies.size(); ++i) {
                if (VQ2::GraphicsSettings* pie = m_powerupPies[i] ? m_powerupPies[i]->getGraphicsSettings() : nullptr)
                    pie->setRotation(pies[i]);
            }
            m_timeLimit = record->m_timeRemaining;
            if (m_timeLimit <= 0) {
                m_timeLimit = isSleeperStartLevel() ? 120400 : 240400;
                for (VQ2::GameNode* node : m_powerupPies) {
                    VQ2::GraphicsSettings* pie = node ? node->getGraphicsSettings() : nullptr;
                    // Only pies below the mark are lifted, so a restart does not cost any charge:
                    // 0.3 becomes about 0.684, while 1.5 stays 1.5.
                    if (pie && pie->getRotation() < kRestartedPie)
                        pie->setRotation(kRestartedPie);
                }
            }
            updateTimer(0);
        }
        break;

    case kModeBonus:
        for (int i = 1; i <= kListSize; ++i) {
            if (VQ2::GameNode* label = findChild("LIST_ITEMS_" + std::to_string(i), true))
                label->setVisible(false);
        }
        m_attributeMeter = findChild("BONUS_METER", true);
        if (m_attributeMeter) {
            if (VQ2::GraphicsSettings* meter = m_attributeMeter->getGraphicsSettings())
                meter->setScaleX(0.0f);
            m_attributeMeter->setVisible(true);
        }
        // The riddles are matched by shown name against m_itemsLeft, so this has to follow
        // gatherLevelItems; run on an empty list it would find none.
        loadProgressiveHints();
        m_attributeClock = 0;
        m_attributeIndex = 0;
        m_attributesRunning = true;
        break;

    case kModeTransitions:
        // The practice level is populated by the HUD once its portals are gathered: a further
        // population here would only move the wormholes on and restart their hum.
        break;

    default:
        break;
    }
}

// Label i stands for m_itemsLeft[i]. The local array keeps a null for a missing label so that the
// index holds, while m_itemListLabels receives only the labels that exist.
void SceneGame::layoutItemList()
{
    m_itemListLabels.clear();
    VQ2::Label* labels[kListSize] = {};
    for (int i = 0; i < kListSize; ++i) {
        auto* label = dynamic_cast<VQ2::Label*>(findChild("LIST_ITEMS_" + std::to_string(i + 1), true));
        labels[i] = label;
        if (!label)
            continue;
        // Fills row by row: i = 6 gives column 2 and row 1, that is (527, 700.5).
        label->setLocation(kListColumns[i % 4], kListRows[i / 4]);
        if (i < m_itemsLeft.size()) {
            if (FindableItem* item = itemsAsItem(m_itemsLeft[i]))
                label->setText(VQ2::UTF8String(itemsTextOf(item->m_nameId)));
        }
        label->setAlpha(1.0f);
        label->setVisible(false);
        m_itemListLabels.push_back(label);
    }

    if (isSleeperStartLevel()) {
        FindableItem* first = m_itemsLeft.empty() ? nullptr : itemsAsItem(m_itemsLeft[0]);
        // A first item with a plural name means the level is shown as one counted label; the
        // single labels, hidden above, then stay hidden.
        if (m_gameMode == kModeStory && first && !first->m_pluralId.empty())
            updateGroupedItemsLabel();
        else
            layoutStartLevelItemList();
        return;
    }
    // In flashback the labels keep their texts but remain hidden.
    if (m_gameMode == kModeFlashback)
        return;
    for (int i = 0; i < m_itemsLeft.size() && i < kListSize; ++i) {
        FindableItem* item = itemsAsItem(m_itemsLeft[i]);
        if (!labels[i] || !item)
            continue;
        labels[i]->setText(VQ2::UTF8String(itemsTextOf(item->m_nameId)));
        labels[i]->setVisible(true);
    }
}

// Runs after layoutItemList has placed and hidden all the labels, so it only moves and shows those
// that have an item.
void SceneGame::layoutStartLevelItemList()
{
    // Two full rows, then the last two at the start of the third: the names stand left-aligned in
    // their columns, so a third row in the middle would read as columns of 2, 3, 3 and 2.
    static const float kPlaces[10][2] = {{173.0f, 677.5f}, {350.0f, 677.5f}, {527.0f, 677.5f}, {703.0f, 677.5f},
                                         {173.0f, 700.5f}, {350.0f, 700.5f}, {527.0f, 700.5f}, {703.0f, 700.5f},
                                         {173.0f, 723.5f}, {350.0f, 723.5f}};
    for (int i = 0; i < m_itemsLeft.size() && i < kListSize; ++i) {
        auto* label = dynamic_cast<VQ2::Label*>(findChild("LIST_ITEMS_" + std::to_string(i + 1), true));
        FindableItem* item = itemsAsItem(m_itemsLeft[i]);
        if (!label || !item)
            continue;
        // The table has ten places; an item beyond them keeps the grid place it already has.
        if (i < 10)
            label->setLocation(kPlaces[i][0], kPlaces[i][1]);
        label->setText(VQ2::UTF8String(itemsTextOf(item->m_nameId)));
        label->setVisible(true);
    }
}

// Shows the number left with one name for all, taken from the first item, so it suits only levels
// whose items are of one sort. Seven left gives "7 " and the plural text; the last one gives "1 "
// and the singular.
void SceneGame::updateGroupedItemsLabel()
{
    auto* label = dynamic_cast<VQ2::Label*>(findChild("GROUPED_ITEMS", true));
    if (!label)
        return;
    const int count = m_itemsLeft.size();
    if (count < 1) {
        label->setVisible(false);
        return;
    }
    FindableItem* first = itemsAsItem(m_itemsLeft[0]);
    const std::string key = !first ? std::string() : count < 2 ? first->m_nameId : first->m_pluralId;
    label->setText(VQ2::UTF8String(std::to_string(count) + " " + itemsTextOf(key)));
}

// Compares without regard to case and returns the first match in list order. Only items still to
// be found are searched; null tells loadProgressiveHints to skip the entry.
FindableItem* SceneGame::findItemByDisplayName(const VQ2::UTF8String& text) const
{
    const std::string wanted = text.toLower().bytes();
    for (const SpritePtr& sprite : m_itemsLeft) {
        FindableItem* item = itemsAsItem(sprite);
        if (item && VQ2::UTF8String(itemsTextOf(item->m_nameId)).toLower().bytes() == wanted)
            return item;
    }
    return nullptr;
}

// Stricter than gatherLevelItems: the current sleeper's pocket items are hidden as well, and the
// mode plays no part.
void SceneGame::hidePocketItems(VQ2::GameNode* node)
{
    walk(node, [](VQ2::GameNode* visited) {
        auto* item = dynamic_cast<FindableItem*>(visited);
        if (item && item->m_kind == FindableItem::kPocket && !item->m_data1.empty())
            item->setVisible(false);
    });
}

// Pocket items and covers are not touched, so they keep whatever visibility they had.
void SceneGame::hideFindableItems(VQ2::GameNode* node)
{
    walk(node, [](VQ2::GameNode* visited) {
        auto* item = dynamic_cast<FindableItem*>(visited);
        if (item && (item->m_kind == FindableItem::kNormal || item->m_kind == FindableItem::kSheep ||
                     item->m_kind == FindableItem::kTerror))
            item->setVisible(false);
    });
}

// Tries the item's own screen point first, then random points in its frame, until one is in the
// field, on the item and uncovered. If all tries fail, the last random point is used untested. A
// null item leaves x and y unchanged.
void SceneGame::pickSparklePoint(FindableItem* item, float& x, float& y)
{
    if (!item)
        return;
    VQ2::PointF point = item->getScreenPoint();
    const float width = static_cast<float>(item->getFrameWidth());
    const float height = static_cast<float>(item->getFrameHeight());
    for (int attempt = 0; attempt < kSparkleTries; ++attempt) {
        // The field ends at 660, above the first row of the item list at 677.5, so an accepted
        // point does not lie among the names.
        const bool inField = point.x >= 0.0f && point.x <= 1024.0f && point.y >= 0.0f && point.y <= 660.0f;
        // Only the nodes after the item and after its parent count as covering it; those after
        // more distant ancestors are not looked at.
        if (inField && item->isInside(point.x, point.y) && !coversPoint(item->getSibling(), point.x, point.y) &&
            !(item->getParent() && coversPoint(item->getParent()->getSibling(), point.x, point.y)))
            break;
        const float r1 = randomFraction();
        const float r2 = randomFraction();
        point = item->localToGlobal(width * r1, height * r2);
    }
    x = point.x;
    y = point.y;
}
