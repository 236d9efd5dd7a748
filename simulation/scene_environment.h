// Stand-in for the scene environment (to be replaced): the season and weather names, and an empty set-up.
#pragma once

class scene_environment {
public:
    // Names the season in the settings from the day of year (clamped to 1..366), then the weather.
    void set_season(int day_of_year);
    // Names the weather in the settings from their overcast value and season.
    void set_weather_name();
    // Prepares sky, lights and precipitation for the loaded scenario; nothing to prepare yet,
    // so it is safe also after a failed load.
    void init() {}
};

// The single global environment.
scene_environment &global_environment();
