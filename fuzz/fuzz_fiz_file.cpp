// Fuzz target of the vehicle physics file reader: the input is a whole file, read line by line into
// a fresh vehicle, which the parameter check then sets up as vehicle creation does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/settings.h"
#include "fuzz/fuzz_environment.h"
#include "fuzz/fuzz_fiz_text.h"
#include "physics/vehicle_physics.h"

namespace {

// One file of a vehicle is a few kilobytes; longer inputs only slow the search down.
constexpr std::size_t input_limit = 64u << 10;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
    static bool const prepared = fuzz_support::enter_empty_directory();
    (void)prepared;
    if (size > input_limit) {
        return 0;
    }
    global_settings().simulation_random_engine.seed(5489u);
    TVehiclePhysics vehicle(0.0, "fuzz", "fuzz", 1);
    fuzz_support::read_fiz_text(vehicle, std::string(reinterpret_cast<char const *>(data), size),
                                "dynamic/fuzz/fuzz.fiz");
    vehicle.CheckParameters(false);
    return 0;
}
