#include "platform/SettingsStore.h"

#include "core/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace VQ2 {
namespace Platform {

namespace {

constexpr int kLargestSettingsFile = 16 * 1024 * 1024;

std::string configHome()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.config" : std::string();
}

std::string configMachine()
{
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    if (dirs && *dirs == '/') {
        std::string first(dirs);
        return first.substr(0, first.find(':'));
    }
    return "/etc/xdg";
}

// Each element of the key path becomes a folder or file name; elements that would leave the
// folder ("", ".", "..") are dropped and "/" inside an element is replaced.
std::string relativeFileFor(const std::string& keyPath)
{
    std::string out;
    std::string element;
    auto flush = [&] {
        if (!element.empty() && element != "." && element != "..")
            out += (out.empty() ? "" : "/") + element;
        element.clear();
    };
    for (char c : keyPath) {
        if (c == '\\')
            flush();
        else
            element += (c == '/') ? '_' : c;
    }
    flush();
    return out;
}

void makeParents(const std::string& file)
{
    for (size_t at = file.find('/', 1); at != std::string::npos; at = file.find('/', at + 1))
        ::mkdir(file.substr(0, at).c_str(), 0700);
}

// Line format: name=value, with "\\", "\n", "\r" and "\=" escaped in both.
std::string escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '=':
            out += "\\=";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool parseLine(const std::string& line, std::string& name, std::string& value)
{
    name.clear();
    value.clear();
    std::string* target = &name;
    bool sawEquals = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
            const char next = line[++i];
            *target += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else if (c == '=' && !sawEquals) {
            sawEquals = true;
            target = &value;
        } else {
            *target += c;
        }
    }
    return sawEquals && !name.empty();
}

} // namespace

std::string settingsFilePath(SettingsScope scope, const std::string& keyPath)
{
    const std::string base = scope == SettingsScope::User ? configHome() : configMachine();
    const std::string relative = relativeFileFor(keyPath);
    if (base.empty() || relative.empty())
        return std::string();
    return base + "/" + relative;
}

SettingsValues parseSettings(const std::string& text)
{
    SettingsValues values;
    std::string name, value;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // A line may end in "\r\n" as well (a file edited on another system); a carriage return
        // that belongs to a name or value is always written escaped.
        size_t lineEnd = end;
        if (lineEnd > start && text[lineEnd - 1] == '\r')
            --lineEnd;
        const std::string line = text.substr(start, lineEnd - start);
        start = end + 1;
        if (!line.empty() && line[0] == '#')
            continue;
        if (parseLine(line, name, value))
            values.emplace_back(name, value);
    }
    return values;
}

std::string formatSettings(const SettingsValues& values)
{
    std::string content;
    for (const auto& entry : values) {
        // A name that starts with "#" would make the line a comment.
        const std::string name = escape(entry.first);
        content += (!name.empty() && name[0] == '#' ? "\\" : "") + name + "=" + escape(entry.second) + "\n";
    }
    return content;
}

SettingsValues readSettings(SettingsScope scope, const std::string& keyPath)
{
    const std::string path = settingsFilePath(scope, keyPath);
    if (path.empty())
        return SettingsValues();
    // Only a regular file of a sane size is read: a pipe would never end and a huge file would
    // take all memory.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return SettingsValues();
    if (!S_ISREG(info.st_mode) || info.st_size > kLargestSettingsFile) {
        logFormat("The settings file %s is not a file of at most %d bytes and was not read.\n", path.c_str(),
                  kLargestSettingsFile);
        return SettingsValues();
    }
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return parseSettings(text);
}

int writeSettings(const std::string& keyPath, const SettingsValues& values)
{
    const std::string path = settingsFilePath(SettingsScope::User, keyPath);
    if (path.empty())
        return ENOENT;
    makeParents(path);
    const std::string content = formatSettings(values);
    const std::string temporary = path + ".tmp";
    // A new file of our own: a left-over of a save that died is removed first, and whatever
    // stands at the name then (a link planted there among them) makes the save fail rather than
    // be written through.
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = errno ? errno : EIO;
            ::close(fd);
            ::unlink(temporary.c_str());
            return error;
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return error;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return error;
    }
    return 0;
}

} // namespace Platform
} // namespace VQ2
