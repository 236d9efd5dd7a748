// Where the colour pass shows a point: window points of world points and of a vehicle's model points.
#pragma once

#include <algorithm>

#include <glm/glm.hpp>

#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "opengl33renderer/opengl33_renderer.h"
#include "tests/support/driving_e2e_support.h"
#include "vehicle/dynamic_object.h"

namespace colour_pass {

inline opengl33_renderer &renderer() { return static_cast<opengl33_renderer &>(*global_renderer()); }

// The window point (origin top-left) where the last colour pass showed a world point.
inline glm::vec2 window_point(glm::dvec3 const &world)
{
    auto const &pass = renderer().colour_pass;
    return test_support::window_point(pass.projection, pass.view, pass.camera, world);
}

// A point of the vehicle's models (its own or its cab's) in the world.
inline glm::dvec3 world_point(TDynamicObject const &vehicle, glm::vec3 const &model)
{
    glm::dmat4 transform;
    std::copy(vehicle.ModelMatrix.begin(), vehicle.ModelMatrix.end(), &transform[0][0]);
    return vehicle.Position + glm::dvec3(transform * glm::dvec4(glm::dvec3(model), 1.0));
}

} // namespace colour_pass
