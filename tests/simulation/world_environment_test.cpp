// The world environment: lighting values, day and night, friction, fixed daylight, wind, precipitation and the
// date, weather and temperature commands.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/settings.h"
#include "simulation/precipitation_field.h"
#include "simulation/scenario_clock.h"
#include "simulation/scene_environment.h"
#include "simulation/state_controller.h"
#include "simulation/world_lighting.h"

namespace {

constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();

// Lighting, weather and season are kept in the global settings, so the fixture saves and restores
// them. Each test starts at 13:00 summer time on 21 June, with the sun high; the clock is not put
// back but set afresh before the next test. Some tests give update_world_lighting a hand-made
// input, others run an environment, a wind or a precipitation field, or send commands, and then
// read the settings, the clock or the object's own fields.
class world_environment_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = global_settings();
        set_clock(2021, 6, 21, 13, 0, -2.0);
    }
    void TearDown() override { global_settings() = saved; }

    static void set_clock(int year, int month, int day, int hour, int minute, double bias)
    {
        scenario_clock::year = static_cast<std::uint16_t>(year);
        scenario_clock::month = static_cast<std::uint16_t>(month);
        scenario_clock::day = static_cast<std::uint16_t>(day);
        scenario_clock::hour = static_cast<std::uint16_t>(hour);
        scenario_clock::minute = static_cast<std::uint16_t>(minute);
        scenario_clock::second = 0;
        scenario_clock::day_of_year = scenario_clock::year_day(day, month, year);
        scenario_clock::zone_bias = bias;
    }

    sim_settings saved;
};

// Varies the sun and keeps the rest constant. The elevation is passed in degrees beside the unit
// vector. The moon stays at 40 degrees with irradiance 0.1, so the resulting position and
// elevation tell which of the two became the light.
world_lighting_input sun_light(float elevation, float irradiance = 0.5f)
{
    world_lighting_input input;
    input.sun_elevation = elevation;
    input.sun_direction = glm::normalize(glm::vec3{0.f, std::sin(glm::radians(elevation)), -1.f});
    input.sun_irradiance = irradiance;
    input.moon_elevation = 40.f;
    input.moon_direction = glm::normalize(glm::vec3{0.3f, 0.6f, 0.5f});
    input.moon_irradiance = 0.1f;
    input.overcast = 0.f;
    input.sky_average = glm::vec3{0.2f, 0.3f, 0.5f};
    input.sky_horizon = glm::vec3{0.5f, 0.6f, 0.7f};
    return input;
}

TEST_F(world_environment_test, the_sun_high_up_gives_its_white_yellow_light)
{
    auto &settings = global_settings();
    for (float elevation : {18.f, 45.f}) {
        float const factor = update_world_lighting(sun_light(elevation), settings);
        EXPECT_EQ(factor, 1.f);
        // specular.w carries the light level; dividing by it leaves the bare colour, which is the
        // same at 18 and 45 degrees.
        auto const w = settings.daylight.specular.w;
        EXPECT_NEAR(settings.daylight.diffuse.r / w, 0.9803922f, 1e-6f) << elevation;
        EXPECT_NEAR(settings.daylight.diffuse.g / w, 0.8294118f, 1e-6f) << elevation;
        EXPECT_NEAR(settings.daylight.diffuse.b / w, 0.7147059f, 1e-6f) << elevation;
        EXPECT_FLOAT_EQ(settings.daylight.specular.r, 0.85f * settings.daylight.diffuse.r);
        EXPECT_EQ(settings.daylight.elevation, elevation);
        EXPECT_EQ(settings.daylight.direction, -sun_light(elevation).sun_direction);
    }
    // the blue of a sun at the horizon falls below 0
    update_world_lighting(sun_light(0.f), settings);
    EXPECT_NEAR(settings.daylight.diffuse.b / settings.daylight.specular.w, -0.05f, 1e-6f);
}

