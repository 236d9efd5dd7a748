// View volume planes, corners and sphere tests.
#include "gfx/view_volume.h"

#include <glm/matrix.hpp>

#include "vehicle/dynamic_object.h"

namespace gfx {

// Keeps a camera's culling planes and frustum corners together: build() must fill both before the
// sphere tests or the corners are used, and a vehicle test is a widened sphere test.
std::array<glm::vec4, 8> const &view_volume::unit_cube_corners() {
    static std::array<glm::vec4, 8> const corners{
        glm::vec4{-1, -1, -1, 1}, glm::vec4{1, -1, -1, 1}, glm::vec4{1, 1, -1, 1}, glm::vec4{-1, 1, -1, 1},
        glm::vec4{-1, -1, 1, 1},  glm::vec4{1, -1, 1, 1},  glm::vec4{1, 1, 1, 1},  glm::vec4{-1, 1, 1, 1}};
    return corners;
}

void view_volume::build(glm::mat4 const &projection, glm::mat4 const &view) {
    planes.calculate(projection, view);
    // Cutting the view to 3x3 drops its translation, so the corners come out relative to the
    // camera but along world axes.
    glm::mat4 rotation{glm::mat3(view)};
    auto const to_world = glm::inverse(projection * rotation);
    corners = unit_cube_corners();
    for (auto &corner : corners) {
        auto const q = to_world * corner;
        // The inverse projection leaves w different from 1; dividing by it gives real positions.
        corner = glm::vec4(q.x / q.w, q.y / q.w, q.z / q.w, 1.f);
    }
}

bool view_volume::sphere_inside(glm::dvec3 const &centre, float radius) const {
    return planes.sphere_inside(static_cast<float>(centre.x), static_cast<float>(centre.y),
                                static_cast<float>(centre.z), radius) > 0.f;
}

bool view_volume::vehicle_inside(TDynamicObject const &vehicle) const {
    // A radius of 20 is tested as 25.
    return sphere_inside(vehicle.Position, static_cast<float>(1.25 * vehicle.Radius()));
}

} // namespace gfx
