// View-volume planes and the sphere test, in float.
#include "core/frustum.h"

#include <cmath>

namespace {

// Derives the six planes from the rows of the combined matrix and tests spheres against them.
// calculate has to run before sphere_inside, and again whenever either matrix changes. Normalising
// makes plane distances comparable with a radius.
glm::vec4 row_of(glm::mat4 const &matrix, int row) {
    // GLM indexes column first.
    return {matrix[0][row], matrix[1][row], matrix[2][row], matrix[3][row]};
}

glm::vec4 normalised_plane(glm::vec4 const &plane) {
    float const length = std::sqrt(plane.x * plane.x + plane.y * plane.y + plane.z * plane.z);
    // A degenerate plane stays as it is rather than turning into NaN.
    return length > 0.f ? plane / length : plane;
}

} // namespace

void frustum::calculate(glm::mat4 const &projection, glm::mat4 const &modelview) {
    glm::mat4 const combined = projection * modelview;
    glm::vec4 const r0 = row_of(combined, 0);
    glm::vec4 const r1 = row_of(combined, 1);
    glm::vec4 const r2 = row_of(combined, 2);
    glm::vec4 const r3 = row_of(combined, 3);
    // A clip-space point is inside while -w <= x <= w; the upper bound gives w - x >= 0, hence r3
    // - r0, and the lower one r3 + r0.
    planes[side_right] = normalised_plane(r3 - r0);
    planes[side_left] = normalised_plane(r3 + r0);
    planes[side_bottom] = normalised_plane(r3 + r1);
    planes[side_top] = normalised_plane(r3 - r1);
    planes[side_far] = normalised_plane(r3 - r2);
    planes[side_near] = normalised_plane(r3 + r2);
}

float frustum::sphere_inside(float x, float y, float z, float radius) const {
    float distance = 0.f;
    for (auto const &plane : planes) {
        distance = plane.x * x + plane.y * y + plane.z * z + plane.w;
        if (distance <= -radius) {
            return 0.f;
        }
    }
    // The loop ends on side_near, so distance now belongs to that plane; reordering the planes
    // would change the result.
    return distance + radius;
}
