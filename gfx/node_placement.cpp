// Placing scene nodes and vehicles on the transform stacks.
#include "gfx/node_placement.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include "gfx/transform_stacks.h"
#include "vehicle/dynamic_object.h"

namespace gfx {

// Places things relative to the camera on the one global transform stack. Each push function saves
// the current transform before changing it, so the caller owes one pop for every push. Camera
// offsets are subtracted in double and only then cut to float: 100 km from the origin,
// neighbouring floats are about 8 mm apart, which would make models jitter.
void push_at(glm::dvec3 const &origin, glm::dvec3 const &camera) {
    auto &stacks = global_transform_stacks();
    stacks.push();
    auto const offset = origin - camera;
    stacks.translate(static_cast<float>(offset.x), static_cast<float>(offset.y), static_cast<float>(offset.z));
}

void push_vehicle(TDynamicObject const &vehicle, glm::dvec3 const &camera) {
    auto &stacks = global_transform_stacks();
    stacks.push();
    auto const offset = vehicle.Position - camera;
    stacks.translate(static_cast<float>(offset.x), static_cast<float>(offset.y), static_cast<float>(offset.z));
    glm::dmat4 transform;
    // Fills the matrix column by column in glm's memory order, so ModelMatrix must hold its
    // elements in that order and no more than 16.
    std::copy(vehicle.ModelMatrix.begin(), vehicle.ModelMatrix.end(), &transform[0][0]);
    stacks.multiply_double(transform);
}

void push_model(glm::dvec3 const &offset, glm::vec3 const &angles) {
    auto &stacks = global_transform_stacks();
    stacks.push();
    stacks.translate(static_cast<float>(offset.x), static_cast<float>(offset.y), static_cast<float>(offset.z));
    if (angles.y != 0.f) {
        stacks.rotate(angles.y, 0.0, 1.0, 0.0);
    }
    if (angles.x != 0.f) {
        stacks.rotate(angles.x, 1.0, 0.0, 0.0);
    }
    if (angles.z != 0.f) {
        stacks.rotate(angles.z, 0.0, 0.0, 1.0);
    }
}

void pop() { global_transform_stacks().pop(); }

double plain_distance(glm::dvec3 const &position, glm::dvec3 const &camera) {
    auto const difference = position - camera;
    // No square root is taken, so limits compared with this must be squared too.
    return glm::dot(difference, difference);
}

} // namespace gfx
