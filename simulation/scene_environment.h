// scene_environment: the world's season, weather, sky and light. The season and weather names are real.
#pragma once

#include <glm/vec3.hpp>

// Stand-in until the environment issue: no sky, sun, moon, precipitation or wind yet, so init,
// update, advance_precipitation, refresh_moon and apply_daylight_override do nothing.
class scene_environment {
public:
    // Names the season in the settings from the day of year (clamped to 1..366), then the weather.
    void set_season(int day_of_year);
    // Names the weather in the settings from their overcast value and season.
    void set_weather_name();
    // Once per scenario, after the clock's init; safe also after a failed load.
    void init() {}
    // Every frame of the driving and editor modes, before the step.
    void update() {}
    // Every frame of the driving mode.
    void advance_precipitation() {}
    // After a date change.
    void refresh_moon() {}
    // After the fixed-daylight flag changes.
    void apply_daylight_override() {}

    // m/s, world axes; the smoke drifts with it.
    glm::vec3 wind_vector{0.f};
};

// The single global environment.
scene_environment &global_environment();
