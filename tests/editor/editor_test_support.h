// Scenery for the editor's tests: a fresh region with models and cells placed in it.
#pragma once

#include <memory>
#include <string>

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "core/settings.h"
#include "events/memcell.h"
#include "scene/world_region.h"
#include "simulation/node_group_registry.h"
#include "simulation/registries.h"
#include "simulation/state_controller.h"
#include "simulation/world_teardown.h"
#include "tests/support/placed_model.h"
#include "vehicle/anim_model.h"

namespace editor_test {

// Base fixture giving each test default settings and an empty region. The helpers return plain
// pointers to nodes that the simulation owns, valid until the node is deleted or the world is torn
// down.
class scenery : public ::testing::Test {
protected:
    void SetUp() override {
        global_settings() = sim_settings{};
        global_settings().debuglog = 2;
        // The old world has to go first: region is a plain pointer, and assigning a new one to it
        // frees nothing.
        simulation::destroy_world_state();
        simulation::region = new scene::world_region();
    }
    void TearDown() override { simulation::destroy_world_state(); }

    static TAnimModel *add_model(std::string const &name, glm::dvec3 const &location,
                                 simulation::group_handle group = 0) {
        return test_support::place_model(name, location, group);
    }
    // Places a cell as the editor expects to find it: registered by name, listed in the region
    // and, unless the handle is 0, joined to a group.
    static TMemCell *add_cell(std::string const &name, glm::dvec3 const &location, simulation::group_handle group = 0) {
        scene::node_header header;
        header.name = name;
        header.type = "memcell";
        auto cell = std::make_unique<TMemCell>(header);
        cell->location = location;
        // Taken before the move below, which leaves the unique_ptr empty.
        auto *const placed = cell.get();
        simulation::memcell_registry.insert(std::move(cell), name);
        simulation::region->add_memcell(placed);
        if (group != 0) {
            simulation::node_groups().insert_node(group, placed);
        }
        return placed;
    }
    // Finds the section that covers the position, then the cell inside it, so tests can look into
    // the lists a node should be in.
    static scene::section_cell &cell_of(glm::dvec3 const &at) {
        return simulation::region->section_at(at).cell_at(at, 0, 0);
    }
};

} // namespace editor_test
