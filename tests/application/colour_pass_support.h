// Where the colour pass shows a point: window points of world points and of a vehicle's model points.
#pragma once

#include <glm/glm.hpp>

#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "opengl33renderer/opengl33_renderer.h"
#include "tests/support/driving_e2e_support.h"

namespace colour_pass {

inline opengl33_renderer &renderer() { return static_cast<opengl33_renderer &>(*global_renderer()); }

// The window point (origin top-left) where the last colour pass showed a world point.
inline glm::vec2 window_point(glm::dvec3 const &world)
{
    auto const &pass = renderer().colour_pass;
    return test_support::window_point(pass.projection, pass.view, pass.camera, world);
}

using test_support::world_point;

} // namespace colour_pass
