// camera_state: the plain values of the viewer's eye, as the settings publish them for every subsystem.
#pragma once

#include <glm/vec3.hpp>

class TDynamicObject;

struct camera_state {
    // radians; yaw 0 looks along -Z, positive yaw turns toward -X
    double pitch = 0.0;
    double yaw = 0.0;
    double roll = 0.0;
    glm::dvec3 position{0.0};
    glm::dvec3 target{0.0};
    glm::dvec3 up{0.0, 1.0, 0.0};
    // per camera axis: x side, y vertical, z forward/back
    glm::dvec3 velocity{0.0};
    TDynamicObject *owner = nullptr; // not owned; null = free camera
    glm::dvec3 offset{0.0};          // eye position in the owner's frame, metres
    glm::dvec3 move{0.0};            // last requested movement per axis
    glm::dvec3 rates{0.0};           // angular rates of pitch, yaw, roll
    glm::dvec3 look_direction{0.0, 0.0, -1.0}; // toward the last target apart from the position
};
