// Shared fixture of the scenery reader tests: a scratch data tree, clean world state, a null renderer and whole loads.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "audio/sound_source.h"
#include "tests/support/tiny_wav.h"
#include "core/settings.h"
#include "gfx/null_renderer.h"
#include "scene/world_region.h"
#include "simulation/node_group_registry.h"
#include "simulation/registries.h"
#include "simulation/scenario_clock.h"
#include "simulation/state_controller.h"
#include "simulation/vehicle_registry.h"
#include "simulation/world_teardown.h"
#include "tests/core/test_support.h"
#include "tests/scene/scene_test_loader.h"
#include "tests/support/log_capture.h"

namespace scenery_reader_test {

inline void reset_world()
{
    simulation::destroy_world_state();
    scene_test::reset_world_state(); // also the rail profiles
    scenario_clock::hour = 0;
    scenario_clock::minute = 0;
}

// Every shape vertex the region holds, section-wide and per cell.
inline std::vector<glm::dvec3> region_shape_points()
{
    std::vector<glm::dvec3> points;
    auto const add = [&points](std::vector<scene::shape_node> const &shapes) {
        for (auto const &shape : shapes) {
            for (auto const &vertex : shape.vertices) {
                points.push_back(vertex.position);
            }
        }
    };
    if (simulation::region == nullptr) {
        return points;
    }
    for (auto const &section : simulation::region->sections) {
        if (!section) {
            continue;
        }
        add(section->shapes);
        for (auto const &cell : section->cells) {
            add(cell.shapes_opaque);
            add(cell.shapes_translucent);
        }
    }
    return points;
}

class reader_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        global_settings() = sim_settings{};
        global_settings().file_binary_terrain = false;
        global_settings().debuglog = 2; // the log lines reach the capture, no files
        reset_world();
        previous_renderer = std::exchange(global_renderer(), std::make_unique<null_renderer>());
        auto &serializer = simulation::global_state().serializer;
        serializer = simulation::state_serializer{};
        serializer.progress = [this](float own, float total) { progress.emplace_back(own, total); };
    }

    void TearDown() override
    {
        reset_world();
        global_renderer() = std::move(previous_renderer);
        simulation::global_state().serializer = simulation::state_serializer{};
    }

    // A file below the scratch tree's "scenery/".
    void write(std::string const &name, std::string const &text) const { scratch.write("scenery/" + name, text); }

    // A fixture of tests/simulation/scenery copied into the scratch tree under the relative name.
    void copy_fixture(std::string const &fixture, std::string const &relative) const
    {
        auto const target = scratch.path() / relative;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(std::filesystem::path(ZQ_TEST_DIR) / "scenery" / fixture, target,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // load_begin, then load_continue until it returns false; the number of calls that returned true.
    int load(std::string const &name)
    {
        auto &state = simulation::global_state();
        auto loading = state.load_begin(name);
        last_state = loading;
        int slices = 0;
        while (state.load_continue(loading) && slices < 100000) {
            ++slices;
        }
        return slices;
    }

    // The error lines written so far ("Bad ...", "Missed file: ..."), in order.
    std::vector<std::string> errors() const
    {
        std::vector<std::string> found;
        for (auto const &line : log.lines()) {
            if (line.starts_with("Bad ") || line.starts_with("Missed file: ")) {
                found.push_back(line);
            }
        }
        return found;
    }

    bool has_error(std::string const &line) const
    {
        auto const found = errors();
        return std::find(found.begin(), found.end(), line) != found.end();
    }

    test_support::scratch_directory scratch;
    test_support::working_directory working{scratch.path()};
    test_support::log_capture log;
    std::vector<std::pair<float, float>> progress;
    std::shared_ptr<simulation::deserializer_state> last_state;

private:
    std::unique_ptr<gfx_renderer> previous_renderer;
};

} // namespace scenery_reader_test
