#pragma once
// The CPU time of the calling thread: on a busy machine, time spent waiting for a core is not
// counted against the code being measured. And a way to keep the thread on one core.

#include <ctime>
#include <sched.h>

namespace VQ2Bench {

inline double threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// The first core this thread may use; -1 when it cannot be told.
inline int firstAllowedCore()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            return cpu;
    return -1;
}

// Keeps this thread on the first core it may use, so that every round runs on the same core.
// Returns that core, or -1 when the thread could not be pinned.
inline int pinToOneCore()
{
    const int cpu = firstAllowedCore();
    if (cpu < 0)
        return -1;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return sched_setaffinity(0, sizeof one, &one) == 0 ? cpu : -1;
}

} // namespace VQ2Bench
