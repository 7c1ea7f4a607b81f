/*
 * Formats log texts and writes them to standard error, flushing after each one.
 */
#include "app/Log.h"

#include <cstdarg>
#include <cstdio>

namespace VQ2 {

void logMessage(const std::string& context, const std::string& message)
{
    std::string text = context.empty() ? message : context + "\n\t" + message;
    // Written by length, not as a format: percent signs in the text come out unchanged.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void logFormat(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Even a cut text ends with a null here.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    logMessage(std::string(), buffer);
}

} // namespace VQ2
