#pragma once

#include <functional>
#include <string>

namespace VQ2 {

// Writes a log text to the log (standard error) and hands it to the installed log callback.
// With a context, the context comes first, followed by a line feed and a tab. No line end is
// added. Safe to call from any thread.
void logMessage(const std::string& context, const std::string& message);

// printf-style log line; the formatted text is cut at 1023 characters.
void logFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives every text that logMessage writes (already joined with its context), on the thread
// that logged it. An empty function removes the callback; the previous one is returned.
using LogCallback = std::function<void(const std::string& text)>;
LogCallback setLogCallback(LogCallback callback);

// Whether log texts go to standard error (on by default; the fuzz targets, which feed the readers
// millions of broken files, turn it off). The callback receives them either way.
void setLogToStandardError(bool on);

} // namespace VQ2
