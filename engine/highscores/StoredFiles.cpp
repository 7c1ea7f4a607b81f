#include "highscores/StoredFiles.h"

#include "core/Files.h"
#include "core/PropertyStore.h"
#include "resources/FileArchive.h"

#include <cstdio>
#include <sys/stat.h>

namespace VQ2 {

namespace {

// More backups of one name than anybody keeps: the search for a free name ends there.
constexpr int kMaxBackups = 1000;

bool pathExists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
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
}

bool loadStoredFile(PropertyStore& store)
{
    const std::string& path = store.getFileName();
    if (!store.canLoad(path)) {
        if (pathExists(getEncryptedFileName(path, store.getMode())))
            keepAside(store, "unreadable");
        return false;
    }
    return store.loadAll();
}

std::string keepAside(const PropertyStore& store, const std::string& tag)
{
    const std::string stored = getEncryptedFileName(store.getFileName(), store.getMode());
    const std::string base = stored + ".old-" + sanitizeFileName(tag);
    for (int i = 1; i <= kMaxBackups; ++i) {
        const std::string backup = i == 1 ? base : base + "-" + std::to_string(i);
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
    if (aside)
        *aside = moved;
    return false;
}

} // namespace VQ2
