// The player profile: its initial progress, its operations, its stored form in the player list,
// and the flashback score entry.
#include "../GameTestSupport.h"

#include "core/Decipher.h"
#include "core/PropertyStore.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"
#include "profile/FarwanderScoreEntry.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <climits>

using namespace VQ2;
using namespace VQ2Test;

namespace {

// A copy as a standard vector lets a check compare whole lists by value and print their elements
// when they differ.
template <typename T> std::vector<T> list(const VQVector<T>& v)
{
    return std::vector<T>(v.begin(), v.end());
}

// Sixteen sleepers, one starting at each location but "Clock", which is started twice.
const char* kSleepers = R"(
sleepers = {}
local starts = { "Candy", "Snow", "Cottage", "Bugs", "Aquatic", "Treasure", "Junk", "Lost",
                 "Lost", "Main", "Stage", "School", "Library", "Penthouse", "Ballroom", "Feast" }
for i, start in ipairs(starts) do
    sleepers[i] = { name = "SLEEPER_" .. i, startLevel = start }
end
shadow_appear = { { charactersCompleted = 1, text = "SHADOW_ONE" }, { charactersCompleted = 3, text = "SHADOW_THREE" } }
)";

// The game's class registry and a Lua state with the sleepers; no text table, so a text key
// stands for its text.
class ProfileTest : public ::testing::Test {
protected:
    // The order matters: the application is registered before scripting starts, and the sleepers
    // are defined last, in the finished Lua state. Profiles take their sleeper records from that
    // table when they are made, so tests make them after this point.
    void SetUp() override
    {
        ASSERT_TRUE(Platform::setCurrentDirectory(data.dataDir()));
        setApplication(&app);
        app.initScripting();
        lua().doString(kSleepers);
    }
    // The application is taken down while it is still the registered one. The global pointer is
    // cleared afterwards, so it does not outlast the member it points to.
    void TearDown() override
    {
        app.teardown();
        setApplication(nullptr);
    }
    LuaState& lua() { return *app.getLuaState(); }
    // The states go to the first sleepers in order and the others keep theirs. There must be no
    // more states than sleepers.
    void setStates(FarwanderPlayer& player, std::initializer_list<int> states)
    {
        int i = 0;
        for (int state : states)
            player.m_sleepers[i++].m_sleeperState = state;
    }

    UserFoldersGuard folders;
    CurrentDirGuard guard;
    GameFixtureData data;
    FixtureApp app;
};

// A profile with every stored field away from its initial value.
void fillEveryField(FarwanderPlayer& p)
{
    // A row that was not stored or not read would fall back to its initial value, so these values
    // differ from the initial ones: 12 against -1 for the location, 2 against 5 hints, 3 against 1
    // monocles, and the tutorials switched off.
    p.m_curStage = 7;
    p.m_curLocation = 12;
    p.m_curVignette = 4;
    p.m_seenCurVignette = true;
    p.m_numHints = 2;
    p.m_dreamMonocles = 3;
    p.m_showTutorials = false;
    p.m_seenSheep = true;
    p.m_playedFirstFlashbackMode = true;
    p.m_playUntimed = true;
    p.m_numPortalsTraversed = 41;
    // With sixteen sleepers the states 0 to 7 each occur twice, and the level counts run from 0 to
    // 30, so records that changed places would show.
    for (int i = 0; i < p.m_sleepers.size(); ++i) {
        p.m_sleepers[i].m_sleeperState = i % 8;
        p.m_sleepers[i].m_levelsCompleted = i * 2;
    }
    // The name holds a letter beyond ASCII and characters that XML must escape, so it comes back
    // whole only if the store handles both.
    p.m_sleepers[0].m_sleeperName = UTF8String("Zoë & <Max>");
    p.m_locationLog = {3, 1, 16};
    // The global log has one entry more than the location log, so mixing up the two would be
    // noticed.
    p.m_globalLog = {3, 1, 16, 9};
    for (int i = 0; i < FarwanderPlayer::kLocationCount; ++i) {
        FarwanderPlayer::LocationData& l = p.m_locations[i];
        l.m_beenSeen = i % 2 == 0;
        // The times run from 5 to 15005 in steps of 1000, which ties each record to its place.
        l.m_timeRemaining = 1000 * i + 5;
        l.m_powerupOne = 0.5f;
        // Tenths have no exact binary form, so these values also test how fractions are written
        // and read.
        l.m_powerupTwo = 0.1f * i;
        l.m_powerupThree = 1.0f;
        l.m_hintsFound = {UTF8String("hint " + std::to_string(i))};
        l.m_curItemsAssigned = {UTF8String("cup"), UTF8String("key")};
        l.m_curItemsFound = {UTF8String("cup")};
        // The last item is an empty string on purpose: it has to come back as an entry and not
        // vanish.
        l.m_oldItems = {UTF8String("old " + std::to_string(i)), UTF8String("")};
    }
    for (int t = 0; t < FarwanderPlayer::kTutorialCount; ++t)
        p.m_tutorialsSeen[t] = t % 3 == 0;
    for (int s = 0; s < FarwanderPlayer::kFlashbackSlots; ++s) {
        // Slot 1, for example, holds 4294967296 + 17 = 4294967313, which a 32-bit number would cut
        // to 17.
        p.m_flashbackHighScores[s] = (int64_t(s) << 32) + 17; // past 32 bits from the second on
        p.m_flashbackHighScoresTimes[s] = 100 + s;
        p.m_flashbackHighestItemCount[s] = 20 + s;
        p.m_flashbackHighestPortalsTraversed[s] = 30 + s;
    }
    // The two trophy rows get different patterns, odd numbers in one and 7 to 9 in the other, so
    // that neither can pass for the other.
    for (int t = 0; t < FarwanderPlayer::kTrophyCount; ++t) {
        p.m_seenTrophyInGame[t] = t % 2 == 1;
        p.m_seenTrophyInGallery[t] = t > 6;
    }
}