TEST_F(world_environment_test, the_moon_lights_only_with_the_sun_well_below_the_horizon)
{
    auto &settings = global_settings();
    auto input = sun_light(-30.f, 0.f);
    input.overcast = 0.f;
    // With a black sky the expected level consists of moonlight and constants alone: (0.065 +
    // 0.05) * 1.15 = 0.13225.
    input.sky_average = glm::vec3{0.f};
    float const factor = update_world_lighting(input, settings);
    float const moonlight = 0.1f * 0.65f;
    EXPECT_FLOAT_EQ(factor, moonlight);
    EXPECT_EQ(settings.daylight.position, input.moon_direction);
    EXPECT_EQ(settings.daylight.elevation, 40.f);
    // night depth 0 under the moon: the level is the moonlight's, not darkened to nothing
    float const level = (moonlight + 0.05f) * 1.15f;
    EXPECT_FLOAT_EQ(settings.daylight.diffuse.r, 1.0f * level);
    EXPECT_FLOAT_EQ(settings.daylight.diffuse.g, 0.9490196f * level);
    EXPECT_FLOAT_EQ(settings.daylight.diffuse.b, 0.7921569f * level);
    EXPECT_EQ(settings.period, "night:");

    // only 15 degrees down, the sun stays the light however bright the moon
    input.sun_elevation = -15.f;
    // The moon's irradiance is still 0.1 and the sun's still 0, so the choice rests on how deep
    // the sun is; a factor of 1 goes with the sun as the light.
    EXPECT_EQ(update_world_lighting(input, settings), 1.f);
    EXPECT_EQ(settings.daylight.position, input.sun_direction);
}

TEST_F(world_environment_test, day_night_and_friction_names)
{
    auto &settings = global_settings();
    // Night begins at exactly 12 degrees down, the bound included. The irradiance is 0 in both
    // calls, so the name comes from the elevation and not from the amount of light.
    update_world_lighting(sun_light(-11.9f, 0.f), settings);
    EXPECT_EQ(settings.period, "day:");
    update_world_lighting(sun_light(-12.f, 0.f), settings);
    EXPECT_EQ(settings.period, "night:");

    struct row {
        char const *weather;
        float friction;
    };
    // The friction follows the weather name found in the settings, with its colon.
    for (auto const &r : std::vector<row>{{"rain:", 0.85f}, {"snow:", 0.75f}, {"overcast:", 1.f}, {"clear:", 1.f}}) {
        settings.weather = r.weather;
        update_world_lighting(sun_light(30.f), settings);
        EXPECT_EQ(settings.weather_friction, r.friction) << r.weather;
    }
}

TEST_F(world_environment_test, a_non_finite_overcast_or_temperature_counts_as_the_default)
{
    auto &settings = global_settings();
    settings.overcast = 0.1f;
    settings.scenario_weather_temperature = 15.f; // the defaults, whatever an earlier load set
    scene_environment reference;
    reference.update();
    // A copy, because the second update below overwrites the same daylight in the settings. A NaN
    // reaching these colours would fail the comparison too, as NaN equals nothing.
    auto const expected = settings.daylight;

    settings.overcast = nan_f;
    settings.scenario_weather_temperature = std::numeric_limits<float>::infinity();
    scene_environment environment;
    environment.update();
    EXPECT_EQ(settings.daylight.diffuse, expected.diffuse);
    EXPECT_EQ(settings.daylight.ambient, expected.ambient);
    EXPECT_TRUE(std::isfinite(settings.light_level));
    EXPECT_TRUE(std::isfinite(settings.fog_colour.r));
}

