#pragma once
// The CPU time of the calling thread: on a busy machine, time spent waiting for a core is not
// counted against the code being measured.

#include <ctime>

namespace VQ2Bench {

inline double threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

} // namespace VQ2Bench
