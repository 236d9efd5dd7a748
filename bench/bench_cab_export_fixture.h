// The demo locomotive with 19 wagons on a straight line and its cab, made once: the cab export's benchmark world.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/track_line.h"
#include "cab/driver_cab.h"
#include "core/file_resolver.h"
#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "scene/track.h"
#include "simulation/registries.h"
#include "simulation/vehicle_registry.h"
#include "vehicle/dynamic_object.h"

namespace bench_cab {

// Builds a train standing on one straight track, with a cab bound to its locomotive, on the first
// call of fixture and hands out that same world afterwards. The vehicles belong to the global
// registry, while the track and cab belong to the world object, so free_fixture has to take them
// down in a set order. Building it also changes the working directory, global settings and
// renderer of the process.
inline constexpr int wagon_count = 19;
inline constexpr char const *demo_vehicles = "content/dynamic/demo";
inline constexpr int every_coupling = coupling::mechanical | coupling::pneumatic | coupling::control | coupling::power_line;

// The project tree: the first directory above the executable that holds the demo content.
inline std::filesystem::path source_tree() {
    // Starting from the executable keeps the search independent of the current directory.
    auto directory = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    // The root is its own parent, so without the comparison the loop would not end there.
    for (; !directory.empty() && directory != directory.root_path(); directory = directory.parent_path()) {
        if (std::filesystem::exists(directory / demo_vehicles / "demo_loco.fiz")) {
            return directory;
        }
    }
    std::abort();
}

struct bench_train {
    bench_track::network track;
    std::unique_ptr<TDriverCab> cab;
};
// Null until fixture builds the world and again once free_fixture has run.
inline bench_train *made_world = nullptr; // the cab goes before the vehicles, the vehicles before the track

inline TDynamicObject *place(std::string const &name, std::string const &type, double offset, std::string const &driver) {
    auto vehicle = std::make_unique<TDynamicObject>();
    vehicle->Name = name;
    // Kept because the registry takes over the owning pointer below.
    auto *raw = vehicle.get();
    // Written as a negated comparison so that a NaN result aborts as well as zero or a negative
    // one.
    if (!(raw->Init(name, "demo", "none", type, simulation::track_registry.find("line"), offset, driver, 0.0, "", 0.f,
                    "", false, "") > 0.0)) {
        std::abort();
    }
    simulation::vehicles().insert(std::move(vehicle), name);
    return raw;
}

inline bench_train &fixture() {
    // The static keeps its pointer after free_fixture, so fixture must not be called again once
    // the world is freed.
    static bench_train *made = [] {
        std::filesystem::current_path(source_tree() / "content");
        clear_file_resolver_cache();
        auto &settings = global_settings();
        settings.debuglog = 0;
        settings.soundenabled = false;
        global_renderer() = std::make_unique<null_renderer>();
        auto *world = made_world = new bench_train;
        world->track.add("line", "normal " + bench_track::body_head +
                                     bench_track::path_text({0.0, 0.0, 0.0}, {}, {}, {0.0, 0.0, 1000.0}, 0.0));
        // The track must be in place before the first vehicle, since place looks it up by name.
        world->track.bind();
        auto *loco = place("loco", "demo_loco", 600.0, "1");
        // Each wagon's offset is reduced by the length of the vehicle ahead, starting from the
        // locomotive at 600.
        double offset = 600.0 - loco->Physics->L;
        TDynamicObject *last = loco;
        for (int n = 1; n <= wagon_count; ++n) {
            auto *wagon = place("wagon" + std::to_string(n), "demo_wagon", offset, "nobody");
            offset -= wagon->Physics->L;
            // Couples each wagon to the one before it, giving a single chain in placing order.
            last->Couple(wagon, every_coupling);
            last = wagon;
        }
        loco->Physics->Battery = true;
        world->cab = std::make_unique<TDriverCab>();
        world->cab->BindVehicle(loco);
        world->cab->active_cab = 1;
        // One update with a zero time step, after the battery, vehicle and active cab are set.
        world->cab->UpdateInstruments(0.0);
        return world;
    }();
    return *made;
}

// Frees the world: the cab first, then the vehicles, then the track.
inline void free_fixture() {
    // A second call finds null and does nothing.
    if (made_world != nullptr) {
        made_world->cab.reset();
        simulation::vehicles().clear();
        // Deletes the track, which the vehicles have left by now.
        delete made_world;
        made_world = nullptr;
    }
}

} // namespace bench_cab
