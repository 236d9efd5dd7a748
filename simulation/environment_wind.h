// environment_wind: the wind's heading and strength that drift over time, as the world vector the smoke reads.
#pragma once

#include <glm/vec3.hpp>

struct environment_wind {
    // The first draws of a scenario, from the simulation engine; the vector starts at 0.
    void init();
    // One frame of simulation time; nothing while it stands still.
    void advance(double dt);

    float azimuth = 0.f;      // degrees, 0..360
    float azimuth_rate = 0.f; // degrees per second
    float speed = 0.f;        // below 0 counts as calm
    float speed_rate = 0.f;   // per second
    float time_to_change = 0.f; // seconds
    glm::vec3 vector{0.f};
};
