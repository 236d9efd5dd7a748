// Fuzz target of the cab definition: the input is a vehicle's .mmd, read as the cab's internal data and as
// the definitions of its three cabs, each read followed by one cab update; the reads must leave the
// texture loader's settings as they found them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "cab/driver_cab.h"
#include "core/file_resolver.h"
#include "core/settings.h"
#include "fuzz/fuzz_environment.h"
#include "fuzz/fuzz_vehicle.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "physics/vehicle_physics.h"
#include "resources/model_cache.h"
#include "vehicle/dynamic_object.h"

namespace {

// A definition is a few kilobytes; longer inputs only slow the search down.
constexpr std::size_t input_limit = 64u << 10;

std::string mesh_node(std::string const &name, std::string const &parent, float x, float y, float z) {
    return "parent: " + parent + "\ntype: mesh\nname: " + name +
           "\nanim: false\nambient: 200 200 200\ndiffuse: 200 200 200\nspecular: 0 0 0\nselfillum: false\n"
           "wire: false\nwirewidth: 1\nopacity: 100\nmap: none\nmaxdistance: 1000\nmindistance: 0\ntransform:\n"
           "1.0 0 0 0\n0 1.0 0 0\n0 0 1.0 0\n" +
           std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) +
           " 1\nnumverts: 3\n1  -0.1 0 0 0 0   0.1 0 0 1 0   0 0 0.1 0.5 1\n\n";
}

// A desk with the controls, gauges, counter digits, clock hands and lamp pairs the corpus names.
std::string fixture_model() {
    std::string model = mesh_node("desk", "none", 0.f, 0.f, 0.f);
    float x = -1.f;
    for (char const *name : {"mainctrl", "scndctrl", "dirkey", "brakectrl", "localbrake", "jointctrl", "battery_sw",
                             "main_sw", "cablight_sw", "tachometer", "pipepress", "brakepress", "screen", "clockshand",
                             "clockmhand", "clockhhand", "speedometer", "distcounter"}) {
        model += mesh_node(name, "desk", x += 0.1f, 2.f, 1.f);
    }
    for (char const *digit : {"0", "1", "2"}) {
        model += mesh_node(digit, "distcounter", x += 0.05f, 0.f, 0.f);
    }
    for (std::string const lamp : {"battery", "mainbreaker", "slippery", "radio", "cablight", "battery_lamp",
                                   "mainbreaker_lamp", "slip_lamp", "radio_lamp", "cablight_lamp"}) {
        model += mesh_node(lamp + "_on", "desk", x, 2.2f, 1.1f);
        model += mesh_node(lamp + "_off", "desk", x += 0.1f, 2.2f, 1.1f);
    }
    return model;
}

void write_file(std::string const &path, std::string const &bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool prepare() {
    fuzz_support::enter_empty_directory();
    write_file("dynamic/fuzz/cab.t3d", fixture_model());
    global_renderer() = std::make_unique<null_renderer>();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
    static bool const prepared = prepare();
    (void)prepared;
    if (size > input_limit) {
        return 0;
    }
    write_file("dynamic/fuzz/fuzz.mmd", std::string(reinterpret_cast<char const *>(data), size));
    clear_file_resolver_cache();
    auto &settings = global_settings();
    settings.simulation_random_engine.seed(5489u);
    settings.cosmetic_random_engine.seed(5489u);
    auto vehicle = fuzz_support::make_train_vehicle("fuzz");
    auto cab = std::make_unique<TDriverCab>();
    cab->BindVehicle(vehicle.get());
    cab->LoadInternalData("fuzz.mmd");
    for (int const occupied : {1, -1, 0}) {
        vehicle->Physics->OccupiedCab = occupied;
        cab->LoadCabDefinition(occupied, "fuzz.mmd");
        cab->Update(0.02);
        if (settings.textures_directory != "textures/" || settings.current_max_texture_size != 4096) {
            std::abort();
        }
    }
    cab.reset();
    vehicle.reset();
    // names the input invents would otherwise pile up as remembered failures, and the null
    // renderer makes a material for every look-up
    model_cache::instance().clear();
    global_renderer() = std::make_unique<null_renderer>();
    return 0;
}
