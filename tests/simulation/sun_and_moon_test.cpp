// The sun and the moon against almanac positions, and the model's own formulas.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "core/settings.h"
#include "simulation/scenario_clock.h"
#include "simulation/sun_and_moon.h"

namespace {

// Local civil time; zone_bias is in hours and is added to reach UTC, so 13:00 with -2 is 11:00
// UTC.
struct clock_time {
    int year, month, day, hour, minute;
    double zone_bias;
};

std::string text_of(clock_time const &time)
{
    return std::to_string(time.year) + "-" + std::to_string(time.month) + "-" + std::to_string(time.day) + " " +
           std::to_string(time.hour) + ":" + std::to_string(time.minute);
}

// The clock is static state that the sun and the moon depend on. The settings are saved and
// restored, while the clock is put to a fixed date after each test, so a test has to set the time
// it needs.
class sky_bodies_test : public ::testing::Test {
protected:
    void SetUp() override { saved_settings = global_settings(); }
    void TearDown() override
    {
        global_settings() = saved_settings;
        set_clock({2000, 1, 1, 0, 0, -1.0});
    }

    static void set_clock(clock_time const &time)
    {
        scenario_clock::year = static_cast<std::uint16_t>(time.year);
        scenario_clock::month = static_cast<std::uint16_t>(time.month);
        scenario_clock::day = static_cast<std::uint16_t>(time.day);
        scenario_clock::hour = static_cast<std::uint16_t>(time.hour);
        scenario_clock::minute = static_cast<std::uint16_t>(time.minute);
        scenario_clock::second = 0;
        // Stored beside the date, so it must be computed again whenever day, month or year is
        // written; year_day takes the day first.
        scenario_clock::day_of_year = scenario_clock::year_day(time.day, time.month, time.year);
        scenario_clock::zone_bias = time.zone_bias;
    }

    // Returns the computed sun by value, so its figures stay when a later call moves the clock.
    // set_time_zone takes no argument, which is why the clock and its zone_bias are filled in
    // first.
    static sky_sun sun_at(clock_time const &time)
    {
        set_clock(time);
        sky_sun sun;
        sun.set_time_zone();
        sun.update();
        return sun;
    }

