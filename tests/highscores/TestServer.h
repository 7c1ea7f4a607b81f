#pragma once
// The stand-in high-score service (tools/highscore-server) in a process of its own, and what the
// tests count of their own process: threads and open sockets.

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace VQ2Test {

class TestServer {
public:
    // Starts the server with the submission key and count entries seeded for the game "game".
    TestServer(const std::string& key, int seed, int slowMs = 30000);
    // The server as a player starts it, the game's own service: on the port and paths of the
    // addresses in the build's game data, with count entries seeded for the game. The port may be
    // another run's a while: it is tried again until the time is up.
    static std::unique_ptr<TestServer> gameService(int seed, int waitMs);
    // Closes the server's input, which ends it, and collects it.
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool running() const { return m_Port > 0; }
    // "http://127.0.0.1:PORT/MODE/scores" for a mode of the server ("ok", "slow", ...).
    std::string address(const std::string& mode) const;

    // An address on a port where nothing listens.
    static std::string absentAddress();

private:
    explicit TestServer(const std::vector<std::string>& options);

    pid_t m_Pid = -1;
    int m_Input = -1;
    int m_Port = 0;
};

// The threads of this process.
int threadCount();
// The sockets this process holds open.
int socketCount();

} // namespace VQ2Test