TEST_F(world_environment_test, fixed_daylight_holds_the_sun_at_half_past_ten_but_not_the_moon)
{
    auto &settings = global_settings();
    set_clock(2021, 6, 21, 0, 30, -2.0); // the sun some 14 degrees down
    scene_environment environment;
    environment.sun.set_time_zone();
    environment.moon.set_time_zone();
    settings.force_daylight = true;
    // The flag reaches the sun through this call; the update after it then computes with the fixed
    // time.
    environment.apply_daylight_override();
    environment.update();

    sky_sun sun_at_half_past_ten;
    sun_at_half_past_ten.set_time_zone();
    // The clock goes to 10:30 for the reference sun and back to 0:30 for the reference moon. The
    // date stays the same, which is what allows an exact comparison of the hour angles.
    set_clock(2021, 6, 21, 10, 30, -2.0);
    sun_at_half_past_ten.update();
    sky_moon moon_at_clock;
    moon_at_clock.set_time_zone();
    set_clock(2021, 6, 21, 0, 30, -2.0);
    moon_at_clock.update(false);
    EXPECT_EQ(environment.sun.hour_angle, sun_at_half_past_ten.hour_angle);
    EXPECT_EQ(environment.moon.hour_angle, moon_at_clock.hour_angle);
    EXPECT_EQ(settings.period, "day:");

    settings.force_daylight = false;
    environment.apply_daylight_override();
    environment.update();
    sky_sun sun_at_clock;
    sun_at_clock.set_time_zone();
    sun_at_clock.update();
    EXPECT_EQ(environment.sun.hour_angle, sun_at_clock.hour_angle);
    EXPECT_EQ(settings.period, "night:");

    // a new start takes the setting as it is: the last scenario's fixed daylight does not stay
    settings.force_daylight = true;
    environment.apply_daylight_override();
    // The flag is cleared without another override call, so the sun still holds its fixed time and
    // init has to drop it.
    settings.force_daylight = false;
    environment.init();
    environment.update();
    EXPECT_EQ(environment.sun.hour_angle, sun_at_clock.hour_angle);
}

TEST_F(world_environment_test, the_wind_blows_where_its_azimuth_points)
{
    struct row {
        float azimuth;
        float speed;
        glm::vec3 vector;
    };
    // The rows fit speed * (-sin, 0, cos) of the azimuth: 90 degrees at 2 gives (-2, 0, 0),
    // towards the east, and 0 degrees at 3 gives (0, 0, 3), towards the north. A negative speed
    // counts as no wind.
    for (auto const &r : std::vector<row>{{90.f, 2.f, {-2.f, 0.f, 0.f}}, {0.f, 3.f, {0.f, 0.f, 3.f}},
                                          {45.f, -1.f, {0.f, 0.f, 0.f}}}) {
        environment_wind wind;
        wind.azimuth = r.azimuth;
        wind.speed = r.speed;
        // Puts the next random change far beyond the single step of 0.02 s, so the chosen azimuth
        // and speed still hold when the vector is built.
        wind.time_to_change = 100.f;
        wind.advance(0.02);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(wind.vector[axis], r.vector[axis], 1e-5f) << r.azimuth << " axis " << axis;
        }
    }
    environment_wind still;
    still.init();
    auto const before = still.azimuth;
    still.azimuth_rate = 5.f;
    // A step of zero length must neither turn the wind by its rate nor fill the vector, which is
    // still zero after init.
    still.advance(0.0);
    EXPECT_EQ(still.azimuth, before);
    EXPECT_EQ(still.vector, glm::vec3{0.f});
}

TEST_F(world_environment_test, the_same_seed_gives_the_same_wind)
{
    auto const run = [](unsigned seed) {
        // The engine is shared, so it is seeded directly before init; a draw in between would
        // shift the whole sequence.
        global_settings().simulation_random_engine.seed(seed);
        environment_wind wind;
        wind.init();
        std::vector<glm::vec3> vectors;
        // 2000 steps of 0.05 s make 100 s, so at least six changes fall into the run and the
        // comparison covers the later draws as well as the start.
        for (int frame = 0; frame < 2000; ++frame) { // several changes of 5 to 15 s
            wind.advance(0.05);
            vectors.push_back(wind.vector);
        }
        return vectors;
    };
    auto const first = run(17);
    EXPECT_EQ(run(17), first);
    EXPECT_NE(run(18), first);
}

