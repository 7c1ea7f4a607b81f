// Set-up shared by the fuzz targets: "--write-seeds DIR" writes the target's seed corpus and
// ends; otherwise libFuzzer runs, with the engine's log kept off standard error.

#include "FuzzTarget.h"

#include "core/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace VQ2Fuzz {

void check(bool condition, const char* promise)
{
    if (condition)
        return;
    std::fprintf(stderr, "Broken promise: %s\n", promise);
    std::abort();
}

void writeFile(const std::string& path, const void* bytes, size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    for (size_t done = 0; ok && done < size;) {
        const ssize_t written = ::write(fd, static_cast<const char*>(bytes) + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        done += ok ? static_cast<size_t>(written) : 0;
    }
    if (fd >= 0)
        ok = ::close(fd) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "Cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

} // namespace VQ2Fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i + 1 < *argc; ++i) {
        if (std::strcmp((*argv)[i], "--write-seeds") != 0)
            continue;
        const std::filesystem::path folder = (*argv)[i + 1];
        std::filesystem::create_directories(folder);
        for (const auto& seed : VQ2Fuzz::seeds())
            VQ2Fuzz::writeFile((folder / seed.first).string(), seed.second);
        std::exit(0);
    }
    // Broken files make the readers log; millions of lines would only slow the run.
    VQ2::setLogToStandardError(false);
    setenv("VQ2_NONINTERACTIVE", "1", 1);
    return 0;
}
