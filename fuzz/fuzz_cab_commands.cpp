// Fuzz target of the cab's command handlers: the input is a sequence of packets, each pushed to a fixture cab as
// a peer's packet is, then one cab update (which dispatches it) and one physics step; the physics must stay finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/command_types.h"
#include "core/file_resolver.h"
#include "core/settings.h"
#include "fuzz/fuzz_environment.h"
#include "fuzz/fuzz_reader.h"
#include "fuzz/fuzz_vehicle.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "resources/model_cache.h"
#include "simulation/state_controller.h"
#include "vehicle/dynamic_object.h"

namespace {

// Bounds the work one input can cause: 64 packets at 0.02 s each are at most 1.28 s of simulated
// time.
constexpr int packet_limit = 64;
constexpr double step = 0.02; // s

// The controls the handlers move, each on a sub-model of the cab model.
constexpr char const *controls[] = {
    "mainctrl", "scndctrl", "jointctrl", "brakectrl", "localbrake", "dirforward_bt", "dirneutral_bt",
    "dirbackward_bt", "battery_sw", "main_sw", "main_on_bt", "main_off_bt", "converter_sw", "compressor_sw",
    "cabactivation_sw", "horn_bt", "hornlow_bt", "hornhigh_bt", "whistle_bt", "radiochannel_sw", "radiostop_sw",
    "radiovolume_sw", "security_reset_bt", "lights_sw", "pantfront_sw", "pantrear_sw", "pantalloff_sw",
    "universal0", "universal7", "leftlight_sw", "rightlight_sw", "upperlight_sw", "door_left_sw", "door_right_sw",
    "dooralloff_sw", "departure_signal_bt", "fuse_bt", "converterfuse_bt", "trainheating_sw", "sand_bt",
    "antislip_bt", "distancecounter_sw", "dashboardlight_sw", "timetablelight_sw", "instrumentlight_sw"};

// Gives the text of one model node, a mesh of a single triangle. The caller's x goes into the last
// transform row as a translation, so x = 0.5 writes "0.500000 2 1 1", and the closing blank line
// sets the node apart from the next one.
std::string mesh_node(std::string const &name, std::string const &parent, float x) {
    return "parent: " + parent + "\ntype: mesh\nname: " + name +
           "\nanim: false\nambient: 200 200 200\ndiffuse: 200 200 200\nspecular: 0 0 0\nselfillum: false\n"
           "wire: false\nwirewidth: 1\nopacity: 100\nmap: none\nmaxdistance: 1000\nmindistance: 0\ntransform:\n"
           "1.0 0 0 0\n0 1.0 0 0\n0 0 1.0 0\n" +
           std::to_string(x) + " 2 1 1\nnumverts: 3\n1  -0.1 0 0 0 0   0.1 0 0 1 0   0 0 0.1 0.5 1\n\n";
}

// The node names here and the names in cab_definition both come from the controls array, so an
// added control gets its sub-model and its definition entry together.
std::string cab_model() {
    std::string model = mesh_node("desk", "none", 0.f);
    float x = -2.f;
    for (char const *name : controls) {
        // x grows before it is used, so the first control sits near -1.95, the second near -1.9,
        // and no two controls share a place.
        model += mesh_node(name, "desk", x += 0.05f);
    }
    return model;
}

// Both driving ends alike; half the switches spring back, so releases matter.
std::string cab_definition() {
    std::string text = "internaldata:\n";
    for (char const *cab : {"1", "2"}) {
        text += std::string("cab") + cab + "definition: -1 1 -8 1 3 8\ncab" + cab + "model: cab.t3d\n";
        // Restarts for each cab, so a control is of the same kind in both: mainctrl is plain,
        // scndctrl springs back, jointctrl is plain, and so on in turn.
        bool spring = false;
        for (char const *name : controls) {
            if (spring) {
                text += std::string(name) + ": { " + name + " rot 0.1 0 0\n  type: impulse\n}\n";
            } else {
                text += std::string(name) + ": " + name + " rot 0.1 0 0\n";
            }
            spring = !spring;
        }
    }
    return text;
}

// The stream is a temporary, closed at the end of the statement, so the bytes are on their way to
// disk before any later read. Existing content is replaced.
void write_file(std::string const &path, std::string const &bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

using fuzz_support::reader;

// The order and widths of these reads are the input format: changing either gives every stored
// input another meaning. Parameters, time and location get no range or finiteness check here, so
// the handlers face whatever the reader returns.
command_packet read_packet(reader &input) {
    command_packet packet;
    packet.command = input.raw<std::int32_t>();
    packet.action = input.raw<std::uint8_t>() % 4; // 3 is dropped by the bus
    packet.param1 = input.raw<double>();
    packet.param2 = input.raw<double>();
    packet.time_delta = input.raw<double>();
    packet.free_fly = (input.raw<std::uint8_t>() & 1) != 0;
    packet.location.x = input.raw<float>();
    packet.location.y = input.raw<float>();
    packet.location.z = input.raw<float>();
    return packet;
}

// Rejects NaN and both infinities in the ten listed values only. A finite value passes however
// large it is, and a new physics quantity is not watched until it is added to the array.
bool finite_physics(TVehiclePhysics const &v) {
    double const values[] = {v.Velocity, v.Position.x, v.Position.y, v.Position.z, v.BrakePipePressure,
                             v.BrakeCylinderPressure, v.CompressorTankPressure, v.PantographPressure,
                             v.IndependentBrakePos, v.BrakeHandlePosReal};
    for (double const value : values) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

// Built anew for each input, so nothing a packet changes on the vehicle carries over. The caller
// owns the result.
std::unique_ptr<TDynamicObject> make_vehicle() {
    auto vehicle = fuzz_support::make_train_vehicle("fuzz");
    auto &physics = *vehicle->Physics;
    physics.EngineType = engine_type::electric_series_motor;
    physics.MCPN = 4;
    physics.SCPN = 2;
    physics.BrakeSystem = 1;
    physics.BCPN = 6;
    // Both cab numbers match the definition 1 that the target loads.
    physics.OccupiedCab = 1;
    physics.ActiveCab = 1;
    physics.BatteryCircuitOn = true;
    physics.LightsListSize = 3;
    physics.CompressorListSize = 2;
    physics.DoorPermitList = {1, 2, 3};
    physics.PantographPresets = "0132";
    return vehicle;
}

// The copy is taken on the first call and never refreshed. That call must come before any input
// runs, or settings changed by a command would become the starting state of all later inputs.
sim_settings const &initial_settings() {
    static sim_settings const settings = global_settings();
    return settings;
}

bool prepare() {
    // Must come first, since the fixture paths are relative to the working directory. It also
    // turns the debug log off, which the settings copy taken below then keeps.
    fuzz_support::enter_empty_directory();
    write_file("dynamic/fuzz/cab.t3d", cab_model());
    write_file("dynamic/fuzz/fuzz.mmd", cab_definition());
    global_renderer() = std::make_unique<null_renderer>();
    initial_settings();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size) {
    static bool const prepared = prepare();
    (void)prepared;
    // every input from the same state
    global_settings() = initial_settings();
    // The engines are part of the settings, so they are seeded after the copy above, which would
    // otherwise overwrite them. Fixed seeds let a failing input be replayed.
    global_settings().simulation_random_engine.seed(5489u);
    global_settings().cosmetic_random_engine.seed(5489u);
    debug_mode = false;
    clear_file_resolver_cache();

    auto vehicle = make_vehicle();
    auto cab = std::make_unique<TDriverCab>();
    cab->BindVehicle(vehicle.get());
    cab->LoadCabDefinition(1, "fuzz.mmd");
    // The same recipient value serves for pushing packets and for draining them at the end; the
    // two must agree or leftovers stay queued.
    command_recipient const recipient = recipient_kind::vehicle | cab->NetworkId();
    auto &bus = global_command_bus();

    reader input(data, size);
    for (int n = 0; n < packet_limit && !input.done(); ++n) {
        bus.push_one(read_packet(input), recipient);
        // The update comes before the physics step, so that a command's effect on the physics is
        // already in the values checked below.
        cab->Update(step);
        vehicle->Physics->StepSystems(step);
        if (!finite_physics(*vehicle->Physics)) {
            std::abort();
        }
    }
    // what the cab did not take (it may have moved on) must not reach the next input
    command_packet left;
    while (bus.poll(left, recipient)) {
    }
    // The cab was bound to a raw pointer to the vehicle, so it goes first, while the vehicle still
    // exists.
    cab.reset();
    vehicle.reset();
    model_cache::instance().clear();
    global_renderer() = std::make_unique<null_renderer>();
    return 0;
}
