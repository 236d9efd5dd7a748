// Fuzz target of the vehicle settings of a scenery entry: the input is the text after the coupling
// value's '.', applied to a fresh vehicle whose physics a fixture builder made.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/settings.h"
#include "fuzz/fuzz_environment.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

// Settings texts are a few codes long; longer inputs only slow the search down.
constexpr std::size_t input_limit = 64u << 10;

// A train coach with a brake valve, as the parameter check leaves it.
std::unique_ptr<TDynamicObject> make_vehicle()
{
    auto vehicle = std::make_unique<TDynamicObject>();
    vehicle->Name = "fz";
    vehicle->Physics = std::make_unique<TVehiclePhysics>(0.0, "fz", "fz", 0);
    auto &physics = *vehicle->Physics;
    physics.Category = 1;
    physics.L = 16.0;
    physics.W = 3.0;
    physics.H = 4.0;
    physics.MaxLoad = 40.f;
    physics.CheckParameters(false);
    return vehicle;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size)
{
    static bool const prepared = fuzz_support::enter_empty_directory();
    (void)prepared;
    if (size > input_limit) {
        return 0;
    }
    global_settings().simulation_random_engine.seed(5489u);
    auto vehicle = make_vehicle();
    vehicle->ApplyVehicleSettings(std::string(reinterpret_cast<char const *>(data), size));
    // a settings text may not leave the wheel flat undefined
    if (!std::isfinite(vehicle->Physics->WheelFlat)) {
        std::abort();
    }
    return 0;
}