std::string locationText(const FarwanderPlayer::LocationData& l)
{
    // Fractions are printed with six decimals, so two power-up values that differ by less than
    // that compare as equal.
    std::string text = std::to_string(l.m_beenSeen) + "/" + std::to_string(l.m_timeRemaining) + "/" +
                       std::to_string(l.m_powerupOne) + "/" + std::to_string(l.m_powerupTwo) + "/" +
                       std::to_string(l.m_powerupThree);
    // A bar opens each list and a semicolon closes each entry. The items found read |cup; and an
    // empty entry leaves a semicolon of its own, so it can't be mistaken for no entry.
    for (const auto* list : {&l.m_hintsFound, &l.m_curItemsAssigned, &l.m_curItemsFound, &l.m_oldItems}) {
        text += "|";
        for (const UTF8String& s : *list)
            text += s.bytes() + ";";
    }
    return text;
}

// Every stored field as text, for comparing two profiles.
std::string storedFields(const FarwanderPlayer& p)
{
    std::string text = p.getName().bytes() + "\n";
    // The flags are turned into int because the values of a braced list must share one type.
    for (int v : {p.m_curStage, p.m_curLocation, p.m_curVignette, int(p.m_seenCurVignette), p.m_numHints,
                  p.m_dreamMonocles, int(p.m_showTutorials), int(p.m_seenSheep), int(p.m_playedFirstFlashbackMode),
                  int(p.m_playUntimed), p.m_numPortalsTraversed})
        text += std::to_string(v) + ",";
    text += "\nsleepers:";
    for (const FarwanderPlayer::SleeperData& s : p.m_sleepers)
        text += s.m_sleeperName.bytes() + "=" + std::to_string(s.m_sleeperState) + "/" +
                std::to_string(s.m_levelsCompleted) + ";";
    text += "\nlog:";
    for (int v : p.m_locationLog)
        text += std::to_string(v) + ",";
    text += "\nglobal:";
    for (int v : p.m_globalLog)
        text += std::to_string(v) + ",";
    for (const FarwanderPlayer::LocationData& l : p.m_locations)
        text += "\n" + locationText(l);
    text += "\ntutorials:";
    for (bool b : p.m_tutorialsSeen)
        text += b ? "1" : "0";
    text += "\nflashback:";
    // The four flashback rows are walked together by the length of the first, so the other three
    // must be at least as long.
    for (int s = 0; s < p.m_flashbackHighScores.size(); ++s)
        text += std::to_string(p.m_flashbackHighScores[s]) + "/" + std::to_string(p.m_flashbackHighScoresTimes[s]) +
                "/" + std::to_string(p.m_flashbackHighestItemCount[s]) + "/" +
                std::to_string(p.m_flashbackHighestPortalsTraversed[s]) + ";";
    text += "\ntrophies:";
    // The trophy rows are printed at their own length, so an empty list gives different text from
    // ten flags that are all false.
    for (bool b : p.m_seenTrophyInGame)
        text += b ? "1" : "0";
    text += "/";
    for (bool b : p.m_seenTrophyInGallery)
        text += b ? "1" : "0";
    return text;
}

} // namespace

