#include "highscores/ReplyServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace VQ2Test {

ReplyServer::ReplyServer()
{
    m_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_Listener < 0 || ::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_Listener, 4) != 0 ||
        ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (m_Listener >= 0)
            ::close(m_Listener);
        m_Listener = -1;
        return;
    }
    m_Port = ntohs(address.sin_port);
    // The thread starts with every signal blocked: a signal meant for the process (a fuzzer's
    // watchdog alarm, say) is taken by another thread, never by this one's accept or receive.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    m_Thread = std::thread([this] { serve(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

ReplyServer::~ReplyServer()
{
    if (m_Listener < 0)
        return;
    // Wakes the thread from its accept.
    m_Stopping = true;
    ::shutdown(m_Listener, SHUT_RDWR);
    m_Thread.join();
    ::close(m_Listener);
}

std::string ReplyServer::address() const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + "/scores";
}

void ReplyServer::setReply(const std::string& reply)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Reply = reply;
}

void ReplyServer::serve()
{
    // Only the stop flag ends the loop: an interrupted call is made again, and a connection that
    // fails costs only itself.
    while (!m_Stopping) {
        const int client = ::accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno != EINTR && !m_Stopping)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        std::string reply;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            reply = m_Reply;
        }
        // A client that stops reading early closes its end: the rest is not sent.
        for (size_t sent = 0; sent < reply.size();) {
            const ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
        ::shutdown(client, SHUT_WR);
        // Read to the client's end, so that closing resets nothing the client has yet to read.
        char dropped[4096];
        for (;;) {
            const ssize_t n = ::recv(client, dropped, sizeof dropped, 0);
            if (n > 0 || (n < 0 && errno == EINTR))
                continue;
            break;
        }
        ::close(client);
    }
}

} // namespace VQ2Test
