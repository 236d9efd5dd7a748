// A scenery model made for a test: registered under its name, listed in its region cell and in a group.
#pragma once

#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "scene/world_region.h"
#include "simulation/node_group_registry.h"
#include "simulation/registries.h"
#include "simulation/state_controller.h"
#include "vehicle/anim_model.h"

namespace test_support {

// Group 0 leaves it in none; the region must exist.
inline TAnimModel *place_model(std::string const &name, glm::dvec3 const &location, simulation::group_handle group = 0)
{
    scene::node_header header;
    header.name = name;
    header.type = "model";
    auto model = std::make_unique<TAnimModel>(header);
    model->location = location;
    model->render_flags = 0x10; // opaque: listed in its cell
    auto *const placed = model.get();
    simulation::model_registry.insert(std::move(model), name);
    simulation::region->add_model(placed);
    simulation::node_groups().insert_node(group, placed);
    return placed;
}

} // namespace test_support
