#pragma once
// Shared by the application tests: private user folders, a copy of the sample data folder, and
// whether windows can be opened.

#include "app/GameSettings.h"
#include "platform/SettingsStore.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace VQ2Test {

// Points the settings store, the user-data folder and the lock folder at a temporary folder, so
// that nothing touches the real home; the variables are restored when it goes.
class UserFoldersGuard {
public:
    UserFoldersGuard()
    {
        set("XDG_CONFIG_HOME", m_Dir.mkdir("config"));
        set("XDG_CONFIG_DIRS", m_Dir.mkdir("machine"));
        set("XDG_DATA_HOME", m_Dir.mkdir("share"));
        const std::string runtime = m_Dir.mkdir("runtime");
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        set("XDG_RUNTIME_DIR", runtime);
    }
    ~UserFoldersGuard()
    {
        for (const auto& entry : m_Saved) {
            if (entry.second.first)
                setenv(entry.first.c_str(), entry.second.second.c_str(), 1);
            else
                unsetenv(entry.first.c_str());
        }
    }
    UserFoldersGuard(const UserFoldersGuard&) = delete;
    UserFoldersGuard& operator=(const UserFoldersGuard&) = delete;

    const std::string& path() const { return m_Dir.path(); }
    // The user's settings file of a game id.
    static std::string settingsFile(const std::string& gameId)
    {
        return VQ2::Platform::settingsFilePath(VQ2::Platform::SettingsScope::User, VQ2::getRegistryKeyPath(gameId));
    }

private:
    void set(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        m_Saved.emplace(name, std::make_pair(old != nullptr, std::string(old ? old : "")));
        setenv(name, value.c_str(), 1);
    }

    TempDir m_Dir;
    std::map<std::string, std::pair<bool, std::string>> m_Saved;
};

// A copy of the program's data folder at root()/data (its engine scripts, and with everything
// the sample manifest names).
class SampleDataCopy {
public:
    explicit SampleDataCopy(bool whole = true)
    {
        namespace fs = std::filesystem;
        const fs::path source = fs::path(VQ2_SOURCE_DIR) / "data";
        fs::create_directories(fs::path(m_Root.path()) / "data");
        if (whole)
            fs::copy(source, fs::path(m_Root.path()) / "data", fs::copy_options::recursive);
        else
            fs::copy(source / "engine", fs::path(m_Root.path()) / "data" / "engine", fs::copy_options::recursive);
    }
    const std::string& root() const { return m_Root.path(); }
    std::string dataDir() const { return m_Root.path() + "/data"; }
    std::string write(const std::string& relative, const std::string& content) const
    {
        return m_Root.write("data/" + relative, content);
    }

private:
    TempDir m_Root;
};

// Windows need the X11 driver and a display (a private Xvfb in the test runs).
inline bool haveX11Display()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const char* display = std::getenv("DISPLAY");
    return driver && std::strcmp(driver, "x11") == 0 && display && *display;
}

} // namespace VQ2Test
