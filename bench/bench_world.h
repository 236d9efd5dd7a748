// Loading and tearing down a whole scenery world for the benchmarks that time what runs in it.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "gfx/gfx_renderer.h"
#include "core/settings.h"
#include "gfx/null_renderer.h"
#include "scene/rail_profiles.h"
#include "scene/world_region.h"
#include "simulation/scene_environment.h"
#include "simulation/state_controller.h"
#include "simulation/world_teardown.h"

namespace bench {

// Loads the scenery file to its end, with no progress reports, on the renderer already set.
inline void load_scenery(std::string const &file)
{
    auto &controller = simulation::global_state();
    controller.serializer.progress = [](float, float) {};
    auto loading = controller.load_begin(file);
    while (controller.load_continue(loading)) {
    }
}

// The demo loaded on the renderer already started, its sky computed, the camera at preset 2 (which frames the
// train, the station tracks and the sky); a load without a region ends the run.
inline void load_demo_at_preset_2()
{
    load_scenery("demo.scn");
    if (simulation::region == nullptr) {
        std::abort();
    }
    global_environment().init();
    global_environment().update();
    auto &settings = global_settings();
    settings.camera.position = settings.free_camera_positions[2];
    auto const &angles = settings.free_camera_angles[2];
    settings.camera.pitch = angles.x;
    settings.camera.yaw = angles.y;
    settings.camera.roll = angles.z;
}

// A fresh null renderer too: it keeps every chunk and material it was given, and the next load
// runs on a renderer that holds none of an earlier load's.
inline void tear_down_world()
{
    simulation::destroy_world_state();
    global_rail_profiles() = rail_profile_list{};
    global_renderer() = std::make_unique<null_renderer>();
}

} // namespace bench
