/*
 * Keeps a player's progress and moves it to and from the stored profile. Construction builds a
 * full set of default records, with the sleepers taken from the Lua global "sleepers"; reading a
 * profile then lays the stored values over them by position. The Lua state must therefore be ready
 * before a player is made, or there are no sleeper records to read into. Location numbers run from
 * 1 in the interface and from 0 in the lists. The remaining methods answer questions about
 * sleepers and locations and keep the flashback results, which are spread over four parallel
 * lists.
 */
#include "profile/FarwanderPlayer.h"

#include "app/Application.h"
#include "core/Conversions.h"
#include "core/PropertyNode.h"
#include "core/PropertyValue.h"
#include "core/PropertyVector.h"
#include "resources/BasicProperties.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"
#include "script/LuaVarProxy.h"
#include "script/ObjectFactory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

// A location's number is its position here plus one: "Candy" is 1 and "Feast" is 16. Stored
// location records are read back by position, so a changed order would attach old progress to
// other places. The names are also compared with "startLevel" in the Lua table.
const std::array<const char*, FarwanderPlayer::kLocationCount> FarwanderPlayer::kLocationNames = {
    "Candy", "Snow", "Cottage", "Bugs",   "Aquatic", "Treasure",  "Junk",     "Clock",
    "Lost",  "Main", "Stage",   "School", "Library", "Penthouse", "Ballroom", "Feast",
};

namespace {

// A Lua global of the application's state; nil without one.
VQ2::LuaVar luaGlobal(const char* name)
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::LuaState* state = application ? application->getLuaState() : nullptr;
    if (!state || !state->rawState())
        return VQ2::LuaVar();
    return state->getGlobals().getField(name);
}

// The application's text for a key; the key itself without a text table.
std::string farwanderPlayerText(const std::string& key)
{
    VQ2::Application* application = VQ2::getApplication();
    const std::shared_ptr<VQ2::BasicProperties>& texts =
        application ? application->getBasicProperties() : std::shared_ptr<VQ2::BasicProperties>();
    return texts ? texts->getString(key) : key;
}

// The entries of a Lua table in its traversal order.
template <typename Visit> void forEachEntry(const VQ2::LuaVar& table, Visit visit)
{
    if (!table.isTable())
        return;
    // The visitor gets the value without its key and ends the walk by returning false.
    for (auto it = table.begin(); it != table.end(); ++it)
        if (!visit((*it).value()))
            return;
}

// A stored whole number: decimal, or hexadecimal after "#" or "0x"; 0 for empty text or text that
// is no number, and kept within 64 bits.
int64_t wholeNumber(const std::string& text)
{
    if (text.empty())
        return 0;
    const char* start = text.c_str();
    int base = 10;
    // The prefix is skipped by hand and the base fixed, so "#1F" gives 31 and "0x10" gives 16,
    // while "010" stays decimal 10 and is not taken as octal.
    if (text[0] == '#') {
        start += 1;
        base = 16;
    } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        start += 2;
        base = 16;
    }
    errno = 0;
    char* end = nullptr;
    // Reading stops at the first character that is no digit, so "12abc" gives 12 and "1.5" gives
    // 1. Values out of range come back as the nearest 64-bit limit.
    const long long value = std::strtoll(start, &end, base);
    // No digit was read, as with "abc" or a bare "0x".
    if (end == start)
        return 0;
    return static_cast<int64_t>(value);
}

