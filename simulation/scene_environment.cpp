// The scene environment: season and weather names, its preparation per scenario and its update per frame.
#include "simulation/scene_environment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "cab/driver_cab.h"
#include "core/parser.h"
#include "core/settings.h"
#include "core/timer.h"
#include "simulation/sound_override_hooks.h"
#include "simulation/world_lighting.h"

namespace {

// Keeps the season and weather keywords in the global settings and drives sky, light, rain sound
// and wind from them. set_season writes the season and then has the weather named from it and the
// overcast; update later reads overcast and weather back from the settings. init loads the rain
// sound that update plays, so it comes first. Within a frame the sun is updated before the dome
// and the dome before the lighting, because each takes values from the one before.
struct season_limit {
    int last_day;
    std::string_view name;
};

// Last days are inclusive and ascending, so the first limit not below the day wins: day 65 is
// still winter, day 66 spring, day 342 winter again. The final 366 must cover the clamp in
// set_season, which dereferences the search result unchecked.
constexpr std::array<season_limit, 5> season_table{{
    {65, "winter:"}, {158, "spring:"}, {252, "summer:"}, {341, "autumn:"}, {366, "winter:"}}};

constexpr float default_overcast = 0.1f;
// looping, and no restart while it plays
constexpr int rain_play_flags = 3;

// A NaN would pass every clamp and blacken the lighting.
float finite_or(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

std::string rain_sound_name()
{
    return find_sound_override("weather.rainsound:").value_or("rain-sound-loop");
}

} // namespace

void scene_environment::set_season(int day_of_year) {
    int const day = std::clamp(day_of_year, 1, 366);
    auto const season = std::find_if(season_table.begin(), season_table.end(),
                                     [day](season_limit const &limit) { return limit.last_day >= day; });
    global_settings().season = std::string(season->name);
    set_weather_name();
}

// Each bound belongs to the lower band: 0.5 is scattered, 0.6 broken. Above 1.0 the season
// decides: 1.2 gives snow in winter and rain otherwise.
std::string weather_keyword(float overcast, std::string const &season) {
    if (overcast <= 0.1f) {
        return "clear:";
    }
    if (overcast <= 0.5f) {
        return "scattered:";
    }
    if (overcast <= 0.9f) {
        return "broken:";
    }
    if (overcast <= 1.0f) {
        return "overcast:";
    }
    return season == "winter:" ? "snow:" : "rain:";
}

void scene_environment::set_weather_name() {
    auto &settings = global_settings();
    settings.weather = weather_keyword(settings.overcast, settings.season);
}

void scene_environment::init()
{
    sun.set_time_zone();
    moon.set_time_zone();
    // a fixed daylight an earlier scenario switched on ends with it unless the setting still holds
    apply_daylight_override();
    stars.init();
    sky_clouds::init(clouds);
    precipitation.init();
    // The source kind is text, so the parser reads the name itself as the sound definition instead
    // of opening a file.
    cParser definition(rain_sound_name(), cParser::source_kind::text);
    rain_sound.deserialize(definition, 0);
    rain_started = false;
    wind.init();
}

void scene_environment::update()
{
    auto &settings = global_settings();
    sun.update();
    moon.update(false);

    float const overcast = finite_or(settings.overcast, default_overcast);
    float const night = night_depth(sun.elevation());
    // Stays between 2.25 and 4.25: overcast 1 with night 0.4 gives 1 + 2.25 + 0.6 = 3.85. Overcast
    // above 1 is cut here, while set_overcast below gets it whole.
    dome.set_turbidity(std::clamp(overcast, 0.f, 1.f) + 2.25f + std::clamp(night * 1.5f, 0.f, 1.f));
    dome.set_overcast(overcast);
    dome.update(sun.direction());

    world_lighting_input input;
    input.sun_elevation = sun.elevation();
    input.sun_direction = sun.direction();
    input.sun_irradiance = sun.irradiance();
    input.moon_elevation = moon.elevation();
    input.moon_direction = moon.direction();
    input.moon_irradiance = moon.irradiance();
    input.overcast = overcast;
    input.sky_average = dome.average_colour();
    input.sky_horizon = dome.horizon_colour();
    light_source_factor = update_world_lighting(input, settings);

    update_rain_sound(overcast);
    wind.advance(timer_delta());
}

// Heard only where the cab does not shield it: from the free camera or the mirror view.
void scene_environment::update_rain_sound(float overcast)
{
    bool const outside = free_fly || mirror_view;
    if (outside && global_settings().weather == "rain:") {
        if (rain_sound.uses_sample_set()) {
            // The rain keyword needs an overcast above 1, so the pitch is the excess: 1.2 gives
            // 0.2.
            rain_sound.pitch(overcast - 1.f);
        }
        rain_sound.gain(rain_sound.amplitude_factor + rain_sound.amplitude_offset);
        rain_sound.play(rain_play_flags); // looping and exclusive: a playing loop goes on
        rain_started = true;
    } else {
        rain_sound.stop();
        rain_started = false;
    }
}

void scene_environment::advance_precipitation()
{
    precipitation_field::frame now;
    now.dt = timer_delta();
    now.camera = global_settings().camera.position;
    now.free_camera = free_fly;
    now.mirror_view = mirror_view;
    if (simulation::player_cab != nullptr) {
        now.active_cab = simulation::player_cab->active_cab;
    }
    precipitation.update(now);
}

void scene_environment::refresh_moon() { moon.update(true); }

void scene_environment::apply_daylight_override()
{
    if (global_settings().force_daylight) {
        sun.set_fixed_time(10, 30, 0);
    } else {
        sun.set_fixed_time(-1, -1, -1);
    }
}

void scene_environment::release_models()
{
    stars.release();
    // The model cache owns the model, so the pointer is dropped without a delete.
    clouds = nullptr;
}

scene_environment &global_environment() {
    static scene_environment environment;
    return environment;
}
