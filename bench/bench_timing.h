// Wall-clock helpers of the benchmarks that compare a row against a bare baseline row.
#pragma once

#include <chrono>

#include <benchmark/benchmark.h>

namespace bench {

using clock = std::chrono::steady_clock;

inline double seconds_since(clock::time_point start)
{
    return std::chrono::duration<double>(clock::now() - start).count();
}

// Seconds per iteration of a row timed from start over all its iterations.
inline double seconds_per_iteration(clock::time_point start, benchmark::State const &state)
{
    return seconds_since(start) / static_cast<double>(state.iterations());
}

} // namespace bench
