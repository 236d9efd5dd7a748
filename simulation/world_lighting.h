// world_lighting: the sun or the moon and the sky turned into the light, fog and day/night values in the settings.
#pragma once

#include <glm/vec3.hpp>

struct sim_settings;

// What the sky gives one frame.
struct world_lighting_input {
    float sun_elevation = 0.f; // apparent, degrees
    glm::vec3 sun_direction{0.f};
    float sun_irradiance = 0.f;
    float moon_elevation = 0.f;
    glm::vec3 moon_direction{0.f};
    float moon_irradiance = 0.f;
    float overcast = 0.1f;
    glm::vec3 sky_average{0.f}; // the dome's colours
    glm::vec3 sky_horizon{0.f};
};

// clamp(-sun elevation, 0, 18) / 18: 0 by day, 1 from 18 degrees below the horizon.
float night_depth(float sun_elevation);

// Writes the daylight record, light level, fog colour, weather friction and period name;
// returns the light-source factor (1 for the sun, the moonlight for the moon).
float update_world_lighting(world_lighting_input const &input, sim_settings &settings);
