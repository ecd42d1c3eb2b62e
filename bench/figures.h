// Shared by the micro-benchmarks: the clocks they read and the median they
// report, computed here only.
#pragma once

#include <time.h>

#include <algorithm>
#include <vector>

// Seconds on a clock: CLOCK_MONOTONIC for wall time, CLOCK_PROCESS_CPUTIME_ID
// for the CPU time of all the process's threads, CLOCK_THREAD_CPUTIME_ID for
// the calling thread's.
inline double bench_seconds(clockid_t clock) {
    timespec t = {};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The middle figure, or the mean of the two middle ones; 0 for none.
inline double bench_median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}
