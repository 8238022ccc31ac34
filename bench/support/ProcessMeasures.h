#pragma once
// What the benchmarks read of their own process: the calling thread's
// processor time, so that a busy machine and the background threads stay out
// of a figure, and sizes from /proc/self/status.

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace bench_support {

inline double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The whole process's processor time, all its threads.
inline double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A line of /proc/self/status ("VmRSS:", "VmHWM:"), in MB; 0 when missing.
inline double statusMegabytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::atof(line.c_str() + std::strlen(key)) / 1024;
        }
    }
    return 0;
}

} // namespace bench_support
