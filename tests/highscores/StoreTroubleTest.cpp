// What the player store and the score file do when their files cannot be used: saves that fail
// are reported and told once, a file that cannot be read never holds up the start, and a file
// whose load left entries out is copied before anything replaces it.
#include "highscores/HighScoreFixtures.h"

#include "highscores/HighScoreManager.h"
#include "highscores/PlayerManager.h"
#include "highscores/StoreNotice.h"

#include <csignal>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace VQ2;

namespace VQ2Test {
namespace StoreTroubleTest {
namespace {

class StoreTroubleTest : public HighScoreFixture {
protected:
    // The kinds the notice gives, in order, taking them.
    std::vector<StoreNotice::Kind> told()
    {
        std::vector<StoreNotice::Kind> kinds;
        for (StoreNotice::Kind kind; app->getStoreNotice().take(kind);)
            kinds.push_back(kind);
        return kinds;
    }
    static bool exists(const std::string& path)
    {
        struct stat info;
        return ::lstat(path.c_str(), &info) == 0;
    }
};

// While it lives, no file of the process may grow: every write fails as on a full disk.
class FullDiskGuard {
public:
    FullDiskGuard()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_Saved);
        m_Signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = m_Saved;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDiskGuard()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_Saved);
        std::signal(SIGXFSZ, m_Signal);
    }

private:
    rlimit m_Saved{};
    void (*m_Signal)(int) = nullptr;
};

TEST_F(StoreTroubleTest, AFailedSaveSaysSoAndIsToldOnce)
{
    PlayerManager players("1.0");
    auto ann = player("Ann");
    ann->diary = "a player file too";
    players.addPlayer(ann);
    HighScoreManager scores("game", "1.0");
    const struct {
        const char* save;
        std::function<bool()> run;
    } saves[] = {
        {"player list", [&] { return players.save(); }},
        {"player file", [&] { return players.savePlayer(); }},
        {"score file", [&] { return scores.save(); }},
    };
    for (const auto& each : saves)
        EXPECT_TRUE(each.run()) << each.save;
    EXPECT_TRUE(told().empty());
    {
        FullDiskGuard full;
        for (const auto& each : saves)
            EXPECT_FALSE(each.run()) << each.save;
    }
    EXPECT_EQ(told(), std::vector<StoreNotice::Kind>{StoreNotice::Kind::SaveFailed}) << "once for them all";
}

TEST_F(StoreTroubleTest, AStoreFileThatIsNoFileIsSetAsideWithoutHoldingUpTheStart)
{
    const struct {
        const char* file;
        std::function<void()> load;
    } stores[] = {
        {"players/players.plrs.!", [] { PlayerManager("1.0").load(); }},
        {"players/scores.xml.!", [] { HighScoreManager("game", "1.0").load(); }},
    };
    createDirectories(userPath("players"));
    for (const auto& store : stores) {
        EXPECT_TRUE(returnsBesideAnIdlePipe(userPath(store.file), store.load)) << store.file;
        EXPECT_FALSE(exists(userPath(store.file))) << store.file;
        EXPECT_TRUE(exists(userPath(store.file) + ".old-unreadable")) << store.file;
    }
    EXPECT_EQ(told(), std::vector<StoreNotice::Kind>{StoreNotice::Kind::SetAside});
}

TEST_F(StoreTroubleTest, ALeftOutPlayerIsKeptInACopyEvenWhenTheCopyHadToWaitForTheSave)
{
    const std::string list = userPath("players/players.plrs.!");
    const std::string stored = "<root><Players id=\"players\" version=\"1.0\" currentplayer=\"Ann\">"
                               "<Vector id=\"playernames\"><TestPlayer name=\"Ann\"/><NewerKind name=\"Bea\"/>"
                               "</Vector></Players></root>";
    writeEnciphered(list, stored);
    PlayerManager store("1.0");
    {
        FullDiskGuard full;
        store.load();
        EXPECT_EQ(store.getPlayers().size(), 1);
        EXPECT_FALSE(exists(list + ".old-damaged"));
        EXPECT_FALSE(store.save()) << "nothing replaces the list before the copy is made";
        EXPECT_EQ(decipheredText(list), stored);
    }
    ASSERT_TRUE(store.save());
    EXPECT_EQ(decipheredText(list + ".old-damaged"), stored);
    EXPECT_EQ(decipheredText(list).find("Bea"), std::string::npos);
    EXPECT_EQ(told(), (std::vector<StoreNotice::Kind>{StoreNotice::Kind::SaveFailed, StoreNotice::Kind::SetAside}));
}

} // namespace
} // namespace StoreTroubleTest
} // namespace VQ2Test