TEST_F(ProfileTest, ANewProfileStartsWithItsInitialProgress)
{
    FarwanderPlayer player(UTF8String("Ada"));
    ASSERT_EQ(player.m_sleepers.size(), 16);
    for (int i = 0; i < 16; ++i) {
        // The third sleeper is the one opened at the start, in state 2, while the others wait in
        // state 0. The two checks after the loop find that same sleeper, by index 2, and the
        // dreaming state that goes with no finished sleeper.
        EXPECT_EQ(player.m_sleepers[i].m_sleeperState, i == 2 ? 2 : 0) << i;
        EXPECT_EQ(player.m_sleepers[i].m_sleeperName.bytes(), "SLEEPER_" + std::to_string(i + 1));
    }
    EXPECT_EQ(player.findActiveSleeper(), 2);
    EXPECT_EQ(player.dreamingState(), 2);
    EXPECT_EQ(player.m_numHints, 5);
    EXPECT_EQ(player.m_dreamMonocles, 1);
    // Locations are numbered from 1, and -1 means that none has been entered yet.
    EXPECT_EQ(player.m_curLocation, -1);
    EXPECT_EQ(player.m_curVignette, 1);
    EXPECT_TRUE(player.m_showTutorials);
    ASSERT_EQ(player.m_locations.size(), 16);
    // The time is the same for all sixteen locations, which is why later tests use 240400 to
    // recognize a location that was not read.
    for (const FarwanderPlayer::LocationData& location : player.m_locations)
        EXPECT_EQ(location.m_timeRemaining, 240400);
    EXPECT_EQ(player.m_flashbackHighScores.size(), 10);
    EXPECT_EQ(player.m_flashbackHighestPortalsTraversed.size(), 10);
    EXPECT_EQ(player.m_seenTrophyInGame.size(), 10);
    EXPECT_EQ(player.m_seenTrophyInGallery.size(), 10);
    EXPECT_EQ(player.nextQueuedLocation(), -1);
    EXPECT_EQ(player.getName().bytes(), "Ada");
}

TEST_F(ProfileTest, SleeperCountsAndTheDreamingState)
{
    struct Case {
        int completed;
        int dreaming;
    };
    // The rows sit on the edges of the ranges: no finished sleeper gives 2, one to three give 3,
    // four to nine give 4, and ten or more give 5.
    const Case cases[] = {{0, 2}, {1, 3}, {3, 3}, {4, 4}, {9, 4}, {10, 5}, {16, 5}};
    for (const Case& c : cases) {
        FarwanderPlayer player;
        // Finished sleepers get the states 5, 6 and 7 in turn, the last sleeper gets 4 and the
        // rest 1. For three finished the row reads 5, 6, 7, then twelve times 1, then 4: three are
        // completed and four have reached state 4.
        for (int i = 0; i < 16; ++i)
            player.m_sleepers[i].m_sleeperState = i < c.completed ? 5 + i % 3 : (i == 15 ? 4 : 1);
        EXPECT_EQ(player.dreamingState(), c.dreaming) << c.completed;
        EXPECT_EQ(player.countCompletedSleepers(), c.completed);
        // At sixteen the last sleeper is finished as well, so no extra one in state 4 is left to
        // add. Hence the cap.
        EXPECT_EQ(player.countSleepersFromState4(), std::min(16, c.completed + 1));
        EXPECT_EQ(player.allSleepersFromState4(), c.completed >= 15);
    }
    FarwanderPlayer player;
    // Sleepers from index 6 on keep their initial state 0. Index 3 is in state 3, while 2 and 5
    // are in state 2.
    setStates(player, {1, 0, 2, 3, 1, 2});
    EXPECT_EQ(player.findActiveSleeper(), 3) << "state 3 comes before state 2";
    EXPECT_EQ(list(player.sleepersInState1()), (std::vector<int>{0, 4}));
    // Once the sleeper in state 3 is finished, the search falls back to state 2 and takes the
    // lower index, 2 and not 5.
    player.m_sleepers[3].m_sleeperState = 5;
    EXPECT_EQ(player.findActiveSleeper(), 2);
}