// Clamps where a plain cast would change the value: 3000000000 becomes 2147483647, not a negative
// number.
int intOf(int64_t value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

std::string textOf(const VQ2::PropertyPtr& property)
{
    return property ? VQ2::propertyToString(*property) : std::string();
}

bool boolOf(const VQ2::PropertyPtr& property)
{
    return property && VQ2::propertyToBool(*property);
}

float floatOf(const std::string& text)
{
    float value = 0.0f;
    if (text.empty() || std::sscanf(text.c_str(), "%f", &value) != 1)
        return 0.0f;
    return value;
}

// Sets the field from the node's entry of that name when there is one.
void readInt(const VQ2::PropertyNode& node, const char* key, int& field)
{
    // Without the entry the field keeps its default, so profiles that lack a key still load. An
    // entry that is there but holds no number sets the field to 0.
    if (node.hasProperty(key))
        field = intOf(wholeNumber(node.getString(key)));
}

void readBool(const VQ2::PropertyNode& node, const char* key, bool& field)
{
    if (node.hasProperty(key))
        field = node.getBool(key);
}

void addInt(VQ2::PropertyNode& node, const char* key, int value)
{
    node.addValue(new VQ2::PropertyValue(key, static_cast<int32_t>(value), true));
}

void addTexts(VQ2::PropertyNode& node, const char* key, const VQ2::VQVector<VQ2::UTF8String>& texts)
{
    const std::shared_ptr<VQ2::PropertyVector> vector = node.addVector(key);
    for (const VQ2::UTF8String& entry : texts)
        vector->addValue(new VQ2::PropertyValue("", entry.bytes()));
}

void readTexts(const VQ2::PropertyNode& node, const char* key, VQ2::VQVector<VQ2::UTF8String>& texts)
{
    // The list is cleared even when the node has none of that name, unlike the single values,
    // which keep what they had.
    texts.clear();
    if (const std::shared_ptr<VQ2::PropertyVector> vector = node.getVector(key))
        for (const VQ2::PropertyPtr& entry : vector->elements())
            texts.push_back(VQ2::UTF8String(textOf(entry)));
}

template <typename T>
void addNumbers(VQ2::PropertyNode& node, const char* key, const VQ2::VQVector<T>& numbers, const char* elementName)
{
    const std::shared_ptr<VQ2::PropertyVector> vector = node.addVector(key);
    // Written as decimal text, so a 64-bit score keeps all its digits; addInt would narrow it to
    // 32 bits.
    for (const T& number : numbers)
        vector->addValue(new VQ2::PropertyValue(elementName, "Integer", std::to_string(number)));
}

// The numbers of a stored list; with a count, cut or padded with zeros to it.
template <typename T>
void readNumbers(const VQ2::PropertyNode& node, const char* key, VQ2::VQVector<T>& numbers, int count)
{
    numbers.clear();
    if (const std::shared_ptr<VQ2::PropertyVector> vector = node.getVector(key))
        for (const VQ2::PropertyPtr& entry : vector->elements()) {
            // A count of -1 switches the limit off, as the two logs need, since they have no fixed
            // length.
            if (count >= 0 && numbers.size() >= count)
                break;
            const int64_t value = wholeNumber(textOf(entry));
            // Scores in 64-bit lists keep their full value; other element types are clamped to the
            // range of int first.
            numbers.push_back(std::is_same<T, int64_t>::value ? static_cast<T>(value) : static_cast<T>(intOf(value)));
        }
    while (numbers.size() < count)
        numbers.push_back(T());
}

void addFlags(VQ2::PropertyNode& node, const char* key, const bool* flags, int count)
{
    const std::shared_ptr<VQ2::PropertyVector> vector = node.addVector(key);
    for (int i = 0; i < count; ++i)
        vector->addBool(flags[i]);
}

// The result holds either no flags or exactly count of them, so code that indexes the trophy lists
// has to check their size first. With a count of 4, a stored list of two flags gets two more that
// are false.
void readFlags(const VQ2::PropertyNode& node, const char* key, VQ2::VQVector<bool>& flags, int count)
{
    flags.clear();
    // Profiles older than the list have none, and an empty list is written as it was read: both
    // stay empty; a list that holds flags is cut or padded to its length.
    const std::shared_ptr<VQ2::PropertyVector> vector = node.getVector(key);
    if (!vector || vector->elements().empty())
        return;
    for (const VQ2::PropertyPtr& entry : vector->elements()) {
        if (flags.size() >= count)
            break;
        flags.push_back(boolOf(entry));
    }
    while (flags.size() < count)
        flags.push_back(false);
}

} // namespace

