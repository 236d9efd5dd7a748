// The performance counter on CLOCK_MONOTONIC, in nanoseconds since the process started.
#include "platform/counter.h"

#include <time.h>

namespace {

std::int64_t monotonic_nanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Taken at the first call, which the initialiser below makes during static initialisation,
// so that totals count the run rather than the machine's uptime.
std::int64_t process_origin() {
    static std::int64_t const origin = monotonic_nanoseconds();
    return origin;
}

[[maybe_unused]] std::int64_t const origin_at_start = process_origin();

} // namespace

std::int64_t platform_counter_value() {
    return monotonic_nanoseconds() - process_origin();
}

std::int64_t platform_counter_frequency() {
    return 1'000'000'000;
}
