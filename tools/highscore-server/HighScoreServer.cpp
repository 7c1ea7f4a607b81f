// A local stand-in for the online high-score service. It listens on 127.0.0.1 only and prints
// "port N" on its first line.
//
//   highscore-server [--data FOLDER] [--key KEY] [--game NAME] [--seed N]
//
// By default it is the service the game asks: the port and paths of the addresses in the text
// table of the game's data (HIGHSCORE_REQUEST_URL and HIGHSCORE_SUBMIT_URL; the build's data
// folder unless --data names another), answered as the service does, with submissions checked
// by the data's HIGHSCORE_SUBMIT_KEY (or --key) and the first N entries of the list seeded for
// the game (GAME_HIGHSCORE_NAME, or --game). It runs until interrupted, or until its standard
// input closes when that is a pipe.
//
//   highscore-server --test [--key KEY] [--game NAME --seed N] [--slow-ms MS]
//
// For the tests: on a free port, until its standard input closes (so it never outlives the test
// that started it) or it is told to end. The first element of a request's path chooses how it
// is answered:
//   /ok/...         as the service does
//   /slow/...       not before the client gives up (or MS milliseconds passed, 30000 by default)
//   /500/...        status 500, with the body the service would give
//   /garbage/...    status 200 and random bytes
//   /empty/...      status 200 and no body
//   /malformed/...  status 200 and the service's body cut off halfway
// Submissions are stored in every mode but /slow/ and /500/. A port with nothing listening on it
// stands for a service that is absent.

#include "HighScoreService.h"

#include "core/PropertyStore.h"
#include "resources/FileArchive.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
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

// The game's paths, served as the service does; empty for the test modes.
std::set<std::string> g_GamePaths;

// How a request's path is answered: the first element of the path for the tests, "ok" for one of
// the game's paths.
std::string modeOf(const std::string& path)
{
    if (!g_GamePaths.empty())
        return g_GamePaths.count(path) ? "ok" : "none";
    const size_t modeEnd = path.find('/', 1);
    return path.substr(1, modeEnd == std::string::npos ? std::string::npos : modeEnd - 1);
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
        const std::string mode = modeOf(path);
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

// The text of a key of the data folder's text table; empty when it has none.
std::string dataText(const VQ2::PropertyStore& texts, const char* key)
{
    return texts.hasProperty(key) ? texts.getString(key) : std::string();
}

// The port and path of a loopback address "http://127.0.0.1:PORT/PATH"; false for any other.
bool loopbackAddress(const std::string& address, int& port, std::string& path)
{
    for (const char* host : {"http://127.0.0.1:", "http://localhost:"}) {
        const std::string start = host;
        if (address.compare(0, start.size(), start) != 0)
            continue;
        const size_t slash = address.find('/', start.size());
        port = std::atoi(address.substr(start.size(), slash - start.size()).c_str());
        path = slash == std::string::npos ? "/" : address.substr(slash, address.find('?', slash) - slash);
        return port > 0 && port < 65536;
    }
    return false;
}

int main(int argc, char** argv)
{
    std::string key;
    std::string game;
    std::string dataDir = FARWANDER_DATA_DIR;
    bool test = false;
    bool keyGiven = false;
    int seed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--test") {
            test = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "highscore-server: %s needs a value\n", option.c_str());
            return 2;
        }
        const std::string value = argv[++i];
        if (option == "--key")
            key = value, keyGiven = true;
        else if (option == "--game")
            game = value;
        else if (option == "--seed")
            seed = std::atoi(value.c_str());
        else if (option == "--slow-ms")
            g_SlowMs = std::atoi(value.c_str());
        else if (option == "--data")
            dataDir = value;
        else {
            std::fprintf(stderr, "highscore-server: unknown option %s\n", option.c_str());
            return 2;
        }
    }

    int port = 0;
    if (!test) {
        // The game's own addresses, from its text table.
        VQ2::PropertyStore texts;
        texts.setMode(VQ2::FileArchive::kModeFile);
        texts.setQuiet(true);
        const std::string file = dataDir + "/properties/strings.xml";
        if (!texts.loadFile(file, VQ2::FileArchive::kModeFile)) {
            std::fprintf(stderr, "highscore-server: the game's text table %s cannot be read\n", file.c_str());
            return 1;
        }
        for (const char* name : {"HIGHSCORE_REQUEST_URL", "HIGHSCORE_SUBMIT_URL"}) {
            const std::string address = dataText(texts, name);
            int addressPort = 0;
            std::string path;
            if (!loopbackAddress(address, addressPort, path) || (port != 0 && addressPort != port)) {
                std::fprintf(stderr, "highscore-server: %s '%s' is not an address on this machine's one port\n", name,
                             address.c_str());
                return 1;
            }
            port = addressPort;
            g_GamePaths.insert(path);
        }
        if (!keyGiven)
            key = dataText(texts, "HIGHSCORE_SUBMIT_KEY");
        if (game.empty())
            game = dataText(texts, "GAME_HIGHSCORE_NAME");
    }
    HighScoreService service(key);
    service.seed(game.empty() ? "game" : game, seed);

    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    if (listener >= 0)
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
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
    if (!test)
        for (const std::string& path : g_GamePaths)
            std::printf("serving http://127.0.0.1:%d%s for the game '%s'\n", port, path.c_str(), game.c_str());
    std::fflush(stdout);

    // The tests end it by closing its input; so may whoever started the game's service through a
    // pipe. A terminal's input is left alone (a server in the background would stop on reading it).
    struct stat input {};
    const bool watchInput = test || (::fstat(STDIN_FILENO, &input) == 0 && S_ISFIFO(input.st_mode));
    while (!g_Ending.load()) {
        pollfd waits[2] = {{listener, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (::poll(waits, watchInput ? 2 : 1, 200) <= 0)
            continue;
        if (watchInput && waits[1].revents) {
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