FarwanderPlayer::FarwanderPlayer()
{
    initProgress();
}

FarwanderPlayer::FarwanderPlayer(const VQ2::UTF8String& name) : VQ2::AbstractPlayer(name)
{
    initProgress();
}

FarwanderPlayer::~FarwanderPlayer() = default;

// Appends to the lists without clearing them, so it must run once per player, from the
// constructor; a second run would double the records.
void FarwanderPlayer::initProgress()
{
    for (int i = 0; i < kLocationCount; ++i)
        m_locations.push_back(LocationData());
    forEachEntry(luaGlobal("sleepers"), [this](const VQ2::LuaVar& entry) {
        // An entry that is no table still gets a record. Record positions thus stay in step with
        // the Lua table, whose entries sleeperCountAtLocation counts in the same way.
        SleeperData sleeper;
        const VQ2::LuaVar name = entry.isTable() ? entry.getField("name") : VQ2::LuaVar();
        sleeper.m_sleeperName = VQ2::UTF8String(farwanderPlayerText(name.toString()));
        m_sleepers.push_back(sleeper);
        return true;
    });
    // The third sleeper's story is the first one open; with fewer sleepers no story is.
    if (m_sleepers.size() > 2)
        m_sleepers[2].m_sleeperState = 2;
    m_tutorialsSeen.fill(false);
    for (int i = 0; i < kTrophyCount; ++i) {
        m_seenTrophyInGame.push_back(false);
        m_seenTrophyInGallery.push_back(false);
    }
    // The same index in these four lists describes one flashback run, so they must keep equal
    // lengths.
    for (int i = 0; i < kFlashbackSlots; ++i) {
        m_flashbackHighScores.push_back(0);
        m_flashbackHighScoresTimes.push_back(0);
        m_flashbackHighestItemCount.push_back(0);
        m_flashbackHighestPortalsTraversed.push_back(0);
    }
}

// The base class reads its own part first, then the progress is laid over the present values. A
// null node changes nothing.
void FarwanderPlayer::readFromProperties(VQ2::PropertyNode* node)
{
    if (!node)
        return;
    VQ2::AbstractPlayer::readFromProperties(node);
    readProgress(*node);
}

void FarwanderPlayer::readFromLua(const VQ2::LuaVar& table)
{
    VQ2::AbstractPlayer::readFromLua(table);
}

