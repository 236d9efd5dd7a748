// The high-resolution performance counter: a monotonic tick count starting at process start.
#pragma once

#include <cstdint>

// Ticks since the process started; never goes back.
std::int64_t platform_counter_value();

// Ticks per second of platform_counter_value.
std::int64_t platform_counter_frequency();
