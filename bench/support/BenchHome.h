#pragma once
// A fresh folder under /tmp for one run of a bench program: the user's settings, saved data and
// runtime files go there, and message boxes print instead of waiting for a click.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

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

// Runs the program with the arguments (the first is its name) and waits for it; its standard
// output, empty when it could not be started.
inline std::string runAndRead(const std::string& program, const std::vector<std::string>& arguments)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return std::string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> args;
    for (const std::string& argument : arguments)
        args.push_back(const_cast<char*>(argument.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    char buffer[512];
    ssize_t got = 0;
    while (spawned == 0 && (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    if (spawned == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    return output;
}

} // namespace VQ2Bench
