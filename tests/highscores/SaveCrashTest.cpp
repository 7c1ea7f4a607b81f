#include "highscores/HighScoreFixtures.h"

#include "core/PropertyStore.h"
#include "highscores/HighScoreManager.h"
#include "highscores/PlayerManager.h"
#include "highscores/StoredFiles.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace VQ2;

namespace VQ2Test {
namespace {

constexpr int kPlayers = 40;
constexpr int kKills = 1000;

// The player list and the score table of one generation: every name and score tells it. One
// set of objects serves every generation.
class Generation {
public:
    Generation() : players("1.0"), scores("game", "1.0"), table(std::make_shared<HighScoreTable>())
    {
        for (int i = 0; i < kPlayers; ++i) {
            players.addPlayer(std::make_shared<TestPlayer>());
            table->addEntry(std::make_shared<HighScoreEntry>(0, "", i));
        }
        scores.getTables()["0"] = table;
    }
    Generation& number(int generation)
    {
        for (int i = 0; i < kPlayers; ++i) {
            const std::string name = "g" + std::to_string(generation) + "-" + std::to_string(i);
            players.getPlayers()[i]->setName(name);
            table->entries[i]->setName(name);
            table->entries[i]->setScore(generation * 1000 + kPlayers - i);
        }
        return *this;
    }
    void save()
    {
        scores.save();
        players.save();
    }

    PlayerManager players;
    HighScoreManager scores;
    HighScoreTablePtr table;
};

// The generation that every name of the list and of the table tells, or -1 when the files are not
// whole (missing entries, mixed generations, or nothing read).
int storedGeneration(bool scoresFile)
{
    std::vector<std::string> names;
    if (scoresFile) {
        // The manager's reader, without the rewrite that its load makes of a file it read.
        HighScoreManager scores("game", "1.0");
        PropertyStore store;
        prepareStore(store, scores.getScoresFilePath(), scores.isEncrypted());
        if (loadStoredFile(store))
            if (const std::shared_ptr<PropertyNode> tables = store.getNode("highscoretables"))
                scores.readTables(*tables);
        if (const HighScoreTablePtr table = scores.getTable("0"))
            for (const HighScoreEntryPtr& entry : table->entries)
                names.push_back(entry->getName().bytes());
    } else {
        PlayerManager players("1.0");
        players.load();
        for (const auto& player : players.getPlayers())
            names.push_back(player->getName().bytes());
    }
    if (names.size() != static_cast<size_t>(kPlayers))
        return -1;
    const std::string prefix = names[0].substr(0, names[0].find('-'));
    for (const std::string& name : names)
        if (name.compare(0, prefix.size() + 1, prefix + "-") != 0)
            return -1;
    return std::stoi(prefix.substr(1));
}

// Runs the save of a generation in a child process; when given, kills it after that many
// microseconds. The time the child ran, in microseconds.
int64_t saveInChild(Generation& generation, int64_t killAfterUs = -1)
{
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        generation.save();
        ::_exit(0);
    }
    if (child < 0)
        return -1;
    if (killAfterUs >= 0) {
        if (killAfterUs > 0)
            ::usleep(static_cast<useconds_t>(killAfterUs));
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
}

class SaveCrashTest : public HighScoreFixture {};

TEST_F(SaveCrashTest, AKillAtAnyPointOfASaveLeavesThePreviousOrTheNewFilesWhole)
{
    Generation generation;
    generation.number(0).save();
    ASSERT_EQ(storedGeneration(false), 0);
    ASSERT_EQ(storedGeneration(true), 0);

    // The kills fall anywhere in the child's whole life, saves included.
    std::vector<int64_t> runs;
    for (int i = 0; i < 5; ++i)
        runs.push_back(saveInChild(generation));
    std::sort(runs.begin(), runs.end());
    const int64_t window = std::max<int64_t>(runs[runs.size() / 2], 1);

    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int64_t> delay(0, window);
    int stored[2] = {0, 0};
    int replaced = 0;
    for (int kill = 1; kill <= kKills; ++kill) {
        saveInChild(generation.number(kill), delay(random));
        for (int file = 0; file < 2; ++file) {
            const int found = storedGeneration(file == 1);
            ASSERT_TRUE(found == stored[file] || found == kill)
                << (file ? "scores" : "players") << " file after kill " << kill << " (seed " << seed << "): generation "
                << found << ", expected " << stored[file] << " or " << kill;
            replaced += found == kill ? 1 : 0;
            stored[file] = found;
        }
    }
    std::printf("%d kills within %lld us of the fork; %d of %d files found replaced\n", kKills,
                static_cast<long long>(window), replaced, 2 * kKills);
}

} // namespace
} // namespace VQ2Test
