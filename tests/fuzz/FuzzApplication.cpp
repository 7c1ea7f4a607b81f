#include "FuzzApplication.h"

#include "core/Files.h"
#include "render/Renderer.h"
#include "resources/ResourceManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace VQ2Fuzz {

namespace {

std::string g_Folder;

void removeFolder()
{
    VQ2::deleteDirectoryTree(g_Folder);
}

} // namespace

void changeFolder(const std::string& folder)
{
    if (::chdir(folder.c_str()) != 0) {
        std::perror(folder.c_str());
        std::abort();
    }
}

int countSetAsideFiles(const std::string& folder)
{
    int count = 0;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            count += std::strstr(entry->d_name, ".old-") ? 1 : 0;
        ::closedir(dir);
    }
    return count;
}

FuzzApplication::FuzzApplication() : VQ2::Application("no-manifest.xml")
{
    setGameId("FuzzTarget");
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/vq2-fuzz-XXXXXX";
    if (!::mkdtemp(&pattern[0])) {
        std::perror("mkdtemp");
        std::abort();
    }
    m_Folder = g_Folder = pattern;
    std::atexit(removeFolder);
    setenv("XDG_DATA_HOME", m_Folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", m_Folder.c_str(), 1);
    // The engine scripts are read relative to the data folder; libFuzzer's paths are relative
    // to the folder the run started in.
    const std::string started = VQ2::getCurrentDirectory();
    changeFolder(VQ2_SOURCE_DIR "/data");
    initScripting();
    changeFolder(started);
}

FuzzApplication& FuzzApplication::get()
{
    // Left to the end of the process: the engine's objects of a run may hold on to it.
    static FuzzApplication* application = [] {
        auto* made = new FuzzApplication();
        VQ2::setApplication(made);
        return made;
    }();
    return *application;
}

void FuzzApplication::installResourceManager(VQ2::ResourceManager* manager)
{
    m_ResourceManager.reset(manager);
}

void FuzzApplication::installRenderer(VQ2::Renderer* renderer)
{
    m_Renderer.reset(renderer);
}

} // namespace VQ2Fuzz
