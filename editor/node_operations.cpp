// Moving, raising and rotating scenery nodes in their region cells.
#include "editor/node_operations.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "core/settings.h"
#include "events/memcell.h"
#include "gfx/gfx_renderer.h"
#include "scene/scene_node.h"
#include "scene/world_region.h"
#include "simulation/node_group_registry.h"
#include "simulation/state_controller.h"
#include "vehicle/anim_model.h"

namespace editor {

namespace {

// Edits the position and angles of scenery nodes, applying each edit to the picked node or to all
// members of its group. Moves and swings go through place, which takes a model or memory cell out
// of its old region cell, sets the new location and inserts it in the new cell. The change is
// worked out once from the picked node before any member is touched, which keeps the group's
// members in step.
constexpr double degrees_to_radians = 0.017453292519943295;

std::vector<scene::basic_node *> members_of(scene::basic_node &node) {
    if (!is_grouped(node)) {
        return {&node};
    }
    auto const *group = simulation::node_groups().find(node.group);
    if (group == nullptr) {
        return {&node};
    }
    // The list is returned by value, so callers walk a copy and not the registry's own list.
    return group->nodes;
}

void grow_section_radius(glm::dvec3 const &position) {
    auto &section = simulation::region->section_at(position);
    section.enclose_cell(section.cell_at(position, 0, 0));
}

void add_angles(TAnimModel &model, glm::dvec3 const &increments) {
    for (int axis = 0; axis < 3; ++axis) {
        model.Angles[axis] = static_cast<float>(wrap_angle(model.Angles[axis] + increments[axis]));
    }
}

} // namespace

double wrap_angle(double degrees) {
    // For -450 the quotient -1.25 is cut to -1, leaving -90, and the next line makes that 270.
    double const rest = degrees - std::trunc(degrees / 360.0) * 360.0;
    return rest < 0.0 ? rest + 360.0 : rest;
}

bool is_grouped(scene::basic_node const &node) { return node.group > 1; }

void place(scene::basic_node &node, glm::dvec3 const &position) {
    auto *const model = dynamic_cast<TAnimModel *>(&node);
    auto *const cell_node = model == nullptr ? dynamic_cast<TMemCell *>(&node) : nullptr;
    // All checks come before the first change, so a target outside the region leaves the node
    // where it was, still in its old cell.
    if ((model == nullptr && cell_node == nullptr) || simulation::region == nullptr ||
        !scene::world_region::contains_point(position)) {
        return;
    }
    auto &region = *simulation::region;
    // Copied before the location is overwritten, because the cell to erase from is found by the
    // old position.
    auto const old_position = node.location;
    bool const was_placed =
        scene::world_region::contains_point(old_position) && region.find_section(scene::world_region::section_index(old_position)) != nullptr;
    if (model != nullptr) {
        if (was_placed) {
            region.section_at(old_position).cell_at(old_position, 0, 0).erase_model(model);
        }
        node.location = position;
        region.section_at(position).cell_at(position, 0, 0).insert_model(model);
    } else {
        if (was_placed) {
            region.section_at(old_position).cell_at(old_position, 0, 0).erase_memcell(cell_node);
        }
        node.location = position;
        region.section_at(position).cell_at(position, 0, 0).insert_memcell(cell_node);
    }
    grow_section_radius(position);
}

void move(scene::basic_node &node, glm::dvec3 const &target, bool with_height) {
    for (int axis = 0; axis < 3; ++axis) {
        // A NaN coordinate would spread through the offset to every member. Taking the target's
        // value makes the offset on that axis zero.
        if (std::isnan(node.location[axis])) {
            node.location[axis] = target[axis];
        }
    }
    // Fixed before the loop, since the picked node is normally one of the members and its location
    // changes on the way.
    auto offset = target - node.location;
    if (!with_height) {
        offset.y = 0.0;
    }
    for (auto *member : members_of(node)) {
        place(*member, member->location + offset);
    }
}

void raise(scene::basic_node &node, double amount) {
    auto const distance = glm::length(node.location - global_settings().camera.position);
    // Far nodes move in larger steps: at 500 m an amount of 2 becomes 10, while within 100 m it
    // stays 2.
    amount *= std::max(distance * 0.01, 1.0);
    for (auto *member : members_of(node)) {
        // A node on its own is raised whatever its kind; within a group only models and memory
        // cells are, the same kinds that place moves.
        if (!is_grouped(node) || dynamic_cast<TAnimModel *>(member) != nullptr ||
            dynamic_cast<TMemCell *>(member) != nullptr) {
            member->location.y += amount;
        }
    }
}

void rotate(scene::basic_node &node, glm::dvec3 const &increments, double step) {
    auto change = increments;
    if (auto *const model = dynamic_cast<TAnimModel *>(&node); model != nullptr && step > 0.0) {
        // Rounds the resulting angle, not the increment: with step 15, angle 50 and change 3, 53
        // rounds to 60 and the change becomes 10. The whole group then turns by that 10.
        auto const wanted = std::round((model->Angles.y + change.y) / step) * step;
        change.y = wanted - model->Angles.y;
    }
    // Checked after the rounding so that a non-finite result of it is caught as well, before any
    // model's angles are touched.
    if (!std::isfinite(change.x) || !std::isfinite(change.y) || !std::isfinite(change.z)) {
        return;
    }
    auto const pivot = node.location;
    double const turn = change.y * degrees_to_radians;
    for (auto *member : members_of(node)) {
        if (auto *const model = dynamic_cast<TAnimModel *>(member)) {
            add_angles(*model, change);
        }
        // The picked node is the pivot, so it turns on the spot and only the others swing around
        // it.
        if (member == &node) {
            continue;
        }
        // Rotation about the vertical axis, with height kept. At 90 degrees a member 1 m along z
        // from the pivot ends up 1 m along x, and one 1 m along x ends up at -1 on z.
        auto const d = member->location - pivot;
        glm::dvec3 const turned{pivot.x + d.x * std::cos(turn) + d.z * std::sin(turn), member->location.y,
                                pivot.z + d.z * std::cos(turn) - d.x * std::sin(turn)};
        place(*member, turned);
    }
}

glm::dvec3 pointer_world_position() {
    auto const &camera = global_settings().camera.position;
    auto &renderer = global_renderer();
    return renderer ? camera + renderer->Pointer_World_Position() : camera;
}

} // namespace editor
