/*
 * Checks how a table ranks and limits its entries, and how an entry is written to and read from
 * its stored forms. A table puts a new entry before those it ties with, hands back the index it
 * took or -1, and remembers the same number as its last score. Entries are read from property
 * nodes or Lua tables in one of two forms, and having a uid decides which. Most tests run a list
 * of cases through one body, with the expected values beside the input.
 */
#include "highscores/HighScoreFixtures.h"

#include "core/PropertyNode.h"
#include "core/PropertyValue.h"
#include "highscores/HighScoreEntry.h"
#include "highscores/HighScoreTable.h"

#include <climits>
#include <vector>

using namespace VQ2;

namespace VQ2Test {
namespace {

// An entry made without a place gets -1, which leaves its ranking to the score; places from 1 on
// rank by themselves.
HighScoreEntryPtr entry(const std::string& name, int score, int place = -1)
{
    auto made = std::make_shared<HighScoreEntry>(1, name, score);
    made->setPlace(place);
    return made;
}

std::vector<std::string> namesOf(const HighScoreTable& table)
{
    std::vector<std::string> names;
    for (const HighScoreEntryPtr& each : table.entries)
        names.push_back(each->getName().bytes());
    return names;
}

// A table limited to ten entries holding the scores 100, 90, ..., 10 under the names s100 ... s10.
HighScoreTable fullTable()
{
    HighScoreTable table;
    table.maxEntries = 10;
    // Each score is lower than the one before, so every entry goes to the end, and the tenth fills
    // the table to its limit without pushing one out.
    for (int score = 100; score >= 10; score -= 10)
        table.addEntry(entry("s" + std::to_string(score), score));
    return table;
}

TEST(HighScoreTableTest, AFullTableTakesAnEntryAtItsRankAndDropsTheLast)
{
    struct Case {
        const char* what;
        int score;
        int position;
        const char* last; // the name in the last place afterwards
    };
    // The full table holds 100 down to 10 at indexes 0 to 9. A 15 takes index 9 and pushes out
    // s10; so does a 10, because ties go before. A 500 or another 100 takes index 0 and shifts the
    // rest, which leaves s20 in the last place. A 5 would come eleventh and is turned away with
    // -1.
    const Case cases[] = {
        {"beats the last", 15, 9, "new"},   {"ties the last, goes before it", 10, 9, "new"},
        {"beats the first", 500, 0, "s20"}, {"ties the first", 100, 0, "s20"},
        {"ranks after all", 5, -1, "s10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HighScoreTable table = fullTable();
        // Set to a value that no case expects, so that a refused entry is seen to write -1 here
        // and not to leave the old index standing.
        table.lastScore = 3;
        EXPECT_EQ(table.addEntry(entry("new", c.score)), c.position);
        EXPECT_EQ(table.lastScore, c.position);
        ASSERT_EQ(table.entries.size(), 10);
        EXPECT_EQ(table.entries.back()->getName().bytes(), c.last);
        if (c.position >= 0) {
            EXPECT_EQ(table.entries[c.position]->getName().bytes(), "new");
        }
    }
}

TEST(HighScoreTableTest, UnlimitedTablesGrowAndLaterEqualScoresComeFirst)
{
    // Zero and negative limits both mean that the table never drops an entry.
    for (int limit : {0, -1}) {
        SCOPED_TRACE(limit);
        HighScoreTable table;
        table.maxEntries = limit;
        EXPECT_EQ(table.addEntry(entry("a", 5)), 0);
        EXPECT_EQ(table.addEntry(entry("b", 1)), 1) << "appended at the end";
        EXPECT_EQ(table.addEntry(entry("c", 5)), 0) << "ties go before";
        // The scores run from 0 down to -19, all below b's 1, so they line up behind the first
        // three: 3 + 20 = 23 entries.
        for (int i = 0; i < 20; ++i)
            table.addEntry(entry("low", -i));
        EXPECT_EQ(table.entries.size(), 23);
        EXPECT_EQ((std::vector<std::string>{namesOf(table)[0], namesOf(table)[1], namesOf(table)[2]}),
                  (std::vector<std::string>{"c", "a", "b"}));
    }
}

TEST(HighScoreTableTest, EntriesWithPlacesRankByPlace)
{
    HighScoreTable table;
    // The scores contradict the places on purpose: 900 has place 3 and 10 has place 1, so a
    // ranking by score would give another order.
    table.addEntry(entry("third", 900, 3));
    table.addEntry(entry("first", 10, 1));
    table.addEntry(entry("second", 50, 2));
    EXPECT_EQ(namesOf(table), (std::vector<std::string>{"first", "second", "third"}));
}

TEST(HighScoreTableTest, ComparisonsOfExtremeScoresKeepTheirSign)
{
    const HighScoreEntry high(0, "high", INT_MAX);
    const HighScoreEntry low(0, "low", INT_MIN);
    // The difference of these two is 4294967295. Held in 32 bits it would wrap to -1 and turn the
    // order round, so a plain int subtraction will not do here.
    EXPECT_GT(high.compare(low), 0);
    EXPECT_LT(low.compare(high), 0);
    EXPECT_EQ(high.compareScore(INT_MAX), 0);
    // The comparison gives the difference itself, 7 - 3 = 4, and not merely a sign.
    EXPECT_EQ(HighScoreEntry(0, "", 7).compareScore(3), 4);
    HighScoreTable table;
    table.addEntry(std::make_shared<HighScoreEntry>(low));
    EXPECT_EQ(table.addEntry(std::make_shared<HighScoreEntry>(high)), 0);
}

TEST(HighScoreEntryTest, ScoresPast32BitsKeepTheirDecimalTextAndTheirRank)
{
    // The cast makes the multiplication run in 64 bits; as plain ints the product would overflow,
    // since 4000000059 is above the int maximum of 2147483647.
    const int64_t wide = int64_t(4000) * 1000000 + 59;
    HighScoreEntry written(0, "Wide", wide);
    PropertyNode node("", "");
    written.writeToProperties(node);
    EXPECT_EQ(node.getString("scorevalue"), "4000000059");
    HighScoreEntry read;
    read.readFromProperties(&node);
    EXPECT_EQ(read.getScore(), wide);

    // 32-bit scores are written as before, and the text forms they were read from still read.
    struct Case {
        const char* text;
        int64_t score;
    };
    // Hexadecimal with a # is taken as a 32-bit pattern, so eight Fs give -1 and not 4294967295.
    // Text that is no number gives 0, and a number too large for 64 bits stops at the maximum
    // instead of wrapping.
    const Case cases[] = {{"-12", -12}, {"0x10", 16}, {"#FFFFFFFF", -1}, {"", 0}, {"x", 0},
                          {"9223372036854775807", INT64_MAX}, {"99999999999999999999", INT64_MAX}};
    for (const Case& c : cases)
        EXPECT_EQ(HighScoreEntry::scoreFromText(c.text), c.score) << c.text;
    PropertyNode narrow("", "");
    HighScoreEntry(0, "N", -12).writeToProperties(narrow);
    EXPECT_EQ(narrow.getString("scorevalue"), "-12");

    const HighScoreEntry top(0, "top", INT64_MAX);
    const HighScoreEntry bottom(0, "bottom", INT64_MIN);
    // Even 64 bits cannot hold the difference of these two, so the sign has to come out right
    // without a bare subtraction.
    EXPECT_GT(top.compare(bottom), 0);
    EXPECT_LT(bottom.compare(top), 0);
    EXPECT_EQ(top.compareScore(INT64_MAX), 0);
    HighScoreTable table;
    table.addEntry(std::make_shared<HighScoreEntry>(0, "max32", INT_MAX));
    // Cut to 32 bits, 4000000059 would become -294967237 and rank behind the other entry; index 0
    // shows that the whole score was compared.
    EXPECT_EQ(table.addEntry(std::make_shared<HighScoreEntry>(written)), 0);
}

TEST(HighScoreEntryTest, PropertyNodesGiveTheOnlineFormWhenTheyHaveAUid)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> values;
        int uid;
        const char* name;
        int score;
        bool prefilled;
    };
    // With a uid, the name and score keys count, and the playername and scorevalue beside them are
    // ignored. Without one it is the other way round, so "Loc" wins over "N". A uid alone is
    // enough to choose the online form, even when nothing else comes with it.
    const Case cases[] = {
        {"online form",
         {{"uid", "42"}, {"name", "Net"}, {"score", "0x10"}, {"playername", "L"}, {"scorevalue", "9"}},
         42,
         "Net",
         16,
         true},
        {"local form",
         {{"playername", "Loc"}, {"scorevalue", "77"}, {"isprefilledscore", "false"}, {"name", "N"}},
         5,
         "Loc",
         77,
         false},
        {"local form, prefilled",
         {{"playername", "P"}, {"scorevalue", "1"}, {"isprefilledscore", "yes"}},
         5,
         "P",
         1,
         true},
        {"missing keys keep the fields", {{"uid", "8"}}, 8, "keep", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PropertyNode node("", "HighScoreEntry");
        for (const auto& value : c.values)
            node.addValue(new PropertyValue(value.first, value.second, true));
        HighScoreEntry read(5, "keep", 3);
        // The mark is set beforehand to show who touches it: the online form leaves it true, while
        // the local form's "false" clears it.
        read.setPrefilled(true);
        read.readFromProperties(&node);
        EXPECT_EQ(read.getUid(), c.uid);
        EXPECT_EQ(read.getName().bytes(), c.name);
        EXPECT_EQ(read.getScore(), c.score);
        EXPECT_EQ(read.isPrefilled(), c.prefilled);
    }
    HighScoreEntry untouched(5, "keep", 3);
    untouched.readFromProperties(nullptr);
    EXPECT_EQ(untouched.getName().bytes(), "keep");
}

class HighScoreEntryLuaTest : public HighScoreFixture {};

TEST_F(HighScoreEntryLuaTest, LuaTablesGiveTheSameFormsAndIgnoreFieldsOfOtherTypes)
{
    struct Case {
        const char* table;
        int uid;
        const char* name;
        int64_t score;
        bool prefilled;
    };
    // Numbers lose their fraction, 42.9 to 42 and 12.7 to 12. Types are taken strictly: a uid
    // given as a string does not count as one, so that table is read in the local form, and the
    // strings '9' and 'yes' change nothing, although property nodes accept such text.
    const Case cases[] = {
        {"{ uid = 42.9, name = 'Net', score = 12.7, playername = 'L' }", 42, "Net", 12, false},
        {"{ uid = '42', playername = 'Loc', scorevalue = 9, isprefilledscore = true }", 5, "Loc", 9, true},
        {"{ playername = 3, scorevalue = '9', isprefilledscore = 'yes' }", 5, "keep", 3, false},
        {"{ uid = 1, name = {}, score = 'x' }", 1, "keep", 3, false},
        {"{ playername = 'W', scorevalue = 4000000059 }", 5, "W", 4000000059, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        HighScoreEntry read(5, "keep", 3);
        read.readFromLua(eval(c.table));
        EXPECT_EQ(read.getUid(), c.uid);
        EXPECT_EQ(read.getName().bytes(), c.name);
        EXPECT_EQ(read.getScore(), c.score);
        EXPECT_EQ(read.isPrefilled(), c.prefilled);
    }
    EXPECT_TRUE(eval("getClass('HighScoreEntry') ~= nil").toBoolean());
}

} // namespace
} // namespace VQ2Test
