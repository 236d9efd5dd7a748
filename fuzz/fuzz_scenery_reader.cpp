// Fuzz target of the scenery reader: the input is a scenario file (or, after a 0x01 byte, text read before an empty one), loaded whole, then torn down.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "core/settings.h"
#include "fuzz/fuzz_environment.h"
#include "gfx/null_renderer.h"
#include "scene/rail_profiles.h"
#include "scene/world_region.h"
#include "simulation/scenario_clock.h"
#include "simulation/state_controller.h"
#include "simulation/world_teardown.h"

namespace {

// The limit is 65536 bytes and counts a leading marker byte; a longer input returns before any
// file or setting is touched.
constexpr std::size_t input_limit = 64u << 10;

bool prepare_environment()
{
    // This has to come first: the paths below are relative, so they are created inside the
    // directory entered here.
    fuzz_support::enter_empty_directory();
    global_renderer() = std::make_unique<null_renderer>();
    std::filesystem::create_directories("scenery");
    // a model with a smoke point and its definition, so that seeds reach the smoke attach
    std::filesystem::create_directories("models/fuzz");
    std::filesystem::create_directories("data");
    std::ofstream("models/fuzz/chimney.t3d", std::ios::binary)
        << "parent: none\ntype: transform\nname: smokesource_fuzz\nanim: false\ndiffuse: 255 255 255\n"
           "selfillum: false\nmaxdistance: 1000\nmindistance: 0\ntransform:\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 2 0 1\n";
    std::ofstream("data/smokesource_fuzz.txt", std::ios::binary)
        << "spawn_rate: 5 opacity_change: { step: -0.5 min: 0 max: 1 }\n";
    return true;
}

// Replaces the scenario left by the previous input. The stream closes when the function returns,
// so the text is fully on disk before load_begin opens it.
void write_scenario(std::string const &text)
{
    std::ofstream output("scenery/fuzz.scn", std::ios::binary | std::ios::trunc);
    output << text;
}

void prepare_settings(std::string prepended)
{
    auto &settings = global_settings();
    // Settings are global and outlive a run, so they go back to their defaults before the
    // assignments below; anything assigned earlier would be lost.
    settings = sim_settings{};
    settings.debuglog = 0;
    // A fixed seed makes the same input draw the same random numbers on every run.
    settings.simulation_random_engine.seed(42u);
    settings.file_binary_terrain = false;
    settings.loadtraction = true;
    settings.createswitchtrackbeds = true;
    settings.prepend_scn = std::move(prepended);
}

// The world, the rail profiles and the clock are global, so each run has to end here or the next
// input would start from this one's leftovers.
void tear_down_world()
{
    simulation::destroy_world_state();
    global_rail_profiles() = rail_profile_list{};
    scenario_clock::hour = 0;
    scenario_clock::minute = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
    static bool const prepared = prepare_environment();
    (void)prepared;
    if (size > input_limit) {
        return 0;
    }
    std::string text(reinterpret_cast<char const *>(data), size);
    // For example, the bytes 01 41 42 put "AB" in prepend_scn and leave the scenario file empty,
    // while 41 42 alone go to the file whole.
    bool const prepend = !text.empty() && text.front() == '\x01';
    if (prepend) {
        prepare_settings(text.substr(1));
        write_scenario("");
    } else {
        prepare_settings("");
        write_scenario(text);
    }

    auto &controller = simulation::global_state();
    controller.serializer.progress = [](float, float) {};
    {
        // The inner block destroys the loading state before tear_down_world takes the world apart.
        auto loading = controller.load_begin("fuzz.scn");
        while (controller.load_continue(loading)) {
        }
    }
    tear_down_world();
    return 0;
}
