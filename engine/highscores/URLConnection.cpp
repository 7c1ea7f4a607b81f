#include "highscores/URLConnection.h"

#include "highscores/iDataWriter.h"

#include "core/Log.h"

#include <curl/curl.h>
#include <dlfcn.h>

namespace VQ2 {

namespace {

// libcurl is loaded at the first request rather than with the program: with the TLS, Kerberos
// and directory libraries it brings, it holds some 5 MB of the resident set, and a run meets
// the online service only on the screens that list or send scores.
struct CurlLibrary {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
};

template <typename Function>
bool curlSymbol(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Loaded and set up once, on the first thread that asks (libcurl's global set-up is not safe
// to run on two threads at once); null, said once, when it cannot be loaded: every request
// fails then.
const CurlLibrary* curlLibrary()
{
    static const CurlLibrary* const loaded = []() -> const CurlLibrary* {
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        static CurlLibrary curl;
        if (!library || !curlSymbol(library, "curl_global_init", curl.globalInit) ||
            !curlSymbol(library, "curl_easy_init", curl.easyInit) ||
            !curlSymbol(library, "curl_easy_setopt", curl.easySetopt) ||
            !curlSymbol(library, "curl_easy_perform", curl.easyPerform) ||
            !curlSymbol(library, "curl_easy_getinfo", curl.easyGetinfo) ||
            !curlSymbol(library, "curl_easy_cleanup", curl.easyCleanup)) {
            const char* reason = dlerror();
            logFormat("The online service cannot be reached: libcurl could not be loaded (%s).\n",
                      reason ? reason : "a function is missing");
            return nullptr;
        }
        if (curl.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            logFormat("The online service cannot be reached: libcurl could not be set up.\n");
            return nullptr;
        }
        return &curl;
    }();
    return loaded;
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
        curlLibrary()->easyCleanup(static_cast<CURL*>(m_Handle));
    m_Handle = nullptr;
}

int32_t URLConnection::open()
{
    if (m_State != New)
        return Failed;
    const CurlLibrary* curl = curlLibrary();
    CURL* handle = curl ? curl->easyInit() : nullptr;
    if (!handle)
        return Failed;
    m_Handle = handle;
    const std::string address = url.toString();
    // The options' types are those libcurl reads: a text, a long, a function, a pointer.
    const auto setopt = curl->easySetopt;
    const long timeout = static_cast<long>(timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs);
    curl_xferinfo_callback progress = &CurlCallbacks::progress;
    const bool ok = setopt(handle, CURLOPT_URL, address.c_str()) == CURLE_OK &&
                    // Signals would reach the whole program; time-outs work without them.
                    setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
                    setopt(handle, CURLOPT_TIMEOUT_MS, timeout) == CURLE_OK &&
                    setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, timeout) == CURLE_OK &&
                    setopt(handle, CURLOPT_XFERINFOFUNCTION, progress) == CURLE_OK &&
                    setopt(handle, CURLOPT_XFERINFODATA, static_cast<void*>(this)) == CURLE_OK &&
                    setopt(handle, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    return ok ? Ready : Failed;
}

int32_t URLConnection::setWriteCallback()
{
    if (m_State != Ready)
        return Failed;
    CURL* handle = static_cast<CURL*>(m_Handle);
    const auto setopt = curlLibrary()->easySetopt;
    curl_write_callback write = &CurlCallbacks::write;
    const bool ok = setopt(handle, CURLOPT_WRITEFUNCTION, write) == CURLE_OK &&
                    setopt(handle, CURLOPT_WRITEDATA, static_cast<void*>(this)) == CURLE_OK;
    return ok ? Ready : Failed;
}

int32_t URLConnection::setReadCallback()
{
    if (m_State != Ready)
        return Failed;
    CURL* handle = static_cast<CURL*>(m_Handle);
    const auto setopt = curlLibrary()->easySetopt;
    curl_read_callback read = &CurlCallbacks::read;
    const bool ok = setopt(handle, CURLOPT_READFUNCTION, read) == CURLE_OK &&
                    setopt(handle, CURLOPT_READDATA, static_cast<void*>(this)) == CURLE_OK;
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
        const CurlLibrary* curl = curlLibrary();
        const bool transferred = curl->easyPerform(handle) == CURLE_OK &&
                                 curl->easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK;
        // A reply that came whole but says the request failed is a failure too.
        m_State = transferred && status >= 200 && status < 300 ? Finished : Failed;
    } else {
        m_State = Failed;
    }
    close();
}

} // namespace VQ2
