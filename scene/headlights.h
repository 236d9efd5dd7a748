// The lights that vehicles cast on the scene with their head lamps: two entries per vehicle, refreshed once a frame.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

class TDynamicObject;

namespace simulation {

struct headlight_entry {
    TDynamicObject *owner = nullptr; // not owned; the vehicle removes itself before it is deleted
    std::int32_t end = 0;            // 0 front, 1 rear
    glm::dvec3 position{};
    glm::vec3 direction{};
    glm::vec3 colour{1.f, 241.f / 255.f, 224.f / 255.f};
    float intensity = 0.f;
    std::int32_t lamp_count = 0;
    std::array<float, 3> lamp_weights{}; // lamp bits 1, 4 and 16
};

class headlight_list {
public:
    // Two entries, end 0 then end 1.
    void insert(TDynamicObject *vehicle);
    // Every entry of the vehicle; the others keep their order.
    void remove(TDynamicObject *vehicle);
    // Positions, directions and intensities from the vehicles, in one pass.
    void update();
    void clear() { entries.clear(); }

    std::vector<headlight_entry> entries;
};

// The one list of the running scenario.
extern headlight_list headlights;

} // namespace simulation
