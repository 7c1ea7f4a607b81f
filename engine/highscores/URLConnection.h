#pragma once
// One HTTP GET for an address: the reply's body goes to a data sink. Made, performed once and
// destroyed on the thread that uses it.

#include "highscores/URL.h"

#include <atomic>
#include <cstdint>

namespace VQ2 {

class iDataReader;
class iDataWriter;

// Failures are told only by the state: no handle, an address or option refused, a transfer that
// broke, timed out, was stopped, or whose reply had a status other than 2xx, or a body larger
// than maxBodyBytes.
class URLConnection {
public:
    enum State : int32_t { New = 0, Ready = 1, Finished = 2, Failed = 3 };

    // Long enough for any reply of a working service; the request's own time-out is shorter.
    static constexpr int32_t kDefaultTimeoutMs = 30000;
    static constexpr int64_t kDefaultMaxBodyBytes = 4 * 1024 * 1024;

    URLConnection();
    virtual ~URLConnection();
    URLConnection(const URLConnection&) = delete;
    URLConnection& operator=(const URLConnection&) = delete;

    // Makes the handle for the address, with the time-out, without signals and with the stop
    // check; Ready, or Failed when the state was not New or libcurl refused.
    int32_t open();
    // Ready, or Failed when the state is not Ready or libcurl refused the callback.
    int32_t setWriteCallback();
    int32_t setReadCallback();
    // Opens, makes the request and closes; Finished or Failed afterwards, and no handle open.
    void perform();

    int32_t getState() const { return m_State; }
    bool hasHandle() const { return m_Handle != nullptr; }

    URL url;
    iDataWriter* writer = nullptr; // not owned
    iDataReader* reader = nullptr; // not owned
    // The whole transfer, connection included, ends after this many milliseconds (0 or less:
    // the default).
    int32_t timeoutMs = kDefaultTimeoutMs;
    int64_t maxBodyBytes = kDefaultMaxBodyBytes;
    // Not owned; when it turns true the transfer is given up at libcurl's next progress call.
    const std::atomic<bool>* stop = nullptr;

private:
    // libcurl's callbacks, in the source file.
    friend struct CurlCallbacks;
    void close();

    int32_t m_State = New;
    void* m_Handle = nullptr;
    int64_t m_Received = 0;
};

} // namespace VQ2
