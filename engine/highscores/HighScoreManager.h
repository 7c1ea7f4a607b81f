#pragma once
// The local high-score tables, kept in the scores file, with the game's online name and the
// installation number that the online service knows this installation by.

#include "core/Task.h"
#include "core/VQVector.h"
#include "highscores/HighScoreTable.h"

#include <cstdint>
#include <map>
#include <string>

namespace VQ2 {

class OnlineHighscoreInfo;
class OnlineHighscoreRange;
class OnlineHighscoreSubmit;
class OnlineHighscoreTask;
class PropertyNode;
class SharedFactory;

// Main thread. The tables are the game's to create and fill; the game saves after each score.
// The online requests wait in a queue that update() runs one at a time; the game may instead
// start a request itself and wait for it or poll it.
class HighScoreManager : public iTask {
public:
    using TableMap = std::map<std::string, HighScoreTablePtr>;
    using RequestPtr = std::shared_ptr<OnlineHighscoreTask>;

    // How long the queue rests after a submission.
    static constexpr int32_t kSubmitPauseMs = 8000;
    // How long the manager's end waits for workers of requests that were given up.
    static constexpr int64_t kShutdownWaitMs = 2000;

    // Empty tables and a random installation number.
    HighScoreManager(const std::string& gameName, const std::string& version);
    // Gives up the queued requests and waits, up to kShutdownWaitMs, for every request's worker.
    ~HighScoreManager() override;
    HighScoreManager(const HighScoreManager&) = delete;
    HighScoreManager& operator=(const HighScoreManager&) = delete;

    // Reads the scores file. A file of the right version gives its tables and number; one of
    // another version is kept aside under a backup name and replaced at once by a file of the
    // current version. One that does not parse is kept aside too, and nothing is written in its
    // place, as when there is no file. A file with tables or entries that cannot be read gives
    // the others, and a copy of it as it was is kept beside it before it is replaced.
    void load();
    // False, told to the player once a run, when the file could not be written.
    bool save();
    // False when a stored table or entry was left out.
    bool readTables(PropertyNode& node);
    void writeTables(PropertyNode& node);
    std::string getScoresFilePath() const;

    // The queue: during a pause only the pause counts down. Otherwise finished requests leave
    // the queue (a finished submission starts the pause), the first open request is started, or
    // given up once it has run for its time-out.
    void update(int32_t elapsedMs);
    void run(int elapsedMs) override { update(elapsedMs); }
    // Each makes a request for the game's name at the address and appends it to the queue.
    std::shared_ptr<OnlineHighscoreInfo> requestInfo(const std::string& url, const std::string& playerName,
                                                     int32_t uid);
    std::shared_ptr<OnlineHighscoreRange> requestRange(const std::string& url, int32_t start, int32_t timeoutMs,
                                                       const std::shared_ptr<SharedFactory>& factory);
    std::shared_ptr<OnlineHighscoreSubmit> submitScore(const std::string& url, HighScoreEntry& entry);
    const VQVector<RequestPtr>& getRequests() const { return m_Requests; }
    int32_t getPauseMs() const { return m_PauseMs; }
    // The key of the submissions' check value, from the game's settings.
    void setSubmitKey(const std::string& key) { m_SubmitKey = key; }

    TableMap& getTables() { return m_Tables; }
    const TableMap& getTables() const { return m_Tables; }
    // The table of the name; empty when there is none.
    HighScoreTablePtr getTable(const std::string& name) const;
    const std::string& getGameName() const { return m_GameName; }
    const std::string& getVersion() const { return m_Version; }
    int32_t getUid() const { return m_Uid; }
    bool isEncrypted() const { return m_Encrypted; }

private:
    std::string m_Version;
    std::string m_GameName;
    TableMap m_Tables;
    bool m_Encrypted = true;
    int32_t m_Uid = 0;
    int32_t m_PauseMs = 0;
    // The file held what the load left out, and no copy of it is kept yet: none may replace it.
    bool m_CopyOwed = false;
    VQVector<RequestPtr> m_Requests;
    std::string m_SubmitKey;
};

} // namespace VQ2
