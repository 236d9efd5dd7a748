// The scenario clock: start-up from settings and time stamp, stepping with carries and the calendar helpers.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "simulation/scenario_clock.h"

namespace {

// These stamps count seconds from 1970 and fall on midnight UTC, so neighbouring days differ by
// 86400. The time of day comes from the arguments of start().
constexpr std::int64_t stamp_2021_03_27 = 1616803200; // Saturday
constexpr std::int64_t stamp_2021_03_28 = 1616889600; // last Sunday of March
constexpr std::int64_t stamp_2021_10_30 = 1635552000; // Saturday
constexpr std::int64_t stamp_2021_10_31 = 1635638400; // last Sunday of October
constexpr std::int64_t stamp_2023_02_28 = 1677542400;
constexpr std::int64_t stamp_2023_12_31 = 1703980800; // Sunday
constexpr std::int64_t stamp_2024_02_28 = 1709078400;
constexpr std::int64_t stamp_2024_06_15 = 1718409600;

// The clock keeps its state in shared fields. Only the settings are restored after a test, so a
// test that reads those fields calls start() first.
class scenario_clock_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = global_settings();
        global_settings().movelight = 0.f;
        global_settings().scenario_time_offset = 0.f;
        scenario_clock::hour = 12;
        scenario_clock::minute = 0;
    }
    void TearDown() override { global_settings() = saved; }

    // The fields and settings are inputs of init(), so they have to be written before the call.
    // The offset is in hours; a movelight of 0 keeps the date of the stamp.
    void start(std::int64_t stamp, int hour, int minute, float offset = 0.f, float movelight = 0.f)
    {
        scenario_clock::hour = static_cast<std::uint16_t>(hour);
        scenario_clock::minute = static_cast<std::uint16_t>(minute);
        global_settings().scenario_time_offset = offset;
        global_settings().movelight = movelight;
        scenario_clock::init(stamp);
    }

    sim_settings saved;
};

TEST_F(scenario_clock_test, small_steps_gather_in_the_accumulator)
{
    start(stamp_2021_03_27, 10, 0);
    // 0.4 ms is less than a whole millisecond, so it waits in the accumulator while the visible
    // field stays 0.
    scenario_clock::advance(0.0004);
    EXPECT_EQ(scenario_clock::millisecond, 0);
    EXPECT_NEAR(scenario_clock::millisecond_accumulator, 0.4, 1e-9);

    start(stamp_2021_03_27, 10, 0);
    // A thousand separate steps have to add up to exactly one carry into the seconds, with none
    // lost on the way.
    for (int step = 0; step < 1000; ++step) {
        scenario_clock::advance(0.001);
    }
    EXPECT_EQ(scenario_clock::second, 1);
    EXPECT_EQ(scenario_clock::millisecond, 0);
}

TEST_F(scenario_clock_test, new_year_carries_date_weekday_and_day_of_year)
{
    start(stamp_2023_12_31, 23, 59);
    scenario_clock::second = 59;
    // The accumulator and the visible milliseconds are set to the same 900. The step adds 200,
    // giving 1100: one second carries up through minute, hour, day, month and year, and 100 ms
    // remain.
    scenario_clock::millisecond_accumulator = 900.0;
    scenario_clock::millisecond = 900;
    ASSERT_EQ(scenario_clock::day_of_year, 365);
    int const weekday = scenario_clock::weekday;
    scenario_clock::advance(0.2);
    EXPECT_EQ(scenario_clock::year, 2024);
    EXPECT_EQ(scenario_clock::month, 1);
    EXPECT_EQ(scenario_clock::day, 1);
    EXPECT_EQ(scenario_clock::hour, 0);
    EXPECT_EQ(scenario_clock::minute, 0);
    EXPECT_EQ(scenario_clock::second, 0);
    EXPECT_EQ(scenario_clock::millisecond, 100);
    // Weekdays run from 0 for Sunday to 6, hence the wrap at 7; here Sunday 0 becomes Monday 1.
    EXPECT_EQ(scenario_clock::weekday, (weekday + 1) % 7);
    EXPECT_EQ(scenario_clock::day_of_year, 1);
}

TEST_F(scenario_clock_test, end_of_february_by_leap_rule)
{
    struct row {
        std::int64_t stamp;
        int month;
        int day;
    };
    for (auto const &[stamp, month, day] : {row{stamp_2024_02_28, 2, 29}, row{stamp_2023_02_28, 3, 1}}) {
        start(stamp, 12, 0);
        // A whole day in one call: from 28 February it reaches the 29th in 2024 but 1 March in
        // 2023.
        scenario_clock::advance(86400.0);
        EXPECT_EQ(scenario_clock::month, month) << stamp;
        EXPECT_EQ(scenario_clock::day, day) << stamp;
    }
}