TEST_F(world_environment_test, precipitation_scrolls_and_follows_the_camera)
{
    precipitation_field field;
    field.init();
    field.init(); // a second scenario in the same run
    EXPECT_FLOAT_EQ(field.fall_speed, 0.3f);

    precipitation_field::frame frame;
    frame.dt = 0.02;
    field.update(frame); // the first frame takes the mirror flag: no push
    EXPECT_EQ(field.movement_offset, glm::dvec3{0.0});

    // Just below the wrap at 10: 9.998 + 0.3 * 0.02 = 10.004, which comes out as 0.004.
    field.scroll_offset = 9.998f;
    frame.camera = {1.0, 0.0, 2.0};
    field.update(frame);
    EXPECT_NEAR(field.scroll_offset, 0.004f, 1e-5f);
    // The camera moved by (1, 0, 2) in 0.02 s, and the push is 0.6 for each metre of it. A frame
    // without movement then takes off a tenth: 0.6 becomes 0.54.
    EXPECT_NEAR(field.movement_offset.x, 0.6, 1e-9);
    EXPECT_EQ(field.movement_offset.y, 0.0);
    EXPECT_NEAR(field.movement_offset.z, 1.2, 1e-9);
    field.update(frame); // standing still
    EXPECT_NEAR(field.movement_offset.x, 0.54, 1e-9);
    EXPECT_NEAR(field.movement_offset.z, 1.08, 1e-9);

    frame.dt = 0.0; // paused
    // The camera moves during the pause, yet with a dt of 0 neither the scroll nor the offset may
    // react.
    auto const paused = field;
    frame.camera = {5.0, 0.0, 5.0};
    field.update(frame);
    EXPECT_EQ(field.scroll_offset, paused.scroll_offset);
    EXPECT_EQ(field.movement_offset, paused.movement_offset);

    frame.dt = 0.02;
    frame.camera = {500.0, 0.0, 2.0}; // a jump: no push, the offset only decays
    field.update(frame);
    EXPECT_NEAR(field.movement_offset.x, 0.54 * 0.9, 1e-9);
}

TEST_F(world_environment_test, precipitation_keeps_the_cab_offset_while_the_camera_flies)
{
    precipitation_field field;
    precipitation_field::frame frame;
    frame.dt = 0.02;
    frame.free_camera = false;
    frame.active_cab = 1;
    field.update(frame); // into the cab: the flag changes, no push
    frame.camera = {1.0, 0.0, 0.0};
    field.update(frame);
    // This offset has to survive the flight: it is parked in saved_movement_offset when the free
    // camera starts, the live offset goes to zero, and the return to the cab restores it.
    auto const in_cab = field.movement_offset;
    ASSERT_NEAR(in_cab.x, 0.6, 1e-9);

    frame.free_camera = true;
    // This frame and the next two each move the camera by 1 m and also change the view, so the
    // push of 0.6 that such a move gives must be missing from all three.
    frame.camera = {2.0, 0.0, 0.0};
    field.update(frame);
    EXPECT_EQ(field.saved_movement_offset, in_cab);
    EXPECT_EQ(field.movement_offset, glm::dvec3{0.0});

    frame.free_camera = false;
    frame.camera = {3.0, 0.0, 0.0};
    field.update(frame);
    // restored and decayed once, with no push from the move
    EXPECT_NEAR(field.movement_offset.x, 0.6 * 0.9, 1e-9);

    frame.active_cab = -1; // the other end: no push
    frame.camera = {4.0, 0.0, 0.0};
    field.update(frame);
    EXPECT_NEAR(field.movement_offset.x, 0.6 * 0.81, 1e-9);
}

// Takes a command the whole way before returning: it is posted to the global bus, taken from the
// pending ones, pushed back as a batch and executed by the global simulation state. The caller can
// check the effects on the next line.
void post(char const *name, double p1, double p2, int action = command_action::press)
{
    glm::vec3 location{0.f};
    global_command_bus().post(find_command_id(name), p1, p2, action, 0, location);
    global_command_bus().push_batch(global_command_bus().take_pending());
    simulation::global_state().execute_commands();
}

