// Wall-clock and thread-time helpers of the benchmarks that compare a row against a bare baseline row.
#pragma once

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

using clock = std::chrono::steady_clock;

// CPU seconds of the calling thread: other processes' load does not count.
inline double thread_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

inline double seconds_since(clock::time_point start)
{
    return std::chrono::duration<double>(clock::now() - start).count();
}

// Seconds per iteration of a row timed from start over all its iterations.
inline double seconds_per_iteration(clock::time_point start, benchmark::State const &state)
{
    return seconds_since(start) / static_cast<double>(state.iterations());
}

// The middle value (the mean of the two middle ones for an even count); 0 for none.
inline double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    auto const middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

} // namespace bench
