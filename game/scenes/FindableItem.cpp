/*
 * Turns a location's property node into a clickable sprite and passes presses on it to the current
 * scene. Loading fixes the item's kind first, because the kind selects the alpha threshold that
 * later hit tests use. Those tests go through a shared masked hit helper, with the first frame of
 * the image remembered at load as the mask. Whether an item counts as found is not decided here.
 */
#include "scenes/FindableItem.h"

#include "core/Conversions.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/PropertyNode.h"
#include "gui/Scene.h"
#include "render/Image.h"
#include "scenes/SceneObjectSupport.h"
#include "scenes/iItemPressTarget.h"

#include <cmath>

namespace {

struct KindName {
    const char* text;
    int kind;
};

// "normal" and "grouped" share one kind, so code that must tell them apart has to read m_kindText.
const KindName kKindNames[] = {
    {"normal", FindableItem::kNormal},
    {"grouped", FindableItem::kNormal},
    {"sheep", FindableItem::kSheep},
    {"terror", FindableItem::kTerror},
    {"pocket", FindableItem::kPocket},
    {"cover", FindableItem::kCover},
    {"animatingcover", FindableItem::kAnimatingCover},
    {"ambient", FindableItem::kAmbient},
};

void readText(const VQ2::PropertyNode& node, const char* key, std::string& field)
{
    if (node.hasProperty(key))
        field = node.getString(key);
}

} // namespace

FindableItem::FindableItem()
{
    setLuaClass("FindableItem");
}

// The bases are copied first, so m_hitImage can start from the copy's own m_Image. The copy is
// marked as one even when its source is an original.
FindableItem::FindableItem(const FindableItem& other)
    : VQ2::Sprite(other), VQ2::iInputListener(other), VQ2::iHitMask(other), m_data1(other.m_data1), m_isCopy(true),
      m_found(other.m_found), m_kind(other.m_kind), m_kindText(other.m_kindText), m_difficulty(other.m_difficulty),
      m_nameId(other.m_nameId), m_pluralId(other.m_pluralId), m_groupId(other.m_groupId), m_hitImage(m_Image)
{
    setLuaClass("FindableItem");
}

FindableItem::~FindableItem() = default;

int FindableItem::kindOf(const std::string& text)
{
    for (const KindName& entry : kKindNames)
        if (text == entry.text)
            return entry.kind;
    return -1;
}

void FindableItem::loadFromProperties(const VQ2::PropertyNode* node)
{
    VQ2::Sprite::loadFromProperties(node);
    VQ2::iHitMask::loadFromProperties(node);
    const float alpha = getAlpha();
    // Tested before the percentage, since NaN compares false with 1 and would slip through.
    if (!std::isfinite(alpha)) {
        VQ2::logFormat("FindableItem %s: the alpha is no number; it is 1\n", getName().c_str());
        setAlpha(1.0f);
    } else if (alpha > 1.0f) {
        // An alpha of 75 becomes 0.75, while exactly 1 stays fully opaque and is not read as one
        // percent.
        setAlpha(alpha / 100.0f);
    }
    if (node) {
        if (node->hasProperty("findableItemType")) {
            m_kindText = node->getString("findableItemType");
            const int kind = kindOf(m_kindText);
            // An unknown text is still kept in m_kindText, but m_kind holds its earlier value,
            // kPocket on a new item, and the threshold below follows that.
            if (kind >= 0)
                m_kind = kind;
            if (m_kindText == "sheep") {
                setVisible(false);
            } else if (m_kindText == "animatingcover") {
                // Overrides the alpha worked out above, so an animating cover starts opaque on its
                // first frame whatever its properties say.
                setAlpha(1.0f);
                setFrame(0);
                setVisible(true);
                // Moves the cover up by half its frame count in heights. The division is on
                // integers: 7 frames of height 100 give 3 and so 300 units.
                setY(getY() - static_cast<float>(getFrameCount() / 2) * getHeight());
            }
        }
        readText(*node, "data1", m_data1);
        if (node->hasProperty("difficulty"))
            m_difficulty = VQ2::stringToInt(node->getString("difficulty"));
        readText(*node, "nameID", m_nameId);
        readText(*node, "pluralID", m_pluralId);
        readText(*node, "groupID", m_groupId);
    }
    // Pocket and ambient items are picked on their solid middle, everything else on any pixel.
    setThreshold(m_kind == kPocket || m_kind == kAmbient ? kLooseThreshold : kTightThreshold);
    m_hitImage = m_Image;
}

void FindableItem::reset()
{
    VQ2::Sprite::reset();
    VQ2::iInputListener::reset();
    VQ2::iHitMask::reset();
}

void FindableItem::writeProperties(VQ2::LuaVar& table)
{
    VQ2::Sprite::writeProperties(table);
    VQ2::iInputListener::writeProperties(table);
    VQ2::iHitMask::writeProperties(table);
}

bool FindableItem::isInside(float x, float y)
{
    return SceneObjects::maskedHit(*this, *this, x, y);
}

bool FindableItem::onMouseDown(const std::shared_ptr<VQ2::MouseMessageData>& mouse)
{
    if (!mouse || !isVisible() || !isInside(mouse->x, mouse->y))
        return false;
    // Only the play scene keeps pressed items; a press over an item elsewhere means nothing.
    auto* target = dynamic_cast<iItemPressTarget*>(SceneObjects::currentScene());
    // The cast is null both without a scene and for a scene that takes no item presses.
    if (target && target->acceptsItemPresses())
        target->addPressedItem(this);
    return false;
}

std::shared_ptr<VQ2::ImageFrame> FindableItem::getMaskImage()
{
    // Falls back to the current image while none has been remembered, and returns null when there
    // is neither.
    const std::shared_ptr<VQ2::Image>& image = m_hitImage ? m_hitImage : m_Image;
    return image ? image->getFirstFrame() : std::shared_ptr<VQ2::ImageFrame>();
}

VQ2::LuaVar FindableItem::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<VQ2::Sprite>(state, "FindableItem", "Sprite");
}
