// End to end: the demo's sun, sky and light after loading, the date command's night, and rain.
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "audio/openal_renderer.h"
#include "core/command_catalog.h"
#include "core/settings.h"
#include "core/timer.h"
#include "simulation/scene_environment.h"
#include "tests/support/driving_e2e_support.h"
#include "tests/core/test_support.h"

namespace {

using driving_e2e_environment = test_support::driving_e2e_fixture;

// Starts the demo and compares the scene environment with the global settings derived from it. The
// first case checks the state right after start; the others post commands and then run frames
// until a setting shows the effect, as posting alone doesn't prove that a command was carried out.
// Values that may follow one update later are read after a further step. The cases on pausing also
// use timer_delta to tell simulation time from running frames.
void post_named(char const *name, double p1, double p2 = 0.0)
{
    glm::vec3 origin{0.f};
    global_command_bus().post(find_command_id(name), p1, p2, command_action::press, 0, origin);
}

TEST_F(driving_e2e_environment, the_demo_noon_in_summer)
{
    start({"-s", "demo.scn", "-v", "ghostview"});
    auto const &environment = global_environment();
    auto const &settings = global_settings();

    // what the loader's exit prepared
    EXPECT_NE(environment.stars.stars, nullptr);
    EXPECT_NE(environment.clouds, nullptr);
    EXPECT_EQ(global_audio().buffer(environment.rain_sound.main_part().buffer).path, "sounds/rain-sound-loop.wav");
    EXPECT_FLOAT_EQ(environment.precipitation.fall_speed, 0.3f);

    // day 172 at 12:00 in summer time, any year
    EXPECT_NEAR(environment.sun.elevation(), 60.12, 0.1);
    EXPECT_EQ(environment.light_source_factor, 1.f);
    EXPECT_EQ(settings.daylight.position, environment.sun.direction());
    EXPECT_FLOAT_EQ(static_cast<float>(settings.light_level), 1.25f);
    auto sun = environment.sun; // irradiance stores its working values
    // The factor scales all three diffuse channels. With an irradiance of 1 it would be 0.96875 +
    // 0.181125 * 1.05 = 1.15893, and the red channel 0.9803922 * 1.15893 = 1.1362.
    float const w = 0.96875f + 0.225f * 0.805f * (sun.irradiance() + 0.05f);
    EXPECT_NEAR(settings.daylight.diffuse.r, 0.9803922f * w, 1e-5f);
    EXPECT_NEAR(settings.daylight.diffuse.g, 0.8294118f * w, 1e-5f);
    EXPECT_NEAR(settings.daylight.diffuse.b, 0.7147059f * w, 1e-5f);
    // Specular is compared with the diffuse value in the settings, not with the formula, so this
    // checks the ratio of 0.85 on its own.
    EXPECT_NEAR(settings.daylight.specular.r, 0.85f * settings.daylight.diffuse.r, 1e-6f);
    EXPECT_NEAR(settings.daylight.specular.g, 0.85f * settings.daylight.diffuse.g, 1e-6f);
    EXPECT_NEAR(settings.daylight.specular.b, 0.85f * settings.daylight.diffuse.b, 1e-6f);
    EXPECT_NEAR(settings.daylight.specular.w, w, 1e-5f);
    EXPECT_EQ(settings.period, "day:");
    EXPECT_EQ(settings.season, "summer:");
    EXPECT_EQ(settings.weather, "scattered:");
    EXPECT_EQ(settings.weather_friction, 1.f);
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_GT(settings.fog_colour[channel], 0.f) << channel;
        EXPECT_LE(settings.fog_colour[channel], 1.f) << channel;
    }
    EXPECT_TRUE(errors().empty()) << test_support::read_file(scratch.path() / "errors.txt");
}

TEST_F(driving_e2e_environment, the_date_command_brings_night_and_day_also_while_paused)
{
    start({"-s", "demo.scn", "-v", "ghostview"});
    auto const &settings = global_settings();
    post_named("setdatetime", 172.0, 60.0);
    ASSERT_TRUE(run_until([&settings] { return settings.period == "night:"; }, 5)) << settings.period;
    EXPECT_NEAR(global_environment().sun.elevation(), -14.5, 0.5);
    EXPECT_LT(settings.light_level, 0.5);

    // the light follows the clock while the simulation stands still
    post_named("pausetoggle", 0.0);
    // The flag must be set before the next date is posted, or the change to day could happen while
    // the simulation still runs.
    ASSERT_TRUE(run_until([&settings] { return settings.pause_flags != 0; }, 10));
    post_named("setdatetime", 172.0, 180.0);
    ASSERT_TRUE(run_until([&settings] { return settings.period == "day:"; }, 5)) << settings.period;
    // A zero delta shows that the simulation was still standing when the period changed.
    EXPECT_EQ(timer_delta(), 0.0);
}

TEST_F(driving_e2e_environment, rain_wets_the_rails_and_is_heard_from_the_free_camera)
{
    start({"-s", "demo.scn", "-v", "ghostview"});
    auto const &settings = global_settings();
    auto const &environment = global_environment();
    ASSERT_TRUE(free_fly);
    // The dry state is checked first, so that the later true is known to come from the weather
    // command.
    EXPECT_FALSE(environment.rain_heard());

    // Passing the current fog_end back leaves the fog distance as it was; only the second value,
    // 1.5 here and 0.3 below, changes the weather.
    post_named("setweather", settings.fog_end, 1.5);
    ASSERT_TRUE(run_until([&settings] { return settings.weather == "rain:"; }, 5));
    ASSERT_TRUE(runner->step()); // the next update
    EXPECT_EQ(settings.weather_friction, 0.85f);
    EXPECT_TRUE(environment.rain_heard());

    // the layer scrolls with the simulation time only
    ASSERT_TRUE(run_until([] { return timer_delta() > 0.0; }, 10));
    float const moving = environment.precipitation.scroll_offset;
    ASSERT_TRUE(run_until([&] { return environment.precipitation.scroll_offset != moving; }, 10));
    post_named("pausetoggle", 0.0);
    ASSERT_TRUE(run_until([&settings] { return settings.pause_flags != 0; }, 10));
    // One step with the flag already set lets a last movement finish, so the sample is the resting
    // value that the 20 frames must keep exactly.
    ASSERT_TRUE(runner->step());
    float const paused = environment.precipitation.scroll_offset;
    for (int frame = 0; frame < 20; ++frame) {
        ASSERT_TRUE(runner->step());
    }
    EXPECT_EQ(environment.precipitation.scroll_offset, paused);
    post_named("pausetoggle", 0.0);
    // A cleared flag alone isn't enough: the delta must be positive again before the weather is
    // changed back.
    ASSERT_TRUE(run_until([] { return global_settings().pause_flags == 0 && timer_delta() > 0.0; }, 10));

    post_named("setweather", settings.fog_end, 0.3);
    ASSERT_TRUE(run_until([&settings] { return settings.weather == "scattered:"; }, 5));
    ASSERT_TRUE(runner->step());
    EXPECT_FALSE(environment.rain_heard());
    // Friction returns from 0.85 to 1, so the wet state isn't kept once the rain ends.
    EXPECT_EQ(settings.weather_friction, 1.f);
}

} // namespace
