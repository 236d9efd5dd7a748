// The scenario clock's readings, zero until the clock starts.
#include "core/scenario_time.h"

namespace scenario_clock {

// Holds the clock's shared state as plain globals with constant initial values, set before any
// dynamic initialiser runs.
std::uint16_t year = 0;
std::uint16_t month = 0;
std::uint16_t weekday = 0;
std::uint16_t day = 0;
std::uint16_t hour = 0;
std::uint16_t minute = 0;
std::uint16_t second = 0;
std::uint16_t millisecond = 0;
double millisecond_accumulator = 0.0;
std::int32_t day_of_year = 0;
// Column 0 is padding, so a month number indexes directly: [1][2] is 29.
std::array<std::array<std::uint8_t, 13>, 2> month_lengths{{
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
}};
double zone_bias = 0.0;

} // namespace scenario_clock