// The keys, and the order within the lists, must match readProgress, which finds sleepers,
// locations and tutorials by position.
void FarwanderPlayer::writeToProperties(VQ2::PropertyNode& node)
{
    VQ2::AbstractPlayer::writeToProperties(node);
    // Set after the base part, so that this type name stands whatever the base wrote.
    node.setTypeName("FarwanderPlayer");
    addInt(node, "CurStage", m_curStage);
    addInt(node, "CurLocation", m_curLocation);
    addInt(node, "CurVignette", m_curVignette);
    node.setBool("SeenCurVignette", m_seenCurVignette);
    addInt(node, "NumHints", m_numHints);
    addInt(node, "DreamMonocles", m_dreamMonocles);
    node.setBool("ShowTutorials", m_showTutorials);
    node.setBool("SeenSheep", m_seenSheep);
    node.setBool("PlayedFirstFlashbackMode", m_playedFirstFlashbackMode);
    node.setBool("PlayUntimed", m_playUntimed);
    addInt(node, "NumPortalsTraversed", m_numPortalsTraversed);

    const std::shared_ptr<VQ2::PropertyVector> sleepers = node.addVector("SleeperData");
    for (const SleeperData& sleeper : m_sleepers) {
        // The displayed name doubles as the entry's name, and readProgress takes it back from
        // there.
        const std::shared_ptr<VQ2::PropertyNode> entry = sleepers->addNode(sleeper.m_sleeperName.bytes(), "sleeper");
        addInt(*entry, "SleeperState", sleeper.m_sleeperState);
        addInt(*entry, "LevelsCompleted", sleeper.m_levelsCompleted);
    }
    addNumbers(node, "LocationLog", m_locationLog, "");

    const std::shared_ptr<VQ2::PropertyVector> locations = node.addVector("PlayerLocationData");
    // The second bound protects kLocationNames, which has no name beyond kLocationCount.
    for (int i = 0; i < m_locations.size() && i < kLocationCount; ++i) {
        const LocationData& location = m_locations[i];
        const std::shared_ptr<VQ2::PropertyNode> entry =
            locations->addNode(std::to_string(i + 1) + "_" + kLocationNames[i], "location");
        entry->setBool("BeenSeen", location.m_beenSeen);
        addInt(*entry, "TimeRemaining", location.m_timeRemaining);
        entry->addValue(new VQ2::PropertyValue("PowerupOne", static_cast<double>(location.m_powerupOne)));
        entry->addValue(new VQ2::PropertyValue("PowerupTwo", static_cast<double>(location.m_powerupTwo)));
        entry->addValue(new VQ2::PropertyValue("PowerupThree", static_cast<double>(location.m_powerupThree)));
        addTexts(*entry, "HintsFound", location.m_hintsFound);
        addTexts(*entry, "CurItemsAssigned", location.m_curItemsAssigned);
        addTexts(*entry, "CurItemsFound", location.m_curItemsFound);
        addTexts(*entry, "OldItems", location.m_oldItems);
    }
    addFlags(node, "TutorialsSeen", m_tutorialsSeen.data(), kTutorialCount);
    addNumbers(node, "FlashbackHighScores", m_flashbackHighScores, "int");
    addNumbers(node, "FlashbackHighScoresTimes", m_flashbackHighScoresTimes, "int");
    addNumbers(node, "FlashbackHighestItemCount", m_flashbackHighestItemCount, "int");
    // The key's spelling is part of the stored format and is the same in readProgress; changing it
    // would cut off the values in existing profiles.
    addNumbers(node, "FlashbackHighestPortalsTraveresedCount", m_flashbackHighestPortalsTraversed, "int");
    addNumbers(node, "GlobalLog", m_globalLog, "int");
    const std::shared_ptr<VQ2::PropertyVector> inGame = node.addVector("SeenTrophyInGame");
    for (bool seen : m_seenTrophyInGame)
        inGame->addBool(seen);
    const std::shared_ptr<VQ2::PropertyVector> inGallery = node.addVector("SeenTrophyInGallery");
    for (bool seen : m_seenTrophyInGallery)
        inGallery->addBool(seen);
}