    sim_settings saved_settings;
};

// Cyclic distance of two phases in days.
double phase_distance(double a, double b)
{
    constexpr double month = 29.53;
    double const difference = std::fmod(std::abs(a - b), month);
    // Phases 29.2 and 0 are 29.2 days apart one way round and 0.33 the other; the shorter way
    // counts.
    return std::min(difference, month - difference);
}

// The geometric value is compared with true_elevation, and the apparent one, lifted by refraction,
// with elevation(). Other tests pick table rows by index, so reordering the rows changes what they
// check.
struct sun_row {
    clock_time time;
    double geometric;
    double apparent; // NaN: not checked
};

constexpr double none = std::numeric_limits<double>::quiet_NaN();

// Elevation of the sun's centre at 52 N, 19 E; apparent for 15 C and 1013 hPa.
std::vector<sun_row> const almanac_sun{
    {{2021, 3, 20, 12, 0, -1.0}, 37.99, 38.01},
    {{2021, 6, 21, 13, 0, -2.0}, 61.31, 61.32},
    {{2021, 12, 21, 12, 0, -1.0}, 14.46, 14.52},
    {{2021, 9, 22, 18, 0, -2.0}, 5.65, 5.80},
    {{2021, 6, 21, 4, 30, -2.0}, -0.12, 0.37},
    {{2021, 12, 21, 0, 0, -1.0}, -61.23, none},
    {{2024, 2, 29, 12, 0, -1.0}, 30.30, 30.33},
};

TEST_F(sky_bodies_test, the_sun_stands_where_the_almanac_puts_it)
{
    for (auto const &row : almanac_sun) {
        auto const sun = sun_at(row.time);
        EXPECT_NEAR(sun.true_elevation, row.geometric, 0.05) << text_of(row.time);
        if (!std::isnan(row.apparent)) {
            EXPECT_NEAR(sun.elevation(), row.apparent, 0.05) << text_of(row.time);
        }
        // the direction is built from the apparent elevation and has unit length
        EXPECT_NEAR(glm::length(sun.direction()), 1.0, 1e-6) << text_of(row.time);
        EXPECT_NEAR(sun.direction().y, std::sin(sun.apparent_elevation * 0.017453292519943295), 1e-6)
            << text_of(row.time);
    }
}

TEST_F(sky_bodies_test, declination_hour_angle_and_where_the_direction_points)
{
    // The hour angle is in degrees after solar noon. 11:00 UTC at 19 degrees east puts the mean
    // sun at 165 - 180 + 19 = 4 degrees; the real sun runs about 1.85 degrees behind it in late
    // March, which leaves 2.15.
    auto const equinox = sun_at(almanac_sun[0].time);
    EXPECT_NEAR(equinox.declination, 0.02, 0.05);
    // without the sidereal day-count correction this would be 3.62
    EXPECT_NEAR(equinox.hour_angle, 2.15, 0.05);
    EXPECT_NEAR(sun_at(almanac_sun[1].time).declination, 23.44, 0.05);
    EXPECT_NEAR(sun_at(almanac_sun[2].time).declination, -23.44, 0.05);

    EXPECT_LT(sun_at(almanac_sun[4].time).direction().x, 0.f); // morning: east
    EXPECT_GT(sun_at(almanac_sun[3].time).direction().x, 0.f); // evening: west
    for (auto const index : {0, 2, 6}) {                        // noon: south
        auto const sun = sun_at(almanac_sun[index].time);
        EXPECT_LT(sun.direction().z, 0.f) << text_of(almanac_sun[index].time);
        EXPECT_LT(std::abs(sun.direction().x), 0.1f) << text_of(almanac_sun[index].time);
    }
}

TEST_F(sky_bodies_test, the_observer_ignores_the_latitude_setting)
{
    // At 60 degrees north the June noon sun would stand about 8 degrees lower, near 53, far
    // outside the tolerance.
    global_settings().latitude = 60.0;
    EXPECT_NEAR(sun_at(almanac_sun[1].time).true_elevation, 61.31, 0.05);
}

TEST_F(sky_bodies_test, refraction_and_zenith_angle)
{
    struct row {
        double elevation;
        double refraction;
    };
    // 86 degrees lies above the cut-off; 2 and -1 degrees in the polynomial and the low-sun bands
    for (auto const &r : std::vector<row>{{10.0, 0.086592}, {2.0, 0.278757}, {-1.0, 0.324855}, {86.0, 0.0}}) {
        EXPECT_NEAR(sky_math::refraction(r.elevation, 15.0, 1013.0), r.refraction, 1e-5) << r.elevation;
    }
    // For a cosine one step beyond 1 or -1, as rounding can produce, a bare acos gives NaN; the
    // result has to be the end of the range.
    EXPECT_EQ(sky_math::zenith_from_cosine(std::nextafter(1.0, 2.0)), 0.0);
    EXPECT_NEAR(sky_math::zenith_from_cosine(std::nextafter(-1.0, -2.0)), 180.0, 1e-6);
}

TEST_F(sky_bodies_test, the_air_temperature_enters_the_refraction)
{
    auto const row = almanac_sun[4]; // the sun just at the horizon, where refraction is largest
    global_settings().scenario_weather_temperature = -15.f;
    auto const cold = sun_at(row.time);
    // With NaN as the temperature, 15 degrees is used, so the table's apparent elevation of 0.37
    // applies again.
    global_settings().scenario_weather_temperature = std::numeric_limits<float>::quiet_NaN();
    auto const unknown = sun_at(row.time);
    EXPECT_NEAR(cold.elevation() - cold.true_elevation,
                sky_math::refraction(cold.true_elevation, -15.0, 1013.0), 1e-6);
    EXPECT_DOUBLE_EQ(unknown.temperature, 15.0);
    EXPECT_NEAR(unknown.elevation(), 0.37, 0.05);
}

TEST_F(sky_bodies_test, a_fixed_time_freezes_the_hour_angle_but_not_the_date)
{
    sky_sun sun;
    // Values that are too large stop at 23 and 59; the negative second becomes -1, not 0.
    sun.set_fixed_time(25, 70, -5);
    EXPECT_EQ(sun.fixed_hour, 23);
    EXPECT_EQ(sun.fixed_minute, 59);
    EXPECT_EQ(sun.fixed_second, -1);

    set_clock({2021, 6, 21, 8, 0, -2.0});
    sun.set_time_zone();
    sun.set_fixed_time(10, 30, 0);
    sun.update();
    double const hour_angle = sun.hour_angle;
    double const declination = sun.declination;
    scenario_clock::advance(2.0 * 3600.0);
    sun.update();
    // Compared while the date is unchanged, since even at a fixed time the hour angle shifts
    // slightly from day to day.
    EXPECT_EQ(sun.hour_angle, hour_angle);
    scenario_clock::advance(86400.0);
    sun.update();
    EXPECT_NE(sun.declination, declination);
}

TEST_F(sky_bodies_test, eccentricity_factor_and_irradiance)
{
    auto sun = sun_at({2021, 1, 1, 12, 0, -1.0});
    // Called for its side effect of filling eccentricity_factor. The earth is nearest the sun in
    // early January and farthest in early July, hence values on either side of 1.
    sun.irradiance();
    EXPECT_NEAR(sun.eccentricity_factor, 1.03505, 1e-5);
    sun = sun_at({2021, 7, 2, 12, 0, -2.0}); // day 183
    sun.irradiance();
    EXPECT_NEAR(sun.eccentricity_factor, 0.96662, 1e-5);

    EXPECT_NEAR(sun_at(almanac_sun[1].time).irradiance(), 0.8293, 0.001);
    EXPECT_EQ(sun_at(almanac_sun[5].time).irradiance(), 0.f); // below the horizon
}

struct moon_row {
    clock_time time;
    double ecliptic_longitude; // geocentric
    double elevation;          // topocentric
};

TEST_F(sky_bodies_test, the_moon_stands_near_where_the_almanac_puts_it)
{
    // the model leaves out the ecliptic latitude and the parallax: 2 and 7 degrees
    for (auto const &row : std::vector<moon_row>{{{2021, 3, 28, 22, 0, -2.0}, 189.05, 25.58},
                                                 {{2022, 1, 17, 23, 0, -1.0}, 116.93, 60.59},
                                                 {{2023, 8, 31, 1, 0, -2.0}, 335.77, 23.93}}) {
        set_clock(row.time);
        sky_moon moon;
        moon.set_time_zone();
        moon.update(true);
        // Brings the longitude into the range from 0 up to 360, negative values included: -24
        // becomes 336, and 549 becomes 189.
        double const longitude = std::fmod(std::fmod(moon.true_longitude, 360.0) + 360.0, 360.0);
        EXPECT_NEAR(longitude, row.ecliptic_longitude, 2.0) << text_of(row.time);
        EXPECT_NEAR(moon.true_elevation, row.elevation, 7.0) << text_of(row.time);
        EXPECT_NEAR(glm::length(moon.direction()), 1.0, 1e-6) << text_of(row.time);
    }
}

TEST_F(sky_bodies_test, moon_phase_and_its_light)
{
    sky_moon moon;
    set_clock({2024, 4, 8, 12, 0, -2.0}); // total solar eclipse
    moon.compute_phase();
    EXPECT_LT(phase_distance(moon.phase, 0.0), 1.0) << moon.phase;
    set_clock({2021, 5, 26, 12, 0, -2.0}); // total lunar eclipse
    // With no call to compute_phase here, set_time_zone has to refresh the phase itself; otherwise
    // it would still be the new moon of the eclipse above.
    moon.set_time_zone();
    EXPECT_LT(phase_distance(moon.phase, 14.77), 1.0) << moon.phase;

    // Half of the 29.53 days of a month: the full moon.
    moon.phase = 14.765f;
    EXPECT_FLOAT_EQ(moon.phase_light_factor(), 0.15f);

    for (int year : {2021, 2024}) {
        // On 4 May update(true) sets a phase of 50, beyond the 29.53 days of a month. The light
        // factor is negative there, so the irradiance must not come out positive.
        set_clock({year, 5, 4, 22, 0, -2.0});
        moon.update(true);
        EXPECT_EQ(moon.phase, 50.f);
        EXPECT_LT(moon.phase_light_factor(), 0.f);
        EXPECT_LE(moon.irradiance(), 0.f);
    }
}

} // namespace
