// The editor's edits of scenery nodes: place, move, raise and rotate, a group moving as one; and where the
// pointer is in the world.
#pragma once

#include <glm/vec3.hpp>

namespace scene {
class basic_node;
}

namespace editor {

// Into [0, 360): whole turns cut off toward zero, then 360 added to a negative rest.
double wrap_angle(double degrees);
// A node counts as grouped with a handle above 1: every node of a file shares handle 1.
bool is_grouped(scene::basic_node const &node);
// Models and memory cells change cells; other kinds stay where they are.
void place(scene::basic_node &node, glm::dvec3 const &position);
// By target - position, the height part only with the flag; a coordinate that is not a number
// takes the target's first.
void move(scene::basic_node &node, glm::dvec3 const &target, bool with_height);
// By amount × max(camera distance × 0.01, 1).
void raise(scene::basic_node &node, double amount);
// Degree increments about x, y, z; step > 0 rounds a model's resulting second angle to it. A
// group's members also swing around the picked node by the second increment.
void rotate(scene::basic_node &node, glm::dvec3 const &increments, double step);
// The camera position moved by the renderer's pointer position; the camera position without a renderer.
glm::dvec3 pointer_world_position();

} // namespace editor
