#include "core/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace VQ2 {

namespace {

std::mutex& logMutex()
{
    static std::mutex mutex;
    return mutex;
}

LogCallback& logCallback()
{
    static LogCallback callback;
    return callback;
}

std::atomic<bool> g_ToStandardError{true};

} // namespace

void logMessage(const std::string& context, const std::string& message)
{
    std::string text = context.empty() ? message : context + "\n\t" + message;
    LogCallback callback;
    {
        // One writer at a time, so lines from several threads do not interleave.
        std::lock_guard<std::mutex> lock(logMutex());
        if (g_ToStandardError) {
            std::fwrite(text.data(), 1, text.size(), stderr);
            std::fflush(stderr);
        }
        callback = logCallback();
    }
    // Called outside the lock: a callback that logs again must not deadlock.
    if (callback)
        callback(text);
}

void logFormat(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written < 0)
        buffer[0] = '\0';
    logMessage(std::string(), buffer);
}

void setLogToStandardError(bool on)
{
    g_ToStandardError = on;
}

LogCallback setLogCallback(LogCallback callback)
{
    std::lock_guard<std::mutex> lock(logMutex());
    LogCallback previous = std::move(logCallback());
    logCallback() = std::move(callback);
    return previous;
}

} // namespace VQ2
