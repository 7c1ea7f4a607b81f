#pragma once
// The X server of the display a bench draws to, found through its listening socket, and kept off
// the core a bench measures: a back-end that presents through X hands every frame's pixels to the
// server, and a server that shares the measured core, or not, moves a frame's time by a quarter.

#include <dirent.h>
#include <sched.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace VQ2Bench {

// The process that listens on the socket of the display in DISPLAY (":68", ":68.0"); 0 when there
// is none on this machine (a display over the network, or no permission to look).
inline pid_t displayServerPid()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || display[0] != ':')
        return 0;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(std::atoi(display + 1));
    // The inodes of the listening sockets at that path (named, or in the abstract namespace).
    std::set<std::string> inodes;
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, refs, protocol, flags, type, state, inode, name;
        if (!(fields >> slot >> refs >> protocol >> flags >> type >> state >> inode >> name))
            continue;
        if (state == "01" && (name == path || name == "@" + path))
            inodes.insert("socket:[" + inode + "]");
    }
    if (inodes.empty())
        return 0;
    DIR* processes = opendir("/proc");
    if (!processes)
        return 0;
    pid_t found = 0;
    while (dirent* process = readdir(processes)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(process->d_name));
        if (pid <= 0 || found)
            continue;
        const std::string fdFolder = std::string("/proc/") + process->d_name + "/fd";
        DIR* fds = opendir(fdFolder.c_str());
        if (!fds)
            continue;
        while (dirent* fd = readdir(fds)) {
            char target[64] = {};
            const std::string link = fdFolder + "/" + fd->d_name;
            const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
            if (length > 0 && inodes.count(std::string(target, static_cast<size_t>(length)))) {
                found = pid;
                break;
            }
        }
        closedir(fds);
    }
    closedir(processes);
    return found;
}

// The cores of a set as text: "1-3,5".
inline std::string coresText(const cpu_set_t& cores)
{
    std::string text;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &cores))
            continue;
        int last = cpu;
        while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &cores))
            ++last;
        text += (text.empty() ? "" : ",") + std::to_string(cpu) + (last > cpu ? "-" + std::to_string(last) : "");
        cpu = last;
    }
    return text;
}

// Keeps the display server off one core while it lives, on the other cores this process may use
// (on every other online core when it may use only that one), and gives the server its own cores
// back when it goes, or when the bench is interrupted or terminated (SIGINT, SIGTERM) before its
// end. says() tells what was done. One at a time.
class DisplayServerApart {
public:
    explicit DisplayServerApart(int measuredCore) : m_Pid(displayServerPid())
    {
        CPU_ZERO(&m_Before);
        if (m_Pid == 0) {
            m_Said = "the display server was not found on this machine: it runs where the system puts it";
            return;
        }
        cpu_set_t apart;
        CPU_ZERO(&apart);
        if (sched_getaffinity(0, sizeof apart, &apart) != 0)
            CPU_ZERO(&apart);
        CPU_CLR(measuredCore, &apart);
        if (CPU_COUNT(&apart) == 0) {
            const long online = sysconf(_SC_NPROCESSORS_ONLN);
            for (int cpu = 0; cpu < online && cpu < CPU_SETSIZE; ++cpu)
                if (cpu != measuredCore)
                    CPU_SET(cpu, &apart);
        }
        if (CPU_COUNT(&apart) == 0 || sched_getaffinity(m_Pid, sizeof m_Before, &m_Before) != 0 || !setAll(apart)) {
            m_Said = "the display server (pid " + std::to_string(m_Pid) + ") could not be kept off core " +
                     std::to_string(measuredCore) + ": it runs where the system puts it";
            m_Pid = 0;
            return;
        }
        m_Said = "the display server (pid " + std::to_string(m_Pid) + ") on cores " + coresText(apart) +
                 ", apart from the measured core " + std::to_string(measuredCore);
        restoredOnSignal() = this;
        for (int signal : {SIGINT, SIGTERM}) {
            struct sigaction action {};
            action.sa_handler = &DisplayServerApart::onSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND;
            sigaction(signal, &action, nullptr);
        }
    }
    ~DisplayServerApart()
    {
        if (!m_Pid)
            return;
        for (int signal : {SIGINT, SIGTERM})
            std::signal(signal, SIG_DFL);
        restoredOnSignal() = nullptr;
        setAll(m_Before);
    }
    DisplayServerApart(const DisplayServerApart&) = delete;
    DisplayServerApart& operator=(const DisplayServerApart&) = delete;

    const std::string& says() const { return m_Said; }

private:
    static constexpr int kMostThreads = 64;

    static DisplayServerApart*& restoredOnSignal()
    {
        static DisplayServerApart* apart = nullptr;
        return apart;
    }
    // The server's own cores back (only system calls, as a signal handler may make), then the
    // signal's own end of the process.
    static void onSignal(int signal)
    {
        if (const DisplayServerApart* apart = restoredOnSignal())
            for (int i = 0; i < apart->m_ThreadCount; ++i)
                sched_setaffinity(apart->m_Threads[i], sizeof apart->m_Before, &apart->m_Before);
        raise(signal);
    }

    // Every thread of the server, whose ids are kept for the signal handler.
    bool setAll(const cpu_set_t& cores)
    {
        bool all = true;
        m_ThreadCount = 0;
        const std::string tasks = "/proc/" + std::to_string(m_Pid) + "/task";
        if (DIR* folder = opendir(tasks.c_str())) {
            while (dirent* task = readdir(folder)) {
                const pid_t tid = static_cast<pid_t>(std::atoi(task->d_name));
                if (tid <= 0)
                    continue;
                if (sched_setaffinity(tid, sizeof cores, &cores) != 0)
                    all = false;
                if (m_ThreadCount < kMostThreads)
                    m_Threads[m_ThreadCount++] = tid;
            }
            closedir(folder);
        } else {
            all = sched_setaffinity(m_Pid, sizeof cores, &cores) == 0;
            m_Threads[m_ThreadCount++] = m_Pid;
        }
        return all;
    }

    pid_t m_Pid;
    cpu_set_t m_Before;
    std::string m_Said;
    pid_t m_Threads[kMostThreads] = {};
    int m_ThreadCount = 0;
};

} // namespace VQ2Bench
