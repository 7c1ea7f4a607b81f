/*
 * Runs a server program as a child process for as long as the object lives, and counts this
 * process's own threads and sockets through /proc. The constructor spawns the child on two pipes
 * and reads its port from the first line it prints; a port above zero is what running() reports.
 * The write end of the child's input stays open in m_Input, and the destructor closes it before
 * waiting for m_Pid, since that close is the child's signal to end.
 */
#include "highscores/TestServer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace VQ2Test {

namespace {

// Returns -1 when the folder cannot be opened, which keeps a failure apart from a count of 0.
int countEntries(const char* folder, bool socketsOnly)
{
    DIR* dir = ::opendir(folder);
    if (!dir)
        return -1;
    int count = 0;
    while (dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        if (socketsOnly) {
            char target[256] = {0};
            const std::string link = std::string(folder) + "/" + entry->d_name;
            // readlink() adds no terminator, so the zeroed buffer and the size less one supply it.
            if (::readlink(link.c_str(), target, sizeof(target) - 1) <= 0 || std::strncmp(target, "socket:", 7) != 0)
                continue;
        }
        ++count;
    }
    ::closedir(dir);
    return count;
}

} // namespace

TestServer::TestServer(const std::string& key, int seed, int slowMs)
    : TestServer({"--test", "--key", key, "--seed", std::to_string(seed), "--slow-ms", std::to_string(slowMs)})
{
}

TestServer::TestServer(const std::vector<std::string>& options)
{
    int input[2];
    int output[2];
    // Close-on-exec keeps these descriptors out of other children. If a second server inherited
    // this one's input writer, closing m_Input would no longer end the first. The dup2 copies made
    // below do not carry the flag.
    if (::pipe2(input, O_CLOEXEC) != 0)
        return;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::vector<const char*> args = {VQ2_HIGHSCORE_SERVER};
    for (const std::string& option : options)
        args.push_back(option.c_str());
    // The argument list must end in null. Its pointers borrow from options, which outlives the
    // spawn.
    args.push_back(nullptr);
    const int spawned =
        ::posix_spawn(&m_Pid, VQ2_HIGHSCORE_SERVER, &actions, nullptr, const_cast<char* const*>(args.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    // Kept even when the spawn failed; the destructor closes it either way.
    m_Input = input[1];
    if (spawned != 0) {
        m_Pid = -1;
        ::close(output[0]);
        return;
    }
    // The first line: "port N".
    std::string line;
    char c;
    pollfd wait{output[0], POLLIN, 0};
    // Each byte may take up to 10 seconds. The loop also ends at end of file, as when the child
    // exits early. "port 8080" then yields 8080 from offset 5; other text leaves m_Port at 0.
    while (line.find('\n') == std::string::npos && ::poll(&wait, 1, 10000) > 0 && ::read(output[0], &c, 1) == 1)
        line += c;
    ::close(output[0]);
    if (line.compare(0, 5, "port ") == 0)
        m_Port = std::atoi(line.c_str() + 5);
}

std::unique_ptr<TestServer> TestServer::gameService(int seed, int waitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        std::unique_ptr<TestServer> server(new TestServer({"--seed", std::to_string(seed)}));
        // After the deadline the last attempt is returned even if it failed, so callers must check
        // running().
        if (server->running() || std::chrono::steady_clock::now() > deadline)
            return server;
        // Collects the failed child before the pause and the next attempt.
        server.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

TestServer::~TestServer()
{
    if (m_Input >= 0)
        ::close(m_Input);
    if (m_Pid <= 0)
        return;
    // It ends when its input closes; a server that hangs is ended the hard way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Zero means the child still runs; its pid or an error ends the loop.
    while (::waitpid(m_Pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(m_Pid, SIGKILL);
            ::waitpid(m_Pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string TestServer::address(const std::string& mode) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + "/" + mode + "/scores";
}

std::string TestServer::absentAddress()
{
    // A port that was free a moment ago: bound, never listened on, released.
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, which lets the kernel pick a free one; getsockname() reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/ok/scores";
}

int threadCount()
{
    return countEntries("/proc/self/task", false);
}

int socketCount()
{
    // The descriptor opendir() holds is listed here too, but it is no socket and is not counted.
    return countEntries("/proc/self/fd", true);
}

} // namespace VQ2Test
