// The sphere tests the region's queries narrow sections and cells with; centres are taken at height 0.
#pragma once

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "scene/world_region.h"

namespace scene {

// Squared 3-D distance from the point to a centre taken at height 0.
inline double centre_distance_squared(glm::dvec3 const &centre, glm::dvec3 const &point)
{
    auto const offset = glm::dvec3(centre.x, 0.0, centre.z) - point;
    return glm::dot(offset, offset);
}

// The loose test of the per-frame services: (r + cell radius)^2 > d^2.
inline bool cell_reaches(section_cell const &cell, glm::dvec3 const &point, double radius)
{
    auto const reach = radius + static_cast<double>(cell.radius);
    return reach * reach > centre_distance_squared(cell.centre, point);
}

} // namespace scene
