#pragma once
// Runs the benchmark peer, LÖVE 11.4, on a game folder the bench writes: a main.lua (and the
// conf.lua below) in a fresh temporary folder, started as `love FOLDER`. The peer prints
// its figures on its standard output as the bench's own child processes do. Where `love` is not
// installed the bench prints one line saying so and goes on without the peer.

#include "BenchHome.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace VQ2Bench {

// An 800 x 600 window without vertical sync and without the modules the benches do not use.
inline const char* const kLoveConf = R"(function love.conf(t)
    t.identity = "vq2-bench-peer"
    t.window.title = "bench peer"
    t.window.width = 800
    t.window.height = 600
    t.window.vsync = 0
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
    t.modules.video = false
end
)";

// Lua helpers every peer game starts with: the clocks the benches read (through LuaJIT's FFI,
// so that the peer measures what the bench measures of its own children), glFinish, and order
// statistics.
inline const char* const kLovePrelude = R"(local ffi = require("ffi")
ffi.cdef[[
typedef struct { long tv_sec; long tv_nsec; } vq2_timespec;
int clock_gettime(int clock, vq2_timespec* out);
void glFinish(void);
]]
local vq2ts = ffi.new("vq2_timespec")
local function clockMs(id)
    ffi.C.clock_gettime(id, vq2ts)
    return tonumber(vq2ts.tv_sec) * 1000 + tonumber(vq2ts.tv_nsec) / 1e6
end
function wallMs() return clockMs(1) end
function processCpuMs() return clockMs(2) end
function threadCpuMs() return clockMs(3) end
local gl = ffi.load("libGL.so.1")
function glFinish() gl.glFinish() end
function percentile(values, p)
    local sorted = {}
    for i = 1, #values do sorted[i] = values[i] end
    table.sort(sorted)
    if #sorted == 0 then return 0 end
    local index = math.floor(p * (#sorted - 1) + 0.5) + 1
    return sorted[index]
end
)";

// The path of `love`, empty when it is not installed.
inline std::string findLove()
{
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string folder = rest.substr(0, colon);
        rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/love";
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::string();
}

// The line a bench prints when it runs without the peer.
inline void printNoPeer(const char* bench)
{
    std::printf("%s: LÖVE peer skipped: `love` is not installed (Debian: apt-get install love)\n", bench);
}

// Writes the peer game (the prelude, then mainLua) into the folder and runs it; its standard
// output, empty when it could not be written or started.
inline std::string runLovePeer(const std::string& love, const std::string& folder, const std::string& mainLua)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::ofstream conf(folder + "/conf.lua", std::ios::binary);
    conf << kLoveConf;
    std::ofstream main(folder + "/main.lua", std::ios::binary);
    main << kLovePrelude << mainLua;
    if (!conf || !main)
        return std::string();
    conf.close();
    main.close();
    return runAndRead(love, {love, folder});
}

} // namespace VQ2Bench
