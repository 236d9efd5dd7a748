// The scenario clock's readings: date and time of day of the simulated world, kept by the simulation's clock.
#pragma once

#include <array>
#include <cstdint>

namespace scenario_clock {

// Zero at program start; the scenery's "time" directive writes hour and minute before init.
extern std::uint16_t year;
extern std::uint16_t month;       // 1..12
extern std::uint16_t weekday;     // 0 = Sunday .. 6
extern std::uint16_t day;         // day of month
extern std::uint16_t hour;        // 0..23
extern std::uint16_t minute;      // 0..59
extern std::uint16_t second;      // 0..59
extern std::uint16_t millisecond; // whole milliseconds of the current second
extern double millisecond_accumulator; // 0 <= value < 1000
extern std::int32_t day_of_year;  // 1 January = 1
// Fixed from the start: row 1 for leap years; entry 0 is 0.
extern std::array<std::array<std::uint8_t, 13>, 2> month_lengths;
extern double zone_bias;          // hours to add to local time for UT: -1 winter, -2 summer

} // namespace scenario_clock
