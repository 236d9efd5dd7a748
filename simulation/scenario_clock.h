// The scenario clock: the simulated world's calendar date, weekday and time of day with its daylight-saving bias.
#pragma once

#include <cstdint>

#include "core/scenario_time.h"

namespace scenario_clock {

// Starts the clock from the time of day the scenery set, the setting "scenario.time.offset",
// the starting time stamp (seconds since 1970 UTC) and the setting "movelight".
void init(std::int64_t starting_timestamp);
// Moves the clock on by a simulation step in seconds; negative, NaN and infinite steps are ignored
// and one step is capped at 366 days.
void advance(double seconds);
// Sets the date from a day of the current year and the time of day from minutes since midnight;
// both are brought into range first.
void set_year_day(int year_day_number, int minutes);
// Day of month of the week-th (1..5, 5 = last) weekday (1 = Sunday .. 7) of the month.
int day_of_month(int week, int weekday, int month, int year);
// Month and day of a 1-based day of the year (clamped to the year's days).
void month_and_day(std::uint16_t &day_out, std::uint16_t &month_out, int year, int year_day_number);
// 1-based day of the year of a date.
int year_day(int day, int month, int year);
// Julian day number of the clock's date.
int julian_day();
bool is_leap_year(int year);

} // namespace scenario_clock
