#pragma once
// The stand-in high-score service (tools/highscore-server) in a process of its own, and what the
// tests count of their own process: threads and open sockets.

#include <string>
#include <sys/types.h>

namespace VQ2Test {

class TestServer {
public:
    // Starts the server with the submission key and count entries seeded for the game "game".
    TestServer(const std::string& key, int seed, int slowMs = 30000);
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
    pid_t m_Pid = -1;
    int m_Input = -1;
    int m_Port = 0;
};

// The threads of this process.
int threadCount();
// The sockets this process holds open.
int socketCount();

} // namespace VQ2Test