TEST_F(ProfileTest, FewerThanThreeSleepersOrNoneLeaveNoStoryOpen)
{
    // Opening the first story needs a third sleeper. With two sleepers or no table at all there is
    // none, and the profile must still be made without trouble.
    for (const char* sleepers : {"sleepers = { { name = 'A' }, { name = 'B' } }", "sleepers = nil"}) {
        lua().doString(sleepers);
        FarwanderPlayer player;
        for (const FarwanderPlayer::SleeperData& s : player.m_sleepers)
            EXPECT_EQ(s.m_sleeperState, 0) << sleepers;
        EXPECT_EQ(player.findActiveSleeper(), -1) << sleepers;
        EXPECT_EQ(player.dreamingState(), 2) << sleepers;
        // An empty list must answer false too, although no sleeper in it is behind.
        EXPECT_FALSE(player.allSleepersFromState4()) << sleepers;
        // These sleepers have no start location, so the search finds nobody and answers one past
        // the end: 3 for two sleepers, 1 for none.
        EXPECT_EQ(FarwanderPlayer::sleeperCountAtLocation(1), player.m_sleepers.size() + 1) << sleepers;
    }
}

TEST_F(ProfileTest, LocationNumbersAndTheSleeperStartingAtALocation)
{
    // Numbers run from 1, and 0 stands for an unknown name. The match is exact: a small first
    // letter or a trailing blank is enough to miss.
    const std::pair<const char*, int> names[] = {{"Feast", 16}, {"feast", 0}, {"Candy", 1},
                                                 {"Main", 10},  {"", 0},      {"Feast ", 0}};
    for (const auto& n : names)
        EXPECT_EQ(FarwanderPlayer::locationNumberOf(n.first), n.second) << n.first;
    // The answer is the place, counted from 1, of the first sleeper who starts at that location.
    EXPECT_EQ(FarwanderPlayer::sleeperCountAtLocation(1), 1);
    EXPECT_EQ(FarwanderPlayer::sleeperCountAtLocation(9), 8) << "the first of two sleepers starting at Lost";
    // With no match among sixteen sleepers the answer is 17, one more than their number.
    EXPECT_EQ(FarwanderPlayer::sleeperCountAtLocation(8), 17) << "nobody starts at Clock";
    EXPECT_EQ(FarwanderPlayer::sleeperCountAtLocation(16), 16);
}

TEST_F(ProfileTest, TheLocationLogsAndTheItemsOfALocation)
{
    FarwanderPlayer player;
    // The second visit to 3 must not add another entry to either log.
    player.logLocation(3);
    player.logLocation(5);
    player.logLocation(3);
    // Clearing the location log leaves the global one alone. Location 5 can then enter the first
    // log again, but it is already in the global log and is not repeated there, which gives 5, 7
    // and 3, 5, 7.
    player.m_locationLog.clear(); // the story run was abandoned
    player.logLocation(5);
    player.logLocation(7);
    EXPECT_EQ(list(player.getLocationLog()), (std::vector<int>{5, 7}));
    EXPECT_EQ(list(player.m_globalLog), (std::vector<int>{3, 5, 7}));

    // The records are indexed from 0 but the reset takes a location number from 1, so index 3 is
    // location 4.
    FarwanderPlayer::LocationData& l = player.m_locations[3];
    l.m_curItemsAssigned = {UTF8String("cup"), UTF8String("key")};
    l.m_curItemsFound = {UTF8String("cup")};
    l.m_oldItems = {UTF8String("bell")};
    l.m_hintsFound = {UTF8String("h")};
    l.m_timeRemaining = 99;
    player.resetLocationItems(4);
    EXPECT_TRUE(l.m_beenSeen);
    EXPECT_TRUE(l.m_curItemsFound.empty());
    EXPECT_TRUE(l.m_curItemsAssigned.empty());
    // The assigned items move behind the old ones in their order. The cup was both assigned and
    // found, yet it appears once.
    EXPECT_EQ(list(l.m_oldItems), (std::vector<UTF8String>{UTF8String("bell"), UTF8String("cup"), UTF8String("key")}));
    // Hints and remaining time are not part of the reset and stay as they were.
    EXPECT_EQ(l.m_hintsFound.size(), 1);
    EXPECT_EQ(l.m_timeRemaining, 99);
    // The numbers 0 and 17 lie just outside the valid range of 1 to 16.
    player.resetLocationItems(0);
    player.resetLocationItems(17); // no such location: nothing
}

