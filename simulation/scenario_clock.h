// Stand-in until the simulation-state issue: the scenario clock's initialisation and time of day.
#pragma once

#include <cstdint>

namespace scenario_clock {

// Sets the scenario clock from the settings and the starting time stamp; safe after a failed load.
void init(std::int64_t starting_timestamp);

// Time of day, read by animated clocks; plain values until the clock runs.
extern std::uint16_t hour;        // 0..23
extern std::uint16_t minute;      // 0..59
extern std::uint16_t second;      // 0..59
extern std::uint16_t millisecond; // whole milliseconds of the current second

} // namespace scenario_clock