TEST_F(scenario_clock_test, init_applies_movelight_and_offset)
{
    // A positive movelight replaces the date by that day of the stamp's year: day 60 of leap year
    // 2024 is 31 + 29, so 29 February.
    start(stamp_2024_06_15, 12, 0, 0.f, 60.f);
    EXPECT_EQ(scenario_clock::month, 2);
    EXPECT_EQ(scenario_clock::day, 29);
    EXPECT_EQ(scenario_clock::day_of_year, 60);
    start(stamp_2024_06_15, 12, 0, 0.f, 31.f);
    EXPECT_EQ(scenario_clock::month, 1);
    EXPECT_EQ(scenario_clock::day, 31);

    // The offset wraps the time of day without touching the date: 23:30 plus one hour is 0:30,
    // still on Saturday the 15th.
    start(stamp_2024_06_15, 23, 30, 1.f);
    EXPECT_EQ(scenario_clock::hour, 0);
    EXPECT_EQ(scenario_clock::minute, 30);
    EXPECT_EQ(scenario_clock::month, 6);
    EXPECT_EQ(scenario_clock::day, 15);
    EXPECT_EQ(scenario_clock::weekday, 6);

    // Wraps downwards too: 0:30 less an hour and a half gives 23:00.
    start(stamp_2024_06_15, 0, 30, -1.5f);
    EXPECT_EQ(scenario_clock::hour, 23);
    EXPECT_EQ(scenario_clock::minute, 0);

    // An offset that is not a number is ignored and the hour stays as set.
    start(stamp_2024_06_15, 10, 0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(scenario_clock::hour, 10);
}

TEST_F(scenario_clock_test, daylight_saving_changes_on_the_last_sundays)
{
    struct row {
        std::int64_t stamp;
        double bias;
    };
    // The bias is -1 in winter and -2 in summer, and at noon each changeover Sunday already has
    // the new value.
    for (auto const &[stamp, bias] : {row{stamp_2021_03_27, -1.0}, row{stamp_2021_03_28, -2.0},
                                      row{stamp_2021_10_30, -2.0}, row{stamp_2021_10_31, -1.0}}) {
        start(stamp, 12, 0);
        EXPECT_EQ(scenario_clock::zone_bias, bias) << stamp;
    }
    // advancing across the change keeps the bias
    start(stamp_2021_03_27, 12, 0);
    scenario_clock::advance(86400.0);
    // Started directly on 28 March the bias would be -2; reached by advancing, it is still the -1
    // that init() worked out.
    EXPECT_EQ(scenario_clock::zone_bias, -1.0);
}

TEST_F(scenario_clock_test, calendar_helpers)
{
    // The arguments are week, weekday, month and year, with Sunday given as 1 here, not 0 as in
    // the weekday field. March 2021 has only four Sundays, so week 5 falls back to the last, the
    // 28th; October has five.
    EXPECT_EQ(scenario_clock::day_of_month(5, 1, 3, 2021), 28);
    EXPECT_EQ(scenario_clock::day_of_month(5, 1, 10, 2021), 31);
    EXPECT_EQ(scenario_clock::day_of_month(1, 1, 3, 2021), 7);
    // 31 + 29 + 1 = 61 in a leap year, one less in 2023.
    EXPECT_EQ(scenario_clock::year_day(1, 3, 2024), 61);
    EXPECT_EQ(scenario_clock::year_day(1, 3, 2023), 60);
    std::uint16_t day = 0;
    std::uint16_t month = 0;
    scenario_clock::month_and_day(day, month, 2023, 365);
    EXPECT_EQ(month, 12);
    EXPECT_EQ(day, 31);
    scenario_clock::month_and_day(day, month, 2023, 400); // clamped to the year
    EXPECT_EQ(month, 12);
    EXPECT_EQ(day, 31);
    start(stamp_2024_06_15, 12, 0);
    EXPECT_EQ(scenario_clock::julian_day(), 2460477);
}

TEST_F(scenario_clock_test, set_year_day_stays_in_range)
{
    start(stamp_2023_02_28, 12, 0);
    // The day is limited to 365 while the minutes wrap: 1500 - 1440 = 60, so 1:00 with no extra
    // day added.
    scenario_clock::set_year_day(400, 1500);
    EXPECT_EQ(scenario_clock::day_of_year, 365);
    EXPECT_EQ(scenario_clock::month, 12);
    EXPECT_EQ(scenario_clock::day, 31);
    EXPECT_EQ(scenario_clock::hour, 1);
    EXPECT_EQ(scenario_clock::minute, 0);
    EXPECT_EQ(scenario_clock::weekday, 0); // 31 Dec 2023 was a Sunday

    scenario_clock::set_year_day(166, 600);
    EXPECT_EQ(scenario_clock::month, 6);
    EXPECT_EQ(scenario_clock::day, 15);
    EXPECT_EQ(scenario_clock::weekday, 4); // 15 Jun 2023 was a Thursday
    EXPECT_EQ(scenario_clock::hour, 10);
}

TEST_F(scenario_clock_test, unusable_steps_change_nothing_and_huge_ones_end)
{
    start(stamp_2023_02_28, 12, 0);
    // One start serves all three steps, because each has to leave the clock exactly as it found
    // it.
    for (double step : {std::numeric_limits<double>::quiet_NaN(), -5.0, std::numeric_limits<double>::infinity()}) {
        scenario_clock::advance(step);
        EXPECT_EQ(scenario_clock::hour, 12) << step;
        EXPECT_EQ(scenario_clock::second, 0) << step;
        EXPECT_EQ(scenario_clock::millisecond_accumulator, 0.0) << step;
    }
    // The date reached is 366 days after 28 February 2023: 365 lead to the same date in 2024 and
    // one more to the 29th.
    scenario_clock::advance(1e15); // capped at one year's step
    EXPECT_EQ(scenario_clock::year, 2024);
    EXPECT_EQ(scenario_clock::month, 2);
    EXPECT_EQ(scenario_clock::day, 29);
}

} // namespace
