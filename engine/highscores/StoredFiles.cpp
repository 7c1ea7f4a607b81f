#include "highscores/StoredFiles.h"

#include "core/Files.h"
#include "core/Log.h"
#include "core/PropertyStore.h"
#include "core/PropertyValue.h"
#include "core/PropertyVector.h"
#include "highscores/StoreNotice.h"
#include "resources/FileArchive.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VQ2 {

namespace {

// More backups of one name than anybody keeps: the search for a free name ends there.
constexpr int kMaxBackups = 1000;

bool pathExists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The stored name of the prepared store's file.
std::string storedPath(const PropertyStore& store)
{
    return getEncryptedFileName(store.getFileName(), store.getMode());
}

// The names a file kept beside the stored one may take, in order: "<stored name>.old-<tag>", then
// "-2", "-3" and so on.
std::string backupName(const std::string& stored, const std::string& tag, int number)
{
    const std::string base = stored + ".old-" + sanitizeFileName(tag);
    return number == 1 ? base : base + "-" + std::to_string(number);
}

// Writes the bytes to a new file of the name, the owner's alone; false, with nothing left behind,
// when the name is taken or the bytes do not all reach the disk.
bool writeNewFile(const std::string& path, const unsigned char* bytes, size_t size, bool& nameTaken)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    nameTaken = fd < 0 && errno == EEXIST;
    if (fd < 0)
        return false;
    bool ok = true;
    for (size_t done = 0; ok && done < size;) {
        const ssize_t written = ::write(fd, bytes + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        done += ok ? static_cast<size_t>(written) : 0;
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::unlink(path.c_str());
    return ok;
}

// Whether the loaded entry is found as it is in the rewritten one: kind, name, type (of a node or
// vector) and text the same, and each of its own entries found so in the rewritten's (a node's
// by name, a vector's by place).
bool entryCoveredBy(const AbstractProperty& loaded, const AbstractProperty& rewritten)
{
    if (loaded.isValue() != rewritten.isValue() || loaded.isVector() != rewritten.isVector() ||
        loaded.getName() != rewritten.getName())
        return false;
    if (loaded.isValue())
        return static_cast<const PropertyValue&>(loaded).getText() ==
               static_cast<const PropertyValue&>(rewritten).getText();
    if (loaded.getTypeName() != rewritten.getTypeName())
        return false;
    if (loaded.isVector()) {
        const auto& mine = static_cast<const PropertyVector&>(loaded).elements();
        const auto& theirs = static_cast<const PropertyVector&>(rewritten).elements();
        if (mine.size() > theirs.size())
            return false;
        for (int32_t i = 0; i < mine.size(); ++i)
            if (mine[i] && (!theirs[i] || !entryCoveredBy(*mine[i], *theirs[i])))
                return false;
        return true;
    }
    const auto& theirs = static_cast<const PropertyNode&>(rewritten);
    for (const PropertyPtr& entry : static_cast<const PropertyNode&>(loaded).children()) {
        const PropertyPtr found = entry ? theirs.getProperty(entry->getName()) : PropertyPtr();
        if (entry && (!found || !entryCoveredBy(*entry, *found)))
            return false;
    }
    return true;
}

} // namespace

std::string userDataFolder(const std::string& folder)
{
    const std::string root = getSavedDataDir();
    const std::string path = root.empty() ? folder : root + "/" + folder;
    createDirectories(path, 0700);
    return path;
}

void prepareStore(PropertyStore& store, const std::string& path, bool encrypted)
{
    store.setFileName(path);
    store.addFile(path);
    store.setMode(encrypted ? FileArchive::kModeEnciphered : FileArchive::kModeFile);
    store.setPrivate(true);
    store.setCondenseWhiteSpace(false);
}

bool loadStoredFile(PropertyStore& store, bool* copyOwed)
{
    if (!store.canLoad(store.getFileName())) {
        if (pathExists(storedPath(store))) {
            if (keepAside(store, "unreadable").empty() && copyOwed)
                *copyOwed = true;
            reportStoreTrouble(StoreNotice::Kind::SetAside);
        }
        return false;
    }
    return store.loadAll();
}

bool readInFull(const PropertyStore& loaded, const PropertyNode& rewritten)
{
    if (loaded.hasDroppedContent())
        return false;
    for (const PropertyPtr& entry : loaded.children()) {
        const PropertyPtr found = entry ? rewritten.getProperty(entry->getName()) : PropertyPtr();
        if (entry && (!found || !entryCoveredBy(*entry, *found)))
            return false;
    }
    return true;
}

bool keepDamagedCopy(const PropertyStore& store)
{
    const std::string stored = storedPath(store);
    if (!pathExists(stored))
        return true; // gone: no save can replace it
    MemoryBuffer bytes;
    if (FileArchive::readFile(stored, bytes, FileArchive::kModeFile, nullptr)) {
        for (int i = 1; i <= kMaxBackups; ++i) {
            bool nameTaken = false;
            const std::string copy = backupName(stored, "damaged", i);
            if (writeNewFile(copy, bytes.data, static_cast<size_t>(bytes.size), nameTaken)) {
                logFormat("%s held entries that could not be read; it is kept as it was in %s\n", stored.c_str(),
                          copy.c_str());
                reportStoreTrouble(StoreNotice::Kind::SetAside);
                return true;
            }
            if (!nameTaken)
                break;
        }
    }
    logFormat("%s held entries that could not be read, and no copy of it could be kept\n", stored.c_str());
    return false;
}

bool saveStoredFile(PropertyStore& store, bool* copyOwed)
{
    if (copyOwed && *copyOwed)
        *copyOwed = !keepDamagedCopy(store);
    const bool saved = !(copyOwed && *copyOwed) && store.save();
    if (!saved)
        reportStoreTrouble(StoreNotice::Kind::SaveFailed);
    return saved;
}

std::string keepAside(const PropertyStore& store, const std::string& tag)
{
    const std::string stored = storedPath(store);
    for (int i = 1; i <= kMaxBackups; ++i) {
        const std::string backup = backupName(stored, tag, i);
        if (pathExists(backup))
            continue;
        return std::rename(stored.c_str(), backup.c_str()) == 0 ? backup : std::string();
    }
    return std::string();
}

bool hasVersion(const PropertyStore& store, const PropertyNode* holder, const std::string& version, bool* aside)
{
    const bool versioned = holder && holder->hasProperty("version");
    if (versioned && holder->getString("version") == version)
        return true;
    const bool moved = !keepAside(store, versioned ? holder->getString("version") : std::string("none")).empty();
    if (moved)
        reportStoreTrouble(StoreNotice::Kind::SetAside);
    if (aside)
        *aside = moved;
    return false;
}

} // namespace VQ2
