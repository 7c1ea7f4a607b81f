#include "highscores/ReplyServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
    m_Thread = std::thread([this] { serve(); });
}

ReplyServer::~ReplyServer()
{
    if (m_Listener < 0)
        return;
    // Wakes the thread from its accept.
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
    for (;;) {
        const int client = ::accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        std::string reply;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            reply = m_Reply;
        }
        // A client that stops reading early closes its end: the rest is not sent.
        for (size_t sent = 0; sent < reply.size();) {
            const ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
        ::shutdown(client, SHUT_WR);
        // Read to the client's end, so that closing resets nothing the client has yet to read.
        char dropped[4096];
        while (::recv(client, dropped, sizeof dropped, 0) > 0) {
        }
        ::close(client);
    }
}

} // namespace VQ2Test
