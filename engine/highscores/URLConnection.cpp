#include "highscores/URLConnection.h"

#include "highscores/iDataWriter.h"

#include <curl/curl.h>

#include <mutex>

namespace VQ2 {

namespace {

// libcurl's global set-up is not safe to run on two threads at once: it runs once, before the
// first handle.
void initLibcurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

struct CurlCallbacks {
    static size_t write(char* data, size_t size, size_t count, void* self)
    {
        auto* connection = static_cast<URLConnection*>(self);
        const size_t length = size * count;
        if (!connection->writer)
            return length;
        // A body beyond the limit ends the transfer (libcurl fails it) before it is stored.
        connection->m_Received += static_cast<int64_t>(length);
        if (connection->m_Received > connection->maxBodyBytes)
            return 0;
        connection->writer->write(data, static_cast<int32_t>(length));
        return length;
    }

    static size_t read(char* data, size_t size, size_t count, void* self)
    {
        auto* connection = static_cast<URLConnection*>(self);
        if (!connection->reader)
            return 0;
        const int32_t given = connection->reader->read(data, static_cast<int32_t>(size * count));
        return given > 0 ? static_cast<size_t>(given) : 0;
    }

    static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        const std::atomic<bool>* stop = static_cast<URLConnection*>(self)->stop;
        return stop && stop->load() ? 1 : 0;
    }
};

URLConnection::URLConnection() = default;

URLConnection::~URLConnection()
{
    close();
}

void URLConnection::close()
{
    if (m_Handle)
        curl_easy_cleanup(static_cast<CURL*>(m_Handle));
    m_Handle = nullptr;
}

int32_t URLConnection::open()
{
    if (m_State != New)
        return Failed;
    initLibcurl();
    CURL* handle = curl_easy_init();
    if (!handle)
        return Failed;
    m_Handle = handle;
    const std::string address = url.toString();
    const bool ok = curl_easy_setopt(handle, CURLOPT_URL, address.c_str()) == CURLE_OK &&
                    // Signals would reach the whole program; time-outs work without them.
                    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
                    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS,
                                     static_cast<long>(timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs)) == CURLE_OK &&
                    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                                     static_cast<long>(timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs)) == CURLE_OK &&
                    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &CurlCallbacks::progress) == CURLE_OK &&
                    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this) == CURLE_OK &&
                    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    return ok ? Ready : Failed;
}

int32_t URLConnection::setWriteCallback()
{
    if (m_State != Ready)
        return Failed;
    CURL* handle = static_cast<CURL*>(m_Handle);
    const bool ok = curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CurlCallbacks::write) == CURLE_OK &&
                    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this) == CURLE_OK;
    return ok ? Ready : Failed;
}

int32_t URLConnection::setReadCallback()
{
    if (m_State != Ready)
        return Failed;
    CURL* handle = static_cast<CURL*>(m_Handle);
    const bool ok = curl_easy_setopt(handle, CURLOPT_READFUNCTION, &CurlCallbacks::read) == CURLE_OK &&
                    curl_easy_setopt(handle, CURLOPT_READDATA, this) == CURLE_OK;
    return ok ? Ready : Failed;
}

void URLConnection::perform()
{
    m_State = open();
    // Always: without a writer the callback discards the body, which libcurl would otherwise
    // print to the standard output.
    if (m_State == Ready)
        m_State = setWriteCallback();
    if (reader && m_State == Ready)
        m_State = setReadCallback();
    if (m_State == Ready) {
        CURL* handle = static_cast<CURL*>(m_Handle);
        long status = 0;
        const bool transferred = curl_easy_perform(handle) == CURLE_OK &&
                                 curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK;
        // A reply that came whole but says the request failed is a failure too.
        m_State = transferred && status >= 200 && status < 300 ? Finished : Failed;
    } else {
        m_State = Failed;
    }
    close();
}

} // namespace VQ2
