#include "highscores/HighScoreEntry.h"

#include "core/PropertyNode.h"
#include "core/PropertyValue.h"
#include "highscores/URL.h"

#include <limits>

namespace VQ2 {

namespace {

// a - b without overflow, clamped to the 32-bit range.
int32_t clampedDifference(int32_t a, int32_t b)
{
    const int64_t difference = static_cast<int64_t>(a) - b;
    if (difference > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (difference < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(difference);
}

} // namespace

HighScoreEntry::HighScoreEntry(int32_t uid, const UTF8String& name, int32_t score)
    : m_Name(name), m_Score(score), m_Uid(uid)
{
}

void HighScoreEntry::readFromProperties(PropertyNode* node)
{
    if (!node)
        return;
    if (node->hasProperty("uid")) {
        m_Uid = propertyToInt(node->getPropertyRef("uid"));
        if (node->hasProperty("name"))
            m_Name = node->getString("name");
        if (node->hasProperty("score"))
            m_Score = propertyToInt(node->getPropertyRef("score"));
        return;
    }
    if (node->hasProperty("playername"))
        m_Name = node->getString("playername");
    if (node->hasProperty("scorevalue"))
        m_Score = propertyToInt(node->getPropertyRef("scorevalue"));
    if (node->hasProperty("isprefilledscore"))
        m_Prefilled = propertyToBool(node->getPropertyRef("isprefilledscore"));
}

bool HighScoreEntry::isComplete(const PropertyNode& node)
{
    if (node.hasProperty("uid"))
        return node.hasProperty("name") && node.hasProperty("score");
    return node.hasProperty("playername") && node.hasProperty("scorevalue");
}

void HighScoreEntry::writeToProperties(PropertyNode& node)
{
    node.setTypeName("HighScoreEntry");
    node.addValue(new PropertyValue("scorevalue", m_Score, true));
    node.addValue(new PropertyValue("playername", m_Name.bytes(), true));
    node.setBool("isprefilledscore", m_Prefilled, true);
}

void HighScoreEntry::addRequestParameters(URL& url)
{
    url.addParameter("name", m_Name.bytes());
    url.addParameter("uid", m_Uid);
    url.addParameter("s", getScore());
}

int32_t HighScoreEntry::compareScore(int32_t otherScore) const
{
    return clampedDifference(getScore(), otherScore);
}

int32_t HighScoreEntry::compare(const HighScoreEntry& other) const
{
    if (m_Place >= 0)
        return clampedDifference(other.m_Place, m_Place);
    return compareScore(other.getScore());
}

std::shared_ptr<BaseObject> HighScoreEntry::_Factory::createFromNode(AbstractProperty* property)
{
    auto entry = std::make_shared<HighScoreEntry>();
    entry->readFromProperties(dynamic_cast<PropertyNode*>(property));
    return entry;
}

} // namespace VQ2
