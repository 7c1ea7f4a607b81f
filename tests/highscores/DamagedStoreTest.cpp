// Player lists, player files and score files damaged on disk: whatever the load cannot take in
// full is kept whole beside the file before a save replaces it, and the player is told; what
// reads in full is written back whole. Checked on files the stores wrote, damaged by hand where
// a store used to lose everything, and by a seeded sweep of single damaged bytes.
#include "highscores/HighScoreFixtures.h"

#include "core/Files.h"
#include "highscores/HighScoreManager.h"
#include "highscores/HighScoreTable.h"
#include "highscores/PlayerManager.h"
#include "highscores/StoreNotice.h"

#include <tinyxml.h>

#include <dirent.h>

#include <functional>
#include <random>
#include <set>
#include <sys/stat.h>

using namespace VQ2;

namespace VQ2Test {
namespace DamagedStoreTest {
namespace {

// Whether everything of the element is in the other: its name, attributes and first text, and
// each child element in one of the other's of the same name and id (by place below a vector).
// The place of a table's last score belongs to the run that made it: a load forgets it.
bool elementKept(const TiXmlElement& kept, const TiXmlElement& in)
{
    if (kept.ValueStr() != in.ValueStr())
        return false;
    for (const TiXmlAttribute* a = kept.FirstAttribute(); a; a = a->Next()) {
        const std::string* value = in.Attribute(a->NameTStr());
        if (!value || (*value != a->ValueStr() && a->NameTStr() != "lastscore"))
            return false;
    }
    auto textOf = [](const TiXmlElement& element) {
        for (const TiXmlNode* child = element.FirstChild(); child; child = child->NextSibling())
            if (const TiXmlText* text = child->ToText())
                return text->ValueStr();
        return std::string();
    };
    if (textOf(kept) != textOf(in))
        return false;
    // A second text, or markup that the library reads as an unknown tag (what it hides is lost).
    int texts = 0;
    for (const TiXmlNode* child = kept.FirstChild(); child; child = child->NextSibling()) {
        texts += child->ToText() ? 1 : 0;
        if (child->ToUnknown())
            return false;
    }
    if (texts > 1)
        return false;
    const bool byPlace = kept.ValueStr() == "Vector";
    std::set<const TiXmlElement*> used;
    const TiXmlElement* next = in.FirstChildElement();
    for (const TiXmlElement* child = kept.FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (byPlace) {
            if (!next || !elementKept(*child, *next))
                return false;
            next = next->NextSiblingElement();
            continue;
        }
        const char* id = child->Attribute("id");
        const TiXmlElement* match = nullptr;
        for (const TiXmlElement* other = in.FirstChildElement(child->Value()); other && !match;
             other = other->NextSiblingElement(child->Value())) {
            const char* otherId = other->Attribute("id");
            if (!used.count(other) && (id ? otherId && std::string(id) == otherId : !otherId))
                match = other;
        }
        if (!match || !elementKept(*child, *match))
            return false;
        used.insert(match);
    }
    return true;
}

// A text of a file written with escapes (its root says escapes="\xHH"): "\\" and "\xHH" undone.
std::string unescapedStoreText(const std::string& text)
{
    std::string out;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\\' && at + 1 < text.size() && text[at + 1] == '\\') {
            out += '\\';
            ++at;
        } else if (text[at] == '\\' && at + 3 < text.size() && text[at + 1] == 'x') {
            out += static_cast<char>(std::stoi(text.substr(at + 2, 2), nullptr, 16));
            at += 3;
        } else {
            out += text[at];
        }
    }
    return out;
}

void unescapeStoreElement(TiXmlElement& element)
{
    for (TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
        a->SetValue(unescapedStoreText(a->ValueStr()));
    for (TiXmlNode* child = element.FirstChild(); child; child = child->NextSibling()) {
        if (TiXmlText* text = child->ToText())
            text->SetValue(unescapedStoreText(text->ValueStr()));
        else if (TiXmlElement* inner = child->ToElement())
            unescapeStoreElement(*inner);
    }
}

// Whether every element below the top-level ones of the damaged text, with its attributes and
// texts as written, is in the saved text (read as the library reads it, white space kept, its
// escapes undone).
bool everythingKept(const std::string& damaged, const std::string& saved)
{
    TiXmlBase::SetCondenseWhiteSpace(false);
    TiXmlDocument before;
    TiXmlDocument after;
    before.Parse(damaged.c_str());
    after.Parse(saved.c_str());
    TiXmlBase::SetCondenseWhiteSpace(true);
    if (before.Error())
        return false;
    const TiXmlElement* root = before.RootElement();
    if (!root || after.Error() || !after.RootElement())
        return !root;
    for (const TiXmlNode* child = root->FirstChild(); child; child = child->NextSibling())
        if (child->ToText() || child->ToUnknown())
            return false;
    if (root->FirstAttribute() || root->NextSiblingElement())
        return false;
    TiXmlElement wrapped("root");
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement())
        wrapped.InsertEndChild(*e);
    TiXmlElement other("root");
    for (const TiXmlElement* e = after.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
        other.InsertEndChild(*e);
    const char* escapes = after.RootElement()->Attribute("escapes");
    if (escapes && std::string(escapes) == "\\xHH")
        unescapeStoreElement(other);
    return elementKept(wrapped, other);
}

class DamagedStoreTest : public HighScoreFixture {
protected:
    std::vector<StoreNotice::Kind> told()
    {
        std::vector<StoreNotice::Kind> kinds;
        for (StoreNotice::Kind kind; app->getStoreNotice().take(kind);)
            kinds.push_back(kind);
        return kinds;
    }

    // The texts of the files kept beside the stored one ("<name>.old-...").
    // Ann, the one player, saved with a page of her diary; her file's path, empty when the save
    // failed.
    std::string savedAnnWithADiary()
    {
        PlayerManager players("1.0");
        auto ann = player("Ann");
        ann->diary = "the first page";
        players.addPlayer(ann);
        return players.save() ? userPath("players/Ann.plr.!") : std::string();
    }

    static std::vector<std::string> keptBeside(const std::string& stored)
    {
        std::vector<std::string> kept;
        const std::string folder = getDirectoryPart(stored);
        const std::string prefix = stored.substr(folder.size() + 1) + ".old-";
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (const dirent* entry = ::readdir(dir))
                if (std::string(entry->d_name).compare(0, prefix.size(), prefix) == 0)
                    kept.push_back(decipheredText(folder + "/" + entry->d_name));
            ::closedir(dir);
        }
        return kept;
    }

    static void removeKept(const std::string& stored)
    {
        const std::string folder = getDirectoryPart(stored);
        const std::string prefix = stored.substr(folder.size() + 1) + ".old-";
        if (DIR* dir = ::opendir(folder.c_str())) {
            std::vector<std::string> names;
            while (const dirent* entry = ::readdir(dir))
                if (std::string(entry->d_name).compare(0, prefix.size(), prefix) == 0)
                    names.push_back(folder + "/" + entry->d_name);
            ::closedir(dir);
            for (const std::string& name : names)
                ::unlink(name.c_str());
        }
    }

    // A player list of three players, as the store writes it; its text.
    std::string writeList()
    {
        PlayerManager players("1.0");
        players.addPlayer(player("Ann", 3));
        players.addPlayer(player("Bea", 7));
        players.addPlayer(player("Cy", 12));
        players.setCurrentPlayer("Bea");
        EXPECT_TRUE(players.save());
        return decipheredText(userPath("players/players.plrs.!"));
    }

    // A score file of two tables, as the store writes it; its text.
    std::string writeScores()
    {
        HighScoreManager scores("game", "1.0");
        for (const char* name : {"flashback", "bonus"}) {
            auto table = std::make_shared<HighScoreTable>();
            table->maxEntries = 10;
            for (int i = 1; i <= 3; ++i)
                table->addEntry(
                    std::make_shared<HighScoreEntry>(0, UTF8String(std::string(name) + std::to_string(i)), 1000 * i));
            table->lastScore = -1; // as a load leaves it
            scores.getTables()[name] = table;
        }
        EXPECT_TRUE(scores.save());
        return decipheredText(userPath("players/scores.xml.!"));
    }

    // Loads the store's damaged text and saves it again; whether nothing of it was lost: either
    // the save holds everything the damaged text held, or the damaged text is kept beside it
    // whole and the player was told. With a message for a failure.
    ::testing::AssertionResult nothingLost(const std::string& stored, const std::string& damaged,
                                           const std::function<void()>& loadAndSave)
    {
        removeKept(stored);
        // Each case as a run of its own: a notice is given once a run.
        app->getStoreNotice() = StoreNotice();
        writeEnciphered(stored, damaged);
        loadAndSave();
        const std::vector<std::string> kept = keptBeside(stored);
        const bool copied = std::find(kept.begin(), kept.end(), damaged) != kept.end();
        const std::vector<StoreNotice::Kind> notices = told();
        const bool toldSetAside =
            std::find(notices.begin(), notices.end(), StoreNotice::Kind::SetAside) != notices.end();
        if (copied && toldSetAside)
            return ::testing::AssertionSuccess();
        if (copied)
            return ::testing::AssertionFailure() << "kept beside, but the player was not told";
        if (everythingKept(damaged, decipheredText(stored)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "lost without a copy; the damaged text:\n"
                                             << damaged << "\nthe file now:\n"
                                             << decipheredText(stored);
    }

    // Loads the store's damaged text and saves it again; whether the damaged text is then kept
    // whole beside the file, the only copy, and the player was told once.
    ::testing::AssertionResult keptWholeAndTold(const std::string& stored, const std::string& damaged,
                                                const std::function<void()>& loadAndSave)
    {
        removeKept(stored);
        app->getStoreNotice() = StoreNotice();
        writeEnciphered(stored, damaged);
        loadAndSave();
        if (keptBeside(stored) != std::vector<std::string>{damaged})
            return ::testing::AssertionFailure() << "not kept whole beside the file";
        if (told() != std::vector<StoreNotice::Kind>{StoreNotice::Kind::SetAside})
            return ::testing::AssertionFailure() << "not told once";
        return ::testing::AssertionSuccess();
    }

    void loadAndSaveList()
    {
        PlayerManager players("1.0");
        players.load();
        players.save();
    }

    void loadAndSaveScores()
    {
        HighScoreManager scores("game", "1.0");
        scores.load();
        scores.save();
    }
};

std::string replaced(std::string text, const std::string& what, const std::string& with)
{
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

TEST_F(DamagedStoreTest, APlayerListDamagedWhereItsListLiesIsKeptAndTold)
{
    const std::string list = userPath("players/players.plrs.!");
    const std::string written = writeList();
    struct Case {
        const char* what;
        std::string damaged;
    };
    const Case cases[] = {
        {"the list's id", replaced(written, "\"playernames\"", "\"playernamds\"")},
        {"the list's tag", replaced(written, "<Vector id=\"playernames\">", "<Vectos id=\"playernames\">")},
        {"stray text for an entry's start", replaced(written, "<TestPlayer name=\"Bea\"", "TestPlayer name=\"Bea\"")},
        {"a player's value name", replaced(written, "level=\"7\"", "lmvel=\"7\"")},
        {"a player's value", replaced(written, "level=\"12\"", "level=\"1 \"")},
        {"the current player", replaced(written, "currentplayer=\"Bea\"", "currentplayer=\"Bez\"")},
        {"the list's version", replaced(written, "\" version=\"1.0\"", "\" version=\"1.1\"")},
        {"the list's node", replaced(written, "id=\"players\"", "id=\"plbyers\"")},
        // A "<" before a byte that starts no name makes an unknown tag of what follows, to its ">".
        {"an entry's tag", replaced(written, "<TestPlayer name=\"Bea\"", "<,estPlayer name=\"Bea\"")},
        {"a stray \"<\" before an entry", replaced(written, "    <TestPlayer name=\"Cy\"", "  < <TestPlayer name=\"Cy\"")},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(nothingLost(list, c.damaged, [this] { loadAndSaveList(); })) << c.what;
        // And the copy stays through later saves.
        loadAndSaveList();
        const std::vector<std::string> kept = keptBeside(list);
        EXPECT_NE(std::find(kept.begin(), kept.end(), c.damaged), kept.end()) << c.what;
    }
    // The file as written reads in full: no copy, nothing told.
    removeKept(list);
    app->getStoreNotice() = StoreNotice();
    writeEnciphered(list, written);
    loadAndSaveList();
    EXPECT_TRUE(keptBeside(list).empty());
    EXPECT_TRUE(told().empty());
    EXPECT_EQ(decipheredText(list), written);
}

// Nesting far past the reader's limit behind a declaration whose quoted value holds a ">" and the
// start of a comment: the list is set aside whole, the player told once, and a new list saved.
TEST_F(DamagedStoreTest, APlayerListNestedTooDeeplyIsSetAsideAndTold)
{
    const std::string list = userPath("players/players.plrs.!");
    const std::string written = writeList();
    std::string levels;
    for (int i = 0; i < 60000; ++i)
        levels += "<Node>";
    for (int i = 0; i < 60000; ++i)
        levels += "</Node>";
    const std::string deep = replaced(replaced(written, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>",
                                               "<?xml version=\"><!--\"?>"),
                                      "<Vector id=\"playernames\">", levels + "<Vector id=\"playernames\">");
    EXPECT_TRUE(keptWholeAndTold(list, deep, [this] { loadAndSaveList(); }));
    PlayerManager again("1.0");
    again.load();
    EXPECT_TRUE(again.getPlayers().empty());
    EXPECT_TRUE(told().empty());
}

TEST_F(DamagedStoreTest, AScoreFileDamagedWhereItsTablesLieIsKeptAndTold)
{
    const std::string file = userPath("players/scores.xml.!");
    const std::string written = writeScores();
    const std::string cases[] = {
        replaced(written, "\"scoretables\"", "\"scoretablds\""),
        replaced(written, "\"entries\"", "\"entriec\""),
        replaced(written, "<HighScoreEntry scorevalue=\"3000\"", "HighScoreEntry scorevalue=\"3000\""),
        replaced(written, "scorevalue=\"2000\"", "scorevalue=\"2 00\""),
        replaced(written, "\" version=\"1.0\"", "\" version=\"1.2\""),
        replaced(written, "<HighScoreEntry scorevalue=\"2000\"", "<\x1a" "ighScoreEntry scorevalue=\"2000\""),
    };
    for (const std::string& damaged : cases)
        EXPECT_TRUE(nothingLost(file, damaged, [this] { loadAndSaveScores(); })) << damaged;
    removeKept(file);
    app->getStoreNotice() = StoreNotice();
    writeEnciphered(file, written);
    loadAndSaveScores();
    EXPECT_TRUE(keptBeside(file).empty());
    EXPECT_TRUE(told().empty());
    EXPECT_EQ(decipheredText(file), written);
}

// Bytes that the XML reading would change, leaving no trace of the damage in what it reads: an
// unknown tag hides what follows it, the "&" of a reference the library does not know is dropped,
// and a carriage return becomes a line end. The file is kept whole and the player told.
TEST_F(DamagedStoreTest, AByteThatReadingWouldChangeKeepsTheFileAndIsTold)
{
    const std::string file = userPath("players/scores.xml.!");
    const std::string written = writeScores();
    const std::string cases[] = {
        replaced(written, "<HighScoreEntry scorevalue=\"2000\"", "<HighScoreEntry scorevalue=\"2&00\""),
        replaced(written, "playername=\"bonus1\"", "playername=\"bonus\r\""),
        replaced(written, "<ScoreTable id=\"bonus\"", "<ScoreTable id=\"&\""),
        replaced(written, "<HighScoreEntry scorevalue=\"1000\"", "<\x1a" "ighScoreEntry scorevalue=\"1000\""),
    };
    for (const std::string& damaged : cases)
        EXPECT_TRUE(keptWholeAndTold(file, damaged, [this] { loadAndSaveScores(); })) << damaged;
}

TEST_F(DamagedStoreTest, APlayerFileThatDoesNotReadInFullIsKeptBeforeItIsReplaced)
{
    const std::string file = savedAnnWithADiary();
    ASSERT_FALSE(file.empty());
    const std::string damaged = replaced(decipheredText(file), "id=\"diary\"", "id=\"diarz\"");
    // The player writes on after the load, and the save replaces the file.
    EXPECT_TRUE(nothingLost(file, damaged, [] {
        PlayerManager again("1.0");
        again.load();
        if (auto* ann = dynamic_cast<TestPlayer*>(again.getCurrentPlayer().get()))
            ann->diary = "another page";
        again.save();
    }));
    EXPECT_NE(decipheredText(file).find("another page"), std::string::npos);
}

// A player file whose damage leaves the player nothing to write is still written whole by the
// next save: the load after it keeps no further copy.
TEST_F(DamagedStoreTest, APlayerFileLeftWithNothingToWriteIsWrittenWholeAgain)
{
    const std::string file = savedAnnWithADiary();
    ASSERT_FALSE(file.empty());
    writeEnciphered(file, replaced(decipheredText(file), "id=\"diary\"", "id=\"diarz\""));
    PlayerManager again("1.0");
    again.load();
    again.save();
    const auto kept = keptBeside(file);
    EXPECT_EQ(kept.size(), 1u);
    PlayerManager third("1.0");
    third.load();
    EXPECT_EQ(keptBeside(file), kept) << "what the save left does not read in full";
}

// One byte of the file changed at a time, at seeded places to seeded values, over the list and the
// score file.
TEST_F(DamagedStoreTest, NoSingleDamagedByteLosesAnythingWithoutACopy)
{
    struct Store {
        const char* file;
        std::string written;
        std::function<void()> loadAndSave;
    };
    const Store stores[] = {
        {"players/players.plrs.!", writeList(), [this] { loadAndSaveList(); }},
        {"players/scores.xml.!", writeScores(), [this] { loadAndSaveScores(); }},
    };
    std::mt19937 random(20240611);
    for (const Store& store : stores) {
        int failures = 0;
        for (int round = 0; round < 500 && failures < 3; ++round) {
            std::string damaged = store.written;
            const size_t at = random() % damaged.size();
            // A flipped bit half the time, any byte otherwise.
            const char was = damaged[at];
            damaged[at] =
                random() % 2 ? static_cast<char>(was ^ (1 << (random() % 8))) : static_cast<char>(random() % 256);
            if (damaged[at] == was)
                continue;
            const ::testing::AssertionResult result = nothingLost(userPath(store.file), damaged, store.loadAndSave);
            if (!result) {
                ++failures;
                ADD_FAILURE() << store.file << " with byte " << at << " changed from '" << was
                              << "': " << result.message();
            }
        }
    }
}

} // namespace
} // namespace DamagedStoreTest
} // namespace VQ2Test
