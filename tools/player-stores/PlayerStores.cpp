#include "PlayerStores.h"

#include "core/Files.h"
#include "core/Log.h"
#include "core/PropertyNode.h"
#include "highscores/PlayerManager.h"
#include "profile/FarwanderPlayer.h"
#include "script/LuaState.h"
#include "script/LuaVar.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace FarwanderPlayers {

namespace {

// The entry of the game's Lua table `sleepers` for a sleeper record (0-based); nil without one.
VQ2::LuaVar sleeperEntry(int index)
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::LuaState* state = application ? application->getLuaState() : nullptr;
    if (!state || !state->rawState())
        return VQ2::LuaVar();
    const VQ2::LuaVar sleepers = state->getGlobals().getField("sleepers");
    return sleepers.isTable() ? sleepers.get(index + 1) : VQ2::LuaVar();
}

int levelsOf(int index)
{
    const VQ2::LuaVar entry = sleeperEntry(index);
    const VQ2::LuaVar levels = entry.isTable() ? entry.getField("levels") : VQ2::LuaVar();
    return levels.isNumber() ? static_cast<int>(levels.toNumber()) : 0;
}

int startLocationOf(int index)
{
    const VQ2::LuaVar entry = sleeperEntry(index);
    const VQ2::LuaVar start = entry.isTable() ? entry.getField("startLevel") : VQ2::LuaVar();
    return start.isString() ? FarwanderPlayer::locationNumberOf(start.toString()) : 0;
}

// A whole number from 0 to the limit; false for anything else.
bool countFrom(const std::string& text, int limit, int& count)
{
    if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return false;
    count = std::atoi(text.c_str());
    return count <= limit;
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return parts;
        from = at + 1;
    }
}

// A sleeper's story that has been played to its end: its levels done, its start location seen.
void finishStory(FarwanderPlayer& player, int index, int state)
{
    FarwanderPlayer::SleeperData& sleeper = player.m_sleepers[index];
    sleeper.m_sleeperState = state;
    sleeper.m_levelsCompleted = levelsOf(index);
    const int location = startLocationOf(index);
    if (location < 1)
        return;
    player.m_locations[location - 1].m_beenSeen = true;
    if (!player.m_globalLog.contains(location))
        player.m_globalLog.push_back(location);
}

// The first count sleepers of the completion order completed and the next one playable; false
// when there are not that many.
bool completeSleepers(FarwanderPlayer& player, int count, std::string& error)
{
    const int sleepers = player.m_sleepers.size();
    if (count > sleepers) {
        error = "the game has only " + std::to_string(sleepers) + " sleepers";
        return false;
    }
    if (count == 0)
        return true;
    const std::vector<int> order = completionOrder(sleepers);
    for (FarwanderPlayer::SleeperData& sleeper : player.m_sleepers)
        sleeper.m_sleeperState = 0;
    for (int i = 0; i < count; ++i)
        finishStory(player, order[i], 5);
    if (count < sleepers)
        player.m_sleepers[order[count]].m_sleeperState = 2;
    // The opening vignette has been watched; the main menu leads to the map.
    player.m_seenCurVignette = true;
    return true;
}

// The tips the game shows on the way to a point, with tips on, recorded as seen: the map's first
// (3) once a sleeper was chosen, the first dream's (4, 5 at its first place, and the hints' 7,
// which greets the player at its second place) once a dream is done, the deja vu
// unlock (12) and the monocle's (18) once a fourth is, bonus mode's (10) once a fifth is. The tip
// that a point's last completed dream brings (12 after the third, 10 after the fourth) waits for
// the next visit of the map, as it does when the player stops on the way to it.
void markTipsSeen(FarwanderPlayer& player, int completed)
{
    auto seen = [&player](int tutorial) { player.m_tutorialsSeen[size_t(tutorial - 1)] = true; };
    seen(3);
    if (completed >= 1)
        for (int tutorial : {4, 5, 7})
            seen(tutorial);
    if (completed >= 4)
        for (int tutorial : {12, 18})
            seen(tutorial);
    if (completed >= 5)
        seen(10);
}

} // namespace

StoreApp::StoreApp(const std::string& dataDir) : m_DataDir(dataDir) {}

StoreApp::~StoreApp()
{
    if (!m_Opened)
        return;
    teardown();
    VQ2::setApplication(nullptr);
}

bool StoreApp::open(std::string& error)
{
    if (!VQ2::fileExists(m_DataDir + "/" + kManifestFile)) {
        error = "no game data in " + m_DataDir + " (its " + kManifestFile + " is missing)";
        return false;
    }
    VQ2::setApplication(this);
    m_Opened = true;
    // What the start-up logs (each game script it runs, say) is said only when it fails.
    std::string log;
    VQ2::setLogToStandardError(false);
    const VQ2::LogCallback previous = VQ2::setLogCallback([&log](const std::string& text) { log += text; });
    locateDataDir();
    if (isRunning())
        initScripting();
    if (isRunning())
        loadEngineScripts();
    if (isRunning())
        runManifestCommands();
    VQ2::setLogCallback(previous);
    VQ2::setLogToStandardError(true);
    if (!isRunning() || !getPlayerManager()) {
        error = "the game did not start on " + m_DataDir + (log.empty() ? std::string() : ":\n" + log);
        return false;
    }
    return true;
}