// Single values that are absent keep what the player has, while the text, number and trophy lists
// are replaced even when the node has none. Reading into a player that already has progress
// therefore gives a mixture, not a fresh profile.
void FarwanderPlayer::readProgress(VQ2::PropertyNode& node)
{
    readInt(node, "CurStage", m_curStage);
    readInt(node, "CurLocation", m_curLocation);
    readInt(node, "CurVignette", m_curVignette);
    readBool(node, "SeenCurVignette", m_seenCurVignette);
    readInt(node, "NumHints", m_numHints);
    readInt(node, "DreamMonocles", m_dreamMonocles);
    readBool(node, "ShowTutorials", m_showTutorials);
    readBool(node, "SeenSheep", m_seenSheep);
    // These two are assigned without asking whether the entry exists, so an absent one does not
    // preserve the present value.
    m_playedFirstFlashbackMode = node.getBool("PlayedFirstFlashbackMode");
    m_playUntimed = node.getBool("PlayUntimed");
    readInt(node, "NumPortalsTraversed", m_numPortalsTraversed);

    // By position; stored sleepers beyond the records have no place.
    if (const std::shared_ptr<VQ2::PropertyVector> sleepers = node.getVector("SleeperData")) {
        for (int i = 0; i < sleepers->size() && i < m_sleepers.size(); ++i) {
            const std::shared_ptr<VQ2::PropertyNode> entry = sleepers->getNodeAt(i);
            if (!entry)
                continue;
            SleeperData& sleeper = m_sleepers[i];
            // The stored name replaces the one looked up at construction, so a profile keeps the
            // names it was saved with.
            sleeper.m_sleeperName = VQ2::UTF8String(entry->getName());
            readInt(*entry, "SleeperState", sleeper.m_sleeperState);
            readInt(*entry, "LevelsCompleted", sleeper.m_levelsCompleted);
        }
    }
    readNumbers(node, "LocationLog", m_locationLog, -1);

    if (const std::shared_ptr<VQ2::PropertyVector> locations = node.getVector("PlayerLocationData")) {
        for (int i = 0; i < locations->size() && i < m_locations.size(); ++i) {
            const std::shared_ptr<VQ2::PropertyNode> entry = locations->getNodeAt(i);
            if (!entry)
                continue;
            LocationData& location = m_locations[i];
            readBool(*entry, "BeenSeen", location.m_beenSeen);
            readInt(*entry, "TimeRemaining", location.m_timeRemaining);
            if (entry->hasProperty("PowerupOne"))
                location.m_powerupOne = floatOf(entry->getString("PowerupOne"));
            if (entry->hasProperty("PowerupTwo"))
                location.m_powerupTwo = floatOf(entry->getString("PowerupTwo"));
            if (entry->hasProperty("PowerupThree"))
                location.m_powerupThree = floatOf(entry->getString("PowerupThree"));
            readTexts(*entry, "HintsFound", location.m_hintsFound);
            readTexts(*entry, "CurItemsAssigned", location.m_curItemsAssigned);
            readTexts(*entry, "CurItemsFound", location.m_curItemsFound);
            readTexts(*entry, "OldItems", location.m_oldItems);
        }
    }
    // A shorter stored list leaves the remaining tutorials as they were, and surplus entries are
    // dropped.
    if (const std::shared_ptr<VQ2::PropertyVector> tutorials = node.getVector("TutorialsSeen"))
        for (int i = 0; i < tutorials->size() && i < kTutorialCount; ++i)
            m_tutorialsSeen[i] = boolOf(tutorials->at(i));
    // All four lists are cut or padded to the same length. addFlashbackScore and
    // bestFlashbackScore measure the score list alone and use its index in the other three, so a
    // shorter list would be read or written past its end.
    readNumbers(node, "FlashbackHighScores", m_flashbackHighScores, kFlashbackSlots);
    readNumbers(node, "FlashbackHighScoresTimes", m_flashbackHighScoresTimes, kFlashbackSlots);
    readNumbers(node, "FlashbackHighestItemCount", m_flashbackHighestItemCount, kFlashbackSlots);
    readNumbers(node, "FlashbackHighestPortalsTraveresedCount", m_flashbackHighestPortalsTraversed, kFlashbackSlots);
    readNumbers(node, "GlobalLog", m_globalLog, -1);
    // Absent lists stay empty, as older profiles had them.
    readFlags(node, "SeenTrophyInGame", m_seenTrophyInGame, kTrophyCount);
    readFlags(node, "SeenTrophyInGallery", m_seenTrophyInGallery, kTrophyCount);
}

// Both logs hold a location once, in the order of first visits. They are tested separately because
// either may already have the location when the other does not.
void FarwanderPlayer::logLocation(int location)
{
    if (!m_locationLog.contains(location))
        m_locationLog.push_back(location);
    if (!m_globalLog.contains(location))
        m_globalLog.push_back(location);
}

int FarwanderPlayer::countCompletedSleepers() const
{
    int count = 0;
    for (const SleeperData& sleeper : m_sleepers)
        count += sleeper.m_sleeperState >= 5 ? 1 : 0;
    return count;
}

// Completed sleepers, from state 5 up, are counted here as well.
int FarwanderPlayer::countSleepersFromState4() const
{
    int count = 0;
    for (const SleeperData& sleeper : m_sleepers)
        count += sleeper.m_sleeperState >= 4 ? 1 : 0;
    return count;
}

