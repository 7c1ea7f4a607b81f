#pragma once

#include <string>

namespace VQ2 {

// Writes a log text to the log (standard error). With a context, the context comes first,
// followed by a line feed and a tab. No line end is added.
void logMessage(const std::string& context, const std::string& message);

// printf-style log line; the formatted text is cut at 1023 characters.
void logFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace VQ2
