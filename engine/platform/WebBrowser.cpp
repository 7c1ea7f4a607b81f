/*
 * Hands a web address to the desktop's browser once its scheme and characters pass a check. A
 * custom opener, if set, then takes the address. Otherwise a child process starts and a detached
 * thread collects its exit status.
 */
#include "platform/WebBrowser.h"

#include <cctype>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <utility>

extern char** environ;

namespace VQ2 {
namespace Platform {

namespace {

std::function<bool(const std::string&)>& opener()
{
    static std::function<bool(const std::string&)> custom;
    return custom;
}

bool startsWithNoCase(const std::string& text, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i) {
        // Only the text is folded, so the prefix must be given in lower case.
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

bool spawnXdgOpen(const std::string& url)
{
    // argv takes pointers to writable characters, hence the local copies.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {&program[0], &argument[0], nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return false;
    // Reaped on a thread of its own, so that no finished child lingers.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace

bool isOpenableWebAddress(const std::string& url)
{
    const size_t schemeLength = startsWithNoCase(url, "https://") ? 8 : startsWithNoCase(url, "http://") ? 7 : 0;
    if (schemeLength == 0 || url.size() == schemeLength)
        return false;
    for (unsigned char c : url) {
        // Being unsigned, bytes from 0x80 up pass, so UTF-8 text is accepted.
        if (c <= 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

bool openWebAddress(const std::string& url)
{
    if (!isOpenableWebAddress(url))
        return false;
    if (opener())
        return opener()(url);
    return spawnXdgOpen(url);
}

void setWebAddressOpener(std::function<bool(const std::string&)> custom)
{
    opener() = std::move(custom);
}

} // namespace Platform
} // namespace VQ2