bool FarwanderPlayer::allSleepersFromState4() const
{
    // Without the first test an empty list would count as all done, since 0 equals 0.
    return !m_sleepers.empty() && countSleepersFromState4() == m_sleepers.size();
}

// Returns list positions from 0, not sleeper numbers from 1.
VQ2::VQVector<int> FarwanderPlayer::sleepersInState1() const
{
    VQ2::VQVector<int> found;
    for (int i = 0; i < m_sleepers.size(); ++i)
        if (m_sleepers[i].m_sleeperState == 1)
            found.push_back(i);
    return found;
}

int FarwanderPlayer::findActiveSleeper() const
{
    // State 3 is looked for in the whole list before state 2. With the states 2, 0, 3 the result
    // is index 2, although index 0 would also qualify. -1 means no sleeper is in either state.
    for (int state : {3, 2})
        for (int i = 0; i < m_sleepers.size(); ++i)
            if (m_sleepers[i].m_sleeperState == state)
                return i;
    return -1;
}

// Maps the number of completed sleepers to a state: none gives 2, 1 to 3 give 3, 4 to 9 give 4,
// and 10 or more give 5.
int FarwanderPlayer::dreamingState() const
{
    const int finished = countCompletedSleepers();
    if (finished == 0)
        return 2;
    if (finished <= 3)
        return 3;
    if (finished <= 9)
        return 4;
    return 5;
}

// The comparison is exact, including case. The 0 for an unknown name is no valid location number,
// and locationName turns it into empty text.
int FarwanderPlayer::locationNumberOf(const std::string& name)
{
    for (int i = 0; i < kLocationCount; ++i)
        if (name == kLocationNames[i])
            return i + 1;
    return 0;
}

std::string FarwanderPlayer::locationName(int number)
{
    return number >= 1 && number <= kLocationCount ? kLocationNames[number - 1] : std::string();
}

// Gives the position, counted from 1, of the first sleeper in the Lua table whose "startLevel" is
// this location.
int FarwanderPlayer::sleeperCountAtLocation(int location)
{
    const std::string name = locationName(location);
    int position = 0;
    int found = 0;
    forEachEntry(luaGlobal("sleepers"), [&](const VQ2::LuaVar& entry) {
        ++position;
        const VQ2::LuaVar start = entry.isTable() ? entry.getField("startLevel") : VQ2::LuaVar();
        if (!name.empty() && start.isString() && start.toString() == name) {
            found = position;
            return false;
        }
        return true;
    });
    // Without a match the result is one past the last entry: 13 for a table of 12, and 1 when the
    // table is empty or missing. A location outside 1 to 16 ends here too, because its name is
    // empty and matches no entry.
    return found ? found : position + 1;
}

void FarwanderPlayer::resetLocationItems(int location)
{
    if (location < 1 || location > m_locations.size())
        return;
    LocationData& record = m_locations[location - 1];
    record.m_beenSeen = true;
    record.m_curItemsFound.clear();
    // The assigned items must be copied to the old ones before the list is cleared, or their
    // history would be lost. Nothing filters repeats, so an item assigned in two rounds appears
    // twice.
    for (const VQ2::UTF8String& item : record.m_curItemsAssigned)
        record.m_oldItems.push_back(item);
    record.m_curItemsAssigned.clear();
}

