#pragma once
// A web server stand-in inside the test's own process, on the loopback address: every request
// made to it gets the reply last set, byte for byte, then the end of the stream. What the client
// sends is read and dropped. For the HTTP reading beneath a request's body, without a network.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace VQ2Test {

class ReplyServer {
public:
    // Listens on a port of its own and serves one connection at a time on a thread of its own,
    // which no signal interrupts and only the destructor ends.
    ReplyServer();
    // Stops listening and waits for the thread.
    ~ReplyServer();
    ReplyServer(const ReplyServer&) = delete;
    ReplyServer& operator=(const ReplyServer&) = delete;

    bool running() const { return m_Port > 0; }
    // "http://127.0.0.1:PORT/scores".
    std::string address() const;
    // The reply for the connections that come after.
    void setReply(const std::string& reply);
    // The serving thread, for a test that sends it a signal.
    std::thread::native_handle_type threadHandle() { return m_Thread.native_handle(); }

private:
    void serve();

    int m_Listener = -1;
    int m_Port = 0;
    std::mutex m_Mutex;
    std::string m_Reply;
    std::atomic<bool> m_Stopping{false};
    std::thread m_Thread;
};

} // namespace VQ2Test
