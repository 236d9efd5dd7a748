// precipitation_field: the scroll and the camera-driven push of the falling rain or snow layer.
#pragma once

#include <cstdint>
#include <optional>

#include <glm/vec3.hpp>

class precipitation_field {
public:
    // What one frame brings.
    struct frame {
        double dt = 0.0; // simulation delta, 0 while paused
        glm::dvec3 camera{0.0};
        bool free_camera = true;
        bool mirror_view = false;
        std::optional<int> active_cab; // of the player's cab, when there is one
    };

    // Once per scenario.
    void init();
    // Nothing at all while the simulation stands still.
    void update(frame const &now);

    glm::dvec3 movement_offset{0.0};
    float scroll_offset = 0.f; // 0..10
    float fall_speed = 0.03f;
    float speed_scale = 1.f;
    glm::dvec3 last_camera{0.0};
    std::uint8_t last_free_camera = 1;
    std::uint8_t last_mirror_view = 1;
    std::int32_t last_active_cab = 0;
    glm::dvec3 saved_movement_offset{0.0};
};
