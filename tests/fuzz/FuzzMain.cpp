// Set-up shared by the fuzz targets: "--write-seeds DIR" writes the target's seed corpus and
// ends; otherwise libFuzzer runs, with the engine's log kept off standard error.

#include "FuzzTarget.h"

#include "core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace VQ2Fuzz {

void check(bool condition, const char* promise)
{
    if (condition)
        return;
    std::fprintf(stderr, "Broken promise: %s\n", promise);
    std::abort();
}

} // namespace VQ2Fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i + 1 < *argc; ++i) {
        if (std::strcmp((*argv)[i], "--write-seeds") != 0)
            continue;
        const std::filesystem::path folder = (*argv)[i + 1];
        std::filesystem::create_directories(folder);
        for (const auto& seed : VQ2Fuzz::seeds()) {
            std::ofstream file(folder / seed.first, std::ios::binary);
            file.write(seed.second.data(), static_cast<std::streamsize>(seed.second.size()));
            if (!file) {
                std::fprintf(stderr, "Cannot write the seed %s\n", seed.first.c_str());
                std::exit(1);
            }
        }
        std::exit(0);
    }
    // Broken files make the readers log; millions of lines would only slow the run.
    VQ2::setLogToStandardError(false);
    setenv("VQ2_NONINTERACTIVE", "1", 1);
    return 0;
}
