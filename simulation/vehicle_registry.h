// Stand-in until the vehicles issue: the registry of vehicles in insertion order, empty so far.
#pragma once

#include <cstddef>

#include <glm/vec3.hpp>

namespace simulation {

class vehicle_registry {
public:
    std::size_t size() const { return 0; }
    // World position of the vehicle at an insertion index below size().
    glm::dvec3 position(std::size_t index) const { return glm::dvec3{0.0}; }
};

vehicle_registry &vehicles();

} // namespace simulation