TEST_F(world_environment_test, date_command_sets_clock_season_and_moon)
{
    auto &settings = global_settings();
    auto &moon = global_environment().moon;
    set_clock(2021, 1, 10, 8, 0, -1.0);
    settings.season = "winter:";
    settings.overcast = 1.5f;
    settings.weather = "snow:";
    // A negative marker: a phase of 0 or more afterwards shows that the command computed the moon
    // anew.
    moon.phase = -1.f;

    // Day of the year and minute of the day. 172 is 21 June, and 614.6 is rounded to 615, which is
    // 10:15; cutting off the fraction would give 10:14.
    post("setdatetime", 172.4, 614.6);
    EXPECT_EQ(scenario_clock::day_of_year, 172);
    EXPECT_EQ(scenario_clock::month, 6);
    EXPECT_EQ(scenario_clock::day, 21);
    EXPECT_EQ(scenario_clock::hour, 10);
    EXPECT_EQ(scenario_clock::minute, 15);
    EXPECT_EQ(settings.season, "summer:");
    EXPECT_EQ(settings.weather, "rain:");
    EXPECT_FLOAT_EQ(settings.overcast, 1.5f - 0.0001f); // the name changed
    EXPECT_GE(moon.phase, 0.f);

    post("setdatetime", 180.0, 615.0); // still summer and rain
    // The weather name stays the same this time, so the 0.0001 is not taken off again.
    EXPECT_FLOAT_EQ(settings.overcast, 1.5f - 0.0001f);
    EXPECT_EQ(scenario_clock::day_of_year, 180);

    // The command acts on the press; a release carrying another day leaves the clock alone.
    post("setdatetime", 10.0, 615.0, command_action::release);
    EXPECT_EQ(scenario_clock::day_of_year, 180);
}

TEST_F(world_environment_test, weather_and_temperature_commands)
{
    auto &settings = global_settings();
    settings.season = "summer:";
    // The first number is the fog distance and the second the overcast, which together with the
    // season decides the weather name.
    post("setweather", 3000.0, 1.5);
    EXPECT_EQ(settings.fog_end, 3000.f);
    EXPECT_EQ(settings.overcast, 1.5f);
    EXPECT_EQ(settings.weather, "rain:");
    post("setweather", 5.0, 2.5); // not clamped
    EXPECT_EQ(settings.fog_end, 5.f);
    EXPECT_EQ(settings.overcast, 2.5f);
    post("settemperature", -5.0, 0.0);
    EXPECT_EQ(settings.scenario_weather_temperature, -5.f);
}

TEST_F(world_environment_test, commands_with_numbers_that_are_not_finite_change_nothing)
{
    auto &settings = global_settings();
    set_clock(2021, 3, 1, 8, 0, -1.0);
    settings.season = "spring:";
    settings.overcast = 0.3f;
    settings.weather = "scattered:";
    auto const before = settings;
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    // Four of these five commands pair a bad number with a usable one, so storing the usable half
    // would show: 10:00 instead of 8:00, day 100, an overcast of 1.5 or a fog distance of 3000.
    post("setdatetime", nan, 600.0);
    post("setdatetime", 100.0, inf);
    post("setweather", nan, 1.5);
    post("setweather", 3000.0, -inf);
    post("settemperature", nan, 0.0);
    EXPECT_EQ(scenario_clock::day_of_year, scenario_clock::year_day(1, 3, 2021));
    EXPECT_EQ(scenario_clock::hour, 8);
    EXPECT_EQ(settings.fog_end, before.fog_end);
    EXPECT_EQ(settings.overcast, 0.3f);
    EXPECT_EQ(settings.weather, "scattered:");
    EXPECT_EQ(settings.scenario_weather_temperature, before.scenario_weather_temperature);
}

} // namespace

namespace {

TEST_F(world_environment_test, rain_is_asked_for_outside_the_cab_with_the_sound_own_loudness)
{
    auto &settings = global_settings();
    // free_fly is a global outside the settings, so the fixture does not restore it. The checks
    // here are of the EXPECT kind, which carry on after a failure, so the last line still puts the
    // old value back.
    bool const free_fly_before = free_fly;
    settings.weather = "rain:";
    scene_environment environment;
    environment.rain_sound.amplitude_factor = 0.5f;
    environment.rain_sound.amplitude_offset = 0.25f;
    free_fly = true;
    environment.update();
    EXPECT_TRUE(environment.rain_heard());
    // The sound's own factor and offset give this for a full gain of 1: 0.5 * 1 + 0.25 = 0.75.
    EXPECT_EQ(environment.rain_sound.get_gain(), 0.75f);

    free_fly = false; // in the cab, with no mirror view: shielded
    environment.update();
    EXPECT_FALSE(environment.rain_heard());
    free_fly = true;
    settings.weather = "overcast:";
    environment.update();
    EXPECT_FALSE(environment.rain_heard());
    free_fly = free_fly_before;
}

} // namespace
