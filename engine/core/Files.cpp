#include "core/Files.h"

#include "app/Application.h"
#include "core/UTF8String.h"
#include "platform/Platform.h"
#include "resources/FileArchive.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VQ2 {

const char* const kMakerFolder = "Orvanta/Games";
const char* const kTempFolder = "_temp";

bool fileExists(const std::string& path)
{
    if (path.empty())
        return false;
    // Non-blocking: opening a named pipe must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    const bool isFile = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    ::close(fd);
    return isFile;
}

void createDirectories(const std::string& path, int mode)
{
    // Whatever stands at the path already ends the walk up: the folders above it exist.
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) == 0)
        return;
    const size_t split = path.find_last_of("/\\");
    if (split != std::string::npos && split > 0)
        createDirectories(path.substr(0, split), mode);
    ::mkdir(path.c_str(), static_cast<mode_t>(mode));
}

bool deleteDirectoryTree(const std::string& path)
{
    if (path.size() < 2)
        return false;
    // A trailing separator would make the system resolve a link named by the path.
    std::string self = path;
    while (self.size() > 1 && (self.back() == '/' || self.back() == '\\'))
        self.pop_back();
    // Opened without following a link, so the walk never leaves the tree through one, not even if
    // an entry is swapped for a link while the walk runs.
    const int fd = ::open(self.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    const std::string folder = self + "/";
    bool ok = true;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const std::string full = folder + entry->d_name;
        struct stat info;
        if (::lstat(full.c_str(), &info) != 0) {
            ok = false;
            continue;
        }
        // A link is removed as itself.
        if (S_ISDIR(info.st_mode))
            ok = deleteDirectoryTree(full) && ok;
        else if (::unlink(full.c_str()) != 0)
            ok = false;
    }
    ::closedir(dir);
    return ::rmdir(self.c_str()) == 0 && ok;
}

std::string getCurrentDirectory()
{
    return Platform::currentDirectory();
}

std::string getExecutablePath()
{
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

std::string getExecutableDir()
{
    const std::string path = getExecutablePath();
    const size_t split = path.find_last_of("/\\");
    return split == std::string::npos ? std::string() : path.substr(0, split);
}

namespace {

// The user's data folder as the desktop defines it; empty when neither variable helps.
std::string userDataHome()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.local/share";
    return std::string();
}

} // namespace

std::string getSharedDataRoot()
{
    const std::string base = userDataHome();
    if (base.empty())
        return std::string();
    const std::string root = normalizePath(base + "/" + kMakerFolder);
    createDirectories(root);
    return root;
}

std::string getSavedDataDir()
{
    const std::string root = getSharedDataRoot();
    if (root.empty())
        return std::string();
    const Application* application = getApplication();
    const std::string id = sanitizeFileName(application ? application->getGameId() : std::string("<untitled>"));
    const std::string dir = root + "/" + id;
    ::mkdir(dir.c_str(), 0755);
    return dir;
}

std::string getTempDir()
{
    const std::string saved = getSavedDataDir();
    const std::string dir = saved.empty() ? std::string(kTempFolder) : saved + "/" + kTempFolder;
    ::mkdir(dir.c_str(), 0755);
    return dir;
}

bool grantEveryoneAccess(const std::string&)
{
    return true;
}

std::string getEncryptedFileName(const std::string& name, int mode)
{
    if (mode & FileArchive::kModeDefault)
        mode = FileArchive::s_DefaultMode;
    return (mode & FileArchive::kModeEnciphered) ? name + ".!" : name;
}

namespace {

const char* const kReservedNames[] = {"CON",  "PRN",  "AUX",  "CLOCK$", "NUL",  "COM0", "COM1", "COM2", "COM3",
                                      "COM4", "COM5", "COM6", "COM7",   "COM8", "COM9", "LPT0", "LPT1", "LPT2",
                                      "LPT3", "LPT4", "LPT5", "LPT6",   "LPT7", "LPT8", "LPT9"};
const char kAlwaysEscaped[] = "*+#:?[]|<>/\\\"";

bool isReservedName(const std::string& name)
{
    for (const char* reserved : kReservedNames) {
        const size_t length = std::strlen(reserved);
        if (name.compare(0, length, reserved) == 0 && (name.size() == length || name[length] == '.'))
            return true;
    }
    return false;
}

} // namespace

std::string sanitizeFileName(const std::string& name)
{
    const bool reserved = isReservedName(name);
    std::string out;
    for (size_t start = 0; start < name.size();) {
        size_t taken = 1;
        uint32_t code = decodeUtf8(name.data() + start, name.size() - start, taken);
        // A broken sequence is escaped one byte at a time, so the bytes after a bad lead byte
        // still count and two different names never share a file.
        if (code == kBrokenUtf8) {
            code = static_cast<unsigned char>(name[start]);
            taken = 1;
        }
        const bool first = start == 0;
        const bool last = start + taken >= name.size();
        const bool escape = (first && (reserved || code == '.' || code == ' ')) || code < 0x20 || code > 0x7E ||
                            (code < 0x80 && std::strchr(kAlwaysEscaped, static_cast<int>(code)) && code != 0) ||
                            (code == '.' && last);
        if (escape) {
            char buffer[16];
            std::snprintf(buffer, sizeof(buffer), "#%X", code);
            out += buffer;
        } else {
            out.append(name, start, taken);
        }
        start += taken;
    }
    return out;
}

std::string normalizePath(const std::string& path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '\\')
            c = '/';
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out += c;
    }
    // Drop "./" where it is a whole element: at the start or right after a "/". "../" stays.
    std::string result;
    result.reserve(out.size());
    for (size_t i = 0; i < out.size();) {
        const bool elementStart = result.empty() || result.back() == '/';
        if (elementStart && out.compare(i, 2, "./") == 0) {
            i += 2;
            continue;
        }
        result += out[i++];
    }
    return result;
}

std::string normalizeRelativePath(const std::string& path)
{
    std::string normal = normalizePath(path);
    if (!normal.empty() && normal[0] == '/')
        normal.erase(0, 1);
    return normal;
}

std::string getDirectoryPart(const std::string& path)
{
    // The cut is found in the given path itself: positions in the normalised form do not match
    // it once "//" or "./" were dropped.
    const size_t split = path.find_last_of("/\\");
    if (split == std::string::npos)
        return std::string();
    return path.substr(0, split);
}

std::string getExtensionLower(const std::string& path)
{
    if (path.empty())
        return std::string();
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return path;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

FILE* openFile(const std::string& path, const char* mode)
{
    if (mode[0] != 'r' || std::strchr(mode, '+'))
        return std::fopen(path.c_str(), mode);
    // Opened without waiting: a named pipe would hold the reader until some writer came.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!regular || ::fcntl(fd, F_SETFL, 0) != 0) {
        if (!regular)
            errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return nullptr;
    }
    FILE* file = ::fdopen(fd, mode);
    if (!file)
        ::close(fd);
    return file;
}

} // namespace VQ2
