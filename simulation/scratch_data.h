// The scenery reader's per-load scratch record: the region-cache flag, the origin stack and the rotation.
#pragma once

#include <stack>

#include <glm/vec3.hpp>

namespace scene {

// Stand-in until the scenery loader is built: only the fields the region's placement reads.
struct scratch_data {
    bool terrain_cached = false;       // the region cache supplies the terrain pieces
    std::stack<glm::dvec3> origins;    // each "origin" pushes the sum of the top and its offset
    glm::vec3 rotation{};              // degrees about x, y and z, set by "rotate"
};

} // namespace scene