TEST_F(ProfileTest, TheFlashbackResultTable)
{
    FarwanderPlayer player;
    // Free slots: the first whose score is 0 or less.
    player.m_flashbackHighScores = {50, 80, 80, 0, -3, 0, 0, 0, 0, 0};
    // The number of portals is not passed with the score. It is taken from this member, so it must
    // be set before a result is added.
    player.m_flashbackRunPortals = 6;
    // After the score come the time and the item count. The first free slot is 3, behind the three
    // scores already there.
    EXPECT_TRUE(player.addFlashbackScore(70, 11, 12));
    EXPECT_EQ(player.m_flashbackHighScores[3], 70);
    EXPECT_EQ(player.m_flashbackHighestPortalsTraversed[3], 6);
    // Slot 4 holds -3, which counts as free. The score is 3000000059, above the signed 32-bit
    // limit of 2147483647.
    EXPECT_TRUE(player.addFlashbackScore(int64_t(3000) * 1000000 + 59, 12, 3000)) << "past 32 bits";
    EXPECT_EQ(player.m_flashbackHighScores[4], int64_t(3000000059));

    FarwanderPlayer best;
    // The values of -1 are markers: a table without results must leave all four variables
    // untouched.
    int64_t score = -1;
    int time = -1, items = -1, portals = -1;
    best.bestFlashbackScore(score, time, items, portals);
    EXPECT_EQ(score, -1) << "nothing kept, nothing written";
    // The largest signed 32-bit value in slot 3 is passed over and not taken as the best. That
    // leaves 80, held by slots 1 and 2.
    best.m_flashbackHighScores = {50, 80, 80, 2147483647, 0, 0, 0, 0, 0, 0};
    best.m_flashbackHighScoresTimes = {1, 2, 3, 4, 0, 0, 0, 0, 0, 0};
    best.bestFlashbackScore(score, time, items, portals);
    EXPECT_EQ(score, 80);
    EXPECT_EQ(time, 2) << "the lower slot of a tie";

    // A full table: a better eleventh result replaces the lowest; one that beats none is refused.
    FarwanderPlayer full;
    // The table has no free slot, and its lowest score is the 40 in slot 1. The new 55 takes that
    // slot in place, without sorting, and its time, items and portals go to the same index.
    full.m_flashbackHighScores = {90, 40, 70, 60, 50, 95, 80, 85, 65, 75};
    full.m_flashbackRunPortals = 9;
    EXPECT_TRUE(full.addFlashbackScore(55, 33, 44));
    EXPECT_EQ(list(full.m_flashbackHighScores), (std::vector<int64_t>{90, 55, 70, 60, 50, 95, 80, 85, 65, 75}));
    EXPECT_EQ(full.m_flashbackHighScoresTimes[1], 33);
    EXPECT_EQ(full.m_flashbackHighestItemCount[1], 44);
    EXPECT_EQ(full.m_flashbackHighestPortalsTraversed[1], 9);
    // The lowest score is now the 50 in slot 4. An equal score does not beat it, so 50 is refused
    // just as 12 is.
    EXPECT_FALSE(full.addFlashbackScore(50, 1, 1));
    EXPECT_FALSE(full.addFlashbackScore(12, 1, 1));
    EXPECT_EQ(full.m_flashbackHighScores[4], 50);
}

TEST_F(ProfileTest, TheShadowTextFollowsTheFinishedSleepers)
{
    FarwanderPlayer player;
    // The entry is looked up by the finished sleepers plus one. With none finished that is 1, with
    // one it is 2, which has no entry, and with two it is 3.
    EXPECT_EQ(player.shadowAppearText().bytes(), "SHADOW_ONE");
    player.m_sleepers[0].m_sleeperState = 5;
    EXPECT_EQ(player.shadowAppearText().bytes(), "") << "no entry for two";
    // State 7 counts as finished just like state 5.
    player.m_sleepers[1].m_sleeperState = 7;
    EXPECT_EQ(player.shadowAppearText().bytes(), "SHADOW_THREE");
    // A missing table gives an empty text, the same as a missing entry.
    lua().doString("shadow_appear = nil");
    EXPECT_EQ(player.shadowAppearText().bytes(), "");
}

