#pragma once
// The local high-score tables, kept in the scores file, with the game's online name and the
// installation number that the online service knows this installation by.

#include "core/Task.h"
#include "highscores/HighScoreTable.h"

#include <cstdint>
#include <map>
#include <string>

namespace VQ2 {

class PropertyNode;

// Main thread. The tables are the game's to create and fill; the game saves after each score.
class HighScoreManager : public iTask {
public:
    using TableMap = std::map<std::string, HighScoreTablePtr>;

    // Empty tables and a random installation number.
    HighScoreManager(const std::string& gameName, const std::string& version);
    ~HighScoreManager() override;
    HighScoreManager(const HighScoreManager&) = delete;
    HighScoreManager& operator=(const HighScoreManager&) = delete;

    // Reads the scores file. A file of the right version gives its tables and number; one of
    // another version is kept aside under a backup name and replaced at once by a file of the
    // current version. One that does not parse is kept aside too, and nothing is written in its
    // place, as when there is no file.
    void load();
    void save();
    void readTables(PropertyNode& node);
    void writeTables(PropertyNode& node);
    std::string getScoresFilePath() const;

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
};

} // namespace VQ2
