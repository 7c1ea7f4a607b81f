// The HTTP reading beneath an online request's body, without a network: a URLConnection makes
// its request to a server stand-in in this process, which answers with the reply. The first byte
// sets the body's limit (times 16 bytes); the second chooses whether the rest is the reply as
// received, or is made into a well-formed reply (a status from a list, the body framed by its
// length, in chunks or by the end of the stream).
// No body larger than its limit is delivered; a reply without an HTTP status line never
// finishes; a well-formed reply finishes exactly when its status is 2xx and its body is within
// the limit, and then delivers that body.

#include "FuzzTarget.h"

#include "highscores/BufferDataWriter.h"
#include "highscores/ReplyServer.h"
#include "highscores/URLConnection.h"

#include <cctype>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <string>

namespace {

const int kStatuses[] = {200, 201, 202, 203, 206, 250, 299, 300, 302, 400, 404, 500, 503, 599};
enum Framing { kLength, kChunks, kToTheEnd };

struct Made {
    std::string reply;
    int status;
    std::string body;
};

// A well-formed reply made of the input's rest: a status, the framing and the size of chunks, then
// the body.
Made wellFormed(const uint8_t* data, size_t size)
{
    Made made{"", 0, ""};
    if (size < 3)
        return made;
    made.status = kStatuses[data[0] % std::size(kStatuses)];
    const int framing = data[1] % 3;
    const size_t chunk = 1 + data[2] % 64;
    made.body = VQ2Fuzz::text(data + 3, size - 3);
    made.reply = "HTTP/1.1 " + std::to_string(made.status) + " Status\r\n";
    if (framing == kLength) {
        made.reply += "Content-Length: " + std::to_string(made.body.size()) + "\r\n\r\n" + made.body;
    } else if (framing == kChunks) {
        made.reply += "Transfer-Encoding: chunked\r\n\r\n";
        for (size_t at = 0; at < made.body.size(); at += chunk) {
            const std::string piece = made.body.substr(at, chunk);
            char length[16];
            std::snprintf(length, sizeof length, "%zx\r\n", piece.size());
            made.reply += length + piece + "\r\n";
        }
        made.reply += "0\r\n\r\n";
    } else {
        made.reply += "Connection: close\r\n\r\n" + made.body;
    }
    return made;
}

} // namespace

VQ2Fuzz::Seeds VQ2Fuzz::seeds()
{
    const std::string body = "<count>1234</count>\n<place>17</place>\n";
    // The leading bytes: the limit, whether as received, then for a made reply its status,
    // framing and chunk size.
    auto lead = [](std::initializer_list<uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); };
    return {
        {"as-received", lead({0xFF, 1}) + "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body},
        {"as-received-chunked", lead({4, 1}) + "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                               "5\r\n<coun\r\n10\r\nt>1234</count>\n<p\r\n0\r\n\r\n"},
        {"as-received-failure", lead({0xFF, 1}) + "HTTP/1.0 503 Service Unavailable\r\n\r\nbusy"},
        {"made-in-chunks", lead({2, 0, 0, kChunks, 5}) + body},
        {"made-by-length", lead({0xFF, 0, 11, kLength, 0}) + body},
        {"made-to-the-end", lead({0xFF, 0, 3, kToTheEnd, 0}) + body},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace VQ2;
    if (size < 2)
        return 0;
    const int64_t limit = int64_t(data[0]) * 16;
    const bool asReceived = data[1] & 1;
    const Made made = asReceived ? Made{VQ2Fuzz::text(data + 2, size - 2), 0, ""} : wellFormed(data + 2, size - 2);
    if (!asReceived && made.reply.empty())
        return 0;

    // Left to the end of the process.
    static VQ2Test::ReplyServer* server = new VQ2Test::ReplyServer();
    VQ2Fuzz::check(server->running(), "the server stand-in listens");
    server->setReply(made.reply);
    BufferDataWriter body;
    URLConnection connection;
    connection.url.parse(server->address() + "?game=fuzz&action=info");
    connection.writer = &body;
    connection.maxBodyBytes = limit;
    connection.timeoutMs = 5000;
    connection.perform();

    const int32_t state = connection.getState();
    VQ2Fuzz::check((state == URLConnection::Finished || state == URLConnection::Failed) && !connection.hasHandle(),
                   "a request ends finished or failed, its handle closed");
    VQ2Fuzz::check(body.size() <= limit, "no body larger than its limit is delivered");
    if (asReceived) {
        std::string start = made.reply.substr(0, 5);
        for (char& c : start)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        VQ2Fuzz::check(state == URLConnection::Failed || start == "HTTP/",
                       "a reply without a status line never finishes");
        return 0;
    }
    const bool taken = made.status >= 200 && made.status < 300 && int64_t(made.body.size()) <= limit;
    VQ2Fuzz::check((state == URLConnection::Finished) == taken,
                   "a well-formed reply finishes when its status is 2xx and its body within the limit");
    if (taken)
        VQ2Fuzz::check(std::string(body.data(), static_cast<size_t>(body.size())) == made.body,
                       "a finished reply delivers its body");
    return 0;
}
