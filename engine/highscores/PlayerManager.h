#pragma once
// The player store: the list of player profiles with the current player, kept in the list file,
// one optional player file per player and one save-game folder per player.

#include "core/VQVector.h"

#include <memory>
#include <set>
#include <string>

namespace VQ2 {

class AbstractPlayer;
class PropertyNode;

// Main thread only. Players are matched by their names passed through the file-name sanitiser,
// case-sensitively; a name that matches no listed player never reaches the file system.
class PlayerManager {
public:
    using PlayerPtr = std::shared_ptr<AbstractPlayer>;
    using PlayerList = VQVector<PlayerPtr>;

    explicit PlayerManager(const std::string& version);
    virtual ~PlayerManager();
    PlayerManager(const PlayerManager&) = delete;
    PlayerManager& operator=(const PlayerManager&) = delete;

    // Appends the player; the first player of an empty list becomes current. Saves nothing.
    void addPlayer(const PlayerPtr& player);
    // Deletes the listed player's save-game folder and player file, takes it out of the list
    // (deactivated, and no longer current, when it was current) and saves the list. Nothing
    // happens for a name that matches no listed player.
    void removePlayer(const std::string& name);
    bool isNameTaken(const std::string& name) const;
    // Saves and deactivates the current player, makes the named one current and loads its
    // player file. Nothing happens for a name that matches no listed player.
    void setCurrentPlayer(const std::string& name);
    // The first listed player of the name (empty: the current player's); end() when none.
    PlayerPtr* findPlayer(const std::string& name);
    const PlayerPtr* findPlayer(const std::string& name) const;
    // Reads the current player's file into its readPlayerData when the file's version matches.
    void loadPlayer();
    // Writes the current player's file when its writePlayerData adds anything; false, told to
    // the player once a run, when it could not be written.
    bool savePlayer();
    // Deletes the save-game folder of the listed player of the name (empty: the current player).
    void deleteSaveGames(const std::string& name);
    std::string getListFilePath() const;
    // The player file of the listed player of the name (empty: the current player's); empty
    // when no listed player has the name.
    std::string getPlayerFilePath(const std::string& name) const;
    // Reads the list file; a file of another version, or one that does not parse, is kept
    // aside under a backup name and the list stays as it is. A list with players that cannot be
    // read gives the others, and a copy of it as it was is kept beside it before it is replaced.
    void load();
    // Writes the list file, then the current player's file; false, told to the player once a
    // run, when either could not be written.
    bool save();
    // False when a stored player was left out.
    bool readList(PropertyNode& node);
    void writeList(PropertyNode& node);

    const PlayerPtr& getCurrentPlayer() const { return m_CurrentPlayer; }
    const PlayerList& getPlayers() const { return m_Players; }
    const std::string& getVersion() const { return m_Version; }
    bool isEncrypted() const { return m_Encrypted; }

private:
    // The sanitised name of the listed player of the name (empty: the current player's); empty
    // when there is none.
    std::string storedName(const std::string& name) const;
    std::string playerFilePath(const std::string& stored) const;
    std::string saveGamesPath(const std::string& stored) const;
    // What the current player's file holds when written now.
    void writePlayerFile(PropertyNode& content) const;

    PlayerList m_Players;
    std::string m_Version;
    std::string m_PlayersFolder = "players";
    std::string m_SaveGamesFolder = "savegames";
    PlayerPtr m_CurrentPlayer;
    bool m_Encrypted = true;
    // The list file held what the load left out, and no copy of it is kept yet: none may replace it.
    bool m_CopyOwed = false;
    // The same for player files, by path.
    std::set<std::string> m_OwedPlayerCopies;
    // Player files that did not read in full, written again by the next save even when empty.
    std::set<std::string> m_PlayerFilesToRewrite;
};

} // namespace VQ2
