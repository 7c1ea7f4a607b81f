// The HTTP reading beneath a request's body, fed replies made up here by a server stand-in in the
// test's own process: the status decides, the body comes whole and within its limit, and a broken
// reply fails.
#include "highscores/ReplyServer.h"

#include "highscores/BufferDataWriter.h"
#include "highscores/URLConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <pthread.h>
#include <string>
#include <thread>

using namespace VQ2;

TEST(HttpReplyTest, OnlyASuccessfulReplyWithinTheLimitFinishes)
{
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    // The two chunks carry 3 and 2 bytes, which together make the same five-byte "hello" as the
    // replies that state a length.
    const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n3\r\nhel\r\n2\r\nlo\r\n0\r\n\r\n";
    const int64_t plenty = URLConnection::kDefaultMaxBodyBytes;
    struct Case {
        const char* name;
        std::string reply;
        int64_t limit;
        int32_t state;
        const char* body; // the body delivered, when it is certain
    };
    // Five bytes pass at a limit of 5 and fail at 4, whether the length is stated or the body
    // comes in chunks. The 404 fails and still delivers "gone", so the state tells success and the
    // presence of a body does not. The reply with status 299 states no length, and its body runs
    // until the stream closes.
    const Case cases[] = {
        {"by its length", ok + "Content-Length: 5\r\n\r\nhello", plenty, URLConnection::Finished, "hello"},
        {"in chunks", chunked, plenty, URLConnection::Finished, "hello"},
        {"to the end of the stream", "HTTP/1.0 299 Fine\r\n\r\nhello", plenty, URLConnection::Finished, "hello"},
        {"at the limit", ok + "Content-Length: 5\r\n\r\nhello", 5, URLConnection::Finished, "hello"},
        {"with no body", ok + "Content-Length: 0\r\n\r\n", 0, URLConnection::Finished, ""},
        {"past the limit", ok + "Content-Length: 5\r\n\r\nhello", 4, URLConnection::Failed, nullptr},
        {"in chunks past the limit", chunked, 4, URLConnection::Failed, nullptr},
        {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", plenty, URLConnection::Failed, "gone"},
        {"a redirection", "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n", plenty,
         URLConnection::Failed, ""},
        {"only an interim status", "HTTP/1.1 100 Continue\r\n\r\n", plenty, URLConnection::Failed, ""},
        {"short of its length", ok + "Content-Length: 50\r\n\r\nhello", plenty, URLConnection::Failed, nullptr},
        {"a damaged chunk", ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\nhello", plenty, URLConnection::Failed, ""},
        {"no status line", "hello", plenty, URLConnection::Failed, ""},
        {"a damaged status line", "HTTP/1.1 2OO OK\r\n\r\nhello", plenty, URLConnection::Failed, nullptr},
        {"nothing at all", "", plenty, URLConnection::Failed, ""},
    };
    VQ2Test::ReplyServer server;
    ASSERT_TRUE(server.running());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply(c.reply);
        // Declared before the connection that points to it, so it is destroyed after it.
        BufferDataWriter body;
        URLConnection connection;
        connection.url.parse(server.address() + "?game=game&action=info");
        connection.writer = &body;
        connection.maxBodyBytes = c.limit;
        connection.perform();
        EXPECT_EQ(connection.getState(), c.state);
        EXPECT_FALSE(connection.hasHandle());
        const std::string text(body.data(), static_cast<size_t>(body.size()));
        // This holds for failed transfers too: whatever was delivered before the failure never
        // exceeds the limit. For the cases without a certain body it is the only check on the
        // bytes.
        EXPECT_LE(static_cast<int64_t>(text.size()), c.limit);
        if (c.body) {
            EXPECT_EQ(text, c.body);
        }
    }
}

namespace {
// An empty handler is enough. Its presence replaces the default action of SIGUSR2, which would end
// the process, and leaves only the interruption of the waiting call.
void onReplyServerTestSignal(int) {}
} // namespace

TEST(HttpReplyTest, TheServerStandInGoesOnServingAfterASignal)
{
    // A handler that does not restart calls, as a fuzzer's watchdog alarm has; the signal is sent
    // to the serving thread while it waits in accept.
    struct sigaction action {};
    // Signal dispositions belong to the whole process, so the earlier one is kept here and put
    // back at the end for the tests that follow.
    struct sigaction previous {};
    // The flags stay zero, so SA_RESTART is off and a blocked accept returns with EINTR instead of
    // going on by itself.
    action.sa_handler = onReplyServerTestSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR2, &action, &previous), 0);
    VQ2Test::ReplyServer server;
    ASSERT_TRUE(server.running());
    server.setReply("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
    // Gives the serving thread time to reach accept, so that the first signal meets it while it
    // waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int i = 0; i < 3; ++i) {
        ::pthread_kill(server.threadHandle(), SIGUSR2);
        // Lets the thread deal with the signal before a client connects; without the pause the
        // connection itself could be what ends the accept.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        BufferDataWriter body;
        URLConnection connection;
        connection.url.parse(server.address() + "?game=test&action=info");
        connection.writer = &body;
        // A server that stopped serving then shows as a failed request after three seconds.
        connection.timeoutMs = 3000;
        connection.perform();
        EXPECT_EQ(connection.getState(), URLConnection::Finished) << "request " << i;
        EXPECT_EQ(std::string(body.data(), static_cast<size_t>(body.size())), "hello") << "request " << i;
    }
    ::sigaction(SIGUSR2, &previous, nullptr);
}
