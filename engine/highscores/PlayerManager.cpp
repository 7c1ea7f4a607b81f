/*
 * Keeps the players and which of them is current, and stores them as one list file plus a file for
 * each player that has data to write. Sanitized names tie these together: they decide which player
 * a name means and where that player's files lie. Loading reads the list, picks the current player
 * and then reads that player's file; switching players saves the old one before loading the next.
 * Paths of player files that did not read in full, or whose safety copy is still owed, are
 * remembered until a later save settles them.
 */
#include "highscores/PlayerManager.h"

#include "app/Application.h"
#include "core/Files.h"
#include "core/PropertyStore.h"
#include "core/PropertyValue.h"
#include "core/PropertyVector.h"
#include "highscores/AbstractPlayer.h"
#include "highscores/StoredFiles.h"
#include "resources/FileArchive.h"
#include "script/ObjectFactory.h"

#include <unistd.h>

namespace VQ2 {

namespace {

// An absent property and an empty one give the same answer, so callers need only test for empty
// text.
std::string textOf(const PropertyNode& node, const char* key)
{
    return node.hasProperty(key) ? node.getString(key) : std::string();
}

} // namespace

PlayerManager::PlayerManager(const std::string& version) : m_Version(version) {}

PlayerManager::~PlayerManager() = default;

void PlayerManager::addPlayer(const PlayerPtr& player)
{
    if (!player)
        return;
    // Tested before the player is added: the first player of an empty list becomes current, and
    // later ones leave the choice alone.
    if (m_Players.empty())
        m_CurrentPlayer = player;
    m_Players.push_back(player);
}

// An empty name means the current player. Names are compared in sanitized form, so two names that
// would share a file count as the same player, and the first match in list order wins. The answer
// points into m_Players, is its end when nothing matches, and must not be used after the list
// changes.
PlayerManager::PlayerPtr* PlayerManager::findPlayer(const std::string& name)
{
    const std::string wanted =
        sanitizeFileName(name.empty() && m_CurrentPlayer ? m_CurrentPlayer->getName().bytes() : name);
    for (PlayerPtr& player : m_Players)
        if (player && sanitizeFileName(player->getName().bytes()) == wanted)
            return &player;
    return m_Players.end();
}

const PlayerManager::PlayerPtr* PlayerManager::findPlayer(const std::string& name) const
{
    return const_cast<PlayerManager*>(this)->findPlayer(name);
}

// Does its own search because findPlayer would take an empty name for the current player.
bool PlayerManager::isNameTaken(const std::string& name) const
{
    const std::string wanted = sanitizeFileName(name);
    for (const PlayerPtr& player : m_Players)
        if (player && sanitizeFileName(player->getName().bytes()) == wanted)
            return true;
    return false;
}

// Gives the sanitized name of the player found, not of the text passed in, so an empty name yields
// the current player's. Empty when no player matches.
std::string PlayerManager::storedName(const std::string& name) const
{
    const PlayerPtr* found = findPlayer(name);
    return found == m_Players.end() ? std::string() : sanitizeFileName((*found)->getName().bytes());
}

std::string PlayerManager::playerFilePath(const std::string& stored) const
{
    return userDataFolder(m_PlayersFolder) + "/" + stored + ".plr";
}

std::string PlayerManager::saveGamesPath(const std::string& stored) const
{
    // Without a saved-data directory the path starts at the save-games folder itself and is
    // relative to wherever that is.
    const std::string root = getSavedDataDir();
    return (root.empty() ? m_SaveGamesFolder : root + "/" + m_SaveGamesFolder) + "/" + stored;
}

std::string PlayerManager::getListFilePath() const
{
    return userDataFolder(m_PlayersFolder) + "/players.plrs";
}

// loadPlayer and savePlayer pass an empty name to get the current player's file. An unknown player
// gives an empty path, which they take as nothing to do.
std::string PlayerManager::getPlayerFilePath(const std::string& name) const
{
    const std::string stored = storedName(name);
    return stored.empty() ? std::string() : playerFilePath(stored);
}

void PlayerManager::setCurrentPlayer(const std::string& name)
{
    PlayerPtr* found = findPlayer(name);
    if (found == m_Players.end())
        return;
    const PlayerPtr next = *found;
    if (m_CurrentPlayer) {
        // This must come before the switch, because savePlayer finds both its data and its path
        // through m_CurrentPlayer.
        savePlayer();
        m_CurrentPlayer->deactivate();
    }
    m_CurrentPlayer = next;
    loadPlayer();
}

void PlayerManager::removePlayer(const std::string& name)
{
    PlayerPtr* found = findPlayer(name);
    if (found == m_Players.end())
        return;
    // A copy of the shared pointer, not the slot: the slot goes away when the list shrinks below,
    // and the copy keeps the player alive until the end.
    const PlayerPtr player = *found;
    const std::string stored = sanitizeFileName(player->getName().bytes());
    // No successor is chosen here. With no current player, save leaves "currentplayer" out of the
    // list file.
    if (m_CurrentPlayer == player) {
        player->deactivate();
        m_CurrentPlayer.reset();
    }
    // With an empty name saveGamesPath would give the folder that holds the saves of all players,
    // and the whole of it would be deleted.
    if (!stored.empty()) {
        deleteDirectoryTree(saveGamesPath(stored));
        // The file as it is stored (enciphered under ".!"), and a plain one of the same name.
        const std::string file = playerFilePath(stored);
        ::unlink(
            getEncryptedFileName(file, m_Encrypted ? FileArchive::kModeEnciphered : FileArchive::kModeFile).c_str());
        ::unlink(file.c_str());
    }
    m_Players.remove(player);
    save();
}

// Only the saved games go; the player stays in the list and keeps the player file. An empty name
// means the current player.
void PlayerManager::deleteSaveGames(const std::string& name)
{
    const std::string stored = storedName(name);
    if (stored.empty())
        return;
    deleteDirectoryTree(saveGamesPath(stored));
}

void PlayerManager::loadPlayer()
{
    const std::string path = getPlayerFilePath(std::string());
    if (path.empty())
        return;
    PropertyStore store;
    prepareStore(store, path, m_Encrypted);
    bool owed = false;
    // Starts as true so that a file that never reaches the version check does not count as one
    // that could not be moved aside.
    bool aside = true;
    if (loadStoredFile(store, &owed) && hasVersion(store, &store, m_Version, &aside)) {
        if (const std::shared_ptr<PropertyNode> player = store.getNode("player"))
            m_CurrentPlayer->readPlayerData(*player);
        // The player just read is written to a fresh tree and compared with the file. A difference
        // means the next save would lose something, so a copy is kept and the path is marked for
        // rewriting.
        PropertyNode rewritten(std::string(), "root");
        writePlayerFile(rewritten);
        if (!readInFull(store, rewritten)) {
            owed = !keepDamagedCopy(store);
            m_PlayerFilesToRewrite.insert(path);
        }
    }
    if (owed || !aside)
        m_OwedPlayerCopies.insert(path);
}

// Builds the same content that savePlayer stores, so that loadPlayer compares like with like. A
// change to what one of them writes must be made in the other too.
void PlayerManager::writePlayerFile(PropertyNode& content) const
{
    content.addValue(new PropertyValue("version", m_Version));
    auto player = std::make_shared<PropertyNode>("player", "AbstractPlayer");
    m_CurrentPlayer->writePlayerData(*player);
    if (player->size() > 0)
        content.add(player);
}

bool PlayerManager::savePlayer()
{
    const std::string path = getPlayerFilePath(std::string());
    if (path.empty())
        return true;
    auto player = std::make_shared<PropertyNode>("player", "AbstractPlayer");
    m_CurrentPlayer->writePlayerData(*player);
    // A player with nothing to write leaves no file, unless the one there did not read in full:
    // that one is written whole, or every load would find it damaged again.
    const bool rewrite = m_PlayerFilesToRewrite.count(path) > 0;
    if (player->size() == 0 && !rewrite)
        return true;
    PropertyStore store;
    prepareStore(store, path, m_Encrypted);
    store.addValue(new PropertyValue("version", m_Version));
    if (player->size() > 0)
        store.add(player);
    // The debt goes in as a flag and is read back after saving. The path leaves the set only once
    // the flag has come back cleared.
    bool owed = m_OwedPlayerCopies.count(path) > 0;
    const bool saved = saveStoredFile(store, &owed);
    if (!owed)
        m_OwedPlayerCopies.erase(path);
    // Both conditions are needed: while the save failed or a copy is still owed, the file must
    // stay marked, or an empty player would skip it next time.
    if (saved && !owed)
        m_PlayerFilesToRewrite.erase(path);
    return saved;
}

void PlayerManager::load()
{
    PropertyStore store;
    prepareStore(store, getListFilePath(), m_Encrypted);
    if (!loadStoredFile(store, &m_CopyOwed))
        return;
    const std::shared_ptr<PropertyNode> players = store.getNode("players");
    bool aside = false;
    if (!hasVersion(store, players.get(), m_Version, &aside)) {
        // Nothing may replace a file that could not be moved out of the way.
        m_CopyOwed = !aside;
        return;
    }
    // Whatever of the list was left out (a player the registry made nothing of, or anything a
    // player's reading passed over) would be gone with the next save: a copy of the file is kept.
    const bool whole = readList(*players);
    // The same round trip as for a player file: the list as it would now be saved is compared with
    // the list as it was stored.
    PropertyNode rewritten(std::string(), "root");
    writeList(*rewritten.addNode("players", "Players"));
    if (!whole || !readInFull(store, rewritten))
        m_CopyOwed = !keepDamagedCopy(store);
    // Comes last because readList has to choose the current player before that player's file can
    // be found.
    if (!m_Players.empty())
        loadPlayer();
}

// Appends the stored players to m_Players and answers whether each element became one. Without a
// registry none can be made, and the answer is false if there were any elements. A current player
// set beforehand stays when the stored name is not found.
bool PlayerManager::readList(PropertyNode& node)
{
    Application* application = getApplication();
    ObjectFactory* registry = application ? application->getObjectFactory() : nullptr;
    const std::shared_ptr<PropertyVector> names = node.getVector("playernames");
    bool leftOut = false;
    for (int32_t i = 0; names && i < names->size(); ++i) {
        const std::shared_ptr<PropertyNode> element = names->getNodeAt(i);
        std::shared_ptr<AbstractPlayer> player;
        if (element && registry)
            player = std::dynamic_pointer_cast<AbstractPlayer>(registry->createSharedFromNode(element.get()));
        if (player)
            m_Players.push_back(player);
        else
            leftOut = true;
    }
    if (m_Players.empty())
        return !leftOut;
    // A stored current player that is missing or unknown leaves the first player current.
    const std::string current = textOf(node, "currentplayer");
    PlayerPtr* found = current.empty() ? m_Players.end() : findPlayer(current);
    if (found != m_Players.end())
        m_CurrentPlayer = *found;
    else if (!m_CurrentPlayer)
        m_CurrentPlayer = m_Players.front();
    return !leftOut;
}

bool PlayerManager::save()
{
    PropertyStore store;
    prepareStore(store, getListFilePath(), m_Encrypted);
    writeList(*store.addNode("players", "Players"));
    const bool listSaved = saveStoredFile(store, &m_CopyOwed);
    // savePlayer stands before listSaved so that the player's file is written even when the list
    // could not be saved. True means both succeeded, or that there were no players and the list
    // was saved.
    return (m_Players.empty() || savePlayer()) && listSaved;
}

void PlayerManager::writeList(PropertyNode& node)
{
    node.addValue(new PropertyValue("version", m_Version, true));
    if (m_CurrentPlayer)
        node.addValue(new PropertyValue("currentplayer", m_CurrentPlayer->getName().bytes(), true));
    const std::shared_ptr<PropertyVector> names = node.addVector("playernames");
    // Empty slots are not written, so the stored list can be shorter than m_Players.
    for (const PlayerPtr& player : m_Players)
        if (player)
            player->writeToProperties(*names->addNode(std::string(), std::string()));
}

} // namespace VQ2
