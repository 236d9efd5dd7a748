// The scenario clock: start-up from the settings and the time stamp, stepping with carries, calendar arithmetic.
#include "simulation/scenario_clock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>

#include "core/settings.h"
#include "core/utilities.h"

namespace scenario_clock {

namespace {

// Keeps the scenario's date and time in shared variables and does the calendar arithmetic for
// them. init() sets the date from a time stamp and the time from the preset hour and minute plus
// an offset; advance() then adds seconds and carries overflow up to the date. set_year_day() jumps
// straight to a day and minute. The table gives the days before each month, for common and leap
// years, with the year's length as last entry.
constexpr std::array<std::array<int, 13>, 2> cumulative_days{{
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
}};

// Caps one step at 366 days, which keeps the day count and the month loop in carry_days() small.
constexpr double longest_step = 366.0 * 86400.0;

int month_length(int month_number, int year_number)
{
    return month_lengths[is_leap_year(year_number) ? 1 : 0][static_cast<std::size_t>(std::clamp(month_number, 1, 12))];
}

int days_in_year(int year_number) { return is_leap_year(year_number) ? 366 : 365; }

// Weekday 0 = Sunday of a Gregorian date (Sakamoto's method).
int weekday_of(int day_number, int month_number, int year_number)
{
    static constexpr int offsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    int y = year_number - (month_number < 3 ? 1 : 0);
    // January and February count with the previous year. For 1 March 2024: 2024 + 506 - 20 + 5 + 2
    // + 1 = 2518, and 2518 % 7 = 5, a Friday.
    return (y + y / 4 - y / 100 + y / 400 + offsets[std::clamp(month_number, 1, 12) - 1] + day_number) % 7;
}

void carry_days(std::int64_t days)
{
    weekday = static_cast<std::uint16_t>((weekday + days) % 7);
    std::int64_t day_number = day + days;
    int month_number = month;
    int year_number = year;
    // 31 January 2023 plus 30 days starts as 61; taking off 31 and then 28 leaves 2 March.
    while (day_number > month_length(month_number, year_number)) {
        day_number -= month_length(month_number, year_number);
        if (++month_number > 12) {
            month_number = 1;
            ++year_number;
        }
    }
    bool const date_changed = days > 0;
    day = static_cast<std::uint16_t>(day_number);
    month = static_cast<std::uint16_t>(month_number);
    year = static_cast<std::uint16_t>(year_number);
    if (date_changed) {
        day_of_year = year_day(day, month, year);
    }
}

double daylight_saving_bias()
{
    // Week 5 of weekday 1 means the last Sunday. In 2024 the changes fall on year days 91 and 301,
    // so days 91 to 300 give -2 hours and the others -1.
    int const march_change = year_day(day_of_month(5, 1, 3, year), 3, year);
    int const october_change = year_day(day_of_month(5, 1, 10, year), 10, year);
    int const bias_minutes = day_of_year < march_change ? -60 : (day_of_year < october_change ? -120 : -60);
    return bias_minutes / 60.0;
}

} // namespace

bool is_leap_year(int year_number)
{
    return (year_number % 4 == 0 && year_number % 100 != 0) || year_number % 400 == 0;
}

void init(std::int64_t starting_timestamp)
{
    double offset = global_settings().scenario_time_offset;
    if (!std::isfinite(offset)) {
        offset = 0.0;
    }
    // Reads the hour and minute already set, so they must hold the start time before init() is
    // called.
    auto const start_minutes = static_cast<float>(hour * 60 + minute);
    std::int64_t total = saturated_int(static_cast<double>(start_minutes + static_cast<float>(offset * 60.0)));
    total %= 1440;
    // The remainder keeps its sign: 01:30 with an offset of -2 hours gives -30, which becomes
    // 1410, or 23:30. The date does not follow this wrap.
    if (total < 0) {
        total += 1440;
    }
    auto const new_hour = static_cast<int>((total / 60) % 24);
    auto const new_minute = static_cast<int>(total % 60);

    std::time_t const stamp = static_cast<std::time_t>(starting_timestamp);
    std::tm broken{};
    // Only the date of the stamp is used, read as UTC; its time of day is ignored.
    gmtime_r(&stamp, &broken);
    year = static_cast<std::uint16_t>(broken.tm_year + 1900);
    month = static_cast<std::uint16_t>(broken.tm_mon + 1);
    weekday = static_cast<std::uint16_t>(broken.tm_wday);
    day = static_cast<std::uint16_t>(broken.tm_mday);
    millisecond = 0;
    millisecond_accumulator = 0.0;

    float const movelight = global_settings().movelight;
    if (movelight > 0.f) {
        // A positive setting replaces day and month by that day of the stamp's year, so the year
        // must be set first.
        month_and_day(day, month, year, static_cast<int>(saturated_int(movelight)));
    }
    hour = static_cast<std::uint16_t>(std::clamp(new_hour, 0, 23));
    minute = static_cast<std::uint16_t>(std::clamp(new_minute, 0, 59));
    second = 0;
    // The bias compares day_of_year with the change days, so this comes first.
    day_of_year = year_day(day, month, year);
    zone_bias = daylight_saving_bias();
}

void advance(double seconds)
{
    // The negated comparison also turns away NaN.
    if (!(seconds >= 0.0) || !std::isfinite(seconds)) {
        return;
    }
    seconds = std::min(seconds, longest_step);
    millisecond_accumulator += seconds * 1000.0;
    double const whole_seconds = std::floor(millisecond_accumulator / 1000.0);
    // The remainder stays for the next call, so short steps add up without loss: 990 ms plus 0.025
    // s gives one second and 15 ms left.
    millisecond_accumulator -= whole_seconds * 1000.0;
    if (millisecond_accumulator < 0.0 || millisecond_accumulator >= 1000.0) {
        millisecond_accumulator = 0.0; // rounding at the edge
    }
    millisecond = static_cast<std::uint16_t>(std::floor(millisecond_accumulator));

    // Each unit passes its overflow up: 23:59:59 plus 2 seconds makes 61 seconds, 60 minutes and
    // 24 hours, so 00:00:01 and one day to carry.
    std::int64_t total_seconds = second + static_cast<std::int64_t>(whole_seconds);
    second = static_cast<std::uint16_t>(total_seconds % 60);
    std::int64_t total_minutes = minute + total_seconds / 60;
    minute = static_cast<std::uint16_t>(total_minutes % 60);
    std::int64_t total_hours = hour + total_minutes / 60;
    hour = static_cast<std::uint16_t>(total_hours % 24);
    if (total_hours >= 24) {
        carry_days(total_hours / 24);
    }
}

void set_year_day(int year_day_number, int minutes)
{
    day_of_year = std::clamp(year_day_number, 1, days_in_year(year));
    month_and_day(day, month, year, day_of_year);
    // The double remainder keeps negatives in range, so -30 gives 1410; minutes beyond a day wrap
    // without moving the date.
    int const minute_of_day = ((minutes % 1440) + 1440) % 1440;
    hour = static_cast<std::uint16_t>(minute_of_day / 60);
    minute = static_cast<std::uint16_t>(minute_of_day % 60);
    weekday = static_cast<std::uint16_t>(weekday_of(day, month, year));
}

// Weekdays run from 1 = Sunday to 7 = Saturday here, unlike the weekday variable, where Sunday is
// 0.
int day_of_month(int week, int weekday_number, int month_number, int year_number)
{
    int y = year_number;
    int m = month_number;
    if (m <= 2) {
        y -= 1;
        m += 12;
    }
    int const h = y + y / 4 + 1 + 6 * (y / 100) + y / 400 + (26 * (m + 1)) / 10;
    int const first = ((h % 7) + 6) % 7 + 1;
    int const offset = (((weekday_number - first) % 7) + 7) % 7;
    int result = 1 + offset + (week - 1) * 7;
    int const length = month_length(month_number, year_number);
    if (week == 5 && result > length) {
        // Week 5 falls back to the last such weekday: for Sundays in October 2024 the result 34
        // exceeds 31 and becomes 27.
        result = result - 7 - 7 * ((result - length - 1) / 7);
    }
    return result;
}

void month_and_day(std::uint16_t &day_out, std::uint16_t &month_out, int year_number, int year_day_number)
{
    auto const &table = cumulative_days[is_leap_year(year_number) ? 1 : 0];
    // The clamp to the year's length makes the search stop at month 12 at the latest. In a common
    // year, day 61 passes 59 and gives 2 March.
    int const clamped = std::clamp(year_day_number, 1, table[12]);
    int i = 1;
    while (i < 13 && clamped > table[static_cast<std::size_t>(i)]) {
        ++i;
    }
    month_out = static_cast<std::uint16_t>(i);
    day_out = static_cast<std::uint16_t>(clamped - table[static_cast<std::size_t>(i - 1)]);
}

int year_day(int day_number, int month_number, int year_number)
{
    auto const &table = cumulative_days[is_leap_year(year_number) ? 1 : 0];
    return day_number + table[static_cast<std::size_t>(std::clamp(month_number, 1, 13) - 1)];
}

int julian_day()
{
    // The year is counted from March, so January and February belong to the year before and the
    // leap day comes last.
    double const y = year - std::floor((12 - month) / 10.0);
    int const m = month + 9 < 12 ? month + 9 : month - 3;
    auto jd = static_cast<int>(day + std::floor(365.25 * (y + 4712)) + std::floor(30.6 * m + 0.5) + 59);
    // Later days belong to the Gregorian calendar and lose the accumulated difference: 1 January
    // 2000 gives 2451558, less 13, so 2451545.
    if (jd > 2299160) {
        jd -= static_cast<int>(std::floor(std::floor(y * 0.01 + 49) * 0.75) - 38);
    }
    return jd;
}

} // namespace scenario_clock
