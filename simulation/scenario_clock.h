// The scenario clock: the simulated world's calendar date, weekday and time of day with its daylight-saving bias.
#pragma once

#include <array>
#include <cstdint>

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
