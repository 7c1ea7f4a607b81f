#pragma once
// Player stores at chosen points of the game. A point names how far a player has come:
//   new                   a player as the name entry makes one
//   completed:N           N sleepers completed (state 5), the next one playable
//   story:LOCATION[:N]    N sleepers completed (0 when left out), then the next one's story under
//                         way at the location
//   bonus                 bonus mode open: four sleepers completed
//   flashback             flashback mode open: three sleepers completed
//   end                   every sleeper at state 4: the end of the game
// A story's point unlocks the sleeper whose place the story has reached, and every point but "new"
// records the tips the game has shown on the way there (the tip a point's last completed dream
// brings on the map waits for the next visit of the map).
// The profiles are the game's own FarwanderPlayer, made with the game's data (its sleepers and
// texts) and written by the game's player store into the user-data folder, so the game and its
// tests read them back as they read any player.

#include "app/FarwanderApp.h"

#include <memory>
#include <string>
#include <vector>

class FarwanderPlayer;

namespace FarwanderPlayers {

// The game started only as far as its profiles need: the manifest's game id, text table, data
// files, player store and game scripts, from a data folder; no window, sound or scenes.
class StoreApp : public FarwanderApp {
public:
    explicit StoreApp(const std::string& dataDir);
    ~StoreApp() override;

    // Runs the start-up; false (with the reason) when the data folder has no manifest or no
    // player store was made.
    bool open(std::string& error);
    bool acceptCommand(const VQ2::PropertyNode& command) override;

protected:
    std::string executableDir() const override { return m_DataDir; }

private:
    std::string m_DataDir;
    bool m_Opened = false;
};

// One player to write: its name and its point.
struct Request {
    std::string name;
    std::string point;
};

// Reads "NAME=POINT" or "POINT" (the point then names the player too).
Request parseRequest(const std::string& text);

// The profile at the point, on the running StoreApp's sleepers; null with the reason when the
// point is not one of the list above (or asks for more sleepers than there are).
std::shared_ptr<FarwanderPlayer> makePlayer(const Request& request, std::string& error);

// Writes a store of the players, the first one current, in place of the store in the user-data
// folder of the running StoreApp. False with the reason when a request is wrong; nothing is
// written then.
bool writeStore(const std::vector<Request>& requests, std::string& error);

// The order in which the points complete sleepers: the story the game opens first (the third
// sleeper), then the following ones, round to the first.
std::vector<int> completionOrder(int sleeperCount);

} // namespace FarwanderPlayers