bool StoreApp::acceptCommand(const VQ2::PropertyNode& command)
{
    static const std::set<std::string> needed = {"application", "basicproperties", "datamanager", "playermanager",
                                                 "loadLua"};
    // The entries of a command's own lists (the data manager's files) have no name; they go with
    // their command.
    if (command.hasProperty("name") && !needed.count(command.getString("name")))
        return false;
    return FarwanderApp::acceptCommand(command);
}

Request parseRequest(const std::string& text)
{
    const size_t equals = text.find('=');
    if (equals != std::string::npos)
        return Request{text.substr(0, equals), text.substr(equals + 1)};
    std::string name = text;
    std::replace(name.begin(), name.end(), ':', ' ');
    return Request{name, text};
}

std::vector<int> completionOrder(int sleeperCount)
{
    std::vector<int> order;
    const int first = sleeperCount > 2 ? 2 : 0;
    for (int i = 0; i < sleeperCount; ++i)
        order.push_back((first + i) % sleeperCount);
    return order;
}

std::shared_ptr<FarwanderPlayer> makePlayer(const Request& request, std::string& error)
{
    if (request.name.empty()) {
        error = "a player needs a name";
        return nullptr;
    }
    auto player = std::make_shared<FarwanderPlayer>(VQ2::UTF8String(request.name));
    const std::vector<std::string> parts = split(request.point, ':');
    const std::string& kind = parts[0];
    const int sleepers = player->m_sleepers.size();
    int count = 0;
    bool known = true;
    if (kind == "new" && parts.size() == 1) {
    } else if (kind == "completed" && parts.size() == 2 && countFrom(parts[1], sleepers, count)) {
        known = completeSleepers(*player, count, error);
        if (count > 0)
            markTipsSeen(*player, count);
    } else if (kind == "bonus" && parts.size() == 1) {
        known = completeSleepers(*player, 4, error);
        markTipsSeen(*player, 4);
    } else if (kind == "flashback" && parts.size() == 1) {
        known = completeSleepers(*player, 3, error);
        markTipsSeen(*player, 3);
    } else if (kind == "story" && (parts.size() == 2 || parts.size() == 3)) {
        const int location = FarwanderPlayer::locationNumberOf(parts[1]);
        if (location == 0) {
            error = "no location is called \"" + parts[1] + "\"";
            return nullptr;
        }
        if (parts.size() == 3 && !countFrom(parts[2], sleepers, count)) {
            error = "\"" + parts[2] + "\" is no number of sleepers from 0 to " + std::to_string(sleepers);
            return nullptr;
        }
        if (count >= sleepers) {
            error = "no sleeper is left for a story after " + std::to_string(count) + " completed";
            return nullptr;
        }
        if (!completeSleepers(*player, count, error))
            return nullptr;
        const int active = completionOrder(sleepers)[count];
        player->m_sleepers[active].m_sleeperState = 3;
        player->m_curStage = active + 1;
        player->m_curLocation = location;
        player->logLocation(location);
        player->m_locations[location - 1].m_beenSeen = true;
        player->m_seenCurVignette = true;
        // The sleeper whose place the story has reached is unlocked, as the level does on arrival.
        const int reached = FarwanderPlayer::sleeperCountAtLocation(location);
        if (reached >= 1 && reached <= sleepers && player->m_sleepers[reached - 1].m_sleeperState < 1)
            player->m_sleepers[reached - 1].m_sleeperState = 1;
        markTipsSeen(*player, count);
    } else if (kind == "end" && parts.size() == 1) {
        for (int i = 0; i < sleepers; ++i)
            finishStory(*player, i, 4);
        player->m_seenCurVignette = true;
        markTipsSeen(*player, sleepers);
    } else {
        error = "\"" + request.point + "\" is no point of the game";
        known = false;
    }
    if (!known) {
        if (error.empty())
            error = "\"" + request.point + "\" is no point of the game";
        return nullptr;
    }
    return player;
}

bool writeStore(const std::vector<Request>& requests, std::string& error)
{
    VQ2::Application* application = VQ2::getApplication();
    if (!application || !application->getPlayerManager()) {
        error = "the game is not open";
        return false;
    }
    if (requests.empty()) {
        error = "no player to write";
        return false;
    }
    VQ2::PlayerManager store(application->getPlayerManager()->getVersion());
    for (const Request& request : requests) {
        std::shared_ptr<FarwanderPlayer> player = makePlayer(request, error);
        if (!player) {
            error = request.point + ": " + error;
            return false;
        }
        if (store.isNameTaken(request.name)) {
            error = "two players are called \"" + request.name + "\"";
            return false;
        }
        store.addPlayer(player);
    }
    if (!store.save()) {
        error = "the store could not be written to " + store.getListFilePath();
        return false;
    }
    // The store must read back as the game reads it at start-up.
    VQ2::PlayerManager check(store.getVersion());
    check.load();
    if (check.getPlayers().size() != store.getPlayers().size()) {
        error = "the store written to " + store.getListFilePath() + " does not read back";
        return false;
    }
    return true;
}

} // namespace FarwanderPlayers
