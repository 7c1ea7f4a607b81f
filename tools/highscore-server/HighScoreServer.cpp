// A local stand-in for the online high-score service: listens on 127.0.0.1 only, on a free port
// that it prints as "port N" on its first line, and answers until its standard input closes (so
// it never outlives the test that started it) or it is told to end.
//
//   highscore-server [--key KEY] [--game NAME --seed N] [--slow-ms MS]
//
// The first element of a request's path chooses how it is answered:
//   /ok/...         as the service does
//   /slow/...       not before the client gives up (or MS milliseconds passed, 30000 by default)
//   /500/...        status 500, with the body the service would give
//   /garbage/...    status 200 and random bytes
//   /empty/...      status 200 and no body
//   /malformed/...  status 200 and the service's body cut off halfway
// Submissions are stored in every mode but /slow/ and /500/. A port with nothing listening on it
// stands for a service that is absent.

#include "HighScoreService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

namespace {

using VQ2Tools::HighScoreService;

constexpr size_t kMaxRequestBytes = 16384;
constexpr int kReadTimeoutMs = 5000;

std::atomic<bool> g_Ending{false};
int g_SlowMs = 30000;

void onSignal(int)
{
    g_Ending.store(true);
}

bool sendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// The request's head up to its empty line; empty when the client sent none in time.
std::string readHead(int fd)
{
    std::string head;
    char chunk[2048];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestBytes) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, kReadTimeoutMs) <= 0)
            return std::string();
        const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        if (n <= 0)
            return std::string();
        head.append(chunk, static_cast<size_t>(n));
    }
    return head;
}

// Waits until the client closes its end or the slow time passes.
void stall(int fd)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_SlowMs);
    char scratch[256];
    while (!g_Ending.load() && std::chrono::steady_clock::now() < until) {
        pollfd wait{fd, POLLIN | POLLRDHUP, 0};
        if (::poll(&wait, 1, 50) > 0) {
            if (wait.revents & (POLLRDHUP | POLLHUP | POLLERR))
                return;
            if (::recv(fd, scratch, sizeof(scratch), 0) <= 0)
                return;
        }
    }
}

std::string response(int status, const std::string& body)
{
    const char* reason = status == 200 ? "OK" : status == 500 ? "Internal Server Error" : "Error";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

void serve(int fd, HighScoreService* service)
{
    const std::string head = readHead(fd);
    std::string reply;
    // "GET /mode/...?query HTTP/1.1"
    const size_t targetStart = head.compare(0, 4, "GET ") == 0 ? 4 : std::string::npos;
    const size_t targetEnd = targetStart == std::string::npos ? std::string::npos : head.find(' ', targetStart);
    if (targetEnd == std::string::npos) {
        reply = response(400, "bad request");
    } else {
        const std::string target = head.substr(targetStart, targetEnd - targetStart);
        const size_t question = target.find('?');
        const std::string path = target.substr(0, question);
        const std::string query = question == std::string::npos ? std::string() : target.substr(question + 1);
        const size_t modeEnd = path.find('/', 1);
        const std::string mode = path.substr(1, modeEnd == std::string::npos ? std::string::npos : modeEnd - 1);
        if (mode == "slow") {
            stall(fd);
            if (g_Ending.load()) {
                ::close(fd);
                return;
            }
        }
        if (mode == "ok" || mode == "slow" || mode == "500" || mode == "empty" || mode == "malformed" ||
            mode == "garbage") {
            const HighScoreService::Reply answer = service->answer(query);
            if (mode == "500") {
                reply = response(500, answer.body);
            } else if (mode == "empty") {
                reply = response(200, std::string());
            } else if (mode == "malformed") {
                reply = response(200, answer.body.substr(0, answer.body.size() / 2));
            } else if (mode == "garbage") {
                std::mt19937 random(static_cast<unsigned>(fd));
                std::string bytes(2048, '\0');
                for (char& c : bytes)
                    c = static_cast<char>(random());
                reply = response(200, bytes);
            } else {
                reply = response(answer.status, answer.body);
            }
        } else {
            reply = response(404, "no such mode");
        }
    }
    sendAll(fd, reply);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

} // namespace

int main(int argc, char** argv)
{
    std::string key;
    std::string game = "game";
    int seed = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--key")
            key = argv[i + 1];
        else if (option == "--game")
            game = argv[i + 1];
        else if (option == "--seed")
            seed = std::atoi(argv[i + 1]);
        else if (option == "--slow-ms")
            g_SlowMs = std::atoi(argv[i + 1]);
    }
    HighScoreService service(key);
    service.seed(game, seed);

    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 64) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("highscore-server");
        return 1;
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("port %d\n", ntohs(address.sin_port));
    std::fflush(stdout);

    while (!g_Ending.load()) {
        pollfd waits[2] = {{listener, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (::poll(waits, 2, 200) <= 0)
            continue;
        if (waits[1].revents) {
            char scratch[64];
            if (::read(STDIN_FILENO, scratch, sizeof(scratch)) <= 0)
                break;
        }
        if (waits[0].revents & POLLIN) {
            const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0)
                std::thread(serve, client, &service).detach();
        }
    }
    g_Ending.store(true);
    ::close(listener);
    // Connections still being served end with the process.
    std::fflush(stdout);
    std::_Exit(0);
}
