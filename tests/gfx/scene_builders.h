// Scene pieces the renderer tests build in code.
#pragma once

#include <limits>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "resources/resource_refs.h"
#include "scene/shape_node.h"

namespace gfx_test {

// Two triangles of side 2 x half facing +z around the centre, in world coordinates, seen at any distance.
inline scene::shape_node quad(glm::dvec3 const &centre, float half, glm::vec4 const &colour, material_ref material,
                              bool translucent) {
    scene::shape_node shape;
    glm::dvec3 const corners[] = {{-half, -half, 0.0}, {half, -half, 0.0}, {half, half, 0.0},
                                  {-half, -half, 0.0}, {half, half, 0.0},  {-half, half, 0.0}};
    for (auto const &corner : corners) {
        shape.vertices.push_back({centre + corner, {0.f, 0.f, 1.f}, {0.f, 0.f}});
    }
    shape.centre = scene::vertex_mean(shape.vertices);
    shape.range_max_squared = std::numeric_limits<double>::max();
    shape.diffuse = colour;
    shape.material = material;
    shape.translucent = translucent;
    return shape;
}

} // namespace gfx_test
