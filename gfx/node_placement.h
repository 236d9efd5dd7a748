// Placing scene nodes and vehicles on the transform stacks relative to a pass camera.
#pragma once

#include <glm/vec3.hpp>

class TDynamicObject;

namespace gfx {

// Pushes the stacks and moves to origin - camera.
void push_at(glm::dvec3 const &origin, glm::dvec3 const &camera);
// Pushes the stacks and moves to the vehicle, turned by its model matrix.
void push_vehicle(TDynamicObject const &vehicle, glm::dvec3 const &camera);
// Pushes the stacks, moves by the offset and turns by the angles (degrees: y, then x, then z; a zero angle turns
// nothing).
void push_model(glm::dvec3 const &offset, glm::vec3 const &angles);
void pop();
// Squared metres.
double plain_distance(glm::dvec3 const &position, glm::dvec3 const &camera);

} // namespace gfx