TEST_F(ProfileTest, EveryStoredFieldSurvivesTheSaveAndLoadOfThePlayerStore)
{
    auto player = std::make_shared<FarwanderPlayer>(UTF8String("Ada"));
    fillEveryField(*player);
    {
        // The first store is gone before the second one is made, so what is loaded afterwards can
        // come from nowhere but the saved file.
        PlayerManager store("1");
        store.addPlayer(player);
        store.save();
    }
    PlayerManager store("1");
    store.load();
    ASSERT_EQ(store.getPlayers().size(), 1);
    // The cast succeeds only if the store rebuilt the game's own player class from the stored type
    // name.
    auto* loaded = dynamic_cast<FarwanderPlayer*>(store.getPlayers()[0].get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(storedFields(*loaded), storedFields(*player));
    // What the game writes reads in full: nothing is kept aside, nothing told.
    EXPECT_FALSE(app.getStoreNotice().isPending());
    EXPECT_FALSE(std::ifstream(store.getListFilePath() + ".!.old-damaged").good());
}

// One flipped bit in the name of a player's sleepers reads as no sleepers at all: the list is kept
// as it was beside the file before any save can replace it, and the player is told.
TEST_F(ProfileTest, AFlippedBitInAStoredPlayersSleepersKeepsTheListAsItWasAndIsTold)
{
    auto player = std::make_shared<FarwanderPlayer>(UTF8String("Ada"));
    // Three finished sleepers give the list real progress that reading the damaged row would lose.
    setStates(*player, {5, 5, 5});
    std::string file;
    {
        PlayerManager store("1");
        store.addPlayer(player);
        ASSERT_TRUE(store.save());
        file = store.getListFilePath() + ".!";
    }
    std::string text;
    {
        // The file is read as binary, byte for byte, and closed at the end of the block, before it
        // is written again.
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The cipher works in place and undoes itself: the same call makes the text readable here and
    // unreadable again after the change.
    cipherBuffer(&text[0], static_cast<int64_t>(text.size()));
    const size_t at = text.find("\"SleeperData\"");
    ASSERT_NE(at, std::string::npos);
    // Offset 0 is the quotation mark, so offset 3 is the first e of the name. Flipping its lowest
    // bit turns 0x65 into 0x64, a d, and the row is now called SledperData. The XML stays well
    // formed, so the loss has to be noticed by content.
    text[at + 3] = static_cast<char>(text[at + 3] ^ 0x01);
    cipherBuffer(&text[0], static_cast<int64_t>(text.size()));
    // The unnamed stream is closed at the end of the statement, so the damaged file is complete
    // before it is loaded.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

    PlayerManager store("1");
    store.load();
    EXPECT_TRUE(app.getStoreNotice().isPending());
    // The kept copy is compared with the enciphered text, exactly as it lay on disk. The
    // comparison is wrapped in a plain truth check so that a failure does not print binary data.
    std::ifstream kept(file + ".old-damaged", std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()) == text)
        << "the damaged list, byte for byte";
}

TEST_F(ProfileTest, TheStoredNodeHasTheKeysInOrderAndForm)
{
    FarwanderPlayer player(UTF8String("Ada"));
    player.m_locations[0].m_powerupOne = 0.5f;
    player.m_locationLog = {4};
    PropertyStore store;
    // The node starts with the type name Player, and writing the profile must replace it with the
    // game's own type, by which the right class is made on loading.
    const std::shared_ptr<PropertyNode> node = store.addNode("Ada", "Player");
    player.writeToProperties(*node);
    EXPECT_EQ(node->getTypeName(), "FarwanderPlayer");
    // These names are the stored form itself, odd spelling included. Changing one would make rows
    // in existing lists look missing, and those fields would then be read as initial values.
    const char* const keys[] = {"name",
                                "CurStage",
                                "CurLocation",
                                "CurVignette",
                                "SeenCurVignette",
                                "NumHints",
                                "DreamMonocles",
                                "ShowTutorials",
                                "SeenSheep",
                                "PlayedFirstFlashbackMode",
                                "PlayUntimed",
                                "NumPortalsTraversed",
                                "SleeperData",
                                "LocationLog",
                                "PlayerLocationData",
                                "TutorialsSeen",
                                "FlashbackHighScores",
                                "FlashbackHighScoresTimes",
                                "FlashbackHighestItemCount",
                                "FlashbackHighestPortalsTraveresedCount",
                                "GlobalLog",
                                "SeenTrophyInGame",
                                "SeenTrophyInGallery"};
    // The count has to hold before the loop reads the children by index.
    ASSERT_EQ(node->size(), 23);
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ(node->children()[i]->getName(), keys[i]) << i;
    // Numbers are written as attributes, while flags and lists become elements of their own. A
    // location's id joins its number and its name, as in 1_Candy.
    const std::string xml = store.toXml();
    for (const char* part :
         {"CurStage=\"0\"", "CurLocation=\"-1\"", "NumHints=\"5\"", "<Boolean id=\"SeenCurVignette\">false</Boolean>",
          "<Boolean id=\"ShowTutorials\">true", "<sleeper id=\"SLEEPER_3\" SleeperState=\"2\" LevelsCompleted=\"0\"",
          "<Vector id=\"LocationLog\">", "<Integer>4</Integer>", "<location id=\"1_Candy\"", "TimeRemaining=\"240400\"",
          "PowerupOne=\"0.5\"", "<location id=\"16_Feast\"", "<Vector id=\"FlashbackHighestPortalsTraveresedCount\">",
          "<Integer id=\"int\">0</Integer>", "<Vector id=\"TutorialsSeen\">", "<Boolean>false</Boolean>"})
        EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml.substr(0, 3000);
}

TEST_F(ProfileTest, ReadingFillsFromTheStoredFormAndKeepsWhatIsMissing)
{
    FarwanderPlayer written(UTF8String("Ada"));
    fillEveryField(written);
    PropertyStore store;
    // The node stays in use for the whole test: it is read in full first, then read again after
    // some of its rows have been removed.
    const std::shared_ptr<PropertyNode> node = store.addNode("Ada", "Player");
    written.writeToProperties(*node);

    // Reading twice gives the same lists, not doubled ones.
    FarwanderPlayer twice;
    twice.readFromProperties(node.get());
    twice.readFromProperties(node.get());
    EXPECT_EQ(storedFields(twice), storedFields(written));

    // Without the optional rows and one required one.
    for (const char* key :
         {"PlayedFirstFlashbackMode", "PlayUntimed", "GlobalLog", "SeenTrophyInGame", "SeenTrophyInGallery",
          "FlashbackHighScores", "SleeperData", "PlayerLocationData", "TutorialsSeen", "NumHints"})
        node->remove(key);
    // A missing row can end in two ways. The trophy lists become empty, while the other rows
    // removed here leave the fields as a new profile has them.
    FarwanderPlayer older;
    older.readFromProperties(node.get());
    EXPECT_FALSE(older.m_playedFirstFlashbackMode);
    EXPECT_FALSE(older.m_playUntimed);
    EXPECT_TRUE(older.m_globalLog.empty());
    EXPECT_TRUE(older.m_seenTrophyInGame.empty()) << "an empty list, not ten flags";
    EXPECT_TRUE(older.m_seenTrophyInGallery.empty());
    // The ten slots are still there without the row, so code that walks the flashback rows
    // together keeps working.
    EXPECT_EQ(list(older.m_flashbackHighScores), (std::vector<int64_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(older.m_flashbackHighScoresTimes[3], 103) << "the other flashback rows are there";
    EXPECT_EQ(older.m_sleepers[2].m_sleeperState, 2);
    EXPECT_EQ(older.m_sleepers[0].m_sleeperName.bytes(), "SLEEPER_1");
    EXPECT_EQ(older.m_locations[5].m_timeRemaining, 240400);
    EXPECT_EQ(older.m_numHints, 5) << "a missing row keeps its initial value";
    // This row was not removed, so it shows that the rest of the node is still read: 7 is the
    // written value and 0 the initial one.
    EXPECT_EQ(older.m_curStage, 7);

    // A null node reads nothing; a node without any row keeps every initial value but the trophy
    // lists, which older profiles did not have.
    FarwanderPlayer untouched;
    untouched.readFromProperties(nullptr);
    EXPECT_EQ(storedFields(untouched), storedFields(FarwanderPlayer()));
    // The node's id is x, yet the player must not take it as a name. The compared text begins with
    // the name, so it would show.
    PropertyNode empty("x", "FarwanderPlayer");
    untouched.readFromProperties(&empty);
    FarwanderPlayer expected;
    expected.m_seenTrophyInGame.clear();
    expected.m_seenTrophyInGallery.clear();
    EXPECT_EQ(storedFields(untouched), storedFields(expected));

    // Such a profile, written and read again, keeps its empty trophy lists.
    PropertyStore rewritten;
    const std::shared_ptr<PropertyNode> again = rewritten.addNode("Old", "Player");
    untouched.writeToProperties(*again);
    FarwanderPlayer reread;
    // Writing must not pad the empty lists to ten flags, or the profile would change by being
    // saved once.
    reread.readFromProperties(again.get());
    EXPECT_EQ(storedFields(reread), storedFields(untouched));
}

TEST_F(ProfileTest, StoredListsOfOtherLengthsAreCutOrPadded)
{
    PropertyStore store;
    // The rows are wrong in different ways: two scores and one trophy where ten belong, twelve
    // times, three tutorials, one sleeper, and one location with an empty power-up.
    ASSERT_TRUE(store.parse(R"(<root><FarwanderPlayer id="Odd" name="Odd">
        <Vector id="FlashbackHighScores"><Integer id="int">9</Integer><Integer id="int">0x10</Integer></Vector>
        <Vector id="FlashbackHighScoresTimes"><Integer>1</Integer><Integer>2</Integer><Integer>3</Integer>
          <Integer>4</Integer><Integer>5</Integer><Integer>6</Integer><Integer>7</Integer><Integer>8</Integer>
          <Integer>9</Integer><Integer>10</Integer><Integer>11</Integer><Integer>12</Integer></Vector>
        <Vector id="SeenTrophyInGame"><Boolean>true</Boolean></Vector>
        <Vector id="TutorialsSeen"><Boolean>true</Boolean><Boolean>false</Boolean><Boolean>true</Boolean></Vector>
        <Vector id="SleeperData">
          <sleeper id="first" SleeperState="6" LevelsCompleted="3"/>
        </Vector>
        <Vector id="PlayerLocationData"><location id="1_Candy" PowerupOne="" TimeRemaining="7"/></Vector>
      </FarwanderPlayer></root>)"));
    const std::shared_ptr<PropertyNode> node = store.getNode("Odd");
    ASSERT_NE(node, nullptr);
    FarwanderPlayer player;
    player.readFromProperties(node.get());
    EXPECT_EQ(player.getName().bytes(), "Odd");
    // The second score is stored as 0x10 and read as hexadecimal, which gives 16. The eight slots
    // without a stored value are filled with 0.
    EXPECT_EQ(list(player.m_flashbackHighScores), (std::vector<int64_t>{9, 16, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(player.m_flashbackHighScoresTimes.size(), 10);
    // Twelve stored times are cut after the tenth, so the last one kept is 10.
    EXPECT_EQ(player.m_flashbackHighScoresTimes[9], 10);
    // A row that is present but short is filled up to ten flags, unlike a missing row, which
    // leaves the list empty.
    EXPECT_EQ(player.m_seenTrophyInGame.size(), 10);
    EXPECT_TRUE(player.m_seenTrophyInGame[0]);
    EXPECT_TRUE(player.m_tutorialsSeen[2]);
    EXPECT_FALSE(player.m_tutorialsSeen[3]);
    // Stored sleepers are matched by position, and the stored id replaces the name that came from
    // the script.
    EXPECT_EQ(player.m_sleepers[0].m_sleeperName.bytes(), "first");
    EXPECT_EQ(player.m_sleepers[0].m_sleeperState, 6);
    // Nothing is stored for the third sleeper, so it keeps the opening state of a new profile.
    EXPECT_EQ(player.m_sleepers[2].m_sleeperState, 2);
    EXPECT_EQ(player.m_locations[0].m_timeRemaining, 7);
    // An attribute that is present but empty is read as 0.
    EXPECT_EQ(player.m_locations[0].m_powerupOne, 0.0f);
    EXPECT_EQ(player.m_locations[1].m_timeRemaining, 240400);

    // More stored sleepers than records: the extra ones are dropped.
    lua().doString("sleepers = { { name = 'A' } }");
    FarwanderPlayer few;
    few.readFromProperties(node.get());
    few.readFromProperties(node.get());
    // Reading the same node twice must still leave a single record, as the script now defines one
    // sleeper.
    ASSERT_EQ(few.m_sleepers.size(), 1);
}

TEST_F(ProfileTest, TheScoreEntryIsStoredAndMadeUnderTheGamesName)
{
    // 4000 items in 59 seconds: the largest flashback scores pass 32 bits.
    FarwanderScoreEntry entry(77, UTF8String("Ada"), int64_t(4000) * 1000000 + 59);
    entry.setPrefilled(true);
    PropertyNode node("0", "x");
    // Writing also sets the node's type name, and the factory chooses the class to make by that
    // name.
    entry.writeToProperties(node);
    EXPECT_EQ(node.getTypeName(), "FarwanderScore");
    const std::shared_ptr<BaseObject> made = app.getObjectFactory()->createSharedFromNode(&node);
    auto* back = dynamic_cast<FarwanderScoreEntry*>(made.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getName().bytes(), "Ada");
    // The score is 4000000059, so it must pass through the stored text and back without being cut
    // to 32 bits.
    EXPECT_EQ(back->getScore(), int64_t(4000000059));
    EXPECT_EQ(node.getString("scorevalue"), "4000000059");
    EXPECT_TRUE(back->isPrefilled());

    // The contents stay the same and only the type name changes, which shows that the name alone
    // decides whether the game's entry class is made.
    node.setTypeName("HighScoreEntry");
    const std::shared_ptr<BaseObject> plain = app.getObjectFactory()->createSharedFromNode(&node);
    EXPECT_EQ(dynamic_cast<FarwanderScoreEntry*>(plain.get()), nullptr);
    // Made from something that is not a node: the entry reads nothing.
    const std::shared_ptr<BaseObject> fromValue = app.getObjectFactory()->createShared("FarwanderScore", nullptr);
    ASSERT_NE(dynamic_cast<FarwanderScoreEntry*>(fromValue.get()), nullptr);
}
