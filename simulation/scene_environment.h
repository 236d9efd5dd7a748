// scene_environment: the world's sky, sun and moon, season, weather, light, precipitation, rain sound and wind.
#pragma once

#include <string>

#include "audio/sound_source.h"
#include "simulation/environment_wind.h"
#include "simulation/precipitation_field.h"
#include "simulation/sky_dome.h"
#include "simulation/sky_models.h"
#include "simulation/sun_and_moon.h"

class TModel3d;

class scene_environment {
public:
    // Names the season in the settings from the day of year (clamped to 1..366), then the weather.
    void set_season(int day_of_year);
    // Names the weather in the settings from their overcast value and season.
    void set_weather_name();
    // Once per scenario, after the clock's init: time zones, moon phase, stars, clouds,
    // precipitation, rain sound and the first wind. Safe also after a failed load.
    void init();
    // Every frame of the driving and editor modes: sun, moon, sky dome, the lighting values in the
    // settings, rain sound and wind.
    void update();
    // Every frame of the driving mode, after the camera moved.
    void advance_precipitation();
    // After a date change: the moon with its phase.
    void refresh_moon();
    // After the fixed-daylight flag changes: the sun stands at 10:30 or follows the clock again.
    void apply_daylight_override();
    // The driving mode tells each frame whether its mirror view is shown.
    void set_mirror_view(bool shown) { mirror_view = shown; }
    // Drops the model references before the model cache frees them; the next init loads anew.
    void release_models();

    sky_dome dome{54};
    sky_stars stars;
    sky_sun sun;
    sky_moon moon;
    float light_source_factor = 1.f;
    TModel3d *clouds = nullptr; // shared, owned by the model cache
    precipitation_field precipitation;
    sound_source rain_sound{3, -1.0};
    environment_wind wind;
    // Whether the last update asked for the rain loop (heard only where a device is open).
    bool rain_heard() const { return rain_started; }

private:
    void update_rain_sound(float overcast);

    bool mirror_view = false;
    bool rain_started = false;
};

// The weather keyword ("clear:" ... "rain:", "snow:") for an overcast and a season name.
std::string weather_keyword(float overcast, std::string const &season);

// The single global environment.
scene_environment &global_environment();
