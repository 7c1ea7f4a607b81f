// player-stores [--data FOLDER] [--home FOLDER] [NAME=]POINT...
// Writes a player store with one player per point (the first one current) into the game's
// user-data folder, under the folder given by --home in place of XDG_DATA_HOME. The points are
// listed in PlayerStores.h and by --help.
#include "PlayerStores.h"

#include "core/Files.h"
#include "highscores/PlayerManager.h"
#include "resources/FileArchive.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kUsage =
    "usage: player-stores [--data FOLDER] [--home FOLDER] [NAME=]POINT...\n"
    "Writes a player store with one player per point, the first one current.\n"
    "  --data FOLDER   the game's data folder (default: the build's)\n"
    "  --home FOLDER   the user-data root to write under (default: XDG_DATA_HOME)\n"
    "Points:\n"
    "  new                  a new player\n"
    "  completed:N          N sleepers completed, the next one playable\n"
    "  story:LOCATION[:N]   after N completed sleepers (default 0), a story under way at LOCATION\n"
    "  bonus                bonus mode open (four sleepers completed)\n"
    "  flashback            flashback mode open (three sleepers completed)\n"
    "  end                  every sleeper at state 4, the end of the game\n"
    "A player is called NAME, or after its point.\n";

} // namespace

int main(int argc, char** argv)
{
    std::string dataDir = FARWANDER_DATA_DIR;
    std::vector<FarwanderPlayers::Request> requests;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if ((arg == "--data" || arg == "--home") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--data")
                dataDir = value;
            else if (value.empty() || value[0] != '/' || setenv("XDG_DATA_HOME", value.c_str(), 1) != 0) {
                std::fprintf(stderr, "player-stores: --home needs an absolute folder\n");
                return 2;
            }
            continue;
        }
        if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "player-stores: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
        requests.push_back(FarwanderPlayers::parseRequest(arg));
    }
    if (requests.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    FarwanderPlayers::StoreApp app(dataDir);
    std::string error;
    if (!app.open(error) || !FarwanderPlayers::writeStore(requests, error)) {
        std::fprintf(stderr, "player-stores: %s\n", error.c_str());
        return 1;
    }
    // The file as it lies on disk (an enciphered store's name ends in ".!").
    const VQ2::PlayerManager& players = *app.getPlayerManager();
    std::printf("%s\n", VQ2::getEncryptedFileName(players.getListFilePath(), players.isEncrypted()
                                                                                 ? VQ2::FileArchive::kModeEnciphered
                                                                                 : VQ2::FileArchive::kModeFile)
                            .c_str());
    return 0;
}
