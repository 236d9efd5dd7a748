// Fuzz target of the scenery model node: the input follows "node -1 0 m1 model"; read, export, read the export, export again; both exports agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/settings.h"
#include "fuzz/fuzz_environment.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "resources/model_cache.h"
#include "simulation/registries.h"
#include "simulation/state_controller.h"
#include "vehicle/anim_model.h"

namespace {

constexpr std::size_t input_limit = 16u << 10;

// A signal of three lamps and an arm, empty nodes all.
void write_fixture_model()
{
    std::filesystem::create_directories("models/fuzz");
    std::ofstream model("models/fuzz/lamps.t3d", std::ios::binary);
    for (auto const *name : {"Light_On00", "Light_Off00", "Light_On01", "Light_Off01", "Light_On02", "Light_Off02",
                             "arm"}) {
        model << "parent: none\ntype: transform\nname: " << name
              << "\nanim: false\ndiffuse: 255 255 255\nselfillum: false\nmaxdistance: 1000\nmindistance: 0\n"
                 "transform:\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n";
    }
}

bool prepare_environment()
{
    fuzz_support::enter_empty_directory();
    global_renderer() = std::make_unique<null_renderer>();
    write_fixture_model();
    return true;
}

// The node read by the scenery reader's model path and written back; empty when it was not made.
std::string read_and_export(std::string const &body, std::string const &name)
{
    auto *model = simulation::global_state().spawn_model("node -1 0 " + name + " model " + body, name, {});
    if (model == nullptr) {
        return {};
    }
    std::ostringstream text;
    model->export_body(text);
    return text.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
    static bool const prepared = prepare_environment();
    (void)prepared;
    if (size > input_limit) {
        return 0;
    }
    std::string const input(reinterpret_cast<char const *>(data), size);
    auto const first = read_and_export(input, "m1");
    if (!first.empty()) {
        // the export begins with "model": the reader's text follows it
        auto const second = read_and_export(first.substr(first.find(' ') + 1), "m2");
        if (second != first) {
            std::abort();
        }
    }
    simulation::model_registry.clear();
    return 0;
}
