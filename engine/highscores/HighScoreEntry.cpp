/*
 * Moves a score entry between property nodes, request parameters and memory, and ranks entries.
 * The presence of "uid" selects the online form in both reading and the completeness check, so the
 * two must stay in step. Scores travel as text and are parsed by scoreFromText, while comparisons
 * go through one clamped subtraction.
 */
#include "highscores/HighScoreEntry.h"

#include "core/Conversions.h"
#include "core/PropertyNode.h"
#include "core/PropertyValue.h"
#include "highscores/URL.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace VQ2 {

namespace {

// a - b without overflow, clamped to the 32-bit range.
int32_t clampedDifference(int64_t a, int64_t b)
{
    if (a == b)
        return 0;
    // The difference of two 64-bit numbers may not fit in 64 bits; only its sign and size matter.
    if (a > b) {
        // Unsigned subtraction gives the exact distance even for the extremes: the largest minus
        // the smallest 64-bit number is 2^64 - 1, which is then clamped to 2147483647.
        const uint64_t difference = static_cast<uint64_t>(a) - static_cast<uint64_t>(b);
        return difference > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                   ? std::numeric_limits<int32_t>::max()
                   : static_cast<int32_t>(difference);
    }
    const uint64_t difference = static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
    return difference > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
               ? std::numeric_limits<int32_t>::min()
               : -static_cast<int32_t>(difference);
}

int64_t scoreOf(const AbstractProperty& property)
{
    return HighScoreEntry::scoreFromText(propertyToString(property));
}

} // namespace

HighScoreEntry::HighScoreEntry(int32_t uid, const UTF8String& name, int64_t score)
    : m_Name(name), m_Score(score), m_Uid(uid)
{
}

void HighScoreEntry::readFromProperties(PropertyNode* node)
{
    if (!node)
        return;
    // The online form ends here, so local keys in the same node are ignored.
    if (node->hasProperty("uid")) {
        m_Uid = propertyToInt(node->getPropertyRef("uid"));
        if (node->hasProperty("name"))
            m_Name = node->getString("name");
        if (node->hasProperty("score"))
            m_Score = scoreOf(node->getPropertyRef("score"));
        return;
    }
    if (node->hasProperty("playername"))
        m_Name = node->getString("playername");
    if (node->hasProperty("scorevalue"))
        m_Score = scoreOf(node->getPropertyRef("scorevalue"));
    if (node->hasProperty("isprefilledscore"))
        m_Prefilled = propertyToBool(node->getPropertyRef("isprefilledscore"));
}

int64_t HighScoreEntry::scoreFromText(const std::string& text)
{
    // The sign is skipped only to look at the first digit; the parsers below still get the whole
    // text. "-12" is decimal and gives -12, while "0x1F" goes to stringToInt.
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const bool decimal = i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) &&
                         !(text.size() > i + 1 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'));
    if (!decimal || text[0] == '#')
        return stringToInt(text);
    errno = 0;
    // Parsing stops at the first character that is not a digit, so "12abc" gives 12.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // Beyond 64 bits the nearest end of the range is kept.
    return static_cast<int64_t>(value);
}

bool HighScoreEntry::isComplete(const PropertyNode& node)
{
    if (node.hasProperty("uid"))
        return node.hasProperty("name") && node.hasProperty("score");
    return node.hasProperty("playername") && node.hasProperty("scorevalue");
}

// Writes the local form only: the uid and the place are not stored, and an entry read back into a
// new object has their defaults.
void HighScoreEntry::writeToProperties(PropertyNode& node)
{
    node.setTypeName("HighScoreEntry");
    node.addValue(new PropertyValue("scorevalue", std::to_string(m_Score), true));
    node.addValue(new PropertyValue("playername", m_Name.bytes(), true));
    node.setBool("isprefilledscore", m_Prefilled, true);
}

void HighScoreEntry::addRequestParameters(URL& url)
{
    url.addParameter("name", m_Name.bytes());
    url.addParameter("uid", m_Uid);
    url.addParameter("s", std::to_string(getScore()));
}

int32_t HighScoreEntry::compareScore(int64_t otherScore) const
{
    return clampedDifference(getScore(), otherScore);
}

int32_t HighScoreEntry::compare(const HighScoreEntry& other) const
{
    // A smaller place must give a positive result, hence the swapped operands: place 3 against
    // place 5 gives 5 - 3 = 2.
    if (m_Place >= 0)
        return clampedDifference(other.m_Place, m_Place);
    return compareScore(other.getScore());
}

std::shared_ptr<BaseObject> HighScoreEntry::_Factory::createFromNode(AbstractProperty* property)
{
    auto entry = std::make_shared<HighScoreEntry>();
    // A property that is not a node casts to null, which the reading ignores, so the caller gets a
    // default entry and not an empty pointer.
    entry->readFromProperties(dynamic_cast<PropertyNode*>(property));
    return entry;
}

} // namespace VQ2
