#pragma once
// A fresh folder under /tmp for one run of a bench program: the user's settings, saved data and
// runtime files go there, and message boxes print instead of waiting for a click.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace VQ2Bench {

// The folder made, or empty (with the reason printed) when it could not be made.
inline std::string makeBenchHome(const std::string& name)
{
    std::string pattern = "/tmp/vq2-bench-" + name + "-XXXXXX";
    if (!mkdtemp(&pattern[0])) {
        std::perror("mkdtemp");
        return std::string();
    }
    const std::string base = pattern;
    for (const char* sub : {"/config", "/share", "/runtime"})
        mkdir((base + sub).c_str(), 0700);
    setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (base + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (base + "/share").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
    setenv("VQ2_NONINTERACTIVE", "1", 1);
    return base;
}

} // namespace VQ2Bench
