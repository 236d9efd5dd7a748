// The volume a pass camera sees: six planes for sphere tests and the eight frustum corners.
#pragma once

#include <array>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "core/frustum.h"

class TDynamicObject;

namespace gfx {

class view_volume {
public:
    // Near face counter-clockwise from bottom-left, then the far face in the same order.
    static std::array<glm::vec4, 8> const &unit_cube_corners();

    // The plain culling projection; only the view's rotation places the corners.
    void build(glm::mat4 const &projection, glm::mat4 const &view);
    // At least partly inside; the centre is camera-relative.
    bool sphere_inside(glm::dvec3 const &centre, float radius) const;
    // The vehicle's sphere, widened by a quarter so that overhangs don't pop.
    bool vehicle_inside(TDynamicObject const &vehicle) const;

    frustum planes;
    std::array<glm::vec4, 8> corners{};
};

} // namespace gfx