bool FarwanderPlayer::addFlashbackScore(int64_t score, int time, int itemCount)
{
    const int slots = std::min<int>(kFlashbackSlots, m_flashbackHighScores.size());
    int slot = -1;
    // A score of 0 or less marks a free slot, so a run stored with 0 points is overwritten by the
    // next one.
    for (int i = 0; i < slots && slot < 0; ++i)
        if (m_flashbackHighScores[i] <= 0)
            slot = i;
    if (slot < 0) {
        // A full table: the new result takes the place of the lowest one when it beats it.
        int lowest = -1;
        for (int i = 0; i < slots; ++i)
            if (lowest < 0 || m_flashbackHighScores[i] < m_flashbackHighScores[lowest])
                lowest = i;
        // A tie does not replace anything. In a full table of 500, 300 and 900, a new 400 takes
        // the place of 300, while another 300 is refused. The table is not sorted, and a new
        // result simply takes over the slot. With no slots at all, lowest is still -1 and the
        // result is refused.
        if (lowest < 0 || score <= m_flashbackHighScores[lowest])
            return false;
        slot = lowest;
    }
    m_flashbackHighScores[slot] = score;
    m_flashbackHighScoresTimes[slot] = time;
    m_flashbackHighestItemCount[slot] = itemCount;
    // The portal count comes from the member, not from an argument, so it must hold this run's
    // value before the call.
    m_flashbackHighestPortalsTraversed[slot] = m_flashbackRunPortals;
    return true;
}

void FarwanderPlayer::bestFlashbackScore(int64_t& score, int& time, int& itemCount, int& portals) const
{
    const int slots = std::min<int>(kFlashbackSlots, m_flashbackHighScores.size());
    int best = -1;
    for (int i = 0; i < slots; ++i) {
        const int64_t value = m_flashbackHighScores[i];
        // Free slots and entries of exactly 2147483647 are passed over, so such an entry can't
        // become the best.
        if (value <= 0 || value == 2147483647)
            continue;
        // The strict comparison keeps the earliest of equal scores: 300, 900, 900 gives the second
        // slot.
        if (best < 0 || value > m_flashbackHighScores[best])
            best = i;
    }
    // The four outputs are left untouched when no score qualifies, so the caller has to give them
    // starting values.
    if (best < 0)
        return;
    score = m_flashbackHighScores[best];
    time = m_flashbackHighScoresTimes[best];
    itemCount = m_flashbackHighestItemCount[best];
    portals = m_flashbackHighestPortalsTraversed[best];
}

// Looks at the front of the queue without removing it; repeated calls give the same location until
// the queue is changed elsewhere.
int FarwanderPlayer::nextQueuedLocation() const
{
    return m_locationQueue.empty() ? -1 : m_locationQueue[0];
}

VQ2::UTF8String FarwanderPlayer::shadowAppearText() const
{
    // Looks one sleeper ahead: with two completed, the entry whose "charactersCompleted" is 3
    // supplies the text. The first match wins, and without one the text is empty.
    const int wanted = countCompletedSleepers() + 1;
    std::string found;
    forEachEntry(luaGlobal("shadow_appear"), [&](const VQ2::LuaVar& entry) {
        if (!entry.isTable())
            return true;
        const VQ2::LuaVar count = entry.getField("charactersCompleted");
        // The wanted count is at least 1, so an entry whose count reads as 0 is not chosen.
        if (static_cast<int>(count.toNumber()) != wanted)
            return true;
        found = farwanderPlayerText(entry.getField("text").toString());
        return false;
    });
    return VQ2::UTF8String(found);
}

// An unknown number clears the name and the flag together, so an earlier location does not linger.
void FarwanderPlayer::setLastLocationName(int location)
{
    const bool known = location >= 1 && location <= kLocationCount;
    m_lastLocationName = VQ2::UTF8String(known ? kLocationNames[location - 1] : "");
    m_hasLastLocationName = known;
}

VQ2::LuaVar FarwanderPlayer::registerLuaClass(VQ2::LuaState* state)
{
    if (!state || !state->rawState())
        return VQ2::LuaVar();
    // The parent class has to exist before the child is registered on it; the test avoids
    // registering it again when that was already done.
    if (!VQ2::ObjectFactory::luaClassExists(state, "AbstractPlayer"))
        VQ2::AbstractPlayer::registerLuaClass(state);
    return VQ2::ObjectFactory::registerLuaClass(state, "FarwanderPlayer", "AbstractPlayer");
}
